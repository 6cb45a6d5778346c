/*
 * Checks an importer for sampler disks whose folders hold banks in two kinds of layout.
 * UsfEmuWriter builds the disk, usfEmu3Bank or UsfEmu4Bank the bank in it, and emuTestDisk joins
 * them and opens the bank, after which samples and programs are reached by index. UsfLoadProgram
 * then fills a UsfBank with a tree of programs, layers or voices, and zones, which the tests
 * compare with the bytes they set. Other tests stop at the directory, or damage lists, chunks and
 * offsets to see that scanning ends and good entries stay.
 */
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportemu.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include "usfemuwriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<UsfImportEmu> emuTestOpen(const std::vector<uint8_t>& image)
{
    auto* source = new UsfDataMemory(image.data(), image.size());
    source->markOwned();
    return std::make_unique<UsfImportEmu>(source);
}

// Different seeds tell two channels apart: 40 frames run from 3 to 432 with seed 3 and from 500 to
// 929 with seed 500.
std::vector<int16_t> emuTestFrames(int32_t n, int16_t seed)
{
    std::vector<int16_t> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(int16_t(seed + i * 11));
    return v;
}

// A disk with folder FACTORY holding bank PIANO in slot 1.
std::unique_ptr<UsfImportEmu> emuTestDisk(const std::vector<uint8_t>& bank)
{
    UsfEmuWriter w;
    int32_t f = w.folder("FACTORY");
    w.bankEntry(f, "PIANO", 1);
    w.bank(1, bank);
    auto emu = emuTestOpen(w.image());
    // Opening the bank here lets callers go straight to its contents. It is an EXPECT because the
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    EXPECT_EQ(emu->UsfOpenFile("/Emu/FACTORY/PIANO"), kUsfOk);
    return emu;
}

// A preset that imports as it stands: one zone over the whole key map and one voice on sample 1.
// Tests change single values before the bank is built.
UsfEmu3Preset emuTestPreset(const std::string& name = "GRAND")
{
    UsfEmu3Preset p;
    p.name = name;
    p.zones = {{0, 0, 0, 0xFF}};
    p.voices = {UsfEmu3Preset::voice(1)};
    return p;
}

UsfEmuSample emuTestSample(const std::string& name, int32_t frames = 100)
{
    UsfEmuSample s;
    s.name = name;
    s.left = emuTestFrames(frames, 3);
    return s;
}

// The zones (key and velocity ranges) of every layer of program 0.
std::vector<std::vector<int32_t>> emuTestZones(UsfBank& bank)
{
    // Rows are {low key, high key, low velocity, high velocity}, layer after layer, so comparisons
    // also fix the zone order. Without a program the result is empty.
    std::vector<std::vector<int32_t>> out;
    UsfProg* program = bank.getProgram(0);
    for (UsfNode* layer = program != nullptr ? program->getFirstChild() : nullptr; layer; layer = layer->getNext()) {
        for (UsfNode* n = layer->getFirstChild(); n != nullptr; n = n->getNext()) {
            int32_t kl, kh, vl, vh;
            static_cast<UsfProg*>(n)->getKeyRange(kl, kh);
            static_cast<UsfProg*>(n)->getVelocityRange(vl, vh);
            out.push_back({kl, kh, vl, vh});
        }
    }
    return out;
}

UsfProg* emuTestFirstZone(UsfBank& bank)
{
    UsfProg* program = bank.getProgram(0);
    UsfNode* layer = program != nullptr ? program->getFirstChild() : nullptr;
    return layer != nullptr ? static_cast<UsfProg*>(layer->getFirstChild()) : nullptr;
}

TEST(UsfImportEmu, DirectoryWithoutFoldersScansToNothing)
{
    UsfEmuWriter w;
    std::vector<uint8_t> entry(32, 0);
    UsfEmuWriter::name16(entry, 0, "NOTAFOLDER");
    UsfEmuWriter::le16(entry, 16, 0x1000);
    w.extraDirectory.push_back(entry);
    auto emu = emuTestOpen(w.image());
    EXPECT_FALSE(emu->ScanDisk());
    EXPECT_EQ(emu->GetFolderCount(), 0);
    EXPECT_EQ(emu->getFormatCode(), 3);
    EXPECT_STREQ(emu->getFormatName(), "EMU 3/4");
    EXPECT_EQ(emu->getFormatVersion(), 3000);
}

