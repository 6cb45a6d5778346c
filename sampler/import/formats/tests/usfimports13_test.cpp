/*
 * Builds Akai disk images in memory with AkaiDiskWriter, opens them through UsfImportS13 and
 * checks what comes back as folders, names, samples, voices and programs. A test lays out
 * partitions, volumes and files first, wraps the finished image in an importer, then opens a
 * volume by path before asking for its samples or programs by index. Expected frame counts follow
 * from blocks of 8192 bytes, with a sample header of 150 or 192 bytes at the front of a file's
 * first block. The last tests go through real files, to cover the dump and the choice of importer
 * by file name.
 */
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/tests/diskimages/akaidiskwriter.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/formats/usfdumpdisk.h"
#include "sampler/import/formats/usfimports13.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Wraps an image in an importer of its own. The tests declare the disk or vector before the
// importer, so the image bytes outlive the importer that was given a pointer to them; keep that
// order in new tests.
std::unique_ptr<UsfImportS13> akaiImporter(const std::vector<uint8_t>& image)
{
    auto* source = new UsfDataMemory(image.data(), image.size());
    // The source is marked before the importer receives the raw pointer, and nothing here deletes
    // it afterwards.
    source->markOwned();
    return std::make_unique<UsfImportS13>(source);
}

// Copies the entries into strings so that a whole list can be compared with one EXPECT_EQ, order
// included.
std::vector<std::string> akaiNames(UsfList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names.emplace_back(list.get(i));
    return names;
}

std::vector<std::string> akaiFiles(UsfImportS13& importer, const char* path)
{
    UsfList files, folders;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. On failure the path is printed and the list is still returned.
    EXPECT_EQ(importer.ListFolder(path, files, folders), 0) << path;
    return akaiNames(files);
}

// Gives frames that rise by 7 from -32768: frame 0 is -32768, frame 1 is -32761. The values first
// wrap at frame 9363 (9363 * 7 = 65541), so in ramps up to that length no two frames are equal and
// a frame taken from the wrong place shows up in a comparison.
std::vector<int16_t> akaiRamp(size_t count)
{
    std::vector<int16_t> frames(count);
    for (size_t i = 0; i < count; ++i)
        frames[i] = int16_t(int32_t(i * 7 % 65536) - 32768);
    return frames;
}

// A sample file of frames with a header ending at the last frame.
std::vector<uint8_t> akaiSample(int32_t recordSize, size_t frames, AkaiDiskWriter::SampleHeader h = {})
{
    // An end of 0 means "not set" here, so this helper cannot write a header whose end really is
    // 0; such a test has to call sampleFile itself.
    if (h.end == 0)
        h.end = uint32_t(frames);
    return AkaiDiskWriter::sampleFile(recordSize, h, akaiRamp(frames));
}

TEST(UsfImportS13, PartitionsWithoutVolumesAtTheEndAreDroppedOthersStayEmpty)
{
    AkaiDiskWriter tail;
    for (int32_t i = 0; i < 3; ++i)
        tail.addPartition(40);
    // Only the third partition stays without a volume, so the count drops from 3 to 2. In the
    // second half of the test the empty one lies in the middle and has to be kept, since dropping
    // it would give the later partition another letter.
    tail.addVolume(0, "ONE", 1);
    tail.addVolume(1, "TWO", 1);
    auto a = akaiImporter(tail.image);
    EXPECT_EQ(a->getPartitionCount(), 2);
    UsfList files, folders;
    ASSERT_EQ(a->ListFolder("/Akai/", files, folders), 0);
    EXPECT_EQ(akaiNames(folders), (std::vector<std::string>{"Partition A", "Partition B"}));

    AkaiDiskWriter middle;
    for (int32_t i = 0; i < 3; ++i)
        middle.addPartition(40);
    middle.addVolume(0, "ONE", 1);
    middle.addVolume(2, "THREE", 1);
    auto b = akaiImporter(middle.image);
    EXPECT_EQ(b->getPartitionCount(), 3);
    EXPECT_TRUE(akaiFiles(*b, "/Akai/Partition B/").empty());
    // The file count follows the folder listed last: 0 after the empty Partition B, then 1 after
    // Partition C. This is why the listing calls and the count checks have to stay in this order.
    EXPECT_EQ(b->GetFileCount(), 0);
    // ONE does exist on the disk, but in Partition A. The lookup must stay within the partition
    // that the path names.
    EXPECT_EQ(b->OpenFile("/Akai/Partition B/ONE"), kUsfNotFound);
    EXPECT_EQ(akaiFiles(*b, "/Akai/Partition C/"), (std::vector<std::string>{"THREE"}));
    EXPECT_EQ(b->GetFileCount(), 1);
    EXPECT_STREQ(b->GetFileName(0), "THREE");
    // Two partitions of 40 blocks lie in front, so the third starts at byte 80 * 8192 = 655360.
    // The empty one in the middle still takes up its space.
    EXPECT_EQ(b->getPartition(2)->position, 80 * 8192);
}

