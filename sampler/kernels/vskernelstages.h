#pragma once
// Stages over a short run of samples, four at a time: the interpolation of a
// run of window positions, and the gains, level and output of a filtered run.
// Each lane computes exactly what the sample loop computes for one sample, in
// the same order, so a kernel may switch between the two freely. It needs
// nothing of the kernels' frame, which includes it for its short loop.
#include <cstdint>
#include <cstring>

typedef float VsStageFloat4 __attribute__((vector_size(16)));
typedef int32_t VsStageInt4 __attribute__((vector_size(16)));
typedef double VsStageDouble4 __attribute__((vector_size(32)));
// Eight lanes, for code built for a wider instruction set only.
typedef float VsStageFloat8 __attribute__((vector_size(32)));
typedef int32_t VsStageInt8 __attribute__((vector_size(32)));
typedef double VsStageDouble8 __attribute__((vector_size(64)));

inline VsStageFloat4 vsStageLoad(const float* p)
{
    VsStageFloat4 x;
    std::memcpy(&x, p, sizeof(x));
    return x;
}

inline void vsStageStore(float* p, VsStageFloat4 x)
{
    std::memcpy(p, &x, sizeof(x));
}

inline VsStageFloat4 vsStageSplat(float x)
{
    return VsStageFloat4 {x, x, x, x};
}

// One channel's samples at four window positions, each from its own four
// frames (w0..w3 point at the frame of each position, t holds the
// fractions), plus the guard. Quality 0 is linear, 1 the three-point curve,
// 2 Catmull-Rom: lane for lane the sums of vsKernelInterpolate (Grid as
// there).
// The splats a kernel passes in rather than have them built from their
// scalars at every use: the optimiser does that for constant splats, and for
// the guard, which the kernels keep as a float.
struct VsStageSplats
{
    VsStageFloat4 half;
    VsStageFloat4 threeHalves;
    VsStageFloat4 guard;
};

inline VsStageSplats vsStageSplats(float guard)
{
    VsStageSplats s {vsStageSplat(0.5f), vsStageSplat(1.5f), vsStageSplat(guard)};
    // Values the optimiser cannot see through stay splats in registers or
    // spill slots.
    asm("" : "+x"(s.half), "+x"(s.threeHalves));
    return s;
}

// The double vector as wide as a float one, for the Catmull-Rom sums off the grid.
template <typename V>
struct VsStageWide;
template <>
struct VsStageWide<VsStageFloat4>
{
    typedef VsStageDouble4 type;
};
template <>
struct VsStageWide<VsStageFloat8>
{
    typedef VsStageDouble8 type;
};

#include "sampler/kernels/vskernelsvalues.h"

// The sums over the taps p0..p3 (one vector each, a sample a lane), without
// the guard. Taken and given by reference: a wide vector passed by value
// would change the calling convention of code built for the portable set.
template <int32_t Quality, bool Grid, typename V>
__attribute__((always_inline)) inline void vsStageTaps(
    const V& p0, const V& p1, const V& p2, const V& p3, const V& t, const V& half, const V& threeHalves, V& y)
{
    y = vsStageTapsOf<Quality, Grid>(p0, p1, p2, p3, t, half, threeHalves);
}

// The same plus the guard.
template <int32_t Quality, bool Grid, typename V>
__attribute__((always_inline)) inline void vsStageTapSums(const V& p0, const V& p1, const V& p2, const V& p3,
    const V& t, const V& half, const V& threeHalves, const V& guard, V& y)
{
    vsStageTaps<Quality, Grid>(p0, p1, p2, p3, t, half, threeHalves, y);
    y = y + guard;
}

template <int32_t Quality, bool Grid = false>
__attribute__((always_inline)) inline VsStageFloat4 vsStageInterpolateRows4(
    const float* w0, const float* w1, const float* w2, const float* w3, VsStageFloat4 t, const VsStageSplats& k)
{
    // Four frames from each sample's own index, turned into one vector per tap.
    const VsStageFloat4 r0 = vsStageLoad(w0);
    const VsStageFloat4 r1 = vsStageLoad(w1);
    const VsStageFloat4 r2 = vsStageLoad(w2);
    const VsStageFloat4 r3 = vsStageLoad(w3);
    const VsStageFloat4 lo01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const VsStageFloat4 lo23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const VsStageFloat4 p0 = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
    const VsStageFloat4 p1 = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
    VsStageFloat4 p2 = p0;
    VsStageFloat4 p3 = p0;
    if constexpr (Quality != 0) {
        const VsStageFloat4 hi01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
        const VsStageFloat4 hi23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
        p2 = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
        if constexpr (Quality == 2)
            p3 = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
    }
    VsStageFloat4 y;
    vsStageTapSums<Quality, Grid>(p0, p1, p2, p3, t, k.half, k.threeHalves, k.guard, y);
    return y;
}

template <int32_t Quality, bool Grid = false>
__attribute__((always_inline)) inline VsStageFloat4 vsStageInterpolateRows4(
    const float* w0, const float* w1, const float* w2, const float* w3, VsStageFloat4 t, float guard)
{
    const VsStageSplats k {vsStageSplat(0.5f), vsStageSplat(1.5f), vsStageSplat(guard)};
    return vsStageInterpolateRows4<Quality, Grid>(w0, w1, w2, w3, t, k);
}

// The fractions of four positions.
inline VsStageFloat4 vsStageFraction(VsStageFloat4 pos)
{
    return pos - __builtin_convertvector(__builtin_convertvector(pos, VsStageInt4), VsStageFloat4);
}

// The same at four window positions (0 <= position < twice the window; the
// frame wraps at the window's length) of a one-channel window.
template <int32_t Quality, int32_t WindowLength, bool Grid = false>
__attribute__((always_inline)) inline VsStageFloat4 vsStageInterpolateMono4(
    const float* window, VsStageFloat4 pos, float guard)
{
    const VsStageInt4 frame = __builtin_convertvector(pos, VsStageInt4) & (WindowLength - 1);
    return vsStageInterpolateRows4<Quality, Grid>(window + frame[0], window + frame[1], window + frame[2],
        window + frame[3], vsStageFraction(pos), guard);
}

// Magnitudes by the sign bit.
inline VsStageFloat4 vsStageMagnitude(VsStageFloat4 x)
{
    return (VsStageFloat4)((VsStageInt4)x & 0x7FFFFFFF);
}

// The larger of each lane; a lane that is not a number keeps `most`, as the
// sample loop's test does.
inline VsStageFloat4 vsStageMax(VsStageFloat4 level, VsStageFloat4 most)
{
    return level > most ? level : most;
}

// The lanes of a comparison that hold, one bit a lane.
inline int32_t vsStageMask(VsStageInt4 holds)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps((VsStageFloat4)holds);
#else
    return (holds[0] ? 1 : 0) | (holds[1] ? 2 : 0) | (holds[2] ? 4 : 0) | (holds[3] ? 8 : 0);
#endif
}