// Codes 1, 5 and 9 give 65536 shifted left by the code less one: for code 5, 65536 << 4 is
// 1048576. Codes 0 and 10 both give 512 KB.
TEST(UsfImportEmu, BankSizeCodes)
{
    struct Case
    {
        uint8_t code;
        int32_t bytes;
    } cases[] = {{5, 1048576}, {0, 524288}, {1, 65536}, {9, 16777216}, {10, 524288}};
    for (const auto& c : cases) {
        UsfEmuWriter w;
        w.bankSizeCode = c.code;
        int32_t f = w.folder("F");
        w.bankEntry(f, "B", 3);
        std::vector<uint8_t> image = w.image();
        // The image ends 100 bytes into the bank area, well before slot 3. The bank is still
        // listed, as the directory alone gives its position.
        image.resize(size_t(w.bankAreaBlock) * 512 + 100);
        auto emu = emuTestOpen(image);
        EXPECT_EQ(emu->getBankSize(), c.bytes) << int(c.code);
        ASSERT_EQ(emu->getBankTotal(), 1);
        // Slots count from 1, so slot 3 starts two bank sizes into the area, 131072 bytes with
        // code 1.
        EXPECT_EQ(emu->getBank(0)->position, int64_t(w.bankAreaBlock) * 512 + 2 * int64_t(c.bytes));
    }
}

TEST(UsfImportEmu, MarkersHideOnlyTheFirstThreeBankEntries)
{
    UsfEmuWriter w;
    int32_t f = w.folder("F", 0x4000);
    // ONE, TWO and THREE are the first three banks and their markers hide them. SKIP is not a bank
    // and does not use up one of the three places; if it did, THREE would be the fourth and would
    // show. FOUR has a value there too but comes too late to be hidden. END stops the list before
    // AFTER.
    w.bankEntry(f, "ONE", 1, 0x80, 107);
    w.bankEntry(f, "SKIP", 9, 0x01, 0);
    w.bankEntry(f, "TWO", 2, 0x80, 200);
    w.bankEntry(f, "THREE", 3, 0x81, 107);
    w.bankEntry(f, "FOUR", 4, 0x80, 120);
    w.bankEntry(f, "FIVE", 5, 0x80, 0);
    w.bankEntry(f, "END", 6, 0x42, 0);
    w.bankEntry(f, "AFTER", 7, 0x80, 0);
    auto emu = emuTestOpen(w.image());
    ASSERT_EQ(emu->UsfOpenFolder("/Emu/F"), kUsfOk);
    ASSERT_EQ(emu->GetFileCount(), 2);
    EXPECT_STREQ(emu->GetFileName(0), "FOUR");
    EXPECT_STREQ(emu->GetFileName(1), "FIVE");
    EXPECT_EQ(emu->GetFileName(2), nullptr);
}

