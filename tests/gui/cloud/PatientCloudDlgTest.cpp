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
#include "core/patient/PatientTestSupport.h"
#include "core/platform/Messages.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "gui/patient/PatientInfoDlg.h"
#include "gui/patient/PatientSaveDlg.h"
#include "gui/patient/PatientSearchDlg.h"
#include "gui/patient/PatientView.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/ShownMainFrame.h"
#include "gui/view/PlovitanView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks a descendant widget up by its object name through findChild, so a name the dialog never
// set gives null and the chained calls that follow in the tests would dereference it.
template <class T> T* Child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Collects the text of one column from row 0 down, so the order matches the list's row order;
// every row must hold an item in that column, since item() gives null for an empty cell.
QStringList Column(QTableWidget* list, int column) {
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r)
        texts << list->item(r, column)->text();
    return texts;
}

} // namespace

using PatientCloudDlg = CCloudServiceTest;

// Forty-five records and a 30-row page give two pages: page 1 shows 30 rows, page 2 the remaining
// 45 - 30 = 15.
TEST_F(PatientCloudDlg, PagesThroughFortyFivePatients) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-pages"));
    SignIn();
    // The names run P00 to P44, zero-padded to two digits, so the later search for "P4" matches
    // exactly P40 to P44; "P04" does not contain "P4", and without padding a name "P4" would also
    // match.
    for (int i = 0; i < 45; ++i) {
        cloud_patient_record record;
        record.PatientName = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        record.LastTime = QStringLiteral("2019-1-1 10:00:00");
        QString error;
        // CloudUploadPatient returns 0 on success; any other value stops the test before the
        // dialog is built.
        ASSERT_EQ(CloudUploadPatient(record, error), 0);
    }
    CPatientCloud dialog;
    // OnInitDialog is called directly without showing the dialog; it is what fills the list, the
    // information label and the paging buttons from the service.
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    EXPECT_EQ(list->rowCount(), 30);
    EXPECT_EQ(Child<QLabel>(dialog, "Information")->text(),
              QStringLiteral("Total Patients 45, Page 1/Total 2 Pages"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "Page")->text(), QStringLiteral("1"));
    EXPECT_FALSE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Next")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Last")->isEnabled());
    // The data folder is new and holds no local patients, so the status in column 7 reads "Local
    // don't exist" on all 30 rows of the first page.
    EXPECT_EQ(Column(list, 7).count(QStringLiteral("Local don't exist")), 30);

    // On the last page Next and Last are off and Pre is on, the mirror of the first page.
    Child<QPushButton>(dialog, "Next")->click();
    EXPECT_EQ(list->rowCount(), 15);
    EXPECT_EQ(Child<QLabel>(dialog, "Information")->text(),
              QStringLiteral("Total Patients 45, Page 2/Total 2 Pages"));
    EXPECT_TRUE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "Next")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "Last")->isEnabled());

    // The recorder is cleared so that only what the two Goto clicks report is compared below.
    Recorder().Clear();
    // Page 0 lies below and page 3 above the range 1 to 2; each click reports the same range
    // message.
    for (const char* page : {"0", "3"}) {
        Child<QLineEdit>(dialog, "Page")->setText(QString::fromLatin1(page));
        Child<QPushButton>(dialog, "Goto")->click();
    }
    EXPECT_EQ(Recorder().Messages(),
              QStringList(2, QStringLiteral("Invalid page, valid page range: 1 - 2.")));
    // "Goto" 1 is the first page: nothing before it.
    Child<QLineEdit>(dialog, "Page")->setText(QStringLiteral("1"));
    // Going to page 1 brings back 30 rows and the first page's button states, so the two refused
    // pages left the paging usable.
    Child<QPushButton>(dialog, "Goto")->click();
    EXPECT_EQ(list->rowCount(), 30);
    EXPECT_FALSE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Next")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "Last")->isEnabled());
    Child<QLineEdit>(dialog, "Page")->setText(QStringLiteral("2"));
    Child<QPushButton>(dialog, "Goto")->click();
    EXPECT_TRUE(Child<QPushButton>(dialog, "Pre")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "Next")->isEnabled());

    // Searching by name replaces the list with the matches, here the five names that contain "P4".
    Child<QLineEdit>(dialog, "Name")->setText(QStringLiteral("P4"));
    Child<QPushButton>(dialog, "Search")->click();
    EXPECT_EQ(Column(list, 0),
              (QStringList{QStringLiteral("P40"), QStringLiteral("P41"), QStringLiteral("P42"),
                           QStringLiteral("P43"), QStringLiteral("P44")}));

    // A search that finds nobody says so instead of keeping the last count.
    Child<QLineEdit>(dialog, "Name")->setText(QStringLiteral("Nobody"));
    // With no match the label reports page 1 of 1 and a count of 0, and all three paging buttons
    // are off.
    Child<QPushButton>(dialog, "Search")->click();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(Child<QLabel>(dialog, "Information")->text(),
              QStringLiteral("Total Patients 0, Page 1/Total 1 Pages"));
    for (const char* button : {"Pre", "Next", "Last"})
        EXPECT_FALSE(Child<QPushButton>(dialog, button)->isEnabled()) << button;
}

