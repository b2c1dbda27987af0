/*
 * Tests the patient form dialog in its three modes, 0 for a new patient, 1 to add a progress and 2
 * to update a patient, checking each mode's caption, enabled controls and prefilled values.
 * CFormControls looks up the named child widgets once per dialog so tests can drive them as a user
 * would, and Ann supplies a patient with one custom progress. The fixture points the app at a
 * fresh data folder with no main window, and Store writes an accepted form into the patient
 * database as a caller would. Further tests follow edits into the record, the rows and files a new
 * patient and an added progress leave, a refused OK and Cancel, a rename with open views, and the
 * examination date's round trip.
 */
#include "gui/patient/PatientInfoDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/PatientTestSupport.h"
#include "gui/shell/FrameFakes.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds pointers to the dialog's children found by object name; a pointer is null when no child
// has that name, which Complete reports before any is used.
struct CFormControls {
    explicit CFormControls(CPatientInfoDlg& dlg)
        : name(dlg.findChild<QLineEdit*>("PatientName")), male(dlg.findChild<QRadioButton*>("Male")),
          female(dlg.findChild<QRadioButton*>("Female")), birthday(dlg.findChild<QDateEdit*>("Birthday")),
          age(dlg.findChild<QLineEdit*>("Age")), date(dlg.findChild<QDateEdit*>("Date")),
          process(dlg.findChild<QComboBox*>("ProcessName")), doctor(dlg.findChild<QComboBox*>("DoctorName")),
          clinic(dlg.findChild<QComboBox*>("Organization")),
          folder(dlg.findChild<QLineEdit*>("PatientFolder")), image(dlg.findChild<QLineEdit*>("ImagePath")),
          browse(dlg.findChild<QPushButton*>("Browse")), preview(dlg.findChild<QLabel*>("Preview")),
          ok(dlg.findChild<QPushButton*>("OK")), cancel(dlg.findChild<QPushButton*>("Cancel")) {}
    // True only when all fifteen lookups found a widget; tests assert it so that a renamed widget
    // fails the test instead of crashing it.
    bool Complete() const {
        return name && male && female && birthday && age && date && process && doctor && clinic && folder &&
               image && browse && preview && ok && cancel;
    }
    QLineEdit* name;
    QRadioButton* male;
    QRadioButton* female;
    QDateEdit* birthday;
    QLineEdit* age;
    QDateEdit* date;
    QComboBox* process;
    QComboBox* doctor;
    QComboBox* clinic;
    QLineEdit* folder;
    QLineEdit* image;
    QPushButton* browse;
    QLabel* preview;
    QPushButton* ok;
    QPushButton* cancel;
};

// Collects the combo's item texts in order, so a whole drop-down list can be compared in one
// check.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Ann is female ("1"), born 2001-05-06, at clinic North, with one progress named Custom under Dr
// Z; the progress repeats the patient name so that a rename or a cancel can be checked on both.
CPatient Ann() {
    CPatient patient;
    patient.PatientName = QStringLiteral("Ann");
    patient.PatientBirthday = QStringLiteral("2001-05-06");
    patient.PatientGender = QStringLiteral("1");
    patient.PatientClinic = QStringLiteral("North");
    CPatientProcess process;
    process.ProcessName = QStringLiteral("Custom");
    process.DoctorName = QStringLiteral("Dr Z");
    process.PatientName = patient.PatientName;
    patient.Processes.push_back(process);
    return patient;
}

class PatientInfoDlgTest : public ::testing::Test {
protected:
    // Each test gets an empty data folder, runs the dialog with no main frame, and starts with an
    // empty recorder so earlier messages do not count.
    void SetUp() override {
        m_data = UseFreshDataFolder();
        theApp.m_pMainFrame = nullptr;
        Recorder().Clear();
    }
    void TearDown() override { Recorder().Clear(); }

    QString Db() const { return theApp.GetPatientDbPath(); }
    // Returns -1 when the database at the app's path does not open, otherwise the store's own
    // result, which the tests expect to be 0.
    static int Store(CPatientInfoDlg& dlg) {
        CPatientDB db;
        return db.OpenPatientDB(theApp.GetPatientDbPath()) == 0 ? dlg.GetForm().Store(db) : -1;
    }

    QString m_data;
};

} // namespace

