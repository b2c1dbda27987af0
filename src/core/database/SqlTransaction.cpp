// Transaction scopes for the database operations, and the file change counter.
#include "core/database/SqlTransaction.h"

#include "core/database/DataBaseHelper.h"

#include <cstdio>
#include <memory>

CSqlTransaction::CSqlTransaction(DataBaseHelper& db, bool outermost) : m_db(db), m_outermost(outermost) {}

CSqlTransaction::~CSqlTransaction() {
    Rollback();
}

bool CSqlTransaction::Begin() {
    m_open = m_db.Exec(m_outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT zevra_write");
    return m_open;
}

bool CSqlTransaction::Commit() {
    if (!m_open)
        return false;
    if (!m_db.Exec(m_outermost ? "COMMIT" : "RELEASE zevra_write"))
        return false; // still open: the destructor or the caller rolls it back
    m_open = false;
    return true;
}

void CSqlTransaction::Rollback() {
    if (!m_open || !m_db.GetConnection())
        return;
    // Run directly on the connection so the error text of the failed statement survives.
    sqlite3_exec(m_db.GetConnection(), m_outermost ? "ROLLBACK" : "ROLLBACK TO zevra_write; RELEASE zevra_write",
                 nullptr, nullptr, nullptr);
    m_open = false;
}

bool ReadChangeCounter(const char* path, uint32_t& counter) {
    {
        // A read through SQLite first: it rolls back a transaction that a crash cut short (a hot
        // journal), so the header read below is the committed one.
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READWRITE, nullptr);
        const SqliteConnection connection(raw);
        // Another program reading the file for a moment is waited for, as every operation waits.
        if (raw)
            sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        if (opened != SQLITE_OK ||
            sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    unsigned char header[28] = {};
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header)
        return false;
    counter = (uint32_t(header[24]) << 24) | (uint32_t(header[25]) << 16) | (uint32_t(header[26]) << 8) |
              uint32_t(header[27]);
    return true;
}
