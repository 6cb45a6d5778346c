/*
 * Builds small sampler disk images in memory with RolandDiskWriter, imports them through
 * UsfImportRd7, and compares folders, names, programs, zones, sample values and audio frames with
 * what was written. In each test that needs an image, the writer is filled first, finish()
 * completes the bytes, and only then is the importer made. RolandStudioDisk supplies the shared,
 * realistic disk, while the limit and damage tests write their own or cut that one short. The last
 * two tests go through a file on disk instead, to cover the dump and the opening of an image whose
 * format is not named.
 */
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/tests/diskimages/rolanddiskwriter.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/formats/usfdumpdisk.h"
#include "sampler/import/formats/usfimportrd7.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The importer receives a raw source that is not deleted here; markOwned() is called on it before
// the handover. Each caller keeps the image in a local declared before the importer, so the bytes
// are still there when the importer is destroyed.
std::unique_ptr<UsfImportRd7> rolandImporter(const std::vector<uint8_t>& image)
{
    auto* source = new UsfDataMemory(image.data(), image.size());
    source->markOwned();
    return std::make_unique<UsfImportRd7>(source);
}

// Copies the names into strings so that a whole listing, order included, can be compared in one
// expectation.
std::vector<std::string> rolandNames(UsfList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names.emplace_back(list.get(i));
    return names;
}

// A sawtooth with step 13, so frame 0 is -32768 and frame 1 is -32755. Since 13 and 65536 share no
// factor, a value returns only after 65536 frames. The 46080 frames used here are therefore all
// different, and a cluster read out of order cannot match by chance.
std::vector<int16_t> rolandRamp(size_t count)
{
    std::vector<int16_t> frames(count);
    for (size_t i = 0; i < count; ++i)
        frames[i] = int16_t(int32_t(i * 13 % 65536) - 32768);
    return frames;
}

using RolandSlots = std::array<RolandDiskWriter::SampleSlot, 4>;

// A sample index of -1 marks a slot as empty; such slots yield no node in the imported program.
RolandDiskWriter::SampleSlot rolandSlot(int16_t sample, int8_t pan = 0)
{
    RolandDiskWriter::SampleSlot s;
    s.sample = sample;
    s.pan = pan;
    return s;
}

// Two volumes (one the orphan list), three performances, a piano patch with
// a stereo pair on its low keys and a bass patch, samples in non-contiguous
// clusters.
struct RolandStudioDisk
{
    // These members are initialised before the constructor body runs, which needs all three. The
    // 46080 ramp frames fill exactly the ten clusters in the chain, and the chain steps back from
    // 5 to 2, so reading clusters in rising order would give wrong audio.
    RolandDiskWriter w{40};
    std::vector<int16_t> piano = rolandRamp(10 * 4608);
    std::vector<int32_t> pianoChain = {0, 5, 2, 7, 9, 11, 13, 15, 17, 19};