TEST(UsfImportS13, NavigationAnswersThePathShapes)
{
    AkaiDiskWriter w;
    w.addPartition(40);
    w.addVolume(0, "VOL", 1);
    auto a = akaiImporter(w.image);
    UsfList files, folders;
    EXPECT_EQ(a->ListFolder("/", files, folders), 0);
    EXPECT_EQ(akaiNames(folders), (std::vector<std::string>{"Akai"}));
    EXPECT_EQ(a->ListFolder("/Akai/Partition Z/", files, folders), kUsfNotFound);
    // A shortened partition name is no match, just as the letter of a partition that is not there.
    EXPECT_EQ(a->ListFolder("/Akai/P/", files, folders), kUsfNotFound);
    // A volume answers as a file, not as a folder, so listing it fails although OpenFile accepts
    // the same volume without the final slash at the end of this test.
    EXPECT_EQ(a->ListFolder("/Akai/Partition A/VOL/", files, folders), kUsfNotFound);
    EXPECT_EQ(a->OpenFolder("/"), kUsfNotFound);
    EXPECT_EQ(a->OpenFolder("/Akai/"), 0);
    EXPECT_EQ(a->GetFolderCount(), 1);
    EXPECT_STREQ(a->GetFolderName(0), "Partition A");
    EXPECT_EQ(a->OpenFolder("/Akai/Partition A/"), 0);
    // Below a partition there are only files, so the folder count falls from 1 to 0 when the
    // partition is opened.
    EXPECT_EQ(a->GetFolderCount(), 0);
    // A path that stops at the partition has no volume part and is a bad path. A complete path to
    // an unknown partition, as in the next check, is well formed but not found.
    EXPECT_EQ(a->OpenFile("/Akai/Partition A"), kUsfBadPath);
    EXPECT_EQ(a->OpenFile("/Akai/Partition B/VOL"), kUsfNotFound);
    EXPECT_EQ(a->OpenFile("/Akai/Partition A/VOL"), 0);
}

TEST(UsfImportS13, NamesWithNonAkaiCodesAreHidden)
{
    AkaiDiskWriter w;
    w.addPartition(60);
    // The three letters fill places 0 to 2, and the code under test goes into place 5, behind two
    // blanks. As trailing blanks are dropped and inner ones are not, the name that is accepted
    // later has 3 + 2 + 1 = 6 characters.
    std::vector<uint8_t> bad = AkaiDiskWriter::encode("BAD");
    // The codes lie in the range that has no Akai character: 41 is the first one after the last
    // valid low code, 40, and 127 is the last one before the valid codes start again at 128.
    for (uint8_t code : {41, 64, 127}) {
        bad[5] = code;
        w.addVolume(0, "", 1, bad);
    }
    bad[5] = 200; // codes from 128 are characters as well
    w.addVolume(0, "", 1, bad);
    int32_t vol = w.addVolume(0, "GOOD", 1);
    auto prog = AkaiDiskWriter::program(150, "P", 0);
    std::vector<uint8_t> badProgram = AkaiDiskWriter::encode("BADP");
    // Place 2 lies inside the name and place 0, used for the hidden sample below, is its first
    // character, so a bad code has to be noticed wherever it stands.
    badProgram[2] = 50;
    w.addFile(vol, "", AkaiDiskWriter::kProgram, AkaiDiskWriter::programFile(prog), {}, badProgram);
    std::vector<uint8_t> hidden = AkaiDiskWriter::encode("HIDDEN");
    hidden[0] = 100;
    w.addFile(vol, "", AkaiDiskWriter::kSample, akaiSample(150, 10), {}, hidden);
    w.addFile(vol, "SHOWN", AkaiDiskWriter::kSample, akaiSample(150, 10));
    w.addFile(vol, "PROG", AkaiDiskWriter::kProgram, AkaiDiskWriter::programFile(prog));

    auto a = akaiImporter(w.image);
    std::vector<std::string> volumes = akaiFiles(*a, "/Akai/Partition A/");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1], "GOOD");
    EXPECT_EQ(volumes[0].size(), 6u); // BAD, a blank and a code from 128 on
    ASSERT_EQ(a->OpenFile("/Akai/Partition A/GOOD"), 0);
    // Two samples and two programs were written, and one of each has a bad name. Hidden files must
    // not take up an index either, so the visible ones are found at 0.
    EXPECT_EQ(a->GetSampleCount(), 1);
    EXPECT_STREQ(a->GetSampleName(0), "SHOWN");
    EXPECT_EQ(a->GetProgramCount(), 1);
    EXPECT_STREQ(a->GetProgramName(0), "PROG");
}

