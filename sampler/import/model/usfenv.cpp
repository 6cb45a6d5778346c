/*
 * Turns raw envelope values of many samplers into levels of 0..1 and times in seconds, and stores
 * them as stages. Both ways of adding a stage run through convertTime and convertLevel under the
 * envelope's scheme, then drop what they can merge with the stage before. A stage holds its start
 * level, so its end level is the start level of the next slot, or finalLevel after the seventh.
 * The getters, getShape and isSimilar read only these converted values. The small LFO and
 * modulation methods at the end set and copy plain fields.
 */
#include "sampler/import/model/usfenv.h"

#include <cmath>

namespace {

// Kurzweil stage times, read by linear interpolation between breakpoints at
// raw values 0, 20, ..., 240 and 255: the first stage reads the long table.
constexpr double kUsfEnvKurzweilLong[14] = { 0,   0.34, 0.74, 1.14, 1.54, 1.94, 2.68,
                                            3.48, 4.28, 5.2,  7.2,  9.2,  17,   60 };
constexpr double kUsfEnvKurzweilShort[14] = { 0,   0.3, 0.37, 0.42, 0.55, 0.75, 1.0,
                                             1.3, 1.5, 1.9,  2.6,  3.4,  7,    21 };

constexpr double kUsfEnvMaxTime = 60.0;
// An attack shorter than this is none.
constexpr double kUsfEnvMinAttack = 0.01;
// A stage shorter than this may be merged with its neighbour of the same type.
constexpr double kUsfEnvMinStage = 0.001;

// Raw 50 on the first stage falls in segment 2, from 40 to 60, and gives 0.74 + 0.4 * 10 / 20 =
// 0.94 s.
double usfEnvKurzweilTime(double raw, bool firstStage)
{
    const double* table = firstStage ? kUsfEnvKurzweilLong : kUsfEnvKurzweilShort;
    // The negated test also catches NaN, which must not reach the conversion to int below.
    if (!(raw > 0))
        return 0;
    if (raw >= 255)
        return table[13];
    int segment = raw >= 240 ? 12 : int(raw / 20);
    double low = segment * 20.0;
    // The last segment is only 15 wide, from 240 to 255.
    double high = segment == 12 ? 255.0 : low + 20.0;
    return table[segment] + (table[segment + 1] - table[segment]) * (raw - low) / (high - low);
}

// NaN from a damaged file becomes the lower limit.
double usfEnvLimit(double value, double high)
{
    if (!(value > 0))
        return 0;
    // A power that overflows to infinity ends here too, at the upper limit.
    return value > high ? high : value;
}

// The formulas give milliseconds, hence the division by 1000. The subtracted constant makes raw 0
// exactly 0; an attack of 50 gives about 0.050 s.
double usfEnvAkaiTime(int32_t type, double x)
{
    switch (type) {
    case kUsfStageAttack:
        return (std::pow(10.0, 0.0468 * x) * 0.23 - 0.23) / 1000;
    case kUsfStageDecay:
    case kUsfStageRelease:
        return (std::pow(10.0, 0.045 * x) * 1.5 - 1.5) / 1000;
    default:
        return x / 1000;
    }
}

} // namespace

double UsfEnv::convertLevel(int32_t scheme, double x)
{
    double v;
    switch (scheme) {
    case 1:
        v = std::pow(10.0, 0.03 * x) * 0.00112;
        break;
    case 4:
        v = std::pow(10.0, 0.0025 * x) * 1.2 - 1.2;
        break;
    case 5:
        v = x / 100;
        break;
    case 6:
        v = x >= 90 ? std::pow(8.0, x / 127) * 0.125 : (std::pow(8.0, x / 38) - 1) / 340;
        break;
    case 7:
        v = (std::pow(10.0, x / 30) - 1) / 17112;
        break;
    case 8:
        v = (std::pow(10.0, x / 60) - 1) / 43.8;
        break;
    case 18:
        v = x / 63;
        break;
    // Schemes without a case pass the value through, so it has to be a level of 0..1 already.
    default:
        v = x;
        break;
    }
    return usfEnvLimit(v, 1.0);
}

