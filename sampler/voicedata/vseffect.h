#pragma once
#include <atomic>
#include <cstdint>

class VstFileStream;
class VsEffect;
class VsEffectPreset;
class IVsPresetStore;

// Told when a preset has been applied to an effect (code 100).
class IVsEffectEditor
{
public:
    virtual ~IVsEffectEditor() = default;
    virtual void effectChanged(VsEffect* effect, int32_t code) = 0;
};

// An effect in a slot: reference counted, processes a channel pair in place.
class VsEffect
{
public:
    // Parameter names and displays are cut to fit this many bytes.
    static constexpr int32_t kTextSize = 32;

    VsEffect() = default;
    VsEffect(const VsEffect&) = delete;
    VsEffect& operator=(const VsEffect&) = delete;

    virtual int32_t getNumParameters() { return 0; }
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    virtual void setParameter(int32_t /*index*/, float /*value*/) { }
    virtual void getParameterName(int32_t index, char* text);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual bool setParameterFromText(int32_t /*index*/, const char* /*text*/) { return false; }
    virtual void setSampleRate(float rate, int32_t blockSize);
    virtual void process(float* pair[2], int32_t frames, double tempo, double songPosition) = 0;
    virtual void setActive(bool on);
    virtual bool setSpeakerArrangement(int32_t /*inputKind*/, int32_t /*outputKind*/) { return false; }

    void addRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release();

    bool isActive() const { return active.load(std::memory_order_acquire); }
    const char* getName() const { return name; }
    void setName(const char* shared) { name = shared; }
    IVsEffectEditor* getListener() const { return listener; }
    void setListener(IVsEffectEditor* l) { listener = l; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getRefCount() const { return refs.load(std::memory_order_relaxed); }

protected:
    virtual ~VsEffect() = default;

    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;

private:
    const char* name = nullptr;
    IVsEffectEditor* listener = nullptr;
    std::atomic<bool> active { false };
    std::atomic<int32_t> refs { 1 };
};

// The registry and the slots of these effects, for the callers of this header.
#include "sampler/voicedata/vseffectregistry.h"
#include "sampler/voicedata/vseffectslots.h"
