/*
 * Tests the patient list window on the real main frame with fake views: pages of ten rows, filters
 * that search on every change, opening a row into the pane, deleting patients and making a new
 * one. The fixture opens the patient database in a fresh data folder and builds the window through
 * Browser, which injects a cloud-status request that counts its calls and always fails. Helpers
 * read a column of the table, the page text and the enabled state of the four page buttons. New
 * patients go through an injected form runner, with FillNewPatientForm playing the user.
 */
#include "gui/patient/PatientSearchDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/BrowserTestSupport.h"
#include "core/patient/PatientTestSupport.h"
#include "core/platform/DesktopOpen.h"
#include "gui/patient/PatientInfoDlg.h"
#include "gui/shell/FrameFakes.h"
#include "gui/widgets/MyMFCButton.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds on CMainFrameTest, whose m_frame, m_pane and Open the tests use to check views and the
// patient pane.
class PatientSearchDlgTest : public CMainFrameTest {
protected:
    // The frame starts first, then the data folder and the database; the recorder is cleared last.
    void SetUp() override {
        CMainFrameTest::SetUp();
        m_data = UseFreshDataFolder();
        ASSERT_EQ(m_db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        Recorder().Clear(); // what the window said about its own start
    }
    // The window is destroyed before the database closes and before the frame is torn down.
    void TearDown() override {
        m_dlg.reset();
        m_db.ClosePatientDB();
        CMainFrameTest::TearDown();
    }

    // The browser with a status request that counts its calls and fails.
    CPatientSearchDlg& Browser() {
        // Each call replaces the window held in m_dlg, destroying any earlier one, so a test can
        // call it again for a fresh window.
        m_dlg = std::make_unique<CPatientSearchDlg>(
            nullptr, [this](const std::vector<QString>&, std::vector<cloud_patient_info>&) {
                ++m_statusRequests;
                return -1;
            });
        m_dlg->show();
        return *m_dlg;
    }
    // findChild returns null when no child has the name, and the tests use these pointers without
    // a check.
    template <class T> T* Child(const char* name) const {
        return m_dlg->findChild<T*>(QString::fromLatin1(name));
    }
    QTableWidget* List() const { return Child<QTableWidget>("PatientList"); }
    QString PageText() const { return Child<QLabel>("PageText")->text(); }
    // Texts of one column in row order; column 0 holds patient IDs and column 1 names.
    QStringList Column(int column) const {
        QStringList texts;
        for (int r = 0; r < List()->rowCount(); ++r)
            texts << List()->item(r, column)->text();
        return texts;
    }
    // Row of a name on the current page, or -1 when it is not shown.
    int RowOf(const QString& name) const { return Column(1).indexOf(name); }
    // One digit per button, in the order First, Previous, Next, Last, with 1 for enabled; "0011",
    // for example, means only the forward moves are open.
    QString ButtonStates() const {
        QString states;
        for (const char* name : {"First", "Previous", "Next", "Last"})
            states += Child<QToolButton>(name)->isEnabled() ? '1' : '0';
        return states;
    }
    // Runs the query on the database file the app uses and returns the rows as SqliteCli prints
    // them.
    QString Rows(const QString& sql) const { return SqliteCli(theApp.GetPatientDbPath(), sql); }
    // Fills the New Patient form for "Neo" with the image and presses OK; true when it accepted.
    static bool FillNewPatientForm(CPatientInfoDlg& form, const QString& image) {
        // The picker returns the given image at once, so Browse opens no file dialog.
        form.m_imagePicker = [image](QWidget*, const QString&, const QString&) { return image; };
        form.findChild<QLineEdit*>("PatientName")->setText("Neo");
        form.findChild<QPushButton*>("Browse")->click();
        form.findChild<QComboBox*>("ProcessName")->setEditText("Initial");
        form.findChild<QComboBox*>("DoctorName")->setEditText("Dr N");
        form.findChild<QPushButton*>("OK")->click();
        return form.result() == QDialog::Accepted;
    }

    QString m_data;
    CPatientDB m_db;
    std::unique_ptr<CPatientSearchDlg> m_dlg;
    // Counts the status requests; loading the first page makes one.
    int m_statusRequests = 0;
};

} // namespace

