/*
 * Builds small object files in memory with UsfKrzWriter, opens them through UsfImportKrz and
 * compares what the importer reports with values worked out by hand. KrzTestOpen feeds the same
 * bytes in as a plain file or as a file inside a FAT image, so one set of expectations can cover
 * both ways of reading. KrzTestProgram adds a ready sample and layer for the tests that load a
 * program into a UsfBank, and krzTestZones flattens the loaded zones into number lists. The last
 * tests read an image made by the system's tools and check that the factory picks this importer.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include "usffatwriter.h"
#include "usfkrzwriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where the tests write their object files.
std::string krzTestFolder()
{
    // The lambda runs once, on the first call, so later calls in the process get the same folder.
    // If mkdtemp fails, the files go straight into /tmp.
    static std::string folder = [] {
        char pattern[] = "/tmp/usfkrzXXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

// The file opened in file mode (a plain file) or in disk mode (the file as
// SOUNDS/PIANO.KRZ of a FAT image, its clusters out of order).
struct KrzTestOpen
{
    std::unique_ptr<UsfImportKrz> importer;
    int32_t result = 0;

    // Every file-mode open writes to the same path and so replaces the bytes of the one before.
    // The constructor asserts nothing and only stores the return code, which lets the failure
    // tests use it too.
    KrzTestOpen(const std::vector<uint8_t>& bytes, bool disk)
    {
        if (!disk) {
            std::string path = krzTestFolder() + "/PIANO.KRZ";
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        std::streamsize(bytes.size()));
            auto* source = new UsfDataFile;
            // Nothing in this struct deletes the raw source pointer, so it is marked as owned
            // before the importer receives it.
            source->markOwned();
            importer = std::make_unique<UsfImportKrz>(source);
            result = importer->UsfOpenFile(path.c_str());
            return;
        }
        UsfFatWriter w;
        // The chain below starts at cluster 10 and ends no higher than 10 + size / 512, so 40
        // leaves spare clusters for the folder and NOTES.TXT whatever the file's size.
        w.clusters = 40 + int32_t(bytes.size() / 512);
        int32_t sounds = w.folder(0, "SOUNDS");
        std::vector<int32_t> chain;
        // Rounded up, so a partly filled last cluster counts. Five clusters give the chain 10, 12,
        // 14, 11, 13: an importer that read clusters in disk order instead of following the chain
        // would get the wrong bytes.
        int32_t n = int32_t((bytes.size() + 511) / 512);
        // Every second cluster first, then the ones between.
        for (int32_t i = 0; i < n; i += 2)
            chain.push_back(10 + i);
        for (int32_t i = 1; i < n; i += 2)
            chain.push_back(10 + i);
        w.fileIn(sounds, "PIANO", "KRZ", bytes, chain);
        // A neighbour that is no object file. The browsing test expects it to be left out of the
        // file count, and the failure test tries to open it.
        w.file(sounds, "NOTES", "TXT", {1, 2, 3});
        std::vector<uint8_t> image = w.image();
        auto* source = new UsfDataMemory(image.data(), image.size());
        source->markOwned();
        importer = std::make_unique<UsfImportKrz>(source);
        result = importer->UsfOpenFile("/Kurzweil/SOUNDS/PIANO.KRZ");
    }

    UsfImportKrz* operator->() { return importer.get(); }
};

std::vector<int16_t> krzTestFrames(int32_t n, int16_t seed)
{
    std::vector<int16_t> v;
    // The seed tells blocks apart, so a read from the wrong block shows. Long runs wrap around in
    // 16 bits: with seed 5, frame 886 is 32787, stored as -32749.
    for (int32_t i = 0; i < n; ++i)
        v.push_back(int16_t(seed + i * 37));
    return v;
}

// A one-sample keymap covering every key: N + 1 entries of one sample id.
std::vector<uint8_t> krzTestEntries(int32_t count, uint16_t id)
{
    std::vector<uint8_t> e;
    for (int32_t i = 0; i < count; ++i)
        UsfKrzWriter::put16(e, id);
    return e;
}

// A writer with no objects still yields a valid file: the open succeeds and every count is 0,
// rather than the importer reporting an error.
TEST(UsfImportKrz, FirstBlockSizeZeroOpensEmpty)
{
    UsfKrzWriter w;
    for (bool disk : {false, true}) {
        KrzTestOpen k(w.finish(), disk);
        EXPECT_EQ(k.result, kUsfOk);
        EXPECT_EQ(k->GetProgramCount(), 0);
        EXPECT_EQ(k->GetVoiceCount(), 0);
        EXPECT_EQ(k->GetSampleCount(), 0);
        EXPECT_EQ(k->isFileMode(), !disk);
    }
}

// One wrong byte at the start makes the file invalid in both modes, while a path that leads to no
// file gives the separate code kUsfNotFound.
TEST(UsfImportKrz, OpenFailures)
{
    std::vector<uint8_t> bytes = UsfKrzWriter().finish();
    bytes[0] = 'X';
    for (bool disk : {false, true})
        EXPECT_EQ(KrzTestOpen(bytes, disk).result, kUsfInvalidFile);
    KrzTestOpen k(UsfKrzWriter().finish(), false);
    EXPECT_EQ(k->UsfOpenFile((krzTestFolder() + "/MISSING.KRZ").c_str()), kUsfNotFound);
    KrzTestOpen d(UsfKrzWriter().finish(), true);
    // NOTES.TXT does exist in the image, but in disk mode a file of another type is reported as
    // not found, not as invalid.
    EXPECT_EQ(d->UsfOpenFile("/Kurzweil/SOUNDS/NOTES.TXT"), kUsfNotFound);
    EXPECT_FALSE(k->ScanDisk());
}

// The image's root appears under the fixed name "Kurzweil", which is the first part of every path
// in disk mode.
TEST(UsfImportKrz, DiskModeBrowsesTheFatTree)
{
    KrzTestOpen k(UsfKrzWriter().finish(), true);
    EXPECT_EQ(k->GetRootCount(), 1);
    EXPECT_STREQ(k->GetRootName(0), "Kurzweil");
    ASSERT_EQ(k->UsfOpenFolder("/Kurzweil/SOUNDS"), kUsfOk);
    EXPECT_EQ(k->GetFolderCount(), 0);
    ASSERT_EQ(k->GetFileCount(), 1);
    EXPECT_STREQ(k->GetFileName(0), "PIANO.KRZ");
    EXPECT_EQ(k->UsfOpenFolder("/Kurzweil/NONE"), kUsfNotFound);
}

// Two separate objects whose names differ only in -L and -R stay two samples but join into one
// voice named by the shared stem, with the left one at index 0.
TEST(UsfImportKrz, SplitPairIsOneVoiceLeftFirst)
{
    UsfKrzWriter w;
    UsfKrzHeader h;
    h.start = h.loopStart = w.samples(krzTestFrames(100, 1));
    h.end = h.start + 99;
    w.sampleObject(200, "PIANO-L", {h});
    // The loop start has to move along with the start. Left at the first block, it would lie
    // before the new start and pull the channel's base back, as the last row of LoopsAndRanges
    // shows.
    h.start = h.loopStart = w.samples(krzTestFrames(100, 2));
    h.end = h.start + 99;
    w.sampleObject(201, "PIANO-R", {h});
    for (bool disk : {false, true}) {
        KrzTestOpen k(w.finish(), disk);
        ASSERT_EQ(k.result, kUsfOk);
        EXPECT_EQ(k->GetSampleCount(), 2);
        ASSERT_EQ(k->GetVoiceCount(), 1);
        EXPECT_STREQ(k->GetVoiceName(0), "PIANO");
        std::unique_ptr<UsfVoice> voice(k->UsfNewVoice(0));
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(voice->getSampleCount(), 2);
        EXPECT_STREQ(voice->getSample(0)->getName(), "PIANO-L");
        EXPECT_STREQ(voice->getSample(1)->getName(), "PIANO-R");
        // Counted in 16-bit frames, not bytes: the right block follows the 100 frames of the left
        // one.
        EXPECT_EQ(voice->getSample(1)->dataOffset, 100);
    }
}

// Here a single object carries both channels as two headers plus the stereo flag. The importer
// adds the -L and -R endings itself, and an index past the last sample gives a null name.
TEST(UsfImportKrz, StereoObjectGivesTwoNamedChannels)
{
    UsfKrzWriter w;
    UsfKrzHeader left;
    left.start = w.samples(krzTestFrames(50, 1));
    left.end = left.start + 49;
    UsfKrzHeader right = left;
    right.start = right.loopStart = w.samples(krzTestFrames(50, 9));
    right.end = right.start + 49;
    w.sampleObject(200, "STR", {left, right}, true);
    for (bool disk : {false, true}) {
        KrzTestOpen k(w.finish(), disk);
        EXPECT_EQ(k->GetSampleCount(), 2);
        EXPECT_EQ(k->GetVoiceCount(), 1);
        EXPECT_STREQ(k->GetSampleName(0), "STR-L");
        EXPECT_STREQ(k->GetSampleName(1), "STR-R");
        EXPECT_EQ(k->GetSampleName(2), nullptr);
        std::unique_ptr<UsfSamp> r(k->UsfNewSample(1));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->dataOffset, 50);
        EXPECT_EQ(r->frameCount, 50);
        // The stream reads the right channel's own words.
        std::unique_ptr<UsfStream> stream(k->UsfOpenStream(r.get()));
        // Asks for 10 frames more than the channel has. The buffer starts out as sevens and zeros
        // are expected at the end, so the stream must clear the unread part itself and still
        // return 50.
        std::vector<int16_t> got(60, 7);
        EXPECT_EQ(stream->readFrames16(got.data(), 60), 50);
        std::vector<int16_t> expected = krzTestFrames(50, 9);
        expected.resize(60, 0);
        EXPECT_EQ(got, expected);
        // A sample is addressed by its name as one more path step behind the file. The temporary
        // string behind c_str() lives until this whole statement is done, so the pointer stays
        // valid during the call.
        std::unique_ptr<UsfSamp> byPath(k->UsfNewSampleFromPath(
            disk ? "/Kurzweil/SOUNDS/PIANO.KRZ/STR-R" : (krzTestFolder() + "/PIANO.KRZ/STR-R").c_str()));
        ASSERT_NE(byPath, nullptr);
        EXPECT_EQ(byPath->dataOffset, 50);
    }
}

// The first NAME is free; the second gets its key added, giving NAME-C4. The third has key 61 and
// becomes NAME-C#4, and the fourth finds that taken as well and gets the counter (2).
TEST(UsfImportKrz, RepeatedNameGetsTheRootKeysNoteName)
{
    UsfKrzWriter w;
    UsfKrzHeader h;
    h.start = w.samples(krzTestFrames(10, 1));
    h.end = h.start + 9;
    w.sampleObject(200, "NAME", {h});
    w.sampleObject(201, "NAME", {h});
    h.rootKey = 61;
    w.sampleObject(202, "NAME", {h});
    w.sampleObject(203, "NAME", {h});
    KrzTestOpen k(w.finish(), false);
    ASSERT_EQ(k->getSoundCount(), 4);
    EXPECT_STREQ(k->getSoundName(1), "NAME-C4");
    EXPECT_STREQ(k->getSoundName(2), "NAME-C#4");
    EXPECT_STREQ(k->getSoundName(3), "NAME-C#4(2)");
}

TEST(UsfImportKrz, RatesAndTuneCorrections)
{
    // The period is in nanoseconds per frame: 1000000000 / 31250 = 32000 Hz. The correction is the
    // distance up to 48 kHz in cents, so 32000 gives 1200 * log2(1.5), about 702. The period
    // 0xFFFFFFFF is read as 44100 Hz.
    struct Case
    {
        uint32_t period;
        uint32_t rate;
        int32_t correction;
    } cases[] = {
        {22675, 44100, 147}, {31250, 32000, 702}, {0xFFFFFFFF, 44100, 147}, {22698, 44056, 149},
        // Outside the table: the exact interval to 48 kHz.
        {41666, 24000, 1200}, {20833, 48000, 0},
    };
    UsfKrzWriter w;
    std::vector<UsfKrzHeader> headers;
    for (const auto& c : cases) {
        UsfKrzHeader h;
        h.rootKey = 62;
        h.pitch = 6150;
        h.period = c.period;
        h.start = w.samples(krzTestFrames(4, 1));
        h.end = h.start + 3;
        headers.push_back(h);
    }
    // All headers go into one object, so the sample index equals the row index in the table.
    w.sampleObject(200, "RATE", headers);
    KrzTestOpen k(w.finish(), false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::unique_ptr<UsfSamp> s(k->UsfNewSample(int32_t(i)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->sampleRate, cases[i].rate) << i;
        // The tune adds the gap between the root key in cents and the header's pitch: for the
        // first row 147 + 62 * 100 - 6150 = 197.
        EXPECT_EQ(s->tune, cases[i].correction + 6200 - 6150) << i;
        EXPECT_EQ(s->rootKey, 62);
        EXPECT_EQ(s->storage, kUsfStoreKurzweil);
    }
}

TEST(UsfImportKrz, LoopsAndRanges)
{
    // The ends are inclusive, so 0 to 99 is 100 frames. Bit 0x80 in the flags turns the loop off,
    // and so does a loop start equal to the end. In the last row the base moves to 5: the frame
    // count is 99 - 5 + 1 = 95, play starts at 20 - 5 = 15 and the loop runs from 0 to 94.
    struct Case
    {
        uint8_t flags;
        uint32_t start, loopStart, end;
        int32_t frames, first, loopType, loopFrom, loopTo;
    } cases[] = {
        {0x10, 0, 10, 99, 100, 0, 1, 10, 99},
        {0x90, 0, 10, 99, 100, 0, -1, 0, 0},
        {0x10, 0, 99, 99, 100, 0, -1, 0, 0},
        // A loop before the start moves the channel's base to the loop.
        {0x10, 20, 5, 99, 95, 15, 1, 0, 94},
    };
    UsfKrzWriter w;
    uint32_t base = w.samples(krzTestFrames(120, 1));
    std::vector<UsfKrzHeader> headers;
    for (const auto& c : cases) {
        UsfKrzHeader h;
        h.flags = c.flags;
        h.start = base + c.start;
        h.loopStart = base + c.loopStart;
        h.end = base + c.end;
        headers.push_back(h);
    }
    w.sampleObject(200, "LOOP", headers);
    KrzTestOpen k(w.finish(), false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::unique_ptr<UsfSamp> s(k->UsfNewSample(int32_t(i)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frameCount, cases[i].frames) << i;
        EXPECT_EQ(s->start, cases[i].first) << i;
        EXPECT_EQ(s->loopType, cases[i].loopType) << i;
        // Loop points are compared only where a loop is expected; the zeros in the unlooped rows
        // are fillers.
        if (cases[i].loopType > 0) {
            EXPECT_EQ(s->loopStart, cases[i].loopFrom) << i;
            EXPECT_EQ(s->loopEnd, cases[i].loopTo) << i;
        }
    }
}

// An end beyond the file is cut to the frames present, 30 here. If the start itself lies beyond
// the file, no sample is made and the call returns null.
TEST(UsfImportKrz, SampleEndPastTheFileIsCut)
{
    UsfKrzWriter w;
    UsfKrzHeader h;
    h.start = w.samples(krzTestFrames(30, 1));
    h.end = 5000;
    w.sampleObject(200, "CUT", {h});
    h.start = 900000;
    // Set as far out as the start. A loop start left near the beginning would lie before the start
    // and could bring the base back inside the file.
    h.loopStart = 900000;
    h.end = 900010;
    w.sampleObject(201, "FAR", {h});
    KrzTestOpen k(w.finish(), false);
    std::unique_ptr<UsfSamp> s(k->UsfNewSample(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 30);
    EXPECT_EQ(k->UsfNewSample(1), nullptr);
}

// One program over one sample and one keymap.
struct KrzTestProgram
{
    UsfKrzWriter w;
    UsfKrzLayer layer;

    // Prepares sample 200 and a layer that points to keymap 300. That keymap is not written here:
    // a test must add it, through keymap() or the writer, before load().
    KrzTestProgram()
    {
        UsfKrzHeader h;
        h.start = w.samples(krzTestFrames(100, 1));
        h.end = h.start + 99;
        w.sampleObject(200, "SAMP", {h});
        layer.keymapMain = 300;
    }

    void keymap(const std::vector<uint16_t>& velocities, int32_t zones = 1)
    {
        // Method 0x02 means that an entry is just a two-byte sample id. The 127 is the index of
        // the last entry, so a velocity zone takes 128 entries, and the entry block must hold that
        // many for each zone.
        w.keymap(300, "MAP", 200, 0x02, 127, velocities, krzTestEntries(128 * zones, 200));
    }

    // Call it once per object and after all changes to the layer: each call writes another program
    // 100 into the file. The importer is gone when this returns, so the tests examine the bank
    // without it.
    std::unique_ptr<UsfBank> load(bool disk = false)
    {
        w.program(100, "PROG", {layer});
        KrzTestOpen k(w.finish(), disk);
        auto bank = std::make_unique<UsfBank>();
        // EXPECT rather than ASSERT, because a failing ASSERT does a bare return, which does not
        // compile in a function that returns a value.
        EXPECT_EQ(k->GetProgramCount(), 1);
        EXPECT_STREQ(k->GetProgramName(0), "PROG");
        result = k->UsfLoadProgram(0, bank.get());
        return bank;
    }
    int32_t result = 0;
};

// Gives key low, key high, velocity low and velocity high for each zone of the first layer of the
// first program. Further layers are not visited, and a bank without programs gives an empty list.
std::vector<std::vector<int32_t>> krzTestZones(UsfBank& bank)
{
    std::vector<std::vector<int32_t>> out;
    if (bank.getProgramCount() == 0)
        return out;
    UsfProg* layer = static_cast<UsfProg*>(bank.getProgram(0)->getFirstChild());
    for (UsfNode* n = layer != nullptr ? layer->getFirstChild() : nullptr; n != nullptr; n = n->getNext()) {
        auto* zone = static_cast<UsfProg*>(n);
        int32_t kl, kh, vl, vh;
        zone->getKeyRange(kl, kh);
        zone->getVelocityRange(vl, vh);
        out.push_back({kl, kh, vl, vh});
    }
    return out;
}

TEST(UsfImportKrz, KeymapVelocityZones)
{
    // Each of the eight values covers 16 velocities, and a rise from one to the next opens a zone
    // with its own 128 entries. In the third row only 5 to 6 at index 7 is a rise, so the split is
    // at 7 * 16 = 112. Entry 0 is key 12, and entries beyond key 127 are cut off.
    struct Case
    {
        std::vector<uint16_t> velocities;
        int32_t zones;
        std::vector<std::vector<int32_t>> expected;
    } cases[] = {
        {{5, 5, 5, 5, 5, 5, 5, 5}, 1, {{12, 127, 0, 127}}},
        {{5, 5, 5, 5, 9, 9, 9, 9}, 2, {{12, 127, 0, 63}, {12, 127, 64, 127}}},
        // Falling values do not open a zone.
        {{9, 5, 5, 5, 5, 5, 5, 6}, 2, {{12, 127, 0, 111}, {12, 127, 112, 127}}},
    };
    for (const auto& c : cases) {
        KrzTestProgram p;
        p.keymap(c.velocities, c.zones);
        std::unique_ptr<UsfBank> bank = p.load();
        EXPECT_EQ(p.result, kUsfOk);
        EXPECT_EQ(krzTestZones(*bank), c.expected);
    }
}

TEST(UsfImportKrz, LayerRangesClampTheZones)
{
    // Velocity 0x09 takes one step of 16 from each end, leaving 16 to 111. A transpose shifts the
    // keys the opposite way: -5 moves the low key from 12 to 17. With +10 the map would begin at
    // key 2, so the layer's own limits 40 and 60 decide.
    struct Case
    {
        uint8_t velocity;
        int8_t transpose;
        uint8_t keyLow, keyHigh;
        std::vector<int32_t> expected;
    } cases[] = {
        {0x00, 0, 0, 127, {12, 127, 0, 127}},
        {0x09, 0, 0, 127, {12, 127, 16, 111}},
        {0x00, -5, 0, 127, {17, 127, 0, 127}},
        {0x00, 10, 40, 60, {40, 60, 0, 127}},
    };
    for (const auto& c : cases) {
        KrzTestProgram p;
        p.layer.velocity = c.velocity;
        p.layer.transpose = c.transpose;
        p.layer.keyLow = c.keyLow;
        p.layer.keyHigh = c.keyHigh;
        p.keymap({1, 1, 1, 1, 1, 1, 1, 1});
        std::unique_ptr<UsfBank> bank = p.load();
        EXPECT_EQ(krzTestZones(*bank), std::vector<std::vector<int32_t>>{c.expected});
    }
}

TEST(UsfImportKrz, KeymapRunsBecomeZonesWithTheirSamples)
{
    for (bool disk : {false, true}) {
        KrzTestProgram p;
        UsfKrzHeader h;
        h.start = p.w.samples(krzTestFrames(40, 3));
        h.end = h.start + 39;
        p.w.sampleObject(201, "SECOND", {h});
        // Keys 0..59 on the first sample, 60..126 on the second (tune +5), the
        // last entry closes the run.
        std::vector<uint8_t> entries;
        // Method 0x0A puts a tune byte in front of the two-byte id, and the bytes must be pushed
        // in that order. The change at entry 60 becomes key 60 + 12 = 72.
        for (int32_t i = 0; i < 128; ++i) {
            entries.push_back(i < 60 ? 0 : 5);
            UsfKrzWriter::put16(entries, i < 60 ? 200 : 201);
        }
        p.w.keymap(300, "MAP", 200, 0x0A, 127, {1, 1, 1, 1, 1, 1, 1, 1}, entries);
        p.layer.coarse = 1;
        p.layer.fine = 3;
        p.layer.transpose = 0;
        std::unique_ptr<UsfBank> bank = p.load(disk);
        ASSERT_EQ(p.result, kUsfOk);
        EXPECT_EQ(krzTestZones(*bank), (std::vector<std::vector<int32_t>>{{12, 71, 0, 127}, {72, 127, 0, 127}}));
        auto* layer = static_cast<UsfProg*>(bank->getProgram(0)->getFirstChild());
        EXPECT_STREQ(layer->getName(), "MAP");
        // Coarse counts semitones and fine counts cents: 1 * 100 + 3. A zone's tune already
        // includes this, so the second zone has 103 + 5 = 108.
        EXPECT_EQ(layer->getTune(), 103);
        auto* second = static_cast<UsfProg*>(layer->getFirstChild()->getNext());
        EXPECT_EQ(second->getTune(), 108);
        ASSERT_NE(second->getVoice(), nullptr);
        EXPECT_STREQ(second->getVoice()->getSample(0)->getName(), "SECOND");
        // Samples land once in the file's folder.
        ASSERT_EQ(bank->getFolderCount(), 1);
        EXPECT_EQ(bank->getFolder(0)->getSampleCount(), 2);
    }
}

// Each row breaks one link between layer, keymap and sample. With no zone left, the load reports
// kUsfNothingToImport and must not leave an empty program in the bank.
TEST(UsfImportKrz, LayersThatAddNothing)
{
    struct Case
    {
        const char* what;
        uint16_t keymap;
        uint8_t enabled;
        uint16_t entryId;
    } cases[] = {
        {"keymap id 0", 0, 1, 200},
        {"disabled layer", 300, 0, 200},
        {"missing keymap", 301, 1, 200},
        {"sample id 168", 300, 1, 168},
        {"missing sample object", 300, 1, 250},
    };
    for (const auto& c : cases) {
        KrzTestProgram p;
        p.layer.keymapMain = c.keymap;
        p.layer.enabled = c.enabled;
        // Method 0x00 stores nothing per entry, so the entry list is empty and every key uses the
        // sample id given for the keymap as a whole.
        p.w.keymap(300, "MAP", c.entryId, 0x00, 127, {1, 1, 1, 1, 1, 1, 1, 1}, {});
        std::unique_ptr<UsfBank> bank = p.load();
        EXPECT_EQ(p.result, kUsfNothingToImport) << c.what;
        EXPECT_EQ(bank->getProgramCount(), 0) << c.what;
    }
}

TEST(UsfImportKrz, SubSamplesOutsideTheObjectNameNoSound)
{
    // Sub-samples count from 1 and SAMP has one, so 0 and 2 are just outside on either side.
    // Without a range check, 2 would step on to the sound of NEXT and wrongly load it.
    for (uint8_t sub : {0, 2}) {
        KrzTestProgram p;
        UsfKrzHeader h;
        h.start = h.loopStart = p.w.samples(krzTestFrames(10, 1));
        h.end = h.start + 9;
        // The object after SAMP: its sound follows SAMP's in the sound list.
        p.w.sampleObject(201, "NEXT", {h});
        std::vector<uint8_t> entries;
        for (int32_t i = 0; i < 128; ++i) {
            // Method 0x03 puts the sub-sample byte behind the two-byte id.
            UsfKrzWriter::put16(entries, 200);
            entries.push_back(sub);
        }
        p.w.keymap(300, "MAP", 200, 0x03, 127, {1, 1, 1, 1, 1, 1, 1, 1}, entries);
        std::unique_ptr<UsfBank> bank = p.load();
        EXPECT_EQ(p.result, kUsfNothingToImport) << int(sub);
    }
}

TEST(UsfImportKrz, DefaultEnvelopeStages)
{
    KrzTestProgram p;
    p.layer.defaultEnvelope = true;
    // With the default flag set, these bytes must be ignored. They are all 14 or less, so using
    // one would show against the raw levels 255 and 200 and times 100 and 120 expected below.
    p.layer.envelope = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    p.keymap({1, 1, 1, 1, 1, 1, 1, 1});
    std::unique_ptr<UsfBank> bank = p.load();
    auto* layer = static_cast<UsfProg*>(bank->getProgram(0)->getFirstChild());
    UsfEnv* env = layer->findEnvelope(0);
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->getStageCount(), 3);
    EXPECT_EQ(env->getStageType(0), kUsfStageAttack);
    EXPECT_EQ(env->getStageType(1), kUsfStageDecay);
    EXPECT_EQ(env->getStageType(2), kUsfStageRelease);
    EXPECT_FLOAT_EQ(env->getLevel(0), 0.0f);
    // The expected values go through the same conversion functions, so this checks which raw
    // numbers and stage types the importer passes on, not the conversion itself.
    EXPECT_FLOAT_EQ(env->getLevel(1), float(UsfEnv::convertLevel(kUsfEnvKurzweil, 255)));
    EXPECT_FLOAT_EQ(env->getLevel(2), float(UsfEnv::convertLevel(kUsfEnvKurzweil, 200)));
    EXPECT_FLOAT_EQ(env->getTime(1), float(UsfEnv::convertTime(kUsfEnvKurzweil, kUsfStageDecay, 100, 0, false)));
    EXPECT_FLOAT_EQ(env->getTime(2), float(UsfEnv::convertTime(kUsfEnvKurzweil, kUsfStageRelease, 120, 0, false)));
}

TEST(UsfImportKrz, AdjustCurve)
{
    // The points fit a curve in three slopes, mirrored for negative input: 0.05 a step up to 8,
    // 0.02 up to 33, then 0.01. For 127 that is 0.4 + 25 * 0.02 + 94 * 0.01 = 1.84.
    struct Case
    {
        int8_t x;
        float y;
    } cases[] = {{0, 0}, {1, 0.05f}, {-8, -0.4f}, {9, 0.42f}, {-33, -0.9f}, {34, 0.91f}, {127, 1.84f}};
    for (const auto& c : cases)
        EXPECT_NEAR(UsfImportKrz::adjustCurve(c.x), c.y, 1e-5) << int(c.x);
}

TEST(UsfImportKrz, DamagedBlockListsEnd)
{
    // Each row damages one field, and the file opens without error in all of them. A bad size
    // keeps its own object but loses NEXT, a name field above 20 loses both, and one below 3 loses
    // neither.
    struct Case
    {
        const char* what;
        int32_t storedSize;
        int32_t nameField;
        int32_t objects;
    } cases[] = {
        // A positive size would lead backwards: the walk ends after the block.
        {"positive size", 40, -1, 1},
        {"size leading past the file", -100000, -1, 1},
        {"name field above 20", 0, 21, 0},
        {"name field below 3", 0, 1, 2},
    };
    for (const auto& c : cases) {
        UsfKrzWriter w;
        w.object(36, 100, "PROG", {0}, c.storedSize, c.nameField);
        w.program(101, "NEXT", {});
        KrzTestOpen k(w.finish(), false);
        EXPECT_EQ(k.result, kUsfOk) << c.what;
        EXPECT_EQ(k->getObjectCount(), c.objects) << c.what;
    }
}

// The announced entry count must not be trusted as a read length; the file's end is the limit.
TEST(UsfImportKrz, KeymapEntriesPastTheFileAreNotRead)
{
    KrzTestProgram p;
    // 65536 entries announced, two present.
    p.w.keymap(300, "MAP", 200, 0x02, 0xFFFF, {1, 2, 3, 4, 5, 6, 7, 8}, krzTestEntries(2, 200));
    std::unique_ptr<UsfBank> bank = p.load();
    // The two entries make the first zone; what follows them in the file is
    // read as entries only up to the file's end.
    EXPECT_EQ(p.result, kUsfOk);
    // Stops the test here if there are no zones, since the next line indexes the first one.
    ASSERT_FALSE(krzTestZones(*bank).empty());
    // Only the first zone is checked, because later ones depend on the bytes that happen to
    // follow. Entries 0 and 1 are keys 12 and 13, and the rise from 1 to 2 ends the zone at
    // velocity 15.
    EXPECT_EQ(krzTestZones(*bank)[0], (std::vector<int32_t>{12, 13, 0, 15}));
}

} // namespace

namespace {

// The same object file read as a plain file and from an image made by the
// system's FAT tools, where it lies behind another file in the cluster chain.
TEST(UsfImportKrz, FileOnAnImageMadeByMtoolsReadsAsThePlainFile)
{
    if (childwait::shell("command -v mkfs.fat >/dev/null 2>&1 && command -v mcopy >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dosfstools or mtools not installed";
    KrzTestProgram p;
    UsfKrzHeader h;
    h.start = h.loopStart = p.w.samples(krzTestFrames(3000, 5));
    h.end = h.start + 2999;
    p.w.sampleObject(201, "LONG", {h});
    std::vector<uint8_t> entries;
    for (int32_t i = 0; i < 128; ++i)
        UsfKrzWriter::put16(entries, i < 64 ? 200 : 201);
    p.w.keymap(300, "MAP", 200, 0x02, 127, {1, 1, 1, 1, 1, 1, 1, 1}, entries);
    // Added directly instead of through load(), because the test needs the finished bytes
    // themselves to place them both on disk and in the image.
    p.w.program(100, "PROG", {p.layer});
    const std::vector<uint8_t> bytes = p.w.finish();

    const std::string dir = krzTestFolder();
    const std::string img = dir + "/krz.img";
    // Keeps the user's mtools settings out of the test and turns off the tools' geometry checks on
    // the image.
    const std::string m = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null ";
    // With -C, mkfs.fat creates the image file itself and fails if it already exists, for instance
    // when the test is repeated in one process.
    std::remove(img.c_str());
    // One sector per cluster over 8 MiB gives about 16000 clusters, within the range FAT16
    // requires, and makes even small files span many clusters.
    ASSERT_EQ(childwait::shell("mkfs.fat -F 16 -s 1 -C " + img + " 8192 >/dev/null 2>&1"), 0);
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before mcopy reads it.
    std::ofstream(dir + "/first.krz", std::ios::binary).write("x", 1);
    // Takes six clusters of 512 bytes ahead of first.krz and is deleted again before piano.krz is
    // copied. The hole is too small for that file, whose long sample alone is 6000 bytes.
    std::ofstream(dir + "/gap.k26", std::ios::binary).write(std::string(3000, 'g').data(), 3000);
    std::ofstream(dir + "/piano.krz", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string i = " -i " + img + " ";
    ASSERT_EQ(childwait::shell(m + "mmd" + i + "::SOUNDS"), 0);
    ASSERT_EQ(childwait::shell(m + "mcopy" + i + dir + "/gap.k26 ::SOUNDS/"), 0);
    ASSERT_EQ(childwait::shell(m + "mcopy" + i + dir + "/first.krz ::SOUNDS/"), 0);
    ASSERT_EQ(childwait::shell(m + "mdel" + i + "::SOUNDS/GAP.K26"), 0);
    ASSERT_EQ(childwait::shell(m + "mcopy" + i + dir + "/piano.krz ::SOUNDS/"), 0);
    const std::vector<uint8_t> image = usfFatReadImage(img);

    KrzTestOpen plain(bytes, false);
    UsfBank plainBank;
    ASSERT_EQ(plain->UsfLoadProgram(0, &plainBank), kUsfOk);

    auto* source = new UsfDataMemory(image.data(), image.size());
    source->markOwned();
    UsfImportKrz disk(source);
    ASSERT_EQ(disk.UsfOpenFolder("/Kurzweil/SOUNDS"), kUsfOk);
    // FIRST.KRZ and PIANO.KRZ; the deleted GAP.K26 must not be listed.
    ASSERT_EQ(disk.GetFileCount(), 2);
    ASSERT_EQ(disk.UsfOpenFile("/Kurzweil/SOUNDS/PIANO.KRZ"), kUsfOk);
    UsfBank diskBank;
    ASSERT_EQ(disk.UsfLoadProgram(0, &diskBank), kUsfOk);
    EXPECT_EQ(krzTestZones(diskBank), krzTestZones(plainBank));
    // Guards against two equally empty lists passing the comparison above. The keymap changes
    // samples at entry 64, which makes two zones.
    EXPECT_EQ(krzTestZones(diskBank).size(), 2u);

    // The long sample's frames come through the chain as they stand in the file.
    ASSERT_EQ(disk.GetSampleCount(), 2);
    std::unique_ptr<UsfSamp> sample(disk.UsfNewSample(1));
    ASSERT_NE(sample, nullptr);
    std::unique_ptr<UsfStream> stream(disk.UsfOpenStream(sample.get()));
    std::vector<int16_t> got(3000);
    EXPECT_EQ(stream->readFrames16(got.data(), 3000), 3000);
    EXPECT_EQ(got, krzTestFrames(3000, 5));
}

} // namespace

TEST(UsfImportKrz, FactorySniffsFilesAndMarkedImages)
{
    std::vector<uint8_t> krz = UsfKrzWriter().finish();
    // The zeros added at the end must not stop the file from being recognised.
    if (krz.size() < 200)
        krz.resize(200, 0);
    UsfLibCheckFile plain("PIANO.KRZ", krz);
    int32_t type = 0;
    auto opened = usfLibCheckOpen(plain.path, type);
    EXPECT_EQ(type, 4);
    EXPECT_NE(opened, nullptr);

    UsfFatWriter w;
    int32_t sounds = w.folder(0, "SOUNDS");
    w.file(sounds, "NOTES", "TXT", {1, 2, 3});
    std::vector<uint8_t> kmsi = w.image();
    // Offset 3 is the OEM name in a FAT boot sector. The loop checks that this mark alone, or the
    // one behindMark adds, is enough for the image to be given to this importer.
    std::memcpy(kmsi.data() + 3, "KMSI", 4);
    for (const auto& image : {UsfFatWriter::behindMark(w.image()), kmsi}) {
        UsfLibCheckFile file("disk.img", image);
        auto importer = usfLibCheckImage(file.path);
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->getFormatCode(), 4);
        EXPECT_EQ(importer->UsfGetFolderCount(), 1);
    }
}
