/*
 * Tests the options dialog's logic. It covers the texts shown for the current and a chosen data
 * folder, and how ApplyOptionSettings moves the program to a typed folder and stores the watermark
 * row there. It also checks that bad folders are refused with nothing changed, that permissions
 * are narrowed on what the program keeps in the new folder, and how the watermark preview is
 * drawn. The first fixture saves the global theApp.m_config before each test, restores it
 * afterwards, and builds a data folder "old" under a folder named after the test. Stored rows are
 * read back with the sqlite3 program, so checks see the file rather than memory. Recorder()
 * collects user messages and is cleared before each action, so each expectation on Messages()
 * refers to one call.
 */
#include "core/app/AppSettingOption.h"

#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// The column order here fixes the pipe-separated layout of kDefaultRow, kEditedRow and every
// expected row below: flag, text, font, red, green, blue, size, image.
const QString kRowQuery =
    "SELECT AddPicWaterMark, WaterMarkString, fontPicWaterMark, colorWaterMark_R, "
    "colorWaterMark_G, colorWaterMark_B, WaterMarkSize, WaterMarkImage FROM AppConfigure;";

// The settings row as the sqlite3 program reads it.
QString StoredRow(const QString& dbPath) {
    // trimmed drops the newline sqlite3 prints after the row, so the result compares equal to a
    // one-line expected string.
    return SqliteCli(dbPath, kRowQuery).trimmed();
}

// A data folder with "patients.db" (holding the default row) and "measurement/measurements.db".
// The settings record is left as it was.
void MakeDataFolder(const QString& folder) {
    // The whole record is swapped for a default one, so the new patients.db gets the default
    // settings row whatever the running test has set; the copy is put back at the end.
    const CAppConfig saved = theApp.m_config;
    QDir().mkpath(folder + "/measurement");
    theApp.m_config = CAppConfig();
    // The trailing slash matters: every check below expects PatientsDir to end in "/".
    theApp.m_config.PatientsDir = folder + "/";
    CPatientDB db;
    EXPECT_TRUE(SetupPatientDataBase(db));
    EXPECT_EQ(db.OpenMeasureDB(theApp.GetMeasurementDbPath()), 0);
    db.CloseMeasureDB();
    theApp.m_config = saved;
}

// The current data folder "old" with its databases and a watermark that differs from the default row.
class AppSettingOption : public ::testing::Test {
protected:
    // The record is saved before anything touches it, so TearDown can undo both MakeDataFolder's
    // and the test's changes.
    void SetUp() override {
        saved = theApp.m_config;
        root = MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        old = root + "/old";
        MakeDataFolder(old);
        theApp.m_config.PatientsDir = old + "/";
        // These in-memory values all differ from the stored default row, so a stored row shows
        // which source each field came from; kEditedRow is exactly these plus the text and image
        // typed in the tests.
        theApp.m_config.AddPicWaterMark = false;
        theApp.m_config.fontPicWaterMark = "DejaVu Serif";
        theApp.m_config.colorWaterMark = CColorRef::FromRgb(10, 20, 30);
        theApp.m_config.WaterMarkSize = 10;
        // Messages recorded while building the folder are dropped, so tests see only their own.
        Recorder().Clear();
    }
    // theApp is global, so without this one test's folder and watermark would leak into the next.
    void TearDown() override { theApp.m_config = saved; }

    CAppConfig saved;
    QString root;
    QString old;
};

// The row a freshly made patients.db holds; its image column is empty, hence the trailing pipe.
const QString kDefaultRow = "1|Zevra|Arial|0|0|255|32|";
const QString kEditedRow = "0|Mark|DejaVu Serif|10|20|30|10|/pictures/mark.jpg";

} // namespace

