#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

// The left input modulates the right: ring modulator, envelope amplifier,
// envelope ducker or eight-band vocoder, added to a dry signal chosen by
// "Thru". Threads as FX.
class FX_Mod_L_R : public FX
{
public:
    FX_Mod_L_R();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    int32_t getMode() const { return mode; }
    int32_t getThru() const { return thru; }
    float getDrive() const { return drive; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    // One vocoder sample of modulator l and carrier r; returns the wet value.
    float vocode(float l, float r);
    void clearBands();

    float mix = 0.5f;
    float drive = 1.0f;
    float kA = 0.0f, kB = 0.0f, kEnv = 0.0f;
    int32_t mode = 1, previousMode = 1;
    int32_t thru = 1;
    // The envelope, and in the vocoder the previous carrier sample.
    float envelope = 0.0f;
    int32_t bandCounter = 0;
    // Band k keeps its states in record k + 1 and reads its inputs from
    // record k; record 0 holds the inputs of band 0.
    float bands[10][12] = {};
};