// One record is uploaded with an empty LastTime and one with a time; the empty one shows an empty
// column 6, yet its downloaded local row carries 2018-10-1 10:00:00.
TEST_F(PatientCloudDlg, TheStandInOfAMissingBackupTimeShowsEmptyButIsKeptForTheDownload) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-missing-time"));
    SignIn();
    for (const char* time : {"", "2019-1-1 10:00:00"}) {
        cloud_patient_record record;
        // The suffix is the length of the time text: 0 for the empty one and 17 for "2019-1-1
        // 10:00:00", giving the names T0 and T17.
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

    // Row 0 is T0, the record uploaded with no time, as the assertion on column 0 above fixes.
    list->selectRow(0);
    Child<QPushButton>(dialog, "DownloadSelected")->click();
    // SqliteCli returns each row as its columns joined by '|'; only T0 was downloaded, so exactly
    // one row is expected.
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(),
                        QStringLiteral("SELECT PatientName, LastTime FROM PatientName;")),
              QStringLiteral("T0|2018-10-1 10:00:00"));
}

// A patient stored locally with two progresses is uploaded from the browser, wiped locally, then
// downloaded through the cloud dialog; the image bytes and the PatientName row must come back
// unchanged.
TEST_F(PatientCloudDlg, APatientUploadedFromTheBrowserComesBackThroughTheDialog) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-roundtrip"));
    SignIn();
    const CPatient patient =
        StorePatient(QStringLiteral("Li"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 4);
    // Processes[1] is the second progress, "Final", so its image is looked up in the patient's
    // "Final" folder.
    const QString image = patient.Processes[1].ImagePath;
    const QString imagePath = patient.GetPatientDir() + QStringLiteral("/Final/") + image;
    const QByteArray imageBytes = ReadFileBytes(imagePath);
    // The local rows are captured before the upload so the download can be compared against them,
    // LastTime included.
    const QString rows = SqliteCli(theApp.GetPatientDbPath(),
                                   QStringLiteral("SELECT PatientName, LastTime FROM PatientName;"));
    {
        // The browser receives a status query that asks the service about the given names; the
        // total and the error text are dropped, and only the return value is passed back.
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
        // Messages and notices being equal means the summary went out as a notice only.
        EXPECT_EQ(Recorder().Notices(), Recorder().Messages()) << "all went well: a notice, not a warning";
        // The last column is the sync status; after a successful upload it reads "Sync".
        EXPECT_EQ(list->item(0, list->columnCount() - 1)->text(), QStringLiteral("Sync"));
    }
    // Both tables are emptied and the patient folder removed, so nothing local is left and the
    // dialog has to list Li as missing locally.
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("DELETE FROM PatientProcess; DELETE FROM PatientName;"));
    QDir(patient.GetPatientDir()).removeRecursively();

    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    ASSERT_EQ(Column(list, 0), QStringList{QStringLiteral("Li")});
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Local don't exist"));
    // The gender column shows the gender text that the browser upload stored for Li.
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Female"));
    list->selectRow(0);
    Recorder().Clear();
    Child<QPushButton>(dialog, "DownloadSelected")->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Total download 1, success 1")});
    EXPECT_EQ(Recorder().Notices(), Recorder().Messages()) << "all went well: a notice, not a warning";
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Sync"));
    // The downloaded "Final" image must match the bytes read before the upload, byte for byte.
    EXPECT_EQ(ReadFileBytes(imagePath), imageBytes);
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(),
                        QStringLiteral("SELECT PatientName, LastTime FROM PatientName;")),
              rows);
    // Both progresses, "Initial" and "Final", come back as rows of PatientProcess.
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("SELECT COUNT(*) FROM PatientProcess;")),
              QStringLiteral("2"));
}