// Codes 0 to 9 are digits, 10 is a blank, 11 to 36 are the letters and 37 to 40 are the signs #+-.
// in that order. Codes from 128 on move up by 48, so 128 becomes 0xB0. A name with a bad code
// returns false but still fills the text: 41 comes out as the character with that value, a closing
// bracket. Trailing blanks are cut, and a name of blanks alone is empty yet valid.
TEST(UsfImportS13, DecodeNameConvertsEveryCodeRange)
{
    struct Case
    {
        std::vector<uint8_t> codes;
        const char* text;
        bool valid;
    } cases[] = {
        {{0, 9, 10, 11, 36, 37, 38, 39, 40, 10, 10, 10}, "09 AZ#+-.", true},
        {{128, 129, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "\xB0\xB1", true},
        {{11, 41, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "A)B", false},
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "", true},
    };
    for (const Case& c : cases) {
        // Twelve characters and the terminating zero.
        char text[13];
        EXPECT_EQ(UsfImportS13::decodeName(c.codes.data(), text), c.valid) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

TEST(UsfImportS13, VolumeTypeChoosesRecordSizeAndFormat)
{
    struct Case
    {
        uint16_t type;
        int32_t record;
        const char* format;
        int32_t version;
    } cases[] = {{1, 150, "Akai S1000", 1000}, {3, 192, "Akai S3000", 3000}, {7, 192, "Akai S3000", 3000},
                 {2, 150, "Akai S1000", 1000}};
    for (const Case& c : cases) {
        AkaiDiskWriter w;
        w.addPartition(40);
        int32_t vol = w.addVolume(0, "V", c.type);
        w.addVolume(0, "EMPTY", c.type);
        w.addFile(vol, "P", AkaiDiskWriter::kProgram, AkaiDiskWriter::programFile(AkaiDiskWriter::program(c.record, "P", 0)));
        auto a = akaiImporter(w.image);
        // The empty volume has to be opened first. Once V has been opened the version is set, and
        // the check for 0 would no longer show that a volume without programs leaves it alone.
        EXPECT_EQ(a->UsfOpenFile("/Akai/Partition A/EMPTY"), 0);
        EXPECT_EQ(a->getFormatVersion(), 0) << "a volume without programs keeps the disk's format";
        EXPECT_EQ(a->UsfOpenFile("/Akai/Partition A/V"), 0);
        EXPECT_EQ(a->getRecordSize(), c.record);
        EXPECT_STREQ(a->getFormatName(), c.format);
        EXPECT_EQ(a->getFormatVersion(), c.version);
    }
}

TEST(UsfImportS13, StereoHalvesMakeOneVoiceInEitherOrder)
{
    for (bool leftFirst : {true, false}) {
        AkaiDiskWriter w;
        w.addPartition(40);
        int32_t vol = w.addVolume(0, "V", 1);
        w.addFile(vol, leftFirst ? "BASS-L" : "BASS-R", AkaiDiskWriter::kSample, akaiSample(150, 100));
        // This name ends in L but has no "-L" ending, so it must stay a mono voice. It also stands
        // between the two halves in the directory, which shows that they need not be neighbours to
        // be paired.
        w.addFile(vol, "BASSL", AkaiDiskWriter::kSample, akaiSample(150, 100));
        w.addFile(vol, leftFirst ? "BASS-R" : "BASS-L", AkaiDiskWriter::kSample, akaiSample(150, 100));
        auto a = akaiImporter(w.image);
        ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
        ASSERT_EQ(a->GetVoiceCount(), 2) << leftFirst;
        // The order of the voices is not part of what is tested, so the stereo one is looked up by
        // name, and 1 - bass is the other of the two.
        int32_t bass = std::string(a->GetVoiceName(0)) == "BASS" ? 0 : 1;
        EXPECT_STREQ(a->GetVoiceName(bass), "BASS");
        EXPECT_STREQ(a->GetVoiceName(1 - bass), "BASSL");
        std::unique_ptr<UsfVoice> stereo(a->NewVoice(bass));
        ASSERT_NE(stereo, nullptr);
        ASSERT_EQ(stereo->getSampleCount(), 2);
        // Left is sample 0 and right is sample 1 in both runs, whichever half comes first on the
        // disk.
        EXPECT_STREQ(stereo->getSample(0)->getName(), "BASS-L");
        EXPECT_STREQ(stereo->getSample(1)->getName(), "BASS-R");
        std::unique_ptr<UsfVoice> mono(a->NewVoice(1 - bass));
        EXPECT_EQ(mono->getSampleCount(), 1);
        // Pairing joins voices, not samples: the three files still count as three samples.
        EXPECT_EQ(a->GetSampleCount(), 3);
    }
}

TEST(UsfImportS13, FillingASharedSampleKeepsItsHolders)
{
    AkaiDiskWriter w;
    w.addPartition(40);
    int32_t vol = w.addVolume(0, "V", 1);
    w.addFile(vol, "S", AkaiDiskWriter::kSample, akaiSample(150, 100));
    auto a = akaiImporter(w.image);
    ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
    auto first = std::make_unique<UsfVoice>();
    UsfVoice second;
    UsfSamp* shared = first->newSample();
    // Now two voices hold the same sample. FillSample must overwrite its values in place without
    // disturbing the count of holders, or deleting the first voice would take the sample away from
    // the second.
    second.addSample(shared);
    ASSERT_EQ(a->FillSample(0, shared), 1);
    first.reset();
    // Still held by the second voice (ASan reports a use after free otherwise).
    EXPECT_EQ(second.getSample(0)->frameCount, 101);
}

// The word is a signed 16-bit number of semitones with 8 fraction bits. 0xFF80 is -128, and -128 /
// 256 * 100 gives -50 cents; 0x0180 is 384 and gives 150. 0x00FF comes to 99.6 and is rounded to
// 100, not cut to 99.
TEST(UsfImportS13, TuneWordsToCents)
{
    struct Case
    {
        int32_t word;
        int32_t cents;
    } cases[] = {{0xFF80, -50}, {0x0180, 150}, {0, 0}, {0x0100, 100}, {0xFF00, -100}, {0x00FF, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(UsfImportS13::tuneToCents(c.word), c.cents) << std::hex << c.word;
}

TEST(UsfImportS13, SampleHeadersGiveRateCorrectionLoopsAndRange)
{
    struct Case
    {
        uint16_t type;
        uint16_t rate;
        uint8_t byte1;
        uint32_t loopPoint;
        int32_t correction;
        int32_t loopEnd;
    } cases[] = {
        {1, 44100, 1, 65, 0, 64},   {3, 44100, 1, 65, 0, 64},     {1, 44100, 0, 95, 1200, 64},
        {3, 44100, 1, 95, 0, 80},   {1, 22050, 1, 95, -1199, 64}, {1, 0, 1, 95, 0, 64},
    };
    for (const Case& c : cases) {
        AkaiDiskWriter w;
        w.addPartition(40);
        int32_t vol = w.addVolume(0, "V", c.type);
        AkaiDiskWriter::SampleHeader h;
        h.rate = c.rate;
        h.byte1 = c.byte1;
        h.loops = 1;
        h.loopMode = 0;
        h.hold = 1;
        h.loopPoint = c.loopPoint;
        h.loopLength = 20;
        h.rootKey = 48;
        h.tune = 0xFF80;
        h.start = 3;
        h.loopTune = -5;
        w.addFile(vol, "S", AkaiDiskWriter::kSample, akaiSample(w.recordSize(vol), 200, h));
        auto a = akaiImporter(w.image);
        ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
        std::unique_ptr<UsfSamp> s(a->NewSample(0));
        ASSERT_NE(s, nullptr);
        // The trace packs loop point and rate into one number: 65 and 44100 are shown as 6544100.
        SCOPED_TRACE(c.rate + c.loopPoint * 100000);
        // The rate correction goes to tuneOffset and the header's own tuning to tune, so neither
        // hides the other. The sample rate below stays as written, even when it is 0.
        EXPECT_EQ(s->tuneOffset, c.correction);
        EXPECT_EQ(s->tune, -50);
        EXPECT_EQ(s->loopEnd, c.loopEnd);
        // Both loop ends are inclusive: a length of 20 that ends at 64 starts at 45.
        EXPECT_EQ(s->loopStart, c.loopEnd - 19);
        EXPECT_EQ(s->loopType, 1);
        EXPECT_EQ(s->loopTune, -5);
        EXPECT_EQ(s->rootKey, 48);
        EXPECT_EQ(s->sampleRate, c.rate);
        EXPECT_EQ(s->start, 3);
        // The header's end of 200 is itself a frame, so there are 201 frames, numbered 0 to 200.
        EXPECT_EQ(s->frameCount, 201);
        EXPECT_EQ(s->end, 200);
        EXPECT_EQ(s->bitsPerSample, 16);
        EXPECT_EQ(s->channels, 1);
    }
}

TEST(UsfImportS13, LoopModesAndHoldGiveLoopTypes)
{
    struct Case
    {
        uint8_t loops, mode;
        uint16_t hold;
        int32_t type;
        int32_t end;
    } cases[] = {
        {1, 0, 1, 1, 100}, {1, 1, 1, 4, 100}, {0, 0, 1, 0, 99},   {0, 2, 1, -1, 99},
        {1, 3, 1, -3, 99}, {1, 0, 0, -1, 100}, {1, 1, 0, -1, 100},
    };
    for (const Case& c : cases) {
        AkaiDiskWriter w;
        w.addPartition(40);
        int32_t vol = w.addVolume(0, "V", 1);
        AkaiDiskWriter::SampleHeader h;
        h.loops = c.loops;
        h.loopMode = c.mode;
        h.hold = c.hold;
        w.addFile(vol, "S", AkaiDiskWriter::kSample, akaiSample(150, 100, h));
        auto a = akaiImporter(w.image);
        ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
        UsfSamp s;
        ASSERT_EQ(a->FillSample(0, &s), 1);
        EXPECT_EQ(s.loopType, c.type) << int(c.loops) << " " << int(c.mode) << " " << c.hold;
        EXPECT_EQ(s.end, c.end) << int(c.loops) << " " << int(c.mode);
    }
}

// Reads frames through a stream bound to a sample of the importer.
std::vector<int16_t> akaiRead(UsfImportS13& a, UsfSamp& s, int32_t first, int32_t count)
{
    // The filler is not zero, so frames that were counted as read but never written would differ
    // from both the samples and silence.
    std::vector<int16_t> out(size_t(count), 0x5555);
    std::unique_ptr<UsfStream> stream(a.OpenStream(&s));
    stream->setPosition(first);
    int32_t n = stream->readFrames16(out.data(), count);
    // Cuts the result to the frames really delivered, so a short read fails a comparison by its
    // length.
    out.resize(size_t(n));
    return out;
}

TEST(UsfImportS13, FramesComeThroughTheBlockMapAcrossBlocks)
{
    for (uint16_t type : {1, 3}) {
        AkaiDiskWriter w;
        w.addPartition(60);
        int32_t vol = w.addVolume(0, "V", type);
        int32_t record = w.recordSize(vol);
        // 9000 frames are 18000 bytes, which with either header need three blocks: two blocks hold
        // 16384 bytes and three hold 24576.
        std::vector<int16_t> frames = akaiRamp(9000);
        AkaiDiskWriter::SampleHeader h;
        h.end = 9000;
        // Blocks apart and out of allocation order, ascending as the map
        // is followed.
        w.addFile(vol, "S", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, frames), {20, 33, 41});
        auto a = akaiImporter(w.image);
        ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
        std::unique_ptr<UsfSamp> s(a->NewSample(0));
        ASSERT_NE(s, nullptr);
        // The header takes the front of the first block: (8192 - 150) / 2 = 4021 frames fit behind
        // it, or (8192 - 192) / 2 = 4000. Later blocks hold 4096 frames.
        int32_t firstBlock = (8192 - record) / 2;
        EXPECT_EQ(firstBlock, type == 1 ? 4021 : 4000);
        // Ten frames, five on each side of the first block border, so this read starts in block 20
        // and ends in block 33.
        std::vector<int16_t> got = akaiRead(*a, *s, firstBlock - 5, 10);
        EXPECT_EQ(got, std::vector<int16_t>(frames.begin() + firstBlock - 5, frames.begin() + firstBlock + 5));
        got = akaiRead(*a, *s, 0, 9000);
        EXPECT_EQ(got, frames) << type;
        // The buffer after the sample's end is silence.
        std::vector<int16_t> tail(20, 0x5555);
        std::unique_ptr<UsfStream> stream(a->OpenStream(s.get()));
        stream->setPosition(8990);
        // The header's end marker plus one: 9001 frames.
        EXPECT_EQ(stream->readFrames16(tail.data(), 20), 11);
        EXPECT_EQ(tail[11], 0);
    }
}

TEST(UsfImportS13, FramesOfASampleFollowItsOwnPartitionsMap)
{
    AkaiDiskWriter w;
    w.addPartition(40);
    w.addPartition(40);
    int32_t va = w.addVolume(0, "VA", 1);
    int32_t vb = w.addVolume(1, "VB", 1);
    // 6000 frames and the header are 12150 bytes, so both samples need a second block, and that is
    // where the two maps differ.
    std::vector<int16_t> framesA = akaiRamp(6000);
    std::vector<int16_t> framesB(6000, 3);
    AkaiDiskWriter::SampleHeader h;
    h.end = 6000;
    // Both samples start at block 5; A goes on at block 9, B at block 6.
    w.addFile(va, "SA", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, framesA), {5, 9});
    w.addFile(vb, "SB", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, framesB), {5, 6});
    auto a = akaiImporter(w.image);
    ASSERT_EQ(a->UsfOpenFile("/Akai/Partition A/VA"), 0);
    std::unique_ptr<UsfSamp> sa(a->NewSample(0));
    ASSERT_NE(sa, nullptr);
    // Opening the other volume makes partition B the current one while the sample still belongs to
    // A. A read that followed the current map would be right for the first 4021 frames and then go
    // on at block 6 instead of 9.
    ASSERT_EQ(a->UsfOpenFile("/Akai/Partition B/VB"), 0);
    EXPECT_EQ(a->getCurrentPartition(), 1);
    std::vector<int16_t> buffer(6000);
    ASSERT_EQ(a->ReadSampleData(sa.get(), buffer.data(), 0, 6000), 6000);
    EXPECT_EQ(buffer, framesA);
}

TEST(UsfImportS13, HeaderValuesAreClampedToTheFramesOfTheChain)
{
    AkaiDiskWriter w;
    w.addPartition(40);
    int32_t vol = w.addVolume(0, "V", 1);
    AkaiDiskWriter::SampleHeader h;
    // The start, the end and the loop point all lie far behind the 100 frames written, so without
    // clamping they would point outside the chain.
    h.start = 5000000;
    h.end = 0x7FFFFFFF;
    h.loops = 1;
    h.hold = 1;
    h.loopPoint = 900000;
    h.loopLength = 10;
    w.addFile(vol, "S", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, akaiRamp(100)));
    auto a = akaiImporter(w.image);
    ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
    UsfSamp s;
    ASSERT_EQ(a->FillSample(0, &s), 1);
    // One block: 4021 frames, whatever the header says.
    EXPECT_EQ(s.frameCount, 4021);
    EXPECT_EQ(s.end, 4020);
    EXPECT_LE(s.start, 4020);
    EXPECT_LE(s.loopEnd, 4020);
    EXPECT_LE(s.loopStart, 4020);
    std::vector<int16_t> buffer(100000, 1);
    // From frame 4000 only 21 of the 4021 frames are left, whatever number is asked for.
    EXPECT_EQ(a->ReadSampleData(&s, buffer.data(), 4000, 100000), 21);
}

TEST(UsfImportS13, HeaderValuesAtTheIntegerLimitsAreClamped)
{
    AkaiDiskWriter w;
    w.addPartition(40);
    int32_t vol = w.addVolume(0, "V", 1);
    AkaiDiskWriter::SampleHeader h;
    // 0x80000000 is the lowest 32-bit value when taken as signed, so subtracting from it would
    // overflow. The importer has to limit such values before calculating with them; the result is
    // an empty sample with start 0 and end -1.
    h.start = 0x80000000;
    h.end = 0x80000000;
    h.loops = 0;
    h.hold = 1;
    h.loopPoint = 0x80000040;
    h.loopLength = 0xFFFFFF;
    w.addFile(vol, "S", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, akaiRamp(100)));
    auto a = akaiImporter(w.image);
    ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
    UsfSamp s;
    ASSERT_EQ(a->FillSample(0, &s), 1);
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.end, -1);
    EXPECT_EQ(s.frameCount, 0);
    EXPECT_EQ(s.loopStart, 0);
}

