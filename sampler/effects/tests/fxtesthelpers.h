// Signals, block rendering and per-sample history for the effect tests.
#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/vsrandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The layer's allocation counter: fx_common_test.cpp replaces operator new
// and counts while counting is on.
void fxTestCountAllocations(bool on);
int64_t fxTestAllocationCount();

struct FXTestSignal
{
    std::vector<float> left, right;

    explicit FXTestSignal(size_t n = 0) : left(n, 0.0f), right(n, 0.0f) {}
    size_t size() const { return left.size(); }

    static FXTestSignal impulse(size_t n, float l = 1.0f, float r = 1.0f)
    {
        FXTestSignal s(n);
        s.left[0] = l;
        s.right[0] = r;
        return s;
    }
    // An impulse, then silence, then a burst of noise, then silence.
    static FXTestSignal impulseAndBurst(size_t n, uint64_t seed)
    {
        FXTestSignal s = impulse(n);
        VsRandom random(seed);
        for (size_t i = n / 4; i < n / 4 + n / 8 && i < n; ++i) {
            s.left[i] = 0.5f * random.bipolar();
            s.right[i] = 0.5f * random.bipolar();
        }
        return s;
    }
};

// One row of an effect's slot table: its name, default and display text, and
// its kind when the table gives one (-1 leaves the kind unchecked).
struct FXSlotExpect
{
    int32_t slot;
    const char* name;
    float value;
    const char* display;
    int32_t kind;
};

// A further value of a slot and the display text it shows.
struct FXSlotShown
{
    int32_t slot;
    float value;
    const char* display;
};

// The name (or display text) of a slot; slot -1 is the effect's own name.
std::string fxSlotText(const FX& fx, int32_t slot, bool display);

// Checks the effect's name, every listed slot, that every other slot is
// hidden (no name, and kind 0 when kindsOfHiddenSlots), then the further values.
void fxExpectSlotTable(FX& fx, const char* shortName, const std::vector<FXSlotExpect>& rows,
    const std::vector<FXSlotShown>& more, bool kindsOfHiddenSlots);

// Runs the effect over the signal in place in blocks of `block` frames;
// `between` is called before every block with the block's number.
inline void fxTestRender(FX& fx, FXTestSignal& s, int32_t block, const std::function<void(int32_t)>& between = {})
{
    int32_t number = 0;
    for (size_t at = 0; at < s.size(); at += size_t(block), ++number) {
        if (between)
            between(number);
        int32_t n = int32_t(std::min(size_t(block), s.size() - at));
        float* pair[2] = { s.left.data() + at, s.right.data() + at };
        fx.process(pair, n, 0.0, nullptr);
    }
}

// The gain an effect gives a steady sine on both sides, of `cycles` periods
// in `window` samples, measured over one window after `settle` samples (the
// window's sine and cosine ignore any constant offset).
inline double fxTestSineGain(FX& fx, float amplitude, int32_t cycles, int32_t window, int32_t settle)
{
    const double w = 2.0 * 3.14159265358979323846 * double(cycles) / double(window);
    FXTestSignal s(size_t(settle) + size_t(window));
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = float(double(amplitude) * std::sin(w * double(i)));
    fxTestRender(fx, s, 64);
    double re = 0.0, im = 0.0;
    for (size_t i = size_t(settle); i < s.size(); ++i) {
        re += double(s.left[i]) * std::cos(w * double(i));
        im += double(s.left[i]) * std::sin(w * double(i));
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(window) / double(amplitude);
}

// Every value a line was given, by time: what a delay of d samples reads.
struct FXTestHistory
{
    std::vector<float> values;

    // The value written d samples before time t (0 before the start).
    float at(size_t t, int64_t d) const
    {
        int64_t i = int64_t(t) - d;
        return i >= 0 && i < int64_t(values.size()) ? values[size_t(i)] : 0.0f;
    }
    void push(float v) { values.push_back(v); }
};
