/*
 * Saves objects to files in the preferences folder and loads them back, and checks what is left on
 * disk after a failed save or a replaced file. The fixture points XDG_CONFIG_HOME at a temporary
 * folder before each test and removes that folder afterwards, so the tests search it recursively
 * without knowing the subfolders in use.
 */
#include "framework/files/farchive.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/files/fstream.h"
#include "platform/fs/tests/savemode_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FileValue : public CmObject
{
    CM_DECLARE_CLASS(FileValue, CmObject)
public:
    FileValue() = default;
    // A failing store writes nothing and answers false, which lets a test break a save at will.
    bool store(FArchive& archive) const override { return failStore ? false : archive.getStream()->writeInt32(value); }
    bool load(FArchive& archive) override { return archive.getStream()->readInt32(value); }
    int32_t value = 0;
    bool failStore = false;
};
CM_IMPLEMENT_CLASS(FileValue, CmObject)

class StreamArchiveFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/streams_prefs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
};

TEST_F(StreamArchiveFile, SavesLoadsAndDeletesInThePreferencesFolder)
{
    FileValue out;
    out.value = 1234;
    EXPECT_FALSE(FNewArchive::fileExists("Archive Test"));
    ASSERT_TRUE(FNewArchive::saveToFile("Archive Test", &out));
    EXPECT_TRUE(FNewArchive::fileExists("Archive Test"));
    bool found = false;
    // The name gets the ending .bin. The file is just the 4 bytes of the value, with no class
    // record or size, so the loading side must supply an object of the right class.
    for (auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename() == "Archive Test.bin")
            found = std::filesystem::file_size(e.path()) == 4;
    EXPECT_TRUE(found);

    FileValue in;
    EXPECT_TRUE(FNewArchive::loadFromFile("Archive Test", &in));
    EXPECT_EQ(in.value, 1234);
    EXPECT_TRUE(FNewArchive::deleteFile("Archive Test"));
    EXPECT_FALSE(FNewArchive::fileExists("Archive Test"));
    EXPECT_FALSE(FNewArchive::loadFromFile("Archive Test", &in));
}

TEST_F(StreamArchiveFile, FailedSaveKeepsTheOldFile)
{
    FileValue out;
    out.value = 5;
    ASSERT_TRUE(FNewArchive::saveToFile("Keep", &out));
    out.value = 6;
    out.failStore = true;
    EXPECT_FALSE(FNewArchive::saveToFile("Keep", &out));
    FileValue in;
    EXPECT_TRUE(FNewArchive::loadFromFile("Keep", &in));
    // 5 and not 6: the failed save did not touch the file that was there.
    EXPECT_EQ(in.value, 5);
    int files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1); // no temporary file is left behind
}

// Every save goes through the save stream: its file has the mode of a new
// file or keeps the one of the file it replaces, and so has an archive.
TEST_F(StreamArchiveFile, SavedFilesHaveTheModeOfANewFileOrKeepTheirOwn)
{
    const std::string target = folder + "/saved.txt";
    savemode::expectSaveModes(target, [&](int round) {
        // openSaveStream fills in the temporary path, and finishSaveStream needs it together with
        // the stream. It is also told whether all 4 bytes were written, so a short write counts as
        // a failed save.
        FNPath* temporary = nullptr;
        FFileStream* stream = openSaveStream(target.c_str(), temporary);
        if (!stream)
            return false;
        const int32_t value = round;
        return finishSaveStream(stream, temporary, target.c_str(), stream->writeRaw(&value, 4) == 4);
    });

    FileValue out;
    // Saved once beforehand so that the file exists and its full path can be found by name.
    ASSERT_TRUE(FNewArchive::saveToFile("Modes", &out));
    std::string archive;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename() == "Modes.bin")
            archive = e.path().string();
    ASSERT_FALSE(archive.empty());
    savemode::expectSaveModes(archive, [&](int round) {
        out.value = round;
        return FNewArchive::saveToFile("Modes", &out);
    });
}

} // namespace