// DownloadAll downloads only the cloud copy that is newer than the local one and counts the other
// two as skipped: Same matches its local copy, and LocalNewer's local 2030 time is past the
// cloud's.
TEST_F(PatientCloudDlg, DownloadAllCountsThePatientsItLeavesAsSkipped) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-download-all"));
    SignIn();
    // Three cloud patients: one the same as its local copy, one older than it, one newer.
    const struct {
        const char* name;
        const char* localTime;
    } patients[] = {
        {"Same", nullptr}, {"LocalNewer", "2030-01-01 10:00:00"}, {"CloudNewer", "2018-11-01 10:00:00"}};
    // Each patient is stored and uploaded first, so the cloud's time is the upload's; only then is
    // the local time moved, making the local copy older or newer than the cloud.
    for (const auto& p : patients) {
        const CPatient patient = StorePatient(QString::fromLatin1(p.name), {QStringLiteral("Initial")}, 3);
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        ASSERT_EQ(CloudUploadQuiet(db, patient, error), 0) << error.toStdString();
        // A null localTime leaves the row as the upload left it, so for "Same" the local and cloud
        // times match.
        if (p.localTime)
            SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("UPDATE PatientName SET LastTime = '%1' "
                                                                "WHERE PatientName = '%2';")
                                                     .arg(QLatin1String(p.localTime), QLatin1String(p.name)));
    }
    CPatientCloud dialog;
    dialog.OnInitDialog();
    Recorder().Clear();
    Child<QPushButton>(dialog, "DownloadAll")->click();
    // Worked through: CloudNewer's local 2018-11-01 is older than the cloud's 2018-11-13, so only
    // it is downloaded and its row takes 2018-11-13; LocalNewer keeps 2030-01-01.
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Total download 3, success 1, skipped 2")});
    EXPECT_EQ(
        SqliteCli(theApp.GetPatientDbPath(),
                  QStringLiteral("SELECT PatientName, LastTime FROM PatientName ORDER BY PatientName;")),
        QStringLiteral("CloudNewer|2018-11-13 10:00:00\nLocalNewer|2030-01-01 10:00:00\n"
                       "Same|2018-11-13 10:00:00"));
}