double UsfEnv::convertTime(int32_t scheme, int32_t type, double x, int32_t extra, bool firstStage)
{
    double v;
    switch (scheme) {
    case 1:
    case 3:
        v = usfEnvAkaiTime(type, x);
        break;
    case 2:
        // Differs from schemes 1 and 3 only in the steeper release curve.
        v = type == kUsfStageRelease ? (std::pow(10.0, 0.062 * x) * 1.5 - 1.5) / 1000 : usfEnvAkaiTime(type, x);
        break;
    case 4:
        switch (type) {
        case kUsfStageAttack: v = std::pow(10.0, 0.0163 * x) * 0.222 - 0.222; break;
        // At raw 0 this decay still lasts 0.003 s and the release 0.010 s, while the attack is 0.
        case kUsfStageDecay: v = std::pow(10.0, 0.0158 * x) * 0.197 - 0.194; break;
        case kUsfStageRelease: v = std::pow(10.0, 0.0181 * x) * 0.034 - 0.024; break;
        default: v = x; break;
        }
        break;
    case 5:
        v = usfEnvKurzweilTime(x, firstStage);
        break;
    case 6:
        switch (type) {
        case kUsfStageAttack: v = (std::pow(8.0, x / 30) - 1) / 58; break;
        case kUsfStageHold: v = (std::pow(8.0, x / 50) - 1) / 8.5; break;
        case kUsfStageDecay: v = (std::pow(8.0, x / 30) - 1) / 120; break;
        case kUsfStageRelease: v = (std::pow(8.0, x / 30) - 1) / 106; break;
        default: v = x; break;
        }
        break;
    case 7:
        switch (type) {
        case kUsfStageAttack: v = (std::pow(8.0, x / 35) - 1) / 17; break;
        case kUsfStageDecay:
        case kUsfStageRelease: v = (std::pow(8.0, x / 35) - 1) / 30; break;
        default: v = x; break;
        }
        break;
    case 8:
        v = (std::pow(2.0, x / 10) - 1) * 0.051;
        break;
    case 9:
    case 14:
        v = x / 1000;
        break;
    case 18:
        v = x / 1000 * 80640;
        break;
    case 20:
        switch (type) {
        case kUsfStageAttack:
            // Nothing is subtracted here, so raw 0 gives a tiny time above 0; for an attack, the
            // stage methods turn it into 0.
            v = extra == 0 ? std::pow(10.0, 8.5 * x) / 6000000 : std::pow(10.0, 6 * x) / 60000;
            break;
        case kUsfStageDecay:
            v = std::pow(10.0, 8.5 * x) / (extra == 0 ? 1400000 : 300000);
            break;
        case kUsfStageRelease: v = std::pow(10.0, 8 * x) / 300000; break;
        default: v = x; break;
        }
        break;
    // Schemes without a case, such as kUsfEnvGiga and kUsfEnvExs, take the value as seconds.
    default:
        v = x;
        break;
    }
    return usfEnvLimit(v, kUsfEnvMaxTime);
}

// A full envelope ignores the stage and answers 7 again, so the count alone doesn't show whether
// it was added.
int32_t UsfEnv::addStage(int32_t type, double level, double time)
{
    if (stageCount >= kMaxStages)
        return stageCount;
    Stage stage;
    stage.stageType = type;
    stage.time = float(convertTime(scheme, type, time, 0, stageCount == 0));
    if (type == kUsfStageAttack && stage.time < kUsfEnvMinAttack)
        stage.time = 0;
    stage.level = float(convertLevel(scheme, level));
    if (stageCount > 0) {
        const Stage& previous = stages[stageCount - 1];
        if (previous.stageType == type && previous.level == stage.level && previous.time < kUsfEnvMinStage)
            return stageCount;
    }
    // Replaces the whole slot, including a start level that addStageTo left there as the end of
    // the stage before.
    stages[stageCount++] = stage;
    return stageCount;
}

