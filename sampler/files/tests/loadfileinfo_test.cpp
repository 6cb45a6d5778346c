#include "files_testsupport.h"

#include "sampler/files/loadfileinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of many samples, as a bank's: files, a link to one, a link to
// nothing and a folder, and names that are not there.
class LoadFileInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        for (int i = 0; i < 20; ++i)
            filesWriteBytes(folder.file("sample" + std::to_string(i) + ".wav"), { 1, 2, 3 });
        fs::create_symlink(folder.file("sample0.wav"), folder.file("linked.wav"));
        fs::create_symlink(folder.file("gone.wav"), folder.file("dangling.wav"));
        fs::create_directory(folder.file("sub"));
    }
    static bool systemSays(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }
    FilesTempFolder folder;
};

} // namespace

// Asked about often enough, the folder answers from one listing: each name
// as lstat finds it, links (even to nothing) and folders included.
TEST_F(LoadFileInfo, AFolderListedOnceAnswersAsTheSystemDoes)
{
    const std::string names[] = { "sample0.wav", "sample7.wav", "sample19.wav", "sample20.wav", "linked.wav",
                                  "dangling.wav", "gone.wav", "sub", "SAMPLE0.WAV", "sample0.wa", "." };
    const VstLoadFileInfo::Scope scope;
    for (int round = 0; round < 3; ++round)
        for (const std::string& name : names)
            EXPECT_EQ(VstLoadFileInfo::exists(folder.file(name).c_str()), systemSays(folder.file(name))) << name;
    EXPECT_FALSE(VstLoadFileInfo::exists(folder.file("sub/none.wav").c_str()));
    EXPECT_FALSE(VstLoadFileInfo::exists(""));
}

// What a scope learnt stays for its life; the next scope, or a question
// outside any, sees the folder as it is now.
TEST_F(LoadFileInfo, AScopeKeepsWhatItLearntAndTheNextOneLooksAgain)
{
    const std::string removed = folder.file("sample3.wav");
    const std::string added = folder.file("late.wav");
    {
        const VstLoadFileInfo::Scope scope;
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(VstLoadFileInfo::exists(folder.file("sample" + std::to_string(i) + ".wav").c_str()));
        EXPECT_FALSE(VstLoadFileInfo::exists(added.c_str()));
        struct stat st;
        ASSERT_TRUE(VstLoadFileInfo::look(removed.c_str(), st, true));
        fs::remove(removed);
        filesWriteBytes(added, { 1 });
        EXPECT_TRUE(VstLoadFileInfo::exists(removed.c_str()));
        EXPECT_TRUE(VstLoadFileInfo::look(removed.c_str(), st, true));
        EXPECT_FALSE(VstLoadFileInfo::exists(added.c_str()));
    }
    EXPECT_FALSE(VstLoadFileInfo::exists(removed.c_str()));
    EXPECT_TRUE(VstLoadFileInfo::exists(added.c_str()));
    const VstLoadFileInfo::Scope next;
    struct stat st;
    EXPECT_FALSE(VstLoadFileInfo::look(removed.c_str(), st, false));
    EXPECT_TRUE(VstLoadFileInfo::exists(added.c_str()));
}

// Followed, a link answers for what it names; a link to nothing names nothing.
TEST_F(LoadFileInfo, AFollowedLookAnswersForTheLinksTarget)
{
    const VstLoadFileInfo::Scope scope;
    struct stat link {}, target {};
    ASSERT_TRUE(VstLoadFileInfo::look(folder.file("linked.wav").c_str(), link, false));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_TRUE(VstLoadFileInfo::look(folder.file("linked.wav").c_str(), target, true));
    EXPECT_TRUE(S_ISREG(target.st_mode));
    EXPECT_TRUE(VstLoadFileInfo::look(folder.file("dangling.wav").c_str(), link, false));
    EXPECT_FALSE(VstLoadFileInfo::look(folder.file("dangling.wav").c_str(), target, true));
    EXPECT_FALSE(VstLoadFileInfo::look(folder.file("gone.wav").c_str(), target, true));
}
