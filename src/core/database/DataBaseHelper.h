// One SQLite connection: open and close a file, run statements, read a whole query result as a
// table of UTF-8 cells, keep one prepared statement and the text of the last error.
#pragma once

#include "core/database/SqliteHandles.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

// A value bound to a "?" of a statement: a number or UTF-8 text. Values from outside never go
// into the statement text itself.
using SqlParam = std::variant<long long, std::string>;
using SqlParams = std::vector<SqlParam>;

// How long a statement waits for a lock held by another connection before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

class DataBaseHelper {
public:
    DataBaseHelper();
    virtual ~DataBaseHelper();
    DataBaseHelper(const DataBaseHelper&) = delete;
    DataBaseHelper& operator=(const DataBaseHelper&) = delete;

    // Opens (creating when missing) the file at the UTF-8 path; an open connection is closed first.
    virtual bool Open(const char* path);
    virtual void Close();
    // Runs one statement with the bytes bound to its only parameter; true when it ran to its end.
    virtual bool ExecWithBlob(const char* sql, const void* bytes, int size);
    // Runs one or more statements separated by ";", each on its own; the first failure stops.
    virtual bool Exec(const char* sql);
    // Runs a query into the held result table (column names first, then the rows).
    virtual bool GetTable(const char* sql);
    virtual int GetRowCount() const;
    virtual int GetColumnCount() const;
    // A cell by flat index, the column names counted; null outside the held result.
    virtual const char* GetValueAt(int index) const;
    // A cell of data row `row`, column `column`; null for NULL and outside the held result.
    virtual const char* GetValue(int row, int column) const;
    virtual void FreeTable();
    virtual bool PrepareSelect(const char* table, const char* columns, const char* condition);
    // The blob of column 0 of the next row of the prepared statement; null at the end.
    virtual const void* StepBlob();
    virtual void Finalize();

    // One statement with its "?" parameters bound in order.
    bool Exec(const std::string& sql, const SqlParams& params);
    bool GetTable(const std::string& sql, const SqlParams& params);

    void SetErrorText(const char* text);
    const char* GetErrorText() const;

    // True when the last statement failed because another connection kept the file locked past
    // kBusyTimeoutMs.
    bool LastFailureWasLock() const;

    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* GetConnection() const { return m_db.get(); }

private:
    // Every cell, zero-terminated, one after the other in one buffer; a NULL cell has no offset.
    struct ResultTable {
        std::string text;
        std::vector<size_t> offsets;
        int rows = 0;
        int columns = 0;
    };
    static constexpr size_t kNullCell = static_cast<size_t>(-1);

    bool RunQuery(const char* sql, const SqlParams* params);
    void SetErrorFromConnection();

    std::unique_ptr<ResultTable> m_table;
    SqliteConnection m_db;
    SqliteStatement m_statement;
    std::string m_errorText;
};
