/*
 * Runs Sqlite::Database, Query and Transaction against real database files in a temporary folder
 * that goes away with its test. SetUp leaves one table with one row, and the tests then open a
 * Database of their own on that file. Two tests let the sqlite3 tool hold an exclusive lock from a
 * second process, so that a query has to go through its retry wait. They swap the sleeper, and one
 * also swaps the current clock; both stay in force until put back, which is why the old values are
 * kept and restored.
 */
#include "sampler/browser/sqlite.h"

#include "browser_test_support.h"
#include "platform/sys/clock.h"

#include "browser_sqlite_holder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using browsertest::SqliteHolder;
using browsertest::TempTree;

class SqliteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = tree.path("t.db");
        Sqlite::Database d(db);
        ASSERT_TRUE(d.execute("create table t (a INTEGER, b TEXT)"));
        ASSERT_TRUE(d.execute("insert into t values (1, 'one')"));
    }
    TempTree tree;
    std::string db;
};

TEST_F(SqliteTest, QueriesOpenAndCloseTheirOwnConnections)
{
    Sqlite::Database d(db);
    {
        // The connection belongs to the query's scope: it counts as open while q lives, and the
        // count is back at 0 once the block ends.
        Sqlite::Query q(d, "select b from t where a=?", true);
        EXPECT_EQ(d.getOpenConnections(), 1);
        q.bindInt(1, 1);
        ASSERT_TRUE(q.step());
        EXPECT_STREQ(q.columnText(0), "one");
        EXPECT_FALSE(q.step());
    }
    EXPECT_EQ(d.getOpenConnections(), 0);
    EXPECT_TRUE(d.tableExists("t"));
    EXPECT_FALSE(d.tableExists("x"));
}

TEST_F(SqliteTest, BoundTextIsDataNeverSql)
{
    Sqlite::Database d(db);
    const char* hostile = "x'); drop table t; --";
    Sqlite::Query insert(d, "insert into t values (2, ?)", false);
    insert.bindText(1, hostile);
    EXPECT_TRUE(insert.executeInTransaction());
    Sqlite::Query q(d, "select a from t where b=?", true);
    q.bindText(1, hostile);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.columnInt(0), 2);
    EXPECT_TRUE(d.tableExists("t"));
}

TEST_F(SqliteTest, NullTextBindsTheEmptyTextNotNull)
{
    Sqlite::Database d(db);
    // The two rows tell the cases apart. A bound NULL would make b=? true for no row at all, while
    // the empty text matches row 3 and leaves out row 4, whose b is NULL.
    ASSERT_TRUE(d.execute("insert into t values (3, ''); insert into t values (4, NULL)"));
    Sqlite::Query q(d, "select a from t where b=?", true);
    q.bindText(1, nullptr);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.columnInt(0), 3);
    EXPECT_FALSE(q.step());
}

TEST_F(SqliteTest, ATransactionLeftByAnExceptionRollsBack)
{
    Sqlite::Database d(db);
    try {
        Sqlite::Query q(d, "insert into t values (9, 'nine')", false);
        Sqlite::Transaction t(q);
        ASSERT_TRUE(t.isOpen());
        q.step();
        // Unwinding destroys t before q, so the transaction ends while its query still exists.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    {
        Sqlite::Query q(d, "insert into t values (10, 'ten')", false);
        Sqlite::Transaction t(q);
        q.step();
    }
    // SetUp's row has a=1, so the filter sees just 9 and 10, and a count of 1 means that 9 was
    // rolled back.
    Sqlite::Query count(d, "select count(*) from t where a>=9", true);
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 1) << "only the scope that ended normally committed";
}

TEST_F(SqliteTest, NoFileNoHandleAndEveryOperationAnswersEmpty)
{
    // SQLite creates a missing file but not the folders above it, so this open has to fail.
    Sqlite::Database d(tree.path("missing/folder/x.db"));
    Sqlite::Connection c = d.open();
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(d.getOpenConnections(), 0);
    Sqlite::Query q(d, "select 1", true);
    EXPECT_FALSE(q.isValid());
    EXPECT_FALSE(q.step());
    EXPECT_EQ(q.columnInt(0), 0);
    EXPECT_STREQ(q.columnText(0), "");
    EXPECT_FALSE(d.execute("create table x (a)"));
}