    RolandStudioDisk()
    {
        // The numbers are performance indices: STUDIO holds GRAND and BOTH but not LOOSE. The
        // second volume is written with an empty list, so whatever it shows comes from the
        // importer.
        w.volume(0, "STUDIO", {0, 2});
        w.volume(1, "_Orphan_perf", {});
        w.performance(0, "GRAND", {0});
        w.performance(1, "LOOSE", {1});
        w.performance(2, "BOTH", {0, 1});
        std::array<int16_t, 88> keys;
        // Entry k stands for key 21 + k. Entries 0 to 19 (keys 21 to 40) select partial 3 and
        // entries 20 to 87 (keys 41 to 108) select partial 4, giving two runs.
        for (int32_t k = 0; k < 88; ++k)
            keys[size_t(k)] = int16_t(21 + k <= 40 ? 3 : 4);
        w.patch(0, "PIANO", keys, {{3, 127}, {8, -1}, {9, 2}, {10, -30}, {208, 12}, {209, 2}});
        w.patch(1, "BASSES", RolandDiskWriter::keys(4));
        w.partial(3, "LOW PART", {rolandSlot(0, -16), rolandSlot(1), rolandSlot(-1), rolandSlot(-1)},
                  {{45, 1}, {46, 5}});
        w.partial(4, "HIGH PART", {rolandSlot(2, 33), rolandSlot(-1), rolandSlot(3, -16), rolandSlot(-1)});
        // The entry is reused for both piano halves, so they differ only in name and first
        // cluster. An entry gives just the first cluster and the number of clusters; the order of
        // the rest is passed to frames() below.
        RolandDiskWriter::SampleEntry e;
        e.clusters = 10;
        e.firstCluster = 0;
        e.loopStart = 100;
        e.loopEnd = 40000;
        e.rootKey = 48;
        w.sample(0, "PIANO L", e);
        e.firstCluster = 21;
        w.sample(1, "PIANO R", e);
        // Both bass samples share a name on purpose: equal names alone must not make a stereo
        // pair.
        RolandDiskWriter::SampleEntry bass;
        bass.clusters = 1;
        bass.firstCluster = 31;
        bass.rateCode = 3;
        w.sample(2, "BASS", bass);
        bass.firstCluster = 32;
        w.sample(3, "BASS", bass);
        w.frames(pianoChain, piano);
        w.frames({21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, piano);
        w.finish();
    }
};

TEST(UsfImportRd7, VolumesAndTheOrphanListUnderRoland)
{
    RolandStudioDisk d;
    auto r = rolandImporter(d.w.image);
    // Mode 1 is the result for a disk with volumes; the next test gets 2 for a disk without.
    EXPECT_EQ(r->getMode(), 1);
    UsfList files, folders;
    ASSERT_EQ(r->ListFolder("/", files, folders), 0);
    EXPECT_EQ(rolandNames(folders), (std::vector<std::string>{"Roland"}));
    UsfList files1, folders1;
    ASSERT_EQ(r->ListFolder("/Roland/", files1, folders1), 0);
    EXPECT_EQ(rolandNames(folders1), (std::vector<std::string>{"STUDIO", "_Orphan_perf"}));
    UsfList files2, folders2;
    ASSERT_EQ(r->ListFolder("/Roland/STUDIO/", files2, folders2), 0);
    EXPECT_EQ(rolandNames(files2), (std::vector<std::string>{"GRAND", "BOTH"}));
    UsfList files3, folders3;
    ASSERT_EQ(r->ListFolder("/Roland/_Orphan_perf/", files3, folders3), 0);
    // The orphan list shows all three performances, including GRAND and BOTH, which STUDIO already
    // lists.
    EXPECT_EQ(rolandNames(files3), (std::vector<std::string>{"GRAND", "LOOSE", "BOTH"}));
    EXPECT_EQ(r->ListFolder("/Roland/NOPE/", files3, folders3), kUsfNotFound);

    // The same tree again through the stateful calls: the counts and names refer to the folder
    // opened last, so each OpenFolder must come before its queries.
    EXPECT_EQ(r->OpenFolder("/"), 0);
    EXPECT_EQ(r->GetFolderCount(), 1);
    EXPECT_STREQ(r->GetFolderName(0), "Roland");
    EXPECT_EQ(r->OpenFolder("/Roland/"), 0);
    EXPECT_EQ(r->GetFolderCount(), 2);
    EXPECT_EQ(r->GetFileCount(), 0);
    EXPECT_EQ(r->OpenFolder("/Roland/STUDIO/"), 0);
    EXPECT_EQ(r->GetFileCount(), 2);
    EXPECT_STREQ(r->GetFileName(1), "BOTH");
    EXPECT_EQ(r->OpenFolder("/Roland/STUDIO/X/"), kUsfNotFound);
    // A volume is a folder, so opening it as a file fails just like an unknown name.
    EXPECT_EQ(r->OpenFile("/Roland/STUDIO"), kUsfNotFound);
    EXPECT_EQ(r->OpenFile("/Roland/STUDIO/NONE"), kUsfNotFound);
    EXPECT_EQ(r->OpenFile("/Roland/STUDIO/BOTH"), 0);
    EXPECT_EQ(r->GetProgramCount(), 2);
    EXPECT_STREQ(r->GetProgramName(0), "PIANO");
    EXPECT_STREQ(r->GetProgramName(1), "BASSES");
}

TEST(UsfImportRd7, DiskWithoutVolumesShowsPerformancesAtTheRoot)
{
    RolandDiskWriter w;
    w.performance(0, "ONE", {});
    // Indices 1 and 2 stay unused; the gap must not show up as empty files, so TWO becomes file 1.
    w.performance(3, "TWO", {});
    w.finish();
    auto r = rolandImporter(w.image);
    EXPECT_EQ(r->getMode(), 2);
    UsfList files, folders;
    // Without volumes ListFolder succeeds but returns nothing; the performances are reached
    // through OpenFolder and GetFileCount.
    ASSERT_EQ(r->ListFolder("/Roland/", files, folders), 0);
    EXPECT_EQ(folders.getCount() + files.getCount(), 0);
    ASSERT_EQ(r->OpenFolder("/Roland/"), 0);
    EXPECT_EQ(r->GetFolderCount(), 0);
    ASSERT_EQ(r->GetFileCount(), 2);
    EXPECT_STREQ(r->GetFileName(0), "ONE");
    EXPECT_STREQ(r->GetFileName(1), "TWO");
    EXPECT_EQ(r->OpenFile("/Roland/TWO"), 0);
    EXPECT_EQ(r->OpenFile("/Roland/X/TWO"), kUsfNotFound);
}

TEST(UsfImportRd7, SampleNamesAreMadeUniqueWithoutCase)
{
    RolandDiskWriter w;
    const char* names[] = {"PIANO C4", "piano c4", "PIANO C4", "BASS", "BASS", "SIXTEENCHARSNAME", "SIXTEENCHARSNAME",
                           "ABCDEFGHIJKLMN-X", "ABCDEFGHIJKLMN-X"};
    int32_t slot = 0;
    for (const char* n : names)
        w.sample(slot++, n, {});
    w.finish();
    auto r = rolandImporter(w.image);
    ASSERT_EQ(r->getDiskSampleCount(), 9);
    // The number replaces a character, so the length stays the same: the space in PIANO C4, the
    // final E of the sixteen-letter name, and the N before -X. "piano c4" counts as a duplicate
    // despite its case and takes 1, so the third one takes 2. The two BASS entries keep equal
    // names and are told apart by their hashes.
    const char* expected[] = {"PIANO C4", "piano1c4",         "PIANO2C4",         "BASS", "BASS", "SIXTEENCHARSNAME",
                              "SIXTEENCHARSNAM1", "ABCDEFGHIJKLMN-X", "ABCDEFGHIJKLM1-X"};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_STREQ(r->getDiskSample(i)->name, expected[i]) << i;
    EXPECT_NE(r->getDiskSample(3)->hash, r->getDiskSample(4)->hash);
}

TEST(UsfImportRd7, StereoHalvesInOnePatchAreOneVoice)
{
    RolandStudioDisk d;
    auto r = rolandImporter(d.w.image);
    ASSERT_EQ(r->OpenFile("/Roland/STUDIO/GRAND"), 0);
    // PIANO L and R pair; the two BASS samples stay apart.
    ASSERT_EQ(r->GetVoiceCount(), 3);
    EXPECT_STREQ(r->GetVoiceName(0), "PIANO");
    EXPECT_STREQ(r->GetVoiceName(1), "BASS");
    EXPECT_EQ(r->GetSampleCount(), 4);
    EXPECT_STREQ(r->GetSampleName(1), "PIANO R");
    EXPECT_EQ(r->GetSampleName(4), nullptr);
    // NewVoice hands over an object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<UsfVoice> voice(r->NewVoice(0));
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->getSampleCount(), 2);
    EXPECT_STREQ(voice->getSample(0)->getName(), "PIANO L");
    EXPECT_STREQ(voice->getSample(1)->getName(), "PIANO R");
    // The link runs both ways, by disk sample index.
    EXPECT_EQ(r->getDiskSample(0)->partner, 1);
    EXPECT_EQ(r->getDiskSample(1)->partner, 0);
}