TEST_F(AppSettingOption, DatabaseFieldsNameTheFilesOrSayTheyAreInvalid) {
    const QString bare = root + "/bare";
    // A directory at the database's path makes the measurement file invalid even though something
    // of that name exists.
    QDir().mkpath(bare + "/measurement/measurements.db"); // a folder of that name is no file
    struct Case {
        QString folder;
        CDataFolderTexts current, chosen;
    };
    const Case cases[] = {
        {old,
         {old + "/patients.db", old + "/measurement/measurements.db"},
         {old + "/patients.db", old + "/measurement/measurements.db"}},
        {bare,
         {"Invalid database file: " + bare + "/patients.db",
          "Invalid database file: " + bare + "/measurement/measurements.db"},
         {"A new patient database will be made: " + bare + "/patients.db",
          "Measurement database file is invalid: " + bare + "/measurement/measurements.db"}},
    };
    // For the existing folder, both texts are the bare paths. For "bare", the current folder's
    // texts call both files invalid, while a chosen folder announces a new patient database but
    // still calls the measurement file invalid.
    for (const Case& c : cases) {
        theApp.m_config.PatientsDir = c.folder + "/";
        const CDataFolderTexts current = CurrentDataFolderTexts();
        EXPECT_EQ(current.patientDb, c.current.patientDb);
        EXPECT_EQ(current.measurementDb, c.current.measurementDb);
        // Each folder is tried with and without the trailing slash; both must yield the same
        // paths, with no doubled slash.
        for (const QString& picked : {c.folder, c.folder + "/"}) {
            const CDataFolderTexts chosen = ChosenDataFolderTexts(picked);
            EXPECT_EQ(chosen.patientDb, c.chosen.patientDb) << picked.toStdString();
            EXPECT_EQ(chosen.measurementDb, c.chosen.measurementDb) << picked.toStdString();
        }
    }
    // Working out the texts must not raise any message.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(AppSettingOption, OkTakesTheFolderAndStoresTheRowWhereADatabaseIs) {
    struct Case {
        const char* name;
        std::function<QString(const QString& base)> prepare; // makes the folder to type, returns it
        QString newDir;                                      // the data folder afterwards, under the base
        QString rowInNew;
    };
    // Each case works under its own base folder "caseN" with a fresh "old", so the cases don't
    // depend on each other's leftovers.
    const Case cases[] = {
        {"same folder, typed without the slash", [](const QString& base) { return base + "/old"; }, "old/",
         kEditedRow},
        {"other folder with a database: its own row, with the text and image typed",
         [](const QString& base) {
             MakeDataFolder(base + "/other");
             return base + "/other";
         },
         "other/", "1|Mark|Arial|0|0|255|32|/pictures/mark.jpg"},
        {"other folder with an older database that lacks its settings row",
         [](const QString& base) {
             QDir().mkpath(base + "/older/measurement");
             SqliteCli(base + "/older/patients.db", OldPatientDbSchema(1));
             return base + "/older";
         },
         "older/", kEditedRow},
        {"other folder without a database",
         [](const QString& base) {
             QDir().mkpath(base + "/empty");
             return base + "/empty/";
         },
         "empty/", kEditedRow},
    };
    const CAppConfig start = theApp.m_config;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = root + QString("/case%1").arg(++index);
        MakeDataFolder(base + "/old");
        // The record is reset each time because an accepted folder replaces the settings in use,
        // as the second case shows.
        theApp.m_config = start;
        theApp.m_config.PatientsDir = base + "/old/";
        const QString typed = c.prepare(base);
        Recorder().Clear();

        EXPECT_TRUE(ApplyOptionSettings(typed, "Mark", "/pictures/mark.jpg"));
        EXPECT_EQ(Recorder().Messages(), QStringList());
        // The slash is added when typed without it (first case) and not doubled when typed with it
        // (last case).
        EXPECT_EQ(theApp.m_config.PatientsDir, base + "/" + c.newDir);
        EXPECT_EQ(theApp.m_config.WaterMarkString, "Mark");
        EXPECT_EQ(theApp.m_config.WaterMarkImage, "/pictures/mark.jpg");
        const QString db = theApp.GetPatientDbPath();
        // "<missing>" turns an absent file into a plain mismatch instead of a sqlite3 error.
        EXPECT_EQ(QFileInfo::exists(db) ? StoredRow(db) : "<missing>", c.rowInNew);
        // Whatever the folder held, it now has what the first start makes: the three tables, one
        // settings row of the current version, and the measurement folder.
        EXPECT_EQ(
            SqliteCli(
                db,
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name;"
                "SELECT COUNT(*), DBVersion FROM AppConfigure;"),
            "AppConfigure\nPatientName\nPatientProcess\n1|5");
        // For the older-schema case this shows the PatientName table itself was brought up to
        // date, not only the settings row added.
        EXPECT_TRUE(ColumnNames(db, "PatientName").endsWith(",PatientClinic,LastTime"));
        EXPECT_TRUE(QFileInfo(theApp.GetMeasurementFolder()).isDir());
        // When the program moved away, the folder it left keeps its default row: the edited
        // settings are not written back to it.
        if (c.newDir != "old/") {
            EXPECT_EQ(StoredRow(base + "/old/patients.db"), kDefaultRow) << "the old folder's row stays";
        }
    }
}

