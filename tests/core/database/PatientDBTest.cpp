/*
 * Tests how CPatientDB opens patient and measurement files: it creates their tables and lookup
 * indexes, rejects empty, unreachable and damaged paths, reads the version from the settings row,
 * and waits for another connection's lock. Each test works in its own folder from MakeTestFolder.
 * It inspects the written file through the sqlite3 program by way of SqliteCli and ColumnNames.
 * Recorder collects the messages the code reports, and it is cleared before each step whose
 * messages are checked.
 */
#include "core/database/PatientDB.h"

#include "core/database/Patient.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Expected column lists, in declared order, as ColumnNames returns them joined by commas; any
// change to the created schema must be mirrored here.
const char* const kAppConfigureColumns = "PID,DBVersion,AddPicWaterMark,WaterMarkString,fontPicWaterMark,"
                                         "colorWaterMark_R,colorWaterMark_G,colorWaterMark_B,WaterMarkSize,"
                                         "WaterMarkImage,BackupPeriod";
const char* const kPatientNameColumns = "PID,PatientID,PatientName,PatientBirthday,PatientAge,PatientGender,"
                                        "PatientDir,PatientDate,PatientDoctor,PatientClinic,LastTime";
const char* const kPatientProcessColumns =
    "PID,PatientID,ProcessType,ProcessIndex,ProcessName,ImagePath,PtPath,DoctorName,XPicOverViewPath,"
    "XPicSideFacePath,XPicFrontFacePath,PicSideFacePath,PicSideSmilePath,PicSide45Path,PicSide45SmilePath,"
    "PicFrontFacePath,PicFrontSmilePath,PicUpperJawPath,PicCoverPath,PicRightOcclusionPath,"
    "PicFrontOcclusionPath,PicLeftOcclusionPath,PicLowerOcclusionPath";

} // namespace

// A new file gets all three tables, and later opens of the same file must not write a single byte.
TEST(PatientDB, OpeningCreatesTheTablesOnceAndThenChangesNothing) {
    const QString folder = MakeTestFolder("open-create");
    const QString path = folder + "/patients.db";
    Recorder().Clear();
    CPatientDB db;
    // The current version is known before any file is opened.
    EXPECT_EQ(db.GetCurrentVersion(), 5);
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    // A freshly created file has no settings row, and GetDBVersion reads 0 for it.
    EXPECT_EQ(db.GetDBVersion(), 0);
    db.ClosePatientDB();
    // A second close on an already closed database must be harmless.
    db.ClosePatientDB();
    EXPECT_EQ(ColumnNames(path, "AppConfigure"), kAppConfigureColumns);
    EXPECT_EQ(ColumnNames(path, "PatientName"), kPatientNameColumns);
    EXPECT_EQ(ColumnNames(path, "PatientProcess"), kPatientProcessColumns);
    // Indexes only: the tables stay as older files and other readers know them.
    EXPECT_EQ(
        SqliteCli(path, "SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') ORDER BY name;"),
        "PatientNameByID\nPatientProcessByIndex\nPatientProcessByPatient");
    // The statement text is what the file's schema keeps.
    EXPECT_EQ(
        SqliteCli(path, "SELECT sql FROM sqlite_master WHERE name = 'AppConfigure';"),
        "CREATE TABLE AppConfigure( \t\t\tPID integer PRIMARY KEY AUTOINCREMENT, \t\t\tDBVersion integer NOT "
        "NULL, \t\t\tAddPicWaterMark integer, \t\t\tWaterMarkString text, \t\t\tfontPicWaterMark text, "
        "\t\t\tcolorWaterMark_R integer, \t\t\tcolorWaterMark_G integer, \t\t\tcolorWaterMark_B integer, "
        "\t\t\tWaterMarkSize integer, \t\t\tWaterMarkImage text, \t\t\tBackupPeriod integer)");

    // Comparing raw bytes proves that reopening runs no CREATE, index or settings write at all,
    // not just that the schema text is unchanged.
    const QByteArray before = ReadFileBytes(path);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(db.OpenPatientDB(path), 0);
        db.ClosePatientDB();
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    // Neither the creating open nor the reopens report anything.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(PatientDB, MeasurementFileGetsItsTwoTables) {
    const QString path = MakeTestFolder("open-measure") + "/measurements.db";
    CPatientDB db;
    ASSERT_EQ(db.OpenMeasureDB(path), 0);
    db.CloseMeasureDB();
    EXPECT_EQ(ColumnNames(path, "MeasureMethod"),
              "PID,MethodName,MethodType,numOfPoints,methPoint,numOfMeasure,methMeasure");
    EXPECT_EQ(ColumnNames(path, "MeasureSample"),
              "PID,SampleName,MeasureIdx,MeasureName,Value,Normal,Standard");
    EXPECT_EQ(
        SqliteCli(path, "SELECT sql FROM sqlite_master WHERE name = 'MeasureMethod';"),
        "CREATE TABLE MeasureMethod( \t\t\tPID integer PRIMARY KEY AUTOINCREMENT, \t\t\tMethodName text NOT "
        "NULL, \t\t\tMethodType integer NOT NULL, \t\t\tnumOfPoints integer, methPoint VARCHAR(512), "
        "\t\t\tnumOfMeasure integer, methMeasure VARCHAR(512))");
    // No index is expected here, unlike the patient file.
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM sqlite_master;"), "3"); // two tables and the sequence
}

