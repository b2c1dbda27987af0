// The SQLite wrapper used by every database operation of the program.
#include "core/database/DataBaseHelper.h"

#include <cstring>

namespace {

// The error text keeps at most this many bytes, cut before a partial UTF-8 character.
constexpr size_t kMaxErrorBytes = 1023;

// Binds the values to ?1, ?2 and so on in list order, and stops at the first code other than
// SQLITE_OK. For example, three values for a statement with two "?" fail with SQLITE_RANGE on the
// third. SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so the list must
// outlive every step of the statement, as it does in both callers here.
int BindParams(sqlite3_stmt* statement, const SqlParams& params) {
    int index = 1;
    for (const SqlParam& param : params) {
        int rc = SQLITE_OK;
        if (const long long* number = std::get_if<long long>(&param)) {
            rc = sqlite3_bind_int64(statement, index, *number);
        } else {
            const std::string& text = std::get<std::string>(param);
            rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            return rc;
        ++index;
    }
    return SQLITE_OK;
}

// Decides whether a prepare tail holds no further statement: "; \n" passes, while a trailing "--
// note" or a second statement does not.
bool OnlyBlanks(const char* text) {
    for (; *text; ++text)
        if (!std::strchr(" \t\r\n;", *text))
            return false;
    return true;
}

} // namespace

DataBaseHelper::DataBaseHelper() = default;

DataBaseHelper::~DataBaseHelper() {
    DataBaseHelper::Close();
}

bool DataBaseHelper::Open(const char* path) {
    Close();
    sqlite3* handle = nullptr;
    // sqlite3_open_v2 may return a handle even when it fails, so the handle is wrapped before any
    // check and moved into m_db only once everything has succeeded; a failure leaves IsOpen false.
    const int rc =
        sqlite3_open_v2(path ? path : "", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteConnection connection(handle);
    // A null or empty path is refused after the call, with SQLite's generic cannot-open text,
    // because SQLite would otherwise open a temporary database that vanishes on close.
    if (rc != SQLITE_OK || !path || !*path) {
        SetErrorText(handle && rc != SQLITE_OK ? sqlite3_errmsg(handle) : sqlite3_errstr(SQLITE_CANTOPEN));
        return false;
    }
    // A short lock held by another process is waited for rather than failing at once.
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    m_db = std::move(connection);
    return true;
}

// The held result and the prepared statement go before the connection, since SQLite does not fully
// close a connection while one of its statements is still unfinalized.
void DataBaseHelper::Close() {
    FreeTable();
    Finalize();
    m_db.reset();
}

// Only the first statement of sql is prepared and any text after it is ignored. The step must end
// with SQLITE_DONE, so a statement that yields a row counts as a failure.
bool DataBaseHelper::ExecWithBlob(const char* sql, const void* bytes, int size) {
    if (!m_db)
        return false;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        SetErrorFromConnection();
        return false;
    }
    SqliteStatement statement(raw);
    if (sqlite3_bind_blob(statement.get(), 1, bytes, size, SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_step(statement.get()) != SQLITE_DONE) {
        SetErrorFromConnection();
        return false;
    }
    return true;
}

bool DataBaseHelper::Exec(const char* sql) {
    if (!m_db)
        return false;
    // sqlite3_exec allocates the message, which must be released through sqlite3_free; freeing
    // null does nothing.
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db.get(), sql ? sql : "", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        SetErrorText(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    SetErrorText("");
    return true;
}

bool DataBaseHelper::Exec(const std::string& sql, const SqlParams& params) {
    if (!m_db)
        return false;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, &tail) != SQLITE_OK) {
        SetErrorFromConnection();
        return false;
    }
    SqliteStatement statement(raw);
    // Checked before any bind or step, so "UPDATE t SET a=?; DELETE FROM t" runs neither
    // statement. An empty or comment-only text gives a null statement and the same refusal.
    if (!statement || (tail && !OnlyBlanks(tail))) {
        SetErrorText("a statement with parameters must be one single statement");
        return false;
    }
    if (BindParams(statement.get(), params) != SQLITE_OK) {
        SetErrorFromConnection();
        return false;
    }
    // Rows are stepped past and dropped, so a SELECT also succeeds here.
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) {
        SetErrorFromConnection();
        return false;
    }
    SetErrorText("");
    return true;
}

bool DataBaseHelper::GetTable(const char* sql) {
    return RunQuery(sql, nullptr);
}

bool DataBaseHelper::GetTable(const std::string& sql, const SqlParams& params) {
    return RunQuery(sql.c_str(), &params);
}

