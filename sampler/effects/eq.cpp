/*
 * Turns the section's frequency, gain, Q, mode and band limits into five biquad coefficients. A
 * setter stores its value and calls design, which picks one formula by mode. Those formulas end in
 * storeDesign, except the band-pass one, which fills its own set and the double set directly. A
 * cut in the peak and shelf designs is worked out as a boost of the same size and then inverted.
 * The getters copy out the result of the last design, so they never compute anything.
 */
#include "sampler/effects/eq.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kEqPi = 3.14159265358979323846;
// Below these gains (dB) a peak or a shelf is left flat.
constexpr double kEqPeakFlat = 0.8;
constexpr double kEqShelfFlat = 0.3;
// Above this gain (dB) a shelf's corner factor is fixed.
constexpr double kEqShelfSteep = 3.0;
// A squared gain, like the (0.98 e)^2 it stands in for: its root is 1.402, about 2.94 dB.
constexpr double kEqShelfSteepCorner = 1.9656039999999997;
// Band offset of the high- and low-pass designs at 44.1 kHz and 0 dB, its
// slope per dB of gain and per Hz of sample rate.
constexpr double kEqPassBand = 7600.0;
constexpr double kEqPassBandPerDb = 62.5;
constexpr double kEqPassBandPerHz = 0.1378684807;
constexpr double kEqResonantScale = 0.14965985715389252;
constexpr double kEqResonantRise = 11000.0;

double eqMagnitudeOf(double g)
{
    // The sign is dropped, so 6 dB and -6 dB both give about 1.995; the direction of a cut comes
    // back in eqNormalise.
    return std::pow(10.0, std::fabs(g) / 20.0);
}

// Divides numerator and denominator by the leading denominator term; a cut
// swaps the two sets first.
void eqNormalise(double n[3], double d[3], bool cut, double out[5])
{
    // Swapping the sets gives the reciprocal response, so -6 dB exactly mirrors +6 dB before
    // rounding. It must come before the divisions, because the swap changes which value d[0]
    // holds.
    if (cut)
        for (int32_t i = 0; i < 3; ++i)
            std::swap(n[i], d[i]);
    out[0] = n[0] / d[0];
    out[1] = n[1] / d[0];
    out[2] = n[2] / d[0];
    out[3] = d[1] / d[0];
    out[4] = d[2] / d[0];
}

const double kEqIdentity[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };

} // namespace

Eq::Eq()
{
    // The default gain is 0 dB and the default mode is the peak, so a new section holds the
    // pass-through set rather than zeros.
    design();
}

Eq::~Eq() = default;

PrecalcEq::~PrecalcEq() = default;

// Ignoring the value also skips the redesign and the state clearing that the base class does here.
void PrecalcEq::setMode(int32_t /*value*/) { }

float Eq::setFrequency(float hz)
{
    if (!(hz == frequency)) {
        frequency = hz;
        design();
    }
    return frequency;
}

float Eq::setGain(float value)
{
    if (!(value == gain)) {
        gain = value;
        design();
    }
    return gain;
}

float Eq::setQ(float value)
{
    if (!(value == q)) {
        q = value;
        design();
    }
    return q;
}

void Eq::setMode(int32_t value)
{
    mode = value;
    // Runs after the store because design reads the mode, and may replace it with 1.
    design();
    clearState();
}

void Eq::setBandLimits(float low, float high)
{
    // Only mode 0 reads the limits; in the other modes a change recomputes the same coefficients.
    if (low == bandLow && high == bandHigh) return;
    bandLow = low;
    bandHigh = high;
    design();
}

void Eq::setBypass(bool flag)
{
    // Setting the flag it already has must not clear the state.
    if (flag == bypass) return;
    clearState();
    bypass = flag;
}

void Eq::clearState()
{
    std::memset(state, 0, sizeof(state));
}

void Eq::getCoefficients(double out[5]) const
{
    // The size comes from the member array: out is only a pointer here, and its sizeof would copy
    // too little.
    std::memcpy(out, coefficients, sizeof(coefficients));
}

void Eq::getFloatCoefficients(float out[5]) const
{
    // Mode 0 does not write this set, so there it still holds the last design of another mode.
    std::memcpy(out, floatCoefficients, sizeof(floatCoefficients));
}

