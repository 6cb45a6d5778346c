#pragma once
#include "sampler/engine/voice.h"
#include "sampler/engine/voicer.h"
#include "sampler/pluginbase/vstplugtypes.h"

#include <string>
#include <vector>

// A voice that records what the allocator asks of it and renders a constant
// 1.0 so tests can see which frames it covered.
class RecordingVoice : public Voice
{
public:
    struct Render
    {
        int32_t frames;
        int32_t blockOffset;
    };

    RecordingVoice()
        : Voice(nullptr, 0)
    {
    }

    void render(float**, float** outputs, int32_t frames, int32_t blockOffset) override
    {
        renders.push_back({ frames, blockOffset });
        if (outputs && outputs[0])
            for (int32_t i = 0; i < frames; ++i) outputs[0][i] += 1.0f;
    }
    bool release() override
    {
        ++releases;
        return keepOnRelease;
    }
    bool fadeOut() override
    {
        ++fades;
        return keepOnFade;
    }
    void kill() override { ++kills; }
    void setPitchBend(double v) override { bendSeen = v; }
    // Starts on another key when moveKeyTo is set, as a glide does.
    void start(int32_t k, double velocity, int32_t extra) override
    {
        Voice::start(k, velocity, extra);
        if (moveKeyTo >= 0)
            key = uint8_t(moveKeyTo);
    }

    std::vector<Render> renders;
    int32_t releases = 0;
    int32_t fades = 0;
    int32_t kills = 0;
    double bendSeen = -5;
    bool keepOnRelease = true;
    bool keepOnFade = true;
    int32_t moveKeyTo = -1;
};

// A Voicer whose pool holds `count` recording voices.
class RecordingVoicer : public Voicer
{
public:
    explicit RecordingVoicer(int32_t count)
        : Voicer(nullptr, 0)
    {
        for (int32_t i = 0; i < count; ++i) {
            auto* v = new RecordingVoice();
            pool.push_back(v);
            addVoice(v);
        }
    }

    // The active voices, newest first.
    std::vector<RecordingVoice*> active() const
    {
        std::vector<RecordingVoice*> out;
        for (Voice* v = getActiveHead(); v; v = v->nextVoice) out.push_back(static_cast<RecordingVoice*>(v));
        return out;
    }
    std::vector<int32_t> activeKeys() const
    {
        std::vector<int32_t> out;
        for (RecordingVoice* v : active()) out.push_back(v->key);
        return out;
    }

    std::vector<RecordingVoice*> pool;
};

// Sends raw MIDI bytes through processEvents, three to an event as a host does.
inline void voicerSendMidi(Voicer& voicer, std::vector<uint8_t> bytes, int32_t deltaFrames = 0, int8_t detune = 0)
{
    VstMidiEvent e;
    e.deltaFrames = deltaFrames;
    e.detune = char(detune);
    for (size_t i = 0; i < 3 && i < bytes.size(); ++i) e.midiData[i] = char(bytes[i]);
    VstEvents list;
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&e);
    voicer.processEvents(&list);
}
