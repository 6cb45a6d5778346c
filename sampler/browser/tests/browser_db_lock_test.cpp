// The browser's database held by another program (the sqlite3 tool in an
// exclusive transaction) while the browser opens it: one wait of a few
// seconds, no schema made over the file, the user told once, and the file
// taken into use as soon as the other program lets go.
#include "sampler/browser/autobrowsedb.h"

#include "browser_sqlite_holder.h"
#include "browser_test_support.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using browsertest::TempTree;

platform::sys::TestClock gLockClock;

class LockedDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registries.onlyTestTypes();
        file = tree.path("autobrowse2.db");
        {
            AutoBrowseDB db(file);
            add(db, "/A/B/c.wav");
        }
        previousClock = platform::sys::setCurrentClock(&gLockClock);
        // Each wait moves the test clock on; no real time passes.
        previousSleeper = Sqlite::setSleeper([](int32_t) { gLockClock.advanceMillis(250); });
        platform::dialogs::script::reset();
    }
    void TearDown() override
    {
        Sqlite::setSleeper(previousSleeper);
        platform::sys::setCurrentClock(previousClock);
    }
    static void add(AutoBrowseDB& db, const char* text)
    {
        FPath* p = pathFromText(text, false);
        std::string parent = text;
        parent.erase(parent.find_last_of('/'));
        FPath* folder = pathFromText(parent.c_str(), true);
        FolderStack stack(folder);
        db.addFile(p, -1, stack);
        folder->decRef();
        p->decRef();
    }
    std::string fileTypeRows() { return browsertest::sqliteTool(file, "select count(*) from fileTypes;"); }
    static int alertsSaying(const std::string& words)
    {
        int n = 0;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.alert.message.find(words) != std::string::npos)
                ++n;
        return n;
    }

    browsertest::RegistryGuard registries;
    TempTree tree;
    std::string file;
    platform::sys::Clock* previousClock = nullptr;
    Sqlite::Sleeper previousSleeper = nullptr;
};

TEST_F(LockedDatabase, OpeningWaitsOnceMakesNoSchemaAndSaysSo)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    ASSERT_EQ(fileTypeRows(), "11\n");
    browsertest::SqliteHolder holder(file);
    ASSERT_GT(holder.pid, 0);
    ASSERT_TRUE(holder.send("BEGIN EXCLUSIVE;\n.print held\n"));
    ASSERT_TRUE(holder.waitFor("held"));

    const auto realStart = std::chrono::steady_clock::now();
    const int64_t before = gLockClock.nowMillis();
    auto db = std::make_unique<AutoBrowseDB>(file);
    const int64_t waited = gLockClock.nowMillis() - before;
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(10));
    EXPECT_LE(waited, Sqlite::kBusyCapMillis + 1000) << "one wait for the whole opening";
    EXPECT_LT(waited, 10000);
    EXPECT_TRUE(db->isInUse());
    EXPECT_FALSE(db->isReady());
    EXPECT_EQ(alertsSaying("in use"), 1);

    // Held still: every use tries once, waits no more and tells no more.
    const int64_t again = gLockClock.nowMillis();
    add(*db, "/A/B/d.wav");
    EXPECT_EQ(db->idOfText("/A/B/c.wav"), 0);
    db->settle();
    EXPECT_EQ(gLockClock.nowMillis(), again);
    EXPECT_EQ(alertsSaying("in use"), 1);

    holder.send("COMMIT;\n.quit\n");
    holder.waitFor("never");
    EXPECT_EQ(fileTypeRows(), "11\n") << "no second set of file types";
    db->settle();
    EXPECT_TRUE(db->isReady());
    EXPECT_FALSE(db->isInUse());
    EXPECT_EQ(db->codeForExtension("wav"), 16);
    EXPECT_GT(db->idOfText("/A/B/c.wav"), 0);
    add(*db, "/A/B/e.wav");
    EXPECT_GT(db->idOfText("/A/B/e.wav"), 0);
    EXPECT_EQ(fileTypeRows(), "11\n");
    EXPECT_EQ(platform::dialogs::script::asked().size(), 1u);
}

// Held while open: a write waits the few seconds once; later writes fail at
// once until the file is free, and then go through again.
TEST_F(LockedDatabase, AFileHeldLaterCostsOneWaitAndComesBack)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    AutoBrowseDB db(file);
    ASSERT_TRUE(db.isReady());
    browsertest::SqliteHolder holder(file);
    ASSERT_GT(holder.pid, 0);
    ASSERT_TRUE(holder.send("BEGIN EXCLUSIVE;\n.print held\n"));
    ASSERT_TRUE(holder.waitFor("held"));
    const int64_t before = gLockClock.nowMillis();
    for (const char* f : { "/X/1.wav", "/X/2.wav", "/X/3.wav", "/X/4.wav" })
        add(db, f);
    EXPECT_LE(gLockClock.nowMillis() - before, Sqlite::kBusyCapMillis + 1000);
    EXPECT_TRUE(db.isInUse());
    db.settle();
    EXPECT_EQ(alertsSaying("in use"), 1);
    holder.send("COMMIT;\n.quit\n");
    holder.waitFor("never");
    add(db, "/X/5.wav");
    EXPECT_GT(db.idOfText("/X/5.wav"), 0);
    EXPECT_FALSE(db.isInUse());
    EXPECT_EQ(fileTypeRows(), "11\n");
}

} // namespace
