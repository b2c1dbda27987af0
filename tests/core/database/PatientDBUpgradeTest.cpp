/*
 * Tests bringing older patient files of versions 1 to 4 up to version 5 through
 * SetupPatientDataBase, CheckVersionAndUpgrade, UpgradeDB and ConvertStoredPathsToNames.
 * OldFileSql writes the schema and fixed rows of one version, and MakeOldFile runs that text
 * through the sqlite3 program. Tests point theApp.m_config.PatientsDir at the file's folder, since
 * setup opens patients.db there, upgrades it, loads the settings row into theApp.m_config and
 * closes the database again. A step that stops or is refused must leave the file consistent at the
 * version it reached, and the next start has to continue from there. Results are checked through
 * the CLI, Recorder messages and raw file bytes.
 */
#include "core/database/PatientDB.h"

#include "core/app/PlovitanApp.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* const kCurrentPatientColumns =
    "PID,PatientID,PatientName,PatientBirthday,PatientAge,PatientGender,"
    "PatientDir,PatientDate,PatientDoctor,PatientClinic,LastTime";
const char* const kCurrentConfigColumns = "PID,DBVersion,AddPicWaterMark,WaterMarkString,fontPicWaterMark,"
                                          "colorWaterMark_R,colorWaterMark_G,colorWaterMark_B,WaterMarkSize,"
                                          "WaterMarkImage,BackupPeriod";

// A file of the given version with three patients and four progresses.
QString OldFileSql(int version) {
    // Versions up to 2 store gender as the words 男 and 女 and versions 3 on store '0' and '1';
    // versions up to 3 store full file paths and version 4 stores bare names.
    const bool chineseGender = version <= 2;
    const bool fullPaths = version <= 3;
    QString sql = OldPatientDbSchema(version);
    // The version 1 settings row has ten values, since BackupPeriod does not exist yet, and its
    // DBVersion is fixed at 1; later rows carry the version and a BackupPeriod of 2.
    sql += version >= 2
               ? QString("INSERT INTO AppConfigure VALUES(NULL, %1, 1, 'Mark', 'Arial', 0, 0, 255, 32, "
                         "'', 2);\n")
                     .arg(version)
               : "INSERT INTO AppConfigure VALUES(NULL, 1, 1, 'Mark', 'Arial', 0, 0, 255, 32, '');\n";
    // PatientClinic exists from version 4 on, so only then do the rows get an eleventh value
    // 'North'; LastTime is still absent at every version written here.
    const QString clinic = version >= 4 ? ", 'North'" : "";
    const QString male = chineseGender ? "男" : "0";
    const QString female = chineseGender ? "女" : "1";
    // The third patient's gender 'unknown' and its empty folder are values no step converts, so
    // they must come through unchanged.
    sql +=
        QString("INSERT INTO PatientName VALUES(NULL, 0, '张三', '1990-01-01', '28', '%1', 'D:\\Data\\张三', "
                "'2018-01-01', 'Dr. Wu'%3);\n"
                "INSERT INTO PatientName VALUES(NULL, 1, 'Li', '1991-02-02', '27', '%2', 'D:\\Data\\Li', "
                "'2018-01-02', 'Dr. Wu'%3);\n"
                "INSERT INTO PatientName VALUES(NULL, 2, 'X', '1992-03-03', '26', 'unknown', '', "
                "'2018-01-03', 'Dr. Li'%3);\n")
            .arg(male, female, clinic);
    const QString image = fullPaths ? "D:\\Data\\张三\\Initial\\ceph.jpg" : "ceph.jpg";
    const QString point = fullPaths ? "D:\\Data\\张三\\Initial\\ceph.pt" : "ceph.pt";
    // Four progresses: one for patient 0, two for patient 1 and one for PatientID 9, which has no
    // patient row. The full-path form mixes backslashes, forward slashes and a drive-relative
    // "D:b.pt", and some path fields are empty.
    sql += QString("INSERT INTO PatientProcess(PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, "
                   "PtPath, "
                   "DoctorName) VALUES(0, 0, 0, 'Initial', '%1', '%2', 'Dr. Wu'), "
                   "(1, 0, 1, 'Final', '%3', '', 'Dr. Wu'), (1, 3, 2, 'Final', 'a.jpg', '%4', 'Dr. Wu'), "
                   "(9, 0, 3, 'Orphan', '%5', '', '');\n")
               .arg(image, point, fullPaths ? "C:/Users/x/Final/scan.png" : "scan.png",
                    fullPaths ? "D:b.pt" : "b.pt", fullPaths ? "E:\\old\\orphan.bmp" : "E:\\old\\orphan.bmp");
    return sql;
}

