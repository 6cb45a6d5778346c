/*
 * Maps the numbered parameters of a zone, floats of nominally 0..1, to its fields, envelopes and
 * voice group, and gives their names, labels and texts. kVstParamRows has one row per parameter or
 * run of parameters, with function pointers to get, set, show and parse; an array built at compile
 * time finds the row of an index. The VstSample methods at the end look up the row and call
 * through it. Setters that affect derived state store the field first and then call the zone's
 * update or notify method. Parsing yields a value and stores nothing.
 */
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsample.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// The literal is split because a hex escape takes in the hex digits that follow, and both d and B
// are hex digits; in one piece \xB0dB would be a single escape.
constexpr const char* kVstParamMinusInfinity = "-\xB0" "dB"; // minus, the Mac Roman infinity sign, dB

// The stored waveform number 0..9 indexes this list, so a new order would rename the waveforms of
// existing zones.
constexpr const char* kVstParamWaveforms[10] = { "Sine", "Triangle", "Pulse", "Sawtooth", "SawPulse", "Pulse15",
    "Pulse30", "SineComplex", "Log Pos", "Log Neg" };
constexpr const char* kVstParamShapingFunctions[10] = { "Linear", "Pos Log", "Neg Log", "Sine", "Triangle", "Pulse",
    "Pulse 25", "Pulse 15", "Pulse 30", "Sine Complex" };
constexpr const char* kVstParamNoteValues[14] = { "1/32", "1/16 T", "1/16", "1/8 T", "1/16 *", "1/8", "1/4 T",
    "1/8 *", "1/4", "1/2 T", "1/4 *", "1/2", "3/4", "1" };
// Shaping sources of the parameter rows 170..193, in row order, as indices of the shaping array.
constexpr int32_t kVstParamShapingRows[8] = { 0, 1, 2, 3, 5, 6, 7, 8 };
// Indexed by shaping source, not by parameter row. Source 4, VelocityOff, is absent from the list
// above because rows 235..237 hold it.
constexpr const char* kVstParamShapingNames[9] = { "Note", "Note2", "Velo", "Velo2", "VelocityOff", "Pitch", "Pitch2",
    "Mod", "Mod2" };

int32_t vstParamToInt(double x, int32_t lo, int32_t hi)
{
    if (x >= 1.0) return hi;
    // Written as a negated test so that NaN becomes 0 too and ends at lo; casting NaN to an
    // integer would be undefined.
    if (!(x > 0.0)) x = 0.0;
    return std::clamp(lo + int32_t(std::floor(x * double(hi - lo) + 0.99999)), lo, hi);
}

// Inverse of vstParamToInt for whole steps: key 36 of 0..127 gives 0.2835. Numbers outside the
// range come out as 0 or 1.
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