TEST(SqliteLike, EscapingMakesWildcardsPlainCharacters)
{
    EXPECT_EQ(Sqlite::likeEscape("/x/a_b%c\\d"), "/x/a\\_b\\%c\\\\d");
    TempTree tree;
    Sqlite::Database d(tree.path("l.db"));
    ASSERT_TRUE(d.execute("create table p (path TEXT)"));
    // Unescaped, the prefix /x/a_b/ would also match /x/aXb/f, and /x/50%/ would match /x/500/f.
    // The upper-case row is there because SQLite's LIKE ignores ASCII case by default.
    for (const char* p : { "/x/a_b/f", "/x/aXb/f", "/X/A_B/f", "/x/50%/f", "/x/500/f" }) {
        Sqlite::Query q(d, "insert into p values (?)", false);
        q.bindText(1, p);
        ASSERT_TRUE(q.executeInTransaction());
    }
    struct Case { const char* prefix; const char* only; };
    for (const Case& c : { Case { "/x/a_b/", "/x/a_b/f" }, Case { "/x/50%/", "/x/50%/f" } }) {
        Sqlite::Query q(d, "select path from p where path like ? escape '\\'", true);
        // The last % is added after the escaping, so it alone stays a wildcard.
        q.bindText(1, Sqlite::likeEscape(c.prefix) + "%");
        ASSERT_TRUE(q.step()) << c.prefix;
        EXPECT_STREQ(q.columnText(0), c.only);
        EXPECT_FALSE(q.step()) << c.prefix << " matched more than itself";
    }
}

// The lock held by the sqlite3 tool: the query waits, retrying, and gets its
// row once the tool commits. The test feeds the release itself from the
// wait's sleep, so no timing decides the outcome.
SqliteHolder* gSqliteHolder = nullptr;
int gSqliteSleeps = 0;

TEST_F(SqliteTest, AQueryWaitsForAnExclusiveLockAndReadsAfterTheRelease)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    SqliteHolder holder(db);
    ASSERT_GT(holder.pid, 0);
    ASSERT_TRUE(holder.send("BEGIN EXCLUSIVE;\ninsert into t values (5, 'five');\n.print held\n"));
    ASSERT_TRUE(holder.waitFor("held"));
    gSqliteHolder = &holder;
    gSqliteSleeps = 0;
    // The lambda captures nothing and reaches the holder and the counter through the globals.
    Sqlite::Sleeper old = Sqlite::setSleeper([](int32_t ms) {
        // Four waits pass with the lock still held. In the fifth the tool commits, and reading up
        // to "released" makes sure the lock is gone before the query tries again.
        if (++gSqliteSleeps == 5) {
            gSqliteHolder->send("COMMIT;\n.print released\n");
            gSqliteHolder->waitFor("released");
        }
        platform::sys::sleepMillis(ms);
    });
    Sqlite::Database d(db);
    {
        Sqlite::Query q(d, "select b from t where a=5", true);
        Sqlite::Transaction t(q);
        ASSERT_TRUE(q.step());
        EXPECT_STREQ(q.columnText(0), "five");
    }
    Sqlite::setSleeper(old);
    EXPECT_GE(gSqliteSleeps, 5);
    holder.send(".quit\n");
}

TEST_F(SqliteTest, ALockHeldPastTheCapAnswersFalse)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    SqliteHolder holder(db);
    ASSERT_GT(holder.pid, 0);
    ASSERT_TRUE(holder.send("BEGIN EXCLUSIVE;\ninsert into t values (6, 'six');\n.print held\n"));
    ASSERT_TRUE(holder.waitFor("held"));
    // Static, so that the lambda below can move it without a capture.
    static platform::sys::TestClock clock;
    platform::sys::Clock* previous = platform::sys::setCurrentClock(&clock);
    // Each wait moves the virtual clock on; no real time passes.
    Sqlite::Sleeper old = Sqlite::setSleeper([](int32_t) { clock.advanceMillis(250); });
    Sqlite::Database d(db);
    // The results outlive the query's scope, so the sleeper and the clock are put back before
    // anything is judged.
    bool got;
    int64_t waited;
    {
        int64_t before = clock.nowMillis();
        Sqlite::Query q(d, "select b from t where a=1", true);
        got = q.step();
        waited = clock.nowMillis() - before;
    }
    Sqlite::setSleeper(old);
    platform::sys::setCurrentClock(previous);
    EXPECT_FALSE(got);
    EXPECT_GE(waited, Sqlite::kBusyCapMillis);
    // The clock moves 250 ms per wait, so the margin of 2000 ms is eight waits past the cap.
    EXPECT_LT(waited, Sqlite::kBusyCapMillis + 2000);
    holder.send("COMMIT;\n.quit\n");
}

} // namespace