// While a download's progress window is up, the warnings are held back and shown only after the
// window closes, gathered into one box ahead of the summary.
TEST_F(PatientCloudDlg, WarningsOfADownloadWaitUntilTheProgressWindowHasClosed) {
    UseNewDataFolder(QStringLiteral("cloud-dlg-held-warnings"));
    SignIn();
    CPatientCloud dialog;
    dialog.OnInitDialog();
    // Records each message with whether a progress window was up when it came: a box under the
    // window-modal progress window could not be answered.
    struct CWatchingSink : IMessageSink {
        // Scans all top-level widgets for a visible QProgressDialog and prefixes the text with
        // "during: " or "after: " to match.
        void Show(const QString& text) override {
            bool progress = false;
            for (QWidget* widget : QApplication::topLevelWidgets())
                progress = progress || (qobject_cast<QProgressDialog*>(widget) && widget->isVisible());
            shown << (progress ? QStringLiteral("during: ") : QStringLiteral("after: ")) + text;
        }
        // Every confirmation is refused and every three-way question cancelled, so no answer given
        // here can widen the download.
        bool Confirm(const QString&) override { return false; }
        CYesNoCancel AskYesNoCancel(const QString&) override { return CYesNoCancel::Cancel; }
        QStringList shown;
    } sink;
    // The fixture's sink is saved and restored right after the click, so the fixture's recorder
    // still works for the rest of the test.
    IMessageSink* previous = GetMessageSink();
    SetMessageSink(&sink);
    // The service lists two names the program refuses and one it takes.
    Fault(
        "/base/patient",
        R"({"ret":0,"total_count":3,"list_size":3,"patient_list":[)"
        R"({"name":"measurement","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""},)"
        R"({"name":"a/b","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""},)"
        R"({"name":"Bo","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""}]})");
    // The service replies with the three entries given above; only "Bo" is taken.
    Child<QPushButton>(dialog, "DownloadAll")->click();
    SetMessageSink(previous);
    // Exactly two boxes are expected: the gathered warnings and the summary.
    ASSERT_EQ(sink.shown.size(), 2) << sink.shown.join('|').toStdString();
    // The two refusals and what the download of "Bo" said, in one box once the window is gone.
    EXPECT_TRUE(sink.shown[0].startsWith(QStringLiteral("after: The name 'measurement' ")))
        << sink.shown[0].toStdString();
    // Two newlines mean three lines in that box: the two refused names and what the download of
    // "Bo" said.
    EXPECT_EQ(sink.shown[0].count('\n'), 2) << sink.shown[0].toStdString();
    EXPECT_TRUE(sink.shown[0].contains(QStringLiteral("\nThe name 'a/b' "))) << sink.shown[0].toStdString();
    // The summary counts only "Bo", the one name taken, and it comes after the window too.
    EXPECT_EQ(sink.shown[1], QStringLiteral("after: Total download 1, success 1"));
}

// Cancelling in the progress window ends a transfer that would otherwise run for a long time,
// reports no success, and leaves the local data and the row's status exactly as they were.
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
    // The snapshot is taken after the local copy is wiped, so it is the state a cancelled download
    // must leave behind.
    const CDataState before = CaptureDataState();

    CPatientCloud dialog;
    dialog.OnInitDialog();
    auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
    ASSERT_EQ(list->rowCount(), 1);
    list->selectRow(0);
    // The image comes one byte a second: only Cancel ends the download early.
    CloudSetTimeouts(CCloudTimeouts{1000, 1000, 60000});
    // The test service is switched to trickle mode, with fail_at=1 passed as well.
    Control("POST", "/control/transfer?mode=trickle&fail_at=1");
    bool shown = false;
    // The timer can fire only if the download runs the event loop while it waits; at 1500 ms it
    // cancels every visible progress window and records through shown that it found one.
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
    // Finishing in under 10 seconds shows the cancel ended the download and it did not run to its
    // end.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(shown);
    ASSERT_FALSE(Recorder().Messages().isEmpty());
    EXPECT_EQ(Recorder().Messages().back(), QStringLiteral("Total download 1, success 0"));
    // No notice at all means the "success 0" summary went out as a warning.
    EXPECT_TRUE(Recorder().Notices().isEmpty());
    EXPECT_EQ(list->item(0, 7)->text(), QStringLiteral("Local don't exist"));
    EXPECT_EQ(CaptureDataState(), before);
}

// When the local copy is newer, the download asks first; answering no counts the patient as
// skipped and changes nothing.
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
    // Moving the local time to 2030 puts it past the cloud's upload time, so the dialog opens with
    // "Local newer".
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
    // The order matters: the "no" case must run while the status is still "Local newer", before
    // the "yes" case downloads and turns it into "Sync".
    const Case cases[] = {
        {false, QStringLiteral("Total download 1, success 0, skipped 1"), QStringLiteral("Local newer")},
        {true, QStringLiteral("Total download 1, success 1"), QStringLiteral("Sync")},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        // The queued answer replies to the next yes/no question, the one checked below.
        Recorder().QueueAnswer(c.yes);
        Child<QPushButton>(dialog, "DownloadSelected")->click();
        EXPECT_EQ(Recorder().Questions(),
                  QStringList{QStringLiteral(
                      "The local copy of 'Qian' is newer than the cloud copy, download it anyway?")});
        EXPECT_EQ(Recorder().Messages().back(), c.summary) << c.yes;
        EXPECT_EQ(list->item(0, 7)->text(), c.status) << c.yes;
        // The snapshot taken before either case is still valid only after the refused one, since
        // the accepted case replaces the local data.
        if (!c.yes) {
            EXPECT_EQ(CaptureDataState(), before);
        }
    }
}

