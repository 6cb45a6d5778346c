#include "sampler/voicedata/mpeprocessor.h"

#include "sampler/voicedata/multipointenvelopeshared.h"

#include "platform/sys/fpmode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define MPE_WIDE_RUNS 1
#else
#define MPE_WIDE_RUNS 0
#endif

namespace {

// A run of one value, four floats a store: the optimiser leaves std::fill's
// loop one float a store here.
void mpeFillValue(float* out, int32_t count, float value)
{
    typedef float MpeFour __attribute__((vector_size(16)));
    const MpeFour four {value, value, value, value};
    int32_t j = 0;
    for (; j + 16 <= count; j += 16) {
        std::memcpy(out + j, &four, sizeof(four));
        std::memcpy(out + j + 4, &four, sizeof(four));
        std::memcpy(out + j + 8, &four, sizeof(four));
        std::memcpy(out + j + 12, &four, sizeof(four));
    }
    for (; j + 4 <= count; j += 4)
        std::memcpy(out + j, &four, sizeof(four));
    for (; j < count; ++j)
        out[j] = value;
}

// Sixteen floats of one value from `out` on, for each sixteen of the `count`
// frames (one or more) begun: the frames past `count` are written too.
inline void mpeFillOver(float* out, int32_t count, float value)
{
    typedef float MpeFour __attribute__((vector_size(16)));
    const MpeFour four {value, value, value, value};
    int32_t j = 0;
    do {
        std::memcpy(out + j, &four, sizeof(four));
        std::memcpy(out + j + 4, &four, sizeof(four));
        std::memcpy(out + j + 8, &four, sizeof(four));
        std::memcpy(out + j + 12, &four, sizeof(four));
        j += 16;
    } while (j < count);
}
constexpr int32_t kMpeOver = 16;

// A curved segment at least this long (frames) plays in runs of one table
// entry; a shorter one frame by frame, which costs less than runs of fewer
// frames: at full strength a run is one value, three frames or more each,
// otherwise a sum for each frame, seven frames or more each.
constexpr double kMpeRunsFrom = 3.0 * MultiPointEnvelope::kTableSize;
constexpr double kMpePartRunsFrom = 7.0 * MultiPointEnvelope::kTableSize;
// With the wider instruction set, a curve at full strength of fewer frames an
// entry than this plays frame by frame all the same, its entries' values
// taken eight at once: about where the entries' runs start to cost less.
constexpr double kMpeFramesBelow = 7.0;
// From this length on a curve at full strength's eight frames reach eight
// entries at most: a frame is 4096 / length, at most 1 - 1/4097 entries, and
// seven frames stay below seven however the positions round.
constexpr double kMpeEightEntriesFrom = MultiPointEnvelope::kTableSize + 1.0;

// The frame loops below store four frames at once: under AddressSanitizer
// one check of the four floats instead of one a float. Each frame's value
// comes from a function of plain values, not a closure over the caller's
// locals, which would keep those in checked memory.
inline void mpeStoreFour(float* out, float a, float b, float c, float d)
{
    typedef float MpeFour __attribute__((vector_size(16)));
    const MpeFour four {a, b, c, d};
    std::memcpy(out, &four, sizeof(four));
}

// A straight segment's frame j, its position inside the segment.
inline float mpeLineAt(double level, double delta, double elapsed, double perFrame, int32_t j)
{
    return float(level + delta * ((elapsed + double(j)) * perFrame));
}

// Its frames j..j+3 (`at` holds them as doubles, two a vector): lane for
// lane the sums of mpeLineAt, two frames an operation.
typedef double MpeTwo __attribute__((vector_size(16)));

inline void mpeStoreLineFour(
    float* out, double level, double delta, double elapsed, double perFrame, MpeTwo at01, MpeTwo at23)
{
    const MpeTwo a = level + delta * ((elapsed + at01) * perFrame);
    const MpeTwo b = level + delta * ((elapsed + at23) * perFrame);
    mpeStoreFour(out, float(a[0]), float(a[1]), float(b[0]), float(b[1]));
}

typedef float MpeFour __attribute__((vector_size(16)));
typedef double MpeFourD __attribute__((vector_size(32)));
constexpr MpeFourD kMpeLanes {0.0, 1.0, 2.0, 3.0};

// Four frames' doubles as floats.
inline void mpeStoreFourF(float* out, const MpeFourD& v)
{
    const MpeFour f = __builtin_convertvector(v, MpeFour);
    std::memcpy(out, &f, sizeof(f));
}

// The curve table's entry of a position x in [0, 1]: only x = 1 reads past
// the table, and takes its last entry.
inline int32_t mpeTableIndex(double x)
{
    const int32_t k = int32_t(4096.0 * x);
    return k < MultiPointEnvelope::kTableSize - 1 ? k : MultiPointEnvelope::kTableSize - 1;
}

// A curved segment's frame j, its position inside the segment.
inline float mpeCurveAt(
    double level, double delta, double c, double rest, const float* table, double elapsed, double perFrame, int32_t j)
{
    const double x = (elapsed + double(j)) * perFrame;
    return float(level + delta * (c * table[mpeTableIndex(x)] + rest * x));
}

// Its frames j..j+3, x in [0, 1) at all four: the positions, indexes and
// sums two at once, the table read entry by entry. False, nothing written,
// where the last frame's x is 1 or more.
inline bool mpeStoreCurveFour(float* out, double level, double delta, double c, double rest, const float* table,
    double elapsed, double perFrame, int32_t j)
{
#if defined(__SSE2__)
    const __m128d at = _mm_set1_pd(double(j));
    const __m128d from = _mm_set1_pd(elapsed);
    const __m128d step = _mm_set1_pd(perFrame);
    const __m128d x01 = _mm_mul_pd(_mm_add_pd(from, _mm_add_pd(at, _mm_set_pd(1.0, 0.0))), step);
    const __m128d x23 = _mm_mul_pd(_mm_add_pd(from, _mm_add_pd(at, _mm_set_pd(3.0, 2.0))), step);
    if (!(_mm_cvtsd_f64(_mm_unpackhi_pd(x23, x23)) < 1.0))
        return false;
    const __m128d scale = _mm_set1_pd(4096.0);
    const __m128i k01 = _mm_cvttpd_epi32(_mm_mul_pd(scale, x01));
    const __m128i k23 = _mm_cvttpd_epi32(_mm_mul_pd(scale, x23));
    auto entries = [&](__m128i k) __attribute__((always_inline)) {
        const __m128 a = _mm_load_ss(table + _mm_cvtsi128_si32(k));
        const __m128 b = _mm_load_ss(table + _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1)));
        return _mm_cvtps_pd(_mm_unpacklo_ps(a, b));
    };
    const __m128d cs = _mm_set1_pd(c);
    const __m128d rests = _mm_set1_pd(rest);
    const __m128d levels = _mm_set1_pd(level);
    const __m128d deltas = _mm_set1_pd(delta);
    auto sum = [&](__m128d t, __m128d x) __attribute__((always_inline)) {
        return _mm_cvtpd_ps(
            _mm_add_pd(levels, _mm_mul_pd(deltas, _mm_add_pd(_mm_mul_pd(cs, t), _mm_mul_pd(rests, x)))));
    };
    _mm_storeu_ps(out, _mm_movelh_ps(sum(entries(k01), x01), sum(entries(k23), x23)));
    return true;
#else
    (void)out, (void)level, (void)delta, (void)c, (void)rest, (void)table, (void)elapsed, (void)perFrame, (void)j;
    return false;
#endif
}

// Frame i of a run of one table entry's `term`.
inline float mpeTermAt(double level, double delta, double term, double rest, double elapsed, double perFrame, int32_t i)
{
    return float(level + delta * (term + rest * ((elapsed + double(i)) * perFrame)));
}

// Its frames i..i+3.
inline void mpeStoreTermFour(
    float* out, double level, double delta, double term, double rest, double elapsed, double perFrame, int32_t i)
{
    mpeStoreFourF(out, level + delta * (term + rest * ((elapsed + (double(i) + kMpeLanes)) * perFrame)));
}

// Eight floats of one value from `out` on: an entry of eight frames or
// fewer, its frames past `count` written over by the entries after it.
inline void mpeFillEight(float* out, float value)
{
    typedef float MpeFour __attribute__((vector_size(16)));
    const MpeFour four {value, value, value, value};
    std::memcpy(out, &four, sizeof(four));
    std::memcpy(out + 4, &four, sizeof(four));
}