// An empty path is refused silently, while a path the library cannot open is refused with the
// SQLite error text, one message per open call.
TEST(PatientDB, EmptyPathAndUnreachableFolder) {
    Recorder().Clear();
    CPatientDB db;
    EXPECT_EQ(db.OpenPatientDB(""), -1);
    EXPECT_EQ(db.OpenMeasureDB(""), -1);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_FALSE(db.IsOpen());

    const QString missing = MakeTestFolder("open-missing") + "/no/such/folder/";
    EXPECT_EQ(db.OpenPatientDB(missing + "patients.db"), -1);
    EXPECT_EQ(db.OpenMeasureDB(missing + "measurements.db"), -1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(
        Recorder().Messages(),
        (QStringList{"Configure database was created failed! Error code: unable to open database file",
                     "Create measurement method table failed! Error code: unable to open database file"}));
}

// Five nested levels of non-ASCII names carrying quote, percent, asterisk, bracket and semicolon
// characters push the UTF-8 path past 300 bytes, so the path must reach SQLite intact and
// unformatted.
TEST(PatientDB, LongAndChinesePathsOpen) {
    QString folder = MakeTestFolder("open-long");
    for (int i = 0; i < 5; ++i)
        folder += "/患者资料文件夹名称很长的一级目录" + QString::number(i) + "'%*[;";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/patients.db";
    ASSERT_GT(path.toUtf8().size(), 300);
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    CPatient patient;
    patient.PatientName = "长路径";
    ASSERT_EQ(db.InsertPatient(&patient), 0);
    db.ClosePatientDB();
    EXPECT_EQ(SqliteCli(path, "SELECT PatientName FROM PatientName;"), "长路径");
}

// A real file is damaged in several ways, and each open must fail with SQLite's own reason, leave
// the bytes untouched and leave no journal or other file beside it.
TEST(PatientDB, DamagedFilesAreReportedAndLeftAsTheyWere) {
    const QString source = MakeTestFolder("damaged-source") + "/patients.db";
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(source), 0);
        // 200 patients with ten-times repeated names make the file larger than 16384 bytes, so the
        // half and one-page truncations cut into real data pages.
        for (int i = 0; i < 200; ++i) {
            CPatient patient;
            patient.PatientName = QString("Patient %1 ").arg(i).repeated(10);
            ASSERT_EQ(db.InsertPatient(&patient), 0);
        }
    }
    const QByteArray good = ReadFileBytes(source);
    ASSERT_GT(good.size(), 16384);
    QByteArray noise(6000, '\0');
    // A fixed seed of 7 makes the noise the same on every run, so the expected error text is
    // stable.
    QRandomGenerator random(7);
    for (char& byte : noise)
        byte = static_cast<char>(random.bounded(256));

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"random bytes", noise, "file is not a database"},
        {"text", "hello, this is not a database\n", "file is not a database"},
        {"header then noise", good.left(100) + noise, "database disk image is malformed"},
        {"truncated to half", good.left(good.size() / 2), "database disk image is malformed"},
        {"truncated to one page", good.left(4096), "database disk image is malformed"},
        {"truncated inside the header", good.left(60), "database disk image is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = MakeTestFolder("damaged");
        const QString path = folder + "/patients.db";
        WriteFileBytes(path, c.bytes);
        Recorder().Clear();
        CPatientDB db;
        // Both opens are tried on the same damaged file, and each adds exactly one message.
        EXPECT_EQ(db.OpenPatientDB(path), -1);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(db.OpenMeasureDB(path), -1);
        EXPECT_EQ(Recorder().Messages(),
                  (QStringList{QString("Configure database was created failed! Error code: ") + c.reason,
                               QString("Create measurement method table failed! Error code: ") + c.reason}));
        // The failed opens must not repair, truncate or rewrite the file.
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
        // Only patients.db may remain; a leftover journal or WAL file would show up here.
        EXPECT_EQ(FolderEntries(folder), "patients.db");
    }
}

