#pragma once
// Writes Roland S-7xx disk images for the tests: the "S770" mark, the five
// counts, the cluster table, the six directories and sample data in
// clusters. Values are little-endian; entries are placed at the slots the
// tests name, and the counts are the entries in use.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct RolandDiskWriter
{
    static constexpr int64_t kClusterTable = 0x80800;
    static constexpr int64_t kParams = 0xCD800;
    static constexpr int64_t kVolumes = 0x10D800;
    static constexpr int64_t kPerformances = 0x115800;
    static constexpr int64_t kPatches = 0x155800;
    static constexpr int64_t kPartials = 0x1D5800;
    static constexpr int64_t kSamples = 0x255800;
    static constexpr int64_t kData = 0x2B1000;
    static constexpr int32_t kCluster = 9216;
    static constexpr int32_t kClusterFrames = 4608;

    std::vector<uint8_t> image;
    int32_t counts[5] = {};
    int32_t paramEntries = 0;

    explicit RolandDiskWriter(int32_t clusters = 16)
    {
        image.assign(size_t(kData + int64_t(clusters) * kCluster), 0);
        std::memcpy(image.data() + 4, "S770", 4);
        std::memcpy(image.data() + 256, "TEST DISK", 9);
    }

    void put8(int64_t at, uint32_t v) { image.at(size_t(at)) = uint8_t(v); }
    void put16(int64_t at, uint32_t v)
    {
        put8(at, v);
        put8(at + 1, v >> 8);
    }
    void put24(int64_t at, uint32_t v)
    {
        put16(at, v);
        put8(at + 2, v >> 16);
    }
    void name(int64_t at, const std::string& text)
    {
        for (size_t i = 0; i < 16; ++i)
            put8(at + int64_t(i), i < text.size() ? uint8_t(text[i]) : 0);
    }
    // Writes the counts; call after the last entry.
    void finish()
    {
        for (int32_t i = 0; i < 5; ++i)
            put16(276 + 2 * i, uint32_t(counts[i]));
    }

    void volume(int32_t slot, const std::string& text, const std::vector<int16_t>& performances)
    {
        int64_t at = kVolumes + int64_t(slot) * 256;
        name(at, text);
        for (int32_t i = 0; i < 64; ++i)
            put16(at + 32 + 2 * i, uint16_t(i < int32_t(performances.size()) ? performances[size_t(i)] : -1));
        ++counts[0];
    }

    void performance(int32_t slot, const std::string& text, const std::vector<int16_t>& patches)
    {
        int64_t at = kPerformances + int64_t(slot) * 512;
        name(at, text);
        for (int32_t i = 0; i < 32; ++i)
            put16(at + 256 + 2 * i, uint16_t(i < int32_t(patches.size()) ? patches[size_t(i)] : -1));
        ++counts[1];
    }

    // partials: one slot per key from 21 to 108 (-1 none). params: P bytes
    // set by index.
    void patch(int32_t slot, const std::string& text, const std::array<int16_t, 88>& partials,
               const std::vector<std::pair<int32_t, int8_t>>& params = {})
    {
        int64_t at = kPatches + int64_t(slot) * 512;
        name(at, text);
        for (const auto& [index, value] : params)
            put8(at + 16 + index, uint8_t(value));
        for (int32_t k = 0; k < 88; ++k)
            put16(at + 256 + 2 * k, uint16_t(partials[size_t(k)]));
        ++counts[2];
    }

    static std::array<int16_t, 88> keys(int16_t partial)
    {
        std::array<int16_t, 88> k;
        k.fill(partial);
        return k;
    }

    struct SampleSlot
    {
        int16_t sample = -1;
        int8_t keyTracking = 8;
        uint8_t level = 127;
        int8_t pan = 0;
        int8_t semitones = 0;
        int8_t cents = 0;
        uint8_t velLow = 0;
        uint8_t velHigh = 127;
    };

    // Q bytes: the name, four sample slots, then any byte set by index.
    void partial(int32_t slot, const std::string& text, const std::array<SampleSlot, 4>& slots,
                 const std::vector<std::pair<int32_t, uint8_t>>& q = {})
    {
        int64_t at = kPartials + int64_t(slot) * 128;
        name(at, text);
        for (int32_t t = 0; t < 4; ++t) {
            const SampleSlot& s = slots[size_t(t)];
            int64_t b = at + 16 * t;
            put16(b + 16, uint16_t(s.sample));
            put8(b + 18, uint8_t(s.keyTracking));
            put8(b + 19, s.level);
            put8(b + 20, uint8_t(s.pan));
            put8(b + 21, uint8_t(s.semitones));
            put8(b + 22, uint8_t(s.cents));
            put8(b + 23, s.velLow);
            put8(b + 25, s.velHigh);
        }
        put8(at + 30, 127);
        for (const auto& [index, value] : q)
            put8(at + index, value);
        ++counts[3];
    }

    struct SampleEntry
    {
        uint32_t start = 0;
        uint32_t loopStart = 0;
        uint32_t loopEnd = 0;
        uint8_t loopMode = 0;
        uint16_t clusters = 1;
        uint8_t rateCode = 1;
        uint8_t rootKey = 60;
        uint16_t firstCluster = 0;
    };

    // A sample entry at its slot and its parameter entry in the next free
    // parameter slot (the reader pairs them by order).
    void sample(int32_t slot, const std::string& text, const SampleEntry& e)
    {
        int64_t at = kSamples + int64_t(slot) * 48;
        name(at, text);
        put24(at + 17, e.start);
        put24(at + 21, e.loopStart);
        put24(at + 25, e.loopEnd);
        put8(at + 36, e.loopMode);
        put16(at + 42, e.clusters);
        put8(at + 44, e.rateCode);
        put8(at + 45, e.rootKey);
        int64_t p = kParams + int64_t(paramEntries++) * 32;
        name(p, text);
        put16(p + 28, e.firstCluster);
        ++counts[4];
    }

    void link(int32_t cluster, uint16_t next) { put16(kClusterTable + 2 * cluster, next); }

    // Frames written cluster after cluster along chain, which is linked.
    void frames(const std::vector<int32_t>& chain, const std::vector<int16_t>& values)
    {
        for (size_t i = 0; i < chain.size(); ++i) {
            link(chain[i], uint16_t(i + 1 < chain.size() ? chain[i + 1] : 0xFFFF));
            for (int32_t f = 0; f < kClusterFrames; ++f) {
                size_t v = i * kClusterFrames + size_t(f);
                if (v < values.size())
                    put16(kData + int64_t(chain[i]) * kCluster + 2 * f, uint16_t(values[v]));
            }
        }
    }
};
