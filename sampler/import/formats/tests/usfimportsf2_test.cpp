/*
 * Builds small SoundFont files in memory with the sf2writer helpers, writes them to temporary
 * files and checks what UsfImportSf2 makes of them. Most tests go through loadLeaves, which opens
 * a file, loads preset 0 into the fixture's bank and returns the zone leaves, whose ranges,
 * tuning, gain, pan, loops and groups are then compared with worked values. Others stop after
 * opening and ask the importer for sample records, voices or error codes. A parameterised test
 * runs over installed SoundFonts and compares the result with a script's output, and two tests go
 * through the factory. A file must be opened before anything is loaded from it.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportsf2.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/formats/tests/usfsf2writer.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfbloc.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sf2writer;

// Fixture that holds one importer, the bank it loads into and the temporary files of the test.
// googletest builds a new one for each test, so programs loaded by one test are not seen by
// another.
class Sf2Test : public ::testing::Test
{
protected:
    // Some tests call this again by hand to get an importer that has seen no file. Only the
    // importer is replaced: the bank and the list of written files stay, so TearDown still removes
    // the earlier files.
    void SetUp() override
    {
        importer.reset(new UsfImportSf2);
        // The fixture keeps no pointer to the data file and does not delete it. It is marked owned
        // before it is handed over, the same state the factory test at the end expects of an
        // importer made by UsfLib.
        auto* source = new UsfDataFile;
        source->markOwned();
        importer->setData(source);
    }
    void TearDown() override
    {
        // Unlinking while the importer is still alive works on POSIX even if it has a file open;
        // the data goes when the last descriptor closes.
        for (const std::string& p : written)
            ::unlink(p.c_str());
    }

    // Puts the bytes in a new file and returns its path, which is remembered for TearDown. The
    // checks are EXPECT and not ASSERT because a fatal assertion needs a function that returns
    // void.
    std::string write(const std::string& bytes)
    {
        // mkstemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char path[] = "/tmp/usfsf2-XXXXXX";
        int fd = ::mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        written.push_back(path);
        return path;
    }

    // Opens the file and loads preset 0; the leaves of the program in order.
    std::vector<UsfProg*> loadLeaves(const Sf2File& f, int32_t expectResult = 0)
    {
        // The path is a temporary string; it lives until the end of this full expression, which
        // covers the call that reads its c_str().
        EXPECT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
        EXPECT_EQ(importer->UsfLoadProgram(0, &bank), expectResult);
        std::vector<UsfProg*> leaves;
        UsfProg* program = bank.getProgram(0);
        // A load that made no program gives an empty list, so callers check the size with ASSERT
        // before they index it.
        if (program == nullptr)
            return leaves;
        // The tree is program, then one node for each instrument used, then one leaf for each
        // zone. An instrument node left without zones is itself a leaf right under the program,
        // and the parent test drops it.
        for (UsfNode* n = program->nextLeaf(nullptr); n != nullptr; n = program->nextLeaf(n))
            if (n->getParent() != program)
                leaves.push_back(static_cast<UsfProg*>(n));
        // The pointers belong to the tree in the fixture's bank and are good only as long as that
        // tree is.
        return leaves;
    }

    std::unique_ptr<UsfImportSf2> importer;
    UsfBank bank;
    std::vector<std::string> written;
};

// One preset over one instrument whose zones are given.
Sf2File sf2OneInstrument(std::vector<Sf2Zone> zones, std::vector<Sf2Header> samples, Sf2Zone presetZone = {})
{
    Sf2File f;
    // Generator 41 names the instrument and ends a preset zone, so it goes after whatever the
    // caller gave. A preset zone without it would count as a global zone.
    presetZone.push_back({41, 0});
    f.presets = {{"Preset", {presetZone}}};
    f.instruments = {{"Inst", std::move(zones)}};
    f.samples = std::move(samples);
    return f;
}

// Fields are name, first frame, last frame, loop start, loop end, linked sample and type. Frames 0
// to 20 make 21 frames, since the last frame is included, while loop end 16 is the first frame
// after the loop.
const Sf2Header kSf2Mono{"Mono", 0, 20, 4, 16, 0, 1};

TEST_F(Sf2Test, StereoPairInFollowingZonesMakesOneLeafWithTwoSamplesAndCentrePan)
{
    // Generator 17 is pan in tenths of a percent, so -500 is hard left and 500 hard right;
    // generator 53 names the sample. The headers link to each other (1 and 0) with types 4 for
    // left and 2 for right, which lets two neighbouring zones become one voice.
    Sf2File f = sf2OneInstrument({{{17, static_cast<uint16_t>(-500)}, {53, 0}}, {{17, 500}, {53, 1}}},
                                 {{"Piano(L)", 0, 20, 0, 0, 1, 4}, {"Piano(R)", 30, 50, 0, 0, 0, 2}});
    std::vector<UsfProg*> leaves = loadLeaves(f);
    ASSERT_EQ(leaves.size(), 1u);
    UsfVoice* voice = leaves[0]->getVoice();
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->getSampleCount(), 2);
    EXPECT_STREQ(voice->getSample(0)->getName(), "Piano(L)");
    EXPECT_STREQ(voice->getSample(1)->getName(), "Piano(R)");
    // The hard left and hard right of the two zones are taken up by the stereo voice, so the leaf
    // itself sits at 0.
    EXPECT_EQ(leaves[0]->getPan(), 0.0f);
    EXPECT_EQ(importer->UsfGetVoiceCount(), 1);
    EXPECT_STREQ(importer->UsfGetVoiceName(0), "Piano");
}

TEST_F(Sf2Test, PairInZonesApartMakesTwoLeavesWithTheirOwnPan)
{
    // The same kind of linked pair, but with a mono zone between the halves. Pairing looks at
    // following zones only, so each half keeps its own leaf and its pan of -1 or 1.
    Sf2File f = sf2OneInstrument(
        {{{17, static_cast<uint16_t>(-500)}, {53, 0}}, {{53, 2}}, {{17, 500}, {53, 1}}},
        {{"P(L)", 0, 20, 0, 0, 1, 4}, {"P(R)", 30, 50, 0, 0, 0, 2}, kSf2Mono});
    std::vector<UsfProg*> leaves = loadLeaves(f);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0]->getPan(), -1.0f);
    EXPECT_EQ(leaves[2]->getPan(), 1.0f);
}

TEST_F(Sf2Test, RightSampleOneFrameLongerStartsOneFrameLater)
{
    // Pair A has 21 frames on the left (0 to 20) and 22 on the right (30 to 51); pair B has 21 on
    // both sides. The instrument has no zones, since only the headers matter here.
    Sf2File f = sf2OneInstrument({}, {{"A(L)", 0, 20, 0, 0, 1, 4}, {"A(R)", 30, 51, 0, 0, 0, 2},
                                      {"B(L)", 0, 20, 0, 0, 3, 4}, {"B(R)", 30, 50, 0, 0, 2, 2}});
    ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
    // The right side drops its first frame, 30 to 31, so both halves have 21 frames. Pair B
    // already matches and keeps 30.
    EXPECT_EQ(importer->getSampleRecord(1)->start, 31u);
    EXPECT_EQ(importer->getSampleRecord(3)->start, 30u);
    std::unique_ptr<UsfSamp> right(importer->UsfNewSample(1));
    std::unique_ptr<UsfSamp> left(importer->UsfNewSample(0));
    EXPECT_EQ(right->frameCount, left->frameCount);
    // Offsets are in bytes from the start of the file: start frame 31 at two bytes a frame is 62
    // bytes into the sample data.
    EXPECT_EQ(right->dataOffset, importer->getSampleDataOffset() + 62);
}

TEST_F(Sf2Test, PresetKeyRangeNarrowsInstrumentZonesAndDisjointZoneGetsNoLeaf)
{
    // The preset's 60-72 cut with the zone's 48-64 leaves 60-64. Cut with 30-40 it leaves nothing,
    // and an empty range must give no leaf rather than an inverted one.
    Sf2File f = sf2OneInstrument({{{43, sf2Range(48, 64)}, {53, 0}}, {{43, sf2Range(30, 40)}, {53, 0}}}, {kSf2Mono},
                                 {{43, sf2Range(60, 72)}});
    std::vector<UsfProg*> leaves = loadLeaves(f);
    ASSERT_EQ(leaves.size(), 1u);
    int32_t low = 0, high = 0;
    leaves[0]->getKeyRange(low, high);
    EXPECT_EQ(low, 60);
    EXPECT_EQ(high, 64);
}

TEST_F(Sf2Test, PresetZoneSampleGeneratorMakesNoSample)
{
    // A sample number in a preset zone has no meaning in the format. Only sample 0, named by the
    // instrument, reaches the bank, although generator 53 in the preset points at sample 1.
    std::vector<UsfProg*> leaves =
        loadLeaves(sf2OneInstrument({{{53, 0}}}, {kSf2Mono, {"Unused", 0, 10, 0, 0, 0, 1}}, {{53, 1}, {51, 5}}));
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(bank.getSampleCount(), 1);
    // The preset's coarse tune adds to its instrument's.
    EXPECT_EQ(leaves[0]->getTune(), 500);
}

TEST_F(Sf2Test, PresetGlobalZoneRangeAppliesToLaterZones)
{
    Sf2File f;
    // The first zone has no generator 41 and so is global: its velocity range 10-20 is the
    // starting value for both later zones. The third adds its own key range 1-5 without losing the
    // velocities.
    f.presets = {{"P", {{{44, sf2Range(10, 20)}}, {{41, 0}}, {{43, sf2Range(1, 5)}, {41, 0}}}}};
    f.instruments = {{"I", {{{53, 0}}}}};
    f.samples = {kSf2Mono};
    std::vector<UsfProg*> leaves = loadLeaves(f);
    ASSERT_EQ(leaves.size(), 2u);
    // The global zone makes no node of its own; the two children are the two zones that name an
    // instrument.
    ASSERT_EQ(bank.getProgram(0)->getChildCount(), 2);
    int32_t low = 0, high = 0;
    for (UsfProg* leaf : leaves) {
        leaf->getVelocityRange(low, high);
        EXPECT_EQ(low, 10);
        EXPECT_EQ(high, 20);
    }
    leaves[1]->getKeyRange(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 5);
}

TEST_F(Sf2Test, InstrumentGlobalZoneSeedsOnlyItsOwnInstrument)
{
    Sf2File f;
    f.presets = {{"P", {{{41, 0}}, {{41, 1}}}}};
    // The first zone of I0 has no sample and is that instrument's global zone, with a coarse tune
    // of 2 semitones. I1 has none, so its leaf must come out at 0 and not at the 200 left from I0.
    f.instruments = {{"I0", {{{51, 2}}, {{53, 0}}}}, {"I1", {{{53, 0}}}}};
    f.samples = {kSf2Mono};
    std::vector<UsfProg*> leaves = loadLeaves(f);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->getTune(), 200);
    EXPECT_EQ(leaves[1]->getTune(), 0);
    EXPECT_STREQ(leaves[0]->getParentProg()->getName(), "I0");
}

TEST_F(Sf2Test, TuneVolumePanAndEnvelopeFromGenerators)
{
    // Tune is 1 semitone less 10 cents, so 90. Attenuation 60 is in tenths of a decibel: 6 dB down
    // is a gain of about 0.501. Negative amounts are cast because a generator holds a 16-bit word.
    Sf2File f = sf2OneInstrument({{{51, 1}, {52, static_cast<uint16_t>(-10)}, {48, 60}, {17, static_cast<uint16_t>(-500)},
                                   {34, static_cast<uint16_t>(-1200)}, {37, 200}, {53, 0}}},
                                 {kSf2Mono});
    std::vector<UsfProg*> leaves = loadLeaves(f);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->getTune(), 90);
    EXPECT_NEAR(leaves[0]->getVolume(), 0.501, 0.001);
    EXPECT_EQ(leaves[0]->getPan(), -1.0f);
    UsfEnv* env = leaves[0]->findEnvelope(0);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->getScheme(), kUsfEnvSoundFont);
    EXPECT_EQ(env->getStageCount(), 3);
    // Sustain 200 is 20 dB below full level, a factor of 0.1, and that is the level from which the
    // release is expected to fall.
    EXPECT_NEAR(env->getLevelOfType(kUsfStageRelease), 0.1, 0.001);
    EXPECT_EQ(leaves[0]->getAmpEnvelopeAmount(), 0.8f);
}

TEST_F(Sf2Test, SampleModesGiveLoopTypes)
{
    // Mode 1 loops throughout and mode 3 loops until the key is released, so they need different
    // loop types. Mode 2 is expected to give the same answer as mode 0, no loop.
    const struct
    {
        uint16_t mode;
        int32_t loopType;
    } cases[] = {{0, -1}, {1, 1}, {2, -1}, {3, 4}};
    std::vector<Sf2Zone> zones;
    for (const auto& c : cases)
        zones.push_back({{54, c.mode}, {53, 0}});
    std::vector<UsfProg*> leaves = loadLeaves(sf2OneInstrument(zones, {kSf2Mono}));
    ASSERT_EQ(leaves.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(leaves[i]->getVoice()->getLoopType(-1), cases[i].loopType) << "mode " << cases[i].mode;
}

TEST_F(Sf2Test, LoopEndOffsetMovesTheLoopAndZeroLeavesIt)
{
    // Generator 2 moves the loop start and 3 the loop end. The first zone has both: start 4 + 2 =
    // 6, and end 16 + 1 = 17, which is 16 when the last loop frame is counted in. The second has
    // no end offset, and then the start offset is ignored too: the loop stays at 4 to 15.
    std::vector<UsfProg*> leaves =
        loadLeaves(sf2OneInstrument({{{54, 1}, {2, 2}, {3, 1}, {53, 0}}, {{54, 1}, {2, 2}, {53, 0}}}, {kSf2Mono}));
    ASSERT_EQ(leaves.size(), 2u);
    // The file's loop end 16 is the first frame after the loop.
    EXPECT_EQ(leaves[0]->getVoice()->getLoopStart(-1), 6);
    EXPECT_EQ(leaves[0]->getVoice()->getLoopEnd(-1), 16);
    EXPECT_EQ(leaves[1]->getVoice()->getLoopStart(-1), 4);
    EXPECT_EQ(leaves[1]->getVoice()->getLoopEnd(-1), 15);
}

TEST_F(Sf2Test, LeftMarkersLeaveTheVoiceNames)
{
    // Type 4 marks a left sample, and only such names lose their marker, with any space, dash or
    // underscore before it. "Bell" ends in a small l and stays whole; "MonoL" is type 1 and keeps
    // its L.
    Sf2File f;
    for (const char* name : {"Piano(L)", "Piano (L)", "Piano-L", "Piano_L", "SnareL", "Bell"})
        f.samples.push_back({name, 0, 10, 0, 0, 0, 4});
    f.samples.push_back({"MonoL", 0, 10, 0, 0, 0, 1});
    f.samples.push_back({"Right", 0, 10, 0, 0, 0, 2});
    ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
    const char* expected[] = {"Piano", "Piano", "Piano", "Piano", "Snare", "Bell", "MonoL"};
    // Eight samples give seven voices: the one of type 2, a right half, is counted as a sample but
    // has no voice of its own.
    ASSERT_EQ(importer->UsfGetVoiceCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_STREQ(importer->UsfGetVoiceName(i), expected[i]);
    EXPECT_EQ(importer->UsfGetSampleCount(), 8);
}

TEST_F(Sf2Test, VersionNamesTheFormatAndVersionThreeIsRefused)
{
    Sf2File f = sf2OneInstrument({{{53, 0}}}, {kSf2Mono});
    ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
    EXPECT_STREQ(importer->getFormatName(), "Soundfont 2.1");
    f.major = 3;
    EXPECT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), kUsfUnsupported);
    // The importer had opened a good file just before. A refused open must leave no programs of
    // that earlier file behind.
    EXPECT_EQ(importer->UsfGetProgramCount(), 0);
    f.major = 2;
    // The major version is back at 2, so the refusal now rests on the sample type alone: mono type
    // 1 with bit 0x10 set.
    f.samples[0].type = 0x11;
    EXPECT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), kUsfUnsupported);
}

// A file cut before the end its RIFF header announces is told apart from
// one that is no SoundFont, with both sizes.
TEST_F(Sf2Test, AFileCutShortAnswersAReadErrorWithBothSizes)
{
    const std::string whole = sf2Bytes(sf2OneInstrument({{{53, 0}}}, {kSf2Mono}));
    // Twelve bytes are the shortest cut that can still be told apart: the RIFF tag, its size and
    // the form type fit in exactly that.
    for (const size_t cut : {whole.size() / 2, size_t(100), size_t(12)}) {
        SCOPED_TRACE(cut);
        // A new importer for each cut, so the sizes checked below come from this open and not from
        // the one before.
        SetUp();
        EXPECT_EQ(importer->UsfOpenFile(write(whole.substr(0, cut)).c_str()), kUsfReadError);
        EXPECT_EQ(importer->getAnnouncedBytes(), int64_t(whole.size()));
        EXPECT_EQ(importer->getFileBytes(), int64_t(cut));
        EXPECT_EQ(importer->UsfGetProgramCount(), 0);
    }
    SetUp();
    // A RIFF size of 4 covers only the form type, so these 12 bytes are a complete file, merely
    // one without programs. The length is passed because the zero bytes would otherwise end the
    // literal early.
    EXPECT_EQ(importer->UsfOpenFile(write(std::string("RIFF\x04\0\0\0sfbk", 12)).c_str()), kUsfOk);
    EXPECT_EQ(importer->UsfGetProgramCount(), 0);
    std::string notSoundFont = whole;
    // Bytes 8 to 11 hold the form type. The file is cut short as well, which shows that the form
    // type is judged before the length: the answer is an invalid file and not a read error.
    notSoundFont.replace(8, 4, "WAVE");
    notSoundFont.resize(100);
    SetUp();
    EXPECT_EQ(importer->UsfOpenFile(write(notSoundFont).c_str()), kUsfInvalidFile);
}

TEST_F(Sf2Test, LoopStartEqualToLoopEndGivesNoSampleLoop)
{
    // Loop ends in the file are one past the loop. "Flat" with 5 and 6 becomes 5 to 5, which
    // counts as no loop; "Looped" with 5 and 9 becomes 5 to 8.
    Sf2File f = sf2OneInstrument({}, {{"Flat", 0, 20, 5, 6, 0, 1}, {"Looped", 0, 20, 5, 9, 0, 1}});
    ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
    std::unique_ptr<UsfSamp> flat(importer->UsfNewSample(0));
    std::unique_ptr<UsfSamp> looped(importer->UsfNewSample(1));
    EXPECT_EQ(flat->loopType, kUsfLoopNone);
    EXPECT_EQ(looped->loopType, kUsfLoopForward);
    EXPECT_EQ(looped->loopEnd, 8);
}

TEST_F(Sf2Test, SampleHeadersAreHeldToTheSampleChunk)
{
    // A pool of 64 frames; points past it are its last frame, a header that
    // starts past it is no sample.
    const struct
    {
        Sf2Header header;
        bool refused;
        // "End" is held to frame 63 and so has 64 frames. The loop end of "LoopEnd" is held to the
        // pool and not to the sample, hence 63 in a sample of 21 frames. Both loop points of
        // "Late" fall on the last frame, which leaves no loop.
        int32_t frames, loopStart, loopEnd; // the sample's, loop ends inclusive; -1 no loop
    } rows[] = {
        { { "End", 0, 0xFFFFFFF0, 0, 0, 0, 1 }, false, 64, -1, -1 },
        { { "LoopEnd", 0, 20, 5, 0xFFFFFFF0, 0, 1 }, false, 21, 5, 63 },
        { { "Late", 60, 0xFFFFFFFF, 0x7FFFFFF0, 0x7FFFFFFF, 0, 1 }, false, 4, -1, -1 },
        { { "Last", 63, 63, 0, 0, 0, 1 }, false, 1, -1, -1 },
        { { "Past", 64, 80, 66, 70, 0, 1 }, true, 0, 0, 0 },
        { { "Far", 0xF0000000, 0xF0000010, 0, 4, 0, 1 }, true, 0, 0, 0 },
    };
    std::vector<Sf2Header> headers;
    std::vector<Sf2Zone> zones;
    for (const auto& r : rows) {
        headers.push_back(r.header);
        // The index is read before the zone is added, so zone i plays sample i.
        zones.push_back({ { 53, uint16_t(zones.size()) } });
    }
    Sf2File f = sf2OneInstrument(zones, headers);
    // The rows are worked out for a pool of 64 frames, the writer's size here; with any other size
    // their expected values would be wrong.
    ASSERT_EQ(f.frames, 64u);
    std::vector<UsfProg*> leaves = loadLeaves(f);
    // Refused headers have no leaf, so the leaves need an index of their own that moves on only
    // for accepted rows.
    size_t leaf = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].header.name);
        std::unique_ptr<UsfSamp> sample(importer->UsfNewSample(int32_t(i)));
        if (rows[i].refused) {
            EXPECT_EQ(sample, nullptr);
            continue;
        }
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->frameCount, rows[i].frames);
        // 64 frames of two bytes are 128 bytes; a sample may end at that point but not beyond it.
        EXPECT_LE(sample->dataOffset + 2 * int64_t(sample->frameCount), importer->getSampleDataOffset() + 128);
        EXPECT_EQ(sample->loopType, rows[i].loopStart < 0 ? kUsfLoopNone : kUsfLoopForward);
        if (rows[i].loopStart >= 0) {
            EXPECT_EQ(sample->loopStart, rows[i].loopStart);
            EXPECT_EQ(sample->loopEnd, rows[i].loopEnd);
        }
        ASSERT_LT(leaf, leaves.size());
        EXPECT_STREQ(leaves[leaf++]->getVoice()->getSample(0)->getName(), rows[i].header.name.c_str());
    }
    // The refused ones make no leaf and no voice.
    EXPECT_EQ(leaves.size(), leaf);
    EXPECT_EQ(importer->UsfGetVoiceCount(), int32_t(leaf));
}

TEST_F(Sf2Test, ZoneOffsetsStayInTheSampleChunk)
{
    // The last sample of the pool: frames 40 to 63.
    const Sf2Header tail{"Tail", 40, 60, 44, 56, 0, 1};
    const struct
    {
        Sf2Zone generators;
        // End offset 10 would give 30 and is held to 23. Generator 12 moves the end in steps of
        // 32768 frames, so 100 is held there too. In the last row the end is 20 - 15 = 5, the loop
        // start 4 - 60 is held to 0, and the loop end 16 may lie past the zone's end because only
        // the pool limits it.
        int32_t start, end, loopStart, loopEnd;
    } rows[] = {
        { { { 1, 10 } }, 0, 23, 4, 15 },
        { { { 1, 1000 }, { 0, 1000 } }, 23, 23, 4, 15 },
        { { { 12, 100 } }, 0, 23, 4, 15 },
        { { { 2, 2 }, { 3, 1 } }, 0, 20, 6, 16 },
        { { { 2, 1000 }, { 3, 1000 } }, 0, 20, 23, 23 },
        { { { 1, static_cast<uint16_t>(-15) }, { 2, static_cast<uint16_t>(-60) }, { 3, 1 } }, 0, 5, 0, 16 },
    };
    std::vector<Sf2Zone> zones;
    for (const auto& r : rows) {
        Sf2Zone z = r.generators;
        z.push_back({ 54, 1 });
        z.push_back({ 53, 0 });
        zones.push_back(z);
    }
    std::vector<UsfProg*> leaves = loadLeaves(sf2OneInstrument(zones, { tail }));
    ASSERT_EQ(leaves.size(), std::size(rows));
    for (size_t i = 0; i < leaves.size(); ++i) {
        const UsfVoice* v = leaves[i]->getVoice();
        EXPECT_EQ(v->getStart(-1), rows[i].start) << i;
        EXPECT_EQ(v->getEnd(-1), rows[i].end) << i;
        EXPECT_EQ(v->getLoopStart(-1), rows[i].loopStart) << i;
        EXPECT_EQ(v->getLoopEnd(-1), rows[i].loopEnd) << i;
    }
}

// Preset amounts are added to the instrument's, while a zone's own value replaces that of its
// global zone. Each row makes a one-zone preset over a one-zone instrument and checks the single
// leaf.
TEST_F(Sf2Test, PresetValuesAddToTheInstrumentsAndTheGlobalZoneGivesWhatAZoneDoesNot)
{
    const uint16_t minus50 = static_cast<uint16_t>(-50);
    const uint16_t minus500 = static_cast<uint16_t>(-500);
    const uint16_t minus1200 = static_cast<uint16_t>(-1200);
    const struct
    {
        const char* what;
        Sf2Zone presetGlobal, preset, instrument;
        // Attenuation adds up before it becomes a gain: -50 + 200 = 150, or 15 dB, gives 10 to the
        // power -0.75. A sum below zero, -50 + 20, is held to gain 1 and does not amplify.
        double volume; // the leaf's gain
        int32_t tune;
        // Pan adds up and is then limited: 250 - 500 = -250 gives -0.5, while -500 - 500 stays at
        // -1.
        float pan;
        // Timecents are 1200 for each doubling, with 0 at one second: 1200 - 1200 gives 1 s. With
        // no attack in the instrument the format's default of -12000 is the base, and -12000 +
        // 9600 = -2400 gives a quarter of a second.
        double attackSeconds; // 0: no envelope
    } rows[] = {
        { "attenuation", {}, { { 48, 200 } }, {}, 0.1, 0, 0, 0 },
        { "attenuation over the instrument's", {}, { { 48, minus50 } }, { { 48, 200 } }, std::pow(10, -0.75), 0, 0, 0 },
        { "attenuation below none", {}, { { 48, minus50 } }, { { 48, 20 } }, 1, 0, 0, 0 },
        { "coarse and fine", {}, { { 51, 7 }, { 52, 5 } }, { { 52, 10 } }, 1, 715, 0, 0 },
        { "pan", {}, { { 17, minus500 } }, {}, 1, 0, -1, 0 },
        { "pan limited", {}, { { 17, minus500 } }, { { 17, minus500 } }, 1, 0, -1, 0 },
        { "pan summed", {}, { { 17, 250 } }, { { 17, minus500 } }, 1, 0, -0.5f, 0 },
        { "attack in timecents", {}, { { 34, 1200 } }, { { 34, minus1200 } }, 1, 0, 0, 1 },
        { "attack over the default", {}, { { 34, 9600 } }, {}, 1, 0, 0, 0.25 },
        { "global zone", { { 48, 100 }, { 51, 2 } }, {}, {}, 0.1 * std::sqrt(10), 200, 0, 0 },
        { "zone over the global zone", { { 48, 100 }, { 51, 2 } }, { { 51, 1 } }, {}, 0.1 * std::sqrt(10), 100, 0, 0 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A bank for each row, so getProgram(0) is the program this row has just loaded.
        UsfBank local;
        Sf2Zone instrument = r.instrument;
        instrument.push_back({ 53, 0 });
        Sf2Zone preset = r.preset;
        preset.push_back({ 41, 0 });
        Sf2File f;
        f.presets = { { "P", { preset } } };
        // A global zone counts as one only in first place, so it is put in front of the zone that
        // names the instrument.
        if (!r.presetGlobal.empty())
            f.presets[0].zones.insert(f.presets[0].zones.begin(), r.presetGlobal);
        f.instruments = { { "I", { instrument } } };
        f.samples = { kSf2Mono };
        ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
        ASSERT_EQ(importer->UsfLoadProgram(0, &local), 0);
        UsfProg* program = local.getProgram(0);
        ASSERT_NE(program, nullptr);
        UsfProg* leaf = static_cast<UsfProg*>(program->nextLeaf(nullptr));
        ASSERT_NE(leaf, nullptr);
        ASSERT_NE(leaf->getVoice(), nullptr);
        EXPECT_NEAR(leaf->getVolume(), r.volume, 1e-4);
        EXPECT_EQ(leaf->getTune(), r.tune);
        EXPECT_FLOAT_EQ(leaf->getPan(), r.pan);
        UsfEnv* env = leaf->findEnvelope(0);
        // Without an envelope generator in either zone no envelope is made at all, rather than one
        // with default times.
        if (r.attackSeconds == 0) {
            EXPECT_EQ(env, nullptr);
        } else {
            ASSERT_NE(env, nullptr);
            // The output scheme is set before the shape is read; the attack time is then compared
            // as seconds.
            env->setOutputScheme(0);
            float levels[1] = {}, times[1] = {};
            env->getShape("A", levels, times);
            EXPECT_NEAR(times[0], r.attackSeconds, r.attackSeconds * 1e-3);
        }
    }
}

TEST_F(Sf2Test, ProgramsPlayTheFormatsVelocityCurveAndBendTwoSemitones)
{
    std::vector<UsfProg*> leaves = loadLeaves(sf2OneInstrument({ { { 53, 0 } } }, { kSf2Mono }));
    ASSERT_EQ(leaves.size(), 1u);
    // Neither value comes from a generator in this file, so they are what each zone gets by
    // default.
    EXPECT_EQ(leaves[0]->getVelocitySensitivity(), 1.0f);
    int32_t up = 0, down = 0;
    EXPECT_TRUE(leaves[0]->getBendRange(up, down));
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 2);
}

TEST_F(Sf2Test, ZonesOfOneExclusiveClassShareAGroupAsWideAsTheLayersOfANote)
{
    // Classes 1 (keys 40-45, two layers over key 42) and 2; zones without.
    std::vector<UsfProg*> leaves = loadLeaves(sf2OneInstrument(
        {
            { { 43, sf2Range(40, 42) }, { 57, 1 }, { 53, 0 } },
            { { 43, sf2Range(42, 45) }, { 57, 1 }, { 53, 0 } },
            { { 43, sf2Range(46, 46) }, { 57, 1 }, { 53, 0 } },
            { { 43, sf2Range(50, 50) }, { 57, 2 }, { 53, 0 } },
            { { 43, sf2Range(60, 60) }, { 53, 0 } },
            // Past the format's classes: none.
            { { 43, sf2Range(61, 61) }, { 57, 200 }, { 53, 0 } },
        },
        { kSf2Mono }));
    ASSERT_EQ(leaves.size(), 6u);
    // One group for each class in use, 1 and 2, and one shared by the zones outside a class.
    EXPECT_EQ(bank.getProgram(0)->getGroupCount(), 3);
    UsfGroup* first = leaves[0]->getExclusiveGroup();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getId(), 1);
    // Zones 40-42 and 42-45 both sound on key 42, so one note can start two voices. A limit of 1
    // would let the second layer cut off the first.
    EXPECT_EQ(first->getMaxVoices(), 2);
    EXPECT_EQ(leaves[1]->getExclusiveGroup(), first);
    EXPECT_EQ(leaves[2]->getExclusiveGroup(), first);
    UsfGroup* second = leaves[3]->getExclusiveGroup();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getId(), 2);
    EXPECT_EQ(second->getMaxVoices(), 1);
    // The zones outside a class share the program's group, which limits
    // nothing the format would play: as wide as a group goes.
    UsfGroup* layers = leaves[4]->getExclusiveGroup();
    ASSERT_NE(layers, nullptr);
    EXPECT_NE(layers, first);
    EXPECT_NE(layers, second);
    EXPECT_EQ(layers->getMaxVoices(), 128);
    EXPECT_EQ(leaves[5]->getExclusiveGroup(), layers);
}

// Counts the leaves that have a voice. Unlike loadLeaves it accepts a missing program and also
// looks at leaves right under the program, so a voice made from a broken table can't slip by.
int32_t sf2VoiceLeaves(UsfBank& bank)
{
    UsfProg* program = bank.getProgram(0);
    int32_t n = 0;
    for (UsfNode* leaf = program == nullptr ? nullptr : program->nextLeaf(nullptr); leaf != nullptr;
         leaf = program->nextLeaf(leaf))
        n += static_cast<UsfProg*>(leaf)->getVoice() != nullptr ? 1 : 0;
    return n;
}

// Indices past their tables read as empty tables or no sample, never beyond.
TEST_F(Sf2Test, IndicesOutOfRangeGiveEmptyTables)
{
    const struct
    {
        const char* what;
        Sf2File file;
    } cases[] = {
        {"sample index", sf2OneInstrument({{{53, 999}}}, {kSf2Mono})},
        {"instrument index", [] {
             Sf2File f = sf2OneInstrument({{{53, 0}}}, {kSf2Mono});
             // The last generator of the zone is the instrument number added by sf2OneInstrument;
             // 77 is past the only instrument there is.
             f.presets[0].zones[0].back().amount = 77;
             return f;
         }()},
    };
    for (const auto& c : cases) {
        UsfBank own;
        ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(c.file)).c_str()), 0) << c.what;
        EXPECT_GE(importer->UsfLoadProgram(0, &own), kUsfNothingToImport) << c.what;
        EXPECT_EQ(sf2VoiceLeaves(own), 0) << c.what;
    }
    // Bag and generator indices past their chunks.
    std::string bytes = sf2Bytes(sf2OneInstrument({{{53, 0}}}, {kSf2Mono}));
    for (const char* table : {"phdr", "pbag", "inst", "ibag"}) {
        std::string broken = bytes;
        size_t at = broken.find(table);
        ASSERT_NE(at, std::string::npos);
        // Skips the chunk's tag and size (8 bytes) and its first record, then goes to the index
        // within the second one: byte 24 of a 38-byte preset record, byte 20 of a 22-byte
        // instrument record, byte 0 of a 4-byte bag. With one preset and one zone, the second
        // record is the closing one, whose index ends the first one's range.
        size_t field = std::string(table) == "phdr" ? 8 + 38 + 24 : std::string(table) == "inst" ? 8 + 22 + 20 : 8 + 4;
        // The two bytes make 0xFFF0 in little-endian order, 65520, far past the few entries
        // written.
        broken[at + field] = static_cast<char>(0xF0);
        broken[at + field + 1] = static_cast<char>(0xFF);
        UsfBank own;
        ASSERT_EQ(importer->UsfOpenFile(write(broken).c_str()), 0) << table;
        EXPECT_GE(importer->UsfLoadProgram(0, &own), kUsfNothingToImport) << table;
        EXPECT_EQ(sf2VoiceLeaves(own), 0) << table;
    }
}

TEST_F(Sf2Test, NotASoundFontIsInvalidAndMissingFileCannotOpen)
{
    EXPECT_EQ(importer->UsfOpenFile(write(sf2Chunk("RIFF", std::string("WAVE") + "xxxx")).c_str()), kUsfInvalidFile);
    EXPECT_EQ(importer->UsfOpenFile("/nonexistent/file.sf2"), kUsfCannotOpen);
}

TEST_F(Sf2Test, SampleFromPathAndReadSampleData)
{
    std::string path = write(sf2Bytes(sf2OneInstrument({{{53, 0}}}, {kSf2Mono, {"Second", 8, 20, 0, 0, 0, 1}})));
    // The path is the file's path, a slash and the sample's name. The id of the result is the
    // sample's index in the file, and an unknown name gives null.
    std::unique_ptr<UsfSamp> sample(importer->UsfNewSampleFromPath((path + "/Second").c_str()));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->id, 1);
    int16_t frames[4] = {};
    EXPECT_EQ(importer->ReadSampleData(sample.get(), frames, 1, 4), 4);
    // The writer fills pool frame n with 3 * n. "Second" starts at frame 8 and reading starts one
    // frame in, so the first value is that of frame 9 and the fourth that of frame 12.
    EXPECT_EQ(frames[0], 9 * 3);
    EXPECT_EQ(frames[3], 12 * 3);
    EXPECT_EQ(importer->UsfNewSampleFromPath((path + "/Missing").c_str()), nullptr);
}

// ---- the real SoundFonts of the Debian packages

struct Sf2Real
{
    const char* path;
    int32_t programs;
    int32_t samples;
    // Can be lower than the number of samples, since the right half of a pair has no voice of its
    // own.
    int32_t voices;
};

// Adds the file under test as a parameter to the fixture, so the importer is set up and cleaned up
// in the same way.
class Sf2RealTest : public Sf2Test, public ::testing::WithParamInterface<Sf2Real>
{
};

// Returns what sf2_pdta.py prints for the file: a second reading of the preset tables, made
// without the importer. It needs python3 on the path.
std::string sf2RunScript(const std::string& file)
{
    std::string command = std::string("python3 ") + BRISEL_SOURCE_DIR + "/sampler/import/formats/tests/sf2_pdta.py '" +
                          file + "'";
    return childwait::shellOutput(command);
}

TEST_P(Sf2RealTest, OpensLoadsEveryProgramAndMatchesThePresetTables)
{
    const Sf2Real& real = GetParam();
    // The files come from optional packages, so a machine without them skips the test instead of
    // failing it.
    if (::access(real.path, R_OK) != 0)
        GTEST_SKIP() << real.path << " is not installed";
    ASSERT_EQ(importer->UsfOpenFile(real.path), 0);
    EXPECT_STREQ(importer->getFormatName(), "Soundfont 2.1");
    EXPECT_EQ(importer->UsfGetProgramCount(), real.programs);
    EXPECT_EQ(importer->UsfGetSampleCount(), real.samples);
    EXPECT_EQ(importer->UsfGetVoiceCount(), real.voices);
    // One line for each leaf: program, key range, velocity range and sample names, split by tabs.
    // It is compared with the script's output as one string, so the order of leaves and the
    // spacing count as well.
    std::string mine;
    for (int32_t p = 0; p < importer->UsfGetProgramCount(); ++p) {
        UsfBank own;
        ASSERT_EQ(importer->UsfLoadProgram(p, &own), 0) << p;
        UsfProg* program = own.getProgram(0);
        // Here the leaves right under the program are kept, unlike in loadLeaves; one without a
        // voice gives a line with no names.
        for (UsfNode* n = program->nextLeaf(nullptr); n != nullptr; n = program->nextLeaf(n)) {
            auto* leaf = static_cast<UsfProg*>(n);
            int32_t kl, kh, vl, vh;
            leaf->getKeyRange(kl, kh);
            leaf->getVelocityRange(vl, vh);
            std::string names;
            UsfVoice* voice = leaf->getVoice();
            // A stereo voice gives both names joined, as in "Piano(L)+Piano(R)".
            for (int32_t s = 0; voice != nullptr && s < voice->getSampleCount(); ++s)
                names += std::string(s > 0 ? "+" : "") + voice->getSample(s)->getName();
            char line[256];
            // Only the five numbers go through the fixed buffer; names are appended to the string,
            // so their length doesn't matter.
            std::snprintf(line, sizeof line, "%d\t%d-%d\t%d-%d\t", p, kl, kh, vl, vh);
            mine += line + names + "\n";
        }
    }
    EXPECT_EQ(mine, sf2RunScript(real.path));

    // A sample's frames through its stream are the file's bytes at its offset.
    std::unique_ptr<UsfSamp> sample(importer->UsfNewSample(real.samples / 2));
    ASSERT_NE(sample, nullptr);
    std::unique_ptr<UsfStream> stream(importer->UsfOpenStream(sample.get()));
    ASSERT_NE(stream, nullptr);
    std::vector<int16_t> frames(500);
    stream->setPosition(100);
    ASSERT_EQ(stream->readFrames16(frames.data(), 500), 500);
    std::ifstream in(real.path, std::ios::binary);
    // Frame 100 at two bytes a frame is 200 bytes past the sample's offset, and 500 frames are
    // 1000 bytes. The bytes are read straight into int16_t, so the comparison relies on a
    // little-endian machine like the format itself.
    in.seekg(sample->dataOffset + 200);
    std::vector<int16_t> raw(500);
    in.read(reinterpret_cast<char*>(raw.data()), 1000);
    EXPECT_EQ(frames, raw);
}

// The counts belong to the files as the packages ship them: programs, samples and voices. A
// package with other contents needs other numbers.
INSTANTIATE_TEST_SUITE_P(DebianSoundFonts, Sf2RealTest,
                         ::testing::Values(Sf2Real{"/usr/share/sounds/sf2/TimGM6mb.sf2", 136, 520, 520},
                                           Sf2Real{"/usr/share/sounds/sf2/FluidR3_GS.sf2", 33, 48, 44}));

TEST_F(Sf2Test, SoundFontThreeOfTheDebianPackageIsRefused)
{
    const char* path = "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3";
    if (::access(path, R_OK) != 0)
        GTEST_SKIP() << path << " is not installed";
    EXPECT_EQ(importer->UsfOpenFile(path), kUsfUnsupported);
}

} // namespace

TEST(UsfImportSf2Factory, DebianSoundFontOpensThroughTheFactory)
{
    const char* path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (::access(path, R_OK) != 0)
        GTEST_SKIP() << path << " is not installed";
    int32_t type = 0;
    // The type found comes back through the second argument, which is why it starts at a different
    // value from the one expected.
    auto opened = usfLibCheckOpen(path, type);
    EXPECT_EQ(type, 13);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->UsfGetProgramCount(), 136);
}

TEST(UsfImportSf2Factory, SampleHeadersAreAskedForOnlyWhenEnabled)
{
    for (bool enabled : {false, true}) {
        // A new library for each pass, so enabling the headers in one can't carry over to the
        // other. It is declared before the importer and so outlives it.
        UsfLib lib;
        if (enabled)
            lib.enableSampleHeaders();
        std::unique_ptr<UsfImport> importer(lib.newFileImport(kUsfFileExs));
        // The header setting is read through UsfImportAdv, while the factory returns the plain
        // UsfImport; the cast gives null if another kind of importer came back.
        auto* adv = dynamic_cast<UsfImportAdv*>(importer.get());
        ASSERT_NE(adv, nullptr);
        EXPECT_EQ(adv->getSampleHeaders(), enabled);
        ASSERT_NE(adv->getData(), nullptr);
        EXPECT_TRUE(adv->getData()->isOwned());
    }
}

// The header's preset and bank numbers are kept for whoever places the
// presets (the bank tool), in the programs' order.
TEST_F(Sf2Test, PresetHeadersKeepTheirPresetAndBankNumbers)
{
    Sf2File f = sf2OneInstrument({ { { 53, 0 } } }, { kSf2Mono });
    // The two numbers after the zones are preset and bank. The first program has the higher preset
    // number, so a list sorted by it would swap the two and fail.
    f.presets = { { "Strings", { { { 41, 0 } } }, 48, 0 }, { "Standard", { { { 41, 0 } } }, 0, 128 } };
    ASSERT_EQ(importer->UsfOpenFile(write(sf2Bytes(f)).c_str()), 0);
    ASSERT_EQ(importer->GetProgramCount(), 2);
    const struct
    {
        int32_t index;
        int32_t preset;
        int32_t bank;
    } expected[] = { { 0, 48, 0 }, { 1, 0, 128 } };
    for (const auto& e : expected) {
        // Neither -1 is an expected value, so an output that was left unset shows up.
        int32_t preset = -1, bank = -1;
        EXPECT_TRUE(importer->getPresetNumbers(e.index, preset, bank));
        EXPECT_EQ(preset, e.preset);
        EXPECT_EQ(bank, e.bank);
    }
    int32_t preset = 0, bank = 0;
    // The preset table ends with a closing record, which would be index 2 here. It is no preset
    // and must be refused like a negative index.
    EXPECT_FALSE(importer->getPresetNumbers(2, preset, bank));
    EXPECT_FALSE(importer->getPresetNumbers(-1, preset, bank));
}
