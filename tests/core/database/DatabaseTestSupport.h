// Helpers of the database tests: the sqlite3 command-line program as an independent judge of the
// files our code writes, and byte snapshots of files.
#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "{";
    for (const QString& text : list)
        *out << " \"" << text.toStdString() << "\"";
    *out << " }";
}

struct SqliteCliResult {
    QString out;
    QString err;
    int exitCode = -1;
};

// Runs the statements through `sqlite3 -batch <db>`; rows come out one per line, cells split by "|".
SqliteCliResult RunSqliteCli(const QString& dbPath, const QString& sql);

// Stdout of the statements; a failing run fails the current test.
QString SqliteCli(const QString& dbPath, const QString& sql);

// Column names of a table in order, joined by ",".
QString ColumnNames(const QString& dbPath, const QString& table);

// The statements that make the three tables of "patients.db" as files of an older version (1 to 4)
// hold them, without rows.
QString OldPatientDbSchema(int version);

// The file names in a folder, sorted and joined by ",".
QString FolderEntries(const QString& folder);
