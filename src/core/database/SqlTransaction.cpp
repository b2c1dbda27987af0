// Savepoint-based transaction scope for the database operations.
#include "core/database/SqlTransaction.h"

#include "core/database/DataBaseHelper.h"

CSqlTransaction::CSqlTransaction(DataBaseHelper& db) : m_db(db) {}

CSqlTransaction::~CSqlTransaction() {
    Rollback();
}

bool CSqlTransaction::Begin() {
    m_open = m_db.Exec("SAVEPOINT zevra_write");
    return m_open;
}

bool CSqlTransaction::Commit() {
    if (!m_open)
        return false;
    if (!m_db.Exec("RELEASE zevra_write"))
        return false; // still open: the destructor or the caller rolls it back
    m_open = false;
    return true;
}

void CSqlTransaction::Rollback() {
    if (!m_open || !m_db.GetConnection())
        return;
    // Run directly on the connection so the error text of the failed statement survives.
    sqlite3_exec(m_db.GetConnection(), "ROLLBACK TO zevra_write; RELEASE zevra_write", nullptr, nullptr,
                 nullptr);
    m_open = false;
}