// Reads the number at the start of text and ignores what follows, so 50% gives 50. Returns false,
// with out unchanged, for null, for text without a leading number and for numbers too large for
// long.
bool vstParamReadInt(const char* text, int32_t& out)
{
    if (!text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    // long can be wider than 32 bits, so the clamp comes before the cast; with a 64-bit long,
    // 3000000000 becomes 2147483647.
    out = int32_t(std::clamp(v, -2147483647L, 2147483647L));
    return true;
}

bool vstParamReadDouble(const char* text, double& out)
{
    if (!text) return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // strtod also accepts inf and nan and returns infinity for a number too large; isfinite turns
    // all of them away.
    if (end == text || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Shows the step divided by 100, as a whole number when it lies within 0.05 of one. On 0..10000,
// 0.125 gives 1250 and shows 12.5, while 0.5 gives 5000 and shows 50. text needs 64 bytes.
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
    // Each halving of x divides the time by ten: 1 gives 1, 0.5 gives 0.1 and 0.25 gives 0.01.
    // Zero and below are split off, since a negative x has no logarithm. The texts show ten times
    // this number as seconds.
    return x > 0 ? std::pow(10.0, std::log2(x)) : 0.0;
}

// Inverse of vstParamTimeFromNorm, since 10^log2(x) equals x^(1 / log10(2)): 0.1 gives 0.5. A time
// of 0 or less comes back unchanged, so a caller that needs 0..1 must limit it.
float vstParamNormFromTime(double t)
{
    return t > 0 ? float(std::pow(t, std::log10(2.0))) : float(t);
}

// Values from 0.5 up set the bit and lower ones clear it; the other flags stay as they are.
void vstParamSetFlag(VstSample& z, uint32_t bit, float value)
{
    z.flags = value >= 0.5f ? (z.flags | bit) : (z.flags & ~bit);
}

// Point k & 7 of an envelope: its time for k < 8, its level above.
void vstParamSetEnvelope(MultiPointEnvelope* env, int32_t k, double v)
{
    // A missing envelope, a k outside 0..15 or a point the envelope does not have makes the call
    // do nothing.
    if (!env || k < 0 || k > 15) return;
    const int32_t point = k & 7;
    if (point >= env->getCount()) return;
    // Works on a copy of the whole point, so the members not set here go back unchanged with
    // setPoint.
    MpePoint p = env->getPoint(point);
    if (k < 8)
        p.duration = vstParamTimeFromNorm(v);
    else
        p.level = v * v * v;
    env->setPoint(point, &p);
    env->pointChanged();
}

// Inverse of vstParamSetEnvelope: the cube root undoes v * v * v, so a level of 0.125, about -18
// dB, reads as 0.5. A missing envelope and a point beyond the count read as 0.
float vstParamEnvelope(const MultiPointEnvelope* env, int32_t k)
{
    if (!env || k < 0 || k > 15) return 0.0f;
    const int32_t point = k & 7;
    if (point >= env->getCount()) return 0.0f;
    const MpePoint& p = env->getPoint(point);
    if (k < 8) return vstParamNormFromTime(p.duration);
    return float(std::cbrt(p.level));
}

// Writes the stored quantity and not the normalised one: a duration of 0.1 shows as 1.00s and a
// level of 0.125 as 0.125. env must not be null and text must hold 64 bytes.
void vstParamEnvelopeText(const MultiPointEnvelope* env, int32_t k, char* text)
{
    const int32_t point = k & 7;
    if (point >= env->getCount()) {
        std::snprintf(text, 64, k < 8 ? "%2.2fs" : "%1.3f", 0.0);
        return;
    }
    const MpePoint& p = env->getPoint(point);
    if (k < 8)
        std::snprintf(text, 64, "%2.2fs", 10.0 * p.duration);
    else
        std::snprintf(text, 64, "%1.3f", p.level);
}

// The envelope and point of the sustain rows: 239 and 240 the amp envelope's
// sustain level and release time, 241 and 242 the filter envelope's. The amp
// release under trigger condition 2 is the point after the sustain point.
MultiPointEnvelope* vstParamSustainEnvelope(const VstSample& z, int32_t index)
{
    return (index == 239 || index == 240) ? z.getAmpEnvelope() : z.getFilterEnvelope();
}

// With the sustain point at 2 and triggerCondition[0] equal to 2, row 240 works on point 3;
// otherwise, and for row 242, on point 2. The result can be 8, so the callers test it.
int32_t vstParamReleasePoint(const VstSample& z, int32_t index, int32_t s)
{
    return (index == 240 && z.triggerCondition[0] == 2) ? s + 1 : s;
}

// Adding 8 moves from the time half to the level half of k: sustain point 2 is read as k 10. A
// sustain index outside 0..7 gives 0.
float vstParamGetSustain(const VstSample& z, int32_t index)
{
    const MultiPointEnvelope* env = vstParamSustainEnvelope(z, index);
    const int32_t s = env->getSustainPoint();
    return (s >= 0 && s <= 7) ? vstParamEnvelope(env, 8 + s) : 0.0f;
}

void vstParamSetSustain(VstSample& z, int32_t index, float value)
{
    MultiPointEnvelope* env = vstParamSustainEnvelope(z, index);
    const int32_t s = env->getSustainPoint();
    if (s >= 0 && s <= 7) vstParamSetEnvelope(env, 8 + s, value);
}

void vstParamShowSustain(const VstSample& z, int32_t index, float x, char* text)
{
    const MultiPointEnvelope* env = vstParamSustainEnvelope(z, index);
    const int32_t s = env->getSustainPoint();
    // The count is tested before getPoint because this path does not go through vstParamEnvelope,
    // which makes that test itself.
    const double level = (s >= 0 && s <= 7 && s < env->getCount()) ? env->getPoint(s).level : 0.0;
    // Catches a level of 0 before the logarithm, and the negated test takes NaN along. A level of
    // 0.125 shows as -18.1dB.
    if (x < 1e-7f || !(level > 0))
        std::snprintf(text, 64, "%s", kVstParamMinusInfinity);
    else
        std::snprintf(text, 64, "%.1fdB", 20.0 * std::log10(level));
}

float vstParamGetRelease(const VstSample& z, int32_t index)
{
    const MultiPointEnvelope* env = vstParamSustainEnvelope(z, index);
    const int32_t s = env->getSustainPoint();
    const int32_t point = vstParamReleasePoint(z, index, s);
    // The test of point matters when s is 7 and the release is one point later: k 8 would mean the
    // level of point 0, not a time.
    return (s >= 0 && s <= 7 && point <= 7) ? vstParamEnvelope(env, point) : 0.0f;
}

void vstParamSetRelease(VstSample& z, int32_t index, float value)
{
    MultiPointEnvelope* env = vstParamSustainEnvelope(z, index);
    const int32_t s = env->getSustainPoint();
    const int32_t point = vstParamReleasePoint(z, index, s);
    if (s >= 0 && s <= 7 && point <= 7) vstParamSetEnvelope(env, point, value);
}

// Reads the duration straight from the point and shows ten times it, so 0.1 is 1.00s; no usable
// point shows 0.00s. The float argument has no name because it is there just to fit the show
// column.
void vstParamShowRelease(const VstSample& z, int32_t index, float, char* text)
{
    const MultiPointEnvelope* env = vstParamSustainEnvelope(z, index);
    const int32_t s = env->getSustainPoint();
    const int32_t point = vstParamReleasePoint(z, index, s);
    const double t = (s >= 0 && s <= 7 && point <= 7 && point < env->getCount()) ? env->getPoint(point).duration : 0.0;
    std::snprintf(text, 64, "%.2fs", 10.0 * t);
}

// Shaping rows 170..193 and 235..237: the source and whether offset (0),
// range (1) or function (2).
int32_t vstParamShapingSource(int32_t index)
{
    // Three rows belong to one source: 182 gives (182 - 170) / 3 = 4 and, through the list, source
    // 5. Rows 235..237 sit apart from that run and mean source 4.
    return index >= 235 ? 4 : kVstParamShapingRows[(index - 170) / 3];
}

int32_t vstParamShapingPart(int32_t index)
{
    return index >= 235 ? index - 235 : (index - 170) % 3;
}

// The text forms a row shows and parses; text holds 64 bytes.
template <int32_t Lo, int32_t Hi> void vstParamShowPlain(const VstSample&, int32_t, float x, char* text)
{
    // Rounds like vstParamToInt, so on -100..100 a value of 0.5 shows 0.
    std::snprintf(text, 64, "%d", int(vstParamToInt(x, Lo, Hi)));
}

template <int32_t Lo, int32_t Hi> void vstParamShowPercent(const VstSample&, int32_t, float x, char* text)
{
    std::snprintf(text, 64, "%d%%", int(vstParamToInt(x, Lo, Hi)));
}

void vstParamShowOnOff(const VstSample&, int32_t, float x, char* text)
{
    std::snprintf(text, 64, "%s", x >= 0.5f ? "ON" : "OFF");
}

// The caller decides from its own field what counts as silent, which keeps 0 away from the
// logarithm. A gain of 1 shows 0.0dB and 2 shows 6.0dB.
void vstParamShowDecibels(char* text, double gain, bool silent)
{
    if (silent)
        std::snprintf(text, 64, "%s", kVstParamMinusInfinity);
    else
        std::snprintf(text, 64, "%1.1fdB", 20.0 * std::log10(gain));
}

template <auto Field, int32_t Add> void vstParamShowField(const VstSample& z, int32_t, float, char* text)
{
    // Prints the stored field, not the value passed in. Add shifts it to the number the user sees:
    // octave 5 with -5 shows 0, filter type 0 with 1 shows 1.
    std::snprintf(text, 64, "%d", int(z.*Field) + Add);
}

template <auto Array, int32_t First, int32_t Add> void vstParamShowAt(const VstSample& z, int32_t index, float, char* text)
{
    std::snprintf(text, 64, "%d", int((z.*Array)[index - First]) + Add);
}

template <auto Field> void vstParamShowNote(const VstSample& z, int32_t, float, char* text)
{
    getNoteName(z.*Field, text, 64);
}

template <int32_t Lo, int32_t Hi> bool vstParamParseInt(int32_t, const char* text, float& value)
{
    int32_t i = 0;
    // Text without a number leaves value alone and still returns true. A number beyond the range
    // is limited by vstParamToNorm: 150 on 0..100 gives 1.
    if (vstParamReadInt(text, i)) value = vstParamToNorm(i, Lo, Hi);
    return true;
}

// Returns true for null and unreadable text as well, with value unchanged; a negative key from
// parseNoteText counts as unreadable. Key 60 gives 60 / 127 = 0.4724.
bool vstParamParseNote(int32_t, const char* text, float& value)
{
    if (!text) return true;
    const int32_t key = parseNoteText(text);
    if (key >= 0) value = vstParamToNorm(key, 0, 127);
    return true;
}

// A number read from the text and turned into a value, kept in 0..1.
template <double (*Form)(double)> bool vstParamParseClamped(int32_t, const char* text, float& value)
{
    double d = 0;
    // Form first turns the unit the user types into the 0..1 scale; the clamp then absorbs entries
    // beyond it, such as 12 dB for the volume.
    if (vstParamReadDouble(text, d)) value = vstParamClamp(Form(d));
    return true;
}

// Envelope rows answer false for a text that is no number, and for none.
bool vstParamParseEnvelope(bool level, const char* text, float& value)
{
    double d = 0;
    if (!vstParamReadDouble(text, d)) return false;
    // A stored level is the cube of the value, so its decibels are 60 × log10(value), hence the
    // 60: -18 gives 10^-0.3 = 0.501. Times are typed in seconds, ten to a duration of 1: an entry
    // of 1 gives 0.1 and then 0.5. max turns the negative result of a negative time into 0.
    if (level)
        value = float(std::pow(10.0, d / 60.0));
    else
        value = std::max(0.0f, vstParamNormFromTime(d / 10.0));
    return true;
}

bool vstParamParseEnvelopeTime(int32_t, const char* text, float& value)
{
    return vstParamParseEnvelope(false, text, value);
}

bool vstParamParseEnvelopeLevel(int32_t, const char* text, float& value)
{
    return vstParamParseEnvelope(true, text, value);
}

// Plain fields and arrays of fields: a float stored as it comes, an integer
// stored as a step of Lo..Hi.
template <auto Field> float vstParamGetFloat(const VstSample& z, int32_t)
{
    return z.*Field;
}

template <auto Field> void vstParamSetFloat(VstSample& z, int32_t, float value)
{
    // No clamp and no rounding, so the field keeps what the caller passes.
    z.*Field = value;
}

template <auto Array, int32_t First> float vstParamGetFloatAt(const VstSample& z, int32_t index)
{
    // First must be the first index of the family and the family no longer than the array, as the
    // subtraction relies on it. Index 35 with First 32 is element 3.
    return (z.*Array)[index - First];
}

template <auto Array, int32_t First> void vstParamSetFloatAt(VstSample& z, int32_t index, float value)
{
    (z.*Array)[index - First] = value;
}

template <auto Field, int32_t Lo, int32_t Hi> float vstParamGetStep(const VstSample& z, int32_t)
{
    return vstParamToNorm(z.*Field, Lo, Hi);
}

template <auto Field, int32_t Lo, int32_t Hi> void vstParamSetStep(VstSample& z, int32_t, float value)
{
    using T = std::remove_reference_t<decltype(z.*Field)>;
    // T is the field's own type, so one template serves the int32_t fields and the byte
    // triggerLogic; Lo..Hi must fit that type.
    z.*Field = T(vstParamToInt(value, Lo, Hi));
}

template <auto Array, int32_t First, int32_t Lo, int32_t Hi> float vstParamGetStepAt(const VstSample& z, int32_t index)
{
    return vstParamToNorm((z.*Array)[index - First], Lo, Hi);
}

// Stores a uint8_t, so Lo and Hi have to lie in 0..255.
template <auto Array, int32_t First, int32_t Lo, int32_t Hi>
void vstParamSetStepAt(VstSample& z, int32_t index, float value)
{
    (z.*Array)[index - First] = uint8_t(vstParamToInt(value, Lo, Hi));
}

template <uint32_t Bit> float vstParamGetFlag(const VstSample& z, int32_t)
{
    return (z.flags & Bit) ? 1.0f : 0.0f;
}

// A switch that changes which modulation the zone runs.
template <uint32_t Bit> void vstParamSetModFlag(VstSample& z, int32_t, float value)
{
    // The bit is stored before the call so that updateModulationState runs with the new flag in
    // place.
    vstParamSetFlag(z, Bit, value);
    z.updateModulationState();
}

// A setting the stream hears of when it changes.
template <auto Field, int32_t Lo, int32_t Hi> void vstParamSetStreamStep(VstSample& z, int32_t, float value)
{
    // Compares whole steps, so a moving control that stays within one step does not reach the
    // stream: on 0..10 both 0.45 and 0.5 are step 5.
    const int32_t v = vstParamToInt(value, Lo, Hi);
    if (v != z.*Field) {
        z.*Field = v;
        z.notifyStreamChanged();
    }
}

template <const char* const* Texts, auto Field, int32_t Last>
void vstParamShowName(const VstSample& z, int32_t, float, char* text)
{
    // The clamp keeps a stored number outside the list from reading past its ends; Last is the
    // index of the final text.
    std::snprintf(text, 64, "%s", Texts[std::clamp(int32_t(z.*Field), 0, Last)]);
}

template <auto Sync, int Hertz> void vstParamShowLfoRate(const VstSample& z, int32_t, float x, char* text)
{
    // With sync on, the value picks one of 14 note lengths: 0.5 × 14 = 7 is 1/8 *, and min keeps
    // 1.0, which gives 14, on the last entry. Without sync it scales to a rate: 0.5 with Hertz 30
    // shows 15.00Hz.
    if (z.*Sync != 0)
        std::snprintf(text, 64, "%s", kVstParamNoteValues[std::min(int32_t(double(x) * 14.0), 13)]);
    else
        std::snprintf(text, 64, "%2.2fHz", double(Hertz) * double(x));
}

template <int32_t Which> void vstParamShowTriggerBool(const VstSample& z, int32_t, float, char* text)
{
    // Which is fixed per row because element 2 has index 230, away from elements 0 and 1 at 225
    // and 226.
    std::snprintf(text, 64, "%s", vstParamBoolText(z.triggerBool[Which]));
}

// Halved because the row's value is volume / 2: 0 dB gives 0.5 and about 6 dB gives 1, the top.
double vstParamGainForm(double d) { return std::pow(10.0, d / 20.0) / 2.0; }
double vstParamGlideForm(double d) { return d / 3.0; }
// The divisors 30 and 10 equal the Hertz arguments of the two LFO rate rows and must change with
// them. Parse functions get no zone, so a typed number is taken as Hertz even while sync is on.
double vstParamLfo1Form(double d) { return d / 30.0; }
double vstParamLfo2Form(double d) { return d / 10.0; }
// Undoes the shown 6 × value - 3 seconds: -3 gives 0, 0 gives 0.5 and 3 gives 1.
double vstParamDelayForm(double d) { return (d + 3.0) / 6.0; }
double vstParamDecayForm(double d) { return d * 0.1; }

constexpr const char* kVstParamFilterVendors[3] = { "Brisel", "Waldorf", "Off" };

using VstParamGet = float (*)(const VstSample&, int32_t index);
using VstParamSet = void (*)(VstSample&, int32_t index, float value);
using VstParamShow = void (*)(const VstSample&, int32_t index, float value, char* text);
using VstParamParse = bool (*)(int32_t index, const char* text, float& value);
using VstParamName = void (*)(int32_t index, char* text);

// One row a parameter or a family of them, indices first..last. The name is
// a format taking index - first + number, or nameOf where it is made
// otherwise. A row without parse takes no text.
struct VstParamRow
{
    // Both ends are included. Many accessors subtract a fixed First, so a row's range and its
    // template arguments must change together.
    int16_t first = 0;
    int16_t last = 0;
    // Used as a printf format, so a name may hold one %d and no other conversion.
    const char* name = nullptr;
    // The number given to the first index: Env1 Duration starts at 3, so index 140 is Env1
    // Duration3 and 145 is Env1 Duration8.
    int16_t number = 0;
    // Takes precedence over name; the rows that set it leave name null.
    VstParamName nameOf = nullptr;
    const char* label = "";
    // get, set and show are called without a null test, so a row must fill all three.
    VstParamGet get = nullptr;
    VstParamSet set = nullptr;
    VstParamShow show = nullptr;
    // May stay null; stringToParameter then returns false.
    VstParamParse parse = nullptr;
};

void vstParamShapingName(int32_t index, char* text)
{
    static constexpr const char* kKinds[3] = { "Mod Offs", "Mod Range", "Mod Func" };
    std::snprintf(text, 64, "%s %s", kKinds[vstParamShapingPart(index)],
        kVstParamShapingNames[vstParamShapingSource(index)]);
}

void vstParamCtrlShapingName(int32_t index, char* text)
{
    // Three rows belong to one controller: 247 gives t 4, so part 1 of the second controller, Mod
    // Range Ctrl2.
    const int32_t t = index - 243;
    static constexpr const char* kKinds[3] = { "Mod Offs Ctrl%d", "Mod Range Ctrl%d", "Mod Func Ctrl%d" };
    std::snprintf(text, 64, kKinds[t % 3], int(t / 3 + 1));
}

// Offset and range are floats and go out as stored; the function is a number 0..9 and is scaled,
// so Pos Log, number 1, reads as 0.111.
float vstParamGetShaping(const VstSample& z, int32_t index)
{
    const int32_t source = vstParamShapingSource(index);
    const int32_t which = vstParamShapingPart(index);
    if (which == 0) return z.shaping[source].offset;
    if (which == 1) return z.shaping[source].range;
    return vstParamToNorm(z.shapingFunction[source], 0, 9);
}

void vstParamSetShaping(VstSample& z, int32_t index, float value)
{
    const int32_t source = vstParamShapingSource(index);
    const int32_t which = vstParamShapingPart(index);
    if (which == 0)
        z.shaping[source].offset = value;
    else if (which == 1)
        z.shaping[source].range = value;
    else
        z.shapingFunction[source] = uint8_t(vstParamToInt(value, 0, 9));
}

float vstParamGetCtrlShaping(const VstSample& z, int32_t index)
{
    // t runs 0..11, so c is 0..3 and fits the four-element arrays: 250 gives t 7 and c 2, the
    // range of the third controller.
    const int32_t t = index - 243, c = t / 3;
    if (t % 3 == 0) return z.ctrlShapingOffset[c];
    if (t % 3 == 1) return z.ctrlShapingRange[c];
    return vstParamToNorm(z.ctrlShapingFunction[c], 0, 9);
}

void vstParamSetCtrlShaping(VstSample& z, int32_t index, float value)
{
    const int32_t t = index - 243, c = t / 3;
    if (t % 3 == 0)
        z.ctrlShapingOffset[c] = value;
    else if (t % 3 == 1)
        z.ctrlShapingRange[c] = value;
    else
        z.ctrlShapingFunction[c] = uint8_t(vstParamToInt(value, 0, 9));
}

void vstParamShowShapingPart(int32_t which, float x, char* text)
{
    // An offset of 0.5 is the middle and shows 0, while a range of 0.5 shows 50. For the function,
    // x comes from number / 9 and rounds back to the same number; the limits 0 and 9 keep it
    // within the ten texts.
    if (which == 0)
        std::snprintf(text, 64, "%d", int(vstParamToInt(x, -100, 100)));
    else if (which == 1)
        std::snprintf(text, 64, "%d", int(vstParamToInt(x, 0, 100)));
    else
        std::snprintf(text, 64, "%s", kVstParamShapingFunctions[vstParamToInt(x, 0, 9)]);
}

// The modulation rows' values where the row's source (114..125) or amount
// source (126..137) is one of the constants 22..33.
template <auto Sources, int32_t First> float vstParamGetConstant(const VstSample& z, int32_t index)
{
    // The value belongs to the constant and not to the row: source 25 means modValues[3], so rows
    // that use the same constant share one value, and Mod Value4 at index 35 edits it too. Rows
    // with another source read as 0.
    const int32_t s = (z.*Sources)[index - First];
    return (s >= 22 && s <= 33) ? z.modValues[s - 22] : 0.0f;
}

template <auto Sources, int32_t First> void vstParamSetConstant(VstSample& z, int32_t index, float value)
{
    const int32_t s = (z.*Sources)[index - First];
    // A write for a row whose source is no constant is dropped, which keeps s - 22 within 0..11.
    if (s >= 22 && s <= 33) z.modValues[s - 22] = value;
}

template <bool Amp, int32_t First> float vstParamGetEnvelopePoint(const VstSample& z, int32_t index)
{
    // First is 138 or 154 for the whole family, so the attack, decay, duration and level rows
    // share one count: 139 is k 1, the time of point 1, and 146 is k 8, the level of point 0.
    return vstParamEnvelope(Amp ? z.getAmpEnvelope() : z.getFilterEnvelope(), index - First);
}

template <bool Amp, int32_t First> void vstParamSetEnvelopePoint(VstSample& z, int32_t index, float value)
{
    vstParamSetEnvelope(Amp ? z.getAmpEnvelope() : z.getFilterEnvelope(), index - First, value);
}

template <bool Amp, int32_t First> void vstParamShowEnvelopePoint(const VstSample& z, int32_t index, float, char* text)
{
    vstParamEnvelopeText(Amp ? z.getAmpEnvelope() : z.getFilterEnvelope(), index - First, text);
}

// Curves of points the envelope does not use are not kept.
float vstParamGetCurve(const VstSample& z, int32_t index)
{
    // Filter curves have 194..201 and amp curves 202..209. One mask serves both because 202 is 194
    // + 8: 205 gives 11 & 7 = 3.
    const MultiPointEnvelope* env = index < 202 ? z.getFilterEnvelope() : z.getAmpEnvelope();
    const int32_t point = (index - 194) & 7;
    return point < env->getCount() ? float(env->getPoints()[point].curve) : 0.0f;
}

void vstParamSetCurve(VstSample& z, int32_t index, float value)
{
    MultiPointEnvelope* env = index < 202 ? z.getFilterEnvelope() : z.getAmpEnvelope();
    const int32_t point = (index - 194) & 7;
    if (point < env->getCount()) env->setCurve(point, value);
}

// C++ requires the designated members in the order VstParamRow declares them. Lambdas without
// captures convert to the plain function pointers of a row. Ranges should not overlap, as the
// later row would win in the index array. The numeric ranges leave out 210 and 238.
constexpr VstParamRow kVstParamRows[] = {
    { .first = 0, .last = 0, .name = "Volume", .label = "Amount",
        .get = [](const VstSample& z, int32_t) { return float(z.volume / 2.0); },
        .set =
            [](VstSample& z, int32_t, float value) {
                // The value covers gains 0..2, so 0.5 is unity. effectiveGain has this factor in
                // it and would keep the old product without the next call.
                z.volume = 2.0 * double(value);
                z.updateEffectiveGain();
            },
        .show = [](const VstSample& z, int32_t, float, char* text) { vstParamShowDecibels(text, z.volume, z.volume < 1e-7); },
        .parse = vstParamParseClamped<vstParamGainForm> },
    { .first = 1, .last = 1, .name = "Pan", .label = "Pan",
        .get = [](const VstSample& z, int32_t) { return float(z.pan); },
        .set = [](VstSample& z, int32_t, float value) { z.pan = value; },
        .show =
            [](const VstSample& z, int32_t, float, char* text) {
                // The centre band comes first; outside it the distance from 0.5 is shown in 64
                // steps a side: a pan of 0.25 gives 32.5, cut to L 32.
                if (z.pan >= 0.48 && z.pan <= 0.52)
                    std::snprintf(text, 64, "<C>");
                else if (z.pan < 0.5)
                    std::snprintf(text, 64, "L %2d", int((0.5 - z.pan) * 128.0 + 0.5));
                else
                    std::snprintf(text, 64, "R %2d", int((z.pan - 0.5) * 128.0 + 0.5));
            },
        .parse =
            [](int32_t, const char* text, float& value) {
                int32_t i = 0;
                if (vstParamReadInt(text, i)) {
                    // Negative numbers are left and positive ones right: -32 gives 0.5 / 2 = 0.25
                    // and 32 gives 0.5 + 0.25 = 0.75. Numbers beyond 64 either way stay at 0 or 1.
                    if (i == 0)
                        value = 0.5f;
                    else if (i > 0)
                        value = 0.5f + vstParamToNorm(i, 0, 64) / 2.0f;
                    else
                        value = vstParamToNorm(i, -64, 0) / 2.0f;
                }
                return true;
            } },
    { .first = 2, .last = 2, .name = "DCA Amount", .label = "Amount",
        .get = vstParamGetFloat<&VstSample::ampEnvAmount>,
        .set =
            [](VstSample& z, int32_t, float value) {
                z.ampEnvAmount = value;
                z.updateEffectiveGain();
            },
        .show = vstParamShowPercent<0, 100>, .parse = vstParamParseInt<0, 100> },
    { .first = 3, .last = 3, .name = "Velocity Amount", .label = "Amount",
        .get = vstParamGetFloat<&VstSample::velocityAmount>, .set = vstParamSetFloat<&VstSample::velocityAmount>,
        .show = vstParamShowPercent<0, 100>, .parse = vstParamParseInt<0, 100> },
    { .first = 4, .last = 4, .name = "Spread", .label = "Amount", .get = vstParamGetFloat<&VstSample::spread>,
        .set = vstParamSetFloat<&VstSample::spread>, .show = vstParamShowPercent<0, 100>,
        .parse = vstParamParseInt<0, 100> },
    // Outputs -9..n-1 of the sampler's n channels; without a pool 0..17 as stored.
    { .first = 5, .last = 5, .name = "Output", .label = "Output",
        .get =
            [](const VstSample& z, int32_t) {
                // Adding 9 makes the lowest output step 0. With two channels the top step is 10,
                // and output 0 reads as 9 / 10 = 0.9.
                if (z.pool) return vstParamToNorm(z.output + 9, 0, z.outputChannelCount() + 8);
                return vstParamToNorm(z.output, 0, 17);
            },
        .set =
            [](VstSample& z, int32_t, float value) {
                // Undoes the getter: 0.9 with two channels is step 9, output 0. Without a pool the
                // value is ignored and the output becomes 0.
                z.output = z.pool ? vstParamToInt(value, 0, z.outputChannelCount() + 8) - 9 : 0;
            },
        .show = vstParamShowField<&VstSample::output, 0> },
    { .first = 6, .last = 6, .name = "DCA Bypass", .label = "State",
        .get = vstParamGetFlag<VstSample::kFlagDcaBypass>, .set = vstParamSetModFlag<VstSample::kFlagDcaBypass>,
        .show = vstParamShowOnOff },
    { .first = 7, .last = 7, .name = "Cutoff", .label = "Amount", .get = vstParamGetFloat<&VstSample::cutoff>,
        .set = vstParamSetFloat<&VstSample::cutoff>, .show = vstParamShowPlain<0, 100>,
        .parse = vstParamParseInt<0, 100> },
    { .first = 8, .last = 8, .name = "Resonance", .label = "Amount", .get = vstParamGetFloat<&VstSample::resonance>,
        .set = vstParamSetFloat<&VstSample::resonance>, .show = vstParamShowPlain<0, 100>,
        .parse = vstParamParseInt<0, 100> },
    // Leaving or reaching the centre switches the filter envelope's modulation.
    { .first = 9, .last = 9, .name = "DCF Amount", .label = "Amount",
        .get = vstParamGetFloat<&VstSample::filterEnvAmount>,
        .set =
            [](VstSample& z, int32_t, float value) {
                // Must be read before the field is overwritten. Only crossing an edge of the band
                // 0.495..0.505 updates: 0.5 to 0.6 does, 0.6 to 0.7 does not.
                const bool wasCentre = z.filterEnvAmount >= 0.495f && z.filterEnvAmount <= 0.505f;
                z.filterEnvAmount = value;
                const bool isCentre = value >= 0.495f && value <= 0.505f;
                if (wasCentre != isCentre) z.updateModulationState();
            },
        .show = vstParamShowPercent<-100, 100>, .parse = vstParamParseInt<-100, 100> },
    { .first = 10, .last = 10, .name = "DCF Velocity", .label = "Amount",
        .get = vstParamGetFloat<&VstSample::filterVelocity>, .set = vstParamSetFloat<&VstSample::filterVelocity>,
        .show = vstParamShowPercent<0, 100>, .parse = vstParamParseInt<0, 100> },
    { .first = 11, .last = 11, .name = "Filter Type", .label = "Type",
        .get = vstParamGetStep<&VstSample::filterType, 0, 3>, .set = vstParamSetStep<&VstSample::filterType, 0, 3>,
        .show = vstParamShowField<&VstSample::filterType, 1> },
    { .first = 12, .last = 12, .name = "Filter dB", .label = "Range",
        .get = [](const VstSample& z, int32_t) { return z.filterSlope != 0 ? 1.0f : 0.0f; },
        .set =
            [](VstSample& z, int32_t, float value) {
                // Kept as a float, but the getter and the text just ask whether it is 0, so 0.3
                // reads back as 1 and shows 24 dB.
                z.filterSlope = value;
                z.updateModulationState();
            },
        .show =
            [](const VstSample& z, int32_t, float, char* text) {
                std::snprintf(text, 64, "%s", z.filterSlope != 0 ? "24 dB" : "12 dB");
            } },
    { .first = 13, .last = 13, .name = "DCF Bypass", .label = "State",
        .get = vstParamGetFlag<VstSample::kFlagDcfBypass>, .set = vstParamSetModFlag<VstSample::kFlagDcfBypass>,
        .show = vstParamShowOnOff },
    { .first = 14, .last = 14, .name = "Fatness", .label = "Amount", .get = vstParamGetFloat<&VstSample::fatness>,
        .set = [](VstSample& z, int32_t, float value) { z.setFatness(value); }, .show = vstParamShowPlain<0, 100>,
        .parse = vstParamParseInt<0, 100> },
    { .first = 15, .last = 15, .name = "Octave", .label = "Octave", .get = vstParamGetStep<&VstSample::octave, 0, 10>,
        .set = vstParamSetStreamStep<&VstSample::octave, 0, 10>, .show = vstParamShowField<&VstSample::octave, -5>,
        .parse = vstParamParseInt<-5, 5> },
    { .first = 16, .last = 16, .name = "Tune Coarse", .label = "Semi",
        .get = vstParamGetStep<&VstSample::coarse, -11, 11>, .set = vstParamSetStreamStep<&VstSample::coarse, -11, 11>,
        .show = vstParamShowField<&VstSample::coarse, 0>, .parse = vstParamParseInt<-11, 11> },
    { .first = 17, .last = 17, .name = "Tune Fine", .label = "Cents", .get = vstParamGetFloat<&VstSample::tuneFine>,
        .set = vstParamSetFloat<&VstSample::tuneFine>, .show = vstParamShowPlain<-100, 100>,
        .parse = vstParamParseInt<-100, 100> },
    { .first = 18, .last = 18, .name = "Glide", .label = "Amount", .get = vstParamGetFloat<&VstSample::glide>,
        .set =
            [](VstSample& z, int32_t, float value) {
                // A value below 0.0000001 is stored as an exact 0, and the update runs after that.
                z.glide = value < 1e-7f ? 0.0f : value;
                z.updateModulationState();
            },
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%2.2fs", 3.0 * double(x)); },
        .parse = vstParamParseClamped<vstParamGlideForm> },
    { .first = 19, .last = 19, .name = "Root Key", .label = "Midi", .get = vstParamGetStep<&VstSample::rootKey, 0, 127>,
        .set = vstParamSetStreamStep<&VstSample::rootKey, 0, 127>, .show = vstParamShowNote<&VstSample::rootKey>,
        .parse = vstParamParseNote },
    { .first = 20, .last = 20, .name = "Voice Group", .label = "Group",
        .get = vstParamGetStep<&VstSample::voiceGroup, 0, 15>, .set = vstParamSetStep<&VstSample::voiceGroup, 0, 15>,
        .show = vstParamShowField<&VstSample::voiceGroup, 1>, .parse = vstParamParseInt<1, 16> },
    // The voice limit of the zone's group, kept by its program.
    { .first = 21, .last = 21, .name = "Voices", .label = "Voices",
        .get =
            [](const VstSample& z, int32_t) {
                // The record can be null, and the row then reads 0, as it does for a limit of 1.
                VoiceGroup* group = z.getVoiceGroupRecord();
                return group ? vstParamToNorm(group->getLimit(), 1, 128) : 0.0f;
            },
        .set =
            [](VstSample& z, int32_t, float value) {
                if (VoiceGroup* group = z.getVoiceGroupRecord()) group->setLimit(vstParamToInt(value, 1, 128));
            },
        .show =
            [](const VstSample& z, int32_t, float, char* text) {
                // Without a group nothing is written; the text is then the empty one
                // getParameterDisplay prepared.
                if (VoiceGroup* group = z.getVoiceGroupRecord()) std::snprintf(text, 64, "%d", int(group->getLimit()));
            },
        .parse = vstParamParseInt<1, 128> },
    { .first = 22, .last = 22, .name = "No Transpose", .label = "State",
        .get = vstParamGetFlag<VstSample::kFlagNoTranspose>,
        .set =
            [](VstSample& z, int32_t, float value) {
                vstParamSetFlag(z, VstSample::kFlagNoTranspose, value);
                // Called on each set, even when the bit stays the same, unlike in
                // vstParamSetStreamStep.
                z.notifyStreamChanged();
            },
        .show = vstParamShowOnOff },
    { .first = 23, .last = 23, .name = "Raw Play", .label = "State", .get = vstParamGetFlag<VstSample::kFlagRawPlay>,
        .set = vstParamSetModFlag<VstSample::kFlagRawPlay>, .show = vstParamShowOnOff },
    { .first = 24, .last = 24, .name = "Lfo1 Frequency", .label = "Hertz",
        .get = vstParamGetFloat<&VstSample::lfo1Frequency>, .set = vstParamSetFloat<&VstSample::lfo1Frequency>,
        .show = vstParamShowLfoRate<&VstSample::lfo1Sync, 30>, .parse = vstParamParseClamped<vstParamLfo1Form> },
    { .first = 25, .last = 25, .name = "Lfo1 Delay", .label = "Amount", .get = vstParamGetFloat<&VstSample::lfo1Delay>,
        .set = vstParamSetFloat<&VstSample::lfo1Delay>,
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%2.2fs", 6.0 * double(x) - 3.0); },
        .parse = vstParamParseClamped<vstParamDelayForm> },
    { .first = 26, .last = 26, .name = "Lfo1 Sync", .label = "State",
        .get = [](const VstSample& z, int32_t) { return z.lfo1Sync != 0 ? 1.0f : 0.0f; },
        .set = vstParamSetFloat<&VstSample::lfo1Sync>, .show = vstParamShowOnOff },
    { .first = 27, .last = 27, .name = "Lfo1 Waveform", .label = "Index",
        .get = vstParamGetStep<&VstSample::lfo1Waveform, 0, 9>, .set = vstParamSetStep<&VstSample::lfo1Waveform, 0, 9>,
        .show = vstParamShowName<kVstParamWaveforms, &VstSample::lfo1Waveform, 9> },
    { .first = 28, .last = 28, .name = "Lfo2 Frequency", .label = "Hertz",
        .get = vstParamGetFloat<&VstSample::lfo2Frequency>, .set = vstParamSetFloat<&VstSample::lfo2Frequency>,
        .show = vstParamShowLfoRate<&VstSample::lfo2Sync, 10>, .parse = vstParamParseClamped<vstParamLfo2Form> },
    { .first = 29, .last = 29, .name = "Lfo2 Delay", .label = "Amount", .get = vstParamGetFloat<&VstSample::lfo2Delay>,
        .set = vstParamSetFloat<&VstSample::lfo2Delay>,
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%2.2fs", 6.0 * double(x) - 3.0); },
        .parse = vstParamParseClamped<vstParamDelayForm> },
    { .first = 30, .last = 30, .name = "Lfo2 Sync", .label = "State",
        .get = [](const VstSample& z, int32_t) { return z.lfo2Sync != 0 ? 1.0f : 0.0f; },
        .set = vstParamSetFloat<&VstSample::lfo2Sync>, .show = vstParamShowOnOff },
    { .first = 31, .last = 31, .name = "Lfo2 Waveform", .label = "Index",
        .get = vstParamGetStep<&VstSample::lfo2Waveform, 0, 9>, .set = vstParamSetStep<&VstSample::lfo2Waveform, 0, 9>,
        .show = vstParamShowName<kVstParamWaveforms, &VstSample::lfo2Waveform, 9> },
    { .first = 32, .last = 43, .name = "Mod Value%d", .number = 1, .label = "Amount",
        .get = vstParamGetFloatAt<&VstSample::modValues, 32>, .set = vstParamSetFloatAt<&VstSample::modValues, 32>,
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%.1f", 200.0 * x - 100.0); },
        .parse =
            [](int32_t, const char* text, float& value) {
                double d = 0;
                // Inverse of the shown 200 × value - 100: 50 gives 0.75.
                if (vstParamReadDouble(text, d)) value = float((d + 100.0) / 200.0);
                return true;
            } },
    { .first = 44, .last = 55, .name = "Mod Value%d Lo (offset)", .number = 1, .label = "Range Lo",
        .get = vstParamGetFloatAt<&VstSample::modValueLow, 44>, .set = vstParamSetFloatAt<&VstSample::modValueLow, 44>,
        .show = vstParamShowPlain<0, 100>, .parse = vstParamParseInt<0, 100> },
    { .first = 56, .last = 67, .name = "Mod Value%d Hi (range)", .number = 1, .label = "Range Hi",
        .get = vstParamGetFloatAt<&VstSample::modValueHigh, 56>,
        .set = vstParamSetFloatAt<&VstSample::modValueHigh, 56>, .show = vstParamShowPlain<0, 100>,
        .parse = vstParamParseInt<0, 100> },
    { .first = 68, .last = 71, .name = "Controller %d", .number = 1, .label = "Midi",
        .get = vstParamGetStepAt<&VstSample::controllers, 68, 0, 127>,
        .set = vstParamSetStepAt<&VstSample::controllers, 68, 0, 127>,
        .show = vstParamShowAt<&VstSample::controllers, 68, 0> },
    { .first = 72, .last = 72, .name = "Env1 Bypass", .label = "State",
        .get = vstParamGetFlag<VstSample::kFlagEnv1Bypass>, .set = vstParamSetModFlag<VstSample::kFlagEnv1Bypass>,
        .show = vstParamShowOnOff },
    { .first = 73, .last = 73, .name = "Env2 Bypass", .label = "State",
        .get = vstParamGetFlag<VstSample::kFlagEnv2Bypass>, .set = vstParamSetModFlag<VstSample::kFlagEnv2Bypass>,
        .show = vstParamShowOnOff },
    // Range ends do not pass each other.
    { .first = VstSample::kParamVelocityLow, .last = VstSample::kParamVelocityLow, .name = "Velocity Low", .label = "Midi",
        .get = vstParamGetStep<&VstSample::velocityLow, 0, 127>,
        .set =
            [](VstSample& z, int32_t, float value) {
                // Limited by the other end, not swapped with it: with velocityHigh 100 a value for
                // 110 stores 100. To move the whole range up, the high end has to be set first.
                z.velocityLow = std::min(vstParamToInt(value, 0, 127), z.velocityHigh);
            },
        .show = vstParamShowField<&VstSample::velocityLow, 0>, .parse = vstParamParseInt<0, 127> },
    { .first = VstSample::kParamVelocityHigh, .last = VstSample::kParamVelocityHigh, .name = "Velocity High", .label = "Midi",
        .get = vstParamGetStep<&VstSample::velocityHigh, 0, 127>,
        .set =
            [](VstSample& z, int32_t, float value) {
                z.velocityHigh = std::max(vstParamToInt(value, 0, 127), z.velocityLow);
            },
        .show = vstParamShowField<&VstSample::velocityHigh, 0>, .parse = vstParamParseInt<0, 127> },
    { .first = VstSample::kParamKeyLow, .last = VstSample::kParamKeyLow, .name = "Note Low", .label = "Midi", .get = vstParamGetStep<&VstSample::keyLow, 0, 127>,
        .set = [](VstSample& z, int32_t, float value) { z.keyLow = std::min(vstParamToInt(value, 0, 127), z.keyHigh); },
        .show = vstParamShowNote<&VstSample::keyLow>, .parse = vstParamParseNote },
    { .first = VstSample::kParamKeyHigh, .last = VstSample::kParamKeyHigh, .name = "Note High", .label = "Midi", .get = vstParamGetStep<&VstSample::keyHigh, 0, 127>,
        .set =
            [](VstSample& z, int32_t, float value) {
                const int32_t v = std::max(vstParamToInt(value, 0, 127), z.keyLow);
                // Compares after limiting, so a request cut back to the present key does not
                // notify the stream.
                if (v != z.keyHigh) {
                    z.keyHigh = v;
                    z.notifyStreamChanged();
                }
            },
        .show = vstParamShowNote<&VstSample::keyHigh>, .parse = vstParamParseNote },
    { .first = 78, .last = 89, .name = "Source%d", .number = 1, .label = "Source",
        .get = vstParamGetStepAt<&VstSample::modSource, 78, 0, 34>,
        .set = [](VstSample& z, int32_t index, float value) { z.setModSource(index - 78, vstParamToInt(value, 0, 34)); },
        .show = vstParamShowAt<&VstSample::modSource, 78, 1> },
    { .first = 90, .last = 101, .name = "Amount%d", .number = 1, .label = "Amount",
        .get = vstParamGetStepAt<&VstSample::modAmountSource, 90, 0, 34>,
        .set =
            [](VstSample& z, int32_t index, float value) {
                z.setModAmountSource(index - 90, vstParamToInt(value, 0, 34));
            },
        .show = vstParamShowAt<&VstSample::modAmountSource, 90, 1> },
    { .first = 102, .last = 113, .name = "Destination%d", .number = 1, .label = "Destination",
        .get = vstParamGetStepAt<&VstSample::modDestination, 102, 0, 21>,
        .set =
            [](VstSample& z, int32_t index, float value) {
                z.setModDestination(index - 102, vstParamToInt(value, 0, 21));
            },
        .show = vstParamShowAt<&VstSample::modDestination, 102, 1> },
    { .first = 114, .last = 125, .name = "Source Value%d", .number = 1, .label = "Source Value",
        .get = vstParamGetConstant<&VstSample::modSource, 114>, .set = vstParamSetConstant<&VstSample::modSource, 114>,
        .show = [](const VstSample&, int32_t, float x, char* text) { vstParamNumbers(text, x, 0, 10000); } },
    // Amounts into the pitch (destination 5) show in semitones.
    { .first = 126, .last = 137, .name = "not Used", .label = "",
        .get = vstParamGetConstant<&VstSample::modAmountSource, 126>,
        .set = vstParamSetConstant<&VstSample::modAmountSource, 126>,
        .show =
            [](const VstSample& z, int32_t index, float x, char* text) {
                // Tests the stored number 5, which the Destination row shows as 6 because it adds
                // 1. The span is 12 each way around 0.5, so 1.0 shows 12.0. Other destinations
                // show -100..100, so 0.75 gives 50.
                if (z.modDestination[index - 126] == 5)
                    std::snprintf(text, 64, "%2.1f", (double(x) - 0.5) * 24.0);
                else
                    vstParamNumbers(text, x, -10000, 10000);
            } },
    { .first = 138, .last = 138, .name = "DCF Attack", .label = "Seconds",
        .get = vstParamGetEnvelopePoint<false, 138>, .set = vstParamSetEnvelopePoint<false, 138>,
        .show = vstParamShowEnvelopePoint<false, 138>, .parse = vstParamParseEnvelopeTime },
    { .first = 139, .last = 139, .name = "DCF Decay", .label = "Seconds",
        .get = vstParamGetEnvelopePoint<false, 138>, .set = vstParamSetEnvelopePoint<false, 138>,
        .show = vstParamShowEnvelopePoint<false, 138>, .parse = vstParamParseEnvelopeTime },
    { .first = 140, .last = 145, .name = "Env1 Duration%d", .number = 3, .label = "Seconds",
        .get = vstParamGetEnvelopePoint<false, 138>, .set = vstParamSetEnvelopePoint<false, 138>,
        .show = vstParamShowEnvelopePoint<false, 138>, .parse = vstParamParseEnvelopeTime },
    { .first = 146, .last = 153, .name = "Env1 Level%d", .number = 1, .label = "Level",
        .get = vstParamGetEnvelopePoint<false, 138>, .set = vstParamSetEnvelopePoint<false, 138>,
        .show = vstParamShowEnvelopePoint<false, 138>, .parse = vstParamParseEnvelopeLevel },
    { .first = 154, .last = 154, .name = "DCA Attack", .label = "Seconds",
        .get = vstParamGetEnvelopePoint<true, 154>, .set = vstParamSetEnvelopePoint<true, 154>,
        .show = vstParamShowEnvelopePoint<true, 154>, .parse = vstParamParseEnvelopeTime },
    { .first = 155, .last = 155, .name = "DCA Decay", .label = "Seconds",
        .get = vstParamGetEnvelopePoint<true, 154>, .set = vstParamSetEnvelopePoint<true, 154>,
        .show = vstParamShowEnvelopePoint<true, 154>, .parse = vstParamParseEnvelopeTime },
    { .first = 156, .last = 161, .name = "Env2 Duration%d", .number = 3, .label = "Seconds",
        .get = vstParamGetEnvelopePoint<true, 154>, .set = vstParamSetEnvelopePoint<true, 154>,
        .show = vstParamShowEnvelopePoint<true, 154>, .parse = vstParamParseEnvelopeTime },
    { .first = 162, .last = 169, .name = "Env2 Level%d", .number = 1, .label = "Level",
        .get = vstParamGetEnvelopePoint<true, 154>, .set = vstParamSetEnvelopePoint<true, 154>,
        .show = vstParamShowEnvelopePoint<true, 154>, .parse = vstParamParseEnvelopeLevel },
    { .first = 170, .last = 193, .nameOf = vstParamShapingName, .label = "Amount", .get = vstParamGetShaping,
        .set = vstParamSetShaping,
        .show = [](const VstSample&, int32_t index, float x, char* text) {
            vstParamShowShapingPart(vstParamShapingPart(index), x, text);
        } },
    { .first = 194, .last = 201, .name = "Env1 Curve%d", .number = 1, .label = "Amount", .get = vstParamGetCurve,
        .set = vstParamSetCurve,
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%1.2f", double(x)); } },
    { .first = 202, .last = 209, .name = "Env2 Curve%d", .number = 1, .label = "Amount", .get = vstParamGetCurve,
        .set = vstParamSetCurve,
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%1.2f", double(x)); } },
    { .first = 211, .last = 211, .name = "Filter Vendor", .label = "",
        .get = vstParamGetStep<&VstSample::filterVendor, 0, 2>,
        .set =
            [](VstSample& z, int32_t, float value) {
                z.filterVendor = vstParamToInt(value, 0, 2);
                z.updateModulationState();
            },
        .show = vstParamShowName<kVstParamFilterVendors, &VstSample::filterVendor, 2> },
    // Trigger windows: a low end does not pass its high end, nor the other way.
    { .first = 212, .last = 214, .name = "Trig Lo %d", .number = 1, .label = "TrigCont Lo",
        .get = vstParamGetFloatAt<&VstSample::triggerLow, 212>,
        .set =
            [](VstSample& z, int32_t index, float value) {
                // Each low end is limited by the high end of the same number: with a triggerHigh
                // of 0.5, a value of 0.7 stores 0.5. The comparison uses the raw floats, not the
                // 0..127 steps shown.
                z.triggerLow[index - 212] = std::min(value, z.triggerHigh[index - 212]);
            },
        .show = vstParamShowPlain<0, 127> },
    { .first = 215, .last = 217, .name = "Trig Hi %d", .number = 1, .label = "TrigCont Hi",
        .get = vstParamGetFloatAt<&VstSample::triggerHigh, 215>,
        .set =
            [](VstSample& z, int32_t index, float value) {
                z.triggerHigh[index - 215] = std::max(value, z.triggerLow[index - 215]);
            },
        .show = vstParamShowPlain<0, 127> },
    { .first = 218, .last = 220, .name = "Trig Cont%d", .number = 1, .label = "TrigCont Type",
        .get = vstParamGetStepAt<&VstSample::triggerController, 218, 0, 123>,
        .set = vstParamSetStepAt<&VstSample::triggerController, 218, 0, 123>,
        .show = vstParamShowAt<&VstSample::triggerController, 218, 0> },
    { .first = 221, .last = 224, .name = "Trig Cond%d", .number = 1, .label = "TrigCondition",
        .get = vstParamGetStepAt<&VstSample::triggerCondition, 221, 0, 7>,
        .set = vstParamSetStepAt<&VstSample::triggerCondition, 221, 0, 7>,
        .show = vstParamShowAt<&VstSample::triggerCondition, 221, 0> },
    { .first = 225, .last = 225, .name = "Trig Bool A", .label = "Bool",
        .get = vstParamGetStepAt<&VstSample::triggerBool, 225, 0, 2>,
        .set = vstParamSetStepAt<&VstSample::triggerBool, 225, 0, 2>, .show = vstParamShowTriggerBool<0> },
    { .first = 226, .last = 226, .name = "Trig Bool B", .label = "Bool",
        .get = vstParamGetStepAt<&VstSample::triggerBool, 225, 0, 2>,
        .set = vstParamSetStepAt<&VstSample::triggerBool, 225, 0, 2>, .show = vstParamShowTriggerBool<1> },
    { .first = 227, .last = 227, .name = "+36db", .label = " db", .get = vstParamGetFloat<&VstSample::boost>,
        .set =
            [](VstSample& z, int32_t, float value) {
                z.boost = value;
                z.updateEffectiveGain();
            },
        .show =
            [](const VstSample& z, int32_t, float, char* text) {
                // Shows the factor updateEffectiveGain applies: full boost is 65, 36.3dB. Close to
                // 0 the minus infinity text stands for no boost.
                vstParamShowDecibels(text, 64.0 * double(z.boost) + 1.0, z.boost < 1e-7f);
            } },
    { .first = 228, .last = 228, .name = "Key Off Decay", .label = " sec ",
        .get = vstParamGetFloat<&VstSample::keyOffDecay>, .set = vstParamSetFloat<&VstSample::keyOffDecay>,
        .show = [](const VstSample&, int32_t, float x, char* text) { std::snprintf(text, 64, "%2.2fs", 10.0 * double(x)); },
        .parse = vstParamParseClamped<vstParamDecayForm> },
    { .first = 229, .last = 229, .name = "Voice Priority", .label = "Amount",
        .get = vstParamGetFloat<&VstSample::voicePriority>, .set = vstParamSetFloat<&VstSample::voicePriority>,
        .show = vstParamShowPlain<0, 1000> },
    { .first = 230, .last = 230, .name = "Trig Bool C", .label = "Bool",
        .get = [](const VstSample& z, int32_t) { return vstParamToNorm(z.triggerBool[2], 0, 2); },
        .set = [](VstSample& z, int32_t, float value) { z.triggerBool[2] = uint8_t(vstParamToInt(value, 0, 2)); },
        .show = vstParamShowTriggerBool<2> },
    { .first = 231, .last = 231, .name = "Release Amount", .label = "Amount",
        .get = vstParamGetFloat<&VstSample::releaseAmount>, .set = vstParamSetFloat<&VstSample::releaseAmount>,
        .show = vstParamShowPlain<0, 100>, .parse = vstParamParseInt<0, 100> },
    { .first = 232, .last = 232, .name = "Release Mode", .label = "",
        .get = vstParamGetStep<&VstSample::releaseMode, 0, 5>, .set = vstParamSetStep<&VstSample::releaseMode, 0, 5>,
        .show = vstParamShowField<&VstSample::releaseMode, 0> },
    { .first = 233, .last = 233, .name = "Ctrl in Release", .label = "State",
        .get = vstParamGetFlag<VstSample::kFlagCtrlInRelease>,
        .set = [](VstSample& z, int32_t, float value) { vstParamSetFlag(z, VstSample::kFlagCtrlInRelease, value); },
        .show = vstParamShowOnOff },
    // Bypassing the Lfos drops them from the modulation without a rebuild.
    { .first = 234, .last = 234, .name = "LFO Bypass", .label = "",
        .get = [](const VstSample& z, int32_t) { return (z.state & VstSample::kStateLfoBypass) ? 1.0f : 0.0f; },
        .set =
            [](VstSample& z, int32_t, float value) {
                if (value >= 0.5f) {
                    z.state |= VstSample::kStateLfoBypass;
                    // Both masks are cleared, so neither keeps an LFO bit from before the bypass.
                    z.modulationMask &= ~uint32_t(VstSample::kModLfo1 | VstSample::kModLfo2);
                    z.modulationMaskCopy &= ~uint32_t(VstSample::kModLfo1 | VstSample::kModLfo2);
                } else {
                    // The state bit is cleared first, so the update runs with the bypass already
                    // off; this branch sets no mask bits itself.
                    z.state &= ~uint32_t(VstSample::kStateLfoBypass);
                    z.updateModulationState();
                }
            },
        .show = vstParamShowOnOff },
    { .first = 235, .last = 237, .nameOf = vstParamShapingName, .label = "Amount", .get = vstParamGetShaping,
        .set = vstParamSetShaping,
        .show = [](const VstSample&, int32_t index, float x, char* text) {
            vstParamShowShapingPart(vstParamShapingPart(index), x, text);
        } },
    { .first = 239, .last = 239, .name = "DCA Sustain", .label = "", .get = vstParamGetSustain,
        .set = vstParamSetSustain, .show = vstParamShowSustain, .parse = vstParamParseEnvelopeLevel },
    { .first = 240, .last = 240, .name = "DCA Release", .label = "", .get = vstParamGetRelease,
        .set = vstParamSetRelease, .show = vstParamShowRelease, .parse = vstParamParseEnvelopeTime },
    { .first = 241, .last = 241, .name = "DCF Sustain", .label = "", .get = vstParamGetSustain,
        .set = vstParamSetSustain, .show = vstParamShowSustain, .parse = vstParamParseEnvelopeLevel },
    { .first = 242, .last = 242, .name = "DCF Release", .label = "", .get = vstParamGetRelease,
        .set = vstParamSetRelease, .show = vstParamShowRelease, .parse = vstParamParseEnvelopeTime },
    { .first = 243, .last = 254, .nameOf = vstParamCtrlShapingName, .label = "Amount", .get = vstParamGetCtrlShaping,
        .set = vstParamSetCtrlShaping,
        .show = [](const VstSample&, int32_t index, float x, char* text) {
            // These rows start at 243, so the part is counted from there; vstParamShapingPart
            // would take 243 as part 8 of the group at 235.
            vstParamShowShapingPart((index - 243) % 3, x, text);
        } },
    { .first = 255, .last = 255, .name = "Trig Logic", .label = "",
        .get = vstParamGetStep<&VstSample::triggerLogic, 0, 4>, .set = vstParamSetStep<&VstSample::triggerLogic, 0, 4>,
        .show = vstParamShowField<&VstSample::triggerLogic, 0> },
    // Only the muted bit follows the parameter.
    { .first = 256, .last = 256, .name = "Mute", .label = "",
        .get = [](const VstSample& z, int32_t) { return (z.muteWord & VstSample::kMuteMuted) ? 1.0f : 0.0f; },
        .set =
            [](VstSample& z, int32_t, float value) {
                // The other bits of muteWord stay as they are. Exactly 0.5 unmutes, as the test is
                // strict.
                z.muteWord = value > 0.5f ? (z.muteWord | VstSample::kMuteMuted) : (z.muteWord & ~uint32_t(VstSample::kMuteMuted));
            },
        .show =
            [](const VstSample& z, int32_t, float, char* text) {
                std::snprintf(text, 64, "%s", (z.muteWord & VstSample::kMuteMuted) ? "Muted" : "Unmuted");
            } },
};

// Which row each index 0..256 has, -1 for none.
constexpr auto kVstParamRowOf = [] {
    // Runs at compile time, so a row reaching past 256 stops the build instead of writing outside
    // the array.
    std::array<int16_t, 257> at {};
    // -1 marks a free index, since 0 is a real row, Volume.
    at.fill(-1);
    // Writes the row number at each index of the row's range, so indices 32..43 get the same
    // number. A lookup is then one array read and no search.
    for (size_t r = 0; r < std::size(kVstParamRows); ++r)
        for (int32_t i = kVstParamRows[r].first; i <= kVstParamRows[r].last; ++i)
            at[size_t(i)] = int16_t(r);
    return at;
}();

// Gives null for an index below 0, above 256 or without a row, so callers have one test to make.
// The range check stands first, as the array read needs a valid index. The pointer is into a
// constant table and stays valid.
const VstParamRow* vstParamRow(int32_t index)
{
    if (index < 0 || index >= int32_t(kVstParamRowOf.size()) || kVstParamRowOf[size_t(index)] < 0) return nullptr;
    return &kVstParamRows[kVstParamRowOf[size_t(index)]];
}

} // namespace

// value goes to the row as it comes: stepped rows clamp it, plain float rows do not. An index
// without a row is ignored.
void VstSample::setParameter(int32_t index, float value)
{
    if (const VstParamRow* row = vstParamRow(index)) row->set(*this, index, value);
}

// Reads the stored state, so the result can differ from the value last set: 0.5 for the root key
// is stored as step 64 and reads back as 64 / 127 = 0.5039. An index without a row reads as 0.
float VstSample::getParameter(int32_t index) const
{
    const VstParamRow* row = vstParamRow(index);
    return row ? row->get(*this, index) : 0.0f;
}

// text must hold 64 bytes. In a run the number counts from the row's start: index 35 gives 35 - 32
// + 1 = 4, Mod Value4. A name without %d ignores the extra argument.
void VstSample::parameterName(int32_t index, char* text)
{
    if (!text) return;
    const VstParamRow* row = vstParamRow(index);
    if (!row)
        std::snprintf(text, 64, "%s", "not Used");
    else if (row->nameOf)
        row->nameOf(index, text);
    else
        std::snprintf(text, 64, row->name, int(index - row->first + row->number));
}

void VstSample::getParameterLabel(int32_t index, char* text) const
{
    if (!text) return;
    const VstParamRow* row = vstParamRow(index);
    std::snprintf(text, 64, "%s", row ? row->label : "");
}

// Shows the stored state and not a value offered by the caller, so a value has to be set before
// its text can be seen. text must hold 64 bytes.
void VstSample::getParameterDisplay(int32_t index, char* text) const
{
    if (!text) return;
    // Cleared first because an index without a row, and the Voices row without a group, write
    // nothing.
    text[0] = 0;
    const float x = getParameter(index);
    if (const VstParamRow* row = vstParamRow(index)) row->show(*this, index, x, text);
}

// Turns typed text into a value for the caller, for example to pass to setParameter. False means
// no row, no parser or, in envelope rows, no number. In the other rows true also covers unreadable
// text, which leaves value as it was, so value should hold a usable setting on entry.
bool VstSample::stringToParameter(int32_t index, const char* text, float& value) const
{
    const VstParamRow* row = vstParamRow(index);
    return row && row->parse && row->parse(index, text, value);
}
