// What the special kernels' units share: the fast path's deferred block,
// the one-channel voice of the register loops, and what the group loop takes
// from outside its width (vskernelsgrouploop.h). The group loop of four
// lanes lives in vskernelsspecial.cpp, that of eight in
// vskernelsspecialwidelanes.h (instantiated by vskernelsspecialwide.cpp and
// vskernelsspecialwidecr.cpp), so that they compile side by side.
#pragma once

#include "sampler/kernels/vskernelframe.h"
#include "sampler/kernels/vskernelstages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vskernelsspecial {

using VsSpecialMatrix = VsVoiceModMatrix;

// What the fast path's block set-up hands to its sample loop. Made whole
// by the set-up, field by field (a group's blocks are not cleared first).
struct VsSpecialFastBlock
{
    // Of the block's filter values, all the two-integrator filter reads.
    float depth;
    float cutoffScale;
    VsKernelGains gains;
    // Without rows: the gains' targets, which hold still for the block.
    float targetLeft;
    float targetRight;
    float* out[2];
    float* dcfRun;
    float* dcaRun;
    const float* lfo1Run;
    const float* stepRun;
    const float* up;
    const float* down;
    const float* levels;
    uint32_t bits;
    int32_t frames;
    float guard;
    bool lfo1;
    bool step;
    bool sends;
    // The amplitude holds dcaValue all block and its run is not written
    // (a deferred block only; see vsSpecialWriteRun).
    bool dcaFlat;
    float dcaValue;
    // Likewise the filter envelope, whose run is a grid from dcfFirst on;
    // the one-channel voice loops take dcfValue at every tick.
    bool dcfFlat;
    float dcfValue;
    int32_t dcfFirst;
};

// A deferred block's flat amplitude written out as a run, for the loops
// that read the run; from frame `from` on only, the frames before left
// unwritten.
inline void vsSpecialWriteRun(VsSpecialFastBlock& k, int32_t from = 0)
{
    if (!k.dcaFlat)
        return;
    std::fill(k.dcaRun + from, k.dcaRun + k.frames, k.dcaValue);
    k.dcaFlat = false;
}

// The flat filter envelope's grid written out, as the player writes it.
inline void vsSpecialWriteGrid(VsSpecialFastBlock& k)
{
    if (!k.dcfFlat)
        return;
    if (k.frames > 0) {
        k.dcfRun[0] = k.dcfValue;
        k.dcfRun[k.frames - 1] = k.dcfValue;
    }
    for (int32_t j = k.dcfFirst; j < k.frames; j += 33)
        k.dcfRun[j] = k.dcfValue;
    k.dcfFlat = false;
}


// A block of the one-channel register loop that a pair kernel runs: the
// set-up done, the loop not yet. The set-up fills it all.
struct VsSpecialDeferred
{
    VsSpecialFastBlock k;
    float pos;
    double peak;
    int32_t quality;
    bool steady;
};

// One step of the two-integrator filter, for one voice or one a lane, `low`
// its output; not Filtered, the input passes (`low` holds it). Vectors by
// reference, so that the wide ones keep to the portable calling convention.
template <bool Filtered, typename V>
__attribute__((always_inline)) inline void vsSpecialTwoPoleStep(const V& x, const V& damping, const V& frequency,
    V& notch, V& high, V& band, V& low)
{
    const VsSpecialTwoPole<V> next = vsSpecialTwoPoleOf<Filtered>(x, damping, frequency, notch, high, band, low);
    notch = next.notch, high = next.high, band = next.band, low = next.low;
}

// The loop above for one channel without rows or sends, four samples at a
// time while they lie inside the window: their interpolation and, with gains
// that hold still, their gains, level and output run four lanes wide; the
// filter runs sample by sample between them. Lane for lane the same sums as
// the loop above. One voice's state for the block: a kernel runs one voice
// through it, or two side by side, so that one's filter chain runs while the
// other's waits on its last result. Flat: the block's amplitude is its
// dcaValue, not its run. Not Filtered: an unfiltered voice of the table
// kernel's short loop, its samples straight to the gains (`low` holds the
// last one).
template <int32_t Quality, bool Steady, bool Flat = false, bool Filtered = true>
struct VsSpecialMonoVoice
{
    using M = VsSpecialMatrix;
    static constexpr int32_t kLength = VstSamplerVoice::kWindowLength;