// One entry's frames from..end - 1 at `v`: eight or fewer by two stores,
// else whole steps of sixteen away from the run's end; the frames past
// `end` are written over by the entries after it.
inline void mpeFillEntry(float* out, int32_t count, int32_t from, int32_t end, float v)
{
    if (end - from <= 8 && from + 8 <= count)
        mpeFillEight(out + from, v);
    else if (end + kMpeOver <= count)
        mpeFillOver(out + from, end - from, v);
    else
        mpeFillValue(out + from, end - from, v);
}

// Where a run of table entries at full strength stands: its next frame, its
// entry, the entry after as a double and the next frame as a double.
struct MpeEntries
{
    int32_t j;
    int32_t k;
    double nextEntry;
    double from;
};

// Table entries at full strength four at a time, while each one's next
// starts inside the run (below `before`) away from a whole frame by more
// than `margin`: the ends and values of the one-entry loop, lane for lane.
inline void mpeFullStrengthFour(float* out, int32_t count, MpeEntries& at, double framesPerEntry, double elapsed,
    double margin, double before, double level, double delta, double c, const float* table)
{
#if defined(__SSE2__)
    const __m128d span = _mm_set1_pd(framesPerEntry);
    const __m128d start = _mm_set1_pd(elapsed);
    const __m128d margins = _mm_set1_pd(margin);
    const __m128d uppers = _mm_set1_pd(1.0 - margin);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d cs = _mm_set1_pd(c);
    const __m128d levels = _mm_set1_pd(level);
    const __m128d deltas = _mm_set1_pd(delta);
    while (at.k + 4 < MultiPointEnvelope::kTableSize) {
        const __m128d entry = _mm_set1_pd(at.nextEntry);
        const __m128d g01 = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(entry, _mm_set_pd(1.0, 0.0)), span), start);
        const __m128d g23 = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(entry, _mm_set_pd(3.0, 2.0)), span), start);
        // The guesses only grow: the first and the last bound them.
        if (!(_mm_cvtsd_f64(g01) > at.from && _mm_cvtsd_f64(_mm_unpackhi_pd(g23, g23)) < before))
            break;
        const __m128i l01 = _mm_cvttpd_epi32(g01);
        const __m128i l23 = _mm_cvttpd_epi32(g23);
        const __m128d w01 = _mm_cvtepi32_pd(l01);
        const __m128d w23 = _mm_cvtepi32_pd(l23);
        const __m128d p01 = _mm_sub_pd(g01, w01);
        const __m128d p23 = _mm_sub_pd(g23, w23);
        const __m128d e01 = _mm_add_pd(w01, one);
        const __m128d e23 = _mm_add_pd(w23, one);
        // Each guess above the end before it: the first's the run's frame.
        const __m128d f01 = _mm_unpacklo_pd(_mm_set_sd(at.from), e01);
        const __m128d f23 = _mm_shuffle_pd(e01, e23, 1);
        const __m128d ok01 =
            _mm_and_pd(_mm_cmpgt_pd(g01, f01), _mm_and_pd(_mm_cmpgt_pd(p01, margins), _mm_cmplt_pd(p01, uppers)));
        const __m128d ok23 =
            _mm_and_pd(_mm_cmpgt_pd(g23, f23), _mm_and_pd(_mm_cmpgt_pd(p23, margins), _mm_cmplt_pd(p23, uppers)));
        if ((_mm_movemask_pd(ok01) & _mm_movemask_pd(ok23)) != 3)
            break;
        const __m128 t = _mm_loadu_ps(table + at.k);
        const __m128 v01 = _mm_cvtpd_ps(_mm_add_pd(levels, _mm_mul_pd(deltas, _mm_mul_pd(cs, _mm_cvtps_pd(t)))));
        const __m128 v23 = _mm_cvtpd_ps(
            _mm_add_pd(levels, _mm_mul_pd(deltas, _mm_mul_pd(cs, _mm_cvtps_pd(_mm_movehl_ps(t, t))))));
        const __m128 v = _mm_movelh_ps(v01, v23);
        const int32_t end0 = _mm_cvtsi128_si32(l01) + 1;
        const int32_t end1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(l01, 1)) + 1;
        const int32_t end2 = _mm_cvtsi128_si32(l23) + 1;
        const int32_t end3 = _mm_cvtsi128_si32(_mm_shuffle_epi32(l23, 1)) + 1;
        mpeFillEntry(out, count, at.j, end0, _mm_cvtss_f32(v));
        mpeFillEntry(out, count, end0, end1, _mm_cvtss_f32(_mm_shuffle_ps(v, v, 0x55)));
        mpeFillEntry(out, count, end1, end2, _mm_cvtss_f32(_mm_shuffle_ps(v, v, 0xaa)));
        mpeFillEntry(out, count, end2, end3, _mm_cvtss_f32(_mm_shuffle_ps(v, v, 0xff)));
        at.j = end3;
        at.from = double(end3);
        at.nextEntry += 4.0;
        at.k += 4;
    }
#else
    (void)out, (void)count, (void)at, (void)framesPerEntry, (void)elapsed, (void)margin, (void)before, (void)level,
        (void)delta, (void)c, (void)table;
#endif
}

// The wider instruction set's forms of the loops curved segments spend
// their time in, chosen once the processor is known to have it: the same
// sums lane for lane (no fused multiply-adds), four doubles a vector and the
// table read by one gather.
std::atomic<bool> mpeWideAllowed {true};

bool mpeWide()
{
    static const bool available = MPE_WIDE_RUNS && platform::sys::wideVectorsAvailable();
    return available && mpeWideAllowed.load(std::memory_order_relaxed);
}

#if MPE_WIDE_RUNS
// Eight frames j + i as doubles (whole numbers, exact), moved on eight at a
// time.
struct MpeEightAt
{
    __m256d low;
    __m256d high;
};

__attribute__((target("avx2"))) inline MpeEightAt mpeEightAt(int32_t j)
{
    const __m256d at = _mm256_set1_pd(double(j));
    return {_mm256_add_pd(at, _mm256_set_pd(3.0, 2.0, 1.0, 0.0)), _mm256_add_pd(at, _mm256_set_pd(7.0, 6.0, 5.0, 4.0))};
}

// The x of the eight frames `at` holds: (elapsed + (j + i)) x perFrame, as the
// frame-by-frame sums have it; `at` then holds the next eight.
__attribute__((target("avx2"))) inline void mpeEightXs(
    const __m256d& from, const __m256d& step, MpeEightAt& at, __m256d& x0, __m256d& x1)
{
    x0 = _mm256_mul_pd(_mm256_add_pd(from, at.low), step);
    x1 = _mm256_mul_pd(_mm256_add_pd(from, at.high), step);
    const __m256d eight = _mm256_set1_pd(8.0);
    at.low = _mm256_add_pd(at.low, eight);
    at.high = _mm256_add_pd(at.high, eight);
}

// Whether the positions elapsed + j of a run of `count` frames lie in one
// binade from 8 on: there adding 8 to one gives the one eight frames on
// exactly, as the frame-by-frame sums take it.
inline bool mpeSteadyPositions(double elapsed, int32_t count)
{
    return elapsed >= 8.0 &&
           std::bit_cast<uint64_t>(elapsed) >> 52 == std::bit_cast<uint64_t>(elapsed + double(count)) >> 52;
}

// As mpeEightAt and mpeEightXs, `at` holding the positions elapsed + j + i
// themselves where they are steady: one addition fewer for each four.
template <bool Steady>
__attribute__((target("avx2"))) inline MpeEightAt mpeEightFrom(const __m256d& from, int32_t j)
{
    MpeEightAt at = mpeEightAt(j);
    if constexpr (Steady) {
        at.low = _mm256_add_pd(from, at.low);
        at.high = _mm256_add_pd(from, at.high);
    }
    return at;
}

template <bool Steady>
__attribute__((target("avx2"))) inline void mpeEightXsFrom(
    const __m256d& from, const __m256d& step, MpeEightAt& at, __m256d& x0, __m256d& x1)
{
    if constexpr (Steady) {
        x0 = _mm256_mul_pd(at.low, step);
        x1 = _mm256_mul_pd(at.high, step);
        const __m256d eight = _mm256_set1_pd(8.0);
        at.low = _mm256_add_pd(at.low, eight);
        at.high = _mm256_add_pd(at.high, eight);
    } else {
        mpeEightXs(from, step, at, x0, x1);
    }
}