TEST(UsfImportEmu, Navigation)
{
    UsfEmuWriter w;
    // EMPTY takes index 0 and FACTORY index 1. An empty folder opens with kUsfOk and counts of 0,
    // while a missing one is not found.
    w.folder("EMPTY");
    int32_t f = w.folder("FACTORY");
    w.bankEntry(f, "PIANO", 1);
    w.bank(1, usfEmu3Bank("EMULATOR THREE", {emuTestPreset()}, {emuTestSample("PIANO C4")}));
    auto emu = emuTestOpen(w.image());
    EXPECT_EQ(emu->GetRootCount(), 1);
    EXPECT_STREQ(emu->GetRootName(0), "Emu");
    ASSERT_EQ(emu->UsfOpenFolder("/Emu"), kUsfOk);
    ASSERT_EQ(emu->GetFolderCount(), 2);
    EXPECT_STREQ(emu->GetFolderName(1), "FACTORY");
    EXPECT_EQ(emu->GetFolderName(2), nullptr);
    EXPECT_EQ(emu->GetFileCount(), 0);
    EXPECT_EQ(emu->UsfOpenFolder("/Emu/NONE"), kUsfNotFound);
    ASSERT_EQ(emu->UsfOpenFolder("/Emu/EMPTY"), kUsfOk);
    EXPECT_EQ(emu->GetFileCount(), 0);
    EXPECT_EQ(emu->GetFolderCount(), 0);
    std::unique_ptr<UsfDirectory> listing(emu->UsfReadFolder("/Emu/FACTORY"));
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->getFiles().getCount(), 1);
    EXPECT_EQ(emu->UsfOpenFile("/Emu/FACTORY"), kUsfBadPath);
    EXPECT_EQ(emu->UsfOpenFile("/Emu/FACTORY/NONE"), kUsfNotFound);
    EXPECT_EQ(emu->UsfOpenFile("/Emu/NONE/PIANO"), kUsfNotFound);
    ASSERT_EQ(emu->UsfOpenFile("/Emu/FACTORY/PIANO"), kUsfOk);
    EXPECT_EQ(emu->GetProgramCount(), 1);
    EXPECT_STREQ(emu->GetProgramName(0), "GRAND");
    EXPECT_EQ(emu->GetProgramName(1), nullptr);
}

TEST(UsfImportEmu, StereoSampleIsTwoChannelsOfOneVoice)
{
    // Sample and voice indices part ways here: the channels are samples 0 and 1, named with -L and
    // -R, but together they are voice 0.
    UsfEmuSample s = emuTestSample("NAME", 40);
    s.mode = 3;
    s.right = emuTestFrames(40, 500);
    auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {emuTestPreset()}, {s}));
    EXPECT_EQ(emu->GetSampleCount(), 2);
    EXPECT_EQ(emu->GetVoiceCount(), 1);
    EXPECT_STREQ(emu->GetSampleName(0), "NAME-L");
    EXPECT_STREQ(emu->GetSampleName(1), "NAME-R");
    EXPECT_EQ(emu->GetSampleName(2), nullptr);
    std::unique_ptr<UsfVoice> voice(emu->UsfNewVoice(0));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getSampleCount(), 2);
    std::unique_ptr<UsfSamp> right(emu->UsfNewSample(1));
    ASSERT_NE(right, nullptr);
    // frameCount is one more than the 40 frames written, as for the other samples below, so the
    // stream is asked for 40.
    EXPECT_EQ(right->frameCount, 41);
    std::unique_ptr<UsfStream> stream(emu->UsfOpenStream(right.get()));
    std::vector<int16_t> got(40);
    EXPECT_EQ(stream->readFrames16(got.data(), 40), 40);
    EXPECT_EQ(got, emuTestFrames(40, 500));
    std::unique_ptr<UsfSamp> byPath(emu->UsfNewSampleFromPath("/Emu/FACTORY/PIANO/NAME-R"));
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->dataOffset, right->dataOffset);
    EXPECT_EQ(emu->UsfNewSampleFromPath("/Emu/FACTORY/PIANO/NONE"), nullptr);
}

TEST(UsfImportEmu, RightOnlySampleReadsTheRightChannelsValues)
{
    UsfEmuSample s = emuTestSample("RIGHT", 30);
    s.mode = 2;
    auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {emuTestPreset()}, {s}));
    ASSERT_EQ(emu->GetSampleCount(), 1);
    std::unique_ptr<UsfSamp> sample(emu->UsfNewSample(0));
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(sample->getName(), "RIGHT");
    EXPECT_EQ(sample->frameCount, 31);
    std::unique_ptr<UsfStream> stream(emu->UsfOpenStream(sample.get()));
    std::vector<int16_t> got(30);
    EXPECT_EQ(stream->readFrames16(got.data(), 30), 30);
    EXPECT_EQ(got, emuTestFrames(30, 3));
}

