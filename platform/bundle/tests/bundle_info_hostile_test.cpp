// Info files the program did not make: whatever stands in their place, reading
// one neither blocks nor reads without end.
#include "platform/bundle/bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::bundle::Bundle;

class BundleInfoHostile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-info-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bundle = root + "/Odd.bundle";
        std::filesystem::create_directories(bundle + "/Contents/Linux");
    }
    void TearDown() override
    {
        alarm(0);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root, bundle;
};

// A FIFO once blocked the reader for ever, a device read without end; each
// is taken as no Info at all. A watchdog ends the test program if one blocks.
TEST_F(BundleInfoHostile, AnInfoThatIsNoRegularFileIsIgnored)
{
    struct Case
    {
        const char* name;
        bool (*make)(const std::string& path);
    } cases[] = {
        { "fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; } },
        { "endless device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; } },
        { "folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; } },
    };
    const std::string info = bundle + "/Contents/Info";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make(info));
        auto b = Bundle::create(bundle);
        ASSERT_NE(b, nullptr);
        alarm(30);
        EXPECT_EQ(b->infoValue("Executable"), "");
        EXPECT_EQ(b->executablePath(), bundle + "/Contents/Linux/Odd.so");
        alarm(0);
        std::error_code ignored;
        std::filesystem::remove_all(info, ignored);
    }
}

// Only the first 64 KiB of an Info file are read: a key beyond is not seen.
TEST_F(BundleInfoHostile, OnlyTheStartOfAnOversizedInfoIsRead)
{
    {
        std::ofstream out(bundle + "/Contents/Info");
        out << "Executable = Early\n";
        out << std::string(70 * 1024, '#') << "\n";
        out << "Late = yes\n";
    }
    auto b = Bundle::create(bundle);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->infoValue("Executable"), "Early");
    EXPECT_EQ(b->infoValue("Late"), "");
}

} // namespace
