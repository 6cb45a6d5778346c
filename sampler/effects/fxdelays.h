#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"
#include "sampler/effects/vsrandom.h"

// The echoes, free (seconds) or in step with the host tempo (note values).
// Threads as FX.

// The common part of the two-tap delays: a line of `length` frames read by a
// left and a right tap, placed by the Sync (1), Delay (2) and Balance (4)
// slots; Mix is slot 0 and HF Damp slot 5.
class FXTwoTapDelay : public FX
{
public:
    void setTempo(float bpm, float beatsPerSample) override;
    void setParameter(int32_t index, float value) override;

    int32_t getLeftOffset() const { return leftOffset; }
    int32_t getRightOffset() const { return rightOffset; }

protected:
    FXTwoTapDelay(const char* shortName, const FXSlotTable& slots) : FX(shortName, slots) {}
    // Sizes the line for `frames` frames of `channels` interleaved floats and
    // puts the write position and the taps back to the start.
    void prepareLine(int32_t frames, int32_t channels);
    // The positions the taps read at the write position.
    int32_t leftStart() const { return fxWrap(int64_t(writePosition) + leftOffset, length); }
    int32_t rightStart() const { return fxWrap(int64_t(writePosition) + rightOffset, length); }
    float wetGain() const { return 2.0f * mix - mix * mix; }
    float dryGain() const { return 1.0f - mix * mix; }

    FXBuffer buffer;
    int32_t length = 0;
    int32_t writePosition = 0;
    int32_t leftOffset = 0, rightOffset = 0;
    float feedback = 0.0f;
    float damping = 1.0f;
    float mix = 0.5f;
    float samplesPerBeat = 0.0f;

private:
    void updateLength();

    float fraction = 0.0f;
};

// A mono line fed by both inputs, with left and right taps ("Delay").
class FX_Delay : public FXTwoTapDelay
{
public:
    FX_Delay();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    float getMaximumSeconds() const { return maximum; }

protected:
    FX_Delay(const char* shortName, float maximumSeconds);
    void render(float* left, float* right, int32_t frames) override;

private:
    float maximum;
    float dampState = 0.0f;
};

// "Delay" with a 4.01 s line.
class FX_LongDel : public FX_Delay
{
public:
    FX_LongDel();
};

// Two lines in one interleaved buffer, fed back in parallel or crossed.
class FX_StereoDel : public FXTwoTapDelay
{
public:
    FX_StereoDel();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    float dampLeft = 0.0f, dampRight = 0.0f;
};

// Four playback heads over a tape with a filtered record path, a level
// envelope on the feedback and random wow.
class FX_TapeDel : public FX
{
public:
    FX_TapeDel();
    void setSampleRate(float rate) override;
    void setTempo(float bpm, float beatsPerSample) override;
    void setParameter(int32_t index, float value) override;

    int32_t getHeadOffset(int32_t k) const { return heads[k]; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    void updateHeads();

    // Its own generator, so no generator state is shared with another thread.
    VsRandom random;
    FXBuffer tape;
    FXBuffer wow;
    int32_t length = 0;
    int32_t writePosition = 0;
    bool synchronised = false;
    float base = 4410.0f;
    float noteMultiplier = 1.0f;
    float samplesPerBeat = 22050.0f;
    int32_t heads[4] = {};
    float pan = 0.5f, volume = 0.0f;
    float feedback = 0.0f;
    float vintage = 0.0f;
    float k1 = 0.0f, k2 = 0.0f, s1 = 0.0f, s2 = 0.0f;
    float envelope = 1.0f, envelopeCoefficient = 0.0f;
    int32_t wowWrite = 0, wowRead = 0;
    float wowFraction = 0.0f;
    float wowIncrement = -1.0f;
    float wowLimit = 0.0f, wowDepth = 0.0f;
    float mix = 0.5f;
};
