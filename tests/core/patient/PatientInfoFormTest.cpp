/*
 * Tests of CPatientInfoForm. Accept checks the typed input and makes the patient and progress
 * folders with a copy of the picture. Store then writes the rows through an opened CPatientDB, and
 * Cancel puts the record's values back. Each test gets a fresh data folder, a source picture and
 * an empty message recorder from the fixture, and CFakeWindows decides whether a rename finds
 * views to close. Refusals are checked through the single message Recorder holds and by comparing
 * folder trees before and after.
 */
#include "core/patient/PatientInfoForm.h"

#include "PatientTestSupport.h"
#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/ImageViewSave.h"
#include "core/report/ReportTestSupport.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the window side the form consults before a patient folder moves. The two Has
// methods report the flags as set. CloseAllViews counts every call, runs onClose first, and clears
// openViews only when that step succeeds.
class CFakeWindows : public IPatientFormWindows {
public:
    bool HasMainWindow() const override { return mainWindow; }
    bool HasOpenViews() const override { return openViews; }
    // The count is raised before onClose runs, so a close the user refuses still shows as one
    // attempt. A false from onClose leaves openViews set and is passed back to the form.
    bool CloseAllViews() override {
        ++closes;
        if (onClose && !onClose())
            return false;
        openViews = false;
        return true;
    }

    // By default a main window is there and no views are open, so a rename proceeds without any
    // closing.
    bool mainWindow = true;
    bool openViews = false;
    // The tests check this is zero wherever the form must not ask to close views.
    int closes = 0;
    // What closing the views does first (a view's save); false keeps them open.
    std::function<bool()> onClose;
};

// A view with unsaved work; its save writes both files.
class CSavingView : public CFakeReportView {
public:
    // Marked modified so it counts as a view holding unsaved work; the rename test expects the
    // save to clear this flag.
    CSavingView() { modified = true; }
    // Both overrides ignore their extra arguments, write fixed marker bytes at the given path and
    // report success, so the test can see the two files appear in the progress folder.
    bool SavePointFile(const QString& path, int64_t) override {
        WriteFileBytes(path, "points");
        return true;
    }
    bool SaveRenderedImage(const QString& path, const QString&) override {
        WriteFileBytes(path, "picture");
        return true;
    }
};

// A small colour JPEG, whole.
QByteArray JpegBytes() {
    // The image is encoded into memory rather than a file. EXPECT_TRUE is used because gtest's
    // ASSERT macros only work in functions returning void.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

// Holds the data folder and source picture every test starts from, plus helpers for a complete
// input and an already stored patient.
class PatientInfoFormTest : public ::testing::Test {
protected:
    // Recorder is cleared after the folder and picture are made, so only messages raised by the
    // test itself are compared.
    void SetUp() override {
        m_data = UseFreshDataFolder();
        m_image = MakeSourceImage(QStringLiteral("ceph.png"), 0x336699);
        Recorder().Clear();
    }
    // Clears again so messages left by a failing test don't reach the next one.
    void TearDown() override { Recorder().Clear(); }

    // A complete, valid input for the given name; each test changes only the field it is about.
    // Names may carry spaces around them, as the form trims them.
    patient_form_input Input(const QString& name) const {
        patient_form_input input;
        input.name = name;
        input.birthday = QDate(2001, 5, 6);
        input.age = QStringLiteral("25");
        input.date = QDate(2026, 1, 2);
        input.processName = QStringLiteral("Initial");
        input.doctorName = QStringLiteral("Dr Lin");
        input.clinic = QStringLiteral("North Clinic");
        input.imagePath = m_image;
        return input;
    }

    // A patient "Ann" with progress "Initial", accepted and stored; the record as the database
    // gives it back.
    CPatient StoredPatient() {
        // Goes through the same Accept then Store path as a user would, then reads the patient
        // back by name and loads its progress rows.
        CPatient patient = FreshPatient();
        CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
        EXPECT_TRUE(form.Accept(Input(QStringLiteral("Ann")), nullptr));
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        EXPECT_EQ(form.Store(db), 0);
        std::vector<CPatient> found;
        // Exactly one patient named Ann must be found; at() below would throw on an empty result.
        EXPECT_EQ(db.SearchPatients(QStringLiteral("Ann"), {}, {}, {}, &found), 1);
        // The loop copies the patient name into every loaded progress, matching what Accept gives
        // a new progress, which the first test checks.
        db.GetProcesses(found.at(0).PatientID, &found.at(0).Processes);
        for (CPatientProcess& process : found.at(0).Processes)
            process.PatientName = found.at(0).PatientName;
        // Clears the messages of this setup so the caller's checks see only their own.
        Recorder().Clear();
        return found.at(0);
    }

    // Read anew on each call, so it follows the data folder when a loop calls UseFreshDataFolder
    // again.
    QString Db() const { return theApp.GetPatientDbPath(); }

    QString m_data;
    QString m_image;
};

} // namespace