TEST(UsfImportEmu, LoopEnds)
{
    struct Case
    {
        bool loop;
        int32_t start, end;
        int32_t type, from, to;
    } cases[] = {
        {true, 10, 90, 1, 10, 90},
        // Cut to the sample's end.
        {true, 10, 500, 1, 10, 100},
        // Below half the end value (counted from the entry's start): off.
        {true, 0, 5, -1, 0, 0},
        {false, 10, 90, -1, 0, 0},
    };
    // Each case becomes one mono sample, so sample index i is case i. A stereo sample would take
    // two indices and shift the rest.
    std::vector<UsfEmuSample> samples;
    for (size_t i = 0; i < std::size(cases); ++i) {
        UsfEmuSample s = emuTestSample(std::string("S") + std::to_string(i), 100);
        s.loop = cases[i].loop;
        s.loopStart = cases[i].start;
        s.loopEnd = cases[i].end;
        samples.push_back(s);
    }
    auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {emuTestPreset()}, samples));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::unique_ptr<UsfSamp> s(emu->UsfNewSample(int32_t(i)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->loopType, cases[i].type) << i;
        if (cases[i].type > 0) {
            EXPECT_EQ(s->loopStart, cases[i].from) << i;
            EXPECT_EQ(s->loopEnd, cases[i].to) << i;
        }
    }
}

// The key map has 88 entries for keys 21 to 108, and an entry of 0xFF has no zone. Three of them
// at the low end move the zone's start to 21 + 3 = 24, and eight at the high end move its end to
// 108 - 8 = 100.
TEST(UsfImportEmu, KeyMapRunsAreKeyZones)
{
    struct Case
    {
        int32_t ffLow, ffHigh;
        std::vector<std::vector<int32_t>> expected;
    } cases[] = {
        {0, 0, {{21, 108, 0, 127}}},
        {3, 8, {{24, 100, 0, 127}}},
    };
    for (const auto& c : cases) {
        UsfEmu3Preset p = emuTestPreset();
        for (int32_t k = 0; k < c.ffLow; ++k)
            p.keymap[k] = 0xFF;
        for (int32_t k = 0; k < c.ffHigh; ++k)
            p.keymap[87 - k] = 0xFF;
        auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {p}, {emuTestSample("S")}));
        UsfBank bank;
        ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk);
        EXPECT_EQ(emuTestZones(bank), c.expected);
        int32_t low, high;
        bank.getProgram(0)->getKeyRange(low, high);
        EXPECT_EQ(low, c.expected[0][0]);
        EXPECT_EQ(high, c.expected[0][1]);
    }
}

TEST(UsfImportEmu, VelocitySplitAndTwoKeyZones)
{
    UsfEmu3Preset p = emuTestPreset();
    // Entries 40 to 87 are keys 61 to 108 and go to zone 1. Keys 21 to 60 stay with zone 0.
    for (int32_t k = 40; k < 88; ++k)
        p.keymap[k] = 1;
    // The first zone ends in 1 and gets a second voice; the other ends in 0xFF and does not. So
    // zone 0 appears in both layers, divided at velocity 64, and zone 1 only in the primary layer
    // with the full range.
    p.zones = {{1, 0, 0, 1}, {0, 0, 1, 0xFF}};
    p.voices = {UsfEmu3Preset::voice(1), UsfEmu3Preset::voice(2)};
    auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {p}, {emuTestSample("A"), emuTestSample("B")}));
    UsfBank bank;
    ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk);
    UsfProg* program = bank.getProgram(0);
    ASSERT_EQ(program->getChildCount(), 2);
    EXPECT_STREQ(program->getChild(0)->getName(), "Primary");
    EXPECT_STREQ(program->getChild(1)->getName(), "Secondary");
    // Primary: zone 0 below the split, zone 1 whole; secondary: zone 0 above.
    EXPECT_EQ(emuTestZones(bank),
              (std::vector<std::vector<int32_t>>{{21, 60, 0, 63}, {61, 108, 0, 127}, {21, 60, 64, 127}}));
    // Each sample once in the bank's folder, however many zones use it.
    ASSERT_EQ(bank.getFolderCount(), 1);
    EXPECT_EQ(bank.getFolder(0)->getSampleCount(), 2);
    EXPECT_EQ(bank.getFolder(0)->findSampleByIndex(1)->storage, kUsfStoreEmu);
}