// The same patient Ann is shown in each mode, and the caption, OK text, enabled controls and combo
// texts are compared with the table.
TEST_F(PatientInfoDlgTest, EachModeSetsCaptionButtonTextsAndEnabledControls) {
    struct Case {
        int mode;
        const char* caption;
        const char* okText;
        bool patientFields, progressFields, clinicEnabled;
        const char* processText;
        const char* doctorText;
        const char* clinicText;
    };
    // Adding a progress shows the stored clinic disabled; updating also leaves the process and
    // doctor combos empty and disabled.
    const Case cases[] = {
        {0, "New Patient Dialog", "OK", true, true, true, "Progress name", "Doctor name", "Organization"},
        {1, "Add Patient Progress Dialog", "Add", false, true, false, "Progress name", "Doctor name",
         "North"},
        {2, "Update Patient Dialog", "Update", true, false, false, "", "", "North"},
    };
    for (const Case& c : cases) {
        CPatient patient = Ann();
        CPatientInfoDlg dlg(&patient, c.mode);
        CFormControls ui(dlg);
        ASSERT_TRUE(ui.Complete());
        EXPECT_EQ(dlg.windowTitle(), c.caption);
        EXPECT_EQ(ui.ok->text(), c.okText);
        for (QWidget* w : {(QWidget*)ui.name, (QWidget*)ui.birthday, (QWidget*)ui.male, (QWidget*)ui.female})
            EXPECT_EQ(w->isEnabled(), c.patientFields) << c.mode << " " << w->objectName().toStdString();
        for (QWidget* w : {(QWidget*)ui.process, (QWidget*)ui.doctor, (QWidget*)ui.browse})
            EXPECT_EQ(w->isEnabled(), c.progressFields) << c.mode << " " << w->objectName().toStdString();
        EXPECT_EQ(ui.clinic->isEnabled(), c.clinicEnabled) << c.mode;
        EXPECT_TRUE(ui.date->isEnabled());
        EXPECT_FALSE(ui.age->isEnabled());
        EXPECT_FALSE(ui.folder->isEnabled());
        EXPECT_FALSE(ui.image->isEnabled());
        // Cancel is the default button, so Enter does not submit the form.
        EXPECT_TRUE(ui.cancel->isDefault());
        // Modes 0 and 1 show the cues "Progress name" and "Doctor name" in the combo edits; mode 2
        // shows them empty.
        EXPECT_EQ(ui.process->currentText(), c.processText) << c.mode;
        EXPECT_EQ(ui.doctor->currentText(), c.doctorText) << c.mode;
        EXPECT_EQ(ui.clinic->currentText(), c.clinicText) << c.mode;

        EXPECT_EQ(ui.name->text(), "Ann");
        // The edit never cuts a name: OK refuses one longer than the form takes.
        EXPECT_GT(ui.name->maxLength(), 304);
        EXPECT_EQ(ui.birthday->date(), QDate(2001, 5, 6));
        // The age field is computed from the birthday by the same helper the record class offers,
        // and cannot be edited.
        EXPECT_EQ(ui.age->text(), CPatient::GetAgeFromBirthday("2001-05-06"));
        EXPECT_TRUE(ui.female->isChecked());
        EXPECT_EQ(ui.date->date(), QDate::currentDate());
        // The folder shown is the data folder joined with the patient's name, even before that
        // folder exists.
        EXPECT_EQ(ui.folder->text(), m_data + "Ann");
        // The six standard progress names come first and Ann's own Custom progress is appended;
        // the doctor list holds just Dr Z, the doctor of her one progress.
        EXPECT_EQ(Items(ui.process), QStringList({"Initial", "Progress I", "Progress II", "Progress III",
                                                  "Final", "Retention", "Custom"}));
        EXPECT_EQ(Items(ui.doctor), QStringList{"Dr Z"});
        EXPECT_TRUE(Recorder().Messages().isEmpty());
    }
}

