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
#include <vector>

namespace {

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
    // The size may be smaller than the image; the decoder allocates this many bytes and so makes
    // the cut.
    u32(uint32_t(size));
    const size_t piece = 256;
    size_t at = 0;
    while (at < image.size()) {
        size_t end = std::min(at + piece, image.size());
        bool zero = std::all_of(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(end),
                                [](uint8_t b) { return b == 0; });
        // Zero pieces need no record, since decoding starts from an image of zeros.
        if (zero) {
            at = end;
            continue;
        }
        size_t start = at;
        // Joins following non-zero pieces into one record. The length field has 16 bits, so a run
        // ends at 255 pieces, 65280 bytes; one more would make 65536.
        while (end < image.size() && end - start + piece <= 65535 &&
               !std::all_of(image.begin() + std::ptrdiff_t(end),
                            image.begin() + std::ptrdiff_t(std::min(end + piece, image.size())),
                            [](uint8_t b) { return b == 0; }))
            end = std::min(end + piece, image.size());
        // A run that starts past the cut is dropped, but one that straddles it is written whole.
        // The piano image cut at 1000 keeps only its first piece, as the next non-zero one starts
        // at 1792: 4 + 6 + 256 = 266 bytes of input.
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
        // Stops at the image's end for a run that straddles the cut; the step after the loop still
        // skips the record's full length, so the next header is found.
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
    // The + 1 makes frame 0 non-zero. Values wrap into 16 bits: frame 4096 gives 126977, stored as
    // -4095.
    for (size_t i = 0; i < count; ++i)
        v[i] = i < 200 || i % 4096 < 8 ? int16_t(i * 31 + 1) : 0;
    return v;
}

// Type 1 gives records of 150 bytes, type 3 of 192. Blocks 3 and 4 hold the directory, 5 to 8 the
// two piano samples, 9 the kick and 10 the program; the cut sizes in the test rely on this layout.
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
    // Only the end changes, so KICK keeps the loop point 3000, beyond its 300 frames.
    h.end = 300;
    w.addFile(vol, "KICK", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, usfCorpusRamp(300)));
    AkaiDiskWriter::Program p = AkaiDiskWriter::program(record, "GRAND", 2);
    p.header[84] = 1;
    p.header[41] = 1;
    AkaiDiskWriter::setZone(p.keygroups[0], 0, "PIANO-L");
    AkaiDiskWriter::setZone(p.keygroups[0], 1, "PIANO-R");
    p.keygroups[0][7] = 60;
    // These two bytes exist only in the longer record; a 150-byte one ends at index 149.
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

// Three partitions of 8 blocks, the middle one without volumes, so a reader has to step over it to
// find the third.
std::vector<uint8_t> usfCorpusAkaiPartitions()
{
    AkaiDiskWriter w;
    for (int32_t i = 0; i < 3; ++i)
        w.addPartition(8);
    w.addVolume(0, "ONE", 1);
    w.addVolume(2, "THREE", 3);
    std::vector<uint8_t> bad = AkaiDiskWriter::encode("BAD");
    // encode yields codes from 0 to 40 only, so 64 is a character no encoded name can hold.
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
    // Far more than the 6000 frames stored, so the header's length does not end reading before the
    // chain loops.
    h.end = 0x7FFFFFFF;
    w.addFile(vol, "SELF", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, usfCorpusRamp(6000)));
    // SELF takes blocks 5 and 6, and 6 now follows itself. The link is set after addFile, which
    // would otherwise overwrite it with the end mark.
    w.setLink(0, 6, 6);
    w.addFile(vol, "BACK", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(150, h, usfCorpusRamp(6000)));
    // BACK takes blocks 7 and 8, so its chain runs 7, 8, 7 and so on.
    w.setLink(0, 8, 7);
    return w.image;
}

std::vector<uint8_t> usfCorpusRolandStudio()
{
    RolandDiskWriter w(24);
    // Performance 1 is listed by no volume, and the second volume lists no performance.
    w.volume(0, "STUDIO", {0, 2});
    w.volume(1, "_Orphan_perf", {});
    w.performance(0, "GRAND", {0});
    w.performance(1, "LOOSE", {1});
    w.performance(2, "BOTH", {0, 1});
    std::array<int16_t, 88> keys;
    // Keys 21 to 40 play partial 3, keys 41 to 108 partial 4.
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
    // One cluster holds 4608 frames, but the loop end stays at 10000 from the entries before.
    e.clusters = 1;
    e.firstCluster = 20;
    e.rateCode = 3;
    w.sample(2, "BASS", e);
    // The chain jumps ahead and then back, so reading clusters in disk order gives the wrong
    // sound; the next chain is contiguous.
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
    // The entry claims 40 clusters on a disk of 4, and clusters 1 and 2 link to each other, so
    // neither the table nor the count stops a reader early.
    e.clusters = 40;
    e.firstCluster = 1;
    w.sample(0, "LOOP", e);
    w.link(1, 2);
    w.link(2, 1);
    w.sample(1, "LOOP", e);
    w.sample(2, "LOOP", e);
    w.finish();
    // Has to follow finish, which would write the true counts over these. 65535 entries reach far
    // past each directory's area.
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
    // The directory cut falls just after the four 24-byte file entries, and the Akai sample cut
    // 100 bytes into the second block of PIANO-L. The Roland sample cut ends 20 bytes into the
    // second 48-byte entry, and the data cut keeps clusters 0 to 2, which loses cluster 5 from the
    // middle of the first chain.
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
        // Guards the sparse encoding: the studio image alone is about 3 MB.
        EXPECT_LT(input.size(), 200000u) << o.name;
        if (target != nullptr) {
            // The stream creates no folders, so one for each fuzzer must already exist under the
            // target. A file of the same name is replaced.
            std::ofstream file(std::string(target) + "/" + o.folder + "/" + o.name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        }
    }
}

} // namespace
