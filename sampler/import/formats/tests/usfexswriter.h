#pragma once
// Writes small EXS24 instrument files for the tests, in either byte order:
// zones, groups (with their condition and dimension bytes), sample
// references and parameter lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace exswriter {

// An EXS file written by the tests, in either byte order.
struct ExsWriter
{
    bool big = false;
    std::vector<uint8_t> b;

    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v)
    {
        if (big) {
            u8(v >> 8);
            u8(v);
        } else {
            u8(v);
            u8(v >> 8);
        }
    }
    void u32(uint32_t v)
    {
        if (big) {
            u16(v >> 16);
            u16(v);
        } else {
            u16(v);
            u16(v >> 16);
        }
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    void text(const std::string& t, size_t field)
    {
        std::string s = t.substr(0, field);
        b.insert(b.end(), s.begin(), s.end());
        zeros(field - s.size());
    }
    // The 84-byte head: the first byte of the file tells the byte order, so
    // a big-endian signature starts with 0.
    void head(uint32_t size, uint32_t flags, const std::string& name, uint32_t magic = 0x534F4254)
    {
        u32(0x00000101);
        u32(size);
        u32(0);
        u32(flags);
        u32(magic);
        text(name, 64);
    }
};

struct ExsZone
{
    std::string name;
    uint8_t options = 8;
    uint8_t root = 60;
    uint8_t keyLow = 0, keyHigh = 127, velLow = 1, velHigh = 100;
    uint32_t loopStart = 0, loopEnd = 0;
    uint8_t loopOptions = 0;
    int32_t group = 0;
    int32_t sample = 0;
    uint32_t flags = 0;
};
struct ExsGroup
{
    std::string name;
    uint32_t size = 96;
    uint8_t keyLow = 0, keyHigh = 127;
    uint8_t releaseTrigger = 0;
    uint32_t flags = 0;
    // The first condition byte: 1 the key switch on C1, 3 a controller range
    // (dimension type, low, high).
    uint8_t condition = 1;
    uint8_t dimType = 0, dimLow = 0, dimHigh = 0;
};
struct ExsParam
{
    uint8_t id;
    int16_t value;
};
struct ExsInstrument
{
    std::vector<ExsZone> zones;
    std::vector<ExsGroup> groups;
    std::vector<std::pair<std::string, std::string>> samples; // file name, colon folder
    std::vector<std::vector<ExsParam>> params;
};

inline std::vector<uint8_t> exsFile(const ExsInstrument& in, bool big)
{
    ExsWriter w;
    w.big = big;
    w.head(20, 0, "Instrument");
    w.u32(0);
    w.u32(uint32_t(in.zones.size()));
    w.u32(uint32_t(in.groups.size()));
    w.u32(uint32_t(in.samples.size()));
    w.u32(uint32_t(in.params.size()));
    for (const auto& z : in.zones) {
        // A size of 0x160 keeps its low byte 0x60 = 96: the format uses no more.
        w.head(0x160, z.flags, z.name);
        size_t start = w.b.size();
        w.u8(z.options);
        w.u8(z.root);
        w.u8(uint8_t(int8_t(-5)));
        w.u8(uint8_t(int8_t(50)));
        w.u8(uint8_t(int8_t(-6)));
        w.u8(0);
        w.u8(z.keyLow);
        w.u8(z.keyHigh);
        w.u8(0);
        w.u8(z.velLow);
        w.u8(z.velHigh);
        w.u8(0);
        w.u32(0);
        w.u32(0);
        w.u32(z.loopStart);
        w.u32(z.loopEnd);
        w.u32(0);
        w.u8(0);
        w.u8(z.loopOptions);
        w.zeros(46);
        w.u8(uint8_t(int8_t(2)));
        w.u8(0);
        w.zeros(6);
        w.u32(uint32_t(z.group));
        w.u32(uint32_t(z.sample));
        EXPECT_EQ(w.b.size() - start, 96u);
    }
    for (const auto& g : in.groups) {
        w.head(g.size, g.flags, g.name);
        size_t start = w.b.size();
        w.u8(uint8_t(int8_t(-6)));
        w.u8(0);
        w.u8(4);
        w.u8(0);
        w.u8(0);
        w.u8(10);
        w.u8(120);
        w.zeros(4 + 30 + 3 + 12);
        w.u32(100);
        w.u32(0);
        w.u32(0);
        w.u32(500);
        w.u8(0);
        w.u8(g.releaseTrigger);
        w.u8(0);
        w.u8(36);
        w.zeros(8);
        w.u8(g.condition);
        w.u8(g.dimType);
        w.u8(g.dimLow);
        w.u8(g.dimHigh);
        w.u8(g.keyLow);
        w.u8(g.keyHigh);
        w.zeros(6);
        EXPECT_EQ(w.b.size() - start, 96u);
        w.zeros(g.size - 96 * (g.size >= 96));
        if (g.size < 96)
            w.b.resize(start + g.size);
    }
    for (const auto& [file, colon] : in.samples) {
        w.head(0, 0, file);
        w.zeros(28);
        w.u32(0x57415645);
        w.zeros(48);
        w.text(colon, 256);
    }
    for (const auto& list : in.params) {
        w.head(0, 0, "params");
        w.u32(uint32_t(list.size()));
        for (const auto& p : list)
            w.u8(p.id);
        for (const auto& p : list)
            w.u16(uint16_t(p.value));
    }
    return w.b;
}

} // namespace exswriter
