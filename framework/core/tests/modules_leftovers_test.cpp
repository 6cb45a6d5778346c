/*
 * Covers three jobs of the native path code: keeping paths under keys in gDefaultPool, closing the
 * file monitor when the pool is saved with hooks, and answering where the contents folder is. The
 * tests share the global pool, file system and monitor that the ModulesTest fixture provides, and
 * build their paths below its root.
 */
#include "framework/core/tests/modules_test_support.h"
#include "framework/files/ffilesystemmonitor.h"
#include "framework/files/fnativefilesystem.h"

namespace {

using DefaultPaths = ModulesTest;

TEST_F(DefaultPaths, APathStoredUnderAKeyComesBack)
{
    FNPath stored((root + "/Samples/Grand Pianö.wav").c_str(), FPath::kFile);
    stored.storeDefaultPath("Last Import");
    const char* text = gDefaultPool->getString("Default Paths", "Last Import");
    ASSERT_NE(text, nullptr);

    FNPath loaded(FPath::kFile);
    ASSERT_TRUE(loaded.loadDefaultPath("Last Import"));
    EXPECT_TRUE(loaded == stored);
    EXPECT_STREQ(loaded.getName(), stored.getName());
    EXPECT_EQ(std::string(loaded.getNativePath().text()), root + "/Samples/Grand Pianö.wav");
    EXPECT_EQ(loaded.getKind(), FPath::kFile);

    FNPath folder((root + "/Samples").c_str(), FPath::kFolder);
    folder.storeDefaultPath("Folder");
    FNPath keepsKind(FPath::kFolder);
    ASSERT_TRUE(keepsKind.loadDefaultPath("Folder"));
    EXPECT_EQ(keepsKind.getKind(), FPath::kFolder);
    EXPECT_STREQ(keepsKind.getName(), "Samples");

    // A key that was never stored gives false and leaves the path as it was, so a caller can
    // preset a fallback.
    FNPath untouched((root + "/x").c_str(), FPath::kFile);
    EXPECT_FALSE(untouched.loadDefaultPath("Missing"));
    EXPECT_STREQ(untouched.getName(), "x");
    // An empty key stores nothing. The group still holds two values, "Last Import" and "Folder".
    stored.storeDefaultPath("");
    EXPECT_EQ(gDefaultPool->getDefaults("Default Paths", 0, false)->getValueCount(), 2);
}

TEST_F(DefaultPaths, SavingTheDefaultsWithHooksShutsTheMonitorDown)
{
    // The monitor has to exist at the start, or the null check after save(true) would prove
    // nothing.
    ASSERT_NE(FNMonitor::get(), nullptr);
    EXPECT_TRUE(gDefaultPool->save(false));
    EXPECT_NE(FNMonitor::get(), nullptr) << "no hooks, no shut-down";
    EXPECT_TRUE(gDefaultPool->save(true));
    EXPECT_EQ(FNMonitor::get(), nullptr);
    // No notices and no monitor afterwards.
    FNPath file((root + "/after.txt").c_str(), FPath::kFile);
    FStream* s = gFileSystem->openWrite(&file, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    gFileSystem->closeStream(s);
    EXPECT_EQ(FNMonitor::get(), nullptr);
}

TEST_F(DefaultPaths, TheContentsFolderIsTheRunningBundles)
{
    FNPath known(FPath::kFolder);
    ASSERT_TRUE(FNPath::getWellKnownPath(FNPath::kContentsFolder, known));
    EXPECT_EQ(std::string(known.getNativePath().text()), contents);
    // With an empty override the call still succeeds but yields an empty path, so success alone
    // does not mean there is a folder.
    platform::bundle::setContentsFolderOverride("");
    ASSERT_TRUE(FNPath::getWellKnownPath(FNPath::kContentsFolder, known));
    EXPECT_TRUE(known.getNativePath().isEmpty()) << "a test program runs from no bundle";
}

} // namespace