// When the service cannot be reached, opening the dialog, DownloadAll and the browser's UploadAll
// each report it once, with no summary count and no notice, and the local data stays untouched.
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
    // The dialog still opens, with an empty list.
    EXPECT_EQ(Child<QTableWidget>(dialog, "CloudPatientList")->rowCount(), 0);

    Recorder().Clear();
    Child<QPushButton>(dialog, "DownloadAll")->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{unreachable}) << "no count of nothing, no second try";

    Recorder().Clear();
    {
        // This browser gets only a parent and no status query.
        CPatientSearchDlg browser(nullptr);
        Child<QPushButton>(browser, "UploadAll")->click();
    }
    // The browser puts "Upload patient error: " ahead of the same connection text.
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Upload patient error: ") + unreachable});
    EXPECT_TRUE(Recorder().Notices().isEmpty());
    EXPECT_EQ(CaptureDataState(), before);
}

namespace {

// Builds a path in the fixtures folder; ZEVRA_FIXTURES_DIR is joined to "/" by literal
// concatenation, so it must expand to a string literal.
QString Fixture(const char* name) {
    return QStringLiteral(ZEVRA_FIXTURES_DIR "/") + QLatin1String(name);
}

} // namespace

// The cloud patient dialog beside the main window, its patient pane and the digitizing views
// opened from the pane: the local patient "Ann" of the cloud is the one the pane shows.
class PatientCloudDlgPane : public CCloudServiceTest {
protected:
    // Runs once for the whole suite; the app's folders and config must be set up before any test.
    static void SetUpTestSuite() {
        CCloudServiceTest::SetUpTestSuite();
        ASSERT_TRUE(theApp.InitFoldersAndConfig());
    }

    // The frame links are reset before both registrations, so each test starts with only these
    // two; the pane must be a CPatientView, since the tests call its members directly.
    void SetUp() override {
        CCloudServiceTest::SetUp();
        FrameLinks() = CFrameLinks();
        RegisterDigitizingView();
        RegisterPatientPane();
        m_frame = ShowMainFrame(1200, 800);
        ASSERT_NE(m_frame, nullptr);
        m_pane = dynamic_cast<CPatientView*>(m_frame->m_pPatientPane);
        ASSERT_NE(m_pane, nullptr);
    }

    // The frame is taken down first, while the links it was built with are still in place; they
    // are reset only after that.
    void TearDown() override {
        TakeDownMainFrame(m_frame);
        FrameLinks() = CFrameLinks();
        Recorder().Clear();
        CCloudServiceTest::TearDown();
    }

    QString Db() const { return theApp.GetPatientDbPath(); }

