#pragma once
#include "sampler/effects/fxconfig.h"
#include "sampler/voicedata/vseffect.h"

#include <cstdint>
#include <memory>

class FX;

// A built-in effect in a slot: shows the effect's named parameter slots in
// order, forwards the slot's rate, the host tempo and song position, and owns
// the effect.
// Threads: process on the render thread; setParameter, the getters and the
// texts from any thread (a parameter set while a block runs applies at the
// next block); setSampleRate not while processing (the bank sees to that).
class FXWrapper : public VsEffect
{
public:
    static constexpr double kDefaultTempo = 120.0;

    // Takes a made effect (not none).
    explicit FXWrapper(std::unique_ptr<FX> effect);

    int32_t getNumParameters() override { return visibleCount; }
    float getParameter(int32_t index) override;
    void setParameter(int32_t index, float value) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void setSampleRate(float rate, int32_t blockSize) override;
    // A tempo that is not a positive number keeps the last one (120 until
    // the host reports one).
    void process(float* pair[2], int32_t frames, double tempo, double songPosition) override;

    FX& getEffect() const { return *effect; }
    // The effect's slot behind a visible parameter; -1 outside the count.
    int32_t slotOf(int32_t index) const;
    double getTempo() const { return tempo; }

protected:
    ~FXWrapper() override;

private:
    void passTempo();

    std::unique_ptr<FX> effect;
    int32_t visibleCount = 0;
    uint8_t visibleMap[kFXNumParams] = {};
    double tempo = kDefaultTempo;
    uint8_t state = 0;
};

// The creator the registry keeps for every built-in effect: a wrapper around
// a new effect of the entry's factory id, or none when the id makes none.
VsEffect* createEffectWrapper(const VsEffectRegistryEntry& entry);