// When the header's fourth byte is 'L' the type does not matter and the slope is 12. Type 25
// therefore gives no filter under EIIIX BANK but a slope of 12 under EIIL BANK.
TEST(UsfImportEmu, FilterTypesAndPan)
{
    struct Case
    {
        std::string header;
        uint8_t type;
        uint8_t pan;
        bool filter;
        int32_t slope;
        float panValue;
    } cases[] = {
        {"EIIIX BANK", 9, 0, true, 18, -1.0f},
        {"EIIIX BANK", 17, 126, true, 24, 1.0f},
        {"EIIIX BANK", 25, 200, false, 0, 1.0f},
        {"EIIIX BANK", 0, 63, true, 12, 0.0f},
        {"EIIL BANK", 25, 63, true, 12, 0.0f},
        // "EMULATOR THREE" has 'L' as its fourth byte too.
        {"EMULATOR THREE", 17, 63, true, 12, 0.0f},
    };
    for (const auto& c : cases) {
        UsfEmu3Preset p = emuTestPreset();
        p.voices[0][45] = c.type;
        // Pan is centred on 63: 0 gives (0 - 63) / 63 = -1 and 126 gives 1. 200 would give about
        // 2.17 and is held at 1.
        p.voices[0][44] = c.pan;
        p.voices[0][12] = 74;
        auto emu = emuTestDisk(usfEmu3Bank(c.header, {p}, {emuTestSample("S")}));
        UsfBank bank;
        ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk) << c.header;
        UsfProg* zone = emuTestFirstZone(bank);
        ASSERT_NE(zone, nullptr);
        int32_t type, slope;
        float cutoff, resonance;
        EXPECT_EQ(zone->getFilter(type, slope, cutoff, resonance), c.filter) << c.header << int(c.type);
        if (c.filter) {
            EXPECT_EQ(slope, c.slope) << c.header << int(c.type);
            EXPECT_NEAR(cutoff, 260.0f, 0.01f);
        }
        EXPECT_FLOAT_EQ(zone->getPan(), c.panValue) << int(c.pan);
    }
}

TEST(UsfImportEmu, VoiceValues)
{
    UsfEmu3Preset p = emuTestPreset();
    std::vector<uint8_t>& v = p.voices[0];
    // The root key is stored counted from key 21, like the key map, so 27 stands for 48.
    v[0] = 48 - 21;
    v[4] = 10;
    // The hold time. With 0 the amplitude envelope has three stages, without an empty one in
    // between.
    v[5] = 0;
    v[6] = 20;
    v[7] = 100;
    v[8] = 30;
    // Fine tuning counts in 1/64 of a semitone: -32 * 100 / 64 is -50 cents.
    v[41] = uint8_t(-32);
    v[47] = 4;
    v[25] = 50;
    v[26] = 1;
    v[14] = 127;
    // The two bend values differ, so the result shows which one counts: up is 12, the value of
    // bend43.
    p.bend44 = 6;
    p.bend43 = 12;
    auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {p}, {emuTestSample("S")}));
    UsfBank bank;
    ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk);
    int32_t up, down;
    ASSERT_TRUE(bank.getProgram(0)->getBendRange(up, down));
    EXPECT_EQ(up, 12);
    UsfProg* zone = emuTestFirstZone(bank);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->getTune(), -50);
    EXPECT_EQ(zone->getKeyTracking(), 0.0f);
    EXPECT_EQ(zone->getVoice()->getRootKey(), 48);
    UsfEnv* amp = zone->findEnvelope(0);
    ASSERT_NE(amp, nullptr);
    // No hold stage when its time is 0.
    EXPECT_EQ(amp->getStageCount(), 3);
    EXPECT_NE(zone->findEnvelope(1), nullptr);
    EXPECT_NE(zone->findEnvelope(2), nullptr);
    ASSERT_EQ(zone->getModCount(), 1);
    EXPECT_EQ(zone->getMod(0)->getDestination(), 2);
    EXPECT_EQ(zone->getMod(0)->getAmount(), 50.0f);
}