TEST_F(AppSettingOption, AnotherFolderKeepsItsOwnSettingsSaveWhatTheDialogChanged) {
    // Built from kRowQuery by cutting off its tail and appending BackupPeriod, so the columns are
    // the usual row plus one.
    const QString query =
        kRowQuery.chopped(QStringLiteral(" FROM AppConfigure;").size()) + ", BackupPeriod FROM AppConfigure;";
    theApp.m_config.WaterMarkString = "Old";
    theApp.m_config.BackupPeriod = 1;
    theApp.m_config.AddPicWaterMark = true;
    const CAppConfig start = theApp.m_config;
    // Taken before any case; the last check in the loop uses it to show the old folder's file is
    // never written, though the in-memory text has become "Old".
    const QString oldRow = SqliteCli(old + "/patients.db", query).trimmed();
    struct Case {
        const char* what;
        std::function<void(CAppConfig&)> edit; // what the dialog's controls changed in the record
        QString typed;                         // the watermark text at OK
        QString row;                           // the other folder's row afterwards
    };
    const QString own = "1|Other|Arial|0|0|255|20||4098";
    const Case cases[] = {
        {"nothing changed", [](CAppConfig&) {}, "Old", own},
        {"the text typed", [](CAppConfig&) {}, "New", "1|New|Arial|0|0|255|20||4098"},
        {"size and colour chosen",
         [](CAppConfig& c) {
             c.WaterMarkSize = 12;
             c.colorWaterMark = CColorRef::FromRgb(1, 2, 3);
         },
         "Old", "1|Other|Arial|1|2|3|12||4098"},
        {"switched off", [](CAppConfig& c) { c.AddPicWaterMark = false; }, "Old",
         "0|Other|Arial|0|0|255|20||4098"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString other = root + QString("/other%1").arg(++index);
        MakeDataFolder(other);
        // The other folder's text, size and backup period differ from both the default and the
        // start record, so each field of the result shows where it came from.
        SqliteCli(other + "/patients.db",
                  "UPDATE AppConfigure SET WaterMarkString='Other', WaterMarkSize=20, BackupPeriod=4098;");
        theApp.m_config = start;
        // opened is the record as the dialog found it; ApplyOptionSettings compares it with the
        // edited record to tell what the controls changed. Only those fields overwrite the other
        // folder's row. In "size and colour chosen", 12 and 1|2|3 replace 20 and 0|0|255, while
        // text, font and backup period stay the folder's.
        const CAppConfig opened = theApp.m_config;
        c.edit(theApp.m_config);
        Recorder().Clear();

        COptionContext context;
        context.opened = &opened;
        // A typed text equal to the opened one ("Old") counts as unchanged, so the folder keeps
        // "Other"; "New" replaces it.
        ASSERT_TRUE(ApplyOptionSettings(other, c.typed, "", context));
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        EXPECT_EQ(SqliteCli(other + "/patients.db", query).trimmed(), c.row);
        // The settings in use are the folder's from now on, the backup period among them.
        const CAppConfig& now = theApp.m_config;
        // The in-memory record, joined in the query's column order, must equal the stored row, so
        // the program now runs on exactly what the folder holds.
        EXPECT_EQ(QStringList({now.AddPicWaterMark ? "1" : "0", now.WaterMarkString, now.fontPicWaterMark,
                               QString::number(now.colorWaterMark.Red()),
                               QString::number(now.colorWaterMark.Green()),
                               QString::number(now.colorWaterMark.Blue()), QString::number(now.WaterMarkSize),
                               now.WaterMarkImage, QString::number(now.BackupPeriod)})
                      .join('|'),
                  c.row);
        EXPECT_EQ(SqliteCli(old + "/patients.db", query).trimmed(), oldRow);
    }
}

TEST_F(AppSettingOption, RefusedFolderChangesNothing) {
    QDir().mkpath(old + "/inner");
    WriteFileBytes(root + "/plain.txt", "not a folder");
    // A link outside the old folder that points inside it must be refused like the inner folder
    // itself, and the message shows the path as typed.
    QFile::link(old + "/inner", root + "/link-to-inner");
    const QString nesting =
        "The folder '%1' can't be used as the Zevra path: it must be writable and must not "
        "lie inside the current one or contain it!";
    const QString missing = "The folder '%1' doesn't exist, so it can't be used as the Zevra path!";
    struct Case {
        const char* name;
        QString typed;
        QString message;
    };
    // An existing regular file gets the nesting-or-writable message, while a path below a file
    // gets the missing-folder message because that path does not exist.
    const Case cases[] = {
        {"empty", "", "Patient path can't be null!"},
        {"inside the old folder", old + "/inner", nesting.arg(old + "/inner")},
        {"inside through a link", root + "/link-to-inner", nesting.arg(root + "/link-to-inner")},
        {"inside, spelled with ..", old + "/inner/../inner/", nesting.arg(old + "/inner/../inner/")},
        {"containing the old folder", root, nesting.arg(root)},
        {"under a regular file", root + "/plain.txt/sub", missing.arg(root + "/plain.txt/sub")},
        {"a regular file", root + "/plain.txt", nesting.arg(root + "/plain.txt")},
        {"missing", root + "/missing", missing.arg(root + "/missing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder().Clear();
        // Reset on every pass so a partial apply in any single case would show in the checks
        // below.
        theApp.m_config.WaterMarkString = "Before";
        theApp.m_config.WaterMarkImage.clear();
        EXPECT_FALSE(ApplyOptionSettings(c.typed, "After", "/pictures/after.jpg"));
        // Exactly one message per refusal.
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message});
        EXPECT_EQ(theApp.m_config.PatientsDir, old + "/");
        EXPECT_EQ(theApp.m_config.WaterMarkString, "Before");
        EXPECT_TRUE(theApp.m_config.WaterMarkImage.isEmpty());
        EXPECT_EQ(StoredRow(old + "/patients.db"), kDefaultRow);
    }
    // A refused folder gets no database created in it.
    EXPECT_FALSE(QFileInfo::exists(old + "/inner/patients.db"));
    EXPECT_FALSE(QFileInfo::exists(root + "/patients.db"));
}

TEST_F(AppSettingOption, FolderWithADamagedDatabaseIsRefusedAndTheOldOneStays) {
    const QString broken = root + "/broken";
    // 4096 bytes of 'x' form a file that exists but is no database.
    WriteFileBytes(broken + "/patients.db", QByteArray(4096, 'x'));
    const QString folderDb = root + "/folder-db";
    QDir().mkpath(folderDb + "/patients.db"); // a folder where the database should be
    for (const QString& folder : {broken, folderDb}) {
        SCOPED_TRACE(folder.toStdString());
        Recorder().Clear();
        EXPECT_FALSE(ApplyOptionSettings(folder, "Mark", ""));
        const QStringList messages = Recorder().Messages();
        // Asserted first so last() is valid; only the final message is pinned, since earlier ones
        // may come from opening the database.
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last(), "Patient database file is invalid: " + folder + "/patients.db");
        EXPECT_EQ(theApp.m_config.PatientsDir, old + "/");
        EXPECT_EQ(StoredRow(old + "/patients.db"), kDefaultRow);
    }
    // The refused file is left byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(broken + "/patients.db"), QByteArray(4096, 'x'));
    EXPECT_TRUE(QFileInfo(folderDb + "/patients.db").isDir());

    // The old folder is still the program's: its lock was taken back.
    CPlovitanApp other;
    other.m_config.PatientsDir = old + "/";
    // A second app instance failing to lock "old" shows theApp still holds that folder's lock
    // after the refusal.
    EXPECT_FALSE(other.LockDataFolder());
    CPlovitanApp refused;
    refused.m_config.PatientsDir = broken + "/";
    // Locking the refused folder succeeds, so no lock on it was left behind.
    EXPECT_TRUE(refused.LockDataFolder());
}

