/*
 * Turns an Sf2File description into the bytes of a whole file, from the inside out: small helpers
 * append little-endian numbers, sf2Chunk and sf2List wrap finished bodies with their sizes, and
 * sf2Bytes joins the lists. Presets and instruments go through the same sf2Tables, whose records
 * point into the next table by running index. Generator amounts, sample positions and links are
 * written as given, so keeping them consistent is up to the caller.
 */
#pragma once
// Writes small SoundFont 2 files for the tests: presets over instruments over
// samples, each a list of zones of generators, and one sample pool.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sf2writer {

struct Sf2Gen
{
    uint16_t op;
    uint16_t amount;
};
using Sf2Zone = std::vector<Sf2Gen>;
// Serves presets and instruments alike; preset and bank reach the file for presets only.
struct Sf2Named
{
    std::string name;
    std::vector<Sf2Zone> zones;
    // A preset's header numbers: its position in the file unless given.
    int32_t preset = -1;
    uint16_t bank = 0;
};
struct Sf2Header
{
    std::string name;
    uint32_t start, end, loopStart, loopEnd;
    uint16_t link, type;
};
struct Sf2File
{
    uint16_t major = 2;
    uint16_t minor = 1;
    std::vector<Sf2Named> presets;
    std::vector<Sf2Named> instruments;
    std::vector<Sf2Header> samples;
    uint32_t frames = 64;
    // The pool holds a sine of period 100 frames at about half scale rather
    // than the ramp 0, 3, 6, ... (which a reader's frame checks can follow).
    bool sinePool = false;
};

inline uint16_t sf2Range(int low, int high)
{
    // The low end goes into the low byte: 36 to 60 gives 36 + 60 * 256 = 15396. Both ends must lie
    // in 0 to 255.
    return static_cast<uint16_t>(low | (high << 8));
}

inline void sf2Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void sf2Put32(std::string& s, uint32_t v)
{
    sf2Put16(s, v & 0xFFFF);
    sf2Put16(s, v >> 16);
}

inline void sf2Name(std::string& s, const std::string& name)
{
    std::string n = name;
    // The field is always 20 bytes: longer names are cut, shorter ones filled with zeros.
    n.resize(20, '\0');
    s += n;
}

inline std::string sf2Chunk(const char* id, const std::string& body)
{
    // id must have four characters. No pad byte is added; the bodies sf2Bytes builds all have an
    // even length.
    std::string s(id, 4);
    sf2Put32(s, static_cast<uint32_t>(body.size()));
    return s + body;
}

inline std::string sf2List(const char* type, const std::string& body)
{
    return sf2Chunk("LIST", std::string(type, 4) + body);
}

// Headers, bags and generators of presets or instruments.
inline void sf2Tables(const std::vector<Sf2Named>& items, bool presets, std::string& hdr, std::string& bag,
    std::string& gen)
{
    uint32_t bags = 0;
    uint32_t gens = 0;
    // One turn more than there are items writes the closing record. An item stores the bag count
    // before its own zones are added, so its zones end where the next record's index begins: two
    // zones, then one, give 0, 2 and 3. The counters start at 0, so the output strings must come
    // in empty.
    for (size_t i = 0; i <= items.size(); ++i) {
        sf2Name(hdr, i < items.size() ? items[i].name : (presets ? "EOP" : "EOI"));
        if (presets) {
            const bool given = i < items.size() && items[i].preset >= 0;
            sf2Put16(hdr, given ? uint32_t(items[i].preset) : static_cast<uint32_t>(i));
            sf2Put16(hdr, i < items.size() ? items[i].bank : 0);
        }
        sf2Put16(hdr, bags);
        if (presets) {
            sf2Put32(hdr, 0);
            sf2Put32(hdr, 0);
            sf2Put32(hdr, 0);
        }
        if (i == items.size())
            break;
        for (const Sf2Zone& z : items[i].zones) {
            sf2Put16(bag, gens);
            sf2Put16(bag, 0);
            ++bags;
            for (const Sf2Gen& g : z) {
                sf2Put16(gen, g.op);
                sf2Put16(gen, g.amount);
                ++gens;
            }
        }
    }
    // Ends the last zone's generator range, as the next bag does for the others.
    sf2Put16(bag, gens);
    sf2Put16(bag, 0);
    sf2Put32(gen, 0);
}

inline std::string sf2Bytes(const Sf2File& f)
{
    std::string ifil;
    sf2Put16(ifil, f.major);
    sf2Put16(ifil, f.minor);
    std::string info = sf2List("INFO", sf2Chunk("ifil", ifil));
    std::string pool;
    // The ramp climbs as signed 16-bit values up to frame 10922; at 10923 it reaches 32769, which
    // reads as negative.
    for (uint32_t i = 0; i < f.frames; ++i) {
        if (f.sinePool)
            sf2Put16(pool, uint16_t(int16_t(std::lrint(16000.0 * std::sin(6.283185307179586 * double(i) / 100.0)))));
        else
            sf2Put16(pool, i * 3);
    }
    std::string sdta = sf2List("sdta", sf2Chunk("smpl", pool));
    // Both modulator tables are this one zero record, which fits the modulator index of 0 in the
    // bags.
    std::string phdr, pbag, pgen, inst, ibag, igen, shdr, mod(10, '\0');
    sf2Tables(f.presets, true, phdr, pbag, pgen);
    sf2Tables(f.instruments, false, inst, ibag, igen);
    for (size_t i = 0; i <= f.samples.size(); ++i) {
        Sf2Header h = i < f.samples.size() ? f.samples[i] : Sf2Header { "EOS", 0, 0, 0, 0, 0, 0 };
        sf2Name(shdr, h.name);
        sf2Put32(shdr, h.start);
        sf2Put32(shdr, h.end);
        sf2Put32(shdr, h.loopStart);
        sf2Put32(shdr, h.loopEnd);
        sf2Put32(shdr, 44100);
        shdr += static_cast<char>(60);
        shdr += static_cast<char>(0);
        sf2Put16(shdr, h.link);
        sf2Put16(shdr, h.type);
    }
    std::string pdta = sf2List("pdta",
        sf2Chunk("phdr", phdr) + sf2Chunk("pbag", pbag) + sf2Chunk("pmod", mod) + sf2Chunk("pgen", pgen)
            + sf2Chunk("inst", inst) + sf2Chunk("ibag", ibag) + sf2Chunk("imod", mod) + sf2Chunk("igen", igen)
            + sf2Chunk("shdr", shdr));
    return sf2Chunk("RIFF", "sfbk" + info + sdta + pdta);
}

} // namespace sf2writer
