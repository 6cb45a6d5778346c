#pragma once
// A built-in effect that records what its wrapper hands it, with named slots
// 0, 1, 3 and 7, and helpers to find a wrapper's parameter by name.
#include "sampler/effects/fx.h"
#include "sampler/voicedata/fxwrapper.h"

#include <atomic>
#include <cstring>

class FXWrapperProbe : public FX
{
public:
    // Named by kind (Mix, Sync, Gain), by its own name over a hidden kind
    // ("Tone"); slot 5 has a kind without a name and stays hidden.
    static inline const FXSlotTable slots = {
        { 1, 0.5f }, { 2, 0.0f }, { 0, 0.0f }, { 6, 0.5f }, { 0, 0.0f }, { 10, 0.3f },
        { 0, 0.0f }, { 0, 0.25f, "Tone" },
    };

    // One event in call order: 'r' rate, 't' tempo, 's' parameter applied, 'p' process.
    struct Event
    {
        char what = 0;
        double a = 0.0, b = 0.0;
        int32_t frames = 0;
        void* context = nullptr;
    };

    FXWrapperProbe() : FX("Probe", slots) { ++alive; }
    ~FXWrapperProbe() override { --alive; }

    void setSampleRate(float rate) override
    {
        storeSampleRate(rate);
        log('r', rate, 0.0);
    }
    void setTempo(float bpm, float beatsPerSample) override { log('t', bpm, beatsPerSample); }
    void setParameter(int32_t index, float value) override
    {
        FX::setParameter(index, value);
        log('s', index, value);
    }
    void process(float** pair, int32_t frames, double position, void* context) override
    {
        FX::process(pair, frames, position, context);
        Event& e = log('p', position, 0.0);
        e.frames = frames;
        e.context = context;
        for (int32_t i = 0; i < frames; ++i) {
            pair[0][i] *= 2.0f;
            pair[1][i] *= 3.0f;
        }
    }

    int32_t count(char what) const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < size; ++i)
            n += events[i].what == what;
        return n;
    }
    void forget() { size = 0; }

    static inline std::atomic<int32_t> alive { 0 };
    Event events[64];
    int32_t size = 0;

private:
    Event& log(char what, double a, double b)
    {
        static Event spare;
        if (size == 64)
            return spare;
        events[size] = Event { what, a, b };
        return events[size++];
    }
};

inline FXWrapper* fxWrapperOverProbe(FXWrapperProbe*& probe)
{
    auto fx = std::make_unique<FXWrapperProbe>();
    probe = fx.get();
    return new FXWrapper(std::move(fx));
}

inline int32_t fxWrapperFind(FXWrapper& w, const char* name)
{
    char text[VsEffect::kTextSize];
    for (int32_t i = 0; i < w.getNumParameters(); ++i) {
        w.getParameterName(i, text);
        if (std::strcmp(text, name) == 0)
            return i;
    }
    return -1;
}