// Frames of a curved segment from the first on, eight at a time while the
// last one's x is below 1 (x at or above 0): mpeCurveAt's sums. Returns the
// first frame not written.
__attribute__((target("avx2"))) int32_t mpeCurveFramesWide(float* out, int32_t count, double level, double delta,
    double c, double rest, const float* table, double elapsed, double perFrame)
{
    const __m256d from = _mm256_set1_pd(elapsed);
    const __m256d step = _mm256_set1_pd(perFrame);
    const __m256d scale = _mm256_set1_pd(4096.0);
    const __m256d cs = _mm256_set1_pd(c);
    const __m256d rests = _mm256_set1_pd(rest);
    const __m256d levels = _mm256_set1_pd(level);
    const __m256d deltas = _mm256_set1_pd(delta);
    int32_t j = 0;
    MpeEightAt at = mpeEightAt(0);
    for (; j + 8 <= count; j += 8) {
        __m256d x0;
        __m256d x1;
        mpeEightXs(from, step, at, x0, x1);
        if (!(_mm256_cvtsd_f64(_mm256_permute4x64_pd(x1, 3)) < 1.0))
            break;
        const __m128i k0 = _mm256_cvttpd_epi32(_mm256_mul_pd(scale, x0));
        const __m128i k1 = _mm256_cvttpd_epi32(_mm256_mul_pd(scale, x1));
        // The entries rise with the frame: eight frames within eight
        // entries (a segment of more than a frame an entry) read them by
        // one load and one permute, else by gathers.
        const int32_t first = _mm_cvtsi128_si32(k0);
        __m128 t0;
        __m128 t1;
        if (_mm_extract_epi32(k1, 3) - first < 8 && first <= MultiPointEnvelope::kTableSize - 8) {
            const __m256 t = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + first),
                _mm256_sub_epi32(_mm256_set_m128i(k1, k0), _mm256_set1_epi32(first)));
            t0 = _mm256_castps256_ps128(t);
            t1 = _mm256_extractf128_ps(t, 1);
        } else {
            t0 = _mm_i32gather_ps(table, k0, 4);
            t1 = _mm_i32gather_ps(table, k1, 4);
        }
        const __m256d v0 = _mm256_add_pd(levels,
            _mm256_mul_pd(deltas, _mm256_add_pd(_mm256_mul_pd(cs, _mm256_cvtps_pd(t0)), _mm256_mul_pd(rests, x0))));
        const __m256d v1 = _mm256_add_pd(levels,
            _mm256_mul_pd(deltas, _mm256_add_pd(_mm256_mul_pd(cs, _mm256_cvtps_pd(t1)), _mm256_mul_pd(rests, x1))));
        _mm_storeu_ps(out + j, _mm256_cvtpd_ps(v0));
        _mm_storeu_ps(out + j + 4, _mm256_cvtpd_ps(v1));
    }
    return j;
}

// As mpeCurveFramesWide for a run that the loop's tests cannot stop: eight
// frames reach eight entries at most (kMpeEightEntriesFrom), the last
// frame's entry is more than eight below the table's end (so x < 1 all
// through), and the positions elapsed + j lie in one binade from 8 on, where
// adding 8 to one gives the one eight frames on exactly. False, nothing
// written, for another run.
__attribute__((target("avx2"))) bool mpeCurveFramesSteadyWide(float* out, int32_t count, double level,
    double delta, double c, double rest, const float* table, double elapsed, double perFrame, double length)
{
    if (!(length >= kMpeEightEntriesFrom && count >= 8 && mpeSteadyPositions(elapsed, count) &&
            mpeTableIndex((elapsed + double(count - 1)) * perFrame) < MultiPointEnvelope::kTableSize - 8))
        return false;
    const __m256d step = _mm256_set1_pd(perFrame);
    const __m256d scale = _mm256_set1_pd(4096.0);
    const __m256d cs = _mm256_set1_pd(c);
    const __m256d rests = _mm256_set1_pd(rest);
    const __m256d levels = _mm256_set1_pd(level);
    const __m256d deltas = _mm256_set1_pd(delta);
    const __m256d eight = _mm256_set1_pd(8.0);
    __m256d at0 = _mm256_add_pd(_mm256_set1_pd(elapsed), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
    __m256d at1 = _mm256_add_pd(_mm256_set1_pd(elapsed), _mm256_set_pd(7.0, 6.0, 5.0, 4.0));
    int32_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256d x0 = _mm256_mul_pd(at0, step);
        const __m256d x1 = _mm256_mul_pd(at1, step);
        at0 = _mm256_add_pd(at0, eight);
        at1 = _mm256_add_pd(at1, eight);
        const __m128i k0 = _mm256_cvttpd_epi32(_mm256_mul_pd(scale, x0));
        const __m128i k1 = _mm256_cvttpd_epi32(_mm256_mul_pd(scale, x1));
        const __m256 t = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + _mm_cvtsi128_si32(k0)),
            _mm256_sub_epi32(_mm256_set_m128i(k1, k0), _mm256_broadcastd_epi32(k0)));
        const __m256d v0 = _mm256_add_pd(levels, _mm256_mul_pd(deltas,
            _mm256_add_pd(_mm256_mul_pd(cs, _mm256_cvtps_pd(_mm256_castps256_ps128(t))), _mm256_mul_pd(rests, x0))));
        const __m256d v1 = _mm256_add_pd(levels, _mm256_mul_pd(deltas,
            _mm256_add_pd(_mm256_mul_pd(cs, _mm256_cvtps_pd(_mm256_extractf128_ps(t, 1))), _mm256_mul_pd(rests, x1))));
        _mm256_storeu_ps(out + j, _mm256_set_m128(_mm256_cvtpd_ps(v1), _mm256_cvtpd_ps(v0)));
    }
    for (; j < count; ++j)
        out[j] = mpeCurveAt(level, delta, c, rest, table, elapsed, perFrame, j);
    return true;
}

// Four table entries' values at full strength, as mpeCurveAt sums them.
__attribute__((target("avx2"))) inline __m128 mpeEntryValuesWide(
    __m128 entries, const __m256d& levels, const __m256d& deltas, const __m256d& cs)
{
    return _mm256_cvtpd_ps(_mm256_add_pd(levels, _mm256_mul_pd(deltas, _mm256_mul_pd(cs, _mm256_cvtps_pd(entries)))));
}

// Frames of a long curved segment at full strength from the first on, eight
// at a time, x at or above 0 and at most 1: each frame's table entry as
// mpeTableIndex takes it, its value that of the entry (mpeCurveAt's sums,
// nothing of x added). The values of the entries a piece of frames reaches
// are taken first, eight at once: at more than a frame an entry by a margin
// far above the rounding (kMpeEightEntriesFrom), eight frames reach eight
// entries at most, and n frames n / framesPerEntry + 2.
// The entry is x times 4096 with 4096 taken into the step: a product scaled
// by a power of two is the scaled product, but for one below the smallest
// normal double, which is entry 0 either way. Returns the first frame not
// written.
constexpr int32_t kMpePiece = 256;

