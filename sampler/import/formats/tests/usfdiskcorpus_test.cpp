<<<<<<< HEAD
// Writes the fuzz corpora of the FAT, Kurzweil and E-mu readers from the
// fixture writers. Run on demand:
//   USF_CORPUS_DIR=sampler/import/formats/fuzz/corpus
//   sampler_import_formats_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteDiskFuzzCorpora*'
#include "usfemuwriter.h"
#include "usffatwriter.h"
#include "usfkrzwriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
=======
// Writes the fuzz corpora of the Akai and Roland disk readers when
// USF_WRITE_DISK_CORPUS names the corpus folder (sampler/import/formats/fuzz/
// corpus); otherwise only checks that the inputs decode to their images.
#include "sampler/import/formats/tests/diskimages/akaidiskwriter.h"
#include "sampler/import/formats/tests/diskimages/rolanddiskwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
>>>>>>> akai
#include <vector>

namespace {

<<<<<<< HEAD
void corpusWrite(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    ::mkdir(folder.c_str(), 0755);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The file and copies cut at a third, a half and 30 bytes short.
void corpusWriteCuts(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    corpusWrite(folder, name, bytes);
    corpusWrite(folder, name + "_cut_third", std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 3)));
    corpusWrite(folder, name + "_cut_half", std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)));
    if (bytes.size() > 30)
        corpusWrite(folder, name + "_cut_30", std::vector<uint8_t>(bytes.begin(), bytes.end() - 30));
}

std::vector<int16_t> corpusFrames(int32_t n)
{
    std::vector<int16_t> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(int16_t(i * 301));
    return v;
}

// A program over a stereo object, a split pair and a mono sample, two
// layers (one with the default envelope), keymaps with two velocity zones.
std::vector<uint8_t> corpusKrz()
{
    UsfKrzWriter w;
    UsfKrzHeader h;
    h.start = h.loopStart = w.samples(corpusFrames(24));
    h.end = h.start + 23;
    UsfKrzHeader r = h;
    r.start = r.loopStart = w.samples(corpusFrames(24));
    r.end = r.start + 23;
    w.sampleObject(200, "STEREO", {h, r}, true);
    w.sampleObject(201, "PAIR-L", {h});
    w.sampleObject(202, "PAIR-R", {r});
    h.flags = 0x90;
    h.period = 31250;
    w.sampleObject(203, "MONO", {h, h});
    std::vector<uint8_t> entries;
    for (int32_t i = 0; i < 64; ++i) {
        UsfKrzWriter::put16(entries, uint32_t(i < 20 ? 200 : i < 40 ? 201 : 203));
        entries.push_back(uint8_t(i < 50 ? 1 : 2));
    }
    w.keymap(300, "MAP", 200, 0x03, 31, {1, 1, 1, 1, 4, 4, 4, 4}, entries);
    UsfKrzLayer a;
    a.keymapMain = 300;
    a.velocity = 0x09;
    a.envelope = {255, 0, 200, 10, 100, 20, 0, 30, 0, 0, 0, 0, 0, 0};
    a.pan = true;
    a.panByte = 0x70;
    UsfKrzLayer b = a;
    b.keymapAlt = 301;
    b.defaultEnvelope = true;
    b.transpose = -12;
    w.program(100, "PROGRAM", {a, b});
    return w.finish();
}