    VstSamplerVoice& v;
    const VsSpecialFastBlock& k;
    const bool dcf;
    const float slew;
    const float guard;
    const float step;
    float* const outLeft;
    float* const outRight;
    const float* window;
    float pos;
    float gainL;
    float gainR;
    uint8_t counter;
    float frequency;
    float damping;
    float notch;
    float high;
    float band;
    float low;
    float dcfNow;
    float dcaNow;
    float peak = 0.0f;
    VsStageFloat4 most = vsStageSplat(0.0f);
    float targetLeft;
    float targetRight;
    // The positions of the next three samples, from fits.
    float p1 = 0;
    float p2 = 0;
    float p3 = 0;
    // The window on the 16-bit grid: Catmull-Rom sums in single precision.
    bool grid;
    VsStageSplats splats;
    // Steady: the gains, which hold still for the block, as splats.
    VsStageFloat4 steadyLeft;
    VsStageFloat4 steadyRight;
    // Steady and flat: the steady gains times the amplitude.
    VsStageFloat4 flatLeft {};
    VsStageFloat4 flatRight {};

    // Inlined into each loop, which then takes most fields straight from
    // the voice and its block.
    __attribute__((always_inline)) VsSpecialMonoVoice(VstSamplerVoice& voice, const VsSpecialFastBlock& block,
        float position)
        : v(voice)
        , k(block)
        , dcf((block.bits & kVoiceFilterEnvelope) != 0 && !block.dcfFlat)
        , slew(voice.gainSlew)
        , guard(block.guard)
        , step((voice.modUsage & VstSample::kModPitch)
                   ? vsKernelClampStep(octavesToRatio(voice.basePitch + voice.mod.target(M::kTargetPitch), block.up,
                                           block.down) *
                                       voice.rateRatio)
                   : voice.positionStep)
        , outLeft(block.out[0])
        , outRight(block.out[1])
        , window(voice.readWindow)
        , pos(position)
        , gainL(voice.smoothGainLeft)
        , gainR(voice.smoothGainRight)
        , counter(voice.peakCounter)
        , frequency(voice.filterFrequency)
        , damping(voice.filterDamping)
        , notch(voice.svf[0].notch)
        , high(voice.svf[0].high)
        , band(voice.svf[0].band)
        , low(voice.svf[0].low)
        , dcfNow(block.dcfFlat ? block.dcfValue : voice.mod.source(M::kSourceFilterEnvelope))
        , dcaNow(voice.mod.source(M::kSourceAmpEnvelope))
        , targetLeft(block.targetLeft)
        , targetRight(block.targetRight)
        , grid(voice.windowOnGrid)
        , splats(vsStageSplats(block.guard))
        , steadyLeft(vsStageSplat(gainL))
        , steadyRight(vsStageSplat(gainR))
    {
        if constexpr (Flat) {
            flatLeft = steadyLeft * vsStageSplat(block.dcaValue);
            flatRight = steadyRight * vsStageSplat(block.dcaValue);
        }
    }

    __attribute__((always_inline)) float amplitude(int32_t j) const { return Flat ? k.dcaValue : k.dcaRun[j]; }

    __attribute__((always_inline)) void refill()
    {
        if (pos >= float(kLength)) {
            advanceReadWindow(v, 1);
            window = v.readWindow;
            grid = v.windowOnGrid;
            pos -= float(kLength);
        }
    }

    // After a block read where the file's frames lie (from `plain`, the
    // window `offset` frames on, `windows` windows after the one it began
    // in): the window it reads now is copied into the voice's own, as its
    // stream would have given it, and the stream takes up its reads in place.
    void leavePlain(const int16_t* plain, int32_t offset, int32_t windows)
    {
        // A window on for each, as far as the position can go: a count, not
        // a loop whose end is mispredicted once a voice.
        if (windows > 0) {
            const int64_t room = (int64_t(std::numeric_limits<int32_t>::max()) - v.fetchPosition) / kLength;
            v.fetchPosition = int32_t(v.fetchPosition + std::min<int64_t>(windows, room) * kLength);
        }
        const int32_t frames = kLength + vsKernelMargin(v);
        const int16_t* from = plain + offset;
        // Reads go forward from where the voice stands (a tap before it at
        // most) and a refill keeps the window's end: the frames before are
        // not read again, nor copied.
        const int32_t stands = pos >= 0.0f ? int32_t(std::min(pos, float(kLength))) : 0;
        const int32_t first = std::max(std::min(stands - 4, kLength - 16), 0) & ~15;
        for (int32_t i = first; i < frames; ++i)
            v.readBuffer[i] = float(from[i]) * (1.0f / 32768.0f);
        v.readWindow = v.readBuffer;
        v.nextWindow = nullptr;
        v.fetchedOnGrid = true;
        v.windowOnGrid = true;
        window = v.readWindow;
        grid = true;
        v.releasePlainFrames();
    }