// A file made by the sqlite3 program from the statements, in a folder of its own.
QString MakeOldFile(const QString& name, const QString& sql) {
    const QString path = MakeTestFolder(name) + "/patients.db";
    SqliteCli(path, sql);
    return path;
}

// The .dump text covers schema and rows, so equal dumps mean the content is unchanged even where
// the page bytes differ.
QString Dump(const QString& path) {
    return SqliteCli(path, ".dump");
}

} // namespace

// Every old version, and files a run left halfway through a step, must reach version 5 with
// converted genders and paths, one settings row and an unchanged count of patients and progresses.
TEST(PatientDBUpgrade, OldFilesReachTheCurrentVersion) {
    struct Case {
        int version;
        QString stoppedInside; // what a run of the version's step did before it stopped
        QString genders;
        QString paths;
        QString backup;
        QString clinic;
    };
    const QString names = "ceph.jpg|ceph.pt\nscan.png|\na.jpg|b.pt\norphan.bmp|";
    // Appending statements after the old file mimics a run that applied part of a step but never
    // raised DBVersion, so the step must tolerate a column that already exists.
    const QString addBackup = "ALTER TABLE AppConfigure ADD COLUMN BackupPeriod INTEGER;";
    const Case cases[] = {
        {1, "", "0,1,unknown", names, "1", ""},
        {2, "", "0,1,unknown", names, "2", ""},
        {3, "", "0,1,unknown", names, "2", ""},
        // A file of version 4 already stores names: what it holds stays as it is.
        {4, "", "0,1,unknown", "ceph.jpg|ceph.pt\nscan.png|\na.jpg|b.pt\nE:\\old\\orphan.bmp|", "2", "North"},
        // Files a run stopped inside a step: the step finishes, an added column counts as added.
        {1, addBackup, "0,1,unknown", names, "1", ""},
        {1, addBackup + "UPDATE AppConfigure SET BackupPeriod = 1;", "0,1,unknown", names, "1", ""},
        {2, "UPDATE PatientName SET PatientGender='0' WHERE PatientGender='男';", "0,1,unknown", names, "2",
         ""},
        {3, "ALTER TABLE PatientName ADD COLUMN PatientClinic TEXT DEFAULT '';", "0,1,unknown", names, "2",
         ""},
        {4, "ALTER TABLE PatientName ADD COLUMN LastTime TEXT DEFAULT '2018-10-1 10:00:00';", "0,1,unknown",
         "ceph.jpg|ceph.pt\nscan.png|\na.jpg|b.pt\nE:\\old\\orphan.bmp|", "2", "North"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.version).arg(c.stoppedInside).toStdString());
        const QString path = MakeOldFile("upgrade", OldFileSql(c.version) + c.stoppedInside);
        // PatientsDir keeps its trailing slash: it is the file path with only "patients.db" cut
        // off.
        theApp.m_config.PatientsDir = path.left(path.size() - QString("patients.db").size());
        // Resetting the in-memory version proves the value 5 checked below was loaded from the
        // file by setup.
        theApp.m_config.DBVersion = 0;
        Recorder().Clear();
        CPatientDB db;
        ASSERT_TRUE(SetupPatientDataBase(db));
        EXPECT_FALSE(db.IsOpen());
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
        EXPECT_EQ(theApp.m_config.DBVersion, 5);
        // Version 1 files end with a BackupPeriod of 1, set by the step that adds the column,
        // while later files keep the 2 their row already held.
        EXPECT_EQ(QString::number(theApp.m_config.BackupPeriod), c.backup);
        EXPECT_EQ(theApp.m_config.WaterMarkString, "Mark");

        EXPECT_EQ(SqliteCli(path, "PRAGMA integrity_check;"), "ok");
        EXPECT_EQ(ColumnNames(path, "AppConfigure"), kCurrentConfigColumns);
        EXPECT_EQ(ColumnNames(path, "PatientName"), kCurrentPatientColumns);
        // Exactly one settings row at version 5, with the expected backup period.
        EXPECT_EQ(SqliteCli(path, "SELECT DBVersion, BackupPeriod, count(*) FROM AppConfigure;"),
                  "5|" + c.backup + "|1");
        EXPECT_EQ(SqliteCli(path, "SELECT group_concat(PatientGender) FROM PatientName;"), c.genders);
        // DISTINCT yields a single line because every patient gets the same clinic, empty or
        // 'North', and the same default LastTime added by the last step.
        EXPECT_EQ(SqliteCli(path, "SELECT DISTINCT PatientClinic, LastTime FROM PatientName;"),
                  c.clinic + "|2018-10-1 10:00:00");
        EXPECT_EQ(SqliteCli(path, "SELECT ImagePath, PtPath FROM PatientProcess ORDER BY PID;"), c.paths);
        EXPECT_EQ(
            SqliteCli(path, "SELECT group_concat(PatientName || '/' || PatientDoctor) FROM PatientName;"),
            "张三/Dr. Wu,Li/Dr. Wu,X/Dr. Li");
        // Progress types must survive the path conversion untouched.
        EXPECT_EQ(SqliteCli(path, "SELECT group_concat(ProcessType) FROM PatientProcess;"), "0,0,3,0");

        // Reading it back through the program gives the converted rows.
        ASSERT_EQ(db.OpenPatientDB(path), 0);
        std::vector<CPatient> patients;
        // Only one patient name contains "张", so the search returns exactly that row.
        ASSERT_EQ(db.SearchPatients("张", "", "", "", &patients), 1);
        EXPECT_EQ(patients[0].LastTime, "2018-10-1 10:00:00");
        std::vector<CPatientProcess> processes;
        ASSERT_EQ(db.GetProcesses(patients[0].PatientID, &processes), 1);
        // The expected path shows that GetImageFilePath builds the path from PatientsDir, the
        // patient name, the process name and the stored file name, so the name must be set on the
        // progress first.
        processes[0].PatientName = patients[0].PatientName;
        EXPECT_EQ(processes[0].GetImageFilePath(), theApp.m_config.PatientsDir + "张三/Initial/ceph.jpg");

        // Once current, nothing changes any more.
        db.ClosePatientDB();
        // Running setup on a current file must not write anything, down to the raw bytes.
        const QByteArray upgraded = ReadFileBytes(path);
        ASSERT_TRUE(SetupPatientDataBase(db));
        EXPECT_EQ(ReadFileBytes(path), upgraded);
    }

    // An old file without its patient table: the open makes the table in its current form, and
    // the steps that would add its columns count them as added.
    const QString path = MakeOldFile("upgrade-no-patients", OldFileSql(1) + "DROP TABLE PatientName;");
    theApp.m_config.PatientsDir = path.left(path.size() - QString("patients.db").size());
    Recorder().Clear();
    CPatientDB db;
    ASSERT_TRUE(SetupPatientDataBase(db));
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
    EXPECT_EQ(SqliteCli(path, "SELECT DBVersion, BackupPeriod FROM AppConfigure;"), "5|1");
    EXPECT_EQ(ColumnNames(path, "PatientName"), kCurrentPatientColumns);
}

