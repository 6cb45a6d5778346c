/*
 * Checks the list reader at two levels. Most tests write a small list, read it into the fixture's
 * program and look at the zones, the name and the pool's count; the last two call the field
 * readers directly on an open stream. Together they fix the tolerant side of the format, such as
 * skipped characters and default values, and the strict side, where one bad field ends the list.
 */
#include "sampler/import/rex/samplelist.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/import/rex/tests/rex_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SampleList = RexTestProgram;

std::string sampleListName(const VstSample* zone)
{
    char text[256] = {};
    zone->getName(text);
    return text;
}

// The four head fields. Their line ends are skipped by the text reader, and the last comma lets an
// entry follow directly.
const char* const kSampleListHead = "vst samples,\ndefault,\nsub\\dir,\nunused,\n";

TEST_F(SampleList, DefaultNamesTheProgramAfterTheListAndEntriesMakeZones)
{
    // Fields in order: number, start, end, root, name, file, low and high velocity, low and high
    // key, two gains, voice group, voices.
    std::string path = writeText("kit.txt", std::string(kSampleListHead)
            + "1,100,500,60,Kick One,kick.wav,10,100,70,80,1,1,3,8,\n"
              "2,0,0,60,Snare,snare.wav,0,0,50,70,2,1,0,0,\n");
    VstPath list(path.c_str());
    ASSERT_EQ(readSampleList(list, program, false, false), 2);
    EXPECT_STREQ(program->name(), "kit");
    ASSERT_EQ(program->getSampleCount(), 2);

    const VstSample* kick = zone(0);
    EXPECT_EQ(sampleListName(kick), "Kick One");
    EXPECT_EQ(kick->rootKey, 60);
    // Keys 70..80 do not hold the root: the root alone is used.
    EXPECT_EQ(kick->keyLow, 60);
    EXPECT_EQ(kick->keyHigh, 60);
    EXPECT_EQ(kick->velocityLow, 10);
    EXPECT_EQ(kick->velocityHigh, 100);
    // Gains 1 and 1: (1 + 1) * 0.25. Equal gains also put the pan at the middle, 0.5.
    EXPECT_FLOAT_EQ(kick->getParameter(0), 0.5f);
    EXPECT_FLOAT_EQ(kick->getParameter(1), 0.5f);
    // The group goes in as 3/15 and must come back as the whole number 3.
    EXPECT_EQ(kick->voiceGroup, 3);
    EXPECT_TRUE(kick->isOneShot());
    ASSERT_NE(kick->getSamplePath(), nullptr);
    // The backslash stays part of the folder's name.
    EXPECT_EQ(std::string(kick->getSamplePath()->getCString()), folder.path + "/sub\\dir/kick.wav");

    const VstSample* snare = zone(1);
    EXPECT_EQ(snare->keyLow, 50);
    EXPECT_EQ(snare->keyHigh, 70);
    // High velocity 0 means 127.
    EXPECT_EQ(snare->velocityLow, 0);
    EXPECT_EQ(snare->velocityHigh, 127);
    // Gains 2 and 1: (2 + 1) * 0.25.
    EXPECT_FLOAT_EQ(snare->getParameter(0), 0.75f);
    // The louder gain as pan, within the parameter's range.
    EXPECT_FLOAT_EQ(snare->getParameter(1), 1.0f);
}

TEST_F(SampleList, AMalformedEntryEndsTheListAndEarlierZonesStay)
{
    // Number 0, the negative start and the eleven digits are refused before a zone is made; the
    // others afterwards, when the zone has to go back to the pool.
    struct Case
    {
        const char* what;
        const char* second;
    } cases[] = {
        {"number 0", "0,0,0,60,B,b.wav,0,0,0,0,1,1,0,0,"},
        {"negative start", "2,-5,0,60,B,b.wav,0,0,0,0,1,1,0,0,"},
        {"root 0", "2,0,0,0,B,b.wav,0,0,0,0,1,1,0,0,"},
        {"root 128", "2,0,0,128,B,b.wav,0,0,0,0,1,1,0,0,"},
        {"no name", "2,0,0,60,,b.wav,0,0,0,0,1,1,0,0,"},
        {"file leaving the folder", "2,0,0,60,B,..,0,0,0,0,1,1,0,0,"},
        {"eleven digits", "2,12345678901,0,60,B,b.wav,0,0,0,0,1,1,0,0,"},
    };
    for (const auto& c : cases) {
        program->clearPatch(false);
        // The third entry is well formed, so a count of 1 shows that reading stopped at the bad
        // one instead of skipping it.
        std::string path = writeText("list.txt", std::string(kSampleListHead)
                + "1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,\n" + c.second + "\n3,0,0,62,C,c.wav,0,0,0,0,1,1,0,0,\n");
        VstPath list(path.c_str());
        EXPECT_EQ(readSampleList(list, program, false, false), 1) << c.what;
        EXPECT_EQ(program->getSampleCount(), 1) << c.what;
    }
    // A list cut short inside an entry.
    program->clearPatch(false);
    // The name has a character, but the file ends before its comma, and that refuses the entry.
    std::string path = writeText("list.txt", std::string(kSampleListHead) + "1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,\n2,0,0,60,B");
    VstPath list(path.c_str());
    EXPECT_EQ(readSampleList(list, program, false, false), 1);
    // Every zone made for a refused entry went back to the pool.
    EXPECT_EQ(pool.getZoneCount(), 1);
}