// 25 patients fill three pages of ten, so the first page shows IDs 1 to 10 and "Page 1/3", after
// exactly one status request.
TEST_F(PatientSearchDlgTest, StartsOnTheFirstPageWithColumnsAndFilterChoices) {
    AddPatients(m_db, 25);
    CPatientSearchDlg& dlg = Browser();
    EXPECT_EQ(dlg.windowTitle(), "Patient List");
    auto* path = Child<QLineEdit>("DbPath");
    EXPECT_EQ(path->text(), theApp.GetPatientDbPath());
    EXPECT_FALSE(path->isEnabled());
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < List()->columnCount(); ++c) {
        headers << List()->horizontalHeaderItem(c)->text();
        widths << List()->columnWidth(c);
    }
    EXPECT_EQ(headers, QStringList({"Patient ID", "Name", "Birthday", "Age", "Gender", "Date", "Doctor",
                                    "Orginization", "Last Update", "Cloud Status"}));
    EXPECT_EQ(widths, QList<int>({80, 130, 180, 80, 100, 180, 130, 180, 180, 180}));
    EXPECT_EQ(Column(0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The stored gender is shown as a word.
    EXPECT_EQ(List()->item(1, 4)->text(), "Female");
    EXPECT_EQ(PageText(), "Total patients: 25, Page 1/3");
    EXPECT_EQ(m_statusRequests, 1);
    auto* doctor = Child<QComboBox>("DoctorFilter");
    auto* clinic = Child<QComboBox>("OrganizationFilter");
    // The doctor filter lists two doctors with Dr A first but starts with no text, so the first
    // search is not filtered by doctor.
    ASSERT_EQ(doctor->count(), 2);
    EXPECT_EQ(doctor->itemText(0), "Dr A");
    EXPECT_EQ(clinic->itemText(0), "North");
    EXPECT_EQ(doctor->currentText(), "");
    EXPECT_EQ(ButtonStates(), "1111");
    EXPECT_FALSE(Child<QToolButton>("PatientDatabase")->isVisible());
    EXPECT_FALSE(Child<QPushButton>("OK")->isVisible());
    EXPECT_TRUE(Child<QPushButton>("UploadAll")->isVisible());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Every picture button carries an icon, and each visible one must draw something besides its
// background.
TEST_F(PatientSearchDlgTest, EveryPictureButtonShowsItsPicture) {
    CPatientSearchDlg& dlg = Browser();
    const QList<CMyMFCButton*> buttons = dlg.findChildren<CMyMFCButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (CMyMFCButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull()); // hidden ones too, for when they are offered
        if (!button->isVisible())
            continue;
        // Drawn, the button is more than its plain ground: the page buttons have nothing but the
        // picture to say what they do.
        const QImage shot = button->grab().toImage();
        // The top-left pixel is taken as the background; any pixel that differs counts as drawn,
        // and both loops stop at the first one.
        const QRgb ground = shot.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; ++y)
            for (int x = 0; x < shot.width() && !drawn; ++x)
                drawn = shot.pixel(x, y) != ground;
        EXPECT_TRUE(drawn);
    }
}

// With the file removed the path field calls the database invalid, Search and New Patient are
// disabled, the table gets no columns and the page text stays "pages"; the window does not create
// the file again.
TEST_F(PatientSearchDlgTest, AMissingDatabaseFileDisablesSearchAndNewPatient) {
    m_db.ClosePatientDB();
    ASSERT_TRUE(QFile::remove(theApp.GetPatientDbPath()));
    Browser();
    EXPECT_EQ(Child<QLineEdit>("DbPath")->text(), "Invalid database file: " + theApp.GetPatientDbPath());
    EXPECT_FALSE(Child<QToolButton>("Search")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>("NewPatient")->isEnabled());
    EXPECT_EQ(List()->columnCount(), 0);
    EXPECT_EQ(PageText(), "pages");
    EXPECT_EQ(ButtonStates(), "1111");
    EXPECT_FALSE(QFileInfo::exists(theApp.GetPatientDbPath()));
}

