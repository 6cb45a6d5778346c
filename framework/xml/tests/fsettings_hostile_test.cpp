// Settings files under conditions the program does not control: other
// processes saving the same file, and things that are not files put where the
// settings file should be.
#include "framework/files/fnativefilesystem.h"
#include "platform/sys/tests/childwait.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class HostileSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char base[] = "/tmp/settingsHostileXXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        root = base;
        prefs = root + "/prefs";
        mkdir(prefs.c_str(), 0700);
        if (!gFileSystem)
            fileSystem = std::make_unique<FNFileSystem>();
        FNPath p(prefs.c_str(), FPath::kFolder);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, &p);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
    }
    void TearDown() override
    {
        alarm(0);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        fileSystem.reset();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (auto& e : std::filesystem::directory_iterator(prefs))
            found.push_back(e.path().filename().string());
        return found;
    }

    std::string root, prefs;
    std::unique_ptr<FNFileSystem> fileSystem;
};

constexpr int kSharedKeys = 300;

// Every key holds the writer's number: a whole file from one save.
bool saveAs(int writer)
{
    auto* list = new FAttributes;
    list->setIntAttribute("writer", writer);
    for (int k = 0; k < kSharedKeys; ++k)
        list->setIntAttribute(("key" + std::to_string(k)).c_str(), writer * 1000 + k);
    bool ok = saveSettingsAttributes("Shared", "Shared", *list, false);
    list->decRef();
    return ok;
}

// 0: a whole file; 1: no file or unreadable; 2: a file mixing saves.
int readShared()
{
    auto* list = new FAttributes;
    int result = 0;
    if (!loadSettingsAttributes("Shared", "Shared", *list)) {
        result = 1;
    } else {
        const int64_t writer = list->getInt64("writer");
        for (int k = 0; k < kSharedKeys && result == 0; ++k)
            if (list->getInt64(("key" + std::to_string(k)).c_str()) != writer * 1000 + k)
                result = 2;
    }
    list->decRef();
    return result;
}

// One writer of the test below, a process of its own: saves its number the
// times it is told into the folder it is told.
[[maybe_unused]] const bool gHostileSaverRole = childwait::registerRole(
    "HostileSettingsSaver",
    [] {
        const char* folder = getenv("BRISEL_HOSTILE_PREFS");
        const char* writer = getenv("BRISEL_HOSTILE_WRITER");
        const char* saves = getenv("BRISEL_HOSTILE_SAVES");
        ASSERT_TRUE(folder && writer && saves);
        std::unique_ptr<FNFileSystem> files;
        if (!gFileSystem)
            files = std::make_unique<FNFileSystem>();
        FNPath p(folder, FPath::kFolder);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, &p);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
        bool ok = true;
        for (int i = 0; i < atoi(saves); ++i)
            ok = saveAs(atoi(writer)) && ok;
        EXPECT_TRUE(ok) << "every save succeeds";
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, nullptr);
    },
    __FILE__, __LINE__);

// Two processes saving one settings file (the player started twice, a host
// loading the plug-in twice) once wrote into one temporary file and left
// damaged files; a reader beside them must only ever see whole files.
TEST_F(HostileSettings, TwoProcessesSavingOneFileLeaveAndShowOnlyWholeFiles)
{
    ASSERT_TRUE(saveAs(1));
    // BRISEL_SETTINGS_SAVES makes the long run (see the README).
    const char* saves = getenv("BRISEL_SETTINGS_SAVES");
    const int kSaves = saves && atoi(saves) > 0 ? atoi(saves) : 150;
    std::vector<pid_t> writers;
    for (int writer : { 1, 2 }) {
        childwait::Launch launch = childwait::again("HostileSettingsSaver");
        launch.set.push_back({ "BRISEL_HOSTILE_PREFS", prefs });
        launch.set.push_back({ "BRISEL_HOSTILE_WRITER", std::to_string(writer) });
        launch.set.push_back({ "BRISEL_HOSTILE_SAVES", std::to_string(kSaves) });
        launch.out = root + "/writer" + std::to_string(writer) + ".txt";
        const pid_t pid = childwait::spawn(launch);
        ASSERT_GT(pid, 0);
        writers.push_back(pid);
    }
    // Reads for as long as either writer saves (each starts a program first).
    int damaged = 0, missing = 0;
    std::vector<int> statuses(writers.size(), -1);
    size_t running = writers.size();
    const auto until = std::chrono::steady_clock::now() + childwait::kChildLimit;
    while (running > 0 && std::chrono::steady_clock::now() < until) {
        const int r = readShared();
        damaged += r == 2;
        missing += r == 1;
        for (size_t w = 0; w < writers.size(); ++w)
            if (statuses[w] < 0 && waitpid(writers[w], &statuses[w], WNOHANG) == writers[w])
                --running;
    }
    for (size_t w = 0; w < writers.size(); ++w) {
        if (statuses[w] < 0 && !childwait::waitFor(writers[w], statuses[w], "a settings writer", std::chrono::seconds(1)))
            continue;
        std::ifstream said(root + "/writer" + std::to_string(w + 1) + ".txt");
        EXPECT_EQ(childwait::exitCode(statuses[w]), 0) << said.rdbuf();
    }
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(readShared(), 0);
    EXPECT_EQ(names(), std::vector<std::string> { "Shared.xml" }) << "no temporary file is left";
}

struct NotAFile
{
    const char* name;
    void (*make)(const std::string& path);
};

// A FIFO, a device and a folder where the settings file belongs: each once
// blocked the reader for ever or read without end. A watchdog ends the test
// program if a read blocks.
TEST_F(HostileSettings, ThingsThatAreNotRegularFilesAreRefusedAtOnce)
{
    const NotAFile cases[] = {
        { "fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); } },
        { "endless device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); } },
        { "folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); } },
    };
    for (const NotAFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = prefs + "/Odd.xml";
        c.make(path);
        alarm(30);
        auto* list = new FAttributes;
        EXPECT_FALSE(loadSettingsAttributes("Odd", "Odd", *list));
        list->decRef();
        FNPath p(path.c_str(), FPath::kFile);
        int32_t error = 0;
        FStream* stream = gFileSystem->openRead(&p, kFileOpenRead, &error);
        EXPECT_EQ(stream, nullptr);
        EXPECT_NE(error, 0);
        if (stream)
            gFileSystem->closeStream(stream);
        stream = gFileSystem->openRead(&p, kFileOpenRead | kFileOpenRaw, &error);
        EXPECT_EQ(stream, nullptr);
        if (stream)
            gFileSystem->closeStream(stream);
        alarm(0);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

// Saving still replaces the file whole, under a unique name each time.
TEST_F(HostileSettings, ASaveReplacesTheFileAndLeavesNothingBeside)
{
    for (int writer : { 3, 4, 5 }) {
        ASSERT_TRUE(saveAs(writer));
        EXPECT_EQ(names(), std::vector<std::string> { "Shared.xml" });
        auto* list = new FAttributes;
        ASSERT_TRUE(loadSettingsAttributes("Shared", "Shared", *list));
        EXPECT_EQ(list->getInt64("writer"), writer);
        list->decRef();
    }
}

} // namespace