    // Whether the four samples from j lie inside the block and the window
    // (the step is never negative: the fourth inside puts all four there).
    __attribute__((always_inline)) bool fits(int32_t j, int32_t n)
    {
        p1 = pos + step;
        p2 = p1 + step;
        p3 = p2 + step;
        return j + 4 <= n && p3 < float(kLength);
    }

    // Whether the four samples from here need no filter refresh.
    __attribute__((always_inline)) bool steadyFilter() const { return !Filtered || counter < 29; }

    // The four positions lie inside the window here, so their frames need
    // no wrap.
    __attribute__((always_inline)) VsStageFloat4 interpolate4(float q0, float q1, float q2, float q3) const
    {
        const VsStageFloat4 t = vsStageFraction(VsStageFloat4 {q0, q1, q2, q3});
        const float* w0 = window + int64_t(q0);
        const float* w1 = window + int64_t(q1);
        const float* w2 = window + int64_t(q2);
        const float* w3 = window + int64_t(q3);
        if (Quality == 2 && grid)
            return vsStageInterpolateRows4<Quality, true>(w0, w1, w2, w3, t, splats);
        return vsStageInterpolateRows4<Quality>(w0, w1, w2, w3, t, splats);
    }

    // The sample at the position.
    __attribute__((always_inline)) float interpolate() const
    {
        const int32_t whole = int32_t(pos);
        const float* w = window + (whole & (kLength - 1));
        const float t = pos - float(whole);
        if (Quality == 2 && grid)
            return vsKernelInterpolate<Quality, true>(w, 1, t, guard);
        return vsKernelInterpolate<Quality>(w, 1, t, guard);
    }

    // Whether sample j's filter follows its controls (every 33rd sample);
    // if so, they are followed.
    __attribute__((always_inline)) bool tick(int32_t j)
    {
        const uint8_t c = counter;
        counter = uint8_t(c + 1);
        if (c > 31) {
            counter = 0;
            follow(j);
            return true;
        }
        return false;
    }

    // The filter following its controls at sample j; the counter is the
    // caller's.
    __attribute__((always_inline)) void follow(int32_t j)
    {
        if (dcf)
            dcfNow = k.dcfRun[j];
        v.mod.source(M::kSourceFilterEnvelope) = dcfNow;
        vsKernelTwoPoleControls(v, k.depth, k.cutoffScale);
        frequency = v.filterFrequency;
        damping = v.filterDamping;
    }

    // One sample's filter step, its controls followed on every 33rd sample.
    __attribute__((always_inline)) float filter(int32_t j, float x)
    {
        if constexpr (Filtered)
            tick(j);
        return step2(x);
    }

    // The filter step alone, for samples known to need no refresh.
    __attribute__((always_inline)) float step2(float x)
    {
        vsSpecialTwoPoleStep<Filtered>(x, damping, frequency, notch, high, band, low);
        return low;
    }

    // One sample's gains, level and output.
    __attribute__((always_inline)) void mix(int32_t j, float x)
    {
        dcaNow = amplitude(j);
        gainL = smoothGain(targetLeft, gainL, slew);
        gainR = smoothGain(targetRight, gainR, slew);
        vsKernelAddTwo(outLeft, outRight, j, x * (gainL * dcaNow), x * (gainR * dcaNow), peak);
    }

    // Four samples' gains, level and output.
    __attribute__((always_inline)) void mix4(int32_t j, float y0, float y1, float y2, float y3)
    {
        mix4(j, VsStageFloat4 {y0, y1, y2, y3});
    }