TEST(UsfDiskCorpus, DISABLED_WriteDiskFuzzCorpora)
{
    const char* root = std::getenv("USF_CORPUS_DIR");
    ASSERT_NE(root, nullptr);
    const std::string base = root;

    // Kurzweil object files.
    const std::string krz = base + "/usf_krz";
    corpusWrite(krz, "empty", UsfKrzWriter().finish());
    corpusWriteCuts(krz, "program", corpusKrz());
    {
        UsfKrzWriter w;
        w.object(36, 100, "BACK", {0}, 40);
        w.object(36, 101, "LONGNAME", {0}, 0, 21);
        corpusWrite(krz, "positive_size", w.finish());
    }

    // FAT disks holding Kurzweil files.
    const std::string fat = base + "/usf_krz_disk";
    UsfFatWriter w;
    w.clusters = 60;
    w.sectorsPerFat = 1;
    w.reset();
    int32_t sounds = w.folder(0, "SOUNDS");
    std::vector<uint8_t> file = corpusKrz();
    std::vector<int32_t> chain;
    for (int32_t i = 0; i * 512 < int32_t(file.size()); ++i)
        chain.push_back(20 + (i % 2 == 0 ? i : 20 + i));
    w.fileIn(sounds, "PIANO", "KRZ", file, chain);
    w.file(sounds, "README", "TXT", {1, 2, 3});
    w.addEntry(0, UsfFatWriter::entry("LABEL", "", 0x08, 0, 0));
    corpusWriteCuts(fat, "disk", w.image());
    corpusWrite(fat, "marked", UsfFatWriter::behindMark(w.image()));
    {
        UsfFatWriter loop = w;
        loop.addEntry(sounds, UsfFatWriter::entry("UP", "", 0x10, uint16_t(sounds), 0));
        loop.fat[size_t(chain[1])] = uint16_t(chain[0]);
        corpusWrite(fat, "loops", loop.image());
    }

    // E-mu disks, one bank each: an EIII bank, an EIV bank and a larger EIII
    // bank; the first two also cut in the middle of the bank and 30 bytes short.
    const std::string emu = base + "/usf_emu";
    UsfEmuSample mono;
    mono.name = "MONO";
    mono.left = corpusFrames(20);
    mono.loop = true;
    mono.loopStart = 2;
    mono.loopEnd = 19;
    UsfEmuSample stereo = mono;
    stereo.name = "STEREO";
    stereo.mode = 3;
    stereo.right = corpusFrames(20);
    UsfEmu3Preset p;
    p.name = "GRAND";
    for (int32_t k = 44; k < 88; ++k)
        p.keymap[k] = 1;
    p.zones = {{1, 0, 0, 1}, {0, 0, 1, 0xFF}};
    p.voices = {UsfEmu3Preset::voice(1), UsfEmu3Preset::voice(2)};
    p.voices[0][45] = 9;
    p.voices[0][14] = 100;
    p.voices[1][26] = 2;
    p.voices[1][25] = 30;
    UsfEmu4Bank b4;
    b4.chunk("E4Ma", {0, 0, 0, 0});
    b4.chunk("TOC1", {0, 0, 0, 0});
    b4.sample(1, mono);
    b4.sample(2, stereo);
    std::vector<uint8_t> v = UsfEmu4Bank::voice(2);
    v[108] = 10;
    v[109] = 127;
    v[188] = 16;
    v[189] = 48;
    v[190] = 8;
    b4.preset("LEAD", 0, 0, {{v, {UsfEmu4Bank::zone(1, 0, 60), UsfEmu4Bank::zone(2, 61, 127)}}});
    b4.preset("E-mu System", 0, 0, {});
    UsfEmu3Preset q = p;
    q.voices[0][2] = 0x40;
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> banks = {
        {"eiii", usfEmu3Bank("EMULATOR THREE", {p}, {mono, stereo})},
        {"eiv", b4.b},
        {"larger_bank", usfEmu3Bank("EIIIX BANK", {q}, std::vector<UsfEmuSample>(3, mono))},
    };
    for (const auto& [name, bank] : banks) {
        UsfEmuWriter e;
        e.bankAreaBlock = 30;
        int32_t f = e.folder("FACTORY");
        e.bankEntry(f, "BANK", 1);
        e.bank(1, bank);
        std::vector<uint8_t> image = e.image();
        corpusWrite(emu, name, image);
        if (name == "larger_bank")
            continue;
        corpusWrite(emu, name + "_cut_bank", std::vector<uint8_t>(image.begin(), image.end() - std::ptrdiff_t(bank.size() / 2)));
        corpusWrite(emu, name + "_cut_30", std::vector<uint8_t>(image.begin(), image.end() - 30));
=======
// The fuzz input of an image: its size, then its non-zero 256-byte pieces
// as {offset, length, bytes}; size overrides the size written (a cut image).
std::vector<uint8_t> usfCorpusEncode(const std::vector<uint8_t>& image, size_t size)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v);
        u16(v >> 16);
    };
    u32(uint32_t(size));
    const size_t piece = 256;
    size_t at = 0;
    while (at < image.size()) {
        size_t end = std::min(at + piece, image.size());
        bool zero = std::all_of(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(end),
                                [](uint8_t b) { return b == 0; });
        if (zero) {
            at = end;
            continue;
        }
        size_t start = at;
        while (end < image.size() && end - start + piece <= 65535 &&
               !std::all_of(image.begin() + std::ptrdiff_t(end),
                            image.begin() + std::ptrdiff_t(std::min(end + piece, image.size())),
                            [](uint8_t b) { return b == 0; }))
            end = std::min(end + piece, image.size());
        if (start < size) {
            u32(uint32_t(start));
            u16(uint32_t(end - start));
            out.insert(out.end(), image.begin() + std::ptrdiff_t(start), image.begin() + std::ptrdiff_t(end));
        }
        at = end;
    }
    return out;
}

