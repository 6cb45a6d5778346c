/*
 * Describes GigaStudio files as plain structs, turns them into RIFF bytes, writes these to
 * temporary files and checks what the importer loads. The byte builders nest: gigPut writes
 * numbers, gigChunk and gigList wrap them, and gigBytes puts the whole file together from a
 * GigFile. GigTest::load then opens the file, loads one program into the shared bank and returns
 * its leaves, one for each dimension region that was kept. Tests mostly change a few articulation
 * bytes by offset and look at the leaf they end up in.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportgig.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A GigaStudio file written by the tests.
struct GigDim
{
    // The fixtures use shift 0 and mask (1 << bits) - 1, for example {130, 2, 0, 3} for four
    // zones. The values are written as given, so a new fixture has to keep bits and mask in step.
    uint8_t type, bits, shift, mask;
};
struct GigDimRegion
{
    // Index into GigFile::waves. Values outside the list are allowed and are used to test that
    // such a region is dropped.
    int32_t wave = 0;
    // Bytes of "3ewa" by offset; unlisted bytes are 0.
    std::map<int, uint8_t> art;
    // Tenths of a decibel: 60 is 6 dB down, a volume of 10^(-6/20), about 0.501.
    int16_t attenuation = 0;
    bool articulationFirst = false;
    uint8_t crossfade[4] = {};
    // One loop in "wsmp" when set.
    bool loop = false;
    // This loop is given by start and length, whereas a GigWave loop has a start and an end.
    uint32_t loopStart = 0, loopLength = 0;
};
struct GigRegion
{
    int16_t keyLow = 0, keyHigh = 127, velLow = 0, keyGroup = 0;
    std::vector<GigDim> dims;
    std::vector<GigDimRegion> regions;
};
struct GigInstrument
{
    std::string name;
    // The low key is stored shifted left by one bit, so it must not exceed 127.
    uint8_t keySwitchLow = 0, keySwitchHigh = 0;
    std::vector<GigRegion> regions;
};
struct GigWave
{
    std::string name;
    uint16_t channels = 1, bits = 16;
    std::vector<uint8_t> data;
    // Nonzero marks the wave as compressed: it changes the format tag and adds an "ewav" chunk
    // that carries this size.
    uint32_t blockSize = 0;
    uint32_t pitchFraction = 0;
    // One loop in "smpl" when set.
    bool loop = false;
    uint32_t loopStart = 0, loopEnd = 0;
};
struct GigFile
{
    // Version 1 is written without a "vers" chunk. Version 3 has eight dimension slots for each
    // region where the others have five.
    int version = 2;
    std::vector<GigInstrument> instruments;
    std::vector<GigWave> waves;
};

// Appends the low bytes of v in little-endian order, so 300 in 2 bytes becomes 0x2C, 0x01. Higher
// bytes are cut off, which lets a negative value cast to unsigned come out in two's complement of
// the chosen width.
void gigPut(std::string& s, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The id must have at least four characters, as four are read. RIFF keeps chunks at even offsets:
// a 5-byte body has 5 in its size field but takes 4 + 4 + 5 + 1 = 14 bytes. Counting the pad byte
// in the size would add a byte to the data.
std::string gigChunk(const char* id, const std::string& body)
{
    std::string s(id, 4);
    gigPut(s, static_cast<uint32_t>(body.size()), 4);
    s += body;
    if (body.size() % 2 != 0)
        s += '\0';
    return s;
}

// The list type is the start of the body, so the size field counts its four bytes too.
std::string gigList(const char* type, const std::string& body)
{
    return gigChunk("LIST", std::string(type, 4) + body);
}

std::string gigDimRegion(const GigDimRegion& d)
{
    std::string wsmp;
    // The size of the fixed part up to and including the loop count: 4 + 2 + 2 + 2 + 2 + 4 + 4 =
    // 20. The loop record follows it and is not counted.
    gigPut(wsmp, 20, 4);
    // Root key 60, which the articulation order test reads back from the voice.
    gigPut(wsmp, 60, 2);
    gigPut(wsmp, 0, 2);
    gigPut(wsmp, 0, 2);
    gigPut(wsmp, static_cast<uint16_t>(d.attenuation), 2);
    wsmp.append(reinterpret_cast<const char*>(d.crossfade), 4);
    // This count has to agree with the record written below, or a reader would take the bytes
    // after it for a loop.
    gigPut(wsmp, d.loop ? 1 : 0, 4);
    if (d.loop) {
        gigPut(wsmp, 0, 8);
        gigPut(wsmp, d.loopStart, 4);
        gigPut(wsmp, d.loopLength, 4);
    }
    std::string art(148, '\0');
    for (const auto& [at, value] : d.art)
        art[static_cast<size_t>(at)] = static_cast<char>(value);
    std::string w = gigChunk("wsmp", wsmp);
    std::string a = gigChunk("3ewa", art);
    // Both orders are legal in the file, so the importer may not count on "wsmp" being read first.
    return gigList("3ewl", d.articulationFirst ? a + w : w + a);
}

std::string gigBytes(const GigFile& f)
{
    std::string vers;
    // The version goes in the second 16-bit word, after a zero word.
    gigPut(vers, 0, 2);
    gigPut(vers, static_cast<uint32_t>(f.version), 2);
    gigPut(vers, 0, 4);
    int dimCount = f.version == 3 ? 8 : 5;
    std::string lins;
    for (const GigInstrument& in : f.instruments) {
        std::string insh;
        gigPut(insh, static_cast<uint32_t>(in.regions.size()), 4);
        gigPut(insh, 0, 8);
        std::string lrgn;
        for (const GigRegion& r : in.regions) {
            std::string rgnh;
            for (int v : {int(r.keyLow), int(r.keyHigh), int(r.velLow), 127, 0, int(r.keyGroup)})
                gigPut(rgnh, static_cast<uint32_t>(v), 2);
            std::string lnk;
            gigPut(lnk, static_cast<uint32_t>(r.regions.size()), 4);
            for (int i = 0; i < dimCount; ++i) {
                // Unused slots are filled with zeros, so the table has a fixed length: 4 + 5 * 8 =
                // 44 bytes before the wave indexes, or 4 + 8 * 8 = 68 in version 3. A reader that
                // has the version wrong would look for the indexes in the wrong place.
                GigDim d = i < int(r.dims.size()) ? r.dims[static_cast<size_t>(i)] : GigDim{0, 0, 0, 0};
                lnk += static_cast<char>(d.type);
                lnk += static_cast<char>(d.bits);
                lnk += static_cast<char>(d.shift);
                lnk += static_cast<char>(d.mask);
                gigPut(lnk, 1u << d.bits, 4);
            }
            std::string prg;
            for (const GigDimRegion& d : r.regions) {
                // The wave index and the "3prg" entry of a dimension region are tied together by
                // position alone, so both are added in the same pass. A wave of -1 is stored as
                // 0xFFFFFFFF.
                gigPut(lnk, static_cast<uint32_t>(d.wave), 4);
                prg += gigDimRegion(d);
            }
            lrgn += gigList("rgn ", gigChunk("rgnh", rgnh) + gigChunk("3lnk", lnk) + gigList("3prg", prg));
        }
        std::string ewg(12, '\0');
        ewg[10] = static_cast<char>(in.keySwitchLow << 1);
        ewg[11] = static_cast<char>(in.keySwitchHigh);
        std::string body = gigChunk("insh", insh) + gigList("lrgn", lrgn);
        // An unnamed instrument gets no INFO list at all, not an empty name.
        if (!in.name.empty())
            body += gigList("INFO", gigChunk("INAM", in.name));
        body += gigList("lart", gigChunk("3ewg", ewg));
        lins += gigList("ins ", body);
    }
    std::string wvpl;
    for (const GigWave& w : f.waves) {
        std::string fmt;
        gigPut(fmt, w.blockSize != 0 ? 0xFFFF : 1, 2);
        gigPut(fmt, w.channels, 2);
        gigPut(fmt, 44100, 4);
        // Byte rate and block alignment stay 0, so the frame size has to be worked out from
        // channels and bits: 2 channels of 16 bits are 4 bytes.
        gigPut(fmt, 0, 4);
        gigPut(fmt, 0, 2);
        gigPut(fmt, w.bits, 2);
        // 36 bytes of header and room for one 24-byte loop record. The record starts at 36, so its
        // start and end fields lie at 36 + 8 = 44 and 36 + 12 = 48. The loop count at 28 stays 0
        // unless a loop is set, and the record is then ignored.
        std::string smpl(60, '\0');
        smpl[12] = 60;
        for (int i = 0; i < 4; ++i)
            smpl[static_cast<size_t>(16 + i)] = static_cast<char>((w.pitchFraction >> (8 * i)) & 0xFF);
        if (w.loop) {
            for (int i = 0; i < 4; ++i) {
                smpl[static_cast<size_t>(28 + i)] = static_cast<char>(i == 0 ? 1 : 0);
                smpl[static_cast<size_t>(44 + i)] = static_cast<char>((w.loopStart >> (8 * i)) & 0xFF);
                smpl[static_cast<size_t>(48 + i)] = static_cast<char>((w.loopEnd >> (8 * i)) & 0xFF);
            }
        }
        std::string body = gigChunk("fmt ", fmt) + gigChunk("smpl", smpl) + gigList("INFO", gigChunk("INAM", w.name)) +
                           gigChunk("data", std::string(w.data.begin(), w.data.end()));
        if (w.blockSize != 0) {
            std::string ewav(12, '\0');
            // Little-endian: a block size of 2048 = 0x0800 is stored as 0x00, 0x08.
            ewav[8] = static_cast<char>(w.blockSize & 0xFF);
            ewav[9] = static_cast<char>((w.blockSize >> 8) & 0xFF);
            body += gigChunk("ewav", ewav);
        }
        wvpl += gigList("wave", body);
    }
    std::string top;
    if (f.version > 1)
        top += gigChunk("vers", vers);
    top += gigList("lins", lins) + gigList("wvpl", wvpl);
    return gigChunk("RIFF", "DLS " + top);
}

// 40 data bytes are 20 frames in the default mono 16-bit format; a test that sets two channels
// gets 10.
GigWave gigMono(const char* name)
{
    GigWave w;
    w.name = name;
    w.data.assign(40, 1);
    return w;
}

// One instrument of one region over dimension regions 0 .. count-1, each
// playing wave 0 and changed by edit.
GigFile gigOneRegion(std::vector<GigDim> dims, int32_t count, const std::function<void(int, GigDimRegion&)>& edit = {})
{
    GigFile f;
    GigRegion r;
    r.dims = std::move(dims);
    for (int i = 0; i < count; ++i) {
        // The count is not checked against the dimensions, so a test can write fewer regions than
        // there are zones, or more. An empty edit must be skipped, since calling an empty
        // std::function throws.
        GigDimRegion d;
        if (edit)
            edit(i, d);
        r.regions.push_back(d);
    }
    f.instruments = {{"Inst", 0, 0, {r}}};
    f.waves = {gigMono("Wave")};
    return f;
}

// Holds one importer and one bank for a whole test. Tests that load several files add their
// programs to the same bank one after the other, and leaves from earlier loads stay there.
// Temporary files are noted in written and removed in TearDown.
class GigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        importer.reset(new UsfImportGig);
        auto* source = new UsfDataFile;
        source->markOwned();
        importer->setData(source);
    }
    void TearDown() override
    {
        for (const std::string& p : written)
            ::unlink(p.c_str());
    }

    // mkstemp picks a new name for each call, so two files of one test never collide. The name has
    // no extension, so the importer cannot go by one. EXPECT is used because the ASSERT macros
    // return without a value and do not compile in a function that returns one.
    std::string write(const std::string& bytes)
    {
        char path[] = "/tmp/usfgig-XXXXXX";
        int fd = ::mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        written.push_back(path);
        return path;
    }

    // A fixture written and its chunk tree checked by the GigaStudio tools,
    // when they are installed: every chunk named, the wave pool reached.
    std::string writeGig(const GigFile& f)
    {
        std::string path = write(gigBytes(f));
        // Without the tool the check is skipped quietly and the test goes on with the file as
        // written.
        if (::access("/usr/bin/rifftree", X_OK) != 0)
            return path;
        // Error output is merged into the tree, so a failed check prints it too.
        std::string command = "/usr/bin/rifftree '" + path + "' 2>&1";
        int code = -1;
        const std::string tree = childwait::shellOutput(command, &code);
        EXPECT_EQ(code, 0);
        EXPECT_NE(tree.find("LIST(wvpl)"), std::string::npos) << tree;
        // A chunk read past its parent shows up with an id of zero bytes.
        EXPECT_EQ(tree.find('\0'), std::string::npos) << tree;
        return path;
    }

    // The dimension-region leaves of program index.
    std::vector<UsfProg*> load(const GigFile& f, int32_t index = 0, int32_t expect = 0)
    {
        EXPECT_EQ(importer->UsfOpenFile(writeGig(f).c_str()), 0);
        EXPECT_EQ(importer->UsfLoadProgram(index, &bank), expect);
        std::vector<UsfProg*> leaves;
        // A load appends its program, so the newest is the last one. With an expected failure the
        // last program would come from an earlier load, and no leaves are returned. The leaves
        // belong to the bank.
        UsfProg* program = bank.getProgram(bank.getProgramCount() - 1);
        if (program == nullptr || expect != 0)
            return leaves;
        for (UsfNode* n = program->nextLeaf(nullptr); n != nullptr; n = program->nextLeaf(n))
            leaves.push_back(static_cast<UsfProg*>(n));
        return leaves;
    }

    // Members are destroyed in reverse order, so the bank and its samples go before the importer
    // that made them.
    std::unique_ptr<UsfImportGig> importer;
    UsfBank bank;
    std::vector<std::string> written;
};

TEST_F(GigTest, ChannelDimensionOverStereoWaveGivesOneTwoChannelSampleAndCentrePan)
{
    // Dimension type 128 splits by channel, so both regions play wave 0 and are merged into one
    // leaf. Pan byte 127 would mean -1.0 on its own, as the pan test shows, but a stereo sample
    // holds its sides already and stays at the centre.
    GigFile f = gigOneRegion({{128, 1, 0, 1}}, 2, [](int, GigDimRegion& d) { d.art[109] = 127; });
    f.waves[0].channels = 2;
    std::vector<UsfProg*> leaves = load(f);
    ASSERT_EQ(leaves.size(), 1u);
    UsfVoice* voice = leaves[0]->getVoice();
    ASSERT_EQ(voice->getSampleCount(), 1);
    EXPECT_EQ(voice->getSample(0)->channels, 2);
    EXPECT_EQ(voice->getSample(0)->frameCount, 10);
    EXPECT_EQ(voice->getSample(0)->getStorage(), kUsfStoreGiga);
    EXPECT_EQ(leaves[0]->getPan(), 0.0f);
}

TEST_F(GigTest, VelocityDimensionSplitsEvenlyWithoutUpperLimits)
{
    // Type 130 splits by velocity. Two bits give four zones of 128 / 4 = 32 values, so the last
    // one is 96..127.
    std::vector<UsfProg*> leaves = load(gigOneRegion({{130, 2, 0, 3}}, 4));
    ASSERT_EQ(leaves.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        int32_t low, high;
        leaves[static_cast<size_t>(i)]->getVelocityRange(low, high);
        EXPECT_EQ(low, 32 * i);
        EXPECT_EQ(high, 32 * i + 31);
    }
}

TEST_F(GigTest, OtherDimensionsBecomeKeySwitchesControllerRangesAndReleaseTriggers)
{
    // Type 133 is the key switch: keys 24..27 shared among four zones leave one key for each.
    GigFile keys = gigOneRegion({{133, 2, 0, 3}}, 4);
    keys.instruments[0].keySwitchLow = 24;
    keys.instruments[0].keySwitchHigh = 27;
    std::vector<UsfProg*> leaves = load(keys);
    ASSERT_EQ(leaves.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        UsfDim* dim = leaves[static_cast<size_t>(i)]->getDim(0);
        EXPECT_EQ(dim->type, kUsfCtlKeySwitch);
        EXPECT_EQ(dim->low, 24 + i);
        EXPECT_EQ(dim->high, 24 + i);
    }

    // A type in the controller range is the controller itself: type 1 with one bit splits the
    // modulation wheel into 0..63 and 64..127.
    leaves = load(gigOneRegion({{1, 1, 0, 1}}, 2));
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->getDim(0)->type, 1);
    EXPECT_EQ(leaves[0]->getDim(0)->low, 0);
    EXPECT_EQ(leaves[0]->getDim(0)->high, 63);
    EXPECT_EQ(leaves[1]->getDim(0)->low, 64);
    EXPECT_EQ(leaves[1]->getDim(0)->high, 127);

    // Type 132 tells key down from key up: zone 0 sounds on the note, zone 1 on its release.
    leaves = load(gigOneRegion({{132, 1, 0, 1}}, 2));
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->getDim(0)->type, kUsfCtlNoteTrigger);
    EXPECT_EQ(leaves[0]->getDim(0)->low, 0);
    EXPECT_FALSE(leaves[0]->hasReleaseTrigger());
    EXPECT_EQ(leaves[1]->getDim(0)->low, 1);
    EXPECT_TRUE(leaves[1]->hasReleaseTrigger());
}

TEST_F(GigTest, PanBytes)
{
    // Bytes up to 63 go one way and the rest the other: 63 gives 1.0, 64 gives (63 - 64) / 64 and
    // 127 gives (63 - 127) / 64 = -1.0. The dimension is there just to test four bytes in one
    // file.
    const uint8_t bytes[] = {0, 63, 64, 127};
    const float pans[] = {0.0f, 1.0f, -1.0f / 64.0f, -1.0f};
    std::vector<UsfProg*> leaves =
        load(gigOneRegion({{1, 2, 0, 3}}, 4, [&](int i, GigDimRegion& d) { d.art[109] = bytes[i]; }));
    ASSERT_EQ(leaves.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(leaves[i]->getPan(), pans[i]) << int(bytes[i]);
}

TEST_F(GigTest, VersionsNameTheFormat)
{
    const struct
    {
        int version;
        const char* name;
        int32_t code;
    } cases[] = {{1, "GigaSampler 1", 0}, {2, "GigaStudio 2", 2000}, {3, "GigaStudio 3", 3000}};
    for (const auto& c : cases) {
        // The limits are written in all three versions, so 63 in the older ones shows that the
        // bytes are ignored there and the velocities are split evenly.
        GigFile f = gigOneRegion({{130, 1, 0, 1}}, 2, [](int i, GigDimRegion& d) { d.art[140] = i == 0 ? 50 : 127; });
        f.version = c.version;
        std::vector<UsfProg*> leaves = load(f);
        EXPECT_STREQ(importer->getFormatName(), c.name);
        EXPECT_EQ(importer->getFormatVersion(), c.code);
        ASSERT_EQ(leaves.size(), 2u);
        int32_t low, high;
        leaves[0]->getVelocityRange(low, high);
        // Version 3 takes its upper limits from the eight bytes at 140.
        EXPECT_EQ(high, c.version == 3 ? 50 : 63) << c.name;
    }
}

TEST_F(GigTest, CompressedWaveIsCountedAndDecodedThroughItsStream)
{
    GigFile f = gigOneRegion({}, 1);
    GigWave& w = f.waves[0];
    w.blockSize = 2048;
    // One block of 2048 frames: predictor 100 and -2, then 0, 1, -3 and zeros.
    w.data = {1, 100, 0, 0xFE, 0xFF, 0, 1, 0xFD};
    // The five bytes of block header are followed by 3 + 2045 = 2048 differences, one for each
    // frame.
    w.data.insert(w.data.end(), 2045, 0);
    std::vector<UsfProg*> leaves = load(f);
    ASSERT_EQ(leaves.size(), 1u);
    UsfSamp* sample = leaves[0]->getVoice()->getSample(0);
    EXPECT_EQ(sample->frameCount, 2048);
    std::unique_ptr<UsfStream> stream(importer->UsfOpenStream(sample));
    ASSERT_NE(stream, nullptr);
    std::vector<int16_t> out(1000);
    ASSERT_EQ(stream->readFrames16(out.data(), 1000), 1000);
    // Each byte is taken from the step and the step from the value. From 100 with step -2: byte 0
    // leaves -2 and gives 102, byte 1 makes it -3 and gives 105, byte -3 makes it 0, and the value
    // stays at 105.
    EXPECT_EQ(out[0], 102);
    EXPECT_EQ(out[1], 105);
    EXPECT_EQ(out[2], 105);
    EXPECT_EQ(out[999], 105);
    // Clearing the buffer makes sure that the 105s below come from the second read. It begins at
    // frame 1000, inside the block, so the decoder has to carry its state over.
    std::fill(out.begin(), out.end(), int16_t(0));
    ASSERT_EQ(stream->readFrames16(out.data(), 1000), 1000);
    EXPECT_EQ(out[0], 105);
    EXPECT_EQ(out[999], 105);
}

TEST_F(GigTest, PitchFractionGivesFineTune)
{
    GigFile f = gigOneRegion({}, 1);
    // The fraction is in 1/2^32 of a semitone: 0x40000000 is 0.25, or 25 cents. 0xC0000000 is 75
    // cents and is given as 75 - 100 = -25.
    f.waves[0].pitchFraction = 0x40000000;
    f.waves.push_back(gigMono("Down"));
    f.waves[1].pitchFraction = 0xC0000000;
    ASSERT_EQ(importer->UsfOpenFile(writeGig(f).c_str()), 0);
    EXPECT_EQ(importer->getSampleRecord(0)->fineTune, 25);
    EXPECT_EQ(importer->getSampleRecord(1)->fineTune, -25);
    // No region plays the second wave, but it is counted: voices are listed from the wave pool,
    // not from the instruments.
    EXPECT_EQ(importer->UsfGetVoiceCount(), 2);
    EXPECT_STREQ(importer->UsfGetVoiceName(1), "Down");
}

TEST_F(GigTest, ListEntriesLoadTheirOwnInstrumentAfterAnUnnamedOne)
{
    GigFile f;
    f.waves = {gigMono("W")};
    for (const char* name : {"First", "", "Third"}) {
        GigRegion r;
        // The key is 40 plus the length of the name, so the unnamed instrument sits on 40 and
        // "Third" on 45. If index 1 were taken as a position in the file, the unnamed one would be
        // loaded instead.
        r.keyLow = r.keyHigh = static_cast<int16_t>(std::strlen(name) + 40);
        r.regions.push_back(GigDimRegion{});
        f.instruments.push_back({name, 0, 0, {r}});
    }
    std::vector<UsfProg*> leaves = load(f, 1);
    ASSERT_EQ(importer->UsfGetProgramCount(), 2);
    EXPECT_STREQ(bank.getProgram(0)->getName(), "Third");
    ASSERT_EQ(leaves.size(), 1u);
    int32_t low, high;
    leaves[0]->getKeyRange(low, high);
    EXPECT_EQ(low, 45);
    // The leaf's parent is the region, named after its key range. Key 45 is A1 when key 60 is C3.
    EXPECT_STREQ(leaves[0]->getParentProg()->getName(), "A1:A1");
}

TEST_F(GigTest, ArticulationBeforeSampleInfoReadsTheSame)
{
    auto edit = [](bool first) {
        return [first](int, GigDimRegion& d) {
            d.articulationFirst = first;
            d.attenuation = 60;
            d.art[109] = 63;
        };
    };
    std::vector<UsfProg*> before = load(gigOneRegion({}, 1, edit(true)));
    std::vector<UsfProg*> after = load(gigOneRegion({}, 1, edit(false)));
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    // Exact equality is fine here, as the same numbers go through the same calculation in both
    // loads.
    EXPECT_EQ(before[0]->getVolume(), after[0]->getVolume());
    EXPECT_NEAR(before[0]->getVolume(), 0.501, 0.001);
    EXPECT_EQ(before[0]->getPan(), 1.0f);
    EXPECT_EQ(before[0]->getVoice()->getRootKey(), 60);
}

TEST_F(GigTest, DroppedDimensionRegionsAndEmptyPrograms)
{
    std::vector<UsfProg*> leaves = load(gigOneRegion({{1, 2, 0, 3}}, 4, [](int i, GigDimRegion& d) {
        // Wave 7 is past the single wave, and an attenuation of 90.1 dB is too much to keep, so
        // two of the four regions remain.
        if (i == 1)
            d.wave = 7;
        if (i == 2)
            d.attenuation = 901;
    }));
    EXPECT_EQ(leaves.size(), 2u);
    // With its one region dropped the program would be empty. The load reports this and adds
    // nothing, so the count stays at 1 from the load before.
    load(gigOneRegion({}, 1, [](int, GigDimRegion& d) { d.wave = -1; }), 0, kUsfNothingToImport);
    EXPECT_EQ(bank.getProgramCount(), 1);
}

TEST_F(GigTest, LongNamesAndManyDimensionRegionsAreCut)
{
    // 300 regions are more than the 2^8 = 256 zones of the dimension, and the surplus is left out.
    GigFile f = gigOneRegion({{1, 8, 0, 255}}, 300);
    f.instruments[0].name = std::string(250, 'n');
    std::vector<UsfProg*> leaves = load(f);
    EXPECT_EQ(std::strlen(importer->UsfGetProgramName(0)), 199u);
    EXPECT_EQ(leaves.size(), 256u);
}

TEST_F(GigTest, CrossfadeControllerCodes)
{
    const struct
    {
        uint8_t code;
        int32_t controller;
    } cases[] = {{1, 64}, {3, 1}, {9, 67}, {11, 5}, {13, 12}, {17, 16}, {25, 65}, {29, 80}, {37, 91}, {45, 95}, {47, 131}};
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    // Eleven codes in a dimension with room for sixteen: zones without a region are simply not
    // there.
    std::vector<UsfProg*> leaves = load(gigOneRegion({{1, 4, 0, 15}}, count, [&](int i, GigDimRegion& d) {
        d.art[113] = cases[i].code;
        d.crossfade[0] = 0;
        d.crossfade[1] = 40;
        // This point lies below the one before it, 30 after 40, and has to be raised to 40 on
        // loading.
        d.crossfade[2] = 30;
        d.crossfade[3] = 100;
    }));
    ASSERT_EQ(leaves.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int32_t points[4];
        int32_t controller = 0;
        ASSERT_TRUE(leaves[static_cast<size_t>(i)]->getControllerFade(points, controller));
        EXPECT_EQ(controller, cases[i].controller) << int(cases[i].code);
        // The fade points never fall back.
        EXPECT_EQ(points[2], 40);
        EXPECT_EQ(points[3], 100);
    }
}

TEST_F(GigTest, LfoControllersEnvelopesAndFilter)
{
    std::vector<UsfProg*> leaves = load(gigOneRegion({}, 1, [](int, GigDimRegion& d) {
        d.art[115] = 1;    // LFO 1 on the modulation wheel only
        // Multi-byte values are little-endian: 0x0258 is 600, 0x04B0 below is 1200 and 0x01F4 is
        // 500. Byte 31 is the top byte of the four-byte attack time, so 0x80 there makes the whole
        // value -2^31.
        d.art[22] = 0x58;  // LFO 1 controller depth 600 / 1200
        d.art[22 + 1] = 0x02;
        d.art[114] = 0x40; // LFO 2: no controller, no key trigger
        d.art[78] = 0xB0;  // LFO 2 depth 1200 / 1200
        d.art[79] = 0x04;
        d.art[31] = 0x80;  // envelope 1 attack -2^31: no time
        d.art[38] = 0xF4;  // envelope 1 sustain 500 / 1000
        d.art[39] = 0x01;
        d.art[132] = 0x80 | 10;
        d.art[112] = 0x40;
        d.art[139] = 2;
    }));
    ASSERT_EQ(leaves.size(), 1u);
    UsfProg* leaf = leaves[0];
    ASSERT_EQ(leaf->getLfoCount(), 3);
    EXPECT_TRUE(leaf->getLfo(0)->isKeyTrigger());
    EXPECT_FALSE(leaf->getLfo(1)->isKeyTrigger());
    // There are three LFOs but two modulations: no depth is set for the third, so it is not routed
    // anywhere. For the first the whole depth sits in the controller amount, so it is silent until
    // the wheel moves.
    ASSERT_EQ(leaf->getModCount(), 2);
    UsfMod* first = leaf->getMod(0);
    EXPECT_EQ(first->getSource(), 1);
    EXPECT_EQ(first->getDestination(), 1);
    EXPECT_EQ(first->getAmount(), 0.0f);
    EXPECT_EQ(first->getController(), kUsfCtlModWheel);
    EXPECT_FLOAT_EQ(first->getControllerAmount(), 0.5f);
    UsfMod* second = leaf->getMod(1);
    EXPECT_EQ(second->getSource(), 2);
    EXPECT_EQ(second->getDestination(), 3);
    EXPECT_FLOAT_EQ(second->getAmount(), 1.0f);
    EXPECT_EQ(second->getController(), -1);
    UsfEnv* amp = leaf->findEnvelope(0);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->getScheme(), kUsfEnvGiga);
    EXPECT_EQ(amp->getTimeOfType(kUsfStageAttack), 0.0f);
    // The decay bytes are left at 0, which means 2^0 = 1 second and not no time; for that the file
    // needs the -2^31 used for the attack.
    EXPECT_NEAR(amp->getTimeOfType(kUsfStageDecay), 1.0f, 1e-6);
    // The release stage starts from the sustain level, 500 / 1000.
    EXPECT_NEAR(amp->getLevelOfType(kUsfStageRelease), 0.5f, 1e-6);
    ASSERT_NE(leaf->findEnvelope(1), nullptr);
    int32_t type, slope;
    float cutoff, resonance;
    ASSERT_TRUE(leaf->getFilter(type, slope, cutoff, resonance));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(slope, 24);
    EXPECT_EQ(cutoff, 400.0f);
}

TEST_F(GigTest, KeyGroupsShareOneExclusiveGroup)
{
    GigFile f = gigOneRegion({}, 1);
    f.instruments[0].regions[0].keyGroup = 3;
    // A copy, so both regions carry key group 3. Had each region made a group of its own, the
    // program would have two.
    GigRegion second = f.instruments[0].regions[0];
    second.keyLow = 10;
    f.instruments[0].regions.push_back(second);
    load(f);
    UsfProg* program = bank.getProgram(0);
    ASSERT_EQ(program->getGroupCount(), 1);
    UsfGroup* group = program->getGroup(0);
    EXPECT_EQ(group->getId(), 3);
    EXPECT_EQ(group->getMaxVoices(), 1);
    // The exclusive group is set on the regions, which are the program's direct children, not on
    // the leaves below them.
    for (UsfNode* region = program->getFirstChild(); region != nullptr; region = region->getNext())
        EXPECT_EQ(static_cast<UsfProg*>(region)->getExclusiveGroup(), group);
}

TEST_F(GigTest, LoopsAndFramesPastThe32BitRangeAreRefused)
{
    // Loop start plus length once overflowed, and starts past the range
    // wrapped to negative frames; such a loop is none.
    const struct
    {
        // The end is the last frame played, start + length - 1, so {4, 8} ends at 11. The last row
        // ends exactly at 0x7FFFFFFF and is kept, although the wave has 20 frames: the loop is not
        // held against the wave's length. In the second row a 32-bit sum would wrap to 0x7FFFFFFE
        // and look harmless.
        uint32_t start, length;
        int32_t loopStart, loopEnd;
    } rows[] = {
        { 0x7FFFFFF0, 0x20, 0, 0 },
        { 0x7FFFFFFF, 0xFFFFFFFF, 0, 0 },
        { 0x80000000, 1, 0, 0 },
        { 0xFFFFFFFF, 2, 0, 0 },
        { 4, 8, 4, 11 },
        { 0x7FFFFFF0, 0x10, 0x7FFFFFF0, 0x7FFFFFFF },
    };
    const int32_t count = int32_t(std::size(rows));
    GigFile f = gigOneRegion({ { 130, 3, 0, 7 } }, count, [&](int i, GigDimRegion& d) {
        d.loop = true;
        d.loopStart = rows[i].start;
        d.loopLength = rows[i].length;
    });
    std::vector<UsfProg*> leaves = load(f);
    ASSERT_EQ(leaves.size(), size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(leaves[size_t(i)]->getVoice()->getLoopStart(-1), rows[i].loopStart) << i;
        EXPECT_EQ(leaves[size_t(i)]->getVoice()->getLoopEnd(-1), rows[i].loopEnd) << i;
    }

    // A wave's own loop past the range, and a format whose frame size
    // overflowed 32 bits.
    GigFile w = gigOneRegion({}, 1);
    w.waves[0].loop = true;
    // As a signed 32-bit frame this start would be negative. The loop is dropped but the sample
    // stays, with its 40 / 2 = 20 frames.
    w.waves[0].loopStart = 0x80000000;
    w.waves[0].loopEnd = 0x80000010;
    leaves = load(w);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->getVoice()->getSample(0)->loopType, kUsfLoopNone);
    EXPECT_EQ(leaves[0]->getVoice()->getSample(0)->frameCount, 20);

    GigFile wide = gigOneRegion({}, 1);
    // 65535 * 65535 is 4294836225 bits for one frame, more than a signed 32-bit number holds. No
    // such frame fits in 40 bytes, so the count is 0 and the leaf is still made.
    wide.waves[0].channels = 0xFFFF;
    wide.waves[0].bits = 0xFFFF;
    leaves = load(wide);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->getVoice()->getSample(0)->frameCount, 0);
}

TEST_F(GigTest, FilesThatAreNoGigaInstruments)
{
    EXPECT_EQ(importer->UsfOpenFile(write(gigChunk("RIFF", "WAVE")).c_str()), kUsfInvalidFile);
    // Instruments without a wave pool make the file invalid, whereas a wave pool without
    // instruments, tested next, is reported as unsupported.
    EXPECT_EQ(importer->UsfOpenFile(write(gigChunk("RIFF", "DLS " + gigList("lins", ""))).c_str()), kUsfInvalidFile);
    EXPECT_EQ(importer->UsfOpenFile(write(gigChunk("RIFF", "DLS " + gigList("wvpl", ""))).c_str()), kUsfUnsupported);
    EXPECT_EQ(importer->UsfOpenFile("/nonexistent/x.gig"), kUsfCannotOpen);
}

} // namespace

TEST_F(GigTest, FactorySniffsTheDlsFormAndOpens)
{
    // The file name has no extension, so the type 12 can come only from the contents.
    std::string path = write(gigBytes(gigOneRegion({{128, 1, 0, 1}}, 2)));
    int32_t type = 0;
    auto opened = usfLibCheckOpen(path, type);
    EXPECT_EQ(type, 12);
    ASSERT_NE(opened, nullptr);
    EXPECT_GE(opened->UsfGetProgramCount(), 1);
}
