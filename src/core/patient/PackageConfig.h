// Reading the "config.conf" of a package, which comes from outside: every value is checked for its
// JSON type and its length, and every name that becomes a folder is checked to stay one folder
// level inside the data folder. Nothing is taken from a file that fails a check.
#pragma once

#include "core/base/DataNames.h"
#include "core/database/Patient.h"

#include <QByteArray>
#include <QString>

// Why a configuration file was refused.
enum class CPackageConfigError {
    None,
    NotJson,    // unreadable, too large or not JSON
    BadContent, // not an object, a required key missing or null, a wrong type, a bad value
};

// Longest text accepted, in UTF-8 bytes. Names leave room for the rename suffix within the
// file system's limit on one folder name.
inline constexpr int kMaxPackageNameBytes = 200;
inline constexpr int kMaxPackageTextBytes = 255;
inline constexpr qint64 kMaxPackageConfigBytes = 1 << 20;

// A name that can be one folder directly inside its parent: not empty, not "." or "..", without
// "/", "\" or control characters, and at most kMaxPackageNameBytes long.
bool IsSafeFolderName(const QString& name);
// A patient or progress folder name: a safe folder name that is not reserved.
bool IsSafePatientName(const QString& name);
bool IsSafeProgressName(const QString& name);

// A progress package: the progress record (ProcessName, ImagePath and PtPath as file names,
// DoctorName, ProcessType) and the patient name it was exported from.
CPackageConfigError ParseProgressPackageConfig(const QByteArray& bytes, CPatientProcess& process,
                                               QString& patientName);
// A patient package: the patient's texts (PatientAge and PatientClinic as written, "" when
// absent) and one progress record per item of "process", with file names cut to their last part.
CPackageConfigError ParsePatientPackageConfig(const QByteArray& bytes, CPatient& patient);
