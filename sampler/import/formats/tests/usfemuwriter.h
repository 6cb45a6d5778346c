#pragma once
// Writes small E-mu disk images for the tests: the "EMU3" mark, the disk
// header, a directory of folders, each folder's list of bank entries, and
// banks in 64 KB slots (bank size code 1 unless changed). EIII banks (and the
// larger variant) and EIV "FORM" banks are built from presets and samples.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct UsfEmuWriter
{
    uint8_t bankSizeCode = 1;
    int32_t directoryBlock = 2;
    int32_t directoryBlocks = 1;
    // Past the disk signature's words at 200000.
    int32_t bankAreaBlock = 500;

    struct Folder
    {
        std::string name;
        uint16_t type;
        int32_t block;
        std::vector<uint8_t> list;
    };
    std::vector<Folder> folders;
    std::vector<std::vector<uint8_t>> extraDirectory;
    std::map<int32_t, std::vector<uint8_t>> slots;

    static void name16(std::vector<uint8_t>& v, size_t at, const std::string& name)
    {
        for (size_t i = 0; i < 16; ++i)
            v[at + i] = i < name.size() ? uint8_t(name[i]) : ' ';
    }
    static void le16(std::vector<uint8_t>& v, size_t at, uint32_t x)
    {
        v[at] = uint8_t(x);
        v[at + 1] = uint8_t(x >> 8);
    }
    static void le32(std::vector<uint8_t>& v, size_t at, uint32_t x)
    {
        le16(v, at, x);
        le16(v, at + 2, x >> 16);
    }

    int32_t slotBytes() const { return 65536 << (bankSizeCode >= 1 && bankSizeCode <= 9 ? bankSizeCode - 1 : 3); }

    // A folder whose entry list takes sixteen blocks of its own.
    int32_t folder(const std::string& name, uint16_t type = 0x8000)
    {
        folders.push_back({name, type, 10 + 16 * int32_t(folders.size()), {}});
        return int32_t(folders.size()) - 1;
    }

    void bankEntry(int32_t f, const std::string& name, uint16_t slot, uint8_t flags = 0x80, uint8_t marker = 0)
    {
        std::vector<uint8_t> e(32, 0);
        name16(e, 0, name);
        e[17] = marker;
        le16(e, 18, slot);
        e[26] = flags;
        folders[size_t(f)].list.insert(folders[size_t(f)].list.end(), e.begin(), e.end());
    }

    void bank(int32_t slot, const std::vector<uint8_t>& bytes) { slots[slot] = bytes; }

    std::vector<uint8_t> image() const
    {
        // The disk ends with its last bank's bytes.
        size_t size = size_t(bankAreaBlock) * 512;
        for (const auto& [slot, bytes] : slots)
            size = std::max(size, size_t(bankAreaBlock) * 512 + size_t(slot - 1) * size_t(slotBytes()) + bytes.size());
        std::vector<uint8_t> b(size, 0);
        std::memcpy(b.data(), "EMU3", 4);
        le32(b, 8, uint32_t(directoryBlock));
        le32(b, 12, uint32_t(directoryBlocks));
        le32(b, 32, uint32_t(bankAreaBlock));
        b[40] = bankSizeCode;
        size_t at = size_t(directoryBlock) * 512;
        for (const auto& f : folders) {
            std::vector<uint8_t> e(32, 0);
            name16(e, 0, f.name);
            le16(e, 16, f.type);
            le16(e, 18, uint32_t(f.block));
            std::copy(e.begin(), e.end(), b.begin() + std::ptrdiff_t(at));
            at += 32;
            std::copy(f.list.begin(), f.list.end(), b.begin() + std::ptrdiff_t(size_t(f.block) * 512));
        }
        for (const auto& e : extraDirectory) {
            std::copy(e.begin(), e.end(), b.begin() + std::ptrdiff_t(at));
            at += 32;
        }
        for (const auto& [slot, bytes] : slots) {
            size_t from = size_t(bankAreaBlock) * 512 + size_t(slot - 1) * size_t(slotBytes());
            std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(from));
        }
        return b;
    }
};

// One sample of a bank: its frames (both channels for a stereo one) and the
// header fields a test may change.
struct UsfEmuSample
{
    std::string name;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    // Channel mode in flag bits 5-6: 3 stereo, 2 right only.
    uint32_t mode = 0;
    bool loop = false;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    uint16_t rate = 44100;

    // Name and header (byte positions from the name's start), then the data;
    // big-endian fields for EIV banks.
    std::vector<uint8_t> entry(bool bigEndian) const
    {
        std::vector<uint8_t> e(84, 0);
        UsfEmuWriter::name16(e, 0, name);
        auto put32 = [&](size_t at, uint32_t x) {
            for (int i = 0; i < 4; ++i)
                e[at + size_t(i)] = uint8_t(x >> (bigEndian ? 24 - 8 * i : 8 * i));
        };
        auto put16 = [&](size_t at, uint32_t x) {
            e[at] = uint8_t(bigEndian ? x >> 8 : x);
            e[at + 1] = uint8_t(bigEndian ? x : x >> 8);
        };
        const uint32_t l = 84;
        const uint32_t r = l + 2 * uint32_t(left.size());
        const uint32_t lEnd = l + 2 * uint32_t(left.size());
        const uint32_t rEnd = r + 2 * uint32_t(right.size());
        // A right-only sample keeps its data in the right channel's fields.
        bool rightOnly = mode == 2;
        put32(16 + 4, rightOnly ? 0 : l);
        put32(16 + 8, rightOnly ? l : r);
        put32(16 + 12, rightOnly ? 0 : lEnd);
        put32(16 + 16, rightOnly ? lEnd : rEnd);
        put32(16 + 20, rightOnly ? 0 : l + 2 * uint32_t(loopStart));
        put32(16 + 24, rightOnly ? l + 2 * uint32_t(loopStart) : r + 2 * uint32_t(loopStart));
        put32(16 + 28, rightOnly ? 0 : l + 2 * uint32_t(loopEnd));
        put32(16 + 32, rightOnly ? l + 2 * uint32_t(loopEnd) : r + 2 * uint32_t(loopEnd));
        put16(16 + 36, rate);
        put16(16 + 42, (mode << 5) | (loop ? 1 : 0));
        // Sample words are little-endian in both kinds of bank.
        for (const auto* channel : {&left, &right}) {
            for (int16_t f : *channel) {
                e.push_back(uint8_t(f));
                e.push_back(uint8_t(uint16_t(f) >> 8));
            }
        }
        return e;
    }
};