TEST(UsfImportRd7, PatchKeyRunsBecomeZonesWithSlotNodes)
{
    RolandStudioDisk d;
    auto r = rolandImporter(d.w.image);
    ASSERT_EQ(r->UsfOpenFile("/Roland/STUDIO/GRAND"), 0);
    UsfBank bank;
    ASSERT_EQ(r->UsfLoadProgram(0, &bank), 0);
    UsfProg* program = bank.getProgram(0);
    EXPECT_STREQ(program->getName(), "PIANO");
    // The patch values 2 and -30 come out as 2 * 100 - 30 = 170, and the -1 as twelve semitones
    // down.
    EXPECT_EQ(program->getTune(), 170);
    EXPECT_EQ(program->getTranspose(), -12);
    EXPECT_FLOAT_EQ(program->getVolume(), 1.0f);
    int32_t up, down;
    ASSERT_TRUE(program->getBendRange(up, down));
    EXPECT_EQ(up, 12);
    EXPECT_EQ(down, 2);
    ASSERT_EQ(program->getChildCount(), 2);
    auto* low = static_cast<UsfProg*>(program->getChild(0));
    auto* high = static_cast<UsfProg*>(program->getChild(1));
    EXPECT_STREQ(low->getName(), "LOW PART");
    int32_t a, b;
    low->getKeyRange(a, b);
    // The patch table starts at key 21, but the lowest zone is stretched down to 0 so that no key
    // below it is silent. The upper zone ends at the last table entry, 21 + 87 = 108.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 40);
    high->getKeyRange(a, b);
    EXPECT_EQ(a, 41);
    EXPECT_EQ(b, 108);
    // A zone's tune already includes the patch's: the partial adds 1 * 100 + 5 = 105 to 170.
    EXPECT_EQ(low->getTune(), 170 + 105);
    ASSERT_NE(low->findEnvelope(0), nullptr);
    ASSERT_NE(low->findEnvelope(1), nullptr);

    // The stereo pair is one node with both samples and a centred pan.
    ASSERT_EQ(low->getChildCount(), 1);
    auto* pair = static_cast<UsfProg*>(low->getFirstChild());
    // The slots were written with pans -16 and 0; neither reaches the pair's node.
    EXPECT_EQ(pair->getPan(), 0.0f);
    ASSERT_EQ(pair->getVoice()->getSampleCount(), 2);

    // Pan 33 is centred, -16 half left.
    ASSERT_EQ(high->getChildCount(), 2);
    EXPECT_EQ(static_cast<UsfProg*>(high->getChild(0))->getPan(), 0.0f);
    // The scale is 32 steps to one side: -16 / 32 = -0.5.
    EXPECT_FLOAT_EQ(static_cast<UsfProg*>(high->getChild(1))->getPan(), -0.5f);

    // Every sample in the "Roland" folder.
    ASSERT_EQ(bank.getFolderCount(), 1);
    EXPECT_STREQ(bank.getFolder(0)->getName(), "Roland");
    UsfSamp* piano = pair->getVoice()->getSample(0);
    EXPECT_EQ(piano->frameCount, 46080);
    // The end is the last frame itself, not one past it: 10 * 4608 - 1.
    EXPECT_EQ(piano->end, 46079);
    EXPECT_EQ(piano->rootKey, 48);
    EXPECT_EQ(piano->sampleRate, 44100u);
    EXPECT_EQ(piano->loopStart, 100);
    EXPECT_EQ(piano->loopEnd, 40000);
    EXPECT_EQ(piano->getStorage(), kUsfStoreRoland);
    UsfSamp* bass = static_cast<UsfProg*>(high->getChild(0))->getVoice()->getSample(0);
    EXPECT_EQ(bass->sampleRate, 22050u);
    EXPECT_EQ(bass->frameCount, 4608);
}