    __attribute__((always_inline)) void mix4(int32_t j, VsStageFloat4 y)
    {
        if constexpr (Steady) {
            // The envelope's value is taken up at the end of the block.
            VsStageFloat4 left;
            VsStageFloat4 right;
            if constexpr (Flat) {
                left = y * flatLeft;
                right = y * flatRight;
            } else {
                const VsStageFloat4 e = vsStageLoad(k.dcaRun + j);
                left = y * (steadyLeft * e);
                right = y * (steadyRight * e);
            }
            most = vsStageMax(vsStageMagnitude(left), most);
            most = vsStageMax(vsStageMagnitude(right), most);
            vsStageStore(outLeft + j, vsStageLoad(outLeft + j) + left);
            vsStageStore(outRight + j, vsStageLoad(outRight + j) + right);
        } else {
            mix(j, y[0]);
            mix(j + 1, y[1]);
            mix(j + 2, y[2]);
            mix(j + 3, y[3]);
        }
    }

    // Four samples from j, after fits said they fit.
    __attribute__((always_inline)) void group(int32_t j)
    {
        const VsStageFloat4 x = interpolate4(pos, p1, p2, p3);
        const float y0 = filter(j, x[0]);
        const float y1 = filter(j + 1, x[1]);
        const float y2 = filter(j + 2, x[2]);
        const float y3 = filter(j + 3, x[3]);
        mix4(j, y0, y1, y2, y3);
        pos = p3 + step;
    }

    // The filter inputs of the next four samples, the position moved past
    // them: four lanes wide inside the window, else sample by sample with
    // the window refilled where the loop would refill it.
    __attribute__((always_inline)) VsStageFloat4 input4()
    {
        refill();
        const float q1 = pos + step;
        const float q2 = q1 + step;
        const float q3 = q2 + step;
        if (q3 < float(kLength)) {
            const VsStageFloat4 x = interpolate4(pos, q1, q2, q3);
            pos = q3 + step;
            return x;
        }
        VsStageFloat4 x {};
        for (int32_t s = 0; s < 4; ++s) {
            if (s > 0)
                refill();
            x[s] = interpolate();
            pos = pos + step;
        }
        return x;
    }

    // One sample at j, after fits (which set p1).
    __attribute__((always_inline)) void single(int32_t j)
    {
        mix(j, filter(j, interpolate()));
        pos = p1;
    }

    void finish(int32_t n, float& position, double& level)
    {
        // A select, not a branch: which lane is largest varies from voice to
        // voice. A lane that is not a number keeps the peak, as before.
        for (int32_t lane = 0; lane < 4; ++lane)
            peak = most[lane] > peak ? most[lane] : peak;
        M& m = v.mod;
        if constexpr (!Filtered) {
            // The set-up left every other source and target as the block ends.
            if (n > 0)
                m.source(M::kSourceOutput) = low;
            v.smoothGainLeft = gainL;
            v.smoothGainRight = gainR;
            position = pos;
            if (double(peak) > level)
                level = double(peak);
            return;
        }
        if (n > 0) {
            if (dcf)
                dcfNow = k.dcfRun[n - 1];
            dcaNow = amplitude(n - 1);
            m.source(M::kSourceFilterEnvelope) = dcfNow;
            m.source(M::kSourceAmpEnvelope) = dcaNow;
            m.source(M::kSourceOutput) = low;
            m.target(M::kTargetVolume2) = 0.0f;
            m.target(M::kTargetVolume) = 0.0f;
        }
        v.smoothGainLeft = gainL;
        v.smoothGainRight = gainR;
        v.peakCounter = counter;
        v.svf[0] = {notch, high, band, low};
        position = pos;
        if (double(peak) > level)
            level = double(peak);
    }
};

// Whether every lane holds the same bits in both (so a zero's sign counts).
inline bool vsSpecialSameBits(VsStageFloat4 x, VsStageFloat4 y)
{
    return std::memcmp(&x, &y, sizeof(x)) == 0;
}

// How a group's voices reach the outputs: 2, all on one pair of outputs
// (apart by a group at least) with equal gains; 1, on one pair; 0, else.
// On one pair they sum into it in registers, voice after voice as mix4
// would; with equal gains a voice's right samples are its left ones.
template <class Voice, size_t Count>
int32_t vsSpecialSharedOutputs(Voice* const (&lanes)[Count])
{
    const Voice& a = *lanes[0];
    const uintptr_t apart = uintptr_t(a.outLeft) > uintptr_t(a.outRight)
                                ? uintptr_t(a.outLeft) - uintptr_t(a.outRight)
                                : uintptr_t(a.outRight) - uintptr_t(a.outLeft);
    bool oneOutput = apart >= 4 * sizeof(float);
    bool balanced = true;
    for (const Voice* v : lanes) {
        oneOutput = oneOutput && v->outLeft == a.outLeft && v->outRight == a.outRight;
        balanced = balanced && vsSpecialSameBits(v->steadyLeft, v->steadyRight);
    }
    return oneOutput ? (balanced ? 2 : 1) : 0;
}

