/*
 * Checks a sample's frame range, its name and path handling, its storage test and its reset. The
 * path builders write into a caller's buffer and answer the bytes used, so several cases try a
 * buffer that just fits and one that is a byte short.
 */
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"

#include <gtest/gtest.h>

TEST(UsfSamp, RangeEndOfZeroMeansTheLastFrame)
{
    UsfSamp s;
    // The end is inclusive, so 1000 frames end at 999; an end other than 0 is taken as given.
    s.setRange(1000, 0, 0);
    EXPECT_EQ(s.end, 999);
    s.setRange(1000, 10, 500);
    EXPECT_EQ(s.start, 10);
    EXPECT_EQ(s.end, 500);
    EXPECT_EQ(s.frameCount, 1000);
}

TEST(UsfSamp, FileNameSplitsOnlyAThreeLetterExtension)
{
    struct Case
    {
        const char* given;
        const char* name;
        const char* extension;
    };
    // Exactly three characters must follow the last dot. Characters unfit for a file name become
    // underscores after the split: "..wav" leaves "." as the name, which turns into "_".
    const Case cases[] = {
        { "Kick.wav", "Kick", "wav" },
        { "Kick.aiff", "Kick.aiff", nullptr },
        { "a.wa", "a.wa", nullptr },
        { "x.aif", "x", "aif" },
        { "..wav", "_", "wav" },
        { "Ride/.wav", "Ride_", "wav" },
        { "Bell.w/v", "Bell", "w_v" },
    };
    for (const Case& c : cases) {
        UsfSamp s;
        // Leaves an extension behind, which names without a split must clear.
        s.setFileName("Old.snd");
        s.setFileName(c.given);
        EXPECT_STREQ(s.getName(), c.name) << c.given;
        if (c.extension == nullptr)
            EXPECT_EQ(s.getExtension(), nullptr) << c.given;
        else
            EXPECT_STREQ(s.getExtension(), c.extension) << c.given;
    }
}

TEST(UsfSamp, PathBuildersAnswerBytesWithTheTerminatorOrMinusOne)
{
    UsfFolder folder;
    folder.setName("Drums/");
    UsfSamp* s = folder.newSample(nullptr);
    s->setFileName("Kick.wav");

    char buffer[32];
    // Eight characters and the terminator make 9, so a buffer of 8 is refused.
    EXPECT_EQ(s->getFileName(buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "Kick.wav");
    EXPECT_EQ(s->getFileName(buffer, 8), -1);
    EXPECT_EQ(s->getFileName(buffer, 9), 9);

    // The folder name already ends in a slash, so none is added: 6 + 1 = 7.
    EXPECT_EQ(s->getFolderPath(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Drums/");
    EXPECT_EQ(s->getFolderPath(buffer, 6), -1);
    EXPECT_EQ(s->getFilePath(buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "Drums/Kick.wav");
    EXPECT_EQ(s->getFilePath(buffer, 14), -1);
    EXPECT_EQ(s->getFilePath(buffer, 15), 15);

    folder.setName("Perc");
    // Here the slash is added: 5 + 1 = 6.
    EXPECT_EQ(s->getFolderPath(buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Perc/");
    EXPECT_STREQ(s->getFolderName(), "Perc");
}

TEST(UsfSamp, WithoutFolderThePathIsTheFileName)
{
    UsfSamp s;
    char buffer[16];
    // Without a folder the answer is 0, not 1, though the buffer is still terminated; a nameless
    // file answers 1.
    EXPECT_EQ(s.getFolderPath(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(s.getFileName(buffer, sizeof buffer), 1);
    s.setName("Snare");
    EXPECT_EQ(s.getFilePath(buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Snare");
    EXPECT_EQ(s.getFolderName(), nullptr);
}

TEST(UsfSamp, ExternalStorageIsAboveTheAkaiFileCode)
{
    UsfSamp s;
    s.setStorage(kUsfStoreAkaiFile);
    EXPECT_FALSE(s.isExternal());
    s.setStorage(kUsfStoreWave);
    EXPECT_TRUE(s.isExternal());
}

TEST(UsfSamp, ResetRestoresDefaultsAndKeepsTheName)
{
    UsfSamp s;
    s.setName("Tom");
    s.setRootKey(40);
    s.setConverted(true);
    s.setFileName("Tom.wav");
    s.setIndex(3);
    EXPECT_TRUE(s.isConverted());
    // Reset also drops the extension, which had come in with the file name, but leaves the name
    // itself.
    s.reset();
    EXPECT_EQ(s.rootKey, 60);
    EXPECT_EQ(s.index, -1);
    EXPECT_EQ(s.loopType, -1);
    EXPECT_FALSE(s.isConverted());
    EXPECT_EQ(s.getExtension(), nullptr);
    EXPECT_STREQ(s.getName(), "Tom");
}
