// The cloud status column of the patient browser against the local test service.
#include "BrowserTestSupport.h"
#include "PatientTestSupport.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudPatient.h"
#include "core/cloud/CloudServiceFixture.h"
#include "core/database/PatientDB.h"
#include "core/patient/PatientSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using PatientSearchCloud = CCloudServiceTest;

// Five local patients get different last-change times, and backups for P02 to P05 are uploaded to
// the test service. The status column, cell 9, then reads: no backup ("Don't exist"); equal times
// ("Sync"); a local time seven seconds behind ("Newer"); a local time ahead ("Older"); an empty
// local time against any backup ("Sync").
TEST_F(PatientSearchCloud, StatusColumnComparesTheServiceBackupWithTheLocalChange) {
    UseFreshDataFolder();
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        AddPatients(db, 5);
        const char* times[] = {"", "2024-03-04 05:06:07", "2024-03-04 05:06:00", "2025-01-01 00:00:00", ""};
        for (int i = 0; i < 5; ++i) {
            CPatient patient;
            patient.PatientID = i;
            patient.PatientName = QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            patient.LastTime = QString::fromLatin1(times[i]);
            ASSERT_EQ(db.UpdatePatient(&patient), 1);
        }
    }
    SignIn();
    QString error;
    for (const char* name : {"P02", "P03", "P04"}) {
        cloud_patient_record uploaded;
        uploaded.PatientName = QString::fromLatin1(name);
        uploaded.LastTime = QStringLiteral("2024-03-04 05:06:07");
        ASSERT_EQ(CloudUploadPatient(uploaded, error), 0) << error.toStdString();
    }
    cloud_patient_record firstDay;
    firstDay.PatientName = QStringLiteral("P05");
    firstDay.LastTime = QStringLiteral("2018-10-1 10:00:00");
    ASSERT_EQ(CloudUploadPatient(firstDay, error), 0) << error.toStdString();

    CPatientSearch search;
    ASSERT_TRUE(search.Open());
    const patient_page page = search.Search("", "", "", "");
    ASSERT_EQ(page.rows.size(), 5u);
    QStringList status;
    for (const QStringList& row : page.rows)
        status << row[9];
    EXPECT_EQ(status, QStringList({"Don't exist", "Sync", "Newer", "Older", "Sync"}));

    // Signed out, the request fails and the column stays empty without a message.
    Recorder().Clear();
    // A stale session after a service reset makes the status request fail. The rows still come
    // back, with empty status cells and no message.
    theApp.m_loginInfo.sessionid = "stale";
    Control("POST", "/control/reset");
    const patient_page failed = search.Search("", "", "", "");
    ASSERT_EQ(failed.rows.size(), 5u);
    for (const QStringList& row : failed.rows)
        EXPECT_EQ(row[9], "");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}
