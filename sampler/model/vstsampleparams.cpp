#include "sampler/engine/data/multipointenvelope.h"
#include "sampler/engine/data/voicegroup.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsample.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kVstParamMinusInfinity = "-\xE2\x88\x9E" "dB"; // minus, infinity sign, dB

constexpr const char* kVstParamWaveforms[10] = { "Sine", "Triangle", "Pulse", "Sawtooth", "SawPulse", "Pulse15",
    "Pulse30", "SineComplex", "Log Pos", "Log Neg" };
constexpr const char* kVstParamShapingFunctions[10] = { "Linear", "Pos Log", "Neg Log", "Sine", "Triangle", "Pulse",
    "Pulse 25", "Pulse 15", "Pulse 30", "Sine Complex" };
constexpr const char* kVstParamNoteValues[14] = { "1/32", "1/16 T", "1/16", "1/8 T", "1/16 *", "1/8", "1/4 T",
    "1/8 *", "1/4", "1/2 T", "1/4 *", "1/2", "3/4", "1" };
// Shaping sources of the parameter rows 170..193, in row order, as indices of the shaping array.
constexpr int32_t kVstParamShapingRows[8] = { 0, 1, 2, 3, 5, 6, 7, 8 };
constexpr const char* kVstParamShapingNames[9] = { "Note", "Note2", "Velo", "Velo2", "VelocityOff", "Pitch", "Pitch2",
    "Mod", "Mod2" };

int32_t vstParamToInt(double x, int32_t lo, int32_t hi)
{
    if (x >= 1.0) return hi;
    if (!(x > 0.0)) x = 0.0;
    return std::clamp(lo + int32_t(std::floor(x * double(hi - lo) + 0.99999)), lo, hi);
}

float vstParamToNorm(double v, int32_t lo, int32_t hi)
{
    if (v < lo) return 0.0f;
    if (v >= hi) return 1.0f;
    return float((v - lo) / double(hi - lo));
}

float vstParamClamp(double x)
{
    if (!(x > 0.0)) return 0.0f;
    return x > 1.0 ? 1.0f : float(x);
}

bool vstParamReadInt(const char* text, int32_t& out)
{
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    out = int32_t(std::clamp(v, -2147483647L, 2147483647L));
    return true;
}

bool vstParamReadDouble(const char* text, double& out)
{
    if (!text) return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void vstParamNumbers(char* text, float value, int32_t lo, int32_t hi)
{
    const double v = double(vstParamToInt(value, lo, hi)) / 100.0;
    const double r = std::round(v);
    if (std::fabs(v - r) < 0.05)
        std::snprintf(text, 64, "%d", int(r));
    else
        std::snprintf(text, 64, "%.1f", v);
}

const char* vstParamBoolText(int32_t v)
{
    return v == 2 ? "AND NOT" : v == 1 ? "OR " : "AND";
}

// Envelope time and level forms of a normalised value.
double vstParamTimeFromNorm(double x)
{
    return x > 0 ? std::pow(10.0, std::log2(x)) : 0.0;
}

float vstParamNormFromTime(double t)
{
    return t > 0 ? float(std::pow(t, std::log10(2.0))) : float(t);
}

} // namespace