template <bool Steady>
__attribute__((target("avx2"))) int32_t mpeFullStrengthFramesWide(float* out, int32_t count, double level,
    double delta, double c, const float* table, double elapsed, double perFrame, double framesPerEntry)
{
    const __m256d from = _mm256_set1_pd(elapsed);
    const __m256d entryStep = _mm256_set1_pd(perFrame * 4096.0);
    const __m256d cs = _mm256_set1_pd(c);
    const __m256d levels = _mm256_set1_pd(level);
    const __m256d deltas = _mm256_set1_pd(delta);
    const __m256i lastEntry = _mm256_set1_epi32(MultiPointEnvelope::kTableSize - 1);
    // The values from the piece's first entry on, eight more than its
    // frames can reach: what each eight frames' load reads. Past the table's
    // end they are its last entry's, which no frame past it takes.
    constexpr int32_t kLast = MultiPointEnvelope::kTableSize - 8;
    constexpr int32_t kReach = (kMpePiece + 2 + 8 + 7) / 8 * 8;
    alignas(32) float values[kReach];
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int32_t j = 0;
    MpeEightAt frames = mpeEightFrom<Steady>(from, 0);
    while (j + 8 <= count) {
        const int32_t end = std::min(count, j + kMpePiece);
        const int32_t base = mpeTableIndex((elapsed + double(j)) * perFrame);
        const int32_t reach = std::min(kReach, int32_t(double(end - j) / framesPerEntry) + 10);
        for (int32_t e = 0; e < reach; e += 8) {
            const int32_t at = base + e;
            const __m256 t = at <= kLast ? _mm256_loadu_ps(table + at)
                                         : _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + kLast),
                                               _mm256_min_epi32(_mm256_add_epi32(lanes, _mm256_set1_epi32(at - kLast)),
                                                   _mm256_set1_epi32(7)));
            _mm256_store_ps(values + e,
                _mm256_set_m128(mpeEntryValuesWide(_mm256_extractf128_ps(t, 1), levels, deltas, cs),
                    mpeEntryValuesWide(_mm256_castps256_ps128(t), levels, deltas, cs)));
        }
        // Each eight frames' values from their first frame's entry on.
        for (; j + 8 <= end; j += 8) {
            __m256d x0;
            __m256d x1;
            mpeEightXsFrom<Steady>(from, entryStep, frames, x0, x1);
            const __m256i k =
                _mm256_min_epi32(lastEntry, _mm256_set_m128i(_mm256_cvttpd_epi32(x1), _mm256_cvttpd_epi32(x0)));
            const __m128i k0 = _mm256_castsi256_si128(k);
            _mm256_storeu_ps(out + j, _mm256_permutevar8x32_ps(_mm256_loadu_ps(values + (_mm_cvtsi128_si32(k0) - base)),
                                          _mm256_sub_epi32(k, _mm256_broadcastd_epi32(k0))));
        }
    }
    return j;
}

// Frames of a line from the first on, eight at a time: mpeLineAt's sums.
// Returns the first frame not written.
template <bool Steady>
__attribute__((target("avx2"))) int32_t mpeLineFramesWide(
    float* out, int32_t count, double level, double delta, double elapsed, double perFrame)
{
    const __m256d from = _mm256_set1_pd(elapsed);
    const __m256d step = _mm256_set1_pd(perFrame);
    const __m256d levels = _mm256_set1_pd(level);
    const __m256d deltas = _mm256_set1_pd(delta);
    int32_t j = 0;
    MpeEightAt at = mpeEightFrom<Steady>(from, 0);
    if constexpr (Steady) {
        // Sixteen frames a step: the positions eight on are the next ones'.
        const __m256d eight = _mm256_set1_pd(8.0);
        const __m256d sixteen = _mm256_set1_pd(16.0);
        MpeEightAt on {_mm256_add_pd(at.low, eight), _mm256_add_pd(at.high, eight)};
        for (; j + 16 <= count; j += 16) {
            const __m256d v0 = _mm256_add_pd(levels, _mm256_mul_pd(deltas, _mm256_mul_pd(at.low, step)));
            const __m256d v1 = _mm256_add_pd(levels, _mm256_mul_pd(deltas, _mm256_mul_pd(at.high, step)));
            const __m256d v2 = _mm256_add_pd(levels, _mm256_mul_pd(deltas, _mm256_mul_pd(on.low, step)));
            const __m256d v3 = _mm256_add_pd(levels, _mm256_mul_pd(deltas, _mm256_mul_pd(on.high, step)));
            at.low = _mm256_add_pd(at.low, sixteen);
            at.high = _mm256_add_pd(at.high, sixteen);
            on.low = _mm256_add_pd(on.low, sixteen);
            on.high = _mm256_add_pd(on.high, sixteen);
            _mm256_storeu_ps(out + j, _mm256_set_m128(_mm256_cvtpd_ps(v1), _mm256_cvtpd_ps(v0)));
            _mm256_storeu_ps(out + j + 8, _mm256_set_m128(_mm256_cvtpd_ps(v3), _mm256_cvtpd_ps(v2)));
        }
    }
    for (; j + 8 <= count; j += 8) {
        __m256d x0;
        __m256d x1;
        mpeEightXsFrom<Steady>(from, step, at, x0, x1);
        _mm_storeu_ps(out + j, _mm256_cvtpd_ps(_mm256_add_pd(levels, _mm256_mul_pd(deltas, x0))));
        _mm_storeu_ps(out + j + 4, _mm256_cvtpd_ps(_mm256_add_pd(levels, _mm256_mul_pd(deltas, x1))));
    }
    return j;
}

// One entry's frames from..end - 1 (one or more) at `v`, eight a store: the
// frames up to seven past `end` are written too.
__attribute__((target("avx2"))) inline void mpeFillEightsWide(float* out, int32_t from, int32_t end, __m256 v)
{
    do {
        _mm256_storeu_ps(out + from, v);
        from += 8;
    } while (from < end);
}

// The last eight frames of a run at full strength, each frame's entry found
// anew: mpeCurveAt's index and sums.
__attribute__((target("avx2"))) inline void mpeFullStrengthLastEight(float* out, int32_t count, double level,
    double delta, double c, const float* table, double elapsed, double entryStep)
{
    MpeEightAt at = mpeEightAt(count - 8);
    __m256d x0;
    __m256d x1;
    mpeEightXs(_mm256_set1_pd(elapsed), _mm256_set1_pd(entryStep), at, x0, x1);
    const __m256i k = _mm256_min_epi32(_mm256_set1_epi32(MultiPointEnvelope::kTableSize - 1),
        _mm256_set_m128i(_mm256_cvttpd_epi32(x1), _mm256_cvttpd_epi32(x0)));
    const __m256 t = _mm256_i32gather_ps(table, k, 4);
    const __m256d levels = _mm256_set1_pd(level);
    const __m256d deltas = _mm256_set1_pd(delta);
    const __m256d cs = _mm256_set1_pd(c);
    _mm256_storeu_ps(out + count - 8,
        _mm256_set_m128(mpeEntryValuesWide(_mm256_extractf128_ps(t, 1), levels, deltas, cs),
            mpeEntryValuesWide(_mm256_castps256_ps128(t), levels, deltas, cs)));
}