TEST_F(PatientSearchDlgTest, FiltersSearchOnEveryChangeAndPagingStaysInTheSearch) {
    AddPatients(m_db, 25);
    Browser();
    auto* name = Child<QLineEdit>("NameFilter");
    QTest::keyClicks(name, "P2");
    EXPECT_EQ(m_statusRequests, 3); // the first page, then one per keystroke
    EXPECT_EQ(Column(1), QStringList({"P20", "P21", "P22", "P23", "P24", "P25"}));
    EXPECT_EQ(PageText(), "Total patients: 6, Page 1/1");
    Child<QComboBox>("DoctorFilter")->setCurrentIndex(1); // "Dr B"
    // Dr B holds the even-numbered patients, so three of the six remain.
    EXPECT_EQ(Column(1), QStringList({"P20", "P22", "P24"}));
    EXPECT_EQ(PageText(), "Total patients: 3, Page 1/1");
    QTest::keyClicks(name, "x");
    EXPECT_EQ(List()->rowCount(), 0);
    EXPECT_EQ(PageText(), "Total patients: 0");
    EXPECT_EQ(ButtonStates(), "0000"); // nowhere to go

    name->clear(); // Dr B: the even twelve
    // Twelve rows at ten per page give two pages; on page 1 only Next and Last are enabled.
    EXPECT_EQ(PageText(), "Total patients: 12, Page 1/2");
    EXPECT_EQ(ButtonStates(), "0011");
    struct Step {
        const char* button;
        QStringList names;
        const char* pageText;
        const char* states;
    };
    const QStringList firstPage = {"P02", "P04", "P06", "P08", "P10", "P12", "P14", "P16", "P18", "P20"};
    // Each step clicks one button and checks the rows, page text and button states; page 2 holds
    // the last two, P22 and P24.
    const Step steps[] = {
        {"Next", {"P22", "P24"}, "Total patients: 12, Page 2/2", "1100"},
        {"Previous", firstPage, "Total patients: 12, Page 1/2", "0011"},
        {"Last", {"P22", "P24"}, "Total patients: 12, Page 2/2", "1100"},
        {"First", firstPage, "Total patients: 12, Page 1/2", "0011"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        QTest::mouseClick(Child<QToolButton>(s.button), Qt::LeftButton);
        EXPECT_EQ(Column(1), s.names);
        EXPECT_EQ(PageText(), s.pageText);
        EXPECT_EQ(ButtonStates(), s.states);
    }
}

// A name chosen from a filter list is matched as plain text, while the same text typed and
// searched is treated as a pattern.
TEST_F(PatientSearchDlgTest, ANameChosenInTheDoctorOrOrganizationListFindsItsPatients) {
    AddPatients(m_db, 3);
    const struct {
        const char* name;
        const char* doctor;
        const char* clinic;
    } added[] = {{"Li1", "Dr. [Li]", "East [1]"}, {"Li2", "Dr. [Li]", "East"}, {"L3", "Dr. L", "East [1] b"}};
    for (const auto& a : added) {
        CPatient patient;
        patient.PatientName = a.name;
        patient.PatientDoctor = a.doctor;
        patient.PatientClinic = a.clinic;
        ASSERT_EQ(m_db.InsertPatient(&patient), 0);
    }
    Browser();
    auto* doctor = Child<QComboBox>("DoctorFilter");
    auto* clinic = Child<QComboBox>("OrganizationFilter");

    doctor->setCurrentIndex(doctor->findText("Dr. [Li]"));
    EXPECT_EQ(Column(1), QStringList({"Li1", "Li2"}));
    EXPECT_EQ(PageText(), "Total patients: 2, Page 1/1");
    // Typed, the same text is a pattern: "[Li]" is one letter of two.
    doctor->setCurrentIndex(-1);
    doctor->setEditText("Dr. [Li]");
    QTest::mouseClick(Child<QToolButton>("Search"), Qt::LeftButton);
    EXPECT_EQ(Column(1), QStringList({"L3"}));

    // Both the index and the text are cleared, so the doctor filter no longer applies to the
    // clinic cases.
    doctor->setCurrentIndex(-1);
    doctor->clearEditText();
    const struct {
        const char* chosen;
        QStringList names;
    } clinics[] = {{"East [1]", {"Li1"}}, {"East", {"Li2"}}};
    for (const auto& c : clinics) {
        SCOPED_TRACE(c.chosen);
        clinic->setCurrentIndex(clinic->findText(c.chosen));
        EXPECT_EQ(Column(1), c.names);
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Double-clicking Bo's row closes the open view, accepts the window and fills the pane once with
// Bo read again from storage, with the database path and an age computed from the birthday.
TEST_F(PatientSearchDlgTest, OpeningARowMovesOldFoldersAndHandsThePatientToThePane) {
    AddPatients(m_db, 3);
    // Bo gets three progresses, 治疗前1, Final and Gone; Gone is passed extra flags and must be left
    // out of the opened patient while its database row stays.
    const CPatient bo =
        AddPatientOnDisk(m_db, "Bo", {{QString::fromUtf8("治疗前1")}, {"Final"}, {"Gone", true, false}});
    CFakeView* view = Open(QString(), "Old view");
    ASSERT_TRUE(view);
    CPatientSearchDlg& dlg = Browser();
    const int row = RowOf("Bo");
    ASSERT_GE(row, 0);
    emit List()->cellDoubleClicked(row, 1);

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_frame->m_viewList.empty());
    ASSERT_TRUE(m_pane);
    EXPECT_EQ(m_pane->fills, 1);
    const CPatient& open = m_pane->patient;
    EXPECT_EQ(open.PatientName, "Bo");
    EXPECT_EQ(open.PatientID, bo.PatientID);
    EXPECT_EQ(open.DbPath, theApp.GetPatientDbPath());
    EXPECT_EQ(open.PatientAge, CPatient::GetAgeFromBirthday("2000-01-01")); // not the stored "99"
    EXPECT_EQ(open.PatientGender, "1");
    ASSERT_EQ(open.Processes.size(), 2u);
    // The first progress opens as "Initial", and head.png then exists under both the Initial and
    // the 治疗前1 folder.
    EXPECT_EQ(open.Processes[0].ProcessName, "Initial");
    EXPECT_EQ(open.Processes[1].ProcessName, "Final");
    EXPECT_TRUE(QFileInfo::exists(m_data + "Bo/Initial/head.png"));
    EXPECT_TRUE(QFileInfo::exists(m_data + QString::fromUtf8("Bo/治疗前1/head.png")));
    EXPECT_EQ(Rows("SELECT ProcessName FROM PatientProcess ORDER BY ProcessIndex;"), "Initial\nFinal\nGone");
    // Exactly one message is expected, and only its start, "Progress '", is checked.
    ASSERT_EQ(Recorder().Messages().size(), 1) << Recorder().Messages().join("|").toStdString();
    EXPECT_TRUE(Recorder().Messages()[0].startsWith("Progress '"));
}

// A patient with no progresses makes OpenPatient ask first: No rejects and leaves the pane's
// earlier patient, Yes accepts and fills the pane with the empty patient.
TEST_F(PatientSearchDlgTest, APatientWithoutUsableProgressesIsOpenedOnlyOnYes) {
    AddPatientOnDisk(m_db, "Empty", {});
    m_pane->patient.PatientName = "Earlier";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Recorder().Clear();
        // The queued answer is what the recorder returns to the next question.
        Recorder().QueueAnswer(yes);
        CPatientSearchDlg& dlg = Browser();
        dlg.OpenPatient(0);
        EXPECT_EQ(Recorder().Questions(), QStringList{"Patient infomation was invalid, continue open?"});
        EXPECT_EQ(dlg.result(), yes ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(m_pane->patient.PatientName, yes ? "Empty" : "Earlier");
        EXPECT_EQ(m_pane->fills, yes ? 1 : 0);
        EXPECT_TRUE(m_pane->patient.Processes.empty());
    }
    // Rows out of range do nothing.
    CPatientSearchDlg& dlg = Browser();
    Recorder().Clear();
    // With one row, indexes 1 and -1 fall outside the table and ask nothing.
    dlg.OpenPatient(1);
    dlg.OpenPatient(-1);
    EXPECT_TRUE(Recorder().Questions().isEmpty());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}

TEST_F(PatientSearchDlgTest, DeleteRemovesThePatientAndResetsThePaneOnlyForTheOpenOne) {
    const CPatient ann = AddPatientOnDisk(m_db, "Ann", {{"Initial"}});
    const CPatient bo = AddPatientOnDisk(m_db, "Bo", {{"Initial"}, {"Final"}});
    const CPatient cy = AddPatientOnDisk(m_db, "Cy", {{"Initial"}});
    // The pane holds Bo and a view is open, so deleting Bo must refresh the pane and close the
    // view.
    m_pane->patient = bo;
    Open(QString(), "Bo view");
    CPatientSearchDlg& dlg = Browser();

    QStringList opened;
    bool desktopOpens = true;
    // Replaces the desktop opener so that no file manager starts; the returned flag plays success
    // or failure.
    SetDesktopOpener([&](const QString& folder) {
        opened << folder;
        return desktopOpens;
    });
    List()->selectRow(RowOf("Bo"));
    dlg.OnPatientOpenFolder();
    EXPECT_EQ(opened, QStringList{m_data + "Bo"});
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    // A desktop that can't show it says which folder to open by hand.
    desktopOpens = false;
    dlg.OnPatientOpenFolder();
    ResetDesktopOpener();
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages().front().contains("'" + m_data + "Bo'"));
    Recorder().Clear();

    Recorder().QueueAnswer(false); // No: nothing happens
    dlg.OnPatientDelete();
    EXPECT_EQ(List()->rowCount(), 3);
    EXPECT_EQ(Recorder().Questions(), QStringList{"Do you want to delete the patient 'Bo'?"});

    Recorder().QueueAnswer(true);
    dlg.OnPatientDelete();
    // Yes removes Bo's row from both tables and Bo's folder, and the list reloads with the new
    // count.
    EXPECT_EQ(Column(1), QStringList({"Ann", "Cy"}));
    EXPECT_EQ(PageText(), "Total patients: 2, Page 1/1");
    EXPECT_EQ(Rows("SELECT PatientName FROM PatientName ORDER BY PatientID;"), "Ann\nCy");
    EXPECT_EQ(Rows("SELECT PatientID FROM PatientProcess ORDER BY ProcessIndex;"),
              QString("%1\n%2").arg(ann.PatientID).arg(cy.PatientID));
    EXPECT_FALSE(QFileInfo::exists(m_data + "Bo"));
    EXPECT_EQ(m_pane->refreshes, 1);
    EXPECT_TRUE(m_frame->m_viewList.empty());

    // Deleting a patient that is not the open one leaves the pane alone.
    m_pane->patient = ann;
    List()->selectRow(RowOf("Cy"));
    Recorder().QueueAnswer(true);
    dlg.OnPatientDelete();
    EXPECT_EQ(Column(1), QStringList({"Ann"}));
    EXPECT_EQ(PageText(), "Total patients: 1, Page 1/1");
    // The refresh count stays at one: deleting Cy, who is not the open patient, left the pane
    // alone.
    EXPECT_EQ(m_pane->refreshes, 1);
    EXPECT_TRUE(QFileInfo::exists(m_data + "Ann/Initial/head.png"));
    EXPECT_FALSE(QFileInfo::exists(m_data + "Cy"));

    // Without a selection there is nobody to ask about.
    List()->clearSelection();
    Recorder().Clear();
    dlg.OnPatientDelete();
    EXPECT_TRUE(Recorder().Questions().isEmpty());
    // Open without a selection also does nothing, and the list and database still hold one
    // patient.
    dlg.OnPatientOpen();
    EXPECT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(Rows("SELECT count(*) FROM PatientName;"), "1");

    // The last one leaves an empty list and a count of none.
    List()->selectRow(0);
    Recorder().QueueAnswer(true);
    dlg.OnPatientDelete();
    EXPECT_EQ(List()->rowCount(), 0);
    // With no patients left the page text drops its page part.
    EXPECT_EQ(PageText(), "Total patients: 0");
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
}

// 21 patients make three pages; deleting the only row on page 3 leaves 20 on two pages, and the
// list moves to page 2 instead of showing an empty page 3.
TEST_F(PatientSearchDlgTest, DeletingTheLastRowOfTheLastPageMovesBackAPage) {
    AddPatients(m_db, 21);
    CPatientSearchDlg& dlg = Browser();
    QTest::mouseClick(Child<QToolButton>("Last"), Qt::LeftButton);
    EXPECT_EQ(Column(1), QStringList{"P21"});
    EXPECT_EQ(PageText(), "Total patients: 21, Page 3/3");
    EXPECT_EQ(ButtonStates(), "1100");
    List()->selectRow(0);
    Recorder().QueueAnswer(true);
    dlg.OnPatientDelete();
    EXPECT_EQ(Column(1), QStringList({"P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18", "P19", "P20"}));
    EXPECT_EQ(PageText(), "Total patients: 20, Page 2/2");
    EXPECT_EQ(ButtonStates(), "1100");
    EXPECT_EQ(Rows("SELECT count(*) FROM PatientName;"), "20");
}

// With FillNewPatientForm as the runner, New Patient stores Neo and opens it in the pane; a runner
// returning false changes nothing.
TEST_F(PatientSearchDlgTest, NewPatientIsStoredAndOpened) {
    const QString image = MakeSourceImage("x.png", 0x808080);
    CPatientSearchDlg& dlg = Browser();
    dlg.m_runPatientForm = [&image](CPatientInfoDlg& form) { return FillNewPatientForm(form, image); };
    QTest::mouseClick(Child<QToolButton>("NewPatient"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The first stored patient gets ID 0, and since the helper sets no birthday the row holds
    // 1993-03-19, with the form's male default "0".
    EXPECT_EQ(Rows("SELECT PatientID, PatientName, PatientBirthday, PatientGender FROM PatientName;"),
              "0|Neo|1993-03-19|0");
    EXPECT_EQ(Rows("SELECT PatientID, ProcessName FROM PatientProcess;"), "0|Initial");
    EXPECT_EQ(m_pane->patient.PatientName, "Neo");
    EXPECT_EQ(m_pane->patient.DbPath, theApp.GetPatientDbPath());
    ASSERT_EQ(m_pane->patient.Processes.size(), 1u);
    // The opened progress points to an image file that exists in the patient's folder.
    EXPECT_TRUE(QFileInfo(m_pane->patient.Processes[0].GetImageFilePath()).isFile());
    EXPECT_EQ(m_pane->fills, 1);

    // A form left with Cancel changes nothing.
    CPatientSearchDlg& again = Browser();
    again.m_runPatientForm = [](CPatientInfoDlg&) { return false; };
    QTest::mouseClick(Child<QToolButton>("NewPatient"), Qt::LeftButton);
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(Rows("SELECT count(*) FROM PatientName;"), "1");
    EXPECT_EQ(m_pane->fills, 1);
}

// A modified open view asks to be saved before a new patient is made, and Cancel on that question
// leaves nothing on disk or in the database.
TEST_F(PatientSearchDlgTest, NewPatientKeptBackByAnOpenViewLeavesNothingOnDisk) {
    const QString image = MakeSourceImage("x.png", 0x808080);
    CFakeView* view = Open(QString(), QStringLiteral("Initial-ceph.jpg *"));
    // Marked modified so that closing the view raises a save question.
    view->modified = true;
    CPatientSearchDlg& dlg = Browser();
    dlg.m_runPatientForm = [&image](CPatientInfoDlg& form) { return FillNewPatientForm(form, image); };
    // The open view's save question is cancelled: the view stays and the new patient is not made.
    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    QTest::mouseClick(Child<QToolButton>("NewPatient"), Qt::LeftButton);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The question names the window without the " *" that marks it modified in its title.
    EXPECT_EQ(Recorder().Questions(), QStringList{"Save window 'Initial-ceph.jpg' data?"});
    EXPECT_FALSE(QFileInfo::exists(m_data + "Neo"));
    EXPECT_EQ(Rows("SELECT count(*) FROM PatientName;"), "0");
    EXPECT_EQ(m_pane->fills, 0);

    // The same name is taken once the view is put away.
    Recorder().Clear();
    // Unmodified, the view closes without a question and the new patient is made under the same
    // name.
    view->modified = false;
    QTest::mouseClick(Child<QToolButton>("NewPatient"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
    EXPECT_EQ(Rows("SELECT PatientName FROM PatientName;"), "Neo");
    EXPECT_TRUE(QFileInfo(m_data + "Neo/Initial/x.png").isFile());
}