void VstSample::setParameter(int32_t index, float value)
{
    const double x = value;
    auto setFlag = [this, value](uint32_t bit) {
        flags = value >= 0.5f ? (flags | bit) : (flags & ~bit);
    };
    auto setEnvelopeValue = [this](MultiPointEnvelope* env, int32_t k, double v) {
        if (!env || k < 0 || k > 15) return;
        const int32_t point = k & 7;
        if (point >= env->getCount()) return;
        MpePoint p = env->getPoint(point);
        if (k < 8)
            p.duration = vstParamTimeFromNorm(v);
        else
            p.level = v * v * v;
        env->setPoint(point, &p);
        env->pointChanged();
    };
    if (index >= 32 && index <= 43) {
        modValues[index - 32] = value;
        return;
    }
    if (index >= 44 && index <= 55) {
        modValueLow[index - 44] = value;
        return;
    }
    if (index >= 56 && index <= 67) {
        modValueHigh[index - 56] = value;
        return;
    }
    if (index >= 68 && index <= 71) {
        controllers[index - 68] = uint8_t(vstParamToInt(x, 0, 127));
        return;
    }
    if (index >= 78 && index <= 89) {
        setModSource(index - 78, vstParamToInt(x, 0, 34));
        return;
    }
    if (index >= 90 && index <= 101) {
        setModAmountSource(index - 90, vstParamToInt(x, 0, 34));
        return;
    }
    if (index >= 102 && index <= 113) {
        setModDestination(index - 102, vstParamToInt(x, 0, 21));
        return;
    }
    if (index >= 114 && index <= 125) {
        const int32_t s = modSource[index - 114];
        if (s >= 22 && s <= 33) modValues[s - 22] = value;
        return;
    }
    if (index >= 126 && index <= 137) {
        const int32_t s = modAmountSource[index - 126];
        if (s >= 22 && s <= 33) modValues[s - 22] = value;
        return;
    }
    if (index >= 138 && index <= 153) {
        setEnvelopeValue(filterEnvelope, index - 138, x);
        return;
    }
    if (index >= 154 && index <= 169) {
        setEnvelopeValue(ampEnvelope, index - 154, x);
        return;
    }
    if ((index >= 170 && index <= 193) || (index >= 235 && index <= 237)) {
        const int32_t source = index >= 235 ? 4 : kVstParamShapingRows[(index - 170) / 3];
        const int32_t which = index >= 235 ? index - 235 : (index - 170) % 3;
        if (which == 0)
            shaping[source].offset = value;
        else if (which == 1)
            shaping[source].range = value;
        else
            shapingFunction[source] = uint8_t(vstParamToInt(x, 0, 9));
        return;
    }
    if (index >= 194 && index <= 209) {
        MultiPointEnvelope* env = index < 202 ? filterEnvelope : ampEnvelope;
        const int32_t point = (index - 194) & 7;
        if (point < env->getCount()) env->setCurve(point, x);
        return;
    }
    if (index >= 212 && index <= 214) {
        triggerLow[index - 212] = std::min(value, triggerHigh[index - 212]);
        return;
    }
    if (index >= 215 && index <= 217) {
        triggerHigh[index - 215] = std::max(value, triggerLow[index - 215]);
        return;
    }
    if (index >= 218 && index <= 220) {
        triggerController[index - 218] = uint8_t(vstParamToInt(x, 0, 123));
        return;
    }
    if (index >= 221 && index <= 224) {
        triggerCondition[index - 221] = uint8_t(vstParamToInt(x, 0, 7));
        return;
    }
    if (index >= 243 && index <= 254) {
        const int32_t t = index - 243, c = t / 3;
        if (t % 3 == 0)
            ctrlShapingOffset[c] = value;
        else if (t % 3 == 1)
            ctrlShapingRange[c] = value;
        else
            ctrlShapingFunction[c] = uint8_t(vstParamToInt(x, 0, 9));
        return;
    }
    switch (index) {
    case 0:
        volume = 2.0 * x;
        updateEffectiveGain();
        break;
    case 1: pan = x; break;
    case 2:
        ampEnvAmount = value;
        updateEffectiveGain();
        break;
    case 3: velocityAmount = value; break;
    case 4: spread = value; break;
    case 5:
        if (pool) {
            const int32_t n = outputChannelCount();
            output = vstParamToInt(x, 0, n + 8) - 9;
        } else {
            output = 0;
        }
        break;
    case 6:
        setFlag(kFlagDcaBypass);
        updateModulationState();
        break;
    case 7: cutoff = value; break;
    case 8: resonance = value; break;
    case 9: {
        const bool wasCentre = filterEnvAmount >= 0.495f && filterEnvAmount <= 0.505f;
        filterEnvAmount = value;
        const bool isCentre = value >= 0.495f && value <= 0.505f;
        if (wasCentre != isCentre) updateModulationState();
        break;
    }
    case 10: filterVelocity = value; break;
    case 11: filterType = vstParamToInt(x, 0, 3); break;
    case 12:
        filterSlope = value;
        updateModulationState();
        break;
    case 13:
        setFlag(kFlagDcfBypass);
        updateModulationState();
        break;
    case 14: setFatness(value); break;
    case 15: {
        const int32_t v = vstParamToInt(x, 0, 10);
        if (v != octave) {
            octave = v;
            notifyStreamChanged();
        }
        break;
    }
    case 16: {
        const int32_t v = vstParamToInt(x, -11, 11);
        if (v != coarse) {
            coarse = v;
            notifyStreamChanged();
        }
        break;
    }
    case 17: tuneFine = value; break;
    case 18:
        glide = value < 1e-7f ? 0.0f : value;
        updateModulationState();
        break;
    case 19: {
        const int32_t v = vstParamToInt(x, 0, 127);
        if (v != rootKey) {
            rootKey = v;
            notifyStreamChanged();
        }
        break;
    }
    case 20: voiceGroup = vstParamToInt(x, 0, 15); break;
    case 21:
        if (VoiceGroup* group = getVoiceGroupRecord()) group->setLimit(vstParamToInt(x, 1, 128));
        break;
    case 22:
        setFlag(kFlagNoTranspose);
        notifyStreamChanged();
        break;
    case 23:
        setFlag(kFlagRawPlay);
        updateModulationState();
        break;
    case 24: lfo1Frequency = value; break;
    case 25: lfo1Delay = value; break;
    case 26: lfo1Sync = value; break;
    case 27: lfo1Waveform = vstParamToInt(x, 0, 9); break;
    case 28: lfo2Frequency = value; break;
    case 29: lfo2Delay = value; break;
    case 30: lfo2Sync = value; break;
    case 31: lfo2Waveform = vstParamToInt(x, 0, 9); break;
    case 72:
        setFlag(kFlagEnv1Bypass);
        updateModulationState();
        break;
    case 73:
        setFlag(kFlagEnv2Bypass);
        updateModulationState();
        break;
    case 74: velocityLow = std::min(vstParamToInt(x, 0, 127), velocityHigh); break;
    case 75: velocityHigh = std::max(vstParamToInt(x, 0, 127), velocityLow); break;
    case 76: keyLow = std::min(vstParamToInt(x, 0, 127), keyHigh); break;
    case 77: {
        const int32_t v = std::max(vstParamToInt(x, 0, 127), keyLow);
        if (v != keyHigh) {
            keyHigh = v;
            notifyStreamChanged();
        }
        break;
    }
    case 211:
        filterVendor = vstParamToInt(x, 0, 2);
        updateModulationState();
        break;
    case 225: triggerBool[0] = uint8_t(vstParamToInt(x, 0, 2)); break;
    case 226: triggerBool[1] = uint8_t(vstParamToInt(x, 0, 2)); break;
    case 227:
        boost = value;
        updateEffectiveGain();
        break;
    case 228: keyOffDecay = value; break;
    case 229: voicePriority = value; break;
    case 230: triggerBool[2] = uint8_t(vstParamToInt(x, 0, 2)); break;
    case 231: releaseAmount = value; break;
    case 232: releaseMode = vstParamToInt(x, 0, 5); break;
    case 233: setFlag(kFlagCtrlInRelease); break;
    case 234:
        if (value >= 0.5f) {
            state |= kStateLfoBypass;
            modulationMask &= ~uint32_t(kModLfo1 | kModLfo2);
            modulationMaskCopy &= ~uint32_t(kModLfo1 | kModLfo2);
        } else {
            state &= ~uint32_t(kStateLfoBypass);
            updateModulationState();
        }
        break;
    case 239:
    case 241: {
        MultiPointEnvelope* env = index == 239 ? ampEnvelope : filterEnvelope;
        const int32_t s = env->getSustainPoint();
        if (s >= 0 && s <= 7) setEnvelopeValue(env, 8 + s, x);
        break;
    }
    case 240:
    case 242: {
        MultiPointEnvelope* env = index == 240 ? ampEnvelope : filterEnvelope;
        const int32_t s = env->getSustainPoint();
        const int32_t point = (index == 240 && triggerCondition[0] == 2) ? s + 1 : s;
        if (s >= 0 && s <= 7 && point <= 7) setEnvelopeValue(env, point, x);
        break;
    }
    case 255: triggerLogic = uint8_t(vstParamToInt(x, 0, 4)); break;
    case 256: muteWord = value > 0.5f ? (muteWord | kMuteMuted) : (muteWord & ~uint32_t(kMuteMuted)); break;
    default: break;
    }
}

