// The cloud patient dialog and the browser's upload buttons against the test service: paging,
// the status column, and a patient uploaded from the browser, deleted and downloaded back.
#include "gui/cloud/PatientCloudDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudFile.h"
#include "core/cloud/CloudPatient.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudServiceFixture.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/CloudPatientSync.h"
#include "core/patient/PackageTestSupport.h"
#include "core/platform/Messages.h"
#include "gui/patient/PatientSearchDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

template <class T> T* Child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

QStringList Column(QTableWidget* list, int column) {
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r)
        texts << list->item(r, column)->text();
    return texts;
}

} // namespace

using PatientCloudDlg = CCloudServiceTest;

TEST_F(PatientCloudDlg, PagesThroughFortyFivePatients) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-pages"));
    SignIn();
    for (int i = 0; i < 45; ++i) {
        cloud_patient_record record;
        record.PatientName = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        record.LastTime = QStringLiteral("2019-1-1 10:00:00");
        QString error;
        ASSERT_EQ(CloudUploadPatient(record, error), 0);
    }
    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    EXPECT_EQ(list->rowCount(), 30);
    EXPECT_EQ(Child<QLabel>(dialog, "Information")->text(),
              QStringLiteral("Total Patients 45, Page 1/Total 2 Pages"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "Page")->text(), QStringLiteral("1"));
    EXPECT_FALSE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Next")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Last")->isEnabled());
    EXPECT_EQ(Column(list, 7).count(QStringLiteral("Local don't exist")), 30);

    Child<QPushButton>(dialog, "Next")->click();
    EXPECT_EQ(list->rowCount(), 15);
    EXPECT_EQ(Child<QLabel>(dialog, "Information")->text(),
              QStringLiteral("Total Patients 45, Page 2/Total 2 Pages"));
    EXPECT_TRUE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "Next")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "Last")->isEnabled());

    Recorder().Clear();
    for (const char* page : {"0", "3"}) {
        Child<QLineEdit>(dialog, "Page")->setText(QString::fromLatin1(page));
        Child<QPushButton>(dialog, "Goto")->click();
    }
    EXPECT_EQ(Recorder().Messages(),
              QStringList(2, QStringLiteral("Invalid page, valid page range: 1 - 2.")));
    // "Goto" 1 is the first page: nothing before it.
    Child<QLineEdit>(dialog, "Page")->setText(QStringLiteral("1"));
    Child<QPushButton>(dialog, "Goto")->click();
    EXPECT_EQ(list->rowCount(), 30);
    EXPECT_FALSE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Next")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Last")->isEnabled());
    Child<QLineEdit>(dialog, "Page")->setText(QStringLiteral("2"));
    Child<QPushButton>(dialog, "Goto")->click();
    EXPECT_TRUE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "Next")->isEnabled());

    Child<QLineEdit>(dialog, "Name")->setText(QStringLiteral("P4"));
    Child<QPushButton>(dialog, "Search")->click();
    EXPECT_EQ(Column(list, 0),
              (QStringList{QStringLiteral("P40"), QStringLiteral("P41"), QStringLiteral("P42"),
                           QStringLiteral("P43"), QStringLiteral("P44")}));

    // A search that finds nobody says so instead of keeping the last count.
    Child<QLineEdit>(dialog, "Name")->setText(QStringLiteral("Nobody"));
    Child<QPushButton>(dialog, "Search")->click();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(Child<QLabel>(dialog, "Information")->text(),
              QStringLiteral("Total Patients 0, Page 1/Total 1 Pages"));
    for (const char* button : {"Pre", "Next", "Last"})
        EXPECT_FALSE(Child<QPushButton>(dialog, button)->isEnabled()) << button;
}

TEST_F(PatientCloudDlg, TheStandInOfAMissingBackupTimeShowsEmptyButIsKeptForTheDownload) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-missing-time"));
    SignIn();
    for (const char* time : {"", "2019-1-1 10:00:00"}) {
        cloud_patient_record record;
        record.PatientName = QStringLiteral("T%1").arg(QString::fromLatin1(time).size());
        record.LastTime = QString::fromLatin1(time);
        QString error;
        ASSERT_EQ(CloudUploadPatient(record, error), 0);
    }
    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    ASSERT_EQ(Column(list, 0), (QStringList{QStringLiteral("T0"), QStringLiteral("T17")}));
    EXPECT_EQ(Column(list, 6), (QStringList{QString(), QStringLiteral("2019-1-1 10:00:00")}));

    list->selectRow(0);
    Child<QPushButton>(dialog, "DownloadSelected")->click();
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(),
                        QStringLiteral("SELECT PatientName, LastTime FROM PatientName;")),
              QStringLiteral("T0|2018-10-1 10:00:00"));
}