// An attack to 1 followed by a decay to 0.5 leaves the start levels 0, 1 and 0.5 in slots 0 to 2,
// with a count of 2. Slot 2 waits for the next stage.
int32_t UsfEnv::addStageTo(int32_t type, double time, double endLevel, int32_t extra)
{
    if (stageCount >= kMaxStages)
        return stageCount;
    float duration = float(convertTime(scheme, type, time, extra, stageCount == 0));
    if (type == kUsfStageAttack && duration < kUsfEnvMinAttack)
        duration = 0;
    float end = float(convertLevel(scheme, endLevel));
    // The start level was stored as the previous stage's end (0 for the first).
    float startLevel = stages[stageCount].level;
    // A stage that neither moves the level nor lasts 1 ms adds nothing after one of its own type.
    if (stageCount > 0 && stages[stageCount - 1].stageType == type && end == startLevel
        && duration < kUsfEnvMinStage)
        return stageCount;
    stages[stageCount].stageType = type;
    stages[stageCount].time = duration;
    // The seventh stage has no slot after it, so its end goes to finalLevel.
    if (stageCount + 1 < kMaxStages)
        stages[stageCount + 1].level = end;
    else
        finalLevel = end;
    return ++stageCount;
}

int32_t UsfEnv::getStageType(int32_t i) const
{
    return i >= 0 && i < kMaxStages ? stages[i].stageType : 0;
}

// The index is checked against the seven slots, not the stage count: after addStageTo, the level
// at index getStageCount() is the end of the last stage.
float UsfEnv::getLevel(int32_t i) const
{
    if (i == kMaxStages)
        return finalLevel;
    return i >= 0 && i < kMaxStages ? stages[i].level : 0.0f;
}

float UsfEnv::getTime(int32_t i) const
{
    return i >= 0 && i < kMaxStages ? stages[i].time : 0.0f;
}

// Stages store start levels, so the level of a release stage found here is the one held until the
// release.
int32_t UsfEnv::getSustainStage() const
{
    for (int32_t i = 0; i < stageCount; ++i) {
        if (stages[i].stageType == kUsfStageRelease)
            return i;
    }
    return stageCount - 1;
}

float UsfEnv::getTimeOfType(int32_t type) const
{
    for (int32_t i = 0; i < stageCount; ++i) {
        if (stages[i].stageType == type)
            return stages[i].time;
    }
    return 0.0f;
}

float UsfEnv::getLevelOfType(int32_t type) const
{
    for (int32_t i = 0; i < stageCount; ++i) {
        if (stages[i].stageType == type)
            return stages[i].level;
    }
    return 1.0f;
}

// Both arrays need room for an entry per known letter. The search only moves forward and expects
// stage types in rising order. With an attack from 0 over 0.5 s, a decay from 1 over 2 s and a
// release from 0.4 over 1 s, "AHDR" gives the levels 0, 0, 1, 0.4 and the times 0.5, 0, 2, 1.
int32_t UsfEnv::getShape(const char* letters, float* levels, float* times) const
{
    if (letters == nullptr)
        return 0;
    int32_t written = 0;
    float current = stages[0].level;
    int32_t scan = 0;
    for (const char* letter = letters; *letter != 0; ++letter) {
        int32_t type;
        switch (*letter) {
        case 'W':
            levels[written] = stages[0].level;
            times[written] = stageCount > 0 && stages[0].stageType == kUsfStageDelay ? stages[0].time : 0.0f;
            ++written;
            continue;
        case 'A': type = kUsfStageAttack; break;
        case 'H': type = kUsfStageHold; break;
        case 'D': type = kUsfStageDecay; break;
        case 'R': type = kUsfStageRelease; break;
        default: continue;
        }
        // Searches with a copy, so a type that is missing leaves scan in place for the next
        // letter.
        int32_t at = scan;
        while (at < stageCount && stages[at].stageType < type)
            ++at;
        float time = 0;
        if (at < stageCount && stages[at].stageType == type) {
            current = stages[at].level;
            time = stages[at].time;
            // Two decays in a row of 1 and 2 s count as one of 3 s, with the start level of the
            // first.
            if (at + 1 < stageCount && stages[at + 1].stageType == type)
                time += stages[at + 1].time;
            scan = at + 1;
        }
        levels[written] = current;
        times[written] = time;
        ++written;
    }
    return written;
}