// The result table is created on first use, then cleared and reused. Statements run one after
// another and every row appends its cells to the shared buffer, with the column names of the first
// statement that yields a row stored ahead of the data. For example, two columns and three rows
// give eight offsets: the names at 0 and 1, then row r at 2+2r. A statement that yields no rows
// adds nothing, so an empty result has 0 columns and 0 rows.
bool DataBaseHelper::RunQuery(const char* sql, const SqlParams* params) {
    if (m_table)
        FreeTable();
    else
        m_table = std::make_unique<ResultTable>();
    SetErrorText("");
    if (!m_db)
        return false;

    ResultTable& table = *m_table;
    // Every failure empties the table, but statements that already ran keep their effects.
    auto fail = [&](const char* reason) {
        if (reason)
            SetErrorText(reason);
        else
            SetErrorFromConnection();
        FreeTable();
        return false;
    };

    const char* next = sql ? sql : "";
    bool first = true;
    while (*next) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), next, -1, &raw, &tail) != SQLITE_OK)
            return fail(nullptr);
        next = tail;
        SqliteStatement statement(raw);
        if (!statement)
            continue; // blanks or a comment
        if (params) {
            if (!first)
                return fail("a statement with parameters must be one single statement");
            if (BindParams(statement.get(), *params) != SQLITE_OK)
                return fail(nullptr);
        }
        first = false;
        const int columns = sqlite3_column_count(statement.get());
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (table.columns == 0) {
                table.columns = columns;
                for (int c = 0; c < columns; ++c) {
                    const char* name = sqlite3_column_name(statement.get(), c);
                    table.offsets.push_back(table.text.size());
                    table.text.append(name ? name : "").push_back('\0');
                }
            } else if (table.columns != columns) {
                return fail("sqlite3_get_table() called with two or more incompatible queries");
            }
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(statement.get(), c);
                // A null text is a NULL value unless the column type says otherwise, in which case
                // the conversion ran out of memory.
                if (!text) {
                    if (sqlite3_column_type(statement.get(), c) != SQLITE_NULL)
                        return fail(nullptr); // out of memory while converting
                    table.offsets.push_back(kNullCell);
                    continue;
                }
                // The bytes are copied before the next step, which may invalidate the pointer. The
                // added zero lets GetValue return a C string, which is read only up to its first
                // zero byte.
                table.offsets.push_back(table.text.size());
                table.text.append(reinterpret_cast<const char*>(text),
                                  sqlite3_column_bytes(statement.get(), c));
                table.text.push_back('\0');
            }
            ++table.rows;
        }
        if (rc != SQLITE_DONE)
            return fail(nullptr);
    }
    return true;
}

int DataBaseHelper::GetRowCount() const {
    return m_table ? m_table->rows : 0;
}

int DataBaseHelper::GetColumnCount() const {
    return m_table ? m_table->columns : 0;
}

// Returned pointers point into the table's buffer and stay valid only until the next query or
// FreeTable.
const char* DataBaseHelper::GetValueAt(int index) const {
    if (!m_table || index < 0 || static_cast<size_t>(index) >= m_table->offsets.size() ||
        m_table->offsets[index] == kNullCell)
        return nullptr;
    return m_table->text.data() + m_table->offsets[index];
}

const char* DataBaseHelper::GetValue(int row, int column) const {
    if (!m_table || row < 0 || row >= m_table->rows || column < 0 || column >= m_table->columns)
        return nullptr;
    // Data row 0 follows the row of names: with 11 columns, GetValue(0, 1) reads flat index 12.
    return GetValueAt((row + 1) * m_table->columns + column);
}

void DataBaseHelper::FreeTable() {
    if (!m_table)
        return;
    m_table->text.clear();
    m_table->offsets.clear();
    m_table->rows = 0;
    m_table->columns = 0;
}

bool DataBaseHelper::PrepareSelect(const char* table, const char* columns, const char* condition) {
    if (!m_db || !table || !columns)
        return false;
    // The three texts become part of the statement exactly as given; nothing is bound.
    std::string sql = std::string("SELECT ") + columns + " FROM " + table;
    if (condition)
        sql += std::string(" WHERE ") + condition;
    sqlite3_stmt* raw = nullptr;
    // A failed prepare keeps any statement already held, while a successful one replaces it.
    if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        SetErrorFromConnection();
        return false;
    }
    m_statement.reset(raw);
    return true;
}

// Null also comes back on a step error and for a row whose column 0 is NULL or an empty blob. The
// pointer holds only until the next step or Finalize.
const void* DataBaseHelper::StepBlob() {
    if (!m_statement || sqlite3_step(m_statement.get()) != SQLITE_ROW)
        return nullptr;
    return sqlite3_column_blob(m_statement.get(), 0);
}

void DataBaseHelper::Finalize() {
    m_statement.reset();
}

void DataBaseHelper::SetErrorText(const char* text) {
    m_errorText.assign(text ? text : "");
    if (m_errorText.size() > kMaxErrorBytes) {
        size_t cut = kMaxErrorBytes;
        // UTF-8 continuation bytes have the form 10xxxxxx. For example, in a 1100-byte text whose
        // three-byte character starts at byte 1022, byte 1023 is a continuation byte, so the cut
        // moves to 1022 and 1022 bytes remain.
        while (cut > 0 && (static_cast<unsigned char>(m_errorText[cut]) & 0xC0) == 0x80)
            --cut; // never leave half a character behind
        m_errorText.resize(cut);
    }
}

const char* DataBaseHelper::GetErrorText() const {
    return m_errorText.c_str();
}

// Reads the connection's latest result code, so it describes the last SQLite call made on that
// connection; a closed connection gives false.
bool DataBaseHelper::LastFailureWasLock() const {
    const int code = m_db ? sqlite3_errcode(m_db.get()) : SQLITE_OK;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void DataBaseHelper::SetErrorFromConnection() {
    SetErrorText(m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(SQLITE_MISUSE));
}