// Sample numbers count from 1, so 0 names no sample and 7 is past the one sample in the bank. A
// failed load must leave the bank without a program, not with an empty one.
TEST(UsfImportEmu, PresetsWithNothingToImport)
{
    struct Case
    {
        const char* what;
        bool noZones;
        bool noKeys;
        uint8_t sample;
    } cases[] = {
        {"zone count 0", true, false, 1},
        {"key map without zones", false, true, 1},
        {"sample number 0", false, false, 0},
        {"sample slot empty", false, false, 7},
    };
    for (const auto& c : cases) {
        UsfEmu3Preset p = emuTestPreset();
        if (c.noZones)
            p.zones.clear();
        if (c.noKeys)
            std::fill(std::begin(p.keymap), std::end(p.keymap), 0xFF);
        p.voices[0][1] = c.sample;
        auto emu = emuTestDisk(usfEmu3Bank("EMULATOR THREE", {p}, {emuTestSample("S")}));
        UsfBank bank;
        EXPECT_EQ(emu->UsfLoadProgram(0, &bank), kUsfNothingToImport) << c.what;
        EXPECT_EQ(bank.getProgramCount(), 0) << c.what;
    }
}

TEST(UsfImportEmu, BankMarkedJOpensEmpty)
{
    std::vector<uint8_t> bank = usfEmu3Bank("EMULATOR THREE", {emuTestPreset()}, {emuTestSample("S")});
    // With 'J' as its first byte the bank still opens with kUsfOk, which emuTestDisk checks, but
    // the preset and sample written into it are not counted.
    bank[0] = 'J';
    auto emu = emuTestDisk(bank);
    EXPECT_EQ(emu->GetProgramCount(), 0);
    EXPECT_EQ(emu->GetSampleCount(), 0);
}

TEST(UsfImportEmu, LargerLayoutWithHighSampleNumbers)
{
    std::vector<UsfEmuSample> samples;
    for (int32_t i = 0; i < 258; ++i) {
        std::string name = "S";
        name += std::to_string(i);
        samples.push_back(emuTestSample(name, 4));
    }
    UsfEmu3Preset p = emuTestPreset();
    // A number above 255 does not fit in byte 1, so byte 2 carries the rest: 0x40 adds 256, and 2
    // + 256 is number 258. Counted from 1, that is index 257, named S257. Without the high part
    // the voice would get S1.
    p.voices[0][1] = 2;
    p.voices[0][2] = 0x40;
    auto emu = emuTestDisk(usfEmu3Bank("EIIIX BANK", {p, emuTestPreset("SECOND")}, samples));
    EXPECT_EQ(emu->GetProgramCount(), 2);
    EXPECT_EQ(emu->GetSampleCount(), 258);
    UsfBank bank;
    ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk);
    EXPECT_STREQ(emuTestFirstZone(bank)->getVoice()->getSample(0)->getName(), "S257");
}

// ---- EIV banks

TEST(UsfImportEmu, EivBankWithOnlySystemPresetHasNoPresets)
{
    UsfEmu4Bank b;
    b.chunk("E4Ma", std::vector<uint8_t>(10, 1));
    b.chunk("TOC1", std::vector<uint8_t>(24, 2));
    // The system preset is left out of the count. Having no voices is not the reason, as NOVOICE
    // in a later test has none and is counted.
    b.preset("E-mu System", 0, 0, {});
    auto emu = emuTestDisk(b.b);
    // The name and version follow the open bank: without one, the importer reports EMU 3/4 and
    // 3000.
    EXPECT_TRUE(emu->isEivBank());
    EXPECT_STREQ(emu->getFormatName(), "EMU 4");
    EXPECT_EQ(emu->getFormatVersion(), 4000);
    EXPECT_EQ(emu->GetProgramCount(), 0);
}

