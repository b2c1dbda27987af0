/*
 * Tests DataBaseHelper, the wrapper over an SQLite file: opening, running statements, the flat
 * result table of a query, error texts, bound parameters and blob statements. Each test opens a
 * file in its own test folder and drives it through the helper. Where the stored data matters, the
 * test closes the helper and reads the file back with the sqlite3 command-line program, so the
 * check does not rest on the helper's own reading. Across the tests, GetErrorText holds the last
 * failure's text, a successful Exec leaves it empty, and a failed GetTable leaves no rows or
 * columns.
 */
#include "core/database/DataBaseHelper.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace {

// Path of a database file inside a test folder, named "t.db" unless another name is given.
std::string DbFile(const QString& folder, const char* name = "t.db") {
    return (folder + QLatin1Char('/') + QLatin1String(name)).toStdString();
}

} // namespace

// A default-constructed helper answers with zero counts, null cells and an empty error text, and
// FreeTable and Close do nothing harmful before anything was opened.
TEST(DataBaseHelper, ClosedObjectHoldsNothingAndRunsNothing) {
    DataBaseHelper db;
    EXPECT_EQ(db.GetRowCount(), 0);
    EXPECT_EQ(db.GetColumnCount(), 0);
    EXPECT_EQ(db.GetValue(0, 0), nullptr);
    EXPECT_EQ(db.GetValueAt(0), nullptr);
    EXPECT_STREQ(db.GetErrorText(), "");
    db.FreeTable();
    db.Close();
    EXPECT_FALSE(db.IsOpen());

    // A failed open leaves its reason for the next statement to report; a query clears it.
    EXPECT_FALSE(db.Open((MakeTestFolder("helper-closed") + "/missing/t.db").toUtf8().constData()));
    EXPECT_STREQ(db.GetErrorText(), "unable to open database file");
    EXPECT_FALSE(db.Exec("SELECT 1"));
    // Exec on the unopened helper fails and keeps the open's message, while GetTable fails too but
    // leaves the text empty.
    EXPECT_STREQ(db.GetErrorText(), "unable to open database file");
    EXPECT_FALSE(db.GetTable("SELECT 1"));
    EXPECT_STREQ(db.GetErrorText(), "");
    // With no select prepared, StepBlob returns null.
    EXPECT_FALSE(db.StepBlob());
}

TEST(DataBaseHelper, OpenCreatesAMissingFileInAnExistingFolder) {
    const QString folder = MakeTestFolder("helper-open");
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(DbFile(folder).c_str()));
    EXPECT_TRUE(QFileInfo::exists(folder + "/t.db"));
    // An empty statement counts as success.
    EXPECT_TRUE(db.Exec(""));
    // Opening an empty path fails and leaves the helper closed, although a database was open just
    // before.
    EXPECT_FALSE(db.Open(""));
    EXPECT_FALSE(db.IsOpen());
}

// Exec runs the script one statement at a time, and the earlier statements stay in effect: the
// table and row 1 remain, the insert into nope fails, and row 3 is never run, so after the later
// insert the file holds "1,4".
TEST(DataBaseHelper, ExecRunsStatementsInOrderAndStopsAtTheFirstFailure) {
    const QString folder = MakeTestFolder("helper-exec");
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(DbFile(folder).c_str()));
    EXPECT_FALSE(db.Exec("CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO nope VALUES(2); "
                         "INSERT INTO t VALUES(3)"));
    EXPECT_STREQ(db.GetErrorText(), "no such table: nope");
    ASSERT_TRUE(db.GetTable("SELECT a FROM t"));
    EXPECT_EQ(db.GetRowCount(), 1);
    EXPECT_STREQ(db.GetValue(0, 0), "1");
    EXPECT_TRUE(db.Exec("INSERT INTO t VALUES(4)"));
    EXPECT_STREQ(db.GetErrorText(), "");
    db.Close();
    EXPECT_EQ(SqliteCli(folder + "/t.db", "SELECT group_concat(a) FROM t;"), "1,4");
}

// GetTable's result is one flat array, with the column names first and then the rows. With two
// columns, GetValueAt(0) and GetValueAt(1) are the names and GetValueAt(3) is row 0, column 1,
// while GetValue(row, col) skips the name row. NULL cells and any row or column outside the result
// give nullptr.
TEST(DataBaseHelper, QueryResultLayout) {
    const QString folder = MakeTestFolder("helper-table");
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(DbFile(folder).c_str()));
    ASSERT_TRUE(
        db.Exec("CREATE TABLE t(a, b); INSERT INTO t VALUES(1, 'x'); INSERT INTO t VALUES(NULL, '中文')"));

    ASSERT_TRUE(db.GetTable("SELECT a, b FROM t"));
    EXPECT_EQ(db.GetRowCount(), 2);
    EXPECT_EQ(db.GetColumnCount(), 2);
    EXPECT_STREQ(db.GetValueAt(0), "a");
    EXPECT_STREQ(db.GetValueAt(1), "b");
    EXPECT_STREQ(db.GetValue(0, 0), "1");
    EXPECT_STREQ(db.GetValueAt(3), "x");
    EXPECT_EQ(db.GetValue(1, 0), nullptr); // NULL
    EXPECT_STREQ(db.GetValue(1, 1), "中文");
    EXPECT_EQ(db.GetValue(2, 0), nullptr);
    EXPECT_EQ(db.GetValue(0, 2), nullptr);
    EXPECT_EQ(db.GetValue(-1, 0), nullptr);

    // A query without rows reports zero columns as well as zero rows.
    ASSERT_TRUE(db.GetTable("SELECT a FROM t WHERE a = 99"));
    EXPECT_EQ(db.GetRowCount(), 0);
    EXPECT_EQ(db.GetColumnCount(), 0);

    // Several queries give one table when their columns agree; a failure leaves no table.
    ASSERT_TRUE(db.GetTable("SELECT 1; SELECT 2"));
    EXPECT_EQ(db.GetRowCount(), 2);
    // The second query's two columns do not match the first's one, so the whole call fails and the
    // first query's row is dropped too.
    EXPECT_FALSE(db.GetTable("SELECT 1; SELECT 1, 2"));
    EXPECT_EQ(db.GetRowCount(), 0);
    EXPECT_FALSE(db.GetTable("SELECT * FROM nope"));
    EXPECT_STREQ(db.GetErrorText(), "no such table: nope");
    EXPECT_EQ(db.GetColumnCount(), 0);
}