// A curved segment at full strength of three frames an entry or more, eight
// frames or more, x in [0, 1] throughout: the one-entry loop's ends and
// values, four entries at once where their ends lie apart from whole frames,
// each entry's frames written eight at a time. The entries stop eight frames
// before the run's end, so that no store passes it; the last eight frames
// are taken frame by frame.
__attribute__((target("avx2"))) void mpeFullStrengthRunWide(float* out, int32_t count, double level, double delta,
    double c, const float* table, double elapsed, double perFrame, double length)
{
    const double entryStep = perFrame * 4096.0;
    const double framesPerEntry = length / 4096.0;
    auto indexAt = [&](int32_t j) { return mpeTableIndex((elapsed + double(j)) * perFrame); };
    // Far above what the index's rounding can move, in frames.
    const double margin = 1e-6 + length * 1e-13;
    const double upper = 1.0 - margin;
    const double before = double(count - 8);
    int32_t k = indexAt(0);
    int32_t j = 0;
    double nextEntry = double(k + 1);
    double from = 0.0;
    const __m256d span = _mm256_set1_pd(framesPerEntry);
    const __m256d start = _mm256_set1_pd(elapsed);
    const __m256d margins = _mm256_set1_pd(margin);
    const __m256d uppers = _mm256_set1_pd(upper);
    const __m256d cs = _mm256_set1_pd(c);
    const __m256d levels = _mm256_set1_pd(level);
    const __m256d deltas = _mm256_set1_pd(delta);
    const __m256d lanes = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    const __m256d befores = _mm256_set1_pd(before);
    const __m128i ones = _mm_set1_epi32(1);
    bool ended = false;
    while (k + 4 < MultiPointEnvelope::kTableSize) {
        const __m256d guess =
            _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_set1_pd(nextEntry), lanes), span), start);
        // The guesses only grow: the first one bounds them from below.
        if (!(_mm256_cvtsd_f64(guess) > from))
            break;
        const __m128i last = _mm256_cvttpd_epi32(guess);
        const __m256d whole = _mm256_cvtepi32_pd(last);
        const __m256d part = _mm256_sub_pd(guess, whole);
        // Three frames an entry or more: each guess lies above the end
        // before it (the first above the run's frame, as tested).
        const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(guess, befores, _CMP_LT_OQ),
            _mm256_and_pd(_mm256_cmp_pd(part, margins, _CMP_GT_OQ), _mm256_cmp_pd(part, uppers, _CMP_LT_OQ)));
        const uint32_t okLanes = uint32_t(_mm256_movemask_pd(ok));
        if (!(okLanes & 1)) {
            // Most blocks end here: the next entry starts in the last eight
            // frames, which the one-entry loop would not take either.
            ended = !(_mm256_cvtsd_f64(guess) < before);
            break;
        }
        const __m128 v = mpeEntryValuesWide(_mm_loadu_ps(table + k), levels, deltas, cs);
        const __m128i end = _mm_add_epi32(last, ones);
        const int32_t end0 = _mm_cvtsi128_si32(end);
        const int32_t end1 = _mm_extract_epi32(end, 1);
        const int32_t end2 = _mm_extract_epi32(end, 2);
        const int32_t end3 = _mm_extract_epi32(end, 3);
        const __m256 v8 = _mm256_set_m128(v, v);
        mpeFillEightsWide(out, j, end0, _mm256_permute_ps(v8, 0x00));
        if (okLanes != 15) {
            // The entries up to the first whose end lies near the run's end
            // or a whole frame, which the one-entry loop takes.
            const int32_t n = std::countr_one(okLanes);
            if (n >= 2)
                mpeFillEightsWide(out, end0, end1, _mm256_permute_ps(v8, 0x55));
            if (n >= 3)
                mpeFillEightsWide(out, end1, end2, _mm256_permute_ps(v8, 0xaa));
            j = n == 1 ? end0 : (n == 2 ? end1 : end2);
            from = double(j);
            nextEntry += double(n);
            k += n;
            // Most often that entry's next starts in the last eight frames.
            alignas(32) double guesses[4];
            _mm256_store_pd(guesses, guess);
            ended = !(guesses[n] < before);
            break;
        }
        mpeFillEightsWide(out, end0, end1, _mm256_permute_ps(v8, 0x55));
        mpeFillEightsWide(out, end1, end2, _mm256_permute_ps(v8, 0xaa));
        mpeFillEightsWide(out, end2, end3, _mm256_permute_ps(v8, 0xff));
        j = end3;
        from = double(end3);
        nextEntry += 4.0;
        k += 4;
    }
    while (!ended && k < MultiPointEnvelope::kTableSize - 1) {
        const double guess = nextEntry * framesPerEntry - elapsed;
        if (!(guess < before))
            break;
        int32_t end;
        if (guess > from) {
            const int32_t last = int32_t(guess);
            const double part = guess - double(last);
            end = last + 1;
            if (!(part > margin && part < upper)) {
                const int32_t near = part <= margin ? last : last + 1;
                end = indexAt(near) > k ? near : near + 1;
            }
        } else {
            // The run's first entry ends at once (its next one starts close
            // to the run's first frame): where its index says.
            end = j + 1;
            while (end < count && indexAt(end) <= k)
                ++end;
            if (end + 7 > count)
                break;
        }
        mpeFillEightsWide(out, j, end, _mm256_set1_ps(float(level + delta * (c * table[k]))));
        j = end;
        from = double(end);
        nextEntry += 1.0;
        ++k;
    }
    // The entry the loops stopped at up to the last eight frames (and over
    // the next entries' first frames there), then those eight as they are.
    if (j + 8 <= count) {
        const __m256 v = _mm256_set1_ps(float(level + delta * (c * table[k])));
        mpeFillEightsWide(out, j, count - 7, v);
        // The entries only grow with the frame: where the last frame's is
        // this one, so are all eight's (most blocks of a long segment).
        if (indexAt(count - 1) == k) {
            _mm256_storeu_ps(out + count - 8, v);
            return;
        }
    }
    mpeFullStrengthLastEight(out, count, level, delta, c, table, elapsed, entryStep);
}

// A curve at full strength of a few frames an entry, inside the segment:
// mpeFullStrengthFramesWide, the frames it leaves as mpeCurveAt sums them.
inline void mpeFullStrengthFramesRunWide(float* out, int32_t count, double level, double delta, double c,
    const float* table, double elapsed, double perFrame, double framesPerEntry)
{
    int32_t j = mpeSteadyPositions(elapsed, count)
                    ? mpeFullStrengthFramesWide<true>(
                          out, count, level, delta, c, table, elapsed, perFrame, framesPerEntry)
                    : mpeFullStrengthFramesWide<false>(
                          out, count, level, delta, c, table, elapsed, perFrame, framesPerEntry);
    for (; j < count; ++j)
        out[j] = mpeCurveAt(level, delta, c, 0.0, table, elapsed, perFrame, j);
}

// Any other curve inside the segment, frame by frame.
inline void mpeCurveRunWide(float* out, int32_t count, double level, double delta, double c, double rest,
    const float* table, double elapsed, double perFrame, double length)
{
    if (mpeCurveFramesSteadyWide(out, count, level, delta, c, rest, table, elapsed, perFrame, length))
        return;
    int32_t j = mpeCurveFramesWide(out, count, level, delta, c, rest, table, elapsed, perFrame);
    for (; j + 4 <= count && mpeStoreCurveFour(out + j, level, delta, c, rest, table, elapsed, perFrame, j); j += 4) {
    }
    for (; j < count; ++j)
        out[j] = mpeCurveAt(level, delta, c, rest, table, elapsed, perFrame, j);
}
#endif

// A line's frames from j on, inside the segment: mpeLineAt's sums, four at
// once. The wide loops leave none of a block of whole eights.
inline void mpeLineFrom(
    float* out, int32_t j, int32_t count, double level, double delta, double elapsed, double perFrame)
{
    if (j >= count)
        return;
    MpeTwo at01 {double(j), double(j) + 1.0};
    MpeTwo at23 {double(j) + 2.0, double(j) + 3.0};
    for (; j + 4 <= count; j += 4) {
        mpeStoreLineFour(out + j, level, delta, elapsed, perFrame, at01, at23);
        at01 += 4.0;
        at23 += 4.0;
    }
    for (; j < count; ++j)
        out[j] = mpeLineAt(level, delta, elapsed, perFrame, j);
}

#if MPE_WIDE_RUNS
// The runs a block takes at once from a plan (MPEProcessor::plannedRun).
__attribute__((noinline)) void mpePlannedEntries(const MpePoint& p, const float* table, double length,
    double perFrame, double elapsed, float* out, int32_t count)
{
    mpeFullStrengthRunWide(out, count, p.level, p.delta, std::fabs(p.curve), table, elapsed, perFrame, length);
}

__attribute__((noinline)) void mpePlannedFrames(const MpePoint& p, const float* table, double length,
    double perFrame, double elapsed, float* out, int32_t count)
{
    const double c = std::fabs(p.curve);
    const double framesPerEntry = length / 4096.0;
    // A block of whole eights (most) leaves no frame past the wide loop's.
    if ((count & 7) == 0) {
        if (mpeSteadyPositions(elapsed, count))
            mpeFullStrengthFramesWide<true>(out, count, p.level, p.delta, c, table, elapsed, perFrame, framesPerEntry);
        else
            mpeFullStrengthFramesWide<false>(out, count, p.level, p.delta, c, table, elapsed, perFrame, framesPerEntry);
        return;
    }
    mpeFullStrengthFramesRunWide(out, count, p.level, p.delta, c, table, elapsed, perFrame, framesPerEntry);
}

__attribute__((noinline)) void mpePlannedLine(const MpePoint& p, const float* table, double length,
    double perFrame, double elapsed, float* out, int32_t count)
{
    (void)table, (void)length;
    // As mpePlannedFrames.
    if ((count & 7) == 0) {
        if (mpeSteadyPositions(elapsed, count))
            mpeLineFramesWide<true>(out, count, p.level, p.delta, elapsed, perFrame);
        else
            mpeLineFramesWide<false>(out, count, p.level, p.delta, elapsed, perFrame);
        return;
    }
    const int32_t j = mpeSteadyPositions(elapsed, count)
                          ? mpeLineFramesWide<true>(out, count, p.level, p.delta, elapsed, perFrame)
                          : mpeLineFramesWide<false>(out, count, p.level, p.delta, elapsed, perFrame);
    mpeLineFrom(out, j, count, p.level, p.delta, elapsed, perFrame);
}

__attribute__((noinline)) void mpePlannedCurve(const MpePoint& p, const float* table, double length,
    double perFrame, double elapsed, float* out, int32_t count)
{
    const double c = std::fabs(p.curve);
    mpeCurveRunWide(out, count, p.level, p.delta, c, 1.0 - c, table, elapsed, perFrame, length);
}
#endif

} // namespace

