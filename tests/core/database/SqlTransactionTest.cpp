/*
 * Exercises CSqlTransaction on a test SQLite file: an inner transaction dropped without commit, a
 * failing statement inside an outer transaction, an explicit rollback and a Commit without Begin.
 * The table is then read back through SqliteCli.
 */
#include "core/database/SqlTransaction.h"

#include "core/database/DataBaseHelper.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(SqlTransaction, CommitsAllOrRollsBackAllAndNests) {
    const QString path = MakeTestFolder("transaction") + "/t.db";
    DataBaseHelper db;
    ASSERT_TRUE(db.Open(path.toUtf8().constData()));
    ASSERT_TRUE(db.Exec("CREATE TABLE t(a)"));
    {
        CSqlTransaction outer(db);
        ASSERT_TRUE(outer.Begin());
        ASSERT_TRUE(db.Exec("INSERT INTO t VALUES(1)"));
        {
            CSqlTransaction inner(db);
            ASSERT_TRUE(inner.Begin());
            ASSERT_TRUE(db.Exec("INSERT INTO t VALUES(2)"));
        } // inner left without commit: row 2 goes, row 1 stays
        // A failed statement does not spoil the outer transaction, whose commit still succeeds.
        EXPECT_FALSE(db.Exec("INSERT INTO nope VALUES(3)"));
        EXPECT_TRUE(outer.Commit());
    }
    {
        CSqlTransaction dropped(db);
        ASSERT_TRUE(dropped.Begin());
        ASSERT_TRUE(db.Exec("INSERT INTO t VALUES(4)"));
        EXPECT_FALSE(db.Exec("INSERT INTO nope VALUES(5)"));
        dropped.Rollback();
        EXPECT_STREQ(db.GetErrorText(), "no such table: nope"); // the failure stays reportable
    }
    CSqlTransaction closed(db);
    EXPECT_FALSE(closed.Commit());
    db.Close();
    // Row 2 went with the inner scope and row 4 with the explicit rollback, so only 1 remains.
    EXPECT_EQ(SqliteCli(path, "SELECT group_concat(a) FROM t;"), "1");
}
