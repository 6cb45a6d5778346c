#pragma once
#include <cstdint>

// What the instrument and its voice engine tell an open editor. Every call
// comes on the main thread: the voice engine posts its notices from the
// render thread and the instrument hands them over (VstSampler::deliverEditorNotices).
class IVsEditor
{
public:
    virtual ~IVsEditor() = default;

    virtual void notify(int32_t code) = 0;
    virtual void parameterChanged(int32_t index, float value) = 0;
    virtual void notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on) = 0;
    virtual void showKey(int32_t channel, int32_t key, int32_t velocity, bool on) = 0;
    virtual void showPitchBend(int32_t channel, float value) = 0;
    virtual void showModWheel(int32_t channel, float value) = 0;
    virtual void showPedal(int32_t channel, int32_t pedal, bool down) = 0;
    virtual void releaseAllKeys() = 0;
    virtual void learnController(int32_t channel, int32_t controller, float value) = 0;
};

// One notice of the voice engine, waiting for the main thread.
struct VsEditorNotice
{
    enum : int16_t {
        kNone = 0,
        kNotePlayed,
        kShowKey,
        kShowPitchBend,
        kShowModWheel,
        kShowPedal,
        kReleaseAllKeys,
        kLearnController,
        kParameterChanged,
    };

    int16_t kind = kNone; // kNone: what an empty queue answers
    int16_t channel = 0;
    int16_t a = 0;        // key, pedal, controller or parameter index
    int16_t b = 0;        // velocity
    bool on = false;
    float value = 0;

    // Calls the editor operation the notice stands for.
    void deliverTo(IVsEditor& editor) const;
};