bool MPEProcessor::allowWideRuns(bool allowed)
{
    mpeWideAllowed.store(allowed, std::memory_order_relaxed);
    return MPE_WIDE_RUNS && platform::sys::wideVectorsAvailable();
}

MPEProcessor::MPEProcessor(double rate, MpePoint* spillRoom)
    : sampleRate(rate)
    , spill(spillRoom)
{
    static_assert(offsetof(MPEProcessor, envelope) == 64, "a block's fields fill the first line");
    static_assert(offsetof(MPEProcessor, releaseRecord) == 128, "and a segment's block the second");
    static_assert(offsetof(MPEProcessor, own) == 192, "the plan fits the third line");
    if (!spill) {
        ownSpill = std::make_unique<MpePoint[]>(size_t(MultiPointEnvelope::kMaxPoints));
        spill = ownSpill.get();
    }
    loadPoints(multipoint::kDefaultPoints, 4, multipoint::kDefaultSustain, 1, 2, 0);
}

void MPEProcessor::loadPoints(const MpePoint* from, int32_t count, int32_t sustain, int16_t loopStart,
    int16_t loopEnd, int32_t mode)
{
    Shape& e = envelope;
    heldSegment = -1;
    plan = kPlanNone;
    e.count = std::clamp(count, 0, int32_t(MultiPointEnvelope::kMaxPoints));
    e.points = e.count <= kOwnPoints ? own : spill;
    std::copy(from, from + e.count, e.points);
    e.sustainIndex = sustain;
    e.loopStart = loopStart;
    e.loopEnd = loopEnd;
    e.mode = mode;
    // What validate does to a copy: the indexes among the points, the last
    // level 0, the last segment at least the shortest, the deltas.
    const int32_t last = std::max(e.count - 1, 0);
    auto clampIndexes = [&] {
        e.sustainIndex = std::clamp(e.sustainIndex, 0, last);
        e.loopStart = int16_t(std::clamp<int32_t>(e.loopStart, 0, last));
        e.loopEnd = int16_t(std::clamp<int32_t>(e.loopEnd, 0, last));
    };
    clampIndexes();
    if (e.count < 2)
        return;
    e.points[e.count - 1].level = 0.0;
    if (e.points[e.count - 2].duration < MultiPointEnvelope::kMinDuration)
        e.points[e.count - 2].duration = MultiPointEnvelope::kMinDuration;
    clampIndexes();
    for (int32_t i = 0; i < e.count - 1; ++i)
        e.points[i].delta = e.points[i + 1].level - e.points[i].level;
}

void MPEProcessor::loadFrom(const MultiPointEnvelope& e)
{
    loadPoints(e.points, e.count, e.sustainIndex, e.loopStart, e.loopEnd, e.mode);
    attackScale = 1.0f;
    releaseScale = 1.0f;
    state = kOff;
    frozen = false;
    // A new note: until it starts, its value is a new player's, not what the
    // voice's last note left, and a release starts it first.
    setValue(0.0);
    awaitingStart = true;
}

void MPEProcessor::copyState(const MPEProcessor& other)
{
    frozen = true;
    const Shape& e = other.envelope;
    loadPoints(e.points, e.count, e.sustainIndex, e.loopStart, e.loopEnd, e.mode);
    releaseRecord = other.releaseRecord;
    sampleRate = other.sampleRate;
    unit = other.unit;
    tempo = other.tempo;
    position = other.position;
    setValue(other.getValue());
    segment = other.segment;
    segmentStart = other.segmentStart;
    state = other.state;
    hasReleaseRecord = other.hasReleaseRecord;
    looped = other.looped;
    awaitingStart = other.awaitingStart;
    attackScale = other.attackScale;
    releaseScale = other.releaseScale;
}

void MPEProcessor::setAttackScale(float s)
{
    attackScale = s < 0.0f ? s + 1.0f : s;
    heldSegment = -1;
    plan = kPlanNone;
}

void MPEProcessor::setReleaseScale(float s)
{
    if (s < 0.0f) s += 1.0f;
    releaseScale = s < 1e-7f ? 0.0f : s;
    heldSegment = -1;
    plan = kPlanNone;
}

inline double MPEProcessor::samplesPerUnit() const
{
    double spu = sampleRate * unit;
    if ((envelope.mode & MultiPointEnvelope::kSync) && tempo > 0.0) spu *= 120.0 / tempo;
    return spu;
}

inline double MPEProcessor::segmentLength(int32_t index) const
{
    double len = samplesPerUnit() * envelope.points[index].duration;
    if (index == 0) len *= attackScale;
    if (index >= envelope.sustainIndex) len *= releaseScale;
    if (len > 0.0 && len < 1.0) len = 1.0;
    return len;
}

inline double MPEProcessor::releaseLength() const
{
    double len = samplesPerUnit() * releaseRecord.duration * releaseScale;
    if (len > 0.0 && len < 1.0) len = 1.0;
    return len;
}

double MPEProcessor::segmentValue(const MpePoint& p, double length, double elapsed)
{
    if (length <= 0.0) return p.level + p.delta;
    double x = std::clamp(elapsed / length, 0.0, 1.0);
    if (p.curve == 0.0 || p.delta == 0.0) return p.level + p.delta * x;
    const float* table = multipoint::curveTable(p.curve);
    int32_t j = x >= 1.0 ? MultiPointEnvelope::kTableSize - 1 : int32_t(4096.0 * x);
    double c = std::fabs(p.curve);
    return p.level + p.delta * (c * table[j] + (1.0 - c) * x);
}

