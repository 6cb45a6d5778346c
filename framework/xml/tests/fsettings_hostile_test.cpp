// Settings files under conditions the program does not control: other
// processes saving the same file, and things that are not files put where the
// settings file should be.
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kSaves; ++i)
                ok = saveAs(writer) && ok;
            _exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    int damaged = 0, missing = 0;
    for (int i = 0; i < 2 * kSaves; ++i) {
        const int r = readShared();
        damaged += r == 2;
        missing += r == 1;
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save succeeds";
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
