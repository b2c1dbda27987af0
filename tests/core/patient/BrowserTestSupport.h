// Patients for the browser tests: a database of generated patients, and patients with progress
// folders on disk as the program lays them out.
#pragma once

#include "core/database/Patient.h"

#include <QString>

#include <vector>

class CPatientDB;

// One progress to make: its folder (unless `folder` is false), its image (unless `image` is false)
// and a point file.
struct test_progress {
    QString name;
    bool folder = true;
    bool image = true;
};

// Inserts `count` patients "P01", "P02"... with doctors "Dr A"/"Dr B" alternating and the
// organisation "North" for every third one, "South" otherwise; no folders.
void AddPatients(CPatientDB& db, int count);

// Inserts a patient with those progresses and makes their folders and files under the data folder.
CPatient AddPatientOnDisk(CPatientDB& db, const QString& name, const std::vector<test_progress>& progresses);