TEST(UsfImportS13, DamagedChainsEndTheRead)
{
    struct Case
    {
        const char* what;
        uint16_t link;
        int32_t frames;
    } cases[] = {
        {"a block linked to itself", 11, 4021 + 7 * 4096},
        {"a link past the map", 9000, 4021 + 4096},
        {"a link back before the first", 5, 4021 + 4096},
        {"a block without data", 0x4000, 0},
    };
    for (const Case& c : cases) {
        AkaiDiskWriter w;
        w.addPartition(8);
        int32_t vol = w.addVolume(0, "V", 1);
        AkaiDiskWriter::SampleHeader h;
        // Far more than any of the damaged chains can supply, so the frame count is set by the
        // chain and not by the header.
        h.end = 100000;
        std::vector<int32_t> blocks = w.addFile(vol, "S", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, akaiRamp(6000)));
        // The links below are changed by block number, so the test stops if the writer placed the
        // file elsewhere.
        ASSERT_EQ(blocks, (std::vector<int32_t>{5, 6}));
        if (c.link == 11) {
            w.setLink(0, 6, 6);
        } else if (c.link == 0x4000) {
            w.setLink(0, 5, 0x4000);
        } else {
            w.setLink(0, 6, c.link);
        }
        auto a = akaiImporter(w.image);
        ASSERT_EQ(a->OpenFile("/Akai/Partition A/V"), 0);
        UsfSamp s;
        auto began = std::chrono::steady_clock::now();
        ASSERT_EQ(a->FillSample(0, &s), 1);
        std::vector<int16_t> buffer(200000);
        int32_t n = a->ReadSampleData(&s, buffer.data(), 0, 200000);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        SCOPED_TRACE(c.what);
        // A loop ends after as many steps as the partition has blocks.
        EXPECT_EQ(s.frameCount, c.frames);
        EXPECT_EQ(n, c.frames);
    }
}