// The voices of a group that reach their window's end inside four samples
// (the lanes without a bit in `inside`, whose four positions `at` do not all
// lie inside): from there each takes its samples through its refill, as
// input4 does, into its lane of `in`, and `next` gets its position after
// them. The positions rise, so a lane's first `before` lie
// inside its window: counted for all lanes at once and only the lanes that
// reach their window's end visited, without a test per lane and position
// whose outcome varies from group to group. Vectors by reference, so that
// the wide ones keep to the portable calling convention.
template <class Voice, size_t Count, class V>
__attribute__((always_inline)) inline void vsSpecialPastWindows(Voice* const (&lanes)[Count], uint32_t inside,
    const V (&at)[4], const V& length, V (&in)[4], V& next)
{
    const auto before = -((at[0] < length) + (at[1] < length) + (at[2] < length) + (at[3] < length));
    for (uint32_t out = ~inside & ((1u << Count) - 1); out != 0; out &= out - 1) {
        const int32_t lane = __builtin_ctz(out);
        Voice& v = *lanes[lane];
        int32_t k = before[lane];
        v.pos = at[k][lane];
        v.refill();
        // The samples from there, counted on in the new window, four lanes
        // wide while they lie inside it (the lanes past the fourth sample
        // read the first position again).
        float p[4] = {v.pos, v.pos, v.pos, v.pos};
        for (int32_t i = 1; i < 4 - k; ++i)
            p[i] = p[i - 1] + v.step;
        if (p[3 - k] < float(Voice::kLength)) {
            const VsStageFloat4 x = v.interpolate4(p[0], p[1], p[2], p[3]);
            for (int32_t i = 0; i < 4 - k; ++i)
                in[k + i][lane] = x[i];
            v.pos = p[3 - k] + v.step;
        } else {
            for (; k < 4; ++k) {
                v.refill();
                in[k][lane] = v.interpolate();
                v.pos = v.pos + v.step;
            }
        }
        next[lane] = v.pos;
    }
}

// Where a group's voices reach their window's end inside four samples while
// they read the file's frames where they lie: each sample's position in the
// window it reads (past the end counted in the next window, as the voice's
// own refill and steps count it), `shift` frames more for the lanes that
// read the next window there, the lanes that moved on by the fourth sample
// (`moved`) and their positions after the four (`next`). A voice reaches
// its window's end once at most (no step beyond a quarter window).
// Without a lane at its end, the positions are the four, no shift, none
// moved, and `next` as given.
template <class V, class M>
struct VsSpecialCrossing
{
    V at[4];
    M shift[4];
    M moved;
    V next;
};

// Written out, always inlined: a loop keeps it in registers. By reference:
// a wide vector passed by value to a function built without the wider
// instruction set (this one, from the wide unit) would change the ABI.
template <class V, class M>
__attribute__((always_inline)) inline VsSpecialCrossing<V, M> vsSpecialCrossingOf(
    const V& q0, const V& q1, const V& q2, const V& q3, const V& steps, const V& length, const V& next)
{
    const M past0 = q0 >= length;
    const V at0 = past0 ? q0 - length : q0;
    const M now1 = q1 >= length;
    const V at1 = past0 ? at0 + steps : (now1 ? q1 - length : q1);
    const M past1 = past0 | now1;
    const M now2 = q2 >= length;
    const V at2 = past1 ? at1 + steps : (now2 ? q2 - length : q2);
    const M past2 = past1 | now2;
    const M now3 = q3 >= length;
    const V at3 = past2 ? at2 + steps : (now3 ? q3 - length : q3);
    const M past3 = past2 | now3;
    constexpr int32_t kShift = VstSamplerVoice::kWindowLength;
    return {{at0, at1, at2, at3}, {past0 & kShift, past1 & kShift, past2 & kShift, past3 & kShift}, past3,
        past3 ? at3 + steps : next};
}

template <class V, class M>
__attribute__((always_inline)) inline VsSpecialCrossing<V, M> vsSpecialCrossing(const V (&q)[4], const V& steps,
    const V& length, V& next)
{
    const VsSpecialCrossing<V, M> c = vsSpecialCrossingOf<V, M>(q[0], q[1], q[2], q[3], steps, length, next);
    next = c.next;
    return c;
}

