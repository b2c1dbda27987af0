// A write that touches several rows runs all or nothing: Begin, the statements, Commit; leaving
// the scope without Commit rolls everything back. Built on savepoints, so it nests, unless it is
// the outermost one.
#pragma once

#include <cstdint>

class DataBaseHelper;

class CSqlTransaction {
public:
    // `outermost`: the transaction of a change that also moves files, BEGIN IMMEDIATE so that no
    // other writer comes between, ended by a plain ROLLBACK, which leaves the file byte for byte
    // as it was (releasing a rolled-back savepoint would still count a change in the file
    // header). The savepoints nest inside it.
    explicit CSqlTransaction(DataBaseHelper& db, bool outermost = false);
    ~CSqlTransaction();
    CSqlTransaction(const CSqlTransaction&) = delete;
    CSqlTransaction& operator=(const CSqlTransaction&) = delete;

    // False with the database's error text when the transaction cannot start or end.
    bool Begin();
    bool Commit();
    // Undoes everything since Begin and keeps the error text of the failure that led here.
    void Rollback();

private:
    DataBaseHelper& m_db;
    bool m_outermost = false;
    bool m_open = false;
};

// The file change counter of the database file at the UTF-8 `path` (its header's bytes 24-27),
// read after SQLite has rolled back whatever a crash left half written. With the rollback journal
// the program uses, every committed write transaction changes it, so comparing it with an earlier
// reading tells whether a transaction begun in between was committed. False when the file cannot
// be opened or read as a database, or stays locked by another connection longer than
// kBusyTimeoutMs.
bool ReadChangeCounter(const char* path, uint32_t& counter);
