/*
 * Builds a file in memory in two buffers: b grows by one block per object, sampleData by the
 * frames given to samples. Frames are addressed by word within the sample area, so a caller adds
 * them first and puts the returned word into the headers for sampleObject. Keymaps and programs
 * refer to other objects by id alone, and nothing checks that such an id exists. finish joins
 * copies of both buffers, so it comes after everything the file should hold.
 */
#pragma once
// Writes small Kurzweil object files ("PRAM" files) for the tests: sample
// objects with their headers, keymaps and programs made of segments, then
// the sample data area. Everything is big-endian.
#include <cstdint>
#include <string>
#include <vector>

struct UsfKrzHeader
{
    uint8_t rootKey = 60;
    // 0x10: a keymap may use the sample; 0x80: no loop.
    uint8_t flags = 0x10;
    uint16_t pitch = 6000;
    uint32_t start = 0;
    uint32_t loopStart = 0;
    uint32_t end = 99;
    uint32_t period = 22675;
};

struct UsfKrzLayer
{
    uint8_t keyLow = 0;
    uint8_t keyHigh = 127;
    uint8_t velocity = 0;
    uint8_t enabled = 1;
    int8_t transpose = 0;
    uint16_t keymapMain = 0;
    uint16_t keymapAlt = 0;
    int8_t coarse = 0;
    int8_t fine = 0;
    int8_t trackA = 0;
    int8_t trackB = 0;
    bool defaultEnvelope = false;
    // Seven (level, time) pairs; empty for no envelope segment.
    std::vector<uint8_t> envelope;
    bool pan = false;
    uint8_t panByte = 0;
};

struct UsfKrzWriter
{
    std::vector<uint8_t> b;
    std::vector<uint8_t> sampleData;

    UsfKrzWriter()
    {
        b = {'P', 'R', 'A', 'M'};
        b.resize(32, 0);
    }

    // Keeps the low 16 bits and drops the rest, which put32 relies on for its lower half:
    // 0x00012345 goes out as 0x0001, then 0x2345.
    static void put16(std::vector<uint8_t>& v, uint32_t x)
    {
        v.push_back(uint8_t(x >> 8));
        v.push_back(uint8_t(x));
    }
    static void put32(std::vector<uint8_t>& v, uint32_t x)
    {
        put16(v, x >> 16);
        put16(v, x);
    }

    // One object block; the stored size is the block's length negated
    // unless given.
    void object(uint16_t type, uint16_t id, const std::string& name, const std::vector<uint8_t>& content,
                int32_t storedSize = 0, int32_t nameField = -1)
    {
        std::vector<uint8_t> block;
        put32(block, 0);
        // Types 36 to 42 share this byte with the top two bits of a ten-bit id: type 38 with id
        // 300 gives 38 * 4 + 1 = 153, then 44. Any other type takes the whole byte and leaves the
        // id eight bits.
        uint8_t high = type >= 36 && type <= 42 ? uint8_t(type << 2 | (id >> 8 & 3)) : uint8_t(type);
        block.push_back(high);
        block.push_back(uint8_t(id));
        put16(block, 0);
        // The count covers its own two bytes and the name, so "Piano" stores 7. A nameField of
        // zero or more replaces it, even with a number that does not fit the name.
        put16(block, nameField >= 0 ? uint32_t(nameField) : uint32_t(name.size() + 2));
        block.insert(block.end(), name.begin(), name.end());
        block.insert(block.end(), content.begin(), content.end());
        // Zero stands for not given, so a size of zero cannot be asked for. A 57-byte block gets
        // -57, stored as 0xFFFFFFC7.
        int32_t stored = storedSize != 0 ? storedSize : -int32_t(block.size());
        block[0] = uint8_t(uint32_t(stored) >> 24);
        block[1] = uint8_t(uint32_t(stored) >> 16);
        block[2] = uint8_t(uint32_t(stored) >> 8);
        block[3] = uint8_t(stored);
        b.insert(b.end(), block.begin(), block.end());
    }

    // Frames of a channel in the sample data area; answers the word where
    // they begin.
    uint32_t samples(const std::vector<int16_t>& frames)
    {
        // Two bytes to a frame, so after 100 frames the next call answers 100. The word counts
        // from the start of the sample area, not of the file.
        auto at = uint32_t(sampleData.size() / 2);
        for (int16_t f : frames)
            put16(sampleData, uint16_t(f));
        return at;
    }

    static void header(std::vector<uint8_t>& v, const UsfKrzHeader& h)
    {
        v.push_back(h.rootKey);
        v.push_back(h.flags);
        put16(v, 0);
        put16(v, h.pitch);
        put16(v, 0);
        put32(v, h.start);
        put32(v, h.start);
        put32(v, h.loopStart);
        put32(v, h.end);
        put32(v, 0);
        put32(v, h.period);
    }