std::vector<uint8_t> usfCorpusDecode(const std::vector<uint8_t>& input)
{
    auto get = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(input[at + size_t(i)]) << (8 * i);
        return v;
    };
    std::vector<uint8_t> image(get(0, 4), 0);
    for (size_t at = 4; at + 6 <= input.size();) {
        uint32_t offset = get(at, 4);
        uint32_t length = get(at + 4, 2);
        at += 6;
        for (uint32_t i = 0; i < length && offset + i < image.size(); ++i)
            image[offset + i] = input[at + i];
        at += length;
    }
    return image;
}

std::vector<int16_t> usfCorpusRamp(size_t count)
{
    // Sound only at the start and at each 4096th frame, to keep the inputs small.
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = i < 200 || i % 4096 < 8 ? int16_t(i * 31 + 1) : 0;
    return v;
}

std::vector<uint8_t> usfCorpusAkaiPiano(uint16_t type)
{
    AkaiDiskWriter w;
    w.addPartition(30);
    int32_t vol = w.addVolume(0, "PIANOS", type);
    int32_t record = w.recordSize(vol);
    AkaiDiskWriter::SampleHeader h;
    h.end = 5000;
    h.loops = 1;
    h.hold = 1;
    h.loopPoint = 3000;
    h.loopLength = 1000;
    w.addFile(vol, "PIANO-L", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, usfCorpusRamp(5000)));
    w.addFile(vol, "PIANO-R", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, usfCorpusRamp(5000)));
    h.end = 300;
    w.addFile(vol, "KICK", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, usfCorpusRamp(300)));
    AkaiDiskWriter::Program p = AkaiDiskWriter::program(record, "GRAND", 2);
    p.header[84] = 1;
    p.header[41] = 1;
    AkaiDiskWriter::setZone(p.keygroups[0], 0, "PIANO-L");
    AkaiDiskWriter::setZone(p.keygroups[0], 1, "PIANO-R");
    p.keygroups[0][7] = 60;
    if (record == 192) {
        p.keygroups[0][151] = 40;
        p.keygroups[0][150] = 1;
    }
    AkaiDiskWriter::setZone(p.keygroups[1], 2, "KICK", 10, 90);
    p.keygroups[1][3] = 60;
    p.keygroups[1][30] = 1;
    w.addFile(vol, "GRAND", AkaiDiskWriter::kProgram, AkaiDiskWriter::programFile(p));
    return w.image;
}

std::vector<uint8_t> usfCorpusAkaiPartitions()
{
    AkaiDiskWriter w;
    for (int32_t i = 0; i < 3; ++i)
        w.addPartition(8);
    w.addVolume(0, "ONE", 1);
    w.addVolume(2, "THREE", 3);
    std::vector<uint8_t> bad = AkaiDiskWriter::encode("BAD");
    bad[1] = 64;
    w.addVolume(2, "", 1, bad);
    return w.image;
}

std::vector<uint8_t> usfCorpusAkaiLoops()
{
    AkaiDiskWriter w;
    w.addPartition(10);
    int32_t vol = w.addVolume(0, "V", 1);
    AkaiDiskWriter::SampleHeader h;
    h.end = 0x7FFFFFFF;
    w.addFile(vol, "SELF", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, usfCorpusRamp(6000)));
    w.setLink(0, 6, 6);
    w.addFile(vol, "BACK", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, usfCorpusRamp(6000)));
    w.setLink(0, 8, 7);
    return w.image;
}