TEST_F(PatientCloudDlg, APatientUploadedFromTheBrowserComesBackThroughTheDialog) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-roundtrip"));
    SignIn();
    const CPatient patient =
        StorePatient(QStringLiteral("Li"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 4);
    const QString image = patient.Processes[1].ImagePath;
    const QString imagePath = patient.GetPatientDir() + QStringLiteral("/Final/") + image;
    const QByteArray imageBytes = ReadFileBytes(imagePath);
    const QString rows = SqliteCli(theApp.GetPatientDbPath(),
                                   QStringLiteral("SELECT PatientName, LastTime FROM PatientName;"));
    {
        CPatientSearchDlg browser(
            nullptr, [](const std::vector<QString>& names, std::vector<cloud_patient_info>& out) {
                int total = 0;
                QString error;
                return CloudQueryPatientStatus(names, out, total, error);
            });
        auto* list = Child<QTableWidget>(browser, "PatientList");
        ASSERT_EQ(list->rowCount(), 1);
        list->selectRow(0);
        Recorder().Clear();
        Child<QPushButton>(browser, "UploadSelected")->click();
        EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Upload totally 1, success 1")});
        EXPECT_EQ(Recorder().Notices(), Recorder().Messages()) << "all went well: a notice, not a warning";
        EXPECT_EQ(list->item(0, list->columnCount() - 1)->text(), QStringLiteral("Sync"));
    }
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("DELETE FROM PatientProcess; DELETE FROM PatientName;"));
    QDir(patient.GetPatientDir()).removeRecursively();

    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    ASSERT_EQ(Column(list, 0), QStringList{QStringLiteral("Li")});
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Local don't exist"));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Female"));
    list->selectRow(0);
    Recorder().Clear();
    Child<QPushButton>(dialog, "DownloadSelected")->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Total download 1, success 1")});
    EXPECT_EQ(Recorder().Notices(), Recorder().Messages()) << "all went well: a notice, not a warning";
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Sync"));
    EXPECT_EQ(ReadFileBytes(imagePath), imageBytes);
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(),
                        QStringLiteral("SELECT PatientName, LastTime FROM PatientName;")),
              rows);
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("SELECT COUNT(*) FROM PatientProcess;")),
              QStringLiteral("2"));
}

TEST_F(PatientCloudDlg, DownloadAllCountsThePatientsItLeavesAsSkipped) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-download-all"));
    SignIn();
    // Three cloud patients: one the same as its local copy, one older than it, one newer.
    const struct {
        const char* name;
        const char* localTime;
    } patients[] = {
        {"Same", nullptr}, {"LocalNewer", "2030-01-01 10:00:00"}, {"CloudNewer", "2018-11-01 10:00:00"}};
    for (const auto& p : patients) {
        const CPatient patient = StorePatient(QString::fromLatin1(p.name), {QStringLiteral("Initial")}, 3);
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        ASSERT_EQ(CloudUploadQuiet(db, patient, error), 0) << error.toStdString();
        if (p.localTime)
            SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("UPDATE PatientName SET LastTime = '%1' "
                                                                "WHERE PatientName = '%2';")
                                                     .arg(QLatin1String(p.localTime), QLatin1String(p.name)));
    }
    CPatientCloud dialog;
    dialog.OnInitDialog();
    Recorder().Clear();
    Child<QPushButton>(dialog, "DownloadAll")->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Total download 3, success 1, skipped 2")});
    EXPECT_EQ(
        SqliteCli(theApp.GetPatientDbPath(),
                  QStringLiteral("SELECT PatientName, LastTime FROM PatientName ORDER BY PatientName;")),
        QStringLiteral("CloudNewer|2018-11-13 10:00:00\nLocalNewer|2030-01-01 10:00:00\n"
                       "Same|2018-11-13 10:00:00"));
}

TEST_F(PatientCloudDlg, WarningsOfADownloadWaitUntilTheProgressWindowHasClosed) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-held-warnings"));
    SignIn();
    CPatientCloud dialog;
    dialog.OnInitDialog();
    // Records each message with whether a progress window was up when it came: a box under the
    // window-modal progress window could not be answered.
    struct CWatchingSink : IMessageSink {
        void Show(const QString& text) override {
            bool progress = false;
            for (QWidget* widget : QApplication::topLevelWidgets())
                progress = progress || (qobject_cast<QProgressDialog*>(widget) && widget->isVisible());
            shown << (progress ? QStringLiteral("during: ") : QStringLiteral("after: ")) + text;
        }
        bool Confirm(const QString&) override { return false; }
        CYesNoCancel AskYesNoCancel(const QString&) override { return CYesNoCancel::Cancel; }
        QStringList shown;
    } sink;
    IMessageSink* previous = GetMessageSink();
    SetMessageSink(&sink);
    // The service lists two names the program refuses and one it takes.
    Fault(
        "/base/patient",
        R"({"ret":0,"total_count":3,"list_size":3,"patient_list":[)"
        R"({"name":"measurement","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""},)"
        R"({"name":"a/b","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""},)"
        R"({"name":"Bo","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""}]})");
    Child<QPushButton>(dialog, "DownloadAll")->click();
    SetMessageSink(previous);
    ASSERT_EQ(sink.shown.size(), 2) << sink.shown.join('|').toStdString();
    // The two refusals and what the download of "Bo" said, in one box once the window is gone.
    EXPECT_TRUE(sink.shown[0].startsWith(QStringLiteral("after: The name 'measurement' ")))
        << sink.shown[0].toStdString();
    EXPECT_EQ(sink.shown[0].count('\n'), 2) << sink.shown[0].toStdString();
    EXPECT_TRUE(sink.shown[0].contains(QStringLiteral("\nThe name 'a/b' "))) << sink.shown[0].toStdString();
    EXPECT_EQ(sink.shown[1], QStringLiteral("after: Total download 1, success 1"));
}

