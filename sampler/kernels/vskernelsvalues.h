// The interpolation's sums and the two-integrator step, taken and given by
// value. Included once where the portable set is the target (by
// vskernelstages.h, whose forms by reference call these) and once more in
// each namespace of the group loop, so that each width's copy is built for
// its own instruction set: a wide vector by value would change the calling
// convention of portable code. Hence no include guard and no includes.
//
// By value, so that a loop that inlines them keeps their inputs and results
// in registers even where the optimiser leaves the addresses of locals in
// memory (the sanitizers' -O1).

// The sums over the taps p0..p3 (one vector each, a sample a lane), for any
// width, without the guard.
template <int32_t Quality, bool Grid, typename V>
__attribute__((always_inline)) inline V vsStageTapsOf(V p0, V p1, V p2, V p3, V t, V half, V threeHalves)
{
    if constexpr (Quality == 0) {
        return (p1 - p0) * t + p0;
    } else if constexpr (Quality == 2) {
        const V a = (p2 - p0) * half;
        if constexpr (Grid) {
            // Exact on the grid, so any order of the sums gives the same
            // floats: b = (p0 + p2) / 2 - p1 - c takes fewer steps, and
            // (p0 + p2) / 2 is p0 + a.
            const V c = (p3 - p0) * half + (p1 - p2) * threeHalves;
            const V b = (p0 + a) - p1 - c;
            return ((c * t + b) * t + a) * t + p1;
        } else {
            typedef typename VsStageWide<V>::type D;
            const D d0 = __builtin_convertvector(p0, D);
            const D d1 = __builtin_convertvector(p1, D);
            const D d2 = __builtin_convertvector(p2, D);
            const D d3 = __builtin_convertvector(p3, D);
            const V b = __builtin_convertvector(d0 - 2.5 * d1 + 2.0 * d2 - 0.5 * d3, V);
            const D e30 = __builtin_convertvector(p3 - p0, D);
            const D e12 = __builtin_convertvector(p1 - p2, D);
            const V c = __builtin_convertvector(e30 * 0.5 + e12 * 1.5, V);
            return ((c * t + b) * t + a) * t + p1;
        }
    } else {
        const V r = (t - 1.0f) * 0.5f;
        const V q = t - 2.0f;
        return q * r * p0 + (r * p2 - q * p1) * t;
    }
}

// A two-integrator filter's state, one voice or one a lane.
template <typename V>
struct VsSpecialTwoPole
{
    V notch;
    V high;
    V band;
    V low;
};

// One step of the filter with input x, `low` its output; not Filtered, the
// input passes (`low` holds it).
template <bool Filtered, typename V>
__attribute__((always_inline)) inline VsSpecialTwoPole<V> vsSpecialTwoPoleOf(
    V x, V damping, V frequency, V notch, V high, V band, V low)
{
    if constexpr (!Filtered)
        return {notch, high, band, x};
    const V notchNext = x - band;
    const V highNext = notchNext * damping - low;
    const V bandNext = band + highNext * frequency;
    return {notchNext, highNext, bandNext, low + bandNext * frequency};
}
