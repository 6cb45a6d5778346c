// The browser's database damaged inside its pages, or held by another
// program, met by a scan: the scan never answers success over rows it did not
// keep. A damaged file is moved aside, made anew and filled by the same scan;
// a held one is left as it is and the user hears of it once.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"

#include "browser_scan_support.h"
#include "browser_sqlite_holder.h"
#include "browser_test_support.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using browsertest::ScanFixture;

constexpr int32_t kDamageFolders = 40;
constexpr int32_t kDamageFilesPerFolder = 8;
constexpr int64_t kDamageFiles = kDamageFolders * kDamageFilesPerFolder;

int64_t damagePageSize(const std::string& bytes)
{
    const int64_t size = (uint8_t(bytes[16]) << 8) | uint8_t(bytes[17]);
    return size == 1 ? 65536 : size;
}

std::string damageRead(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void damageWrite(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Every b-tree page header after the first page's, inverted.
void flipPageHeaders(const std::string& file)
{
    std::string bytes = damageRead(file);
    const int64_t page = damagePageSize(bytes);
    for (int64_t at = page; at + 8 <= int64_t(bytes.size()); at += page)
        for (int64_t i = 0; i < 8; ++i)
            bytes[size_t(at + i)] = char(~uint8_t(bytes[size_t(at + i)]));
    damageWrite(file, bytes);
}

void cutOneByte(const std::string& file)
{
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
}

void zeroMiddlePage(const std::string& file)
{
    std::string bytes = damageRead(file);
    const int64_t page = damagePageSize(bytes);
    const int64_t pages = int64_t(bytes.size()) / page;
    ASSERT_GE(pages, 3);
    const int64_t middle = pages / 2;
    std::fill(bytes.begin() + middle * page, bytes.begin() + (middle + 1) * page, '\0');
    damageWrite(file, bytes);
}

struct DamageCase
{
    const char* name;
    void (*damage)(const std::string& file);
    bool whileOpen; // the browser has the file open when it is damaged
};

class DamagedDatabase : public ScanFixture, public ::testing::WithParamInterface<DamageCase>
{
protected:
    void makeLibrary()
    {
        for (int32_t f = 0; f < kDamageFolders; ++f)
            for (int32_t i = 0; i < kDamageFilesPerFolder; ++i)
                tree.file("lib/folder" + std::to_string(f) + "/sample" + std::to_string(i) + ".wav", "RIFF");
    }
    // The file rows the browser reads now; -1 when they cannot be counted.
    int64_t fileRows()
    {
        AutoBrowseDB* db = AutoBrowseDB::instance();
        Sqlite::Query q(*db->getDatabase(), "select count(*) from files where folder=0", true);
        return q.step() ? q.columnInt64(0) : -1;
    }
    static int alertsSaying(const std::string& words)
    {
        int n = 0;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.what == platform::dialogs::script::Asked::What::Alert
                && a.alert.message.find(words) != std::string::npos)
                ++n;
        return n;
    }
};

TEST_P(DamagedDatabase, ARescanRebuildsTheFileAndFillsItAgain)
{
    const DamageCase& c = GetParam();
    makeLibrary();
    ASSERT_TRUE(scan(tree.path("lib")));
    ASSERT_EQ(fileRows(), kDamageFiles);
    if (!c.whileOpen)
        AutoBrowseDB::destroyInstance();
    c.damage(dbFile);
    platform::dialogs::script::reset();
    if (!c.whileOpen)
        AutoBrowseDB::setInstance(new AutoBrowseDB(dbFile));

    scan(tree.path("lib"));
    const int64_t rows = fileRows();
    const int told = alertsSaying("damaged");
    EXPECT_FALSE(!lastScanFailed && told == 0 && rows != kDamageFiles)
        << "a scan answered success over " << rows << " rows";
    EXPECT_EQ(rows, kDamageFiles);
    EXPECT_LE(told, 1) << "the user is told once";
    if (std::filesystem::exists(dbFile + ".broken")) {
        EXPECT_EQ(told, 1) << "a file moved aside is reported";
    }
    EXPECT_EQ(AutoBrowseDB::instance()->getDatabase()->check(), 0);
    EXPECT_FALSE(AutoBrowseDB::instance()->isDamaged());

    // The next scan finds a sound file and says nothing.
    platform::dialogs::script::reset();
    EXPECT_TRUE(scan(tree.path("lib")));
    EXPECT_FALSE(lastScanFailed);
    EXPECT_EQ(fileRows(), kDamageFiles);
    EXPECT_EQ(platform::dialogs::script::asked().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedDatabase,
    ::testing::Values(DamageCase { "PageHeadersFlippedWhileClosed", &flipPageHeaders, false },
        DamageCase { "PageHeadersFlippedWhileOpen", &flipPageHeaders, true },
        DamageCase { "OneByteCutWhileClosed", &cutOneByte, false },
        DamageCase { "OneByteCutWhileOpen", &cutOneByte, true },
        DamageCase { "MiddlePageZeroedWhileClosed", &zeroMiddlePage, false },
        DamageCase { "MiddlePageZeroedWhileOpen", &zeroMiddlePage, true }),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// The busy waits run on a test clock that each sleep moves on.
platform::sys::TestClock gHeldClock;

class HeldDatabaseScan : public ScanFixture
{
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        previousClock = platform::sys::setCurrentClock(&gHeldClock);
        previousSleeper = Sqlite::setSleeper([](int32_t) { gHeldClock.advanceMillis(250); });
        platform::dialogs::script::reset();
    }
    void TearDown() override
    {
        Sqlite::setSleeper(previousSleeper);
        platform::sys::setCurrentClock(previousClock);
        ScanFixture::TearDown();
    }
    platform::sys::Clock* previousClock = nullptr;
    Sqlite::Sleeper previousSleeper = nullptr;
};

// A scan while another program holds the file: the worker waits the
// database's few seconds once, writes nothing, and the scan answers failure;
// the user hears of it once. Once the file is free a scan fills it.
TEST_F(HeldDatabaseScan, AScanOfAHeldFileFailsAtOnceAndTheNextOneFillsIt)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    tree.file("lib/a/one.wav", "RIFF");
    browsertest::SqliteHolder holder(dbFile);
    ASSERT_GT(holder.pid, 0);
    ASSERT_TRUE(holder.send("BEGIN EXCLUSIVE;\n.print held\n"));
    ASSERT_TRUE(holder.waitFor("held"));

    const int64_t before = gHeldClock.nowMillis();
    scan(tree.path("lib"));
    const int64_t waited = gHeldClock.nowMillis() - before;
    EXPECT_TRUE(lastScanFailed);
    EXPECT_LE(waited, Sqlite::kBusyCapMillis + 1000) << "one wait for the whole scan";
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].alert.message.find("in use"), std::string::npos) << asked[0].alert.message;
    scan(tree.path("lib"));
    EXPECT_EQ(platform::dialogs::script::asked().size(), 1u) << "told once while it stays held";

    holder.send("COMMIT;\n.quit\n");
    holder.waitFor("never");
    EXPECT_TRUE(scan(tree.path("lib")));
    EXPECT_FALSE(lastScanFailed);
    EXPECT_GT(AutoBrowseDB::instance()->idOfText(tree.path("lib/a/one.wav")), 0);
}

} // namespace
