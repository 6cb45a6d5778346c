#pragma once
// Small SoundFont 2 files and a stand-in importer for the browser's import
// tests (see tests/README.md).
#include "sampler/files/vstpath.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/tests/usfsf2writer.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usftest {

using namespace sf2writer;

// Presets named as given, each over its own instrument and its own mono
// sample of 1000 frames (instrument generator 53 picks the sample, 41 the
// instrument).
inline Sf2File sf2Presets(const std::vector<std::string>& names)
{
    Sf2File f;
    f.frames = 4096;
    f.sinePool = true;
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
