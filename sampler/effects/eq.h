#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>

// One second-order equaliser section: keeps frequency, gain, Q, mode and band
// limits and designs the five biquad coefficients from them. Nothing here
// filters audio; callers read the coefficients.
// Modes: 0 band-pass resonator, 1 peak, 2 high shelf, 3 low shelf, 4 high-pass,
// 5 low-pass, 6 resonant all-pole low-pass, 8 peak that always cuts; 7 and any
// other value design the peak and are stored as 1.
// Feedback signs differ by mode: modes 1 to 5 and 8 expect
// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2; mode 0 adds both feedback terms;
// mode 6 adds a1 y1 and subtracts a2 y2.
// Threads: one thread at a time.
class Eq : public VstPlugObject
{
public:
    Eq();
    ~Eq() override;

    // Each stores its value and redesigns only when it differs from the stored
    // one (a NaN always does); each answers the stored value.
    virtual float setFrequency(float hz);
    virtual float setGain(float value);
    virtual float setQ(float value);
    // Stores the mode, redesigns and clears the filter state.
    virtual void setMode(int32_t value);

    void setBandLimits(float low, float high);
    void setBypass(bool flag);

    // b0, b1, b2, a1, a2 of the last design.
    void getCoefficients(double out[5]) const;
    // The float set that modes other than 0 write, in the same order.
    void getFloatCoefficients(float out[5]) const;
    // g, a1, a2 of the band-pass resonator.
    void getBandPassCoefficients(float out[3]) const;
    double getGainDb() const { return 6.0 * double(gain); }

    void design();

    double getSampleRate() const { return sampleRate; }
    float getFrequency() const { return frequency; }
    float getGain() const { return gain; }
    float getQ() const { return q; }
    int32_t getMode() const { return mode; }
    bool isBypassed() const { return bypass; }
    float getBandLow() const { return bandLow; }
    float getBandHigh() const { return bandHigh; }

    CM_DECLARE_IDENTITY(Eq, VstPlugObject)

protected:
    void clearState();

private:
    void storeDesign(const double c[5]);
    void designBandPass();
    void designPeak(double g);
    void designShelf(double g, bool low);
    void designPass(double g, bool low);
    void designResonant();

    double sampleRate = 44100.0;
    double coefficients[5] = {};
    float floatCoefficients[5] = {};
    float bandPass[3] = {};
    // x1, x2, y1, y2 of each of two channels; only ever cleared.
    float state[8] = {};
    float gain = 0.0f;
    float frequency = 4000.0f;
    float q = 0.25f;
    float bandLow = 20.0f;
    float bandHigh = 20000.0f;
    double minimum = 50.0;
    double maximum = 12000.0;
    int32_t mode = 1;
    bool bypass = false;
};

// A section whose mode stays the peak it was built with.
class PrecalcEq : public Eq
{
public:
    PrecalcEq() = default;
    ~PrecalcEq() override;

    void setMode(int32_t value) override;

    CM_DECLARE_IDENTITY(PrecalcEq, Eq)
};
