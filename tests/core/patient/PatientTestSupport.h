// Shared by the patient tests: a fresh user data folder per test, picture files to import, and a
// listing of everything under a folder to show what a step left on disk.
#pragma once

#include "core/database/Patient.h"

#include <QString>
#include <QStringList>

// A fresh data folder named after the running test, made the application's user data folder
// (with its trailing "/").
QString UseFreshDataFolder();

// A small PNG file of that colour in the test's source folder (outside the data folder).
QString MakeSourceImage(const QString& name, unsigned int rgb);

// Every path under `folder`, relative to it, sorted.
QStringList TreeOf(const QString& folder);

// A patient record as the patient browser prepares one for a new patient.
CPatient FreshPatient();