// With the settings row deleted, setup must work out the version from the columns, upgrade, and
// write a row at version 5.
TEST(PatientDBUpgrade, AnOldFileWithoutItsSettingsRowIsUpgradedAndGetsTheRow) {
    // An older program stopped between making its tables and writing the settings row: the
    // tables' columns tell the version.
    struct Case {
        int version;
        QString paths;
    };
    const QString names = "ceph.jpg|ceph.pt\nscan.png|\na.jpg|b.pt\norphan.bmp|";
    const Case cases[] = {
        {1, names},
        {2, names},
        {3, names},
        {4, "ceph.jpg|ceph.pt\nscan.png|\na.jpg|b.pt\nE:\\old\\orphan.bmp|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString path =
            MakeOldFile("upgrade-rowless", OldFileSql(c.version) + "DELETE FROM AppConfigure;");
        // Defaults are restored so the new row is written from CAppConfig's values: BackupPeriod 2
        // and the default watermark string, even for a version 1 file.
        theApp.m_config = CAppConfig();
        theApp.m_config.PatientsDir = path.left(path.size() - QString("patients.db").size());
        Recorder().Clear();
        CPatientDB db;
        ASSERT_TRUE(SetupPatientDataBase(db));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
        EXPECT_EQ(theApp.m_config.DBVersion, 5);
        EXPECT_EQ(theApp.m_config.BackupPeriod, 2);
        EXPECT_EQ(ColumnNames(path, "AppConfigure"), kCurrentConfigColumns);
        EXPECT_EQ(ColumnNames(path, "PatientName"), kCurrentPatientColumns);
        EXPECT_EQ(
            SqliteCli(path, "SELECT DBVersion, WaterMarkString, BackupPeriod, count(*) FROM AppConfigure;"),
            "5|Zevra|2|1");
        EXPECT_EQ(SqliteCli(path, "SELECT group_concat(PatientGender) FROM PatientName;"), "0,1,unknown");
        EXPECT_EQ(SqliteCli(path, "SELECT ImagePath, PtPath FROM PatientProcess ORDER BY PID;"), c.paths);

        // New patients are stored.
        ASSERT_EQ(db.OpenPatientDB(path), 0);
        CPatient patient;
        patient.PatientName = "New";
        patient.PatientBirthday = "2010-01-01";
        patient.PatientGender = "1";
        patient.PatientClinic = "South";
        patient.LastTime = "2024-05-06 07:08:09";
        EXPECT_EQ(db.InsertPatient(&patient), 0);
        db.ClosePatientDB();
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
        // The new patient gets PatientID 3, one past the largest existing PatientID of 2, and
        // keeps the clinic and time given to it.
        EXPECT_EQ(SqliteCli(path, "SELECT PatientID, PatientClinic, LastTime FROM PatientName WHERE "
                                  "PatientName = 'New';"),
                  "3|South|2024-05-06 07:08:09");

        // The next start finds a current file with its row.
        const QByteArray upgraded = ReadFileBytes(path);
        // A second setup finds the row and a current file and changes no byte.
        ASSERT_TRUE(SetupPatientDataBase(db));
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        EXPECT_EQ(ReadFileBytes(path), upgraded);
    }

    // A step that fails: the row gets the version the tables reached, and the next start goes on
    // from there.
    const QString path = MakeOldFile(
        "upgrade-rowless-fail",
        OldFileSql(1) +
            "DELETE FROM AppConfigure;"
            "CREATE TRIGGER stop BEFORE UPDATE OF ImagePath ON PatientProcess WHEN NEW.ImagePath = "
            "'scan.png' BEGIN SELECT RAISE(ABORT, 'no conversion'); END;");
    theApp.m_config = CAppConfig();
    theApp.m_config.PatientsDir = path.left(path.size() - QString("patients.db").size());
    Recorder().Clear();
    CPatientDB db;
    ASSERT_TRUE(SetupPatientDataBase(db));
    EXPECT_EQ(Recorder().Messages(),
              (QStringList{"Update database version 3 failed! Error code: no conversion",
                           "Update patient progress table failed! Error code: no conversion"}));
    EXPECT_EQ(theApp.m_config.DBVersion, 2);
    EXPECT_EQ(SqliteCli(path, "SELECT DBVersion, BackupPeriod, count(*) FROM AppConfigure;"), "2|2|1");
    // Once the trigger is dropped, the next start runs on from the stored version 2 to 5, with
    // exactly one row and every path reduced to a name.
    SqliteCli(path, "DROP TRIGGER stop;");
    Recorder().Clear();
    ASSERT_TRUE(SetupPatientDataBase(db));
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
    EXPECT_EQ(SqliteCli(path, "SELECT DBVersion, count(*) FROM AppConfigure;"), "5|1");
    EXPECT_EQ(ColumnNames(path, "PatientName"), kCurrentPatientColumns);
    EXPECT_EQ(SqliteCli(path, "SELECT group_concat(ImagePath) FROM PatientProcess;"),
              "ceph.jpg,scan.png,a.jpg,orphan.bmp");
}

// Each case refuses one step with a trigger. The step's statements are rolled back, DBVersion
// stays at the step's starting version, later steps do not run, and setup still completes with the
// file as it is.
TEST(PatientDBUpgrade, AFailedStepIsReportedAndTheFileIsUsedAtTheVersionItReached) {
    const QString fullPath = "D:\\Data\\张三\\Initial\\ceph.jpg";
    const QString conversionRefused = "Update patient progress table failed! Error code: no conversion";
    struct Case {
        const char* what;
        int version;
        QString breaker; // statements that make one step fail
        QStringList messages;
        int stoppedAt;
        QString genders;
        QString image;
    };
    // The message names the version the refused step started from: refusing the rise to 3 reports
    // version 2 and stops there.
    const Case cases[] = {
        // The paths become names all the same: the program reads names.
        {"second step refused",
         1,
         "CREATE TRIGGER stop BEFORE UPDATE OF DBVersion ON AppConfigure WHEN NEW.DBVersion = 3 "
         "BEGIN SELECT RAISE(ABORT, 'stopped at 3'); END;",
         {"Update database version 2 failed! Error code: stopped at 3"},
         2,
         "男,女,unknown",
         "ceph.jpg"},
        {"first step refused",
         1,
         "CREATE TRIGGER stop BEFORE UPDATE OF DBVersion ON AppConfigure WHEN NEW.DBVersion = 2 "
         "BEGIN SELECT RAISE(ABORT, 'stopped at 2'); END;",
         {"Update database version 1 failed! Error code: stopped at 2"},
         1,
         "男,女,unknown",
         "ceph.jpg"},
        {"column step refused",
         3,
         "CREATE TRIGGER stop BEFORE UPDATE OF DBVersion ON AppConfigure WHEN NEW.DBVersion = 4 "
         "BEGIN SELECT RAISE(ABORT, 'stopped at 4'); END;",
         {"Update database version 3 failed! Error code: stopped at 4"},
         3,
         "0,1,unknown",
         "ceph.jpg"},
        {"path conversion refused",
         2,
         "CREATE TRIGGER stop BEFORE UPDATE OF ImagePath ON PatientProcess WHEN NEW.ImagePath = 'scan.png' "
         "BEGIN SELECT RAISE(ABORT, 'no conversion'); END;",
         {"Update database version 3 failed! Error code: no conversion", conversionRefused},
         3,
         "0,1,unknown",
         fullPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = MakeOldFile("upgrade-fail", OldFileSql(c.version) + c.breaker);
        Recorder().Clear();
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(path), 0);
        // CheckVersionAndUpgrade returns 0 even though a step failed: the file stays usable at the
        // version it reached.
        EXPECT_EQ(db.CheckVersionAndUpgrade(), 0);
        EXPECT_EQ(Recorder().Messages(), c.messages);
        EXPECT_EQ(db.GetDBVersion(), c.stoppedAt);
        db.ClosePatientDB();
        const QString stopped = Dump(path);

        // Every statement of the failed step was undone.
        EXPECT_EQ(SqliteCli(path, "PRAGMA integrity_check;"), "ok");
        EXPECT_EQ(SqliteCli(path, "SELECT group_concat(PatientGender) FROM PatientName;"), c.genders);
        EXPECT_EQ(SqliteCli(path, "SELECT ImagePath FROM PatientProcess ORDER BY PID LIMIT 1;"), c.image);
        // BackupPeriod is added by the first step, so it exists only when that step completed,
        // which means a stop at 2 or later.
        EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM pragma_table_info('AppConfigure') WHERE name = "
                                  "'BackupPeriod';"),
                  c.stoppedAt >= 2 ? "1" : "0");
        // At version 3 PatientName still has nine columns: the refused step's added column was
        // rolled back with the rest of it.
        if (c.stoppedAt == 3) {
            EXPECT_EQ(ColumnNames(path, "PatientName").count(','), 8);
        }

        // The start goes on with the file as it is, its settings read at the version it holds.
        theApp.m_config.PatientsDir = path.left(path.size() - QString("patients.db").size());
        theApp.m_config.DBVersion = 0;
        Recorder().Clear();
        ASSERT_TRUE(SetupPatientDataBase(db));
        // A second run against the same trigger fails in the same way, reports the same messages
        // and leaves the dump identical; the config is read at the stored version.
        EXPECT_EQ(Recorder().Messages(), c.messages);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(theApp.m_config.DBVersion, c.stoppedAt);
        EXPECT_EQ(theApp.m_config.WaterMarkString, "Mark");
        EXPECT_EQ(Dump(path), stopped);

        // Once the obstacle is gone the next start goes on from the stored version.
        SqliteCli(path, "DROP TRIGGER stop;");
        Recorder().Clear();
        ASSERT_TRUE(SetupPatientDataBase(db));
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        EXPECT_EQ(SqliteCli(path, "SELECT DBVersion FROM AppConfigure;"), "5");
        EXPECT_EQ(SqliteCli(path, "SELECT group_concat(PatientGender) FROM PatientName;"), "0,1,unknown");
        EXPECT_EQ(SqliteCli(path, "SELECT group_concat(ImagePath) FROM PatientProcess;"),
                  "ceph.jpg,scan.png,a.jpg,orphan.bmp");
    }
}