// The first progress gets type 0 and index 0, stores only the picture's file name, and has no
// point file yet.
TEST_F(PatientInfoFormTest, NewPatientMakesFoldersCopiesImageAndStoresRows) {
    CPatient patient = FreshPatient();
    CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
    patient_form_input input = Input(QStringLiteral("  Ann Lee "));
    input.clinic = QStringLiteral("Organization"); // the cue: stored empty
    // A picture that every account may read where it comes from.
    ASSERT_TRUE(QFile::setPermissions(m_image, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther));
    // No window object is passed: a new patient has no folder to move and no views to close.
    ASSERT_TRUE(form.Accept(input, nullptr));
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // The name is trimmed, the dates are written as year-month-day text, and a clinic equal to its
    // cue text becomes empty.
    EXPECT_EQ(patient.PatientName, "Ann Lee");
    EXPECT_EQ(patient.PatientBirthday, "2001-05-06");
    EXPECT_EQ(patient.PatientAge, "25");
    EXPECT_EQ(patient.PatientDate, "2026-01-02");
    EXPECT_EQ(patient.PatientDoctor, "Dr Lin");
    EXPECT_EQ(patient.PatientClinic, "");
    ASSERT_EQ(patient.Processes.size(), 1u);
    const CPatientProcess& process = patient.Processes[0];
    EXPECT_EQ(process.ProcessType, 0);
    EXPECT_EQ(process.ProcessIndex, 0);
    EXPECT_EQ(process.ImagePath, "ceph.png");
    EXPECT_EQ(process.PtPath, "");
    EXPECT_EQ(process.PatientName, "Ann Lee");
    // The patient folder holds the progress folder with the copied picture and an empty
    // Superimposition folder.
    EXPECT_EQ(TreeOf(m_data + "Ann Lee"), QStringList({"Initial", "Initial/ceph.png", "Superimposition"}));
    EXPECT_EQ(ReadFileBytes(process.GetImageFilePath()), ReadFileBytes(m_image));
    // In the data folder it is the user's alone.
    EXPECT_EQ(QFile::permissions(process.GetImageFilePath()) & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // Rows appear only after Store; the first patient gets ID 0 and the row's empty clinic shows
    // as nothing after the last bar.
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(Db()), 0);
    ASSERT_EQ(form.Store(db), 0);
    db.ClosePatientDB();
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientID, PatientName, PatientBirthday, PatientAge, PatientGender, "
                              "PatientDate, PatientDoctor, PatientClinic FROM PatientName;"),
              "0|Ann Lee|2001-05-06|25|0|2026-01-02|Dr Lin|");
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientID, ProcessType, ProcessName, ImagePath, PtPath, DoctorName "
                              "FROM PatientProcess;"),
              "0|0|Initial|ceph.png||Dr Lin");
}

TEST_F(PatientInfoFormTest, AddProgressAndUpdateStoreTheirRows) {
    CPatient patient = StoredPatient();
    {
        // Scoped so the form and its database connection are gone before the sqlite3 program reads
        // the file.
        CPatientInfoForm form(&patient, CPatientInfoForm::kAddProgress);
        patient_form_input input = Input(QStringLiteral("Ann"));
        input.processName = QStringLiteral("initial"); // names compare case-sensitively
        input.doctorName = QStringLiteral("Dr Wu");
        input.imagePath = MakeSourceImage(QStringLiteral("second.png"), 0x112233);
        ASSERT_TRUE(form.Accept(input, nullptr));
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(Db()), 0);
        ASSERT_EQ(form.Store(db), 0);
    }
    // The new progress gets index 1 and its own folder, named exactly as typed, next to "Initial".
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientID, ProcessIndex, ProcessName, ImagePath, DoctorName FROM "
                              "PatientProcess ORDER BY ProcessIndex;"),
              "0|0|Initial|ceph.png|Dr Lin\n0|1|initial|second.png|Dr Wu");
    EXPECT_TRUE(QFileInfo(m_data + "Ann/initial/second.png").isFile());

    // The default fake has a main window and no open views, so the rename goes ahead without
    // closing anything.
    CFakeWindows windows;
    CPatientInfoForm form(&patient, CPatientInfoForm::kUpdatePatient);
    patient_form_input input = Input(QStringLiteral("Ann Wu"));
    input.birthday = QDate(1980, 2, 3);
    input.age = QStringLiteral("46");
    // In update mode the doctor field is not used: the stored patient doctor stays as it was.
    input.doctorName = QStringLiteral("ignored in this mode");
    ASSERT_TRUE(form.Accept(input, &windows));
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(Db()), 0);
    ASSERT_EQ(form.Store(db), 0);
    db.ClosePatientDB();
    EXPECT_EQ(
        SqliteCli(Db(), "SELECT PatientName, PatientBirthday, PatientAge, PatientDoctor FROM PatientName;"),
        "Ann Wu|1980-02-03|46|Dr Lin");
    // The whole patient folder moves under the new name, with nothing left at the old one.
    EXPECT_FALSE(QFileInfo::exists(m_data + "Ann"));
    EXPECT_EQ(TreeOf(m_data + "Ann Wu"), QStringList({"Initial", "Initial/ceph.png", "Superimposition",
                                                      "initial", "initial/second.png"}));
    // Every progress's picture path must follow the moved folder.
    for (const CPatientProcess& process : patient.Processes)
        EXPECT_TRUE(QFileInfo(process.GetImageFilePath()).isFile())
            << process.GetImageFilePath().toStdString();
}

