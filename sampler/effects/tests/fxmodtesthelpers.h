// Sines, levels and spectra for the modulation effect tests.
#pragma once
#include "sampler/effects/tests/fxtesthelpers.h"

#include <cmath>
#include <complex>
#include <vector>

inline FXTestSignal fxModSine(size_t n, double frequency, double rate, float left = 0.5f, float right = 0.5f)
{
    FXTestSignal s(n);
    for (size_t i = 0; i < n; ++i) {
        const double v = std::sin(2.0 * M_PI * frequency * double(i) / rate);
        s.left[i] = float(left * v);
        s.right[i] = float(right * v);
    }
    return s;
}

// The amplitude of the component at `frequency` in y[from, from + n); exact
// for a whole number of periods.
inline double fxModLevel(const std::vector<float>& y, size_t from, size_t n, double frequency, double rate)
{
    double a = 0.0, b = 0.0;
    for (size_t i = from; i < from + n; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i) / rate;
        a += y[i] * std::sin(phase);
        b += y[i] * std::cos(phase);
    }
    return 2.0 * std::hypot(a, b) / double(n);
}

inline float fxModPeak(const std::vector<float>& y, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < to && i < y.size(); ++i)
        peak = std::fmax(peak, std::fabs(y[i]));
    return peak;
}

inline bool fxModFinite(const FXTestSignal& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
            return false;
    return true;
}

// The share of the energy of y[from, from + n) (Hann window) that lies
// within centre ± spread Hz.
inline double fxModEnergyShare(const std::vector<float>& y, size_t from, size_t n, double rate, double centre,
                               double spread)
{
    std::vector<double> x(n);
    double energy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        x[i] = y[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n)));
        energy += x[i] * x[i];
    }
    auto power = [&](size_t k) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * double(k) / double(n));
        std::complex<double> turn = 1.0, sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            sum += x[i] * turn;
            turn *= step;
        }
        return std::norm(sum);
    };
    // Parseval: the bins 1 .. n/2 - 1 hold half of what bins 0 and n/2 leave.
    const double total = (double(n) * energy - power(0) - power(n / 2)) / 2.0;
    double band = 0.0;
    for (size_t k = 1; k < n / 2; ++k)
        if (std::fabs(double(k) * rate / double(n) - centre) <= spread)
            band += power(k);
    return total > 0.0 ? band / total : 0.0;
}