// UpgradeDB returns -1 for ranges that start or end outside the known steps, such as 5 to 5, 4 to
// 6 or -1 to 2, and 0 for the empty range 3 to 3; none of these calls may change a table.
TEST(PatientDBUpgrade, VersionsOutsideTheStepsRunNothing) {
    const QString path =
        MakeOldFile("upgrade-range", OldFileSql(4) + "UPDATE AppConfigure SET DBVersion = 6;");
    // Opening adds only its lookup indexes; every table stays as it was.
    const QString tables = ".dump AppConfigure PatientName PatientProcess";
    const QString before = SqliteCli(path, tables);
    Recorder().Clear();
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    EXPECT_EQ(db.UpgradeDB(5, 5), -1);
    EXPECT_EQ(db.UpgradeDB(4, 6), -1);
    EXPECT_EQ(db.UpgradeDB(-1, 2), -1);
    EXPECT_EQ(db.UpgradeDB(3, 3), 0);
    // A file of a later program is used as it is.
    EXPECT_EQ(db.CheckVersionAndUpgrade(), 0);
    db.ClosePatientDB();
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    QStringList after = SqliteCli(path, tables).split('\n');
    // The open adds lookup indexes, so their CREATE INDEX lines are removed before the tables are
    // compared with the dump taken before.
    after.removeIf([](const QString& line) { return line.startsWith("CREATE INDEX"); });
    EXPECT_EQ(after.join('\n'), before);
}