TEST_F(PatientInfoFormTest, BadInputIsRefusedWithItsMessageAndLeavesNothing) {
    // A folder named "Taken" is made beforehand so the names that clash with it have something to
    // meet.
    QDir().mkpath(m_data + "Taken");
    // mode goes straight to the form's constructor: 0 starts from a fresh patient named Bo, any
    // other mode from a copy of the stored patient Ann.
    struct Case {
        const char* what;
        int mode;
        std::function<void(patient_form_input&)> edit;
        QString message;
    };
    const QString data = m_data;
    // The message joins the data folder's path and the name with nothing between, as the path
    // already ends in its separator.
    const auto exists = [&](const char* name) {
        return QStringLiteral("Patient %1%2 has already been existed, please input another patient name!")
            .arg(data, QLatin1String(name));
    };
    const auto folderFailed = [&](const QString& path) {
        return QStringLiteral("Folder '%1' was created failed！").arg(data + path);
    };
    // The quoted name is as typed but trimmed, which the staging case with surrounding spaces
    // shows.
    const auto reserved = [](const char* name) {
        return QStringLiteral("The name '%1' is kept for Zevra's own files, please input another name!")
            .arg(QLatin1String(name));
    };
    const QString noDoctor = QStringLiteral("Patient doctor name can't be null");
    const QString noTimepoint = QStringLiteral("Patient timepoint name can't be null");
    // Pictures that can't be opened: refused before any folder is made or anything is copied.
    const QString source = QFileInfo(m_image).absolutePath() + QLatin1Char('/');
    WriteFileBytes(source + "notes.jpg", "Patient notes, not a picture.\n");
    WriteFileBytes(source + "cut.jpg", JpegBytes().left(200)); // ends inside the header
    // Refusals of a source picture name it by its full path, followed by the reason.
    const auto refused = [&](const char* file, const char* reason) {
        return QStringLiteral("Import image file: %1%2 failed! %3").arg(source, file, reason);
    };
    const QString notPicture = refused("notes.jpg", "The file is not an image of a known format.");
    const QString cutPicture = refused("cut.jpg", "The image is damaged or incomplete.");
    // Texts longer than their fields, the name one of 304 characters ending in the middle of a word.
    const QString longName = QStringLiteral("Evangelina Montgomery-Hartwell ").repeated(10).left(304);
    // One character past the limit of 128 that each text field keeps.
    const QString over = QString(129, QLatin1Char('x'));
    const QString longNameRefused = QStringLiteral("Patient name can't be longer than 128 characters!");
    const QString zero = QStringLiteral("The text contains a zero character, please change it!");
    // Notable rows: ".." meets the clash check, since it names a folder that exists. A progress
    // that climbs out in mode 0 is reported with Bo's folder in its path. Reserved names are
    // matched without regard to case ("TEMP", the upper-case side file) but quoted as typed. Each
    // row expects exactly this one message.
    const Case cases[] = {
        {"blank name", 0, [](auto& in) { in.name = " \t "; }, "Patient name can't be null!"},
        {"folder exists", 0, [](auto& in) { in.name = "Taken"; }, exists("Taken")},
        {"doctor is the cue", 0, [](auto& in) { in.doctorName = "Doctor name"; }, noDoctor},
        {"doctor empty", 0, [](auto& in) { in.doctorName = ""; }, noDoctor},
        {"progress is the cue", 0, [](auto& in) { in.processName = "Progress name"; }, noTimepoint},
        {"progress empty", 0, [](auto& in) { in.processName = ""; }, noTimepoint},
        {"no image", 0, [](auto& in) { in.imagePath = ""; },
         "Patient image in this process is null, please import patient image firstly!"},
        {"name climbs out", 0, [](auto& in) { in.name = "../Escape"; }, folderFailed("../Escape")},
        {"name nests", 0, [](auto& in) { in.name = "Taken/Inner"; }, folderFailed("Taken/Inner")},
        {"name is a dot level", 0, [](auto& in) { in.name = ".."; }, exists("..")},
        {"progress climbs out", 0, [](auto& in) { in.processName = "../../Escape"; },
         folderFailed("Bo/../../Escape")},
        {"progress exists", 1, [](auto& in) { in.processName = "Initial"; },
         "Patient procee 'Initial' had already been existed, please input another process name!"},
        {"add: doctor is the cue", 1, [](auto& in) { in.doctorName = "Doctor name"; }, noDoctor},
        {"rename onto a folder", 2, [](auto& in) { in.name = "Taken"; }, exists("Taken")},
        {"rename climbs out", 2, [](auto& in) { in.name = "../Escape"; },
         QStringLiteral("Rename patient update path %1../Escape failed!").arg(data)},
        {"rename to blank", 2, [](auto& in) { in.name = " "; }, "Patient name can't be null!"},
        {"text named .jpg", 0, [&](auto& in) { in.imagePath = source + "notes.jpg"; }, notPicture},
        {"header cut short", 0, [&](auto& in) { in.imagePath = source + "cut.jpg"; }, cutPicture},
        {"add: text named .jpg", 1, [&](auto& in) { in.imagePath = source + "notes.jpg"; }, notPicture},
        {"name of 304", 0, [&](auto& in) { in.name = longName; }, longNameRefused},
        {"name of 129", 0, [&](auto& in) { in.name = over; }, longNameRefused},
        {"rename to 129", 2, [&](auto& in) { in.name = over; }, longNameRefused},
        {"progress of 129", 0, [&](auto& in) { in.processName = over; },
         "Patient timepoint name can't be longer than 128 characters!"},
        {"add: progress of 129", 1, [&](auto& in) { in.processName = over; },
         "Patient timepoint name can't be longer than 128 characters!"},
        {"doctor of 129", 0, [&](auto& in) { in.doctorName = over; },
         "Patient doctor name can't be longer than 128 characters!"},
        {"add: doctor of 129", 1, [&](auto& in) { in.doctorName = over; },
         "Patient doctor name can't be longer than 128 characters!"},
        {"clinic of 129", 0, [&](auto& in) { in.clinic = over; },
         "Organization name can't be longer than 128 characters!"},
        // The program's own entries: a patient "temp" would be emptied by the next package export,
        // one named like a staging folder deleted by the next start, one named like a database
        // journal would keep the program from starting. The name is refused as such.
        {"name is the work folder", 0, [](auto& in) { in.name = "Temp"; }, reserved("Temp")},
        {"name is a patient's folder", 0, [](auto& in) { in.name = "superimposition"; },
         reserved("superimposition")},
        {"progress is a patient's folder", 0, [](auto& in) { in.processName = "ResultCompare"; },
         reserved("ResultCompare")},
        {"rename to the work folder", 2, [](auto& in) { in.name = "TEMP"; }, reserved("TEMP")},
        {"name is the database", 0, [](auto& in) { in.name = "patients.db"; }, reserved("patients.db")},
        {"name is the database's log", 0, [](auto& in) { in.name = "patients.db-wal"; },
         reserved("patients.db-wal")},
        {"name is the folder's lock", 0, [](auto& in) { in.name = ".zevra-data.lock"; },
         reserved(".zevra-data.lock")},
        // Where the lock's stale removal puts its side file: such a folder kept the lock from being
        // taken after a crash.
        {"name is the lock's side file", 0, [](auto& in) { in.name = ".zevra-data.lock.rmlock"; },
         reserved(".zevra-data.lock.rmlock")},
        {"rename to the lock's side file", 2, [](auto& in) { in.name = ".Zevra-Data.Lock.RMLOCK"; },
         reserved(".Zevra-Data.Lock.RMLOCK")},
        {"name is an import's staging", 0, [](auto& in) { in.name = " .package-import-Ab12Cd "; },
         reserved(".package-import-Ab12Cd")},
        {"rename to a download's staging", 2, [](auto& in) { in.name = ".Cloud-Download-1"; },
         reserved(".Cloud-Download-1")},
        {"add: progress named like a staging", 1, [](auto& in) { in.processName = ".cloud-download-x"; },
         reserved(".cloud-download-x")},
        // A zero character would cut the text where it is stored.
        {"zero in the name", 0, [](auto& in) { in.name = QStringLiteral("Bo") + QChar(0) + "x"; }, zero},
        {"zero in the doctor", 0, [](auto& in) { in.doctorName = QStringLiteral("Dr") + QChar(0); }, zero},
        {"zero in the clinic", 2, [](auto& in) { in.clinic = QChar(0) + QStringLiteral("x"); }, zero},
    };
    // The stored patient is made once and copied for each case, so one case can't change the next
    // one's start.
    CPatient stored = StoredPatient();
    // The tree of the data folder's parent is compared, so anything a climbing name leaves outside
    // the data folder would show. It is taken after StoredPatient, so Ann's folder is part of the
    // baseline.
    const QString testRoot = QDir::cleanPath(m_data + "..");
    const QStringList before = TreeOf(testRoot);
    for (const Case& c : cases) {
        CPatient patient = c.mode == 0 ? FreshPatient() : stored;
        // Kept to check that a refused Accept appends no progress to the record.
        const size_t progresses = patient.Processes.size();
        CPatientInfoForm form(&patient, c.mode);
        // Add cases use the new progress name "Final", so only the edited field can cause the
        // refusal.
        patient_form_input input = Input(c.mode == 0 ? QStringLiteral("Bo") : QStringLiteral("Ann"));
        if (c.mode == 1)
            input.processName = QStringLiteral("Final");
        c.edit(input);
        CFakeWindows windows;
        // Every case must be refused with just its own message, no attempt to close views, and no
        // change anywhere on disk.
        EXPECT_FALSE(form.Accept(input, &windows)) << c.what;
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message}) << c.what;
        EXPECT_EQ(patient.Processes.size(), progresses) << c.what;
        EXPECT_EQ(windows.closes, 0) << c.what;
        EXPECT_EQ(TreeOf(testRoot), before) << c.what;
        Recorder().Clear();
    }
}