TEST(UsfImportEmu, EivSamplesOfOneNameAreBothKept)
{
    UsfEmu4Bank b;
    // Both samples hold the same name and the same first frames, so only the length tells them
    // apart: 31 frames at index 1 must be the second sample.
    b.sample(1, emuTestSample("SAME", 20));
    b.sample(2, emuTestSample("SAME", 30));
    auto emu = emuTestDisk(b.b);
    ASSERT_EQ(emu->GetVoiceCount(), 2);
    EXPECT_STREQ(emu->GetVoiceName(0), "SAME");
    EXPECT_STREQ(emu->GetVoiceName(1), "SAME(2)");
    EXPECT_EQ(emu->findSampleByNumber(2), 1);
    EXPECT_EQ(emu->findSampleByNumber(3), -1);
    std::unique_ptr<UsfSamp> s(emu->UsfNewSample(1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 31);
    std::unique_ptr<UsfStream> stream(emu->UsfOpenStream(s.get()));
    std::vector<int16_t> got(30);
    EXPECT_EQ(stream->readFrames16(got.data(), 30), 30);
    EXPECT_EQ(got, emuTestFrames(30, 3));
}

TEST(UsfImportEmu, EivPresetVoicesZonesAndCords)
{
    UsfEmu4Bank b;
    b.sample(7, emuTestSample("KEEP", 20));
    // The argument of voice() is the number of zones that follow, so it has to match the list
    // given to preset(): 2, 0 and 1 for these three voices.
    std::vector<uint8_t> v1 = UsfEmu4Bank::voice(2);
    v1[12] = 30;
    v1[15] = 90;
    v1[33] = 1;
    v1[34] = 32;
    v1[36] = 1;
    // Cords: bend from 16 to 48 by -7, velocity to amplitude by 127.
    v1[188] = 16;
    v1[189] = 48;
    v1[190] = uint8_t(-7);
    v1[192] = 12;
    v1[193] = 64;
    v1[194] = 127;
    std::vector<uint8_t> z1 = UsfEmu4Bank::zone(7, 40, 50, 45);
    // Pan is signed here and counts in 1/64, so -32 gives -0.5; the other layout centres it on 63.
    z1[14] = uint8_t(-32);
    std::vector<uint8_t> empty = UsfEmu4Bank::voice(0);
    std::vector<uint8_t> missing = UsfEmu4Bank::voice(1);
    // Samples 99 and 8 do not exist. The first voice loses one zone and keeps the other, and the
    // third voice loses its only zone.
    b.preset("LEAD", 2, 0, {{v1, {z1, UsfEmu4Bank::zone(99, 0, 10)}}, {empty, {}},
                            {missing, {UsfEmu4Bank::zone(8, 0, 10)}}});
    b.preset("NOVOICE", 0, 0, {});
    auto emu = emuTestDisk(b.b);
    ASSERT_EQ(emu->GetProgramCount(), 2);
    UsfBank bank;
    ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk);
    UsfProg* program = bank.getProgram(0);
    EXPECT_EQ(program->getTune(), 200);
    // The voice without zones and the one whose sample is missing are gone.
    ASSERT_EQ(program->getChildCount(), 1);
    auto* voice = static_cast<UsfProg*>(program->getFirstChild());
    EXPECT_STREQ(voice->getName(), "V1");
    int32_t up, down;
    ASSERT_TRUE(voice->getBendRange(up, down));
    EXPECT_EQ(up, -1);
    EXPECT_EQ(down, -1);
    EXPECT_FLOAT_EQ(voice->getVelocitySensitivity(), 1.0f);
    EXPECT_EQ(voice->getKeyTracking(), 0.0f);
    ASSERT_EQ(voice->getChildCount(), 1);
    auto* zone = static_cast<UsfProg*>(voice->getFirstChild());
    int32_t low, high;
    zone->getKeyRange(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 50);
    EXPECT_FLOAT_EQ(zone->getPan(), -0.5f);
    EXPECT_EQ(zone->getVoice()->getRootKey(), 45);
    // 100 cents of coarse tune and 32/64 semitone: 150, plus the program's 200.
    EXPECT_EQ(zone->getTune(), 350);
    EXPECT_EQ(emu->UsfLoadProgram(1, &bank), kUsfNothingToImport);
}