TEST_F(SampleList, AWrongHeadOrAFolderLeavingTheListReadsNothing)
{
    // The heads fail in turn on the mark, on the folder and on a missing field. In the last, the
    // entry's "1" is taken as the fourth head field, so the first entry starts at "0" and is
    // refused.
    for (const char* head : {"vst sample,default,s,x,", "vst samples,default,..,x,", "vst samples,default,s,"}) {
        std::string path = writeText("bad.txt", std::string(head) + "1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,");
        VstPath list(path.c_str());
        EXPECT_EQ(readSampleList(list, program, false, false), 0) << head;
        EXPECT_EQ(program->getSampleCount(), 0) << head;
    }
    VstPath missing(folder.file("missing.txt").c_str());
    EXPECT_EQ(readSampleList(missing, program, false, false), 0);
}

TEST_F(SampleList, AppendKeepsZonesAndNamesOnlyAnEmptyProgram)
{
    std::string path = writeText("drums.txt", "vst samples,Drums,s,x,1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,");
    VstPath list(path.c_str());
    program->setName("Mine");
    // The program is still empty, so the list names it even when appending. The next read finds a
    // zone and leaves "Mine" alone.
    ASSERT_EQ(readSampleList(list, program, true, false), 1);
    EXPECT_STREQ(program->name(), "Drums");
    program->setName("Mine");
    ASSERT_EQ(readSampleList(list, program, true, false), 1);
    EXPECT_STREQ(program->name(), "Mine");
    EXPECT_EQ(program->getSampleCount(), 2);
    // Without append the two zones are cleared first, which leaves the one just read.
    ASSERT_EQ(readSampleList(list, program, false, false), 1);
    EXPECT_EQ(program->getSampleCount(), 1);
}

TEST_F(SampleList, PerEntryTargetPutsEntriesIntoTheirChild)
{
    // The program's one child, index 0, takes entry 1. Entry 2 looks for child 1, finds none and
    // stays in the program.
    VstSamplerPatch* first = program->newFolder();
    ASSERT_NE(first, nullptr);
    std::string path = writeText("layers.txt",
        "vst samples,L,s,x,1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,2,0,0,61,B,b.wav,0,0,0,0,1,1,0,0,");
    VstPath list(path.c_str());
    ASSERT_EQ(readSampleList(list, program, true, true), 2);
    EXPECT_EQ(first->getSampleCount(), 1);
    EXPECT_EQ(program->getSampleCount(), 1);
}

TEST_F(SampleList, FieldReadersSkipWhatTheyDoNotTake)
{
    std::string path = writeText("fields.txt",
        "a/b c,\r\n  lead,12x3,,-4,2.5q,.,12345678901,0123456789,ab");
    VstPath p(path.c_str());
    VstFileStream stream(&p);
    ASSERT_TRUE(stream.open(kVstOpenRead));
    char text[8];
    ASSERT_TRUE(readListText(stream, text, sizeof text));
    // The "/" is dropped, while the blank stays because it is not the first character.
    EXPECT_STREQ(text, "ab c");
    ASSERT_TRUE(readListText(stream, text, sizeof text));
    EXPECT_STREQ(text, "lead");
    EXPECT_EQ(readListInt(stream), 123);
    EXPECT_EQ(readListInt(stream), -1);
    EXPECT_EQ(readListInt(stream), -1);  // "-"
    EXPECT_EQ(readListInt(stream), 4);   // the rest of "-4,"
    EXPECT_DOUBLE_EQ(readListFloat(stream), 2.5);
    // A lone "." is a character read, so the field is not empty and converts to 0.
    EXPECT_DOUBLE_EQ(readListFloat(stream), 0.0);
    EXPECT_EQ(readListInt(stream), -1);  // an eleventh digit
    EXPECT_EQ(readListInt(stream), -1);  // the empty rest of its field
    // Ten digits are still accepted, and a leading zero counts as one of them.
    EXPECT_EQ(readListInt(stream), 123456789);
    // The end of the file spoils a field even with characters read.
    EXPECT_FALSE(readListText(stream, text, sizeof text));
}

TEST_F(SampleList, ATextFieldEndsAtItsLength)
{
    std::string path = writeText("long.txt", "abcdefghij,");
    VstPath p(path.c_str());
    VstFileStream stream(&p);
    ASSERT_TRUE(stream.open(kVstOpenRead));
    // Room for four characters and the terminator. The reader stops before taking a fifth, so the
    // next call goes on at "e" and none is lost.
    char text[5];
    ASSERT_TRUE(readListText(stream, text, sizeof text));
    EXPECT_STREQ(text, "abcd");
    ASSERT_TRUE(readListText(stream, text, sizeof text));
    EXPECT_STREQ(text, "efgh");
    ASSERT_TRUE(readListText(stream, text, sizeof text));
    EXPECT_STREQ(text, "ij");
}

} // namespace