TEST_F(PatientInfoFormTest, APictureWithItsRowsStoredTopDownIsImported) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    const QString source = QFileInfo(m_image).absolutePath() + QStringLiteral("/top-down.bmp");
    // The source is written from TopDownBmp's output of the encoded BMP.
    WriteFileBytes(source, TopDownBmp(bmp));
    CPatient patient = FreshPatient();
    CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
    patient_form_input input = Input(QStringLiteral("Bo"));
    input.imagePath = source;
    ASSERT_TRUE(form.Accept(input, nullptr)) << Recorder().Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    ASSERT_EQ(patient.Processes.size(), 1u);
    // The imported file must hold the same bytes as the source; Accept doesn't re-encode it.
    EXPECT_EQ(ReadFileBytes(patient.Processes[0].GetImageFilePath()), ReadFileBytes(source));
}

TEST_F(PatientInfoFormTest, TextsAtTheirLimitAreStoredAsTyped) {
    // The phrase is 31 characters long; five copies cut at 128 keep four whole phrases (124) plus
    // "Evan". The text therefore ends inside a word, and trimming can't shorten it.
    const QString name = QStringLiteral("Evangelina Montgomery-Hartwell ").repeated(5).left(128);
    const QString progress = QString(128, QLatin1Char('p'));
    const QString doctor = QString(128, QLatin1Char('d'));
    const QString clinic = QString(128, QLatin1Char('c'));
    CPatient patient = FreshPatient();
    CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
    // The spaces around the name are trimmed away, leaving exactly 128 characters, which must
    // still be accepted.
    patient_form_input input = Input(QStringLiteral("  ") + name + QStringLiteral(" "));
    input.processName = progress;
    input.doctorName = doctor;
    input.clinic = clinic;
    ASSERT_TRUE(form.Accept(input, nullptr));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(Db()), 0);
    ASSERT_EQ(form.Store(db), 0);
    db.ClosePatientDB();
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientName, PatientDoctor, PatientClinic FROM PatientName;"),
              QStringList({name, doctor, clinic}).join(QLatin1Char('|')));
    EXPECT_EQ(SqliteCli(Db(), "SELECT ProcessName, DoctorName FROM PatientProcess;"),
              QStringList({progress, doctor}).join(QLatin1Char('|')));
    // The folders on disk use the whole name and the whole progress name.
    EXPECT_TRUE(QFileInfo(m_data + name + QLatin1Char('/') + progress + "/ceph.png").isFile());
}