// segmentValue for `count` samples from `elapsed` on, with the point's
// constants taken once and the division by the length turned into one
// multiplication: the values differ from segmentValue's by at most a unit
// in the last place of the position, and the linear loop vectorises.
int8_t MPEProcessor::segmentRun(const MpePoint& p, double length, double elapsed, float* out, int32_t count)
{
    const double level = p.level;
    const double delta = p.delta;
    const double perFrame = 1.0 / length;
    // The position only grows, so a run whose ends lie inside the segment
    // needs no clamp (and the loop then has no branch).
    const bool inside = count > 0 && elapsed >= 0.0 && (elapsed + double(count - 1)) * perFrame <= 1.0;
    if (delta == 0.0) {
        // A flat segment (the default envelope's hold): delta times any
        // position is a zero of delta's sign, so every frame is the first.
        if (count > 0)
            mpeFillValue(out, count, segmentAt(p, length, elapsed, 0));
        return kPlanNone;
    }
    if (p.curve == 0.0) {
        if (inside) {
            int32_t j = 0;
#if MPE_WIDE_RUNS
            if (mpeWide() && count >= 8)
                j = mpeSteadyPositions(elapsed, count)
                        ? mpeLineFramesWide<true>(out, count, level, delta, elapsed, perFrame)
                        : mpeLineFramesWide<false>(out, count, level, delta, elapsed, perFrame);
#endif
            mpeLineFrom(out, j, count, level, delta, elapsed, perFrame);
            return j > 0 ? kPlanLine : kPlanNone;
        }
        for (int32_t j = 0; j < count; ++j) {
            const double x = std::min(std::max((elapsed + double(j)) * perFrame, 0.0), 1.0);
            out[j] = float(level + delta * x);
        }
        return kPlanNone;
    }
    const float* table = multipoint::curveTable(p.curve);
    const double c = std::fabs(p.curve);
    const double rest = 1.0 - c;
    if (inside) {
        // x lies in [0, 1].
        auto indexAt = [&](int32_t j) { return mpeTableIndex((elapsed + double(j)) * perFrame); };
#if MPE_WIDE_RUNS
        // With the wider instruction set a curve at full strength of a few
        // frames an entry plays frame by frame, each frame's entry found
        // anew, and a longer one an entry at a time; the others frame by
        // frame, their entries taken eight at once, which costs less than
        // runs of entries at any length.
        if (mpeWide()) {
            const double framesPerEntry = length / 4096.0;
            if (rest == 0.0 && length >= kMpeEightEntriesFrom && framesPerEntry < kMpeFramesBelow) {
                mpeFullStrengthFramesRunWide(out, count, level, delta, c, table, elapsed, perFrame, framesPerEntry);
                return kPlanFullFrames;
            }
            if (rest == 0.0 && length >= kMpeRunsFrom) {
                if (count >= 8) {
                    mpeFullStrengthRunWide(out, count, level, delta, c, table, elapsed, perFrame, length);
                    return kPlanFullEntries;
                }
            } else {
                mpeCurveRunWide(out, count, level, delta, c, rest, table, elapsed, perFrame, length);
                return kPlanCurve;
            }
        }
#endif
        if (length < (rest == 0.0 ? kMpeRunsFrom : kMpePartRunsFrom)) {
            int32_t j = 0;
            for (; j + 4 <= count && mpeStoreCurveFour(out + j, level, delta, c, rest, table, elapsed, perFrame, j);
                 j += 4) {
            }
            for (; j < count; ++j)
                out[j] = mpeCurveAt(level, delta, c, rest, table, elapsed, perFrame, j);
            return kPlanNone;
        }
        // A long segment reads each table entry for several frames: the
        // frames of one entry take its term once, and at a curve of full
        // strength (nothing of x added) they are all one value. The index
        // only grows with the frame, so each run ends where it first moves.
        const double framesPerEntry = length / 4096.0;
        // Far above what the index's rounding can move, in frames.
        const double margin = 1e-6 + length * 1e-13;
        int32_t k = indexAt(0);
        // At full strength, the entries whose next one starts inside the
        // run: four at once where each one's next starts away from a whole
        // frame, else the tests and the value below, and a fixed number of
        // stores each away from the run's end. The next entry and the frame
        // go along as doubles (whole numbers, exact). Close to a whole frame
        // the next entry starts there or a frame later, as its index says.
        // Four entries at once where a block holds them.
        const bool fours = 4.0 * framesPerEntry < double(count);
        auto fullStrength = [&](int32_t& j) {
            const double before = double(count - 1);
            const double upper = 1.0 - margin;
            // The loop's own stays in registers: the four-entry loops
            // move a copy.
            MpeEntries at {j, k, double(k + 1), double(j)};
            while (at.k < MultiPointEnvelope::kTableSize - 1) {
                if (fours) {
                    MpeEntries moved = at;
                    mpeFullStrengthFour(
                            out, count, moved, framesPerEntry, elapsed, margin, before, level, delta, c, table);
                    at = moved;
                    if (at.k >= MultiPointEnvelope::kTableSize - 1)
                        break;
                }
                const double guess = at.nextEntry * framesPerEntry - elapsed;
                if (!(guess > at.from && guess < before))
                    break;
                const int32_t last = int32_t(guess);
                const double whole = double(last);
                const double part = guess - whole;
                int32_t end = last + 1;
                if (!(part > margin && part < upper)) {
                    const int32_t near = part <= margin ? last : last + 1;
                    end = indexAt(near) > at.k ? near : near + 1;
                }
                mpeFillEntry(out, count, at.j, end, float(level + delta * (c * table[at.k])));
                at.j = end;
                at.from = double(end);
                at.nextEntry += 1.0;
                ++at.k;
            }
            j = at.j;
            k = at.k;
        };
        for (int32_t j = 0; j < count;) {
            if (rest == 0.0)
                fullStrength(j);
            int32_t end = count;
            int32_t next = k;
            if (k < MultiPointEnvelope::kTableSize - 1) {
                // The frame where the next entry starts. Away from a whole
                // frame the rounding of the index cannot move it (entries
                // two frames or more apart: that frame has the next entry);
                // close to one, back and on to it exactly.
                const double guess = double(k + 1) * framesPerEntry - elapsed;
                if (guess > double(j) && guess < double(count - 1)) {
                    end = int32_t(guess) + 1;
                    const double part = guess - double(end - 1);
                    if (part > margin && part < 1.0 - margin) {
                        next = k + 1;
                    } else {
                        while (end > j + 1 && indexAt(end - 1) > k)
                            --end;
                        while (end < count && (next = indexAt(end)) <= k)
                            ++end;
                    }
                } else {
                    end = guess <= double(j) ? j + 1 : count;
                    while (end > j + 1 && indexAt(end - 1) > k)
                        --end;
                    while (end < count && (next = indexAt(end)) <= k)
                        ++end;
                }
            }
            const double term = c * table[k];
            if (rest == 0.0) {
                // rest * x is a zero of plus sign and term is not below zero.
                // An entry is a few frames: whole steps of stores, the ones
                // past its end written over by the entries after it, cost
                // less than a fill's three loops wherever the run goes on.
                const float v = float(level + delta * term);
                if (end + kMpeOver <= count)
                    mpeFillOver(out + j, end - j, v);
                else
                    mpeFillValue(out + j, end - j, v);
            } else {
                int32_t i = j;
                for (; i + 4 <= end; i += 4)
                    mpeStoreTermFour(out + i, level, delta, term, rest, elapsed, perFrame, i);
                for (; i < end; ++i)
                    out[i] = mpeTermAt(level, delta, term, rest, elapsed, perFrame, i);
            }
            j = end;
            k = next;
        }
        return kPlanNone;
    }
    for (int32_t j = 0; j < count; ++j) {
        const double x = std::min(std::max((elapsed + double(j)) * perFrame, 0.0), 1.0);
        const int32_t k = x >= 1.0 ? MultiPointEnvelope::kTableSize - 1 : int32_t(4096.0 * x);
        out[j] = float(level + delta * (c * table[k] + rest * x));
    }
    return kPlanNone;
}

// A block inside the segment the last one played, at its length, which
// segmentRun played as `plan`: that run at once, as segmentRun would pick it
// (the caller has checked that the block lies inside the segment and that
// the wider instruction set is still allowed).
void MPEProcessor::plannedRun(int8_t plan, const MpePoint& p, const float* table, double length, double perFrame,
    double elapsed, float* out, int32_t count)
{
#if MPE_WIDE_RUNS
    // Each kind in its own function, so that this one only passes its
    // arguments on.
    if (plan == kPlanFullEntries)
        mpePlannedEntries(p, table, length, perFrame, elapsed, out, count);
    else if (plan == kPlanFullFrames)
        mpePlannedFrames(p, table, length, perFrame, elapsed, out, count);
    else if (plan == kPlanLine)
        mpePlannedLine(p, table, length, perFrame, elapsed, out, count);
    else
        mpePlannedCurve(p, table, length, perFrame, elapsed, out, count);
#else
    (void)plan, (void)p, (void)table, (void)length, (void)perFrame, (void)elapsed, (void)out, (void)count;
#endif
}

// process's block where it lies inside the segment the last one played, at
// its length, with a plan; false, nothing changed, for any other. A segment
// with a plan moves (its delta is not a zero), so it is neither a sustain
// nor the held segment.
inline bool MPEProcessor::processPlanned(float* out, int32_t frames)
{
    if (!(frames >= 8 && segment >= 0 && segment < envelope.count && state != kSustaining))
        return false;
    const MpePoint& p = hasReleaseRecord ? releaseRecord : envelope.points[segment];
    if (!(valueAt == &p && (hasReleaseRecord || segment != heldSegment)))
        return false;
    // Anything the length depends on drops the plan when it changes.
    const double len = valueLength;
    const double elapsed = position - segmentStart;
    if (!(double(frames) < len - elapsed && elapsed >= 0.0))
        return false;
    const double perFrame = 1.0 / len;
    if (!((elapsed + double(frames - 1)) * perFrame <= 1.0 && mpeWideAllowed.load(std::memory_order_relaxed)))
        return false;
    valueElapsed = elapsed + double(frames);
    position += double(frames);
    plannedRun(plan, p, planTable, len, perFrame, elapsed, out, frames);
    return true;
}

void MPEProcessor::seek(int32_t t)
{
    const Shape& e = envelope;
    if (e.count <= 0 || frozen) return;
    awaitingStart = false;
    state = kOff;
    looped = false;
    hasReleaseRecord = false;
    position = t;
    segmentStart = 0.0;
    segment = -1;
    setValue(e.points[0].level);
    if (t <= 0) {
        segment = 0;
        state = e.sustainIndex == 0 ? kSustaining : kRunning;
        return;
    }
    double at = 0.0;
    for (int32_t i = 0; i < e.count; ++i) {
        if (i >= e.sustainIndex) {
            segment = i;
            state = kSustaining;
            setValue(e.points[i].level);
            if (position == 0.0) position = 1.0;
            return;
        }
        double len = segmentLength(i);
        if (double(t) < at + len) {
            segment = i;
            segmentStart = at;
            setValue(segmentValue(e.points[i], len, double(t) - at));
            state = kRunning;
            return;
        }
        at += len;
    }
}

double MPEProcessor::start(int32_t t)
{
    if (envelope.count <= 0) return 0.0;
    frozen = false;
    seek(t);
    double v = value;
    position = 0.0;
    return v;
}

