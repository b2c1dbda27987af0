// Helpers of the database tests.
#include "DatabaseTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// Sends the SQL on standard input rather than as an argument, so several statements and their
// quoting pass unchanged. The program gets 10 s to start; if it does not start, the result carries
// only an error text and keeps exit code -1.
SqliteCliResult RunSqliteCli(const QString& dbPath, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    SqliteCliResult result;
    if (!process.waitForStarted(10000)) {
        result.err = QStringLiteral("sqlite3 did not start");
        return result;
    }
    process.write(sql.toUtf8());
    // Closing the write channel ends the input; without it sqlite3 in batch mode would keep
    // waiting for more statements until the 60 s wait ran out.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // A program that crashed reports -1 instead of an exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// On a non-zero exit code or any error output, fails the current test without stopping it. It
// still returns the trimmed output, so the caller's own comparison also reports.
QString SqliteCli(const QString& dbPath, const QString& sql) {
    const SqliteCliResult result = RunSqliteCli(dbPath, sql);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << "\n" << sql.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    return result.out;
}

// The table name is pasted into the SQL text, so it must hold no quote. Ordering by cid gives the
// columns in their declared order.
QString ColumnNames(const QString& dbPath, const QString& table) {
    return SqliteCli(
        dbPath,
        QStringLiteral(
            "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('%1') ORDER BY cid);")
            .arg(table));
}

// Hidden files are listed too, so a leftover dot file shows up in the comparison; names are
// sorted.
QString FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(','));
}

// Tables as files of older versions hold them: the settings row gained BackupPeriod with version
// 2, the patients PatientClinic with 4 and LastTime with 5.
QString OldPatientDbSchema(int version) {
    QString config =
        "CREATE TABLE AppConfigure(PID integer PRIMARY KEY AUTOINCREMENT, DBVersion integer NOT NULL, "
        "AddPicWaterMark integer, WaterMarkString text, fontPicWaterMark text, colorWaterMark_R "
        "integer, colorWaterMark_G integer, colorWaterMark_B integer, WaterMarkSize integer, "
        "WaterMarkImage text";
    // For version 1 the settings table closes right after WaterMarkImage, without BackupPeriod.
    config += version >= 2 ? ", BackupPeriod integer);\n" : ");\n";
    QString patients =
        "CREATE TABLE PatientName(PID integer PRIMARY KEY AUTOINCREMENT, PatientID integer NOT NULL, "
        "PatientName text NOT NULL, PatientBirthday text NOT NULL, PatientAge text NOT NULL, "
        "PatientGender text NOT NULL, PatientDir text NOT NULL, PatientDate text NOT NULL, "
        "PatientDoctor text NOT NULL";
    // Versions 1 to 3 lack PatientClinic, and none of versions 1 to 4 has LastTime.
    patients += version >= 4 ? ", PatientClinic text);\n" : ");\n";
    // The process table is the same in every version given.
    const QString processes =
        "CREATE TABLE PatientProcess(PID integer PRIMARY KEY AUTOINCREMENT, PatientID integer NOT NULL, "
        "ProcessType integer NOT NULL, ProcessIndex integer NOT NULL, ProcessName text NOT NULL, ImagePath "
        "text "
        "NOT NULL, PtPath text NOT NULL, DoctorName text NOT NULL, XPicOverViewPath text, XPicSideFacePath "
        "text, "
        "XPicFrontFacePath text, PicSideFacePath text, PicSideSmilePath text, PicSide45Path text, "
        "PicSide45SmilePath text, PicFrontFacePath text, PicFrontSmilePath text, PicUpperJawPath text, "
        "PicCoverPath text, PicRightOcclusionPath text, PicFrontOcclusionPath text, PicLeftOcclusionPath "
        "text, "
        "PicLowerOcclusionPath text);\n";
    return config + patients + processes;
}