TEST_F(PatientInfoFormTest, FailedCopyLeavesNoFolderAndNoPartialImage) {
    // A path to a file that isn't there, so the picture copy fails.
    const QString missing = QFileInfo(m_image).absolutePath() + "/gone.png";
    CPatient patient = FreshPatient();
    CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
    patient_form_input input = Input(QStringLiteral("Cy"));
    input.imagePath = missing;
    EXPECT_FALSE(form.Accept(input, nullptr));
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("Copy file %1 failed! Please change import path!").arg(missing)});
    // The patient folder made for the try is removed again when the copy fails.
    EXPECT_FALSE(QFileInfo::exists(m_data + "Cy"));
    EXPECT_TRUE(patient.Processes.empty());
    // With a good image the same name is accepted: nothing of the failed try is in the way.
    Recorder().Clear();
    // The same form is reused, so a failed Accept must leave it able to try again.
    input.imagePath = m_image;
    EXPECT_TRUE(form.Accept(input, nullptr));
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A progress folder already on disk keeps its folder and its good image when the copy fails.
    CPatient stored = StoredPatient();
    // The existing file has the missing source's name, so a failed copy that removed or truncated
    // its target would show here.
    QDir().mkpath(m_data + "Ann/Final");
    WriteFileBytes(m_data + "Ann/Final/gone.png", "good image bytes");
    CPatientInfoForm add(&stored, CPatientInfoForm::kAddProgress);
    patient_form_input more = Input(QStringLiteral("Ann"));
    more.processName = QStringLiteral("Final");
    more.imagePath = missing;
    EXPECT_FALSE(add.Accept(more, nullptr));
    EXPECT_EQ(ReadFileBytes(m_data + "Ann/Final/gone.png"), QByteArray("good image bytes"));
    // Only the earlier file remains: the failed copy leaves no partial or side file.
    EXPECT_EQ(TreeOf(m_data + "Ann/Final"), QStringList{"gone.png"});
    EXPECT_EQ(stored.Processes.size(), 1u);
}

