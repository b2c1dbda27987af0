// A write that touches several rows runs all or nothing: Begin, the statements, Commit; leaving
// the scope without Commit rolls everything back. Built on savepoints, so it nests.
#pragma once

#include <cstdint>

class DataBaseHelper;

class CSqlTransaction {
public:
    explicit CSqlTransaction(DataBaseHelper& db);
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
    bool m_open = false;
};

// The outermost transaction of a change that also moves files: BEGIN IMMEDIATE, so that no other
// writer comes between, and a plain ROLLBACK when it ends without Commit, which leaves the file
// byte for byte as it was (releasing a rolled-back savepoint would still count a change in the
// file header). The savepoints of CSqlTransaction nest inside it.
class CWholeTransaction {
public:
    explicit CWholeTransaction(DataBaseHelper& db);
    ~CWholeTransaction();
    CWholeTransaction(const CWholeTransaction&) = delete;
    CWholeTransaction& operator=(const CWholeTransaction&) = delete;

    bool Begin();
    // False when COMMIT failed; the transaction is then still open and rolled back on leaving.
    bool Commit();
    void Rollback();

private:
    DataBaseHelper& m_db;
    bool m_open = false;
};

// The file change counter of the database file at the UTF-8 `path` (its header's bytes 24-27),
// read after SQLite has rolled back whatever a crash left half written. With the rollback journal
// the program uses, every committed write transaction changes it, so comparing it with an earlier
// reading tells whether a transaction begun in between was committed. False when the file cannot
// be opened or read as a database.
bool ReadChangeCounter(const char* path, uint32_t& counter);
