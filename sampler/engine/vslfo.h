#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>

// The ten 4096-point unipolar shape tables shared by the voices' LFOs and the
// curve functions of their modulation inputs. Filled by initLfoTables before
// any rendering; read-only afterwards.
enum : int32_t {
    kLfoTableSize = 4096,
    kLfoTableMask = 4095,
    kLfoTableCount = 10,
};

// Wave numbers of the LFO (table order).
enum : int32_t {
    kLfoRaisedCosine = 0,
    kLfoTriangle = 1,
    kLfoSquarePulse = 2,
    kLfoLinearRamp = 3,
    kLfoDelayedRamp = 4,
    kLfoPulse15 = 5,
    kLfoPulse30 = 6,
    kLfoSineComplex = 7,
    kLfoCubic = 8,
    kLfoInvertedCubic = 9,
};

void initLfoTables();
// The table of an LFO wave number 0..9.
const float* lfoTable(int32_t wave);

// A voice's low-frequency oscillator: table lookup without interpolation, a
// free rate in Hz or a tempo-synchronised note factor, and an optional fade
// in or out after the note starts. Set up in the voice's start; `process`
// runs on the render thread.
class VsLFO : public VstPlugObject
{
public:
    static constexpr int32_t kSyncFactorCount = 14;
    static const double kSyncFactors[kSyncFactorCount];

    VsLFO();
    ~VsLFO() override = default;

    virtual void startFade();
    virtual void setSampleRate(double rate);
    virtual void setRate(double value, double newTempo, double rate);
    virtual double getRate() const { return rate; }
    virtual void setWaveform(uint16_t wave);
    virtual uint16_t getWaveform() const { return waveform; }
    virtual void setFade(double value) { fadeValue = value; }
    virtual double getFade() const { return fadeValue; }
    virtual void setTempo(double newTempo);
    virtual void setRetrigger(bool on) { retrigger = on; }
    virtual void process(float* output, int32_t frames);

    double sampleRate = 44100.0;
    double rate = 0;
    double phase = 0;
    double increment = 0;
    double tableStep = 4096.0 / 44100.0;
    double fadeValue = 0.5;
    double fadeStep = 0;
    double fadeGain = 1.0;
    double tempo = 0;
    const float* tables[kLfoTableCount] = {};
    const float* table = nullptr;
    int32_t fadeRemaining = 0;
    uint16_t waveform = 0;
    bool retrigger = true;
    bool fadingOut = false; // the last startFade started a fade-out
};

// A voice's reader of the shared 16384-entry white-noise table (values
// 0..1). The table is filled once per process.
struct VsNoiseSource
{
    static constexpr int32_t kSize = 16384;
    static constexpr int32_t kMask = 16383;

    VsNoiseSource();

    void read(float* output, int32_t frames);
    float next()
    {
        position = (position + 1) & mask;
        return table[position];
    }

    const float* table;
    int32_t mask = kMask;
    int32_t position = 0;
};
