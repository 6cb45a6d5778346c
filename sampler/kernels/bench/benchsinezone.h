#pragma once
// The zone the render benchmarks play: a looped sample on key 60, attack
// 1 ms, release 100 ms, its audio loaded.
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// 12,000 frames of 16-bit sine, 64 frames a period, so that frames
// 256..11776 loop over whole periods.
inline std::vector<unsigned char> benchSineSample()
{
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < 12000; ++f) {
        const auto v = uint16_t(int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * f / 64.0))));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    return data;
}

inline VstSample* benchAddSineZone(VstSamplesPool* pool, VstSamplerPatch* program, const std::string& file)
{
    VstSample* zone = pool->newSample(program);
    program->addSample(zone);
    VstPath path(file.c_str());
    zone->setSamplePath(&path);
    zone->loadAudio(false);
    VstZoneRanges ranges;
    zone->setZoneRange(ranges, 60);
    zone->setLoopMode(0, 1);
    zone->setLoopStart(0, 256);
    zone->setLoopEnd(0, 11776);
    // Durations in units of 10 s.
    MultiPointEnvelope* amp = zone->getAmpEnvelope();
    MpePoint attack = amp->getPoint(0);
    attack.duration = 0.0001;
    amp->setPoint(0, &attack);
    MpePoint release = amp->getPoint(amp->getSustainPoint());
    release.duration = 0.01;
    amp->setPoint(amp->getSustainPoint(), &release);
    amp->pointChanged();
    zone->updateModulationState();
    zone->chooseKernelGroup();
    return zone;
}