    // A stereo object's headers come in pairs, left then right.
    void sampleObject(uint16_t id, const std::string& name, const std::vector<UsfKrzHeader>& headers,
                      bool stereo = false)
    {
        std::vector<uint8_t> c;
        put16(c, id);
        // Stores the count less one: a single header gives 0, a stereo pair 1. headers must not be
        // empty, as that would wrap to 0xFFFF.
        put16(c, uint32_t(headers.size() - 1));
        put16(c, 0);
        c.push_back(stereo ? 1 : 0);
        c.insert(c.end(), 5, 0);
        for (const auto& h : headers)
            header(c, h);
        object(38, id, name, c);
    }

    // method: 0x10 tune16, 0x08 tune8, 0x04 volume, 0x02 sample id, 0x01 sub-sample.
    void keymap(uint16_t id, const std::string& name, uint16_t defaultId, uint16_t method, uint16_t last,
                const std::vector<uint16_t>& velocities, const std::vector<uint8_t>& entries)
    {
        std::vector<uint8_t> c;
        put16(c, defaultId);
        put16(c, method);
        put16(c, 0);
        put16(c, 0);
        put16(c, last);
        put16(c, 0);
        // The table has eight words whatever is passed: missing ones are zero, later ones are
        // dropped. Entries therefore begin at content byte 28.
        for (size_t i = 0; i < 8; ++i)
            put16(c, i < velocities.size() ? velocities[i] : 0);
        c.insert(c.end(), entries.begin(), entries.end());
        object(37, id, name, c);
    }

    // Each segment opens with its tag byte, and a layer's segments follow its tag 9 one. They take
    // 16 bytes, except tag 64 with 32, so one plain layer gives 16 + 16 + 32 + 1 = 65 bytes with
    // the closing zero.
    static std::vector<uint8_t> segments(const std::vector<UsfKrzLayer>& layers)
    {
        std::vector<uint8_t> s(16, 0);
        s[0] = 8;
        for (const auto& l : layers) {
            std::vector<uint8_t> seg(16, 0);
            seg[0] = 9;
            seg[4] = l.keyLow;
            seg[5] = l.keyHigh;
            seg[6] = l.velocity;
            seg[7] = l.enabled;
            s.insert(s.end(), seg.begin(), seg.end());
            if (l.defaultEnvelope) {
                std::vector<uint8_t> e(16, 0);
                e[0] = 32;
                e[2] = 1;
                s.insert(s.end(), e.begin(), e.end());
            }
            if (!l.envelope.empty()) {
                std::vector<uint8_t> e(16, 0);
                e[0] = 33;
                // Fourteen bytes fill the segment exactly after its first two; more are dropped
                // and missing ones stay zero.
                for (size_t i = 0; i < 14 && i < l.envelope.size(); ++i)
                    e[2 + i] = l.envelope[i];
                s.insert(s.end(), e.begin(), e.end());
            }
            std::vector<uint8_t> p(32, 0);
            p[0] = 64;
            p[2] = uint8_t(l.transpose);
            p[4] = uint8_t(l.trackA);
            p[8] = uint8_t(l.keymapAlt >> 8);
            p[9] = uint8_t(l.keymapAlt);
            p[12] = uint8_t(l.keymapMain >> 8);
            p[13] = uint8_t(l.keymapMain);
            p[18] = uint8_t(l.coarse);
            p[19] = uint8_t(l.fine);
            p[20] = uint8_t(l.trackB);
            s.insert(s.end(), p.begin(), p.end());
            if (l.pan) {
                std::vector<uint8_t> q(16, 0);
                q[0] = 83;
                q[15] = l.panByte;
                s.insert(s.end(), q.begin(), q.end());
            }
        }
        s.push_back(0);
        return s;
    }

    void program(uint16_t id, const std::string& name, const std::vector<UsfKrzLayer>& layers)
    {
        object(36, id, name, segments(layers));
    }

    // Ends the block list and appends the sample data.
    std::vector<uint8_t> finish()
    {
        std::vector<uint8_t> out = b;
        put32(out, 0);
        // Positions in the sample area count 16-bit words, so it begins on an even byte. The
        // padding has to come before the offset is taken: with no objects, 32 + 4 bytes give 36.
        while (out.size() % 2 != 0)
            out.push_back(0);
        auto offset = uint32_t(out.size());
        out[4] = uint8_t(offset >> 24);
        out[5] = uint8_t(offset >> 16);
        out[6] = uint8_t(offset >> 8);
        out[7] = uint8_t(offset);
        out.insert(out.end(), sampleData.begin(), sampleData.end());
        return out;
    }
};