TEST(PatientDBUpgrade, StoredPathsBecomeFileNames) {
    // The file is written as version 4 and then marked 5 with LastTime added, so it is current and
    // only the direct conversion call touches its paths.
    const QString path =
        MakeOldFile("convert", OldFileSql(5 - 1) + "UPDATE AppConfigure SET DBVersion = 5;"
                                                   "ALTER TABLE PatientName ADD COLUMN LastTime;");
    // The extra paths cover a trailing backslash, a drive-relative name, a UNC share with a
    // non-ASCII name and a relative path with forward slashes.
    SqliteCli(path,
              "INSERT INTO PatientProcess(PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, "
              "PtPath, DoctorName) VALUES(1, 0, 4, 'P', 'D:\\a\\b\\', 'C:x.pt', ''), "
              "(1, 0, 5, 'Q', '\\\\server\\share\\头影.jpg', 'rel/dir/p.pt', '');");
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    Recorder().Clear();
    db.ConvertStoredPathsToNames();
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    db.ClosePatientDB();
    // Each value is cut after its last slash or backslash, or after the drive's colon: 'D:\a\b\'
    // gives 'b' and 'C:x.pt' gives 'x.pt'. Names already stored stay as they are.
    EXPECT_EQ(SqliteCli(path, "SELECT ImagePath || '|' || PtPath FROM PatientProcess WHERE PatientID = 1 "
                              "ORDER BY PID;"),
              "scan.png|\na.jpg|b.pt\nb|x.pt\n头影.jpg|p.pt");
    // The conversion also empties PatientDir for every patient.
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM PatientName WHERE PatientDir <> '';"), "0");

    // Without the tables the conversion reports its failure.
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    ASSERT_TRUE(db.Exec("DROP TABLE PatientProcess"));
    db.ConvertStoredPathsToNames();
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Update patient progress table failed! Error code: no such table: PatientProcess"});
}