TEST(UsfImportRd7, FramesFollowANonContiguousClusterChain)
{
    RolandStudioDisk d;
    auto r = rolandImporter(d.w.image);
    ASSERT_EQ(r->OpenFile("/Roland/STUDIO/GRAND"), 0);
    std::unique_ptr<UsfSamp> s(r->NewSample(0));
    ASSERT_NE(s, nullptr);
    std::unique_ptr<UsfStream> stream(r->OpenStream(s.get()));
    std::vector<int16_t> all(46080);
    ASSERT_EQ(stream->readFrames16(all.data(), 46080), 46080);
    EXPECT_EQ(all, d.piano);
    // A read across the step from cluster 5 to cluster 2.
    std::vector<int16_t> part(20);
    // Frame 9206 is ten frames before the third cluster of the chain, so half of the 20 frames
    // come from each side of the step.
    stream->setPosition(2 * 4608 - 10);
    ASSERT_EQ(stream->readFrames16(part.data(), 20), 20);
    EXPECT_EQ(part, std::vector<int16_t>(d.piano.begin() + 2 * 4608 - 10, d.piano.begin() + 2 * 4608 + 10));
}

TEST(UsfImportRd7, SampleEntryCodesToModelValues)
{
    struct Rate
    {
        // Codes 8 and 15 fall back to 44100, while 0x13 gives the rate of code 3. Only the low
        // four bits count, since a three-bit mask would turn 8 into 48000.
        int32_t code, hz;
    } rates[] = {{0, 48000}, {1, 44100}, {2, 24000}, {3, 22050}, {4, 30000}, {5, 15000},
                 {6, 32000}, {7, 16000}, {8, 44100}, {15, 44100}, {0x13, 22050}};
    for (const Rate& c : rates)
        EXPECT_EQ(UsfImportRd7::rateFromCode(c.code), c.hz) << c.code;
    struct Loop
    {
        // The odd flag matters for mode 2 here, changing -3 to -1. The out-of-range mode 200 gets
        // the same type as 7.
        int32_t mode;
        bool odd;
        int32_t type;
    } loops[] = {{0, false, 1}, {1, false, 4}, {2, false, -3}, {2, true, -1}, {3, false, 4},
                 {4, false, 3}, {5, false, -2}, {6, false, 2},  {7, false, -1}, {200, true, -1}};
    for (const Loop& c : loops)
        EXPECT_EQ(UsfImportRd7::loopTypeFromMode(c.mode, c.odd), c.type) << c.mode << c.odd;

    RolandDiskWriter w;
    RolandDiskWriter::SampleEntry e;
    // A loop start with all 24 bits set is read as 0, while the plain start of 77 passes through
    // unchanged.
    e.loopStart = 0xFFFFFF;
    e.loopMode = 2;
    e.start = 77;
    w.sample(0, "S", e);
    w.finish();
    auto r = rolandImporter(w.image);
    const UsfImportRd7::SampleParams* p = r->getSampleParams(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->loopStart, 0);
    EXPECT_EQ(p->start, 77);
    EXPECT_EQ(p->loopType, -3);
}

