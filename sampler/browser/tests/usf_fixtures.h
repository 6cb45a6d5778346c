#pragma once
// Small SoundFont 2 files and a stand-in importer for the browser's import
// tests (see tests/README.md).
#include "sampler/files/vstpath.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/tests/diskimages/akaidiskwriter.h"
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

// An Akai disk image: one volume with a stereo piano pair, a kick and a
// program over them in two keygroups.
inline std::vector<uint8_t> akaiPianoImage()
{
    AkaiDiskWriter w;
    w.addPartition(60);
    const int32_t vol = w.addVolume(0, "PIANOS", 1);
    const int32_t record = w.recordSize(vol);
    std::vector<int16_t> frames(3000);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(std::lrint(9000.0 * std::sin(double(i) * 0.07)));
    AkaiDiskWriter::SampleHeader h;
    h.end = 3000;
    h.rootKey = 62;
    w.addFile(vol, "PIANO-L", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, frames));
    w.addFile(vol, "PIANO-R", AkaiDiskWriter::kSample, AkaiDiskWriter::sampleFile(record, h, frames));
    AkaiDiskWriter::SampleHeader k;
    k.end = 400;
    w.addFile(vol, "KICK", AkaiDiskWriter::kSample,
        AkaiDiskWriter::sampleFile(record, k, std::vector<int16_t>(400, 5000)));
    AkaiDiskWriter::Program prog = AkaiDiskWriter::program(record, "GRAND", 2);
    std::vector<uint8_t>& K = prog.keygroups[0];
    K[3] = 36;
    K[4] = 47;
    AkaiDiskWriter::setZone(K, 0, "PIANO-L", 0, 127);
    AkaiDiskWriter::setZone(K, 1, "PIANO-R", 0, 127);
    std::vector<uint8_t>& K2 = prog.keygroups[1];
    K2[3] = 48;
    K2[4] = 60;
    AkaiDiskWriter::setZone(K2, 2, "KICK", 10, 90);
    w.addFile(vol, "GRAND", AkaiDiskWriter::kProgram, AkaiDiskWriter::programFile(prog));
    return w.image;
}

} // namespace usftest
