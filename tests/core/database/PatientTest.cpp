/*
 * Checks CPatient's folder getters against the shared patients folder, its age calculation from a
 * birthday string, and that copy assignment carries its fields and process list.
 */
#include "core/database/Patient.h"

#include "core/app/PlovitanApp.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(Patient, FoldersFollowTheName) {
    theApp.m_config.PatientsDir = "/data/";
    struct Case {
        QString name, patientDir, superimpose, compare;
    };
    // Names go in verbatim, spaces, quotes and non-Latin text included. Both subfolders end in a
    // slash while the patient folder does not, and an empty name leaves a doubled slash.
    const Case cases[] = {
        {"Alpha", "/data/Alpha", "/data/Alpha/Superimposition/", "/data/Alpha/ResultCompare/"},
        {"张 三's", "/data/张 三's", "/data/张 三's/Superimposition/", "/data/张 三's/ResultCompare/"},
        {"", "/data/", "/data//Superimposition/", "/data//ResultCompare/"},
    };
    for (const Case& c : cases) {
        CPatient patient;
        patient.PatientName = c.name;
        EXPECT_EQ(patient.GetPatientDir(), c.patientDir);
        EXPECT_EQ(patient.GetSuperimposeDir(), c.superimpose);
        EXPECT_EQ(patient.GetResultCompareDir(), c.compare);
    }
}

TEST(Patient, AgeCountsWholeYearsFromTheFirstFourCharacters) {
    struct Case {
        QString birthday;
        int year;
        QString age;
    };
    // Only the year counts, so "1993-12-31" is still 25 in 2018, and a birth year after the given
    // year gives 0. An empty string, "1993-1-1" and "abcd-01-01" all give 2018, the age counted
    // from year 0. "19a3" reads only its leading 19, so 2018 - 19 = 1999.
    const Case cases[] = {
        {"1993-01-01", 2018, "25"},   {"1993-12-31", 2018, "25"}, {"2030-01-01", 2018, "0"},
        {"", 2018, "2018"},           {"1993-1-1", 2018, "2018"}, {"abcd-01-01", 2018, "2018"},
        {"19a3-01-01", 2018, "1999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPatient::GetAgeFromBirthday(c.birthday, c.year), c.age) << c.birthday.toStdString();
    // Without a year argument, the current year is used.
    const int thisYear = QDate::currentDate().year();
    EXPECT_EQ(CPatient::GetAgeFromBirthday("2000-06-15"), QString::number(thisYear - 2000));
}

TEST(Patient, CopiesCarryEveryMember) {
    CPatient patient;
    patient.DbPath = "/data/patients.db";
    patient.PatientID = 42;
    patient.LastTime = "2024-01-02 03:04:05";
    CPatientProcess process;
    process.ProcessIndex = 7;
    process.SetModified();
    patient.Processes.push_back(process);
    CPatient copy;
    copy = patient;
    EXPECT_EQ(copy.DbPath, patient.DbPath);
    EXPECT_EQ(copy.PatientID, 42);
    EXPECT_EQ(copy.LastTime, patient.LastTime);
    ASSERT_EQ(copy.Processes.size(), 1u);
    EXPECT_EQ(copy.Processes[0].ProcessIndex, 7);
    EXPECT_TRUE(copy.Processes[0].IsModified());
}