// On an empty folder, setup creates the file and writes one settings row from CAppConfig's
// defaults. It keeps a WaterMarkImage that was already in memory, and it leaves the database
// closed.
TEST(PatientDBUpgrade, SetupWritesTheDefaultRowIntoANewFile) {
    const QString folder = MakeTestFolder("setup-new") + "/";
    theApp.m_config = CAppConfig();
    theApp.m_config.PatientsDir = folder;
    theApp.m_config.WaterMarkImage = "/kept/mark.png";
    Recorder().Clear();
    CPatientDB db;
    ASSERT_TRUE(SetupPatientDataBase(db));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    const CAppConfig& config = theApp.m_config;
    EXPECT_EQ(config.DBVersion, 5);
    EXPECT_TRUE(config.AddPicWaterMark);
    EXPECT_EQ(config.WaterMarkString, "Zevra");
    EXPECT_EQ(config.fontPicWaterMark, "Arial");
    // The row stores R 0, G 0 and B 255, and the packed value puts B in bits 16 to 23: 255 shifted
    // by 16 is 0xFF0000.
    EXPECT_EQ(config.colorWaterMark.value, 0xFF0000u);
    EXPECT_EQ(config.WaterMarkSize, 32);
    EXPECT_EQ(config.BackupPeriod, 2);
    EXPECT_EQ(config.WaterMarkImage, "/kept/mark.png");
    const QString path = folder + "patients.db";
    EXPECT_EQ(SqliteCli(path, "SELECT * FROM AppConfigure;"),
              "1|5|1|Zevra|Arial|0|0|255|32|/kept/mark.png|2");
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM PatientName;"), "0");

    // The next start reads the row back instead of writing another.
    theApp.m_config.WaterMarkString = "changed in memory";
    ASSERT_TRUE(SetupPatientDataBase(db));
    EXPECT_EQ(theApp.m_config.WaterMarkString, "Zevra");
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM AppConfigure;"), "1");
}

