#pragma once
// The group loop of eight voices, one a lane of a wide vector, built for the
// wider instruction set. Included by the two units that instantiate it
// (vskernelsspecialwide.cpp: linear and the three-point curve;
// vskernelsspecialwidecr.cpp: Catmull-Rom), each compiled beside the other
// special kernels rather than after them.
#include "sampler/kernels/vskernelsspecialshared.h"

#include <immintrin.h>

#include <cstring>
#include <utility>

namespace {

using namespace vskernelsspecial;

// Eight voices in the eight lanes of one wide vector: the chain of sums that
// serves four serves eight, in the same number of steps. Built for the wider
// instruction set and run only where the processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Voices i and i + 4 share the two halves of each row and of each turned
// vector, voice i in the low one.
struct VsSpecialLanes8 : VsSpecialLaneVectors<VsStageFloat8, VsStageInt8, true>
{
    static F splat(float x) { return F {x, x, x, x, x, x, x, x}; }
    static int32_t mask(I holds) { return __builtin_ia32_movmskps256((F)holds); }

    // Four floats from each address, the first's in the low half.
    __attribute__((always_inline)) static F pair(const float* low, const float* high)
    {
        return (F)_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
    }

    // Four 16-bit frames from each address as floats, the first's in the
    // low half: whole numbers, which a stream's floats are times kPlainScale.
    // Each half widens as it loads: one shuffle less than widening both
    // halves across the vector.
    __attribute__((always_inline)) static F pair16(const int16_t* low, const int16_t* high)
    {
        const __m128i l = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low)));
        const __m128i h = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(high)));
        return (F)_mm256_cvtepi32_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1));
    }

    // Each lane's index, taken out of the vector two lanes at a time and
    // split in the general registers: through memory, the small loads wait
    // on forwarding from the wide store, and the loads of frames wait on
    // them; lane by lane, the extracts crowd the vector unit's shuffles.
    struct Indices
    {
        uint32_t at[8];
    };

    __attribute__((always_inline)) static void indices(I at, Indices& i)
    {
        const __m128i lo = _mm256_castsi256_si128((__m256i)at);
        const __m128i hi = _mm256_extracti128_si256((__m256i)at, 1);
        const uint64_t l01 = uint64_t(_mm_cvtsi128_si64(lo));
        const uint64_t l23 = uint64_t(_mm_extract_epi64(lo, 1));
        const uint64_t h01 = uint64_t(_mm_cvtsi128_si64(hi));
        const uint64_t h23 = uint64_t(_mm_extract_epi64(hi, 1));
        i.at[0] = uint32_t(l01);
        i.at[1] = uint32_t(l01 >> 32);
        i.at[2] = uint32_t(l23);
        i.at[3] = uint32_t(l23 >> 32);
        i.at[4] = uint32_t(h01);
        i.at[5] = uint32_t(h01 >> 32);
        i.at[6] = uint32_t(h23);
        i.at[7] = uint32_t(h23 >> 32);
    }

    // Row i from the lanes i and i + 4, by value as above.
    __attribute__((always_inline)) static VsSpecialFour<F> rowsAt(I at, const float* w0, const float* w1,
        const float* w2, const float* w3, const float* w4, const float* w5, const float* w6, const float* w7)
    {
        Indices i;
        indices(at, i);
        return {{pair(w0 + i.at[0], w4 + i.at[4]), pair(w1 + i.at[1], w5 + i.at[5]), pair(w2 + i.at[2], w6 + i.at[6]),
            pair(w3 + i.at[3], w7 + i.at[7])}};
    }

    // Linear's two taps of every lane from its window, in lane order: two
    // frames a lane, half a row, so that fewer of the loads cross a cache
    // line (the same floats).
    __attribute__((always_inline)) static VsSpecialTwo<F> twoTapsAt(I at, const float* w0, const float* w1,
        const float* w2, const float* w3, const float* w4, const float* w5, const float* w6, const float* w7)
    {
        Indices i;
        indices(at, i);
        auto two = [](const float* first, const float* second) __attribute__((always_inline)) {
            const __m128 x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)));
            return _mm_loadh_pi(x, reinterpret_cast<const __m64*>(second));
        };
        // Lanes 0, 1, 4, 5 and 2, 3, 6, 7: one shuffle a tap puts them in
        // order.
        const __m256 a = _mm256_insertf128_ps(
            _mm256_castps128_ps256(two(w0 + i.at[0], w1 + i.at[1])), two(w4 + i.at[4], w5 + i.at[5]), 1);
        const __m256 b = _mm256_insertf128_ps(
            _mm256_castps128_ps256(two(w2 + i.at[2], w3 + i.at[3])), two(w6 + i.at[6], w7 + i.at[7]), 1);
        return {(F)_mm256_shuffle_ps(a, b, 0x88), (F)_mm256_shuffle_ps(a, b, 0xDD)};
    }

    // The same from one index for every lane.
    __attribute__((always_inline)) static VsSpecialFour<F> rowsAtOne(int32_t at, const float* w0, const float* w1,
        const float* w2, const float* w3, const float* w4, const float* w5, const float* w6, const float* w7)
    {
        return {{pair(w0 + at, w4 + at), pair(w1 + at, w5 + at), pair(w2 + at, w6 + at), pair(w3 + at, w7 + at)}};
    }

    template <int32_t... L>
    __attribute__((always_inline)) static void rowsOf(
        std::integer_sequence<int32_t, L...>, const float* const (&from)[8], const I& at, F (&r)[4])
    {
        const VsSpecialFour<F> f = rowsAt(at, from[L]...);
        r[0] = f.v[0], r[1] = f.v[1], r[2] = f.v[2], r[3] = f.v[3];
    }

    __attribute__((always_inline)) static void rows(const float* const (&from)[8], const I& at, F (&r)[4])
    {
        rowsOf(std::make_integer_sequence<int32_t, 8>(), from, at, r);
    }

    // The same from the file's frames for the pairs of voices that hold them
    // (the plain form: only the wide loop reads them).
    template <int32_t... L>
    __attribute__((always_inline)) static void rowsOf(std::integer_sequence<int32_t, L...>,
        const int16_t* const (&plain)[8], const float* const (&from)[8], const I& at, F (&r)[4])
    {
        ((r[L] = plain[L] ? pair16(plain[L] + uint32_t(at[L]), plain[L + 4] + uint32_t(at[L + 4]))
                          : pair(from[L] + uint32_t(at[L]), from[L + 4] + uint32_t(at[L + 4]))),
            ...);
    }

    __attribute__((always_inline)) static void rows(VsSpecialPlainTag<kVsSpecialPlainSome>,
        const int16_t* const (&plain)[8], const float* const (&from)[8], const I& at, F (&r)[4])
    {
        rowsOf(std::make_integer_sequence<int32_t, 4>(), plain, from, at, r);
    }

    // Every voice holds its frames: no test a row; by value, as rowsAt.
    __attribute__((always_inline)) static VsSpecialFour<F> plainRowsAt(I at, const int16_t* p0, const int16_t* p1,
        const int16_t* p2, const int16_t* p3, const int16_t* p4, const int16_t* p5, const int16_t* p6,
        const int16_t* p7)
    {
        Indices i;
        indices(at, i);
        return {{pair16(p0 + i.at[0], p4 + i.at[4]), pair16(p1 + i.at[1], p5 + i.at[5]),
            pair16(p2 + i.at[2], p6 + i.at[6]), pair16(p3 + i.at[3], p7 + i.at[7])}};
    }

    // Linear's two taps of every voice that holds its frames, in lane
    // order: two frames a lane read as one, so that a sample converts the
    // sixteen it sums, not its rows' thirty-two (the same whole numbers,
    // hence the same floats).
    __attribute__((always_inline)) static VsSpecialTwo<F> plainTwoTapsAt(I at, const int16_t* p0, const int16_t* p1,
        const int16_t* p2, const int16_t* p3, const int16_t* p4, const int16_t* p5, const int16_t* p6,
        const int16_t* p7)
    {
        Indices i;
        indices(at, i);
        auto two = [](const int16_t* x) __attribute__((always_inline)) {
            int32_t v;
            std::memcpy(&v, x, sizeof(v));
            return v;
        };
        // Lanes 0, 1, 4, 5 and 2, 3, 6, 7: each half of a converted vector
        // then holds two lanes' pairs, and one shuffle a tap puts them in
        // order.
        const F a = (F)_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(
            _mm_setr_epi32(two(p0 + i.at[0]), two(p1 + i.at[1]), two(p4 + i.at[4]), two(p5 + i.at[5]))));
        const F b = (F)_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(
            _mm_setr_epi32(two(p2 + i.at[2]), two(p3 + i.at[3]), two(p6 + i.at[6]), two(p7 + i.at[7]))));
        return {__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14),
            __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15)};
    }

    static F low(F x, F y) { return __builtin_shufflevector(x, y, 0, 8, 1, 9, 4, 12, 5, 13); }
    static F high(F x, F y) { return __builtin_shufflevector(x, y, 2, 10, 3, 11, 6, 14, 7, 15); }
    static F lowPairs(F x, F y) { return __builtin_shufflevector(x, y, 0, 1, 8, 9, 4, 5, 12, 13); }
    static F highPairs(F x, F y) { return __builtin_shufflevector(x, y, 2, 3, 10, 11, 6, 7, 14, 15); }

    // From y[lane & 3], its low half for lanes 0..3.
    __attribute__((always_inline)) static VsStageFloat4 voiceOf(F y, int32_t lane)
    {
        return lane < 4 ? __builtin_shufflevector(y, y, 0, 1, 2, 3) : __builtin_shufflevector(y, y, 4, 5, 6, 7);
    }

    // From a and b, turned fours one after the other: a lane's eight samples.
    // The high halves of both as a's high half put under b's: the one
    // two-source shuffle of halves costs eight operations on some processors,
    // an extract and a blend two or three everywhere.
    __attribute__((always_inline)) static F voiceTwo(F a, F b, int32_t lane)
    {
        if (lane < 4)
            return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
        return (F)_mm256_blend_ps((__m256)b, _mm256_castps128_ps256(_mm256_extractf128_ps((__m256)a, 1)), 0x0F);
    }

    __attribute__((always_inline)) static VsStageFloat4 voice(const F (&y)[4], int32_t lane)
    {
        return voiceOf(y[lane & 3], lane);
    }

    static F magnitude(F x) { return (F)((I)x & 0x7FFFFFFF); }
    // As vsStageMax: a lane that is not a number keeps `most`.
    static F max(F level, F most) { return level > most ? level : most; }
};

namespace wide {
#include "sampler/kernels/vskernelsvalues.h"
#include "sampler/kernels/vskernelsgrouploop.h"
} // namespace wide

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

} // namespace

namespace vskernelsspecial {

template <int32_t Quality, bool Flat, bool Filtered>
void vsSpecialWideLanes(VstSamplerVoice* const* voices, VsSpecialDeferred* deferred, int32_t real)
{
    wide::vsSpecialFastMonoLanes<VsSpecialLanes8, Quality, Flat, Filtered>(voices, deferred, real);
}

template <int32_t Quality, bool Flat>
void vsSpecialWideLanes4(VstSamplerVoice* const* voices, VsSpecialDeferred* deferred, int32_t real)
{
    wide::vsSpecialFastMonoLanes<VsSpecialLanes4, Quality, Flat, false>(voices, deferred, real);
}

} // namespace vskernelsspecial
