#include "sampler/effects/fxmodlr.h"

#include <cmath>
#include <cstdio>

namespace {

// The vocoder's band filters run away below about 17.7 kHz: lower rates are
// taken as this one, as the phaser does.
constexpr float kFXModLRMinRate = 20000.0f;
// Each band reads the one above it at half its rate without smoothing, and
// as the band coefficient 32000 / rate nears 1.8 the sections' low outputs
// peak near the band's half rate: below 32 kHz the aliases grow from band to
// band (peaks of 1e10 from a full-scale sine at 20 kHz; the output sections
// run away outright below 20.8 kHz). The coefficient is held where 32 kHz
// puts it.
constexpr float kFXModLRBandLimit = 1.0f;

int32_t fxModLRMode(float v)
{
    return int32_t(3.9f * v);
}

int32_t fxModLRThru(float v)
{
    return int32_t(2.9f * v);
}

const FXSlotTable fxModLRSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f },
    { 3, 0.5f, "Mode",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const names[] = { "Ring Mod", "Env Mod", "Env Duck", "Vocoder" };
          std::snprintf(text, size, "%s", names[fxModLRMode(v)]);
      } },
    { 4, 0.5f, "Smooth" },
    { 0, 0.5f, "Drive",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%+.1f dB", 40.0f * v - 20.0f); } },
    { 0, 0.5f, "Thru",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const names[] = { "Left", "Stereo", "Right" };
          std::snprintf(text, size, "%s", names[fxModLRThru(v)]);
      } },
    // Held but read by nothing.
    { 0, 0.5f },
    { 0, 0.5f },
};

} // namespace

FX_Mod_L_R::FX_Mod_L_R() : FX("Modulate L->R", fxModLRSlots) {}

void FX_Mod_L_R::clearBands()
{
    for (auto& record : bands)
        for (float& entry : record)
            entry = 0.0f;
}

void FX_Mod_L_R::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 0:
        mix = v;
        break;
    case 2:
        mode = fxModLRMode(v);
        break;
    case 3: {
        const float c = 1.0f - v;
        kA = 1.0f - std::exp(-(200000.0f * c * c * c + 200.0f) * sampleRateInv);
        kB = 1.0f - std::exp(-(600.0f * c * c + 2.0f) * sampleRateInv);
        kEnv = 1.0f - std::exp(-std::exp(8.0f * c + 0.6f) * sampleRateInv);
        break;
    }
    case 4:
        drive = std::exp(4.6052f * v);
        break;
    case 5:
        thru = fxModLRThru(v);
        break;
    default:
        break;
    }
}

void FX_Mod_L_R::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    if (sampleRate < kFXModLRMinRate) {
        sampleRate = kFXModLRMinRate;
        sampleRateInv = 1.0f / kFXModLRMinRate;
    }
    bandCounter = 0;
    envelope = 0.0f;
    clearBands();
    reapplyParameters();
    previousMode = mode;
}

float FX_Mod_L_R::vocode(float l, float r)
{
    const float l0 = l + denormal, r0 = r + denormal;
    bands[0][3] = l0;
    bands[0][7] = r0;
    if (--bandCounter < 0)
        bandCounter = 127;
    const float kl = std::fmin(32000.0f * sampleRateInv, kFXModLRBandLimit), km = 0.805f * kl;
    for (int32_t k = 0; k < 8; ++k) {
        // Band k runs once every 2^k samples, an octave below band k - 1.
        const int32_t bits = (1 << k) - 1;
        if ((bandCounter & bits) != bits)
            break;
        float* s = bands[k + 1];
        const float* in = bands[k];
        float u = in[3] + s[1] + 0.2f * s[0];
        s[0] -= km * u;
        s[1] += km * s[0];
        u = s[1] + s[3] + 0.2f * s[2];
        s[2] -= kl * u;
        s[3] += kl * s[2];
        u = in[7] + s[5] + 0.2f * s[4];
        s[4] -= km * u;
        s[5] += km * s[4];
        u = s[5] + s[7] + 0.2f * s[6];
        s[6] -= kl * u;
        s[7] += kl * s[6];
        s[11] += (std::fabs(s[2]) - s[11]) * kEnv;
        const float x = s[11] * s[6] - 0.5f * bands[k + 2][9];
        u = x + s[10] + s[9] + s[8];
        s[8] -= km * u;
        s[9] += km * s[8];
        s[10] = x;
    }
    const float w = 0.03f * mix * drive * bands[1][9] + 0.5f * mix * drive * bands[1][11] * (r0 - envelope);
    envelope = r0;
    return w;
}

void FX_Mod_L_R::render(float* left, float* right, int32_t frames)
{
    if (mode != previousMode) {
        previousMode = mode;
        envelope = 0.0f;
        if (mode == 3)
            clearBands();
    }
    const float dry = 1.0f - mix * mix;
    const float m = mix, g = drive, a = kA, b = kB;
    float e = envelope;
    for (int32_t i = 0; i < frames; ++i) {
        const float l = left[i], r = right[i];
        float w;
        switch (mode) {
        case 0:
            e += (l + denormal - e) * a;
            w = m * g * e * r;
            break;
        case 1: {
            const float level = std::fabs(l);
            e += (level - e) * (level > e ? b : 0.1f * b);
            w = m * g * e * r;
            break;
        }
        case 2: {
            float level = 2.0f - std::fabs(l * g);
            level = level >= 0.0f ? level * level : 0.0f;
            e += (level - e) * (level > e ? b : 0.1f * b);
            w = m * e * r;
            break;
        }
        default:
            envelope = e;
            w = vocode(l, r);
            e = envelope;
            break;
        }
        const float dryLeft = thru == 2 ? r : l;
        const float dryRight = thru == 0 ? l : r;
        left[i] = dry * dryLeft + w;
        right[i] = w + dry * dryRight;
    }
    envelope = e;
    flipDenormal();
}
