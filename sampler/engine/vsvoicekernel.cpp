#include "sampler/engine/vsvoicekernel.h"

#include "sampler/engine/vslfo.h"
#include "sampler/engine/vsvoicemodmatrix.h"
#include "sampler/model/vstsample.h"

namespace {

// Curve function number -> LFO shape table.
constexpr int32_t kVsVoiceKernelCurveWaves[16] = {
    kLfoLinearRamp, kLfoCubic, kLfoInvertedCubic, kLfoRaisedCosine, kLfoTriangle, kLfoSquarePulse,
    kLfoDelayedRamp, kLfoPulse15, kLfoPulse30, kLfoSineComplex, kLfoLinearRamp, kLfoLinearRamp,
    kLfoLinearRamp, kLfoLinearRamp, kLfoLinearRamp, kLfoLinearRamp,
};

// A row the single-row kernel may take: it updates only the volume
// destination, so a row reading a value that kernel never refreshes (the
// step envelope, the last output sample) needs a table kernel.
bool vsVoiceKernelRowIsStatic(int32_t source)
{
    return source != kVoiceSourceStepEnvelope && source != kVoiceSourceOutput;
}

} // namespace

bool voiceRowsMoveBlockPitch(const uint8_t* sources, const uint8_t* amounts, const uint8_t* destinations,
    int32_t count)
{
    using M = VsVoiceModMatrix;
    // Written between blocks only, by the voice's start, release and
    // controller inputs, and the constants the kernels refresh per block.
    auto holds = [](int32_t source) {
        switch (source) {
        case M::kSourceVelocity:
        case M::kSourcePitchWheel:
        case M::kSourceModWheel:
        case M::kSourceAftertouch:
        case M::kSourceController1:
        case M::kSourceController1 + 1:
        case M::kSourceController1 + 2:
        case M::kSourceController1 + 3:
        case M::kSourceNoteOn:
        case M::kSourceNoteOffVelocity:
        case M::kSourceNoteOn2:
        case M::kSourceVelocity2:
        case M::kSourcePitchWheel2:
        case M::kSourceModWheel2:
            return true;
        default:
            return source >= M::kSourceAmount1 && source < M::kSourceAmount1 + M::kRows;
        }
    };
    if (!sources || !amounts || !destinations || count <= 0 || count > M::kRows)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (destinations[i] != M::kTargetPitch || !holds(sources[i]) || !holds(amounts[i]))
            return false;
    return true;
}

VsKernelPick chooseVoiceKernel(const VsKernelChoiceInput& in, VsKernelPick previous)
{
    const bool sends = (in.modUsage & VstSample::kModSends) != 0;
    VsKernelPick pick;
    pick.group = 0;
    pick.rows = 0;
    if (in.rawPlay) {
        pick.special = in.oneShotRawPlay && sends ? VsSpecialKernel::rawPlaySends : VsSpecialKernel::rawPlay;
        return pick;
    }
    const uint32_t fastExcluded =
        VstSample::kModLfo2 | VstSample::kModNoise | VstSample::kModFatness | VstSample::kModGlide;
    if (in.rowCount <= 2 && (in.modUsage & VstSample::kModFilter) && !(in.modUsage & fastExcluded)) {
        if (in.filterVendor == 1)
            pick.special = VsSpecialKernel::fastVendorFilter;
        else if (in.filterDb < 0.5f || in.filterVendor == 2)
            pick.special = sends ? VsSpecialKernel::fast12dBSends : VsSpecialKernel::fast12dB;
        else
            pick.special = VsSpecialKernel::fast24dB;
        return pick;
    }
    if (in.rowCount == 1 && in.rowDestinations &&
        (in.rowDestinations[0] == kVoiceTargetVolume || in.rowDestinations[0] == kVoiceTargetVolume2) &&
        !(in.voiceBits & kVoiceFilterEnvelope) && !(in.modUsage & 0x77u) &&
        (!in.rowSources || vsVoiceKernelRowIsStatic(in.rowSources[0])) &&
        (!in.rowAmounts || vsVoiceKernelRowIsStatic(in.rowAmounts[0]))) {
        pick.special = sends ? VsSpecialKernel::singleModRowSends : VsSpecialKernel::singleModRow;
        return pick;
    }
    if (in.kernelGroup < 0 || in.kernelGroup >= kVoiceKernelGroups)
        return previous;
    pick.special = VsSpecialKernel::none;
    pick.group = in.kernelGroup;
    pick.rows = in.rowCount < 0 ? 0 : (in.rowCount > kVoiceMaxRows ? kVoiceMaxRows : in.rowCount);
    return pick;
}

int32_t renderableKernelGroup(const VsKernelPick& pick, uint32_t voiceBits, int32_t channels)
{
    // Rows: channel class; columns: none, 12 dB, 24 dB, vendor.
    static constexpr int32_t kGroups[3][4] = {{0, 1, 2, 11}, {3, 4, 5, 10}, {6, 7, 8, 9}};
    const int32_t row = channels <= 1 ? 0 : (channels == 2 ? 1 : 2);
    int32_t kind = 0;
    if (voiceBits & kVoiceFilterOn)
        kind = (voiceBits & kVoiceVendorFilter) ? 3 : ((voiceBits & kVoice24dB) ? 2 : 1);
    const int32_t own = kGroups[row][kind];
    // A table pick agrees with the voice's preparation unless the zone
    // changed between its kernel choice and the voice start; the state the
    // voice prepared decides, so no kernel reads a filter left unprepared.
    return pick.special == VsSpecialKernel::none && pick.group == own ? pick.group : own;
}

uint32_t voiceFilterBits(bool rawPlay, bool filterOn, int32_t filterVendor, float filterDb)
{
    uint32_t bits = 0;
    if (rawPlay)
        bits |= kVoiceRawPlay;
    else if (filterOn)
        bits |= kVoiceFilterOn;
    if ((bits & kVoiceFilterOn) && filterVendor == 1)
        bits |= kVoiceVendorFilter;
    // Vendor 2 is the 12 dB two-integrator filter whatever "Filter dB" says.
    if ((bits & kVoiceFilterOn) && !(bits & kVoiceVendorFilter) && filterVendor != 2 && filterDb >= 0.5f)
        bits |= kVoice24dB;
    return bits;
}

float voiceModCurve(float x, int32_t func, float offset, float range, const uint16_t* userTable)
{
    // Inputs are 0..1 (or -1..1 for the wheel); keep anything else from
    // turning into an undefined index.
    if (!(x >= -2.0f && x <= 2.0f))
        x = x > 2.0f ? 2.0f : (x < -2.0f ? -2.0f : 0.0f);
    if (!(range >= -1.0e6f && range <= 1.0e6f))
        range = 0.0f;
    if (userTable) {
        const double y = double(range) * userTable[int32_t(x * 127.0f) & 127] * 1.5259021896696422e-05;
        return float(y + 2.0 * offset - 1.0);
    }
    const float* t = lfoTable(kVsVoiceKernelCurveWaves[func & 15]);
    const float a = x * range;
    float v;
    if (a >= 0)
        v = a >= 1.0f ? range : t[int32_t(a * 4096.0f) & 4095];
    else
        v = a <= -1.0f ? -range : -t[int32_t(-a * 4096.0f) & 4095];
    return float(v + 2.0f * offset - 1.0f);
}
