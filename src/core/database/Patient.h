// One patient with its progresses, the patient's folder rules and the age rule for a birthday.
#pragma once

#include "core/database/PatientProcess.h"

#include <QString>

#include <cstdint>
#include <vector>

class CPatient {
public:
    // Data folder + PatientName, without a trailing "/".
    QString GetPatientDir() const;
    // Patient folder + "/Superimposition/".
    QString GetSuperimposeDir() const;
    // Patient folder + "/ResultCompare/".
    QString GetResultCompareDir() const;

    // Age in whole years: this year minus the year in the first four characters of a
    // ten-character birthday (year 0 otherwise); never below 0. Month and day do not count.
    static QString GetAgeFromBirthday(const QString& birthday);
    static QString GetAgeFromBirthday(const QString& birthday, int currentYear);

    QString DbPath; // database file the record came from; not stored
    int64_t PatientID = 0;
    QString PatientName; // also the name of the patient's folder
    QString PatientBirthday;
    QString PatientAge;
    QString PatientGender; // "0" male, "1" female
    QString PatientDir;    // always empty: the folder comes from PatientName
    QString PatientDate;
    QString PatientDoctor;
    QString PatientClinic;
    QString LastTime;
    std::vector<CPatientProcess> Processes;
};

// What an empty change or backup time stands as: the column's default, and what an upload sends
// for a patient never saved from a view.
inline constexpr char kMissingBackupTime[] = "2018-10-1 10:00:00";