void Eq::getBandPassCoefficients(float out[3]) const
{
    std::memcpy(out, bandPass, sizeof(bandPass));
}

void Eq::storeDesign(const double c[5])
{
    for (int32_t i = 0; i < 5; ++i) {
        floatCoefficients[i] = float(c[i]);
        // Widened back from the float, so both sets hold exactly the same values.
        coefficients[i] = double(floatCoefficients[i]);
    }
}

void Eq::design()
{
    if (mode < 0 || mode > 8 || mode == 7) mode = 1;
    double g = getGainDb();
    switch (mode) {
    case 0:
        designBandPass();
        break;
    case 1:
        designPeak(g);
        break;
    case 2:
        designShelf(g, false);
        break;
    case 3:
        designShelf(g, true);
        break;
    case 4:
        designPass(g, false);
        break;
    case 5:
        designPass(g, true);
        break;
    case 6:
        designResonant();
        break;
    // Only mode 8 gets here. A boost is turned round, so a gain of 1 (6 dB) designs a 6 dB cut.
    default:
        designPeak(g > 0.0 ? -g : g);
        break;
    }
}

void Eq::designBandPass()
{
    double f = frequency;
    // r is the squared pole radius, and a higher Q narrows the band: with the default limits and Q
    // 0.25 it is about 0.34, with Q 1 about 0.98.
    double r = std::exp(-2.0 * kEqPi * (double(bandHigh) - double(bandLow)) * (0.5 - 0.4925 * double(q)) / sampleRate);
    double a1 = 4.0 * r * std::cos(2.0 * kEqPi * f / sampleRate) / (1.0 + r);
    double a2 = -r;
    // As 4r never exceeds (1 + r)^2, the value under this root is not negative in exact
    // arithmetic.
    double g = (1.0 - r) * std::sqrt(1.0 - a1 * a1 / (4.0 * r));
    bandPass[0] = float(g);
    bandPass[1] = float(a1);
    bandPass[2] = float(a2);
    coefficients[0] = double(bandPass[0]);
    coefficients[1] = 0.0;
    // With b1 at 0 and b2 = -b0, the response is zero at 0 Hz and at half the sample rate.
    coefficients[2] = double(float(-g));
    coefficients[3] = double(bandPass[1]);
    coefficients[4] = double(bandPass[2]);
}

void Eq::designPeak(double g)
{
    // Below about 0.45 dB, 0.95 e falls under 1 and the root of e95^2 - 1 has no real value; this
    // window keeps the design clear of that.
    if (g > -kEqPeakFlat && g < kEqPeakFlat) {
        storeDesign(kEqIdentity);
        return;
    }
    double t = 1.0 / sampleRate;
    double f = frequency;
    // The floor keeps 1 / d finite for a Q of zero or below.
    double d = std::max(0.0001, 36.0 * double(q));
    double e = eqMagnitudeOf(g);
    double omega = (2.0 / t) * std::tan(kEqPi * f * t);
    // The response reaches e at omega and 0.95 e at omega2, a little lower. With Q 0.25, d is 9,
    // so 4000 Hz gives a second point near 3795 Hz. The tangents make up for the frequency warping
    // of the bilinear transform.
    double omega2 = (2.0 / t) * std::tan(kEqPi * t * f / std::sqrt(1.0 / d + 1.0));
    double e95 = 0.95 * e;
    double b = omega * omega2 * std::sqrt(e * e - e95 * e95)
        / ((omega * omega - omega2 * omega2) * std::sqrt(e95 * e95 - 1.0));
    double r = b / e;
    double tt = t * t * omega * omega + 4.0;
    double l = 2.0 * omega * t;
    double n[3] = { (l + r * tt) * b, 2.0 * b * r * (t * t * omega * omega - 4.0), (r * tt - l) * b };
    double den[3] = { (l + b * tt) * r, n[1], r * (b * tt - l) };
    double c[5];
    eqNormalise(n, den, g < 0.0, c);
    storeDesign(c);
}