// An EIII preset: name, bend, split, key map, zone table and voice records.
struct UsfEmu3Preset
{
    std::string name;
    uint8_t bend43 = 0;
    uint8_t bend44 = 2;
    uint8_t split = 0;
    uint8_t keymap[88] = {};
    std::vector<std::vector<uint8_t>> zones;
    std::vector<std::vector<uint8_t>> voices;

    static std::vector<uint8_t> voice(uint8_t sample, uint8_t root = 60)
    {
        std::vector<uint8_t> v(48, 0);
        v[0] = uint8_t(root - 21);
        v[1] = sample;
        v[40] = 127;
        v[44] = 63;
        return v;
    }

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> p(142, 0);
        UsfEmuWriter::name16(p, 0, name);
        p[43] = bend43;
        p[44] = bend44;
        p[50] = split;
        p[53] = uint8_t(zones.size());
        std::memcpy(&p[54], keymap, 88);
        for (const auto& z : zones)
            p.insert(p.end(), z.begin(), z.end());
        for (const auto& v : voices)
            p.insert(p.end(), v.begin(), v.end());
        return p;
    }
};

// An EIII bank ("EMULATOR THREE", or the larger layout under another header).
inline std::vector<uint8_t> usfEmu3Bank(const std::string& header, const std::vector<UsfEmu3Preset>& presets,
                                        const std::vector<UsfEmuSample>& samples)
{
    const bool three = header == "EMULATOR THREE";
    const int32_t presetCount = three ? 100 : 256;
    const size_t presetBase = three ? 1866 : 11122;
    std::vector<uint8_t> b(presetBase, 0);
    for (size_t i = 0; i < 16; ++i)
        b[i] = i < header.size() ? uint8_t(header[i]) : ' ';
    // EIII offsets are stored from an arbitrary first value.
    const uint32_t first = three ? 5000 : 0;
    std::vector<uint32_t> offsets;
    for (const auto& p : presets) {
        offsets.push_back(uint32_t(b.size() - presetBase));
        std::vector<uint8_t> bytes = p.bytes();
        b.insert(b.end(), bytes.begin(), bytes.end());
    }
    const auto end = uint32_t(b.size() - presetBase);
    for (int32_t p = 0; p <= presetCount; ++p)
        UsfEmuWriter::le32(b, size_t(three ? 108 : 6090) + 4 * size_t(p),
                           first + (size_t(p) < offsets.size() ? offsets[size_t(p)] : end));
    b.push_back(0);
    for (size_t j = 0; j < samples.size(); ++j) {
        const uint32_t offset = uint32_t(b.size() - presetBase - end - 1) + 0x400000;
        UsfEmuWriter::le32(b, size_t(three ? 516 : 7122) + 4 * j, offset);
        std::vector<uint8_t> e = samples[j].entry(false);
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// An EIV bank of chunks.
struct UsfEmu4Bank
{
    std::vector<uint8_t> b = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'E', '4', 'B', '0'};

    void chunk(const char* id, const std::vector<uint8_t>& data, int64_t size = -1)
    {
        b.insert(b.end(), id, id + 4);
        auto n = uint32_t(size >= 0 ? size : int64_t(data.size()));
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(n >> (24 - 8 * i)));
        b.insert(b.end(), data.begin(), data.end());
    }

    // A preset of voices, each a 284-byte record followed by its zones.
    void preset(const std::string& name, int8_t coarse, int8_t volume,
                const std::vector<std::pair<std::vector<uint8_t>, std::vector<std::vector<uint8_t>>>>& voices)
    {
        std::vector<uint8_t> d(84, 0);
        UsfEmuWriter::name16(d, 2, name);
        d[21] = uint8_t(voices.size());
        d[26] = uint8_t(coarse);
        d[27] = uint8_t(volume);
        for (const auto& [v, zones] : voices) {
            d.insert(d.end(), v.begin(), v.end());
            for (const auto& z : zones)
                d.insert(d.end(), z.begin(), z.end());
        }
        chunk("E4P1", d);
    }

    void sample(uint16_t number, const UsfEmuSample& s)
    {
        std::vector<uint8_t> d = {uint8_t(number >> 8), uint8_t(number)};
        std::vector<uint8_t> e = s.entry(true);
        d.insert(d.end(), e.begin(), e.end());
        chunk("E3S1", d);
    }

    static std::vector<uint8_t> voice(uint8_t zones)
    {
        std::vector<uint8_t> v(284, 0);
        v[2] = zones;
        v[15] = 127;
        v[19] = 127;
        return v;
    }

    static std::vector<uint8_t> zone(uint16_t sample, uint8_t low, uint8_t high, uint8_t root = 60)
    {
        std::vector<uint8_t> z(22, 0);
        z[0] = low;
        z[3] = high;
        z[7] = 127;
        z[8] = uint8_t(sample >> 8);
        z[9] = uint8_t(sample);
        z[12] = root;
        return z;
    }
};
