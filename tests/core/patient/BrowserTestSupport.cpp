/*
 * Builds patient fixtures for the browser tests. AddPatients fills a database with generated rows
 * and touches no folders. AddPatientOnDisk builds one patient whose progresses get folders, point
 * files and, when asked, images, and then inserts it. Both insert through
 * CPatientDB::InsertPatient and expect a return of 0.
 */
#include "BrowserTestSupport.h"

#include "core/database/PatientDB.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

void AddPatients(CPatientDB& db, int count) {
    for (int i = 1; i <= count; ++i) {
        CPatient patient;
        // The index is padded to two digits, so 1 gives "P01" and 12 gives "P12"; counts past 99
        // simply grow wider.
        patient.PatientName = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        // The year is 19 followed by 50 + i % 50: i = 1 gives "1951-01-02", i = 49 gives "1999"
        // and i = 50 wraps to "1950", so birthdays repeat every 50 patients.
        patient.PatientBirthday = QStringLiteral("19%1-01-02").arg(50 + i % 50);
        patient.PatientGender = i % 2 ? QStringLiteral("0") : QStringLiteral("1");
        patient.PatientAge = QStringLiteral("1");
        patient.PatientDate = QStringLiteral("2020-02-02");
        patient.PatientDoctor = i % 2 ? QStringLiteral("Dr A") : QStringLiteral("Dr B");
        patient.PatientClinic = i % 3 == 0 ? QStringLiteral("North") : QStringLiteral("South");
        // ASSERT_EQ in a void function returns from AddPatients at the first failed insert, so the
        // patients after it are never added.
        ASSERT_EQ(db.InsertPatient(&patient), 0);
    }
}

CPatient AddPatientOnDisk(CPatientDB& db, const QString& name, const std::vector<test_progress>& progresses) {
    CPatient patient;
    patient.PatientName = name;
    patient.PatientBirthday = QStringLiteral("2000-01-01");
    patient.PatientGender = QStringLiteral("1");
    patient.PatientAge = QStringLiteral("99");
    for (const test_progress& made : progresses) {
        CPatientProcess process;
        process.ProcessName = made.name;
        process.ImagePath = QStringLiteral("head.png");
        process.PtPath = QStringLiteral("head.pt");
        process.PatientName = name;
        patient.Processes.push_back(process);
        // A progress without a folder still stays in the patient's record. Only its files are left
        // off the disk.
        if (!made.folder)
            continue;
        // mkpath creates every missing folder on the way, the patient's own folder included.
        QDir().mkpath(process.GetProcessDir());
        if (made.image)
            WriteFileBytes(process.GetImageFilePath(), "image of " + made.name.toUtf8());
        // The point file is written whenever the folder is made, even when the image is left out.
        WriteFileBytes(process.GetPointFilePath(), "points of " + made.name.toUtf8());
    }
    // EXPECT rather than ASSERT, so the patient is still returned when the insert fails and the
    // calling test is marked failed.
    EXPECT_EQ(db.InsertPatient(&patient), 0);
    return patient;
}
