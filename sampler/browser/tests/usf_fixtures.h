#pragma once
// Small SoundFont 2 files and a stand-in importer for the browser's import
// tests (see tests/README.md).
#include "sampler/files/vstpath.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usftest {

struct Sf2Gen
{
    uint16_t op;
    uint16_t amount;
};
using Sf2Zone = std::vector<Sf2Gen>;
struct Sf2Named
{
    std::string name;
    std::vector<Sf2Zone> zones;
};
struct Sf2Header
{
    std::string name;
    uint32_t start, end, loopStart, loopEnd;
    uint16_t link, type;
};
struct Sf2File
{
    std::vector<Sf2Named> presets;
    std::vector<Sf2Named> instruments;
    std::vector<Sf2Header> samples;
    uint32_t frames = 4096;
};

inline void sf2Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void sf2Put32(std::string& s, uint32_t v)
{
    sf2Put16(s, v & 0xFFFF);
    sf2Put16(s, v >> 16);
}

inline void sf2Name(std::string& s, const std::string& name)
{
    std::string n = name;
    n.resize(20, '\0');
    s += n;
}

inline std::string sf2Chunk(const char* id, const std::string& body)
{
    std::string s(id, 4);
    sf2Put32(s, uint32_t(body.size()));
    return s + body;
}

inline std::string sf2List(const char* type, const std::string& body)
{
    return sf2Chunk("LIST", std::string(type, 4) + body);
}

inline void sf2Tables(const std::vector<Sf2Named>& items, bool presets, std::string& hdr, std::string& bag, std::string& gen)
{
    uint32_t bags = 0, gens = 0;
    for (size_t i = 0; i <= items.size(); ++i) {
        sf2Name(hdr, i < items.size() ? items[i].name : (presets ? "EOP" : "EOI"));
        if (presets) {
            sf2Put16(hdr, uint32_t(i));
            sf2Put16(hdr, 0);
        }
        sf2Put16(hdr, bags);
        if (presets) {
            sf2Put32(hdr, 0);
            sf2Put32(hdr, 0);
            sf2Put32(hdr, 0);
        }
        if (i == items.size()) break;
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
    sf2Put16(bag, gens);
    sf2Put16(bag, 0);
    sf2Put32(gen, 0);
}

// The sample pool holds a sine of period 100 frames at about half scale.
inline std::string sf2Bytes(const Sf2File& f)
{
    std::string ifil;
    sf2Put16(ifil, 2);
    sf2Put16(ifil, 1);
    std::string info = sf2List("INFO", sf2Chunk("ifil", ifil));
    std::string pool;
    for (uint32_t i = 0; i < f.frames; ++i)
        sf2Put16(pool, uint16_t(int16_t(std::lrint(16000.0 * std::sin(6.283185307179586 * double(i) / 100.0)))));
    std::string sdta = sf2List("sdta", sf2Chunk("smpl", pool));
    std::string phdr, pbag, pgen, inst, ibag, igen, shdr, mod(10, '\0');
    sf2Tables(f.presets, true, phdr, pbag, pgen);
    sf2Tables(f.instruments, false, inst, ibag, igen);
    for (size_t i = 0; i <= f.samples.size(); ++i) {
        Sf2Header h = i < f.samples.size() ? f.samples[i] : Sf2Header{"EOS", 0, 0, 0, 0, 0, 0};
        sf2Name(shdr, h.name);
        sf2Put32(shdr, h.start);
        sf2Put32(shdr, h.end);
        sf2Put32(shdr, h.loopStart);
        sf2Put32(shdr, h.loopEnd);
        sf2Put32(shdr, 44100);
        shdr += char(60);
        shdr += char(0);
        sf2Put16(shdr, h.link);
        sf2Put16(shdr, h.type);
    }
    std::string pdta = sf2List("pdta", sf2Chunk("phdr", phdr) + sf2Chunk("pbag", pbag) + sf2Chunk("pmod", mod)
            + sf2Chunk("pgen", pgen) + sf2Chunk("inst", inst) + sf2Chunk("ibag", ibag) + sf2Chunk("imod", mod)
            + sf2Chunk("igen", igen) + sf2Chunk("shdr", shdr));
    return sf2Chunk("RIFF", "sfbk" + info + sdta + pdta);
}

// Presets named as given, each over its own instrument and its own mono
// sample of 1000 frames (instrument generator 53 picks the sample, 41 the
// instrument).
inline Sf2File sf2Presets(const std::vector<std::string>& names)
{
    Sf2File f;
    for (size_t i = 0; i < names.size(); ++i) {
        f.presets.push_back({names[i], {{{41, uint16_t(i)}}}});
        f.instruments.push_back({names[i] + " inst", {{{53, uint16_t(i)}}}});
        const uint32_t start = uint32_t(i) * 1100;
        f.samples.push_back({names[i] + " smp", start, start + 1000, start + 100, start + 900, 0, 1});
    }
    return f;
}

// A stream over a stand-in sample: frame n holds the value n (every channel).
class CountingStream : public UsfStream
{
public:
    explicit CountingStream(UsfSamp* s) { bind(nullptr, s); }
    int32_t ReadShorts(int16_t* buffer, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channels; ++c)
                buffer[i * channels + c] = int16_t(position + i);
        return frames;
    }
};

// An importer whose samples are counting streams; optionally throws.
class CountingImporter : public UsfImport
{
public:
    UsfStream* OpenStream(UsfSamp* sample) override
    {
        ++opened;
        if (throwOnOpen) throw 1;
        return new CountingStream(sample);
    }
    int32_t opened = 0;
    bool throwOnOpen = false;
};

// A model program with one zone of one mono 16-bit sample of the given frames.
struct ModelZone
{
    UsfProg program;
    UsfProg* zone = nullptr;
    UsfSamp* sample = nullptr;

    explicit ModelZone(int32_t frames, const char* name = "zone")
    {
        program.setName("Prog");
        zone = program.newChild(name);
        UsfVoice* voice = zone->makeVoice();
        sample = voice->newSample();
        sample->setName(name);
        sample->channels = 1;
        sample->bitsPerSample = 16;
        sample->sampleRate = 44100;
        sample->frameCount = frames;
        sample->start = 0;
        sample->end = frames - 1;
        sample->rootKey = 60;
    }
    // The exported path belongs to whoever holds the model (a bank does this).
    ~ModelZone()
    {
        if (VstPath* exported = sample->getConvertedPath()) {
            sample->setConvertedPath(nullptr);
            exported->release();
        }
    }
};

} // namespace usftest