    // In a fresh data folder: "Ann" with the progress "Initial" (a picture and the full tracing
    // "ceph.pt") is backed up to the cloud at 2019-01-01 10:00:00. The local copy then goes back
    // to an older state: its row names "old.pt", a tracing without contours, changed in 2018.
    void MakeCloudNewerAnn(const QString& folder) {
        // m_data is joined directly to "Ann/Initial/", so the path UseNewDataFolder returns ends
        // with a separator.
        m_data = UseNewDataFolder(folder);
        CPatient ann;
        ann.PatientName = QStringLiteral("Ann");
        ann.PatientBirthday = QStringLiteral("2000-05-06");
        ann.PatientAge = CPatient::GetAgeFromBirthday(ann.PatientBirthday);
        ann.PatientGender = QStringLiteral("0");
        ann.PatientDate = QStringLiteral("2018-11-13");
        ann.PatientDoctor = QStringLiteral("Dr. Wu");
        ann.PatientClinic = QStringLiteral("North clinic");
        ann.LastTime = QStringLiteral("2019-01-01 10:00:00");
        CPatientProcess initial;
        initial.ProcessName = QStringLiteral("Initial");
        initial.ImagePath = QStringLiteral("ceph.jpg");
        initial.PtPath = QStringLiteral("ceph.pt");
        initial.PatientName = ann.PatientName;
        ann.Processes.push_back(initial);
        const QString folder0 = m_data + QStringLiteral("Ann/Initial/");
        QDir().mkpath(folder0);
        ASSERT_TRUE(QFile::copy(MakeSourceImage(QStringLiteral("ceph.jpg"), 0x808080), folder0 + "ceph.jpg"));
        ASSERT_TRUE(QFile::copy(Fixture("pt_v4_full.pt"), folder0 + "ceph.pt"));
        {
            CPatientDB db;
            ASSERT_EQ(db.OpenPatientDB(Db()), 0);
            // The row is inserted first and then uploaded, so the cloud holds ceph.pt, the full
            // tracing, with the time 2019-01-01 10:00:00.
            ASSERT_EQ(db.InsertPatient(&ann), 0);
            QString error;
            ASSERT_EQ(CloudUploadQuiet(db, ann, error), 0) << error.toStdString();
        }
        // After the upload the local side goes back: old.pt is added, ceph.pt removed, and the row
        // names old.pt with a 2018 time, so the cloud copy is newer and a download asks nothing
        // about a newer local copy.
        ASSERT_TRUE(QFile::copy(Fixture("pt_v4_empty_tracing.pt"), folder0 + "old.pt"));
        ASSERT_TRUE(QFile::remove(folder0 + "ceph.pt"));
        // The updates have no WHERE clause and change every row; Ann is the only patient and
        // "Initial" the only progress.
        SqliteCli(Db(), QStringLiteral("UPDATE PatientProcess SET PtPath = 'old.pt'; "
                                       "UPDATE PatientName SET LastTime = '2018-01-01 10:00:00';"));
    }

    // Opens "Ann" in the pane as the patient browser does.
    void OpenAnnInPane() {
        // Each lookup must find exactly one match: one patient named Ann and one progress.
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(Db()), 0);
        std::vector<CPatient> found;
        ASSERT_EQ(db.FindPatientsByName(QStringLiteral("Ann"), &found), 1);
        CPatient ann = found.front();
        ASSERT_EQ(db.GetProcesses(ann.PatientID, &ann.Processes), 1);
        // Each process gets the patient's name, and the patient gets the database path, before
        // this copy replaces the pane's patient and the tree is rebuilt from it.
        for (CPatientProcess& process : ann.Processes)
            process.PatientName = ann.PatientName;
        ann.DbPath = Db();
        m_pane->GetPatient() = ann;
        m_pane->FillPatientTree();
    }

    // The view of the picture of "Initial", opened from the pane; null when none opened.
    CPlovitanView* OpenInitialFromPane() {
        // Three levels below the root node lies the first leaf, the picture of "Initial";
        // OnOpenImage opens the current item, and the cast gives null if the active view is not a
        // CPlovitanView.
        m_pane->GetTree()->setCurrentItem(m_pane->GetRootNode()->child(0)->child(0)->child(0));
        m_pane->OnOpenImage();
        return dynamic_cast<CPlovitanView*>(m_frame->GetActiveView());
    }

    static size_t Contours(const CPlovitanView* view) {
        // Counts the objects of the first point set, 0 when there is none; old.pt gives 0 and the
        // full tracing gives more.
        return view->m_pointSets.empty() ? 0 : view->m_pointSets.front()->objects.size();
    }

    // The save dialog's answer: the default name, shot on 3 February 2020.
    void AnswerSave() {
        // Replaces running the save dialog: the cleared name makes the save use its default, and
        // the date 2020-02-03 yields the file ceph_2020_02_03.pt checked later.
        m_pane->m_runSaveDialog = [](CPatientSaveDlg& dlg) {
            dlg.SaveNameEdit()->clear();
            dlg.ShotDatePicker()->setDate(QDate(2020, 2, 3));
            dlg.OnBnClickedOk();
            return dlg.result();
        };
    }

    // Clicks a download button of a fresh dialog with the one cloud row selected.
    void Download(const char* button) {
        CPatientCloud dialog;
        dialog.OnInitDialog();
        auto* list = Child<QTableWidget>(dialog, "CloudPatientList");
        ASSERT_EQ(list->rowCount(), 1);
        list->selectRow(0);
        Child<QPushButton>(dialog, button)->click();
        // Views closed during the download are deleted only when deferred deletes run; this
        // happens before the test looks at the frame's view list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString ProgressFiles() const {
        return SqliteCli(Db(), QStringLiteral("SELECT ImagePath, PtPath FROM PatientProcess;"));
    }
    QString LastTime() const { return SqliteCli(Db(), QStringLiteral("SELECT LastTime FROM PatientName;")); }

    QString m_data;
    std::unique_ptr<CMainFrame> m_frame;
    CPatientView* m_pane = nullptr;
};

