/*
 * Checks what a voice reports about the samples it holds: values read per channel, overrides set
 * on the voice, stereo pairing, generated sample names, shared use counts and the converted state.
 * The tests mostly build their samples through the voice, with one helper for 16-bit mono samples,
 * and read names through a second helper that also watches for writes past the buffer. Channel -1
 * asks for the voice as a whole, 0 and 1 for one side. Voices count their uses of a sample, so the
 * order of deletions in the sharing test matters.
 */
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The pointer is borrowed: the sample has no folder, so it lives only as long as a voice holds it.
// With 100 frames the tests expect 99 as the last frame.
UsfSamp* usfVoiceTestMono(UsfVoice& voice, const char* name, int32_t frames)
{
    UsfSamp* s = voice.newSample();
    s->setName(name);
    s->channels = 1;
    s->sampleRate = 44100;
    s->bitsPerSample = 16;
    s->setRange(frames, 0, 0);
    return s;
}

std::string usfVoiceTestName(const UsfVoice& voice, int32_t channel, int32_t size, int32_t* length = nullptr)
{
    // Room for size characters, the zero and 16 guard characters that have to come back as '#'.
    std::string buffer(size_t(size) + 1 + 16, '#');
    int32_t n = voice.makeSampleName(channel, buffer.data(), size);
    if (length != nullptr)
        *length = n;
    // Nothing beyond size characters and the terminating zero is touched.
    EXPECT_EQ(buffer.substr(size_t(size) + 1), std::string(16, '#'));
    return std::string(buffer.c_str());
}

} // namespace

TEST(UsfVoice, OverridesFallBackToTheFirstSample)
{
    UsfVoice voice;
    EXPECT_EQ(voice.getRootKey(), 0);
    EXPECT_EQ(voice.getFineTune(), 0);
    UsfSamp* s = usfVoiceTestMono(voice, "A", 100);
    s->setRootKey(64);
    s->setTune(20, 5);
    EXPECT_EQ(voice.getRootKey(), 64);
    // setTune(20, 5) reads back as 20 - 5 = 15.
    EXPECT_EQ(voice.getFineTune(), 15);
    // Zero has to win over the sample's 64, so 0 counts as a set override and not as "none".
    voice.setRootKey(0);
    voice.setFineTune(-30);
    EXPECT_EQ(voice.getRootKey(), 0);
    EXPECT_EQ(voice.getFineTune(), -30);

    EXPECT_EQ(voice.getEnd(-1), 99);
    voice.setEnd(50);
    EXPECT_EQ(voice.getEnd(-1), 50);
    s->setLoopType(1);
    EXPECT_TRUE(voice.hasLoop());
    // A negative loop type on the voice hides the sample's loop type 1.
    voice.setLoopType(-3);
    EXPECT_FALSE(voice.hasLoop());
}

TEST(UsfVoice, ChannelSelectsTheSampleAndPastTheChannelsGivesZero)
{
    UsfVoice voice;
    UsfSamp* a = usfVoiceTestMono(voice, "A", 100);
    a->start = 7;
    EXPECT_EQ(voice.getStart(0), 7);
    EXPECT_EQ(voice.getStart(1), 0);
    EXPECT_EQ(voice.getFrameCount(1), 0);

    UsfSamp* b = usfVoiceTestMono(voice, "B", 300);
    b->start = 9;
    EXPECT_EQ(voice.getStart(1), 9);
    EXPECT_EQ(voice.getStart(-1), 7);
    // For the whole voice the longer sample counts, 300 against 100.
    EXPECT_EQ(voice.getFrameCount(-1), 300);
    EXPECT_EQ(voice.getFrameCount(0), 100);
    // 300 frames of 2 bytes on 2 channels, so the shorter side is counted at the longer one's
    // length.
    EXPECT_EQ(voice.getDataSize(), 300 * 2 * 2);
    // Two mono samples fill both channels, and a third is refused with null.
    EXPECT_EQ(voice.newSample(), nullptr);
}

TEST(UsfVoice, StereoPairNeedsEqualRangesAndLoopsOnlyWhenLooped)
{
    UsfVoice voice;
    UsfSamp* left = usfVoiceTestMono(voice, "L", 1000);
    UsfSamp* right = usfVoiceTestMono(voice, "R", 1000);
    EXPECT_TRUE(voice.isStereoPair());
    // Loop type 0 makes the differing loop ends 500 and 600 irrelevant; type 1 below makes them
    // count.
    left->loopType = right->loopType = 0;
    left->setLoop(10, 500);
    right->setLoop(10, 600);
    EXPECT_TRUE(voice.isStereoPair());
    left->loopType = right->loopType = 1;
    EXPECT_FALSE(voice.isStereoPair());
    right->setLoop(10, 500);
    EXPECT_TRUE(voice.isStereoPair());
    right->sampleRate = 48000;
    EXPECT_FALSE(voice.isStereoPair());

    UsfVoice mono;
    usfVoiceTestMono(mono, "M", 10);
    EXPECT_FALSE(mono.isStereoPair());
    UsfVoice interleaved;
    interleaved.newSample()->channels = 2;
    EXPECT_TRUE(interleaved.isStereoPair());
    EXPECT_TRUE(interleaved.isSingleStereo());
    UsfVoice empty;
    EXPECT_FALSE(empty.isStereoPair());
}