TEST(UsfImportRd7, DamagedImagesEndWithFewerItems)
{
    // Counts far past what the directory areas hold.
    RolandDiskWriter w;
    w.volume(0, "V", {0});
    w.performance(0, "P", {0});
    w.sample(0, "S", {});
    w.finish();
    // Written after finish(), so nothing the writer does can replace the bad values. Each count
    // now says 65535, yet only the one real entry of each kind may be reported.
    for (int32_t i = 0; i < 5; ++i)
        w.put16(276 + 2 * i, 0xFFFF);
    auto began = std::chrono::steady_clock::now();
    auto r = rolandImporter(w.image);
    EXPECT_EQ(r->getVolumeCount(), 1);
    EXPECT_EQ(r->getPerformanceCount(), 1);
    EXPECT_EQ(r->getDiskSampleCount(), 1);

    // Cut in the sample directory, and before the directories.
    RolandStudioDisk d;
    // Keeps one whole 48-byte sample entry and 20 bytes of the second, which must be dropped. The
    // partials still refer to samples 1 to 3, so loading the program has to cope with missing
    // ones. The audio is gone too, so the read below gives 0 frames.
    std::vector<uint8_t> cut(d.w.image.begin(), d.w.image.begin() + RolandDiskWriter::kSamples + 48 + 20);
    auto c = rolandImporter(cut);
    EXPECT_EQ(c->getDiskSampleCount(), 1);
    ASSERT_EQ(c->OpenFile("/Roland/STUDIO/GRAND"), 0);
    UsfBank bank;
    EXPECT_EQ(c->UsfLoadProgram(0, &bank), 0);
    std::unique_ptr<UsfSamp> s(c->NewSample(0));
    ASSERT_NE(s, nullptr);
    std::vector<int16_t> buffer(100, 7);
    EXPECT_EQ(c->ReadSampleData(s.get(), buffer.data(), 0, 100), 0);
    std::vector<uint8_t> head(d.w.image.begin(), d.w.image.begin() + 1000);
    auto h = rolandImporter(head);
    EXPECT_EQ(h->getVolumeCount() + h->getPerformanceCount() + h->getDiskSampleCount(), 0);
    // One clock covers all three importers, so a loop driven by the huge counts would show up as a
    // failure here.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

TEST(UsfImportRd7, CyclicClusterLinksEndAfterTheSampleClusters)
{
    RolandDiskWriter w(8);
    w.performance(0, "P", {});
    RolandDiskWriter::SampleEntry e;
    e.clusters = 3;
    e.firstCluster = 1;
    w.sample(0, "S", e);
    // Clusters 1 and 2 point at each other, so the chain has no end of its own. The entry's count
    // of 3 stops it after clusters 1, 2, 1, which gives 3 * 4608 = 13824 frames of the 46080
    // requested.
    w.link(1, 2);
    w.link(2, 1);
    // A sample whose chain leaves the disk.
    e.firstCluster = 3;
    w.sample(1, "T", e);
    w.link(3, 60000);
    w.finish();
    auto r = rolandImporter(w.image);
    UsfSamp s, t;
    ASSERT_EQ(r->FillSample(0, &s), 1);
    ASSERT_EQ(r->FillSample(1, &t), 1);
    std::vector<int16_t> buffer(10 * 4608);
    auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(r->ReadSampleData(&s, buffer.data(), 0, 10 * 4608), 3 * 4608);
    // T also claims three clusters, but the link from cluster 3 leads off the disk, so only the
    // first one is delivered. Position 5000 lies past those 4608 frames and reads nothing.
    EXPECT_EQ(r->ReadSampleData(&t, buffer.data(), 0, 10 * 4608), 4608);
    EXPECT_EQ(r->ReadSampleData(&t, buffer.data(), 5000, 10), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
}

TEST(UsfImportRd7, PairsStopAtTheirLimit)
{
    RolandDiskWriter w;
    std::vector<int16_t> patches;
    for (int16_t p = 0; p < 32; ++p)
        patches.push_back(p);
    w.performance(0, "BIG", patches);
    // 32 patches of 22 partials of 4 samples: 2816 samples, more than 600
    // pairs.
    for (int32_t p = 0; p < 32; ++p) {
        std::array<int16_t, 88> keys;
        // Four neighbouring keys share a partial, so 88 keys use 22 partials. Patch p starts at
        // partial p * 22, which keeps partials and samples from being shared between patches.
        for (int32_t k = 0; k < 88; ++k)
            keys[size_t(k)] = int16_t(p * 22 + k / 4);
        w.patch(p, std::string("P") + std::to_string(p), keys);
    }
    for (int32_t q = 0; q < 32 * 22; ++q) {
        RolandSlots slots;
        for (int32_t t = 0; t < 4; ++t)
            slots[size_t(t)] = rolandSlot(int16_t(q * 4 + t));
        std::string name = "Q";
        name += std::to_string(q);
        w.partial(q, name, slots);
    }
    for (int32_t s = 0; s < 32 * 22 * 4; ++s) {
        std::string name = "S";
        name += std::to_string(s);
        w.sample(s, name, {});
    }
    w.finish();
    auto r = rolandImporter(w.image);
    ASSERT_EQ(r->OpenFile("/Roland/BIG"), 0);
    // Reaching the limit is not an error: opening succeeds, the voices and samples stop at 600,
    // and all 32 programs are still listed. No two names form a stereo pair, so each voice
    // accounts for one sample.
    EXPECT_EQ(r->GetVoiceCount(), 600);
    EXPECT_EQ(r->GetSampleCount(), 600);
    EXPECT_EQ(r->GetProgramCount(), 32);
}

TEST(UsfImportRd7, ImageFileIsListedByTheDump)
{
    RolandStudioDisk d;
    // mkstemp writes the chosen name into this buffer, so it has to be a modifiable array. The
    // descriptor is closed at once because the data is written by name.
    char pattern[] = "/tmp/usf-roland-XXXXXX";
    int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // The inner scope closes the stream, and so flushes it, before the dump opens the file.
        std::ofstream out(pattern, std::ios::binary);
        out.write(reinterpret_cast<const char*>(d.w.image.data()), std::streamsize(d.w.image.size()));
    }
    std::string out;
    EXPECT_EQ(usfDumpDiskImage(pattern, -1, out), 0);
    ::unlink(pattern);
    // By now the file has been unlinked, so a failed expectation leaves nothing behind; the whole
    // dump is printed with the failure.
    EXPECT_NE(out.find("Roland S7xx"), std::string::npos) << out;
    EXPECT_NE(out.find("File /Roland/STUDIO/GRAND: No error"), std::string::npos) << out;
    EXPECT_NE(out.find("File /Roland/_Orphan_perf/LOOSE: No error"), std::string::npos) << out;
    EXPECT_NE(out.find("Program 0 \"PIANO\": No error"), std::string::npos) << out;
    EXPECT_NE(out.find("Sample: PIANO L rate 44100"), std::string::npos) << out;
}

} // namespace

TEST(UsfImportRd7, FactoryOpensTheImage)
{
    RolandStudioDisk d;
    // The importer class is not named here: the image has to be recognised from the file, and
    // format code 2 shows which importer took it. The folder count is read without opening a
    // folder first.
    UsfLibCheckFile file("studio.img", d.w.image);
    auto importer = usfLibCheckImage(file.path);
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->getFormatCode(), 2);
    EXPECT_GE(importer->UsfGetFolderCount(), 1);
}