// A volume holding PIANO-L, PIANO-R and a program whose keygroup uses them.
struct AkaiPianoDisk
{
    AkaiDiskWriter w;
    int32_t vol = 0;
    AkaiDiskWriter::Program prog;
    std::vector<int16_t> frames = akaiRamp(5000);

    // Fills the disk except for the program file. The program is only prepared in prog, so that a
    // test can change its bytes first; such changes have no effect after write().
    explicit AkaiPianoDisk(uint16_t type = 1)
    {
        w.addPartition(60);
        vol = w.addVolume(0, "PIANOS", type);
        int32_t record = w.recordSize(vol);
        AkaiDiskWriter::SampleHeader h;
        h.end = 5000;
        h.rootKey = 62;
        w.addFile(vol, "PIANO-L", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, frames));
        w.addFile(vol, "PIANO-R", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, frames));
        w.addFile(vol, "KICK", AkaiDiskWriter::kSample, akaiSample(record, 300));
        prog = AkaiDiskWriter::program(record, "GRAND", 2);
        std::vector<uint8_t>& K = prog.keygroups[0];
        // Bytes 3 and 4 are the lowest and highest key: 36 to 47 comes back as the group name
        // C1:B1.
        K[3] = 36;
        K[4] = 47;
        AkaiDiskWriter::setZone(K, 0, "PIANO-L", 0, 127);
        AkaiDiskWriter::setZone(K, 1, "PIANO-R", 0, 127);
        K[34 + 18] = uint8_t(-25); // the left zone's pan
        K[7] = 60;
        std::vector<uint8_t>& K2 = prog.keygroups[1];
        K2[3] = 48;
        K2[4] = 60;
        AkaiDiskWriter::setZone(K2, 2, "KICK", 10, 90);
        // Zones start at byte 34 and are 24 bytes long, so 34 + 48 is the third one. Its pan byte
        // of 25 is read back as 0.5.
        K2[34 + 48 + 18] = 25;
        K2[34 + 48 + 19] = 1;
        // With 99 in this byte the keygroup has no filter, while the 60 in the first keygroup
        // gives one with a cutoff of about 375.
        K2[7] = 99;
    }
    // Call this once, after the last change to prog and before the image is handed to an importer.
    void write() { w.addFile(vol, "GRAND", AkaiDiskWriter::kProgram, AkaiDiskWriter::programFile(prog)); }
};