TEST(UsfVoice, SampleNameDropsTheLeftMarkOfAPair)
{
    struct Case
    {
        const char* first;
        const char* expected;
    };
    // A lone "L" stays, since dropping it would leave no name, and dots come out as underscores.
    const Case cases[] = {
        { "Piano C3 L", "Piano C3" }, { "Flute(L)", "Flute" }, { "Horn-L", "Horn" },
        { "L", "L" },                 { "Oboe", "Oboe" },      { "..L", "__" },
    };
    for (const Case& c : cases) {
        UsfVoice voice;
        usfVoiceTestMono(voice, c.first, 10);
        usfVoiceTestMono(voice, "other R", 10);
        EXPECT_EQ(usfVoiceTestName(voice, -1, 63), c.expected) << c.first;
    }
}

TEST(UsfVoice, SampleNameOfEachChannel)
{
    UsfVoice pair;
    usfVoiceTestMono(pair, "Left", 10);
    usfVoiceTestMono(pair, "Right", 10);
    EXPECT_EQ(usfVoiceTestName(pair, 1, 63), "Right");
    int32_t length = -1;
    EXPECT_EQ(usfVoiceTestName(pair, 2, 63, &length), "");
    EXPECT_EQ(length, 0);

    UsfVoice stereo;
    UsfSamp* s = stereo.newSample();
    s->channels = 2;
    s->setName("Pad");
    EXPECT_EQ(usfVoiceTestName(stereo, 0, 63), "Pad-L");
    EXPECT_EQ(usfVoiceTestName(stereo, 1, 63), "Pad-R");
    EXPECT_EQ(usfVoiceTestName(stereo, -1, 63), "Pad");

    UsfVoice none;
    EXPECT_EQ(usfVoiceTestName(none, -1, 63, &length), "dummy");
    EXPECT_EQ(length, 5);
}

TEST(UsfVoice, CutSampleNamesEndInTheIndexCodeAndNeverOverrunTheSize)
{
    UsfVoice stereo;
    UsfSamp* s = stereo.newSample();
    s->channels = 2;
    s->setName("0123456789012345678901234567890123456789");
    // 1295 is 35 * 36 + 35, the highest two-digit base 36 number, "ZZ". The 32 characters are 28
    // of the name, 2 of the code and 2 of the mark.
    s->setIndex(1295);
    int32_t length = 0;
    std::string name = usfVoiceTestName(stereo, 0, 32, &length);
    EXPECT_EQ(length, 32);
    EXPECT_EQ(name, "0123456789012345678901234567ZZ-L");

    // 47 is 1 * 36 + 11, hence "1B"; 8 + 2 + 2 characters fill the size of 12.
    s->setIndex(36 + 11);
    EXPECT_EQ(usfVoiceTestName(stereo, 1, 12), "01234567" "1B-R");
    // The default index -1 still gives two digits.
    s->setIndex(-1);
    EXPECT_EQ(usfVoiceTestName(stereo, 1, 12), "01234567" "ZZ-R");

    // Sizes with no room for the code or the mark.
    struct Case
    {
        int32_t size;
        const char* expected;
    };
    // The mark takes precedence over the code: sizes 2 and 3 hold it without the code, 4 holds
    // both, and from 5 on the name gets the rest.
    const Case cases[] = { { 0, "" }, { 1, "0" }, { 2, "-R" }, { 3, "0-R" }, { 4, "ZZ-R" }, { 5, "0ZZ-R" } };
    for (const Case& c : cases)
        EXPECT_EQ(usfVoiceTestName(stereo, 1, c.size), c.expected) << c.size;
}

TEST(UsfVoice, FolderlessSamplesGoWithTheirLastVoice)
{
    UsfFolder folder;
    UsfSamp* kept = folder.newSample("kept");
    auto* first = new UsfVoice;
    first->addSample(kept);
    UsfSamp* own = first->newSample();
    auto* second = new UsfVoice;
    // Copying shares the samples, so both counts rise to 2.
    second->copyFrom(*first);
    EXPECT_EQ(own->useCount, 2);
    EXPECT_EQ(kept->useCount, 2);
    delete first;
    EXPECT_EQ(own->useCount, 1);
    // The count of the folder's sample drops to 0, yet the folder still owns it; the other sample
    // moves up to position 0.
    second->removeSample(0);
    EXPECT_EQ(kept->useCount, 0);
    EXPECT_EQ(second->getSample(0), own);
    // Deleting the last holder frees the folderless sample (LeakSanitizer).
    delete second;
    EXPECT_EQ(folder.getSampleCount(), 1);
}

TEST(UsfVoice, ConvertedOnlyWhenEverySampleIs)
{
    UsfVoice voice;
    EXPECT_FALSE(voice.isConverted());
    UsfSamp* a = usfVoiceTestMono(voice, "a", 1);
    usfVoiceTestMono(voice, "b", 1);
    a->setConverted(true);
    EXPECT_FALSE(voice.isConverted());
    voice.setConverted(true);
    EXPECT_TRUE(voice.isConverted());
    voice.clear();
    EXPECT_EQ(voice.getSampleCount(), 0);
    EXPECT_EQ(voice.getEnd(-1), 0);
}
