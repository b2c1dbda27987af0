// A write that touches several rows runs all or nothing: Begin, the statements, Commit; leaving
// the scope without Commit rolls everything back. Built on savepoints, so it nests.
#pragma once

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