void MPEProcessor::release(bool fast)
{
    frozen = false;
    const Shape& e = envelope;
    if (e.count <= 0) return;
    if (state == kReleasing && !fast) return;
    setValue(getValue());
    if (awaitingStart) {
        // A note released before its first frame starts and is released at
        // once: from the level its start reaches, where zero-length segments
        // ahead of the sustain point pass at once.
        seek(0);
        int32_t i = 0;
        while (i < e.sustainIndex && segmentLength(i) <= 0.0)
            ++i;
        setValue(e.points[i].level);
    } else if (position == 0.0) {
        setValue(e.points[e.sustainIndex].level);
    }
    state = kReleasing;
    segment = e.sustainIndex;
    position = 0.0;
    segmentStart = 0.0;
    hasReleaseRecord = true;
    releaseRecord.duration = e.points[e.sustainIndex].duration;
    releaseRecord.curve = e.points[e.sustainIndex].curve;
    releaseRecord.level = value;
    if (fast) {
        releaseRecord.duration = 0.001;
        segment = e.count - 1;
    }
    if (releaseRecord.duration != 0.0)
        releaseRecord.delta = (segment < e.count - 1 ? e.points[segment + 1].level : 0.0) - value;
    else
        releaseRecord.delta = 0.0;
}

bool MPEProcessor::isSilentForGood() const
{
    const Shape& e = envelope;
    if (getValue() != 0.0 || segment < 0 || segment >= e.count)
        return false;
    // A release, slow or fast, goes from the value through the points after
    // the sustain point; a running player may still loop or climb.
    int32_t from;
    if (state == kSustaining) {
        from = e.sustainIndex;
    } else if (state == kReleasing) {
        if (hasReleaseRecord ? releaseRecord.level != 0.0 || releaseRecord.delta != 0.0
                             : e.points[segment].level != 0.0)
            return false;
        from = segment + 1;
    } else {
        return false;
    }
    for (int32_t i = std::max(from, 0); i < e.count; ++i)
        if (e.points[i].level != 0.0)
            return false;
    return true;
}

double MPEProcessor::getReleaseLength() const
{
    double sum = 0.0;
    for (int32_t i = std::max(int32_t(segment), 0); i < envelope.count; ++i)
        sum += double(releaseScale) * envelope.points[i].duration * 10.0;
    return sum <= 0.0 ? 0.001 : sum;
}

namespace {

// The first frame at or after `from` on the grid first, first + every, ...
int32_t mpeGridFrom(int32_t from, int32_t first, int32_t every)
{
    return first >= from ? first : first + (from - first + every - 1) / every * every;
}

// Frames from..frames - 1 at `value`; on a grid only the first and last
// frames and the grid's.
void mpeFill(float* out, int32_t from, int32_t frames, float value, int32_t first, int32_t every)
{
    if (every == 1) {
        mpeFillValue(out + from, frames - from, value);
        return;
    }
    if (from >= frames)
        return;
    if (from == 0)
        out[0] = value;
    out[frames - 1] = value;
    for (int32_t j = mpeGridFrom(from, first, every); j < frames; j += every)
        out[j] = value;
}

} // namespace

// Frame j of a run from `elapsed`: the value segmentRun writes there.
float MPEProcessor::segmentAt(const MpePoint& p, double length, double elapsed, int32_t j)
{
    const double perFrame = 1.0 / length;
    const double x = std::min(std::max((elapsed + double(j)) * perFrame, 0.0), 1.0);
    if (p.curve == 0.0 || p.delta == 0.0)
        return float(p.level + p.delta * x);
    const float* table = multipoint::curveTable(p.curve);
    const double c = std::fabs(p.curve);
    const int32_t k = x >= 1.0 ? MultiPointEnvelope::kTableSize - 1 : int32_t(4096.0 * x);
    return float(p.level + p.delta * (c * table[k] + (1.0 - c) * x));
}

// processFlat's block in a segment it has not measured (or at another rate
// or tempo), a flat one: inside it from its first frame to its last, as
// run's segment loop would play it.
bool MPEProcessor::flatSegment(int32_t frames, float& level)
{
    const Shape& e = envelope;
    const MpePoint& p = e.points[segment];
    const double len = segmentLength(segment);
    const double elapsed = position - segmentStart;
    if (!(len > 0.0 && len - elapsed > double(frames)))
        return false;
    position += double(frames);
    // The delta is a zero and the fractions lie in [0, 1], so a level that is
    // not a zero comes through both sums unchanged.
    if (std::fabs(p.level) > 0.0) {
        heldSegment = segment;
        heldLength = len;
        heldLevel = p.level;
        level = float(p.level);
        setValue(p.level);
        return true;
    }
    // A zero's sign depends on the delta's and the fraction's: segmentAt's
    // first frame and segmentValue's end in their own terms.
    const double x = std::min(std::max((elapsed + double(0)) * (1.0 / len), 0.0), 1.0);
    level = float(p.level + p.delta * x);
    setValue(p.level + p.delta * std::clamp((elapsed + frames) / len, 0.0, 1.0));
    return true;
}

bool MPEProcessor::process(float* out, int32_t frames)
{
    // Most blocks lie inside the segment the last one played.
    if (plan != kPlanNone && processPlanned(out, frames))
        return true;
    return run(out, frames, 0, 1);
}

__attribute__((noinline)) bool MPEProcessor::run(float* out, int32_t frames, int32_t first, int32_t every)
{
    const Shape& e = envelope;
    if (frames <= 0) return segment >= 0;
    if (segment < 0 || segment >= e.count) {
        mpeFill(out, 0, frames, 0.0f, first, every);
        return false;
    }
    float level = 0.0f;
    if (processFlat(level, frames)) {
        mpeFill(out, 0, frames, level, first, every);
        return true;
    }
    int32_t n = 0;
    bool entered = false;
    while (n < frames) {
        const MpePoint& p = hasReleaseRecord ? releaseRecord : e.points[segment];
        double len = hasReleaseRecord ? releaseLength() : segmentLength(segment);
        if (entered && len < 1.0) len = 1.0;
        double elapsed = position - segmentStart;
        double left = len - elapsed;
        if (left < 0.0) {
            state = kOff;
            segment = -1;
            mpeFill(out, n, frames, 0.0f, first, every);
            return false;
        }
        double k = std::min(double(frames - n), left);
        int32_t whole = int32_t(k);
        if (len > 0.0) {
            if (every == 1) {
                plan = segmentRun(p, len, elapsed, out + n, whole);
                planTable = plan != kPlanNone && plan != kPlanLine ? multipoint::curveTable(p.curve) : nullptr;
            } else {
                plan = kPlanNone;
                const int32_t end = n + whole;
                // A flat segment's frames are all its first (see segmentRun).
                const bool flat = p.delta == 0.0;
                const float first0 = flat && whole > 0 ? segmentAt(p, len, elapsed, 0) : 0.0f;
                if (n == 0 && whole > 0)
                    out[0] = flat ? first0 : segmentAt(p, len, elapsed, 0);
                if (frames - 1 >= n && frames - 1 < end)
                    out[frames - 1] = flat ? first0 : segmentAt(p, len, elapsed, frames - 1 - n);
                int32_t j = mpeGridFrom(n, first, every);
                for (; j < end; j += every)
                    out[j] = flat ? first0 : segmentAt(p, len, elapsed, j - n);
            }
            valueAt = &p;
            valueLength = len;
            valueElapsed = elapsed + whole;
        }
        n += whole;
        position += k;
        if (k < left) continue; // the block ended inside the segment
        // The segment is done.
        segmentStart = position;
        ++segment;
        if (state == kRunning && (e.mode & MultiPointEnvelope::kLoop)) {
            if (!looped && segment >= e.sustainIndex) {
                looped = true;
                segment = e.loopStart;
            } else if (looped && segment == e.loopEnd) {
                segment = e.loopStart;
            }
        }
        hasReleaseRecord = false;
        entered = true;
        if (segment >= e.count - 1) {
            state = kOff;
            segment = -1;
            mpeFill(out, n, frames, 0.0f, first, every);
            return true;
        }
        if (state != kReleasing && segment >= e.sustainIndex) {
            state = kSustaining;
            setValue(e.points[segment].level);
            mpeFill(out, n, frames, float(value), first, every);
            return true;
        }
        setValue(e.points[segment].level);
    }
    return true;
}
