// Folders made for settings are closed to other users.
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/tests/files_test_support.h"
#include "platform/fs/folders.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

using NativePathPrivateFolders = FilesTestFolder;

unsigned modeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 01000u;
}

// Sub-folders of the preferences folder, and a preferences folder named by
// the program that does not exist yet, are made 0700 like the platform's own
// preferences folder, not 0755; other well-known folders keep the usual mode.
TEST_F(NativePathPrivateFolders, FoldersMadeInThePreferencesFolderAreTheUsersAlone)
{
    std::unique_ptr<FNFileSystem> own;
    if (!gFileSystem)
        own = std::make_unique<FNFileSystem>();
    const mode_t previous = umask(022);
    platform::fs::setApplicationName("BriselPrivateTest");

    FNPath sub("f", FNPath::kPreferencesFolder, 0);
    ASSERT_TRUE(sub.setWellKnownFolder(FNPath::kPreferencesFolder, "Made", true));
    EXPECT_EQ(modeOf(home + "/.config/BriselPrivateTest"), 0700u);
    EXPECT_EQ(modeOf(home + "/.config/BriselPrivateTest/Made"), 0700u);

    const std::string named = root + "/named/prefs";
    FNPath namedPrefs(named.c_str(), FPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kPreferencesFolder, &namedPrefs);
    FNPath inNamed("g", FNPath::kPreferencesFolder, 0);
    EXPECT_TRUE(inNamed.setWellKnownFolder(FNPath::kPreferencesFolder, "Deeper", true));
    FNPath::setWellKnownPath(FNPath::kPreferencesFolder, nullptr);
    EXPECT_EQ(modeOf(named), 0700u);
    EXPECT_EQ(modeOf(named + "/Deeper"), 0700u);

    FNPath data("h", FNPath::kExtraFolder, 0);
    const std::string extra = root + "/extra";
    FNPath extraFolder(extra.c_str(), FPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kExtraFolder, &extraFolder);
    EXPECT_TRUE(data.setWellKnownFolder(FNPath::kExtraFolder, "Shared", true));
    FNPath::setWellKnownPath(FNPath::kExtraFolder, nullptr);
    EXPECT_EQ(modeOf(extra + "/Shared"), 0755u);
    umask(previous);
}

} // namespace