// "First" means the lowest PID, not insertion order: the row given PID 1 is inserted last, after
// the rows given PIDs 2 and 3. Setup reports the count of 3, keeps PID 1 and upgrades it from 4 to
// 5.
TEST(PatientDBUpgrade, SeveralSettingsRowsAreRepairedToTheFirst) {
    const QString path =
        MakeOldFile("setup-rows", OldFileSql(4) + "INSERT INTO AppConfigure VALUES(NULL, 4, 0, 'Second', "
                                                  "'Courier', 1, 2, 3, 10, '', 1);"
                                                  "INSERT INTO AppConfigure VALUES(NULL, 4, 0, 'Third', "
                                                  "'Courier', 1, 2, 3, 10, '', 1);"
                                                  "DELETE FROM AppConfigure WHERE WaterMarkString = 'Mark';"
                                                  "INSERT INTO AppConfigure VALUES(1, 4, 1, 'First', "
                                                  "'Arial', 0, 0, 255, 32, '', 2);");
    theApp.m_config.PatientsDir = path.left(path.size() - QString("patients.db").size());
    Recorder().Clear();
    CPatientDB db;
    ASSERT_TRUE(SetupPatientDataBase(db));
    EXPECT_EQ(
        Recorder().Messages(),
        QStringList{"The settings table of the patient database held 3 rows; only the first one was kept."});
    EXPECT_EQ(theApp.m_config.WaterMarkString, "First");
    EXPECT_EQ(theApp.m_config.DBVersion, 5);
    EXPECT_EQ(SqliteCli(path, "SELECT PID, DBVersion, WaterMarkString FROM AppConfigure;"), "1|5|First");
    EXPECT_EQ(SqliteCli(path, "PRAGMA integrity_check;"), "ok");
}