std::vector<uint8_t> usfCorpusRolandStudio()
{
    RolandDiskWriter w(24);
    w.volume(0, "STUDIO", {0, 2});
    w.volume(1, "_Orphan_perf", {});
    w.performance(0, "GRAND", {0});
    w.performance(1, "LOOSE", {1});
    w.performance(2, "BOTH", {0, 1});
    std::array<int16_t, 88> keys;
    for (int32_t k = 0; k < 88; ++k)
        keys[size_t(k)] = int16_t(21 + k <= 40 ? 3 : 4);
    w.patch(0, "PIANO", keys, {{3, 100}, {9, 2}, {208, 12}});
    w.patch(1, "BASSES", RolandDiskWriter::keys(4));
    RolandDiskWriter::SampleSlot l, r, b;
    l.sample = 0;
    r.sample = 1;
    b.sample = 2;
    b.pan = 33;
    w.partial(3, "LOW", {l, r, RolandDiskWriter::SampleSlot(), RolandDiskWriter::SampleSlot()}, {{100, 50}});
    w.partial(4, "HIGH", {b, RolandDiskWriter::SampleSlot(), RolandDiskWriter::SampleSlot(), RolandDiskWriter::SampleSlot()});
    RolandDiskWriter::SampleEntry e;
    e.clusters = 3;
    e.loopEnd = 10000;
    w.sample(0, "PIANO L", e);
    e.firstCluster = 10;
    w.sample(1, "PIANO R", e);
    e.clusters = 1;
    e.firstCluster = 20;
    e.rateCode = 3;
    w.sample(2, "BASS", e);
    w.frames({0, 5, 2}, usfCorpusRamp(3 * 4608));
    w.frames({10, 11, 12}, usfCorpusRamp(3 * 4608));
    w.frames({20}, usfCorpusRamp(4608));
    w.finish();
    return w.image;
}

std::vector<uint8_t> usfCorpusRolandFlat()
{
    RolandDiskWriter w(4);
    w.performance(0, "ONE", {0});
    w.patch(0, "P", RolandDiskWriter::keys(0));
    RolandDiskWriter::SampleSlot s;
    s.sample = 0;
    w.partial(0, "Q", {s, s, RolandDiskWriter::SampleSlot(), RolandDiskWriter::SampleSlot()});
    RolandDiskWriter::SampleEntry e;
    e.clusters = 40;
    e.firstCluster = 1;
    w.sample(0, "LOOP", e);
    w.link(1, 2);
    w.link(2, 1);
    w.sample(1, "LOOP", e);
    w.sample(2, "LOOP", e);
    w.finish();
    for (int32_t i = 0; i < 5; ++i)
        w.put16(276 + 2 * i, 0xFFFF);
    return w.image;
}

TEST(UsfDiskCorpus, InputsDecodeToTheirImages)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
    std::vector<uint8_t> s1000 = usfCorpusAkaiPiano(1);
    std::vector<uint8_t> studio = usfCorpusRolandStudio();
    struct Out
    {
        const char* folder;
        const char* name;
        std::vector<uint8_t> image;
        size_t size;
    };
    std::vector<Out> outs = {
        {"usf_s13", "s1000_piano", s1000, s1000.size()},
        {"usf_s13", "s1000_piano_cut_in_directory", s1000, 3 * 8192 + 100},
        {"usf_s13", "s1000_piano_cut_in_samples", s1000, 6 * 8192 + 100},
        {"usf_s13", "s1000_piano_cut_in_header", s1000, 1000},
        {"usf_s13", "s3000_piano", usfCorpusAkaiPiano(3), usfCorpusAkaiPiano(3).size()},
        {"usf_s13", "partitions_bad_names", usfCorpusAkaiPartitions(), usfCorpusAkaiPartitions().size()},
        {"usf_s13", "looping_chains", usfCorpusAkaiLoops(), usfCorpusAkaiLoops().size()},
        {"usf_rd7", "studio", studio, studio.size()},
        {"usf_rd7", "studio_cut_in_samples", studio, size_t(RolandDiskWriter::kSamples + 68)},
        {"usf_rd7", "studio_cut_in_data", studio, size_t(RolandDiskWriter::kData + 3 * 9216)},
        {"usf_rd7", "studio_cut_in_header", studio, 1000},
        {"usf_rd7", "flat_looping_counts_past_areas", usfCorpusRolandFlat(), usfCorpusRolandFlat().size()},
    };
    const char* target = std::getenv("USF_WRITE_DISK_CORPUS");
    for (const Out& o : outs) {
        std::vector<uint8_t> input = usfCorpusEncode(o.image, o.size);
        std::vector<uint8_t> back = usfCorpusDecode(input);
        std::vector<uint8_t> expected(o.image.begin(), o.image.begin() + std::ptrdiff_t(std::min(o.size, o.image.size())));
        EXPECT_EQ(back, expected) << o.name;
        EXPECT_LT(input.size(), 200000u) << o.name;
        if (target != nullptr) {
            std::ofstream file(std::string(target) + "/" + o.folder + "/" + o.name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        }
>>>>>>> akai
    }
}

} // namespace
