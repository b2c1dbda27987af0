#include "core/database/PatientDB.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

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

TEST(PatientDB, OpeningCreatesTheTablesOnceAndThenChangesNothing) {
    const QString folder = MakeTestFolder("open-create");
    const QString path = folder + "/patients.db";
    Recorder().Clear();
    CPatientDB db;
    EXPECT_EQ(db.GetCurrentVersion(), 5);
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    EXPECT_EQ(db.GetDBVersion(), 0);
    db.ClosePatientDB();
    db.ClosePatientDB();
    EXPECT_EQ(ColumnNames(path, "AppConfigure"), kAppConfigureColumns);
    EXPECT_EQ(ColumnNames(path, "PatientName"), kPatientNameColumns);
    EXPECT_EQ(ColumnNames(path, "PatientProcess"), kPatientProcessColumns);
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM sqlite_master WHERE type IN ('index', 'trigger');"), "0");
    // The statement text is what the file's schema keeps.
    EXPECT_EQ(
        SqliteCli(path, "SELECT sql FROM sqlite_master WHERE name = 'AppConfigure';"),
        "CREATE TABLE AppConfigure( \t\t\tPID integer PRIMARY KEY AUTOINCREMENT, \t\t\tDBVersion integer NOT "
        "NULL, \t\t\tAddPicWaterMark integer, \t\t\tWaterMarkString text, \t\t\tfontPicWaterMark text, "
        "\t\t\tcolorWaterMark_R integer, \t\t\tcolorWaterMark_G integer, \t\t\tcolorWaterMark_B integer, "
        "\t\t\tWaterMarkSize integer, \t\t\tWaterMarkImage text, \t\t\tBackupPeriod integer)");

    const QByteArray before = ReadFileBytes(path);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(db.OpenPatientDB(path), 0);
        db.ClosePatientDB();
    }
    EXPECT_EQ(ReadFileBytes(path), before);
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
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM sqlite_master;"), "3"); // two tables and the sequence
}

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

TEST(PatientDB, DamagedFilesAreReportedAndLeftAsTheyWere) {
    const QString source = MakeTestFolder("damaged-source") + "/patients.db";
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(source), 0);
        for (int i = 0; i < 200; ++i) {
            CPatient patient;
            patient.PatientName = QString("Patient %1 ").arg(i).repeated(10);
            ASSERT_EQ(db.InsertPatient(&patient), 0);
        }
    }
    const QByteArray good = ReadFileBytes(source);
    ASSERT_GT(good.size(), 16384);
    QByteArray noise(6000, '\0');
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
        EXPECT_EQ(db.OpenPatientDB(path), -1);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(db.OpenMeasureDB(path), -1);
        EXPECT_EQ(Recorder().Messages(),
                  (QStringList{QString("Configure database was created failed! Error code: ") + c.reason,
                               QString("Create measurement method table failed! Error code: ") + c.reason}));
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
        EXPECT_EQ(FolderEntries(folder), "patients.db");
    }
}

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