TEST_F(PatientInfoFormTest, ImageReplacesAnOlderFileOfTheSameName) {
    CPatient stored = StoredPatient();
    QDir().mkpath(m_data + "Ann/Final");
    // An older file with the source picture's name is already in the new progress folder.
    WriteFileBytes(m_data + "Ann/Final/ceph.png", "old");
    CPatientInfoForm add(&stored, CPatientInfoForm::kAddProgress);
    patient_form_input input = Input(QStringLiteral("Ann"));
    input.processName = QStringLiteral("Final");
    ASSERT_TRUE(add.Accept(input, nullptr));
    EXPECT_EQ(ReadFileBytes(m_data + "Ann/Final/ceph.png"), ReadFileBytes(m_image));
    // The older file is replaced in place, with no second file left beside it.
    EXPECT_EQ(TreeOf(m_data + "Ann/Final"), QStringList{"ceph.png"});
}

TEST_F(PatientInfoFormTest, UpdateClosesViewsOnlyWhenTheFolderMoves) {
    struct Case {
        const char* what;
        const char* name;
        bool mainWindow, openViews;
        bool accepted;
        QStringList messages;
        int closes;
        const char* folder; // where the patient's folder is afterwards
    };
    // " Ann " trims to the stored name, so no folder moves and nothing closes. A new name with no
    // main window is refused with no message. With views open the user is told once, the views are
    // closed, and the rename goes ahead.
    const Case cases[] = {
        {"same name, views open", "Ann", true, true, true, {}, 0, "Ann"},
        {"same name, no main window", " Ann ", false, false, true, {}, 0, "Ann"},
        {"new name, no main window", "Bea", false, false, false, {}, 0, "Ann"},
        {"new name, views open",
         "Bea",
         true,
         true,
         true,
         {"Update patient information need close all patient view firstly!"},
         1,
         "Bea"},
        {"new name, no views", "Bea", true, false, true, {}, 0, "Bea"},
    };
    for (const Case& c : cases) {
        // Each case gets its own data folder, so an earlier case's rename isn't in the way.
        m_data = UseFreshDataFolder();
        CPatient patient = StoredPatient();
        CFakeWindows windows;
        windows.mainWindow = c.mainWindow;
        windows.openViews = c.openViews;
        CPatientInfoForm form(&patient, CPatientInfoForm::kUpdatePatient);
        EXPECT_EQ(form.Accept(Input(QString::fromUtf8(c.name)), &windows), c.accepted) << c.what;
        EXPECT_EQ(Recorder().Messages(), c.messages) << c.what;
        EXPECT_EQ(windows.closes, c.closes) << c.what;
        // Exactly one patient folder must remain, under the expected name.
        EXPECT_EQ(QDir(m_data).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{c.folder}) << c.what;
        EXPECT_EQ(patient.Processes.at(0).PatientName, c.folder) << c.what;
        Recorder().Clear();
    }
}