TEST(UsfImportEmu, EivEnvelopeStages)
{
    UsfEmu4Bank b;
    b.sample(1, emuTestSample("S", 20));
    // The amplitude envelope lies at byte 108 in pairs of bytes, so 108 + 2 * 2 starts pair 2 and
    // 108 + 2 * 4 starts pair 4. These come back as the decay and release stages.
    std::vector<uint8_t> v = UsfEmu4Bank::voice(1);
    // Amplitude pairs all 0 but two rates: only those stages are added.
    v[108 + 2 * 2] = 10;
    v[108 + 2 * 4] = 20;
    b.preset("ENV", 0, 0, {{v, {UsfEmu4Bank::zone(1, 0, 127)}}});
    auto emu = emuTestDisk(b.b);
    UsfBank bank;
    ASSERT_EQ(emu->UsfLoadProgram(0, &bank), kUsfOk);
    UsfEnv* amp = static_cast<UsfProg*>(bank.getProgram(0)->getFirstChild())->findEnvelope(0);
    ASSERT_NE(amp, nullptr);
    ASSERT_EQ(amp->getStageCount(), 2);
    EXPECT_EQ(amp->getStageType(0), kUsfStageDecay);
    EXPECT_EQ(amp->getStageType(1), kUsfStageRelease);
}

// ---- damaged disks

TEST(UsfImportEmu, EndlessEntryListsStop)
{
    UsfEmuWriter w;
    int32_t f = w.folder("F");
    for (int32_t i = 0; i < 200; ++i) {
        std::string name = "B";
        name += std::to_string(i);
        w.bankEntry(f, name, 1);
    }
    int32_t g = w.folder("G");
    std::vector<uint8_t> image = w.image();
    // G's list: entries that are not banks and never end, to the disk's end.
    for (size_t at = size_t(w.folders[size_t(g)].block) * 512; at + 32 <= image.size(); at += 32)
        image[at + 26] = 0x01;
    auto emu = emuTestOpen(image);
    ASSERT_EQ(emu->UsfOpenFolder("/Emu/F"), kUsfOk);
    EXPECT_EQ(emu->GetFileCount(), 128);
    ASSERT_EQ(emu->UsfOpenFolder("/Emu/G"), kUsfOk);
    // None of G's entries is a bank, so a limit on banks found, such as the 128 seen for F, would
    // not end this list.
    EXPECT_EQ(emu->GetFileCount(), 0);
}

TEST(UsfImportEmu, OversizedEivChunksEndTheWalk)
{
    UsfEmu4Bank b;
    b.preset("KEEP", 0, 0, {{UsfEmu4Bank::voice(0), {}}});
    // The chunk holds three bytes but claims 0xFFFFFFF0. Read as a signed 32-bit number that is
    // -16, which would move the walk backwards. The walk ends here instead, so KEEP stays and LOST
    // is not seen.
    b.chunk("E4Ma", {1, 2, 3}, 0xFFFFFFF0);
    b.preset("LOST", 0, 0, {});
    auto emu = emuTestDisk(b.b);
    EXPECT_EQ(emu->GetProgramCount(), 1);
}

TEST(UsfImportEmu, OffsetsOutsideTheSlotAreLeftOut)
{
    std::vector<uint8_t> bank = usfEmu3Bank("EMULATOR THREE", {emuTestPreset(), emuTestPreset("B")},
                                            {emuTestSample("S"), emuTestSample("T")});
    // Preset 1 and sample 2 far beyond the 64 KB slot.
    UsfEmuWriter::le32(bank, 108 + 4, 5000 + 0x100000);
    // Table entries are four bytes wide, so + 4 is the second one. 0x7FFFFFFF is the largest
    // signed 32-bit value, and adding any base to it in 32 bits would overflow. The first preset
    // and first sample remain.
    UsfEmuWriter::le32(bank, 516 + 4, 0x7FFFFFFF);
    auto emu = emuTestDisk(bank);
    EXPECT_EQ(emu->GetProgramCount(), 1);
    EXPECT_EQ(emu->GetVoiceCount(), 1);
}

} // namespace

// Opens a file through the library's check helper instead of building the importer directly, so
// format code 3 shows that the image was recognised. Slot 1 gets no bank data, as listing the
// folder does not need it.
TEST(UsfImportEmu, FactoryOpensTheImage)
{
    UsfEmuWriter w;
    int32_t f = w.folder("FACTORY");
    w.bankEntry(f, "PIANO", 1);
    UsfLibCheckFile file("emu.img", w.image());
    auto importer = usfLibCheckImage(file.path);
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->getFormatCode(), 3);
    EXPECT_EQ(importer->UsfGetFolderCount(), 1);
}