TEST(UsfImportS13, KeygroupStereoZonesBecomeOneStereoVoice)
{
    AkaiPianoDisk d;
    d.write();
    auto a = akaiImporter(d.w.image);
    ASSERT_EQ(a->UsfOpenFile("/Akai/Partition A/PIANOS"), 0);
    UsfBank bank;
    ASSERT_EQ(a->UsfLoadProgram(0, &bank), 0);
    UsfProg* program = bank.getProgram(0);
    ASSERT_STREQ(program->getName(), "GRAND");
    ASSERT_EQ(program->getChildCount(), 2);
    auto* group = static_cast<UsfProg*>(program->getChild(0));
    EXPECT_STREQ(group->getName(), "C1:B1");
    ASSERT_EQ(group->getChildCount(), 1);
    auto* zone = static_cast<UsfProg*>(group->getFirstChild());
    // The left zone was written with a pan of -25, but the joined stereo zone sits in the centre.
    EXPECT_EQ(zone->getPan(), 0.0f);
    UsfVoice* voice = zone->getVoice();
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->getSampleCount(), 2);
    EXPECT_STREQ(voice->getSample(0)->getName(), "PIANO-L");
    EXPECT_STREQ(voice->getSample(1)->getName(), "PIANO-R");
    int32_t type, slope;
    float cutoff, resonance;
    EXPECT_TRUE(group->getFilter(type, slope, cutoff, resonance));
    EXPECT_NEAR(cutoff, 375.04f, 1e-3);
    EXPECT_EQ(slope, 18);

    auto* second = static_cast<UsfProg*>(program->getChild(1));
    EXPECT_FALSE(second->getFilter(type, slope, cutoff, resonance));
    auto* kick = static_cast<UsfProg*>(second->getFirstChild());
    int32_t low, high;
    kick->getVelocityRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 90);
    EXPECT_FLOAT_EQ(kick->getPan(), 0.5f);
    EXPECT_EQ(kick->getVoice()->getLoopType(-1), 1);
    EXPECT_EQ(kick->getVoice()->getSampleCount(), 1);

    // Samples live in the volume's folder, each once.
    ASSERT_EQ(bank.getFolderCount(), 1);
    EXPECT_STREQ(bank.getFolder(0)->getName(), "/Akai/Partition A/PIANOS");
    EXPECT_EQ(bank.getFolder(0)->getSampleCount(), 3);

    // The frames a stream of a loaded sample reads are the written ones.
    UsfSamp* left = voice->getSample(0);
    // The first block ends after frame 4020, so these ten frames, 4016 to 4025, also cross into
    // the sample's second block.
    std::vector<int16_t> got = akaiRead(*a, *left, 4016, 10);
    EXPECT_EQ(got, std::vector<int16_t>(d.frames.begin() + 4016, d.frames.begin() + 4026));
}