TEST(PatientDBUpgrade, SetupRefusesFilesItCannotUse) {
    const QString folder = MakeTestFolder("setup-refuse");
    struct Case {
        const char* what;
        QByteArray bytes; // empty: the data folder does not exist
        QStringList messages;
    };
    // 500 filler rows of 100-character zero-padded numbers make the file large enough that cutting
    // it in half leaves it malformed rather than merely short.
    const QString source = MakeOldFile(
        "setup-refuse-source",
        OldFileSql(5 - 1) + "CREATE TABLE filler(x);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                            "INSERT INTO filler SELECT printf('%0100d', i) FROM n;");
    const QByteArray good = ReadFileBytes(source);
    const Case cases[] = {
        {"missing folder",
         {},
         {"Configure database was created failed! Error code: unable to open database file",
          "Failed to setup patient data base!"}},
        {"not a database",
         QByteArray(3000, 'z'),
         {"Configure database was created failed! Error code: file is not a database",
          "Failed to setup patient data base!"}},
        {"truncated",
         good.left(good.size() / 2),
         {"Configure database was created failed! Error code: database disk image is malformed",
          "Failed to setup patient data base!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dataFolder = folder + "/" + c.what + "/";
        // An empty byte array means no file is written and the data folder is never created.
        if (!c.bytes.isEmpty()) {
            MakeTestFolder(QString("setup-refuse/") + c.what);
            WriteFileBytes(dataFolder + "patients.db", c.bytes);
        }
        theApp.m_config.PatientsDir = dataFolder;
        Recorder().Clear();
        CPatientDB db;
        // Setup fails with the open's SQLite error followed by its own message, and leaves the
        // database closed.
        EXPECT_FALSE(SetupPatientDataBase(db));
        EXPECT_EQ(Recorder().Messages(), c.messages);
        EXPECT_FALSE(db.IsOpen());
        if (!c.bytes.isEmpty()) {
            // A refused file keeps its exact bytes and gains no side file.
            EXPECT_EQ(ReadFileBytes(dataFolder + "patients.db"), c.bytes);
            EXPECT_EQ(FolderEntries(dataFolder), "patients.db");
        } else {
            // Setup must not create a missing data folder.
            EXPECT_FALSE(QFile::exists(dataFolder));
        }
    }
}