// What an empty lane of a group reads where it stands: a row of zeros, as
// floats or as the file's frames.
inline constexpr float kVsSpecialSilentRow[8] = {};
inline constexpr int16_t kVsSpecialSilentFrames[8] = {};

// The frames a block of a group reads, held where they lie for the pairs of
// voices (lanes i and i + Count / 2) that both can: each steps a quarter
// window at most, the pair's steps together reach three frames a sample, or
// two and a quarter where the voices outgrow the core's cache (below
// that their windows cost them little, unless another pair of the group holds
// its frames: then the group reads all its frames one way) and the stream
// holds the frames. An empty lane (from `real` on) holds the silent frames
// beside a voice that reaches three frames a sample on its own count, twice
// its step.
// `plain` gets each such voice's frames from the first of its window (in its
// lane's `room` where the stream copies them); the answer has a bit for
// each such lane.
// The loop scales these frames after its sums, which gives the same floats
// while no sum falls below the normal range. Their smallest values go as the
// cube of the fraction of a frame, so a voice whose position or step is a
// fraction below 2^-32 reads its window.
template <class Voice, size_t Count>
uint32_t vsSpecialHoldPlain(Voice* const (&lanes)[Count], int32_t frames, const int16_t* (&plain)[Count],
    int16_t (&room)[Count][VstSamplerVoice::kPlainRoomFrames], int32_t real)
{
    constexpr float kQuarter = float(Voice::kLength / 4);
    constexpr float kTiny = 0x1p-32f;
    // Where the voices outgrow the cache, slower pairs hold their frames
    // too: a window's misses then cost them more than the hold. Not the
    // slowest: on some processors converting their frames at every sample
    // costs more than those misses.
    const float slowSum = real > 0 && lanes[0]->v.engine->render->voicesOutgrowCache ? 2.25f : 3.0f;
    auto hold = [&](size_t lane) {
        const Voice& v = *lanes[lane];
        if ((v.pos > 0.0f && v.pos < kTiny) || (v.step > 0.0f && v.step < kTiny))
            return false;
        // The window it reads now and every one the block reaches, a frame
        // spared for the rounding of the steps' sums.
        const float reach = v.pos + float(frames) * v.step + 1.0f;
        const int32_t margin = vsKernelMargin(v.v);
        plain[lane] = reach >= 0.0f && reach < 1.0e6f
                          ? v.v.holdPlainFrames(margin,
                                margin + Voice::kLength * (int32_t(reach * (1.0f / float(Voice::kLength))) + 1),
                                room[lane])
                          : nullptr;
        return plain[lane] != nullptr;
    };
    uint32_t held = 0;
    uint32_t slow = 0;
    auto pair = [&](size_t low, bool cheap) {
        const size_t high = low + Count / 2;
        const Voice& a = *lanes[low];
        if (int32_t(high) >= real) {
            if (!(a.step <= kQuarter) || !a.grid)
                return;
            if (!cheap && !(a.step + a.step >= slowSum)) {
                slow |= 1u << low;
                return;
            }
            if (hold(low)) {
                plain[high] = kVsSpecialSilentFrames;
                held |= (1u << low) | (1u << high);
            }
            return;
        }
        const Voice& b = *lanes[high];
        if (!(a.step <= kQuarter) || !(b.step <= kQuarter) || !a.grid || !b.grid)
            return;
        if (!cheap && !(a.step + b.step >= slowSum)) {
            slow |= 1u << low;
            return;
        }
        if (!hold(low))
            return;
        if (!hold(high)) {
            lanes[low]->v.letGoPlainFrames();
            plain[low] = nullptr;
            return;
        }
        held |= (1u << low) | (1u << high);
    };
    for (size_t low = 0; low < Count / 2 && int32_t(low) < real; ++low)
        pair(low, false);
    if (held != 0)
        for (; slow != 0; slow &= slow - 1)
            pair(size_t(__builtin_ctz(slow)), true);
    return held;
}

// Which of a group's voices read the file's frames where they lie: none, or
// some (the others read their windows; perhaps none do).
enum VsSpecialPlainLanes : int32_t
{
    kVsSpecialPlainNone,
    kVsSpecialPlainSome
};
template <VsSpecialPlainLanes P>
using VsSpecialPlainTag = std::integral_constant<VsSpecialPlainLanes, P>;