float VstSample::getParameter(int32_t index) const
{
    auto flag = [this](uint32_t bit) { return (flags & bit) ? 1.0f : 0.0f; };
    auto envelopeValue = [](const MultiPointEnvelope* env, int32_t k) -> float {
        if (!env || k < 0 || k > 15) return 0.0f;
        const int32_t point = k & 7;
        if (point >= env->getCount()) return 0.0f;
        const MpePoint& p = env->getPoint(point);
        if (k < 8) return vstParamNormFromTime(p.duration);
        return float(std::cbrt(p.level));
    };
    if (index >= 32 && index <= 43) return modValues[index - 32];
    if (index >= 44 && index <= 55) return modValueLow[index - 44];
    if (index >= 56 && index <= 67) return modValueHigh[index - 56];
    if (index >= 68 && index <= 71) return vstParamToNorm(controllers[index - 68], 0, 127);
    if (index >= 78 && index <= 89) return vstParamToNorm(modSource[index - 78], 0, 34);
    if (index >= 90 && index <= 101) return vstParamToNorm(modAmountSource[index - 90], 0, 34);
    if (index >= 102 && index <= 113) return vstParamToNorm(modDestination[index - 102], 0, 21);
    if (index >= 114 && index <= 125) {
        const int32_t s = modSource[index - 114];
        return (s >= 22 && s <= 33) ? modValues[s - 22] : 0.0f;
    }
    if (index >= 126 && index <= 137) {
        const int32_t s = modAmountSource[index - 126];
        return (s >= 22 && s <= 33) ? modValues[s - 22] : 0.0f;
    }
    if (index >= 138 && index <= 153) return envelopeValue(filterEnvelope, index - 138);
    if (index >= 154 && index <= 169) return envelopeValue(ampEnvelope, index - 154);
    if ((index >= 170 && index <= 193) || (index >= 235 && index <= 237)) {
        const int32_t source = index >= 235 ? 4 : kVstParamShapingRows[(index - 170) / 3];
        const int32_t which = index >= 235 ? index - 235 : (index - 170) % 3;
        if (which == 0) return shaping[source].offset;
        if (which == 1) return shaping[source].range;
        return vstParamToNorm(shapingFunction[source], 0, 9);
    }
    if (index >= 194 && index <= 209) {
        // Curves of points the envelope does not use are not kept.
        const MultiPointEnvelope* env = index < 202 ? filterEnvelope : ampEnvelope;
        const int32_t point = (index - 194) & 7;
        return point < env->getCount() ? float(env->getPoints()[point].curve) : 0.0f;
    }
    if (index >= 212 && index <= 214) return triggerLow[index - 212];
    if (index >= 215 && index <= 217) return triggerHigh[index - 215];
    if (index >= 218 && index <= 220) return vstParamToNorm(triggerController[index - 218], 0, 123);
    if (index >= 221 && index <= 224) return vstParamToNorm(triggerCondition[index - 221], 0, 7);
    if (index >= 243 && index <= 254) {
        const int32_t t = index - 243, c = t / 3;
        if (t % 3 == 0) return ctrlShapingOffset[c];
        if (t % 3 == 1) return ctrlShapingRange[c];
        return vstParamToNorm(ctrlShapingFunction[c], 0, 9);
    }
    switch (index) {
    case 0: return float(volume / 2.0);
    case 1: return float(pan);
    case 2: return ampEnvAmount;
    case 3: return velocityAmount;
    case 4: return spread;
    case 5:
        if (pool) return vstParamToNorm(output + 9, 0, outputChannelCount() + 8);
        return vstParamToNorm(output, 0, 17);
    case 6: return flag(kFlagDcaBypass);
    case 7: return cutoff;
    case 8: return resonance;
    case 9: return filterEnvAmount;
    case 10: return filterVelocity;
    case 11: return vstParamToNorm(filterType, 0, 3);
    case 12: return filterSlope != 0 ? 1.0f : 0.0f;
    case 13: return flag(kFlagDcfBypass);
    case 14: return fatness;
    case 15: return vstParamToNorm(octave, 0, 10);
    case 16: return vstParamToNorm(coarse, -11, 11);
    case 17: return tuneFine;
    case 18: return glide;
    case 19: return vstParamToNorm(rootKey, 0, 127);
    case 20: return vstParamToNorm(voiceGroup, 0, 15);
    case 21: {
        VoiceGroup* group = getVoiceGroupRecord();
        return group ? vstParamToNorm(group->getLimit(), 1, 128) : 0.0f;
    }
    case 22: return flag(kFlagNoTranspose);
    case 23: return flag(kFlagRawPlay);
    case 24: return lfo1Frequency;
    case 25: return lfo1Delay;
    case 26: return lfo1Sync != 0 ? 1.0f : 0.0f;
    case 27: return vstParamToNorm(lfo1Waveform, 0, 9);
    case 28: return lfo2Frequency;
    case 29: return lfo2Delay;
    case 30: return lfo2Sync != 0 ? 1.0f : 0.0f;
    case 31: return vstParamToNorm(lfo2Waveform, 0, 9);
    case 72: return flag(kFlagEnv1Bypass);
    case 73: return flag(kFlagEnv2Bypass);
    case 74: return vstParamToNorm(velocityLow, 0, 127);
    case 75: return vstParamToNorm(velocityHigh, 0, 127);
    case 76: return vstParamToNorm(keyLow, 0, 127);
    case 77: return vstParamToNorm(keyHigh, 0, 127);
    case 211: return vstParamToNorm(filterVendor, 0, 2);
    case 225: return vstParamToNorm(triggerBool[0], 0, 2);
    case 226: return vstParamToNorm(triggerBool[1], 0, 2);
    case 227: return boost;
    case 228: return keyOffDecay;
    case 229: return voicePriority;
    case 230: return vstParamToNorm(triggerBool[2], 0, 2);
    case 231: return releaseAmount;
    case 232: return vstParamToNorm(releaseMode, 0, 5);
    case 233: return flag(kFlagCtrlInRelease);
    case 234: return (state & kStateLfoBypass) ? 1.0f : 0.0f;
    case 239:
    case 241: {
        const MultiPointEnvelope* env = index == 239 ? ampEnvelope : filterEnvelope;
        const int32_t s = env->getSustainPoint();
        return (s >= 0 && s <= 7) ? envelopeValue(env, 8 + s) : 0.0f;
    }
    case 240:
    case 242: {
        const MultiPointEnvelope* env = index == 240 ? ampEnvelope : filterEnvelope;
        const int32_t s = env->getSustainPoint();
        const int32_t point = (index == 240 && triggerCondition[0] == 2) ? s + 1 : s;
        return (s >= 0 && s <= 7 && point <= 7) ? envelopeValue(env, point) : 0.0f;
    }
    case 255: return vstParamToNorm(triggerLogic, 0, 4);
    case 256: return (muteWord & kMuteMuted) ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

void VstSample::getParameterName(int32_t index, char* text) const
{
    if (!text) return;
    const size_t n = 64;
    text[0] = 0;
    static constexpr const char* kFixed[] = { "Volume", "Pan", "DCA Amount", "Velocity Amount", "Spread", "Output",
        "DCA Bypass", "Cutoff", "Resonance", "DCF Amount", "DCF Velocity", "Filter Type", "Filter dB", "DCF Bypass",
        "Fatness", "Octave", "Tune Coarse", "Tune Fine", "Glide", "Root Key", "Voice Group", "Voices", "No Transpose",
        "Raw Play", "Lfo1 Frequency", "Lfo1 Delay", "Lfo1 Sync", "Lfo1 Waveform", "Lfo2 Frequency", "Lfo2 Delay",
        "Lfo2 Sync", "Lfo2 Waveform" };
    if (index >= 0 && index <= 31) {
        std::snprintf(text, n, "%s", kFixed[index]);
    } else if (index >= 32 && index <= 43) {
        std::snprintf(text, n, "Mod Value%d", int(index - 31));
    } else if (index >= 44 && index <= 55) {
        std::snprintf(text, n, "Mod Value%d Lo (offset)", int(index - 43));
    } else if (index >= 56 && index <= 67) {
        std::snprintf(text, n, "Mod Value%d Hi (range)", int(index - 55));
    } else if (index >= 68 && index <= 71) {
        std::snprintf(text, n, "Controller %d", int(index - 67));
    } else if (index >= 78 && index <= 89) {
        std::snprintf(text, n, "Source%d", int(index - 77));
    } else if (index >= 90 && index <= 101) {
        std::snprintf(text, n, "Amount%d", int(index - 89));
    } else if (index >= 102 && index <= 113) {
        std::snprintf(text, n, "Destination%d", int(index - 101));
    } else if (index >= 114 && index <= 125) {
        std::snprintf(text, n, "Source Value%d", int(index - 113));
    } else if (index >= 140 && index <= 145) {
        std::snprintf(text, n, "Env1 Duration%d", int(index - 137));
    } else if (index >= 146 && index <= 153) {
        std::snprintf(text, n, "Env1 Level%d", int(index - 145));
    } else if (index >= 156 && index <= 161) {
        std::snprintf(text, n, "Env2 Duration%d", int(index - 153));
    } else if (index >= 162 && index <= 169) {
        std::snprintf(text, n, "Env2 Level%d", int(index - 161));
    } else if ((index >= 170 && index <= 193) || (index >= 235 && index <= 237)) {
        const int32_t source = index >= 235 ? 4 : kVstParamShapingRows[(index - 170) / 3];
        const int32_t which = index >= 235 ? index - 235 : (index - 170) % 3;
        static constexpr const char* kKinds[3] = { "Mod Offs", "Mod Range", "Mod Func" };
        std::snprintf(text, n, "%s %s", kKinds[which], kVstParamShapingNames[source]);
    } else if (index >= 194 && index <= 201) {
        std::snprintf(text, n, "Env1 Curve%d", int(index - 193));
    } else if (index >= 202 && index <= 209) {
        std::snprintf(text, n, "Env2 Curve%d", int(index - 201));
    } else if (index >= 212 && index <= 214) {
        std::snprintf(text, n, "Trig Lo %d", int(index - 211));
    } else if (index >= 215 && index <= 217) {
        std::snprintf(text, n, "Trig Hi %d", int(index - 214));
    } else if (index >= 218 && index <= 220) {
        std::snprintf(text, n, "Trig Cont%d", int(index - 217));
    } else if (index >= 221 && index <= 224) {
        std::snprintf(text, n, "Trig Cond%d", int(index - 220));
    } else if (index >= 243 && index <= 254) {
        const int32_t t = index - 243;
        static constexpr const char* kKinds[3] = { "Mod Offs Ctrl%d", "Mod Range Ctrl%d", "Mod Func Ctrl%d" };
        std::snprintf(text, n, kKinds[t % 3], int(t / 3 + 1));
    } else {
        const char* name = "not Used";
        switch (index) {
        case 72: name = "Env1 Bypass"; break;
        case 73: name = "Env2 Bypass"; break;
        case 74: name = "Velocity Low"; break;
        case 75: name = "Velocity High"; break;
        case 76: name = "Note Low"; break;
        case 77: name = "Note High"; break;
        case 138: name = "DCF Attack"; break;
        case 139: name = "DCF Decay"; break;
        case 154: name = "DCA Attack"; break;
        case 155: name = "DCA Decay"; break;
        case 211: name = "Filter Vendor"; break;
        case 225: name = "Trig Bool A"; break;
        case 226: name = "Trig Bool B"; break;
        case 227: name = "+36db"; break;
        case 228: name = "Key Off Decay"; break;
        case 229: name = "Voice Priority"; break;
        case 230: name = "Trig Bool C"; break;
        case 231: name = "Release Amount"; break;
        case 232: name = "Release Mode"; break;
        case 233: name = "Ctrl in Release"; break;
        case 234: name = "LFO Bypass"; break;
        case 239: name = "DCA Sustain"; break;
        case 240: name = "DCA Release"; break;
        case 241: name = "DCF Sustain"; break;
        case 242: name = "DCF Release"; break;
        case 255: name = "Trig Logic"; break;
        case 256: name = "Mute"; break;
        default: break;
        }
        std::snprintf(text, n, "%s", name);
    }
}

void VstSample::getParameterLabel(int32_t index, char* text) const
{
    if (!text) return;
    const char* label = "";
    if (index >= 0 && index <= 31) {
        static constexpr const char* kFixed[] = { "Amount", "Pan", "Amount", "Amount", "Amount", "Output", "State",
            "Amount", "Amount", "Amount", "Amount", "Type", "Range", "State", "Amount", "Octave", "Semi", "Cents",
            "Amount", "Midi", "Group", "Voices", "State", "State", "Hertz", "Amount", "State", "Index", "Hertz",
            "Amount", "State", "Index" };
        label = kFixed[index];
    } else if (index >= 32 && index <= 43) {
        label = "Amount";
    } else if (index >= 44 && index <= 55) {
        label = "Range Lo";
    } else if (index >= 56 && index <= 67) {
        label = "Range Hi";
    } else if (index >= 68 && index <= 71) {
        label = "Midi";
    } else if (index == 72 || index == 73 || index == 233) {
        label = "State";
    } else if (index >= 74 && index <= 77) {
        label = "Midi";
    } else if (index >= 78 && index <= 89) {
        label = "Source";
    } else if (index >= 90 && index <= 101) {
        label = "Amount";
    } else if (index >= 102 && index <= 113) {
        label = "Destination";
    } else if (index >= 114 && index <= 125) {
        label = "Source Value";
    } else if (index >= 138 && index <= 169) {
        label = ((index - 138) % 16) < 8 ? "Seconds" : "Level";
    } else if ((index >= 170 && index <= 209) || (index >= 235 && index <= 237) || (index >= 243 && index <= 254)
        || index == 229 || index == 231) {
        label = "Amount";
    } else if (index >= 212 && index <= 214) {
        label = "TrigCont Lo";
    } else if (index >= 215 && index <= 217) {
        label = "TrigCont Hi";
    } else if (index >= 218 && index <= 220) {
        label = "TrigCont Type";
    } else if (index >= 221 && index <= 224) {
        label = "TrigCondition";
    } else if (index == 225 || index == 226 || index == 230) {
        label = "Bool";
    } else if (index == 227) {
        label = " db";
    } else if (index == 228) {
        label = " sec ";
    }
    std::snprintf(text, 64, "%s", label);
}

void VstSample::getParameterDisplay(int32_t index, char* text) const
{
    if (!text) return;
    const size_t n = 64;
    text[0] = 0;
    const float x = getParameter(index);
    auto percent = [&](int32_t lo, int32_t hi) { std::snprintf(text, n, "%d%%", int(vstParamToInt(x, lo, hi))); };
    auto plain = [&](int32_t lo, int32_t hi) { std::snprintf(text, n, "%d", int(vstParamToInt(x, lo, hi))); };
    auto onOff = [&]() { std::snprintf(text, n, "%s", x >= 0.5f ? "ON" : "OFF"); };
    auto note = [&](int32_t key) { getNoteName(key, text, n); };
    auto envelopeText = [&](const MultiPointEnvelope* env, int32_t k) {
        const int32_t point = k & 7;
        if (point >= env->getCount()) {
            std::snprintf(text, n, k < 8 ? "%2.2fs" : "%1.3f", 0.0);
            return;
        }
        const MpePoint& p = env->getPoint(point);
        if (k < 8)
            std::snprintf(text, n, "%2.2fs", 10.0 * p.duration);
        else
            std::snprintf(text, n, "%1.3f", p.level);
    };
    if (index >= 32 && index <= 43) {
        std::snprintf(text, n, "%.1f", 200.0 * x - 100.0);
    } else if (index >= 44 && index <= 67) {
        plain(0, 100);
    } else if (index >= 68 && index <= 71) {
        std::snprintf(text, n, "%d", int(controllers[index - 68]));
    } else if (index >= 78 && index <= 89) {
        std::snprintf(text, n, "%d", int(modSource[index - 78]) + 1);
    } else if (index >= 90 && index <= 101) {
        std::snprintf(text, n, "%d", int(modAmountSource[index - 90]) + 1);
    } else if (index >= 102 && index <= 113) {
        std::snprintf(text, n, "%d", int(modDestination[index - 102]) + 1);
    } else if (index >= 114 && index <= 125) {
        vstParamNumbers(text, x, 0, 10000);
    } else if (index >= 126 && index <= 137) {
        if (modDestination[index - 126] == 5)
            std::snprintf(text, n, "%2.1f", (double(x) - 0.5) * 24.0);
        else
            vstParamNumbers(text, x, -10000, 10000);
    } else if (index >= 138 && index <= 153) {
        envelopeText(filterEnvelope, index - 138);
    } else if (index >= 154 && index <= 169) {
        envelopeText(ampEnvelope, index - 154);
    } else if ((index >= 170 && index <= 193) || (index >= 235 && index <= 237) || (index >= 243 && index <= 254)) {
        int32_t which;
        if (index >= 243)
            which = (index - 243) % 3;
        else if (index >= 235)
            which = index - 235;
        else
            which = (index - 170) % 3;
        if (which == 0)
            plain(-100, 100);
        else if (which == 1)
            plain(0, 100);
        else
            std::snprintf(text, n, "%s", kVstParamShapingFunctions[vstParamToInt(x, 0, 9)]);
    } else if (index >= 194 && index <= 209) {
        std::snprintf(text, n, "%1.2f", double(x));
    } else if (index >= 212 && index <= 217) {
        plain(0, 127);
    } else if (index >= 218 && index <= 220) {
        std::snprintf(text, n, "%d", int(triggerController[index - 218]));
    } else if (index >= 221 && index <= 224) {
        std::snprintf(text, n, "%d", int(triggerCondition[index - 221]));
    } else {
        switch (index) {
        case 0:
            if (volume < 1e-7)
                std::snprintf(text, n, "%s", kVstParamMinusInfinity);
            else
                std::snprintf(text, n, "%1.1fdB", 20.0 * std::log10(volume));
            break;
        case 1:
            if (pan >= 0.48 && pan <= 0.52)
                std::snprintf(text, n, "<C>");
            else if (pan < 0.5)
                std::snprintf(text, n, "L %2d", int((0.5 - pan) * 128.0 + 0.5));
            else
                std::snprintf(text, n, "R %2d", int((pan - 0.5) * 128.0 + 0.5));
            break;
        case 2:
        case 3:
        case 4:
        case 10: percent(0, 100); break;
        case 5: std::snprintf(text, n, "%d", int(output)); break;
        case 6:
        case 13:
        case 22:
        case 23:
        case 26:
        case 30:
        case 72:
        case 73:
        case 233:
        case 234: onOff(); break;
        case 7:
        case 8:
        case 14:
        case 17:
        case 231:
            if (index == 17)
                plain(-100, 100);
            else
                plain(0, 100);
            break;
        case 9: percent(-100, 100); break;
        case 11: std::snprintf(text, n, "%d", int(filterType) + 1); break;
        case 12: std::snprintf(text, n, "%s", filterSlope != 0 ? "24 dB" : "12 dB"); break;
        case 15: std::snprintf(text, n, "%d", int(octave) - 5); break;
        case 16: std::snprintf(text, n, "%d", int(coarse)); break;
        case 18: std::snprintf(text, n, "%2.2fs", 3.0 * double(glide)); break;
        case 19: note(rootKey); break;
        case 20: std::snprintf(text, n, "%d", int(voiceGroup) + 1); break;
        case 21: {
            VoiceGroup* group = getVoiceGroupRecord();
            if (group) std::snprintf(text, n, "%d", int(group->getLimit()));
            break;
        }
        case 24:
        case 28: {
            const float sync = index == 24 ? lfo1Sync : lfo2Sync;
            if (sync != 0)
                std::snprintf(text, n, "%s", kVstParamNoteValues[std::min(int32_t(double(x) * 14.0), 13)]);
            else
                std::snprintf(text, n, "%2.2fHz", (index == 24 ? 30.0 : 10.0) * double(x));
            break;
        }
        case 25:
        case 29: std::snprintf(text, n, "%2.2fs", 6.0 * double(x) - 3.0); break;
        case 27: std::snprintf(text, n, "%s", kVstParamWaveforms[std::clamp(lfo1Waveform, 0, 9)]); break;
        case 31: std::snprintf(text, n, "%s", kVstParamWaveforms[std::clamp(lfo2Waveform, 0, 9)]); break;
        case 74: std::snprintf(text, n, "%d", int(velocityLow)); break;
        case 75: std::snprintf(text, n, "%d", int(velocityHigh)); break;
        case 76: note(keyLow); break;
        case 77: note(keyHigh); break;
        case 211: {
            static constexpr const char* kVendors[3] = { "Brisel", "Waldorf", "Off" };
            std::snprintf(text, n, "%s", kVendors[std::clamp(filterVendor, 0, 2)]);
            break;
        }
        case 225: std::snprintf(text, n, "%s", vstParamBoolText(triggerBool[0])); break;
        case 226: std::snprintf(text, n, "%s", vstParamBoolText(triggerBool[1])); break;
        case 230: std::snprintf(text, n, "%s", vstParamBoolText(triggerBool[2])); break;
        case 227:
            if (boost < 1e-7f)
                std::snprintf(text, n, "%s", kVstParamMinusInfinity);
            else
                std::snprintf(text, n, "%1.1fdB", 20.0 * std::log10(64.0 * double(boost) + 1.0));
            break;
        case 228: std::snprintf(text, n, "%2.2fs", 10.0 * double(x)); break;
        case 229: plain(0, 1000); break;
        case 232: std::snprintf(text, n, "%d", int(releaseMode)); break;
        case 239:
        case 241: {
            const MultiPointEnvelope* env = index == 239 ? ampEnvelope : filterEnvelope;
            const int32_t s = env->getSustainPoint();
            const double level = (s >= 0 && s <= 7 && s < env->getCount()) ? env->getPoint(s).level : 0.0;
            if (x < 1e-7f || !(level > 0))
                std::snprintf(text, n, "%s", kVstParamMinusInfinity);
            else
                std::snprintf(text, n, "%.1fdB", 20.0 * std::log10(level));
            break;
        }
        case 240:
        case 242: {
            const MultiPointEnvelope* env = index == 240 ? ampEnvelope : filterEnvelope;
            const int32_t s = env->getSustainPoint();
            const int32_t point = (index == 240 && triggerCondition[0] == 2) ? s + 1 : s;
            const double t = (s >= 0 && s <= 7 && point <= 7 && point < env->getCount()) ? env->getPoint(point).duration
                                                                                          : 0.0;
            std::snprintf(text, n, "%.2fs", 10.0 * t);
            break;
        }
        case 255: std::snprintf(text, n, "%d", int(triggerLogic)); break;
        case 256: std::snprintf(text, n, "%s", (muteWord & kMuteMuted) ? "Muted" : "Unmuted"); break;
        default: break;
        }
    }
}

bool VstSample::stringToParameter(int32_t index, const char* text, float& value) const
{
    const bool envelopeRow = (index >= 138 && index <= 169) || (index >= 239 && index <= 242);
    bool parses = false;
    if ((index >= 0 && index <= 4) || (index >= 7 && index <= 10) || (index >= 14 && index <= 21) || index == 24
        || index == 25 || index == 28 || index == 29 || (index >= 32 && index <= 67) || (index >= 74 && index <= 77)
        || envelopeRow || index == 228 || index == 231)
        parses = true;
    if (!parses) return false;
    if (!text) return !envelopeRow;
    int32_t i = 0;
    double d = 0;
    auto intTo = [&](int32_t lo, int32_t hi) {
        if (vstParamReadInt(text, i)) value = vstParamToNorm(i, lo, hi);
        return true;
    };
    auto noteTo = [&]() {
        const int32_t key = parseNoteText(text);
        if (key >= 0) value = vstParamToNorm(key, 0, 127);
        return true;
    };
    if (envelopeRow) {
        if (!vstParamReadDouble(text, d)) return false;
        const bool level = (index >= 138 && index <= 169) ? ((index - 138) % 16) >= 8 : (index == 239 || index == 241);
        if (level)
            value = float(std::pow(10.0, d / 60.0));
        else
            value = std::max(0.0f, vstParamNormFromTime(d / 10.0));
        return true;
    }
    if (index >= 32 && index <= 43) {
        if (vstParamReadDouble(text, d)) value = float((d + 100.0) / 200.0);
        return true;
    }
    if (index >= 44 && index <= 67) return intTo(0, 100);
    switch (index) {
    case 0:
        if (vstParamReadDouble(text, d)) value = vstParamClamp(std::pow(10.0, d / 20.0) / 2.0);
        return true;
    case 1:
        if (vstParamReadInt(text, i)) {
            if (i == 0)
                value = 0.5f;
            else if (i > 0)
                value = 0.5f + vstParamToNorm(i, 0, 64) / 2.0f;
            else
                value = vstParamToNorm(i, -64, 0) / 2.0f;
        }
        return true;
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 10:
    case 14:
    case 231: return intTo(0, 100);
    case 9:
    case 17: return intTo(-100, 100);
    case 15: return intTo(-5, 5);
    case 16: return intTo(-11, 11);
    case 18:
        if (vstParamReadDouble(text, d)) value = vstParamClamp(d / 3.0);
        return true;
    case 19:
    case 76:
    case 77: return noteTo();
    case 20: return intTo(1, 16);
    case 21: return intTo(1, 128);
    case 24:
    case 28:
        if (vstParamReadDouble(text, d)) value = vstParamClamp(d / (index == 24 ? 30.0 : 10.0));
        return true;
    case 25:
    case 29:
        if (vstParamReadDouble(text, d)) value = vstParamClamp((d + 3.0) / 6.0);
        return true;
    case 74:
    case 75: return intTo(0, 127);
    case 228:
        if (vstParamReadDouble(text, d)) value = vstParamClamp(d * 0.1);
        return true;
    default: return false;
    }
}