// Whatever state the open view of "Initial" is in, the download never writes under it: an
// unmodified view or one whose edits are discarded is closed and the download lands; a cancelled
// close keeps the view and skips the patient.
TEST_F(PatientCloudDlgPane, ADownloadNeverLandsUnderAnOpenViewOfThePatient) {
    SignIn();
    const QByteArray downloaded = ReadFileBytes(Fixture("pt_v4_full.pt"));
    const QString closing = QStringLiteral("Save window 'Initial-ceph.jpg-(Steiner)' data?");
    const QString localNewer =
        QStringLiteral("The local copy of 'Ann' is newer than the cloud copy, download it anyway?");
    struct Case {
        const char* what;
        const char* button;
        bool modified;
        std::vector<CYesNoCancel> answers;
        QStringList questions;
        bool downloads;
        QString summary;
    };
    const Case cases[] = {
        {"an unmodified view, Download selected",
         "DownloadSelected",
         false,
         {},
         {},
         true,
         "Total download 1, success 1"},
        {"an unmodified view, Download all",
         "DownloadAll",
         false,
         {},
         {},
         true,
         "Total download 1, success 1"},
        {"a modified view whose edits are discarded",
         "DownloadSelected",
         true,
         {CYesNoCancel::No},
         {closing},
         true,
         "Total download 1, success 1"},
        {"a modified view kept open",
         "DownloadSelected",
         true,
         {CYesNoCancel::Cancel},
         {closing},
         false,
         "Total download 1, success 0, skipped 1"},
        {"a modified view kept open in Download all",
         "DownloadAll",
         true,
         {CYesNoCancel::Cancel},
         {closing},
         false,
         "Total download 1, success 0, skipped 1"},
        // Saved as it closes, the local copy is the newer one: the question of a newer local copy.
        {"a modified view saved, then the local copy kept",
         "DownloadSelected",
         true,
         {CYesNoCancel::Yes, CYesNoCancel::No},
         {closing, localNewer},
         false,
         "Total download 1, success 0, skipped 1"},
    };
    int run = 0;
    for (const Case& c : cases) {
        // Each case gets its own data folder, cloud-pane-view-0 to cloud-pane-view-5, so no case
        // sees the files of the one before it.
        MakeCloudNewerAnn(QStringLiteral("cloud-pane-view-%1").arg(run++));
        OpenAnnInPane();
        CPlovitanView* view = OpenInitialFromPane();
        ASSERT_NE(view, nullptr) << c.what;
        // The view starts from old.pt, which has no contours, so a later count above zero can only
        // come from the downloaded tracing.
        ASSERT_EQ(Contours(view), 0u) << c.what;
        view->SetModified(c.modified);
        AnswerSave();
        const CDataState before = CaptureDataState();
        Recorder().Clear();
        for (CYesNoCancel answer : c.answers)
            Recorder().QueueAnswer(answer);
        Download(c.button);
        EXPECT_EQ(Recorder().Questions(), c.questions) << c.what;
        ASSERT_FALSE(Recorder().Messages().isEmpty()) << c.what;
        EXPECT_EQ(Recorder().Messages().back(), c.summary) << c.what;
        if (!c.downloads) {
            // Every case that does not download has at least one answer, so front() always has an
            // element here.
            if (c.answers.front() == CYesNoCancel::Cancel) {
                EXPECT_EQ(m_frame->m_viewList, std::vector<IPlovitanView*>{view}) << c.what;
                EXPECT_TRUE(view->IsModified()) << c.what;
                EXPECT_EQ(CaptureDataState(), before) << c.what;
            } else {
                // The save named its own file: the row keeps it, the cloud's file stays away.
                EXPECT_TRUE(m_frame->m_viewList.empty()) << c.what;
                // Saving on close wrote ceph_2020_02_03.pt and moved the local time past the
                // cloud's; the "no" to the newer-local question then keeps that file, and ceph.pt
                // never appears.
                EXPECT_EQ(ProgressFiles(), QStringLiteral("ceph.jpg|ceph_2020_02_03.pt")) << c.what;
                EXPECT_FALSE(QFileInfo::exists(m_data + "Ann/Initial/ceph.pt")) << c.what;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Recorder().Clear();
            // Any view still open is closed and deleted before the next case builds a new folder.
            ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        // Whatever view is still open, its next save must not put the old landmarks back.
        const std::vector<IPlovitanView*> open = m_frame->m_viewList;
        for (IPlovitanView* still : open)
            m_frame->SaveView(still);
        EXPECT_TRUE(open.empty()) << c.what;
        EXPECT_EQ(ProgressFiles(), QStringLiteral("ceph.jpg|ceph.pt")) << c.what;
        EXPECT_EQ(ReadFileBytes(m_data + "Ann/Initial/ceph.pt"), downloaded) << c.what;
        // The row takes the cloud's time, 2019-01-01 10:00:00, in place of the local 2018 time.
        EXPECT_EQ(LastTime(), QStringLiteral("2019-01-01 10:00:00")) << c.what;
        // The pane shows what was downloaded.
        CPlovitanView* reopened = OpenInitialFromPane();
        ASSERT_NE(reopened, nullptr) << c.what;
        // Reopened from the pane, the picture loads ceph.pt, the full tracing, so it has contours.
        EXPECT_GT(Contours(reopened), 0u) << c.what;
        Recorder().Clear();
        ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// After a download the pane's patient carries what was stored, so a later info update from the
// pane leaves the file names and time as the download wrote them.
TEST_F(PatientCloudDlgPane, ThePaneFollowsWhatADownloadStored) {
    SignIn();
    MakeCloudNewerAnn(QStringLiteral("cloud-pane-record"));
    OpenAnnInPane();
    Recorder().Clear();
    Download("DownloadSelected");
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Total download 1, success 1")});
    ASSERT_EQ(ProgressFiles(), QStringLiteral("ceph.jpg|ceph.pt"));
    ASSERT_EQ(LastTime(), QStringLiteral("2019-01-01 10:00:00"));

    // Update Patient Information, the gender alone changed: the rows keep what the download stored.
    m_pane->m_runInfoDialog = [](CPatientInfoDlg& dlg) {
        dlg.OnBnClickedFemale();
        dlg.OnBnClickedOk();
        return dlg.result();
    };
    m_pane->OnUpdatePatientInfo();
    EXPECT_EQ(SqliteCli(Db(), QStringLiteral("SELECT PatientGender, LastTime FROM PatientName;")),
              QStringLiteral("1|2019-01-01 10:00:00"));
    EXPECT_EQ(ProgressFiles(), QStringLiteral("ceph.jpg|ceph.pt"));

    // Opening the picture from the pane loads the downloaded tracing.
    CPlovitanView* view = OpenInitialFromPane();
    ASSERT_NE(view, nullptr);
    // The view loads ceph.pt, which has contours, and not old.pt, whose row the download replaced.
    EXPECT_GT(Contours(view), 0u);
}