void Eq::designShelf(double g, bool low)
{
    if (g > -kEqShelfFlat && g < kEqShelfFlat) {
        storeDesign(kEqIdentity);
        return;
    }
    double t = 1.0 / sampleRate;
    // A low shelf set to 20 Hz is designed at 50 Hz, while getFrequency still answers 20.
    double f = low ? std::max(double(frequency), minimum) : double(frequency);
    double e = eqMagnitudeOf(g);
    double omega = (2.0 / t) * std::tan(kEqPi * f * t);
    double m2 = e * e;
    double corner = (g < -kEqShelfSteep || g > kEqShelfSteep) ? kEqShelfSteepCorner : (0.98 * e) * (0.98 * e);
    // The analogue frequency at which the shelf reaches its full gain e; the choice of m below
    // ensures this.
    double w = low ? 0.1 * omega : 30.0 * omega;
    double a = w * w * t * t;
    double l = 2.0 * w * t;
    double w2o2 = w * w * omega * omega;
    double o4 = omega * omega * omega * omega;
    double w4 = w * w * w * w;
    double e3 = e * e * e;
    double h = low ? (corner - m2) * w2o2
            / ((1.0 - corner) * m2 * o4 + w2o2 * ((m2 - 2.0 * e - 1.0) * corner - 2.0 * e3) + (m2 - corner) * m2 * w4)
                   : (corner - m2) * w2o2
            / ((m2 - corner) * m2 * o4 + w2o2 * ((m2 + 2.0 * e - 1.0) * corner - 2.0 * e3) - (corner - 1.0) * m2 * w4);
    double o = std::sqrt(h);
    double m = std::sqrt(m2 / ((e - 1.0) * (e - 1.0) + 1.0 / h));
    double r = low ? (e * a + 4.0) * o : (4.0 * e + a) * o;
    double n[3] = { (l + r) * m, low ? 2.0 * m * o * (e * a - 4.0) : 2.0 * m * o * (a - 4.0 * e), (r - l) * m };
    double tm = (a + 4.0) * m;
    double den[3] = { (l + tm) * o, 2.0 * m * o * (a - 4.0), o * (tm - l) };
    double c[5];
    eqNormalise(n, den, g < 0.0, c);
    storeDesign(c);
}

void Eq::designPass(double g, bool low)
{
    double f = frequency;
    // Staying 50 Hz under half the sample rate (22000 at 44.1 kHz) keeps sin(w0), a divisor below,
    // away from zero.
    double top = sampleRate / 2.0 - 50.0;
    double fc;
    if (low)
        fc = f > top ? top : std::min(std::max(f, minimum), maximum);
    else
        fc = f < minimum ? minimum : std::min(f, top);
    // Gain sets resonance here, not level: 6 dB narrows the band from 7600 to 7225, which lowers
    // alpha and sharpens the corner. Q is not used.
    double band = kEqPassBand - kEqPassBandPerDb * g + kEqPassBandPerHz * (sampleRate - 44100.0);
    double w0 = 2.0 * kEqPi * fc / sampleRate;
    double wb = 2.0 * kEqPi * (2.0 * band) / sampleRate;
    double sn = std::sin(w0);
    double cs = std::cos(w0);
    double alpha = sn * std::sinh(std::log(2.0) * w0 * wb / (2.0 * sn));
    double d0 = 1.0 + alpha;
    double c[5];
    if (low) {
        c[0] = (1.0 - cs) / 2.0 / d0;
        c[1] = (1.0 - cs) / d0;
    } else {
        c[0] = (1.0 + cs) / 2.0 / d0;
        c[1] = -(1.0 + cs) / d0;
    }
    c[2] = c[0];
    c[3] = -2.0 * cs / d0;
    c[4] = (1.0 - alpha) / d0;
    storeDesign(c);
}

void Eq::designResonant()
{
    double f = frequency;
    double qd = q;
    double c = kEqResonantScale * sampleRate / f;
    double k = c * (std::exp(f / kEqResonantRise) + 1.0) / qd;
    double fk = k + c * c;
    // The terms are chosen so that fk (1 - a1 + a2) = 1, which makes the gain at 0 Hz 1 / sqrt(Q +
    // 1): about 0.894 at Q 0.25.
    double out[5] = { 1.0 / (std::sqrt(qd + 1.0) * fk), 0.0, 0.0, (k - 1.0 + 2.0 * c * c) / fk, c * c / fk };
    storeDesign(out);
}