TEST(DataBaseHelper, LongErrorTextsAreCutToWholeCharacters) {
    const QString folder = MakeTestFolder("helper-error");
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(DbFile(folder).c_str()));
    struct Case {
        std::string name;
        size_t expected;
    };
    // "no such table: x" is 16 bytes and each Chinese character 3, so byte 1023 is mid-character.
    std::string chinese = "x";
    for (int i = 0; i < 700; ++i)
        chinese += "表";
    // The error text is capped at 1023 bytes. The ASCII name fills the cap exactly. With the
    // Chinese name, "no such table: x" takes 16 bytes and 335 characters take 1005 more, which
    // makes 1021; the 2 bytes left cannot hold a 336th character, so the text stops at 1021.
    const Case cases[] = {{std::string(2000, 'x'), 1023}, {chinese, 16 + 3 * 335}};
    for (const Case& c : cases) {
        EXPECT_FALSE(db.Exec(("SELECT * FROM " + c.name).c_str()));
        const std::string text = db.GetErrorText();
        EXPECT_EQ(text.size(), c.expected);
        EXPECT_EQ(text.rfind("no such table: ", 0), 0u);
        // Going through Qt's decoder and back changes invalid UTF-8, so equal bytes show that the
        // cut fell on a character boundary.
        EXPECT_TRUE(QString::fromUtf8(text.c_str()).toUtf8() == QByteArray(text.c_str()))
            << "cut mid-character";
    }
}

// The ? placeholders take SqlParam values, so the quote-and-comment text is stored and matched as
// plain data, and the integer comes back as the text "-7".
TEST(DataBaseHelper, BoundValuesStayValues) {
    const QString folder = MakeTestFolder("helper-bound");
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(DbFile(folder).c_str()));
    ASSERT_TRUE(db.Exec("CREATE TABLE t(a, n)"));
    const std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(db.Exec(std::string("INSERT INTO t VALUES(?, ?)"), {SqlParam(hostile), SqlParam(-7LL)}));
    ASSERT_TRUE(db.GetTable(std::string("SELECT a, n FROM t WHERE a = ?"), {SqlParam(hostile)}));
    ASSERT_EQ(db.GetRowCount(), 1);
    EXPECT_EQ(std::string(db.GetValue(0, 0)), hostile);
    EXPECT_STREQ(db.GetValue(0, 1), "-7");
    // Parameters belong to one statement: a second one is refused, not run.
    EXPECT_FALSE(db.Exec(std::string("INSERT INTO t VALUES(?, 1); DROP TABLE t"), {SqlParam(hostile)}));
    EXPECT_FALSE(db.GetTable(std::string("SELECT ?; DROP TABLE t"), {SqlParam(hostile)}));
    db.Close();
    // The one remaining row shows that neither DROP ran and that the refused calls inserted
    // nothing.
    EXPECT_EQ(SqliteCli(folder + "/t.db", "SELECT count(*) FROM t;"), "1");
}

// ExecWithBlob binds the bytes, zero byte included, to the statement's placeholder.
// PrepareSelect(table, column, condition) opens a select that StepBlob walks one row per call.
// With a null condition the one stored row comes back, and null follows after the last row and
// after Finalize.
TEST(DataBaseHelper, BlobStatementAndPreparedSelect) {
    const QString folder = MakeTestFolder("helper-blob");
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(DbFile(folder).c_str()));
    ASSERT_TRUE(db.Exec("CREATE TABLE t(b BLOB)"));
    const char bytes[] = {'\0', '\x01', '\xff', 'z'};
    ASSERT_TRUE(db.ExecWithBlob("INSERT INTO t VALUES(?)", bytes, sizeof bytes));
    EXPECT_FALSE(db.ExecWithBlob("INSERT INTO nope VALUES(?)", bytes, sizeof bytes));

    ASSERT_TRUE(db.PrepareSelect("t", "b", nullptr));
    const void* blob = db.StepBlob();
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(QByteArray(static_cast<const char*>(blob), sizeof bytes), QByteArray(bytes, sizeof bytes));
    EXPECT_EQ(db.StepBlob(), nullptr);
    EXPECT_FALSE(db.PrepareSelect("nope", "b", "1"));
    db.Finalize();
    EXPECT_EQ(db.StepBlob(), nullptr);
    db.Close();
    // hex() in the command-line program shows that all four bytes were written, the leading zero
    // byte included, which would end a C string.
    EXPECT_EQ(SqliteCli(folder + "/t.db", "SELECT hex(b) FROM t;"), "0001FF7A");
}