TEST(UsfImportS13, ProgramAndKeygroupValuesReachTheModel)
{
    // Type 3 is needed because keygroup bytes from 150 on exist only in the 192-byte records.
    AkaiPianoDisk d(3);
    std::vector<uint8_t>& P = d.prog.header;
    P[39] = 5;
    P[19] = 30;
    P[20] = 90;
    // Tuning words are stored low byte first: 0x80, 0x01 is 0x0180, or 150 cents. The keygroup's
    // 0x80, 0xFF below is 0xFF80, or -50.
    P[65] = 0x80;
    P[66] = 0x01;
    P[33] = 17;
    P[29] = 0;
    P[97] = 1;
    P[98] = 2;
    P[84] = 7;
    P[34] = 99;
    P[36] = 33;
    std::vector<uint8_t>& K = d.prog.keygroups[0];
    K[151] = 50;
    K[152] = uint8_t(-20);
    K[150] = 1;
    K[8] = 12;
    K[149] = 15;
    K[132] = 1; // constant pitch on the first zone
    K[5] = 0x80;
    K[6] = 0xFF;
    // The S3000 filter envelope's two decay stages.
    K[156] = 50;
    K[157] = 20;
    K[158] = 30;
    K[21] = 40;
    d.write();
    auto a = akaiImporter(d.w.image);
    ASSERT_EQ(a->UsfOpenFile("/Akai/Partition A/PIANOS"), 0);
    UsfBank bank;
    ASSERT_EQ(a->UsfLoadProgram(0, &bank), 0);
    UsfProg* program = bank.getProgram(0);
    int32_t up, down, low, high;
    ASSERT_TRUE(program->getBendRange(up, down));
    EXPECT_EQ(up, 5);
    program->getKeyRange(low, high);
    EXPECT_EQ(low, 30);
    EXPECT_EQ(high, 90);
    ASSERT_EQ(program->getLfoCount(), 2);
    // A rate byte of 17 gives 17 / 8.5 + 0.034 = 2.034, and a byte of 0 still leaves the 0.034.
    EXPECT_NEAR(program->getLfo(0)->getRate(), 17 / 8.5 + 0.034, 1e-5);
    EXPECT_NEAR(program->getLfo(1)->getRate(), 0.034, 1e-6);
    EXPECT_EQ(program->getLfo(0)->getWaveform(), 2);
    EXPECT_EQ(program->getLfo(1)->getWaveform(), 4);

    auto* group = static_cast<UsfProg*>(program->getChild(0));
    // 150 cents from the program, -50 from the keygroup.
    EXPECT_EQ(group->getTune(), 100);
    ASSERT_EQ(group->getModCount(), 3);
    EXPECT_EQ(group->getMod(0)->getSource(), 1);
    EXPECT_EQ(group->getMod(0)->getDestination(), 3);
    EXPECT_FLOAT_EQ(group->getMod(0)->getAmount(), 0.5f);
    EXPECT_FLOAT_EQ(group->getMod(1)->getAmount(), -0.2f);
    EXPECT_EQ(group->getMod(2)->getDestination(), 2);
    EXPECT_FLOAT_EQ(group->getMod(2)->getAmount(), 1.0f);
    EXPECT_EQ(group->getMod(2)->getController(), 1);
    EXPECT_FLOAT_EQ(group->getMod(2)->getControllerAmount(), 33 / 99.0f);
    int32_t type, slope, centre;
    float cutoff, resonance, tracking;
    ASSERT_TRUE(group->getFilter(type, slope, cutoff, resonance));
    // The type 3 volume gives a slope of 12, where the type 1 disk of the previous test gives 18.
    EXPECT_EQ(slope, 12);
    EXPECT_FLOAT_EQ(resonance, 1.0f);
    ASSERT_TRUE(group->getFilterKeyTracking(centre, tracking));
    EXPECT_EQ(centre, 64);
    EXPECT_FLOAT_EQ(tracking, 0.5f);
    UsfEnv* amp = group->findEnvelope(0);
    UsfEnv* filter = group->findEnvelope(1);
    ASSERT_NE(amp, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(amp->getStageCount(), 3);
    EXPECT_EQ(filter->getStageCount(), 4);

    auto* zone = static_cast<UsfProg*>(group->getFirstChild());
    // Constant pitch: no key tracking, and the root key 62 tuned to 60.
    EXPECT_FLOAT_EQ(zone->getKeyTracking(), 0.0f);
    EXPECT_EQ(zone->getVoice()->getFineTune(), -200);
}

TEST(UsfImportS13, ProgramWithoutUsableZonesIsNothingToImport)
{
    AkaiPianoDisk d;
    AkaiDiskWriter::setZone(d.prog.keygroups[0], 0, "MISSING");
    // The sample exists, but a velocity range of 0 to 0 makes the zone unusable. Together with the
    // unknown name in the first zone nothing is left to play.
    AkaiDiskWriter::setZone(d.prog.keygroups[0], 1, "PIANO-R", 0, 0);
    // The second keygroup has a usable KICK zone and must go. The keygroup count in header byte 42
    // is lowered along with it, so that it agrees with the records in the file.
    d.prog.keygroups.resize(1);
    d.prog.header[42] = 1;
    d.write();
    auto a = akaiImporter(d.w.image);
    ASSERT_EQ(a->UsfOpenFile("/Akai/Partition A/PIANOS"), 0);
    UsfBank bank;
    EXPECT_EQ(a->UsfLoadProgram(0, &bank), kUsfNothingToImport);
    // A program that fails must not leave a half-built entry in the bank.
    EXPECT_EQ(bank.getProgramCount(), 0);
}

TEST(UsfImportS13, TruncatedImagesFailOrGiveLess)
{
    AkaiPianoDisk d;
    d.prog.keygroups.resize(1);
    d.prog.header[42] = 1;
    d.write();
    const std::vector<uint8_t>& full = d.w.image;
    // Where the pieces lie: the volume directory at block 3, the samples
    // from block 5, the program after them.
    struct Case
    {
        size_t length;
        int32_t open;
        int32_t load;
    } cases[] = {
        {3 * 8192 + 100, kUsfInvalidFile, kUsfNotFound},
        {5 * 8192 + 100, 0, kUsfReadError},
        {12 * 8192 + 200, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(std::min(c.length, full.size())));
        auto a = akaiImporter(cut);
        // The partition is counted in all three cases, since its header lies in front of the
        // shortest cut.
        ASSERT_EQ(a->getPartitionCount(), 1) << c.length;
        EXPECT_EQ(a->UsfOpenFile("/Akai/Partition A/PIANOS"), c.open) << c.length;
        UsfBank bank;
        EXPECT_EQ(a->UsfLoadProgram(0, &bank), c.load) << c.length;
    }
    // Cut inside the partition header: no partition.
    std::vector<uint8_t> head(full.begin(), full.begin() + 1000);
    EXPECT_EQ(akaiImporter(head)->getPartitionCount(), 0);
}

TEST(UsfImportS13, NewSampleFromPathOpensTheVolume)
{
    AkaiPianoDisk d;
    d.write();
    auto a = akaiImporter(d.w.image);
    // No volume was opened before this call; the path alone has to lead to it. The last part names
    // the sample, so a path that ends at the volume gives null, as does an unknown name.
    std::unique_ptr<UsfSamp> s(a->UsfNewSampleFromPath("/Akai/Partition A/PIANOS/KICK"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 301);
    EXPECT_EQ(a->UsfNewSampleFromPath("/Akai/Partition A/PIANOS/NONE"), nullptr);
    EXPECT_EQ(a->UsfNewSampleFromPath("/Akai/Partition A/PIANOS"), nullptr);
}

TEST(UsfImportS13, ImageFileIsListedByTheDump)
{
    AkaiPianoDisk d;
    d.write();
    char pattern[] = "/tmp/usf-akai-XXXXXX";
    // mkstemp replaces the X characters in the array, so it must be writable, and pattern then
    // holds the real path. The descriptor is not needed, because the file is opened again by name.
    int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // The stream lives in its own block so that it is flushed and closed before the dump reads
        // the file.
        std::ofstream out(pattern, std::ios::binary);
        out.write(reinterpret_cast<const char*>(d.w.image.data()), std::streamsize(d.w.image.size()));
    }
    std::string out;
    EXPECT_EQ(usfDumpDiskImage(pattern, -1, out), 0);
    ::unlink(pattern);
    EXPECT_NE(out.find("File /Akai/Partition A/PIANOS: No error (Akai S1000, version 1000)"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Program 0 \"GRAND\": No error"), std::string::npos) << out;
    EXPECT_NE(out.find("Sample: PIANO-L rate 44100"), std::string::npos) << out;
}

} // namespace

TEST(UsfImportS13, FactoryOpensTheImageAndNeroCopiesOnlyByTheirLowerCaseName)
{
    AkaiPianoDisk d;
    d.write();
    // The same disk is offered plain and behind a prefix of 307200. The two .nrg rows differ only
    // in the case of the ending, so the name alone decides whether the second or the third one
    // opens.
    for (const auto& [name, prefix, opens] : {std::tuple<const char*, size_t, bool>{"piano.img", 0, true},
                                             {"piano.nrg", 307200, true},
                                             {"piano.NRG", 307200, false}}) {
        UsfLibCheckFile file(name, d.w.image, prefix);
        auto importer = usfLibCheckImage(file.path);
        ASSERT_EQ(importer != nullptr, opens) << name;
        // A refused file gives a null importer, which the checks below must not touch.
        if (!opens)
            continue;
        EXPECT_EQ(importer->getFormatCode(), 1);
        EXPECT_GE(importer->UsfGetFolderCount(), 1) << name;
    }
}
