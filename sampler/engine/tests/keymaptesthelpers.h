#pragma once
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstring>
#include <string>
#include <vector>

// A program tree built in the test: zones are added in order, with their
// rectangles and optional crossfades. The patch owns the zones.
class KeyMapProgram
{
public:
    KeyMapProgram()
        : program(new VstSamplerPatch(nullptr, nullptr, nullptr, "Program"))
    {
    }
    ~KeyMapProgram() { program->release(); }
    KeyMapProgram(const KeyMapProgram&) = delete;
    KeyMapProgram& operator=(const KeyMapProgram&) = delete;

    VstSample* zone(int32_t kL, int32_t kH, int32_t vL = 0, int32_t vH = 127, bool keyFade = false,
                    bool velocityFade = false, VstSamplerPatch* into = nullptr)
    {
        VstSamplerPatch* p = into ? into : program;
        VstSample* z = new VstSample(nullptr, 44100.0, 1024);
        z->keyLow = kL;
        z->keyHigh = kH;
        z->velocityLow = vL;
        z->velocityHigh = vH;
        z->position = p->getSampleCount();
        if (keyFade) z->setKeyCrossFade(kL, kH);
        if (velocityFade) z->setVelocityCrossFade(vL, vH);
        p->addSample(z);
        return z;
    }

    VstSamplerPatch* program;
};

// The zones of a cell, in list order.
inline std::vector<VstSample*> keyMapZones(const KeyMapEntry* e)
{
    std::vector<VstSample*> out;
    for (; e && e->zone; e = e->next) out.push_back(e->zone);
    return out;
}

// The gain of one zone in a cell; -1 when absent.
inline float keyMapGain(const KeyMapEntry* e, const VstSample* zone)
{
    for (; e; e = e->next)
        if (e->zone == zone) return e->gain;
    return -1.0f;
}

// Where two maps differ cell by cell (zones, gains to the bit, zone numbers)
// or in their program and zone list; empty when they are alike.
inline std::string keyMapDifference(const VstKeyMap& a, const VstKeyMap& b)
{
    if (a.getProgram() != b.getProgram()) return "program";
    if (a.isEmpty() != b.isEmpty()) return "emptiness";
    if (a.countZones() != b.countZones()) return "zone count";
    for (int32_t i = 0; i < a.countZones(); ++i)
        if (a.getZone(i) != b.getZone(i)) return "zone " + std::to_string(i);
    for (int32_t k = 0; k < VstKeyMap::kKeys; ++k)
        for (int32_t v = 0; v < VstKeyMap::kKeys; ++v) {
            const KeyMapEntry* x = a.cell(k, v);
            const KeyMapEntry* y = b.cell(k, v);
            for (; x && y; x = x->next, y = y->next)
                if (x->zone != y->zone || x->zoneIndex != y->zoneIndex || std::memcmp(&x->gain, &y->gain, sizeof(float)) != 0)
                    break;
            if (x || y) return "cell " + std::to_string(k) + "/" + std::to_string(v);
        }
    return {};
}