TEST_F(PatientInfoFormTest, RenameSavesOpenViewsIntoTheirOwnFoldersFirst) {
    struct Case {
        const char* what;
        bool keepOpen;      // the user cancels the next view's question after this save
        const char* folder; // the patient's folder afterwards
    };
    // In the second case the close fails after the save, so the rename doesn't happen.
    const Case cases[] = {{"saved, then renamed", false, "Bea"}, {"saved, then kept open", true, "Ann"}};
    for (const Case& c : cases) {
        m_data = UseFreshDataFolder();
        CPatient patient = StoredPatient();
        // The save's row writes are checked in this test's database below.
        patient.DbPath = Db();
        CSavingView view;
        CFakeWindows windows;
        windows.openViews = true;
        // The close step saves the open view into the progress folder as it is now, before any
        // move, and lets the closing go on only when that save returned 1 and the case doesn't
        // keep the view open.
        windows.onClose = [&] {
            CPatientProcess& progress = patient.Processes.at(0);
            image_view_save_target target;
            target.imageSavePath = progress.GetProcessDir() + "/ceph_2026_01_02.png";
            target.pointSavePath = progress.GetProcessDir() + "/ceph_2026_01_02.pt";
            return StoreImageView(patient, progress, view, target) == 1 && !c.keepOpen;
        };
        CPatientInfoForm form(&patient, CPatientInfoForm::kUpdatePatient);
        // What the name edit and the gender button wrote while the user typed.
        form.SetName(QStringLiteral("Bea"));
        form.SetGender(QStringLiteral("1"));
        // Accept succeeds only when the views could be closed; the message about closing views is
        // given in both cases.
        EXPECT_EQ(form.Accept(Input(QStringLiteral("Bea")), &windows), !c.keepOpen) << c.what;
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{"Update patient information need close all patient view firstly!"})
            << c.what;
        EXPECT_FALSE(view.modified) << c.what;
        // The saved picture and point file lie in the folder under its old name and move with it
        // when the rename goes through.
        EXPECT_EQ(TreeOf(m_data + c.folder),
                  QStringList({"Initial", "Initial/ceph.png", "Initial/ceph_2026_01_02.png",
                               "Initial/ceph_2026_01_02.pt", "Superimposition"}))
            << c.what;
        // The save wrote the patient row as it was stored, not the typed name or gender.
        EXPECT_EQ(SqliteCli(Db(), "SELECT PatientName, PatientGender FROM PatientName;"), "Ann|0") << c.what;
        EXPECT_EQ(SqliteCli(Db(), "SELECT PtPath FROM PatientProcess;"), "ceph_2026_01_02.pt") << c.what;
        // The kept-open case ends with Cancel; the other stores the rename.
        if (c.keepOpen) {
            form.Cancel();
        } else {
            CPatientDB db;
            ASSERT_EQ(db.OpenPatientDB(Db()), 0);
            ASSERT_EQ(form.Store(db), 0);
        }
        // Neither Cancel nor the update takes back what the save stored.
        EXPECT_EQ(patient.Processes.at(0).PtPath, "ceph_2026_01_02.pt") << c.what;
        EXPECT_EQ(patient.PatientName, c.folder) << c.what;
        // The stored name follows the folder: the old name after Cancel, the new one after Store.
        EXPECT_EQ(SqliteCli(Db(), "SELECT PatientName FROM PatientName;"), c.folder) << c.what;
        EXPECT_EQ(SqliteCli(Db(), "SELECT PtPath FROM PatientProcess;"), "ceph_2026_01_02.pt") << c.what;
        Recorder().Clear();
    }
}

