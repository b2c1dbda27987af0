// Helpers of the database tests.
#include "DatabaseTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

SqliteCliResult RunSqliteCli(const QString& dbPath, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    SqliteCliResult result;
    if (!process.waitForStarted(10000)) {
        result.err = QStringLiteral("sqlite3 did not start");
        return result;
    }
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(60000);
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString SqliteCli(const QString& dbPath, const QString& sql) {
    const SqliteCliResult result = RunSqliteCli(dbPath, sql);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << "\n" << sql.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    return result.out;
}

QString ColumnNames(const QString& dbPath, const QString& table) {
    return SqliteCli(
        dbPath,
        QStringLiteral(
            "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('%1') ORDER BY cid);")
            .arg(table));
}

QString FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(','));
}