TEST_F(PatientCloudDlg, CancelInTheProgressWindowStopsADownloadAndKeepsTheLocalData) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-cancel"));
    SignIn();
    const CPatient patient = StorePatient(QStringLiteral("Zhao"), {QStringLiteral("Initial")}, 6);
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        ASSERT_EQ(CloudUploadQuiet(db, patient, error), 0) << error.toStdString();
    }
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("DELETE FROM PatientProcess; DELETE FROM PatientName;"));
    QDir(patient.GetPatientDir()).removeRecursively();
    const CDataState before = CaptureDataState();

    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    ASSERT_EQ(list->rowCount(), 1);
    list->selectRow(0);
    // The image comes one byte a second: only Cancel ends the download early.
    CloudSetTimeouts(CCloudTimeouts{1000, 1000, 60000});
    Control("POST", "/control/transfer?mode=trickle&fail_at=1");
    bool shown = false;
    QTimer::singleShot(1500, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(widget); progress && progress->isVisible()) {
                shown = true;
                progress->cancel();
            }
        }
    });
    Recorder().Clear();
    QElapsedTimer timer;
    timer.start();
    Child<QPushButton>(dialog, "DownloadSelected")->click();
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(shown);
    ASSERT_FALSE(Recorder().Messages().isEmpty());
    EXPECT_EQ(Recorder().Messages().back(), QStringLiteral("Total download 1, success 0"));
    EXPECT_TRUE(Recorder().Notices().isEmpty());
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Local don't exist"));
    EXPECT_EQ(CaptureDataState(), before);
}

TEST_F(PatientCloudDlg, KeepingTheNewerLocalCopyCountsAsSkippedAndKeepsItsStatus) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-local-newer"));
    SignIn();
    const CPatient patient = StorePatient(QStringLiteral("Qian"), {QStringLiteral("Initial")}, 8);
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        ASSERT_EQ(CloudUploadQuiet(db, patient, error), 0) << error.toStdString();
    }
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2030-01-01 10:00:00';"));
    const CDataState before = CaptureDataState();

    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Local newer"));
    list->selectRow(0);
    struct Case {
        bool yes;
        QString summary;
        QString status;
    };
    const Case cases[] = {
        {false, QStringLiteral("Total download 1, success 0, skipped 1"), QStringLiteral("Local newer")},
        {true, QStringLiteral("Total download 1, success 1"), QStringLiteral("Sync")},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        Recorder().QueueAnswer(c.yes);
        Child<QPushButton>(dialog, "DownloadSelected")->click();
        EXPECT_EQ(Recorder().Questions(),
                  QStringList{QStringLiteral(
                      "The local copy of 'Qian' is newer than the cloud copy, download it anyway?")});
        EXPECT_EQ(Recorder().Messages().back(), c.summary) << c.yes;
        EXPECT_EQ(list->item(0, 7)->text(), c.status) << c.yes;
        if (!c.yes) {
            EXPECT_EQ(CaptureDataState(), before);
        }
    }
}

TEST_F(PatientCloudDlg, WithTheServiceStoppedEachButtonSaysItCannotBeReached) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-stopped"));
    SignIn();
    StorePatient(QStringLiteral("Sun"), {QStringLiteral("Initial")}, 3);
    const CDataState before = CaptureDataState();
    // Nothing listens on this loopback address.
    CloudSetServerAddress(QStringLiteral("127.0.0.2"));
    const QString unreachable =
        QStringLiteral("Connect server failed, please check the internet connection state!");

    Recorder().Clear();
    CPatientCloud dialog;
    dialog.OnInitDialog();
    EXPECT_EQ(Recorder().Messages(), QStringList{unreachable}) << "opening";
    EXPECT_EQ(Child<QTableWidget>(dialog, "CloudPatientList")->rowCount(), 0);

    Recorder().Clear();
    Child<QPushButton>(dialog, "DownloadAll")->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{unreachable}) << "no count of nothing, no second try";

    Recorder().Clear();
    {
        CPatientSearchDlg browser(nullptr);
        Child<QPushButton>(browser, "UploadAll")->click();
    }
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Upload patient error: ") + unreachable});
    EXPECT_TRUE(Recorder().Notices().isEmpty());
    EXPECT_EQ(CaptureDataState(), before);
}