namespace {

mode_t Mode(const QString& path) {
    struct stat st {};
    // lstat reads a link's own mode, not its target's. The mask keeps the setuid, setgid and
    // sticky bits, and a failed lstat gives 0, so a missing path fails any expectation.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST_F(AppSettingOption, OkClosesWhatTheProgramKeepsInTheFolderAndNothingElse) {
    // A team folder that also holds patient data an earlier version left open to the group, and a
    // patient whose folder is a link to a folder elsewhere.
    const QString shared = root + "/shared";
    const QString elsewhere = root + "/elsewhere";
    MakeDataFolder(shared);
    // Patients whose PatientDir is "Ann" and "Bob" make those folders the program's own.
    SqliteCli(shared + "/patients.db",
              "INSERT INTO PatientName (PatientID, PatientName, PatientBirthday, PatientAge, PatientGender, "
              "PatientDir, PatientDate, PatientDoctor) VALUES (1, 'Ann', '', '', '', 'Ann', '', ''), "
              "(2, 'Bob', '', '', '', 'Bob', '', '');");
    WriteFileBytes(shared + "/Ann/Initial/ceph.jpg", "picture");
    WriteFileBytes(shared + "/team/plan.txt", "plan");
    WriteFileBytes(shared + "/site.html", "site");
    // The database's own side file, and a user's files that only begin like the database's name.
    WriteFileBytes(shared + "/patients.db-wal", QByteArray());
    WriteFileBytes(shared + "/patients.db.csv", "export");
    WriteFileBytes(shared + "/patients.db backups/2018.db", "old");
    WriteFileBytes(elsewhere + "/ceph.jpg", "elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere, shared + "/Bob"));
    // Only the program's own entries lose their group and other bits, with setgid kept: 0664
    // becomes 0600, 0775 becomes 0700, 02775 becomes 02700. The team files, site.html and names
    // that merely begin with "patients.db" keep their modes. The folder itself keeps 02775 because
    // it holds others' files.
    struct Entry {
        QString path;
        mode_t before;
        mode_t after;
    } entries[] = {
        {shared, 02775, 02775}, // holds others' files: keeps what they need
        {shared + "/patients.db", 0664, 0600},
        {shared + "/measurement", 0775, 0700},
        {shared + "/measurement/measurements.db", 0664, 0600},
        {shared + "/Ann", 02775, 02700},
        {shared + "/Ann/Initial", 0755, 0700},
        {shared + "/Ann/Initial/ceph.jpg", 0644, 0600},
        {shared + "/team", 02775, 02775},
        {shared + "/team/plan.txt", 0664, 0664},
        {shared + "/site.html", 0644, 0644},
        {shared + "/patients.db-wal", 0664, 0600},
        {shared + "/patients.db.csv", 0664, 0664},
        {shared + "/patients.db backups", 0775, 0775},
        {shared + "/patients.db backups/2018.db", 0664, 0664},
        {elsewhere, 0755, 0755},
        {elsewhere + "/ceph.jpg", 0644, 0644},
    };
    // Asserted so a failed chmod cannot show up later as a misleading mode mismatch.
    for (const Entry& entry : entries)
        ASSERT_EQ(::chmod(QFile::encodeName(entry.path).constData(), entry.before), 0);

    EXPECT_TRUE(ApplyOptionSettings(shared, "Mark", ""));
    EXPECT_EQ(Recorder().Messages(), QStringList());
    EXPECT_EQ(theApp.m_config.PatientsDir, shared + "/");
    for (const Entry& entry : entries)
        EXPECT_EQ(Mode(entry.path), entry.after) << entry.path.toStdString();
    // Bob's link stays a link, and the folder it points to is untouched, as its entries above
    // show.
    EXPECT_TRUE(QFileInfo(shared + "/Bob").isSymLink());

    // A folder that holds nothing but the program's own is closed itself.
    const QString own = root + "/own";
    MakeDataFolder(own);
    // "own" holds only what MakeDataFolder made, so the folder itself is narrowed from 0755 to
    // 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    EXPECT_TRUE(ApplyOptionSettings(own, "Mark", ""));
    EXPECT_EQ(theApp.m_config.PatientsDir, own + "/");
    EXPECT_EQ(Mode(own), 0700u);
}

namespace {

// kFont is used both for drawing and in TextWidth, so the measured width matches the drawn text.
const QColor kGrey(200, 200, 200);
constexpr int kFont = 32;

// The preview of "Zevra" in blue on a white image, in the area (20, 10, 300, 200) whose pixel
// (1, 1) is grey.
class WatermarkPreview : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void Reset() {
        config = CAppConfig();
        config.AddPicWaterMark = true;
        config.WaterMarkString = "Zevra";
        config.fontPicWaterMark = "DejaVu Sans";
        config.colorWaterMark = CColorRef(0xFF0000);
        config.WaterMarkSize = kFont;
        image = QImage(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Only this pixel is grey. Afterwards the area's corners are grey while pixels just
        // outside stay white, so the fill colour is taken from here.
        image.setPixelColor(area.topLeft() + QPoint(1, 1), kGrey);
    }
    void Draw() {
        QPainter painter(&image);
        DrawWatermarkPreview(painter, area, config);
    }
    // The union of every matching pixel; with no match the result is an empty QRect.
    QRect Bounds(const std::function<bool(QColor)>& hit) const {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (hit(image.pixelColor(x, y)))
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    QRect Red() const {
        // The test pictures are filled red. White and grey have equal channels, so a margin of 50
        // excludes them and faint antialiased edges.
        return Bounds([](QColor c) { return c.red() - c.blue() > 50; });
    }
    QRect Blue() const {
        return Bounds([](QColor c) { return c.blue() - c.red() > 50; });
    }
    double TextWidth() const {
        QFont font(config.fontPicWaterMark);
        font.setPixelSize(kFont);
        // Uses the program's own measuring, so expectations follow the installed font rather than
        // fixed pixel counts.
        return theApp.MeasureWatermarkText(font, config.WaterMarkString).width();
    }
    QString Picture(int w, int h) const {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Each size gets its own folder, so pictures of different sizes never overwrite one
        // another.
        const QString path = MakeTestFolder(QString("preview-%1x%2").arg(w).arg(h)) + "/mark.png";
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    const QRect area{20, 10, 300, 200};
    // The area's centre: 20 + 300/2 = 170 and 10 + 200/2 = 110.
    const double cx = 20 + 150.0;
    const double cy = 10 + 100.0;
    CAppConfig config;
    QImage image;
};

} // namespace

TEST_F(WatermarkPreview, SwitchedOffDrawsNothing) {
    config.AddPicWaterMark = false;
    config.WaterMarkImage = Picture(40, 20);
    // The copy lets the test show that not one pixel changed, even with a picture set.
    const QImage before = image.copy();
    Draw();
    EXPECT_EQ(image, before);
}

TEST_F(WatermarkPreview, FillsTheAreaAndHangsTheTextFromTheCentre) {
    // A .jpg name holding text bytes fails to load, so only the text is drawn.
    config.WaterMarkImage = MakeTestFolder("preview-unreadable") + "/mark.jpg";
    WriteFileBytes(config.WaterMarkImage, "no picture");
    Draw();
    EXPECT_EQ(image.pixelColor(area.bottomRight()), kGrey);
    EXPECT_EQ(image.pixelColor(area.topLeft()), kGrey);
    EXPECT_EQ(image.pixelColor(area.left() - 1, area.top()), QColor(Qt::white)) << "nothing outside the area";
    EXPECT_EQ(image.pixelColor(area.right() + 1, area.bottom() + 1), QColor(Qt::white));

    const double width = TextWidth();
    ASSERT_GT(width, 40);
    const QRect text = Blue();
    // The text is centred and shifted 5 pixels left, with its top on the centre line. For a width
    // of 80 its left edge is 170 - 40 - 5 = 125.
    EXPECT_NEAR(text.left(), cx - width / 2 - 5, 1.0);
    EXPECT_NEAR(text.top(), cy, 1.0);
    EXPECT_NEAR(text.width(), width, 2.0); // antialiased edges on both sides
    EXPECT_TRUE(Red().isEmpty()) << "an unreadable picture draws nothing";
}

TEST_F(WatermarkPreview, PictureShrinksToHalfTheAreaAndStandsOnTheCentre) {
    struct Case {
        int w, h;
        double scale;
    };
    // The scale is the smallest of 1, 150/w and 100/h, where 150x100 is half the area. 600x100
    // gives 0.25 (150x25), 100x400 gives 0.25 (25x100) and 400x150 gives 0.375 (150x56.25).
    // 150x100 and 60x40 stay at 1, so a picture is never enlarged.
    const Case cases[] = {
        {600, 100, 0.25},                 // wider than half the area: half the width
        {100, 400, 0.25},                 // higher than half: half the height
        {400, 150, 0.375}, {150, 100, 1}, // exactly half: kept
        {60, 40, 1},
    };
    const double width = TextWidth();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // A fresh image for each case, so earlier drawing can't enlarge the red bounds.
        Reset();
        config.WaterMarkImage = Picture(c.w, c.h);
        Draw();
        const QRect red = Red();
        const double dw = c.w * c.scale;
        const double dh = c.h * c.scale;
        EXPECT_NEAR(red.width(), dw, 1.0);
        EXPECT_NEAR(red.height(), dh, 1.0);
        EXPECT_NEAR(red.left(), cx - dw / 2, 1.0);
        // The picture's bottom edge sits on the centre line, so it stands above the text, which
        // hangs below.
        EXPECT_NEAR(red.bottom() + 1, cy, 1.0);
        // The text's shift left of centre shrinks with the picture.
        EXPECT_NEAR(Blue().left(), cx - width / 2 - 5 * c.scale, 1.0);
        EXPECT_NEAR(Blue().top(), cy, 1.0);
    }
}