// GetDBVersion accepts exactly one settings row: one row gives its value, two rows give -1 without
// a message, and a missing table gives -1 with the SQLite error.
TEST(PatientDB, VersionComesFromTheOneSettingsRow) {
    const QString path = MakeTestFolder("version") + "/patients.db";
    Recorder().Clear();
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    ASSERT_TRUE(db.Exec("INSERT INTO AppConfigure(DBVersion) VALUES(4)"));
    EXPECT_EQ(db.GetDBVersion(), 4);
    ASSERT_TRUE(db.Exec("INSERT INTO AppConfigure(DBVersion) VALUES(5)"));
    EXPECT_EQ(db.GetDBVersion(), -1);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    ASSERT_TRUE(db.Exec("DROP TABLE AppConfigure"));
    EXPECT_EQ(db.GetDBVersion(), -1);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Search database version failed! Error code: no such table: AppConfigure"});
}

// Creating an old-style PatientName table without indexes through the CLI checks that the open
// adds the missing indexes to an existing file, and creates PatientProcess, which that file lacks.
TEST(PatientDB, LookupsByNumberUseIndexesAndAShortLockIsWaitedFor) {
    const QString path = MakeTestFolder("indexes") + "/patients.db";
    // An older file without indexes gets them when opened.
    SqliteCli(path,
              "CREATE TABLE PatientName(PID integer PRIMARY KEY AUTOINCREMENT, PatientID integer NOT NULL, "
              "PatientName text NOT NULL, PatientBirthday text NOT NULL, PatientAge text NOT NULL, "
              "PatientGender text NOT NULL, PatientDir text NOT NULL, PatientDate text NOT NULL, "
              "PatientDoctor text NOT NULL, PatientClinic text, LastTime text);");
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    struct Case {
        const char* query;
        const char* index;
    };
    for (const Case& c :
         {Case{"SELECT * FROM PatientName WHERE PatientID=1", "PatientNameByID"},
          Case{"SELECT max(PatientID) FROM PatientName", "PatientNameByID"},
          Case{"SELECT * FROM PatientProcess WHERE PatientID=1", "PatientProcessByPatient"},
          Case{"DELETE FROM PatientProcess WHERE PatientID=1 AND ProcessIndex=2", "PatientProcessByPatient"},
          Case{"SELECT max(ProcessIndex) FROM PatientProcess", "PatientProcessByIndex"}}) {
        // The plan text names the index used, so each lookup by PatientID or ProcessIndex,
        // including max() and the delete, must be answered through its index rather than a scan.
        EXPECT_TRUE(SqliteCli(path, QString("EXPLAIN QUERY PLAN %1;").arg(c.query)).contains(c.index))
            << c.query;
    }

    // Another program holds the file locked for a moment: the insert waits instead of failing.
    std::atomic<bool> locked{false};
    // A separate connection holds an exclusive transaction for 400 ms. The insert must return 0
    // with no message, so the database's own connection has to keep retrying until the lock is
    // released.
    std::thread other([&] {
        sqlite3* handle = nullptr;
        sqlite3_open(path.toUtf8().constData(), &handle);
        sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    });
    // Spinning until the flag is set makes sure the lock is really held before the insert starts.
    while (!locked)
        std::this_thread::yield();
    Recorder().Clear();
    CPatient patient;
    patient.PatientName = "Ann";
    EXPECT_EQ(db.InsertPatient(&patient), 0);
    other.join();
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    db.ClosePatientDB();
    // The row is read after the lock is released, proving the waiting insert was committed.
    EXPECT_EQ(SqliteCli(path, "SELECT PatientName FROM PatientName;"), "Ann");
}