// Compares times and start levels stage by stage; stage types, the final level and key scalings
// play no part.
bool UsfEnv::isSimilar(const UsfEnv& other, double tolerance) const
{
    if (stageCount != other.stageCount)
        return false;
    const double scale = std::log(20.0);
    for (int32_t i = 0; i < stageCount; ++i) {
        // On the log scale 0 s and 1 s lie 0.23 apart, but 10 s and 11 s only 0.03, so long times
        // may differ more.
        double t1 = std::log(1.0 + stages[i].time) / scale;
        double t2 = std::log(1.0 + other.stages[i].time) / scale;
        if (!(std::fabs(t1 - t2) <= tolerance))
            return false;
        // The fourth power weights high levels: 0.9 against 1.0 differs by 0.34, 0.5 against 0.6
        // by only 0.07.
        double l1 = std::pow(double(stages[i].level), 4);
        double l2 = std::pow(double(other.stages[i].level), 4);
        if (!(std::fabs(l1 - l2) <= tolerance))
            return false;
    }
    return true;
}

void UsfEnv::addKeyScale(int32_t source, int32_t stage, double amount)
{
    // Drops the entry silently when all six are taken, when the low 16 bits of the source are all
    // set, as with -1, or when the amount is zero, negative or NaN.
    if (keyScaleCount >= kMaxKeyScales || uint16_t(source) == 0xFFFF || !(amount > 0))
        return;
    KeyScale& scale = keyScales[keyScaleCount++];
    scale.source = uint8_t(source);
    scale.stage = uint8_t(stage);
    scale.amount = float(amount);
}

void UsfEnv::copyFrom(const UsfEnv& other)
{
    if (&other == this)
        return;
    scheme = other.scheme;
    outputScheme = other.outputScheme;
    kind = other.kind;
    for (int32_t i = 0; i < kMaxStages; ++i)
        stages[i] = other.stages[i];
    finalLevel = other.finalLevel;
    stageCount = other.stageCount;
    for (int32_t i = 0; i < kMaxKeyScales; ++i)
        keyScales[i] = other.keyScales[i];
    keyScaleCount = other.keyScaleCount;
}

void UsfEnv::reset()
{
    // The slots have to be cleared along with the count, because addStageTo takes the level
    // waiting in slot 0 as the start of the first stage.
    for (Stage& stage : stages)
        stage = Stage();
    finalLevel = 0;
    stageCount = 0;
    for (KeyScale& scale : keyScales)
        scale = KeyScale();
    keyScaleCount = 0;
    outputScheme = 0;
}

// The flag decides the unit of the rate, so the two are set together.
void UsfLfo::setRate(float value, bool synced)
{
    rate = value;
    sync = synced ? 1 : 0;
}

void UsfLfo::copyFrom(const UsfLfo& other)
{
    rate = other.rate;
    waveform = other.waveform;
    fade = other.fade;
    sync = other.sync;
    keyTrigger = other.keyTrigger;
}

// Also replaces the source and destination given to the constructor.
void UsfMod::copyFrom(const UsfMod& other)
{
    source = other.source;
    destination = other.destination;
    amount = other.amount;
    controller = other.controller;
    controllerAmount = other.controllerAmount;
}