// The vectors of a group's loop at one width; Plain: it reads the file's
// frames where they lie (vskernelsgrouploop.h).
template <typename Float, typename Int, bool Plain>
struct VsSpecialLaneVectors
{
    typedef Float F;
    typedef Int I;
    static constexpr int32_t kCount = int32_t(sizeof(Float) / sizeof(float));
    static constexpr bool kPlain = Plain;
    static constexpr float kPlainScale = 1.0f / 32768.0f;
};

// Four vectors, one a sample or one a row, given back by value: a loop that
// inlines what gives them keeps them in registers.
template <typename F>
struct VsSpecialFour
{
    F v[4];
};

// A sample's two taps, the same way.
template <typename F>
struct VsSpecialTwo
{
    F at0;
    F at1;
};

// Four voices in the four lanes of one vector.
struct VsSpecialLanes4 : VsSpecialLaneVectors<VsStageFloat4, VsStageInt4, false>
{
    static F splat(float x) { return vsStageSplat(x); }
    static int32_t mask(I holds) { return vsStageMask(holds); }

    // Four floats from each lane's address at, one row a lane: the
    // addresses and rows by value, written out lane by lane, so that they
    // stay in registers where the compiler unrolls nothing (the
    // sanitizers' -O1).
    // The indices leave the vector two at a time and split in the general
    // registers, as the eight-lane loop takes them: fewer extracts for the
    // vector unit, whose shuffles the turn needs.
    __attribute__((always_inline)) static VsSpecialFour<F> rowsAt(
        I at, const float* w0, const float* w1, const float* w2, const float* w3)
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        typedef uint64_t Pairs __attribute__((vector_size(16)));
        const Pairs pairs = (Pairs)at;
        const uint64_t i01 = pairs[0];
        const uint64_t i23 = pairs[1];
        return {{vsStageLoad(w0 + uint32_t(i01)), vsStageLoad(w1 + uint32_t(i01 >> 32)),
            vsStageLoad(w2 + uint32_t(i23)), vsStageLoad(w3 + uint32_t(i23 >> 32))}};
    }

    __attribute__((always_inline)) static VsSpecialFour<F> rowsAtOne(
        int32_t at, const float* w0, const float* w1, const float* w2, const float* w3)
    {
        const uint32_t i = uint32_t(at);
        return {{vsStageLoad(w0 + i), vsStageLoad(w1 + i), vsStageLoad(w2 + i), vsStageLoad(w3 + i)}};
    }

    __attribute__((always_inline)) static void rows(const float* const (&from)[4], const I& at, F (&r)[4])
    {
        const VsSpecialFour<F> f = rowsAt(at, from[0], from[1], from[2], from[3]);
        r[0] = f.v[0], r[1] = f.v[1], r[2] = f.v[2], r[3] = f.v[3];
    }

    // The shuffles of the turn: lanes 0, 1 (low) or 2, 3 (high) of each,
    // interleaved; the first or last two of each.
    static F low(F x, F y) { return __builtin_shufflevector(x, y, 0, 4, 1, 5); }
    static F high(F x, F y) { return __builtin_shufflevector(x, y, 2, 6, 3, 7); }
    static F lowPairs(F x, F y) { return __builtin_shufflevector(x, y, 0, 1, 4, 5); }
    static F highPairs(F x, F y) { return __builtin_shufflevector(x, y, 2, 3, 6, 7); }

    // A voice's four samples, turned: from y[lane & 3].
    __attribute__((always_inline)) static VsStageFloat4 voiceOf(F y, int32_t) { return y; }
    static VsStageFloat4 voice(const F (&y)[4], int32_t lane) { return voiceOf(y[lane & 3], lane); }

    static F magnitude(F x) { return vsStageMagnitude(x); }
    static F max(F level, F most) { return vsStageMax(level, most); }
};

// A group of four unfiltered voices through the four-lane loop built for
// the wider instruction set (its three-operand forms spare the copies the
// portable build makes), the lanes from `real` on empty; the caller has
// checked that the processor runs it.
template <int32_t Quality, bool Flat>
void vsSpecialWideLanes4(VstSamplerVoice* const* voices, VsSpecialDeferred* deferred, int32_t real);

// A group of eight voices through the eight-lane loop, the lanes from `real`
// on empty; the caller has checked that the processor runs it.
template <int32_t Quality, bool Flat, bool Filtered>
void vsSpecialWideLanes(VstSamplerVoice* const* voices, VsSpecialDeferred* deferred, int32_t real);

} // namespace vskernelsspecial