// Name and gender go into the record as they are edited, while the dates wait for OK; clicking a
// combo's edit clears a cue but keeps text the user entered.
TEST_F(PatientInfoDlgTest, ControlsWriteIntoTheRecordAndClicksClearCues) {
    CPatient patient = FreshPatient();
    CPatientInfoDlg dlg(&patient, 0);
    dlg.show();
    CFormControls ui(dlg);
    ASSERT_TRUE(ui.Complete());
    EXPECT_TRUE(ui.male->isChecked());
    // Typed with spaces around it, the name reaches the record and the folder trimmed to "Bo Li".
    QTest::keyClicks(ui.name, QStringLiteral("  Bo Li "));
    EXPECT_EQ(patient.PatientName, "Bo Li");
    EXPECT_EQ(ui.folder->text(), m_data + "Bo Li");
    // Gender is stored as text: "1" for female and "0" for male, the form's default.
    QTest::mouseClick(ui.female, Qt::LeftButton);
    EXPECT_EQ(patient.PatientGender, "1");
    QTest::mouseClick(ui.male, Qt::LeftButton);
    EXPECT_EQ(patient.PatientGender, "0");
    ui.birthday->setDate(QDate(2000, 1, 1));
    // With a 1 January birthday the age is the current year minus 2000.
    EXPECT_EQ(ui.age->text(), QString::number(QDate::currentDate().year() - 2000));
    EXPECT_EQ(ui.birthday->text(), "2000-01-01");     // shown as the examination date is, without quotes
    EXPECT_EQ(patient.PatientBirthday, "1993-03-19"); // the dates go into the record on OK

    // A left click on an edit showing its cue empties it, ready for typing.
    QTest::mouseClick(ui.process->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(ui.process->currentText(), "");
    // A right click leaves the "Organization" cue in place.
    QTest::mouseClick(ui.clinic->lineEdit(), Qt::RightButton);
    EXPECT_EQ(ui.clinic->currentText(), "Organization");
    ui.doctor->setEditText(QStringLiteral("Dr X"));
    // Text the user entered is not a cue, so the click keeps "Dr X".
    QTest::mouseClick(ui.doctor->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(ui.doctor->currentText(), "Dr X");
}

// A new patient with a png image, then a progress added in mode 1 with a jpg; the database rows
// and the folder tree must show both.
TEST_F(PatientInfoDlgTest, NewPatientThenAddedProgressReachDiskAndDatabase) {
    const QString first = MakeSourceImage(QStringLiteral("first.png"), 0x808080);
    const QString second = MakeSourceImage(QStringLiteral("second.jpg"), 0x404040);
    CPatient patient = FreshPatient();
    {
        CPatientInfoDlg dlg(&patient, 0);
        CFormControls ui(dlg);
        ASSERT_TRUE(ui.Complete());
        QString askedFolder, askedFilter;
        // The picker is replaced so that no file dialog opens; it records the folder and filter it
        // was given and returns the prepared image.
        dlg.m_imagePicker = [&](QWidget*, const QString& folder, const QString& filter) {
            askedFolder = folder;
            askedFilter = filter;
            return first;
        };
        ui.name->setText(QStringLiteral("Ann"));
        ui.birthday->setDate(QDate(1999, 9, 9));
        ui.browse->click();
        // The new patient's folder is not made yet: the dialog opens in the data folder with an
        // empty file name, not with the patient's name typed in.
        EXPECT_EQ(askedFolder, QDir::cleanPath(m_data));
        EXPECT_EQ(askedFilter,
                  "Patient jpeg image (*.jpg);;Patient bmp image (*.bmp);;Patient png image (*.png)");
        EXPECT_EQ(ui.image->text(), first);
        // Choosing an image also loads it into the preview label.
        EXPECT_FALSE(ui.preview->pixmap().isNull());
        ui.process->setEditText(QStringLiteral("Initial"));
        ui.doctor->setEditText(QStringLiteral("Dr Lin"));
        ui.ok->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        // The dialog does not write the database itself; Store plays the caller that does so after
        // an accepted OK.
        ASSERT_EQ(Store(dlg), 0);
    }
    {
        CPatientInfoDlg dlg(&patient, 1);
        CFormControls ui(dlg);
        QString askedFolder;
        dlg.m_imagePicker = [&](QWidget*, const QString& folder, const QString&) {
            askedFolder = folder;
            return second;
        };
        ui.browse->click();
        // For a stored patient the picker opens in the patient's own folder.
        EXPECT_EQ(askedFolder, m_data + "Ann");
        ui.process->setCurrentIndex(ui.process->findText(QStringLiteral("Final")));
        ui.doctor->setEditText(QStringLiteral("Dr Wu"));
        ui.ok->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(Store(dlg), 0);
    }
    // The patient row takes the doctor of its first progress and has an empty clinic, since none
    // was entered.
    EXPECT_EQ(SqliteCli(Db(),
                        "SELECT PatientName, PatientBirthday, PatientGender, PatientDoctor, PatientClinic "
                        "FROM PatientName;"),
              "Ann|1999-09-09|0|Dr Lin|");
    // Each progress row keeps only the image's file name, and the image sits in a folder named
    // after its progress beside a Superimposition folder.
    EXPECT_EQ(
        SqliteCli(Db(),
                  "SELECT ProcessName, ImagePath, DoctorName FROM PatientProcess ORDER BY ProcessIndex;"),
        "Initial|first.png|Dr Lin\nFinal|second.jpg|Dr Wu");
    EXPECT_EQ(TreeOf(m_data + "Ann"),
              QStringList({"Final", "Final/second.jpg", "Initial", "Initial/first.png", "Superimposition"}));
}

// In update mode a name whose folder already exists is refused: the message names that folder and
// the dialog stays open, the record holds the typed name until Cancel, and Cancel restores the
// original name on the patient and its progress.
TEST_F(PatientInfoDlgTest, RefusedOkKeepsTheFormOpenAndCancelRestoresTheRecord) {
    CPatient patient = Ann();
    QDir().mkpath(m_data + "Ann");
    QDir().mkpath(m_data + "Taken");
    CPatientInfoDlg dlg(&patient, 2);
    dlg.show();
    CFormControls ui(dlg);
    ui.name->setText(QStringLiteral("Taken"));
    ui.ok->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(
        Recorder().Messages(),
        QStringList{QStringLiteral("Patient %1Taken has already been existed, please input another patient "
                                   "name!")
                        .arg(m_data)});
    EXPECT_EQ(patient.PatientName, "Taken");
    ui.cancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(patient.PatientName, "Ann");
    EXPECT_EQ(patient.Processes.at(0).PatientName, "Ann");
}

// The update of a renamed patient with the real main window and open views.
class PatientInfoDlgFrameTest : public CMainFrameTest {
protected:
    // The frame fixture starts first so that the main window exists, then the data folder is
    // replaced with an empty one.
    void SetUp() override {
        CMainFrameTest::SetUp();
        m_data = UseFreshDataFolder();
    }
    QString m_data;
};

// Renaming in update mode with two views open: OK shows the message that views must close, closes
// them all, and moves the folder, after which the progress directory follows the new name.
TEST_F(PatientInfoDlgFrameTest, RenameClosesEveryViewThenMovesTheFolder) {
    CPatient patient = Ann();
    QDir().mkpath(m_data + "Ann/Custom");
    ASSERT_TRUE(Open(QString(), QStringLiteral("one")));
    ASSERT_TRUE(Open(QString(), QStringLiteral("two")));
    ASSERT_EQ(m_frame->m_viewList.size(), 2u);
    CPatientInfoDlg dlg(&patient, 2);
    CFormControls ui(dlg);
    ui.name->setText(QStringLiteral("Ann Wu"));
    ui.ok->click();
    Flush();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Update patient information need close all patient view firstly!"});
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_EQ(TreeOf(m_data), QStringList({"Ann Wu", "Ann Wu/Custom", "patients.db"}));
    EXPECT_EQ(patient.Processes.at(0).GetProcessDir(), m_data + "Ann Wu/Custom");
}

// A stored examination date is shown in modes 2 and 1 and written back unchanged unless the user
// picks another.
TEST_F(PatientInfoDlgTest, EditingShowsAndKeepsTheStoredExaminationDate) {
    CPatient patient = Ann();
    patient.PatientDate = QStringLiteral("2020-02-03");
    QDir().mkpath(m_data + "Ann/Custom");
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(Db()), 0);
        // The patient goes into the database directly, so the date under test comes from a stored
        // row.
        ASSERT_EQ(db.InsertPatient(&patient), 0);
    }
    const QString query = "SELECT PatientDate FROM PatientName;";
    ASSERT_EQ(SqliteCli(Db(), query), "2020-02-03");

    // Adding a progress shows the patient's date too, and leaves it as it is.
    for (int mode : {2, 1}) {
        CPatientInfoDlg dlg(&patient, mode);
        CFormControls ui(dlg);
        EXPECT_EQ(ui.date->date(), QDate(2020, 2, 3)) << mode;
    }
    {
        CPatientInfoDlg dlg(&patient, 2);
        CFormControls ui(dlg);
        ui.ok->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(Store(dlg), 0);
    }
    EXPECT_EQ(patient.PatientDate, "2020-02-03");
    EXPECT_EQ(SqliteCli(Db(), query), "2020-02-03");

    // A date the user picks is stored.
    {
        CPatientInfoDlg dlg(&patient, 2);
        CFormControls ui(dlg);
        ui.date->setDate(QDate(2021, 7, 8));
        ui.ok->click();
        ASSERT_EQ(Store(dlg), 0);
    }
    EXPECT_EQ(SqliteCli(Db(), query), "2021-07-08");

    // A stored text written without leading zeros (as the service gives it) shows as that date and
    // is not rewritten; one that is no date shows today.
    EXPECT_EQ(CPatientInfoForm::InitialDate("2018-10-1"), QDate(2018, 10, 1));
    EXPECT_EQ(CPatientInfoForm::InitialDate(""), QDate::currentDate());
    EXPECT_EQ(CPatientInfoForm::InitialDate("yesterday"), QDate::currentDate());
    // Accepting the form with the unpadded text leaves the record's text as it was, not
    // reformatted to "2018-10-01".
    patient.PatientDate = QStringLiteral("2018-10-1");
    CPatientInfoDlg dlg(&patient, 2);
    CFormControls ui(dlg);
    ui.ok->click();
    EXPECT_EQ(patient.PatientDate, "2018-10-1");
}