TEST_F(PatientInfoFormTest, FailedStorePutsRowsFoldersAndRecordBack) {
    // New patient: the progress row is refused, so the patient row goes too, and the folders.
    {
        CPatient patient = FreshPatient();
        CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
        ASSERT_TRUE(form.Accept(Input(QStringLiteral("Dee")), nullptr));
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(Db()), 0);
        // The trigger is added through a second connection after the form's database is opened;
        // Store still meets it and fails.
        SqliteCli(
            Db(),
            "CREATE TRIGGER refuse BEFORE INSERT ON PatientProcess BEGIN SELECT RAISE(ABORT, 'no'); END;");
        // Store returns -1 and gives one message.
        EXPECT_EQ(form.Store(db), -1);
        db.ClosePatientDB();
        EXPECT_EQ(Recorder().Messages().size(), 1);
        // The patient row written before the refused progress row is removed again.
        EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientName;"), "0");
        // The folders Accept made are removed, and the record loses its progress and name.
        EXPECT_FALSE(QFileInfo::exists(m_data + "Dee"));
        EXPECT_TRUE(patient.Processes.empty());
        EXPECT_EQ(patient.PatientName, "");
        // Dropped so the later parts of this test can store rows again.
        SqliteCli(Db(), "DROP TRIGGER refuse;");
    }
    // Added progress: no row, and its new folder and image are gone.
    CPatient patient = StoredPatient();
    {
        CPatientInfoForm form(&patient, CPatientInfoForm::kAddProgress);
        patient_form_input input = Input(QStringLiteral("Ann"));
        input.processName = QStringLiteral("Final");
        ASSERT_TRUE(form.Accept(input, nullptr));
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(Db()), 0);
        SqliteCli(
            Db(),
            "CREATE TRIGGER refuse BEFORE INSERT ON PatientProcess BEGIN SELECT RAISE(ABORT, 'no'); END;");
        EXPECT_EQ(form.Store(db), -1);
        db.ClosePatientDB();
        // Only the stored patient's first progress row remains.
        EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientProcess;"), "1");
        EXPECT_FALSE(QFileInfo::exists(m_data + "Ann/Final"));
        EXPECT_EQ(patient.Processes.size(), 1u);
        SqliteCli(Db(), "DROP TRIGGER refuse;");
    }
    // Update: the progress rows are refused after the patient row was written; both stay as they
    // were and the folder gets its old name back.
    Recorder().Clear();
    CFakeWindows windows;
    CPatientInfoForm form(&patient, CPatientInfoForm::kUpdatePatient);
    ASSERT_TRUE(form.Accept(Input(QStringLiteral("Eve")), &windows));
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(Db()), 0);
    // This trigger fires on progress updates, which Store reaches only after the patient row was
    // written, so that row must be put back too.
    SqliteCli(Db(),
              "CREATE TRIGGER refuse BEFORE UPDATE ON PatientProcess BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_EQ(form.Store(db), -1);
    db.ClosePatientDB();
    EXPECT_EQ(Recorder().Messages().size(), 1);
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientName, PatientBirthday FROM PatientName;"), "Ann|2001-05-06");
    // The folder renamed by Accept gets its old name back, and the record and its progress follow.
    EXPECT_EQ(QDir(m_data).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Ann"});
    EXPECT_EQ(patient.PatientName, "Ann");
    EXPECT_EQ(patient.Processes.at(0).PatientName, "Ann");
}

TEST_F(PatientInfoFormTest, CancelGivesTheRecordItsValuesBack) {
    CPatient patient = StoredPatient();
    CPatientInfoForm form(&patient, CPatientInfoForm::kUpdatePatient);
    // SetName trims the text and writes it into the record at once, as the next check shows.
    form.SetName(QStringLiteral("  Other "));
    form.SetGender(QStringLiteral("1"));
    EXPECT_EQ(patient.PatientName, "Other");
    // Cancel restores the name and gender as they were when the form was built; the progress list
    // is untouched.
    form.Cancel();
    EXPECT_EQ(patient.PatientName, "Ann");
    EXPECT_EQ(patient.PatientGender, "0");
    EXPECT_EQ(patient.Processes.size(), 1u);
}

TEST(PatientInfoForm, InitialBirthdayReadsAStoredDateOrFallsBack) {
    const QDate fallback(1993, 3, 19);
    // Only a four-digit year with two-digit month and day, joined by "-" or "/", is read.
    // Impossible days, years before 1970 and a far future year all fall back; the first day of
    // 1970 is still accepted.
    const struct {
        const char* stored;
        QDate shown;
    } cases[] = {
        {"2001-05-06", QDate(2001, 5, 6)},
        {"2001/05/06", QDate(2001, 5, 6)},
        {"2001-5-6", fallback},
        {"", fallback},
        {"abcd-ef-gh", fallback},
        {"2001-02-30", fallback},
        {"1969-12-31", fallback},
        {"3001-01-01", fallback},
        {"1970-01-01", QDate(1970, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPatientInfoForm::InitialBirthday(QString::fromUtf8(c.stored)), c.shown) << c.stored;
}

TEST_F(PatientInfoFormTest, SuggestionsComeFromEveryPatientAndTheRecord) {
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(Db()), 0);
    // The rows include an empty doctor, an empty clinic and a repeated pair, so the skipping of
    // empty and repeated entries can be seen.
    const char* rows[][2] = {{"Dr A", "One"}, {"", "Two"}, {"Dr B", ""}, {"Dr A", "One"}};
    for (const auto& row : rows) {
        CPatient patient = FreshPatient();
        patient.PatientName = QStringLiteral("P");
        patient.PatientDoctor = QString::fromUtf8(row[0]);
        patient.PatientClinic = QString::fromUtf8(row[1]);
        ASSERT_EQ(db.InsertPatient(&patient), 0);
    }
    db.ClosePatientDB();
    CPatient patient = FreshPatient();
    // The record's progresses include a repeated name, a stage name that is already listed and an
    // empty name.
    for (const char* name : {"Custom", "Initial", "", "Custom"}) {
        CPatientProcess process;
        process.ProcessName = QString::fromUtf8(name);
        process.DoctorName = QStringLiteral("Dr B");
        patient.Processes.push_back(process);
    }
    patient.Processes[1].DoctorName = QStringLiteral("Dr C");
    QStringList progresses = CPatientInfoForm::StageNames(), doctors, clinics;
    // A temporary form in add mode fills the three lists. The progress list starts from the stage
    // names and gets only "Custom" added once. Doctors come from the database rows and the
    // record's progresses, in the order first met and without repeats. Clinics come from the
    // database rows only.
    CPatientInfoForm(&patient, CPatientInfoForm::kAddProgress)
        .CollectSuggestions(&progresses, &doctors, &clinics);
    EXPECT_EQ(progresses, QStringList({"Initial", "Progress I", "Progress II", "Progress III", "Final",
                                       "Retention", "Custom"}));
    EXPECT_EQ(doctors, QStringList({"Dr A", "Dr B", "Dr C"}));
    EXPECT_EQ(clinics, QStringList({"One", "Two"}));
}
