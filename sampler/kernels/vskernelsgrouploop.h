// The loop of a group of one-channel voices, one voice a lane of a vector,
// written once for every width. vskernelsspecial.cpp includes it for four
// lanes and vskernelsspecialwide.cpp for eight (and for four unfiltered
// lanes), each inside a namespace of its own, so that the wide forms are
// built only where the wider set is the target: hence no include guard and
// no includes (it takes its names from the includer).
//
// Lanes gives the width: its vectors (F, I), kCount, and the operations whose
// form depends on the width (splat, mask, loading a row of four frames for
// each lane, the shuffles of the 4 x 4 turn, a voice's four samples after
// it). kPlain: voices may read the file's frames where they lie (only the
// wide loop does).

// The lanes to samples and back: the same 4 x 4 turn both ways, in each
// group of four lanes.
template <class Lanes, class F>
__attribute__((always_inline)) inline VsSpecialFour<F> vsSpecialTurn(F s0, F s1, F s2, F s3)
{
    const F wx01 = Lanes::low(s0, s1);
    const F wx23 = Lanes::high(s0, s1);
    const F yz01 = Lanes::low(s2, s3);
    const F yz23 = Lanes::high(s2, s3);
    return {{Lanes::lowPairs(wx01, yz01), Lanes::highPairs(wx01, yz01), Lanes::lowPairs(wx23, yz23),
        Lanes::highPairs(wx23, yz23)}};
}

// Every lane's input at its position q, from its window w (one a lane):
// each voice's four frames from its own index, turned into one vector per
// tap, their sums plus the guard. The same sums per lane as input4.
template <class Lanes, int32_t Quality, bool Grid, class F, class... W>
__attribute__((always_inline)) inline F vsSpecialFrameOf(F q, F half, F threeHalves, F guard, W... w)
{
    typedef typename Lanes::I I;
    const I whole = __builtin_convertvector(q, I);
    const F t = q - __builtin_convertvector(whole, F);
    if constexpr (Quality == 0 && Lanes::kCount == 8) {
        const VsSpecialTwo<F> f = Lanes::twoTapsAt(whole, w...);
        return vsStageTapsOf<0, Grid>(f.at0, f.at1, f.at0, f.at1, t, half, threeHalves) + guard;
    }
    const VsSpecialFour<F> r = Lanes::rowsAt(whole, w...);
    const VsSpecialFour<F> p = vsSpecialTurn<Lanes>(r.v[0], r.v[1], r.v[2], r.v[3]);
    return vsStageTapsOf<Quality, Grid>(p.v[0], p.v[1], p.v[2], p.v[3], t, half, threeHalves) + guard;
}

// The same from the file's frames where every lane holds them (p, one a
// lane), `offset` frames on: whole numbers, their sums scaled after.
template <class Lanes, int32_t Quality, bool Grid, class F, class I, class... P>
__attribute__((always_inline)) inline F vsSpecialPlainFrameOf(
    F q, I offset, F half, F threeHalves, F guard, F scale, P... p)
{
    const I whole = __builtin_convertvector(q, I);
    const F t = q - __builtin_convertvector(whole, F);
    if constexpr (Quality == 0) {
        const VsSpecialTwo<F> f = Lanes::plainTwoTapsAt(whole + offset, p...);
        return vsStageTapsOf<0, Grid>(f.at0, f.at1, f.at0, f.at1, t, half, threeHalves) * scale + guard;
    } else {
        const VsSpecialFour<F> r = Lanes::plainRowsAt(whole + offset, p...);
        const VsSpecialFour<F> f = vsSpecialTurn<Lanes>(r.v[0], r.v[1], r.v[2], r.v[3]);
        const F y = vsStageTapsOf<Quality, Grid>(f.v[0], f.v[1], f.v[2], f.v[3], t, half, threeHalves);
        return y * scale + guard;
    }
}

// The four samples of every lane (y, turned) added onto one output's four,
// voice after voice.
template <class Lanes, class F, int32_t... L>
__attribute__((always_inline)) inline VsStageFloat4 vsSpecialSumVoices(
    std::integer_sequence<int32_t, L...>, VsStageFloat4 onto, F y0, F y1, F y2, F y3)
{
    const VsSpecialFour<F> y {{y0, y1, y2, y3}};
    return (onto + ... + Lanes::voiceOf(y.v[L & 3], L));
}

// One sample of every lane scaled by its gains, and the largest level so far
// (the right one's too unless Equal: then it is the left one).
template <class F>
struct VsSpecialScaled
{
    F left;
    F right;
    F level;
};

template <class Lanes, bool Equal, class F>
__attribute__((always_inline)) inline VsSpecialScaled<F> vsSpecialScaleOf(F x, F gainLeft, F gainRight, F most)
{
    const F left = x * gainLeft;
    const F level = Lanes::max(Lanes::magnitude(left), most);
    const F right = x * gainRight;
    if constexpr (Equal)
        return {left, right, level};
    return {left, right, Lanes::max(Lanes::magnitude(right), level)};
}

// The four samples x0..x3 of every voice scaled and their levels taken one
// voice a lane, before the turn, then turned: one vector per output sample
// for each output (yr is yl if Equal); the largest level so far given back.
// The same products as mix4's. Equal: the right gains are the left ones.
// Flat: the gains hold for the block; else the gains that hold still times
// each voice's four amplitudes from its run, turned into one vector per
// sample.
template <class Lanes, bool Flat, bool Equal, class F, class... R>
__attribute__((always_inline)) inline F vsSpecialTurnedOf(F x0, F x1, F x2, F x3, F gainLeft, F gainRight,
    int32_t j, F most, VsSpecialFour<F>& yl, VsSpecialFour<F>& yr, R... runs)
{
    // Each voice's four amplitudes, one vector per sample.
    const VsSpecialFour<F> e = [&](int32_t at, auto... from) __attribute__((always_inline)) {
        if constexpr (Flat)
            return VsSpecialFour<F> {};
        const VsSpecialFour<F> r = Lanes::rowsAtOne(at, from...);
        return vsSpecialTurn<Lanes>(r.v[0], r.v[1], r.v[2], r.v[3]);
    }(j, runs...);
    const VsSpecialFour<F> left = Flat ? VsSpecialFour<F> {{gainLeft, gainLeft, gainLeft, gainLeft}}
                                       : VsSpecialFour<F> {{gainLeft * e.v[0], gainLeft * e.v[1], gainLeft * e.v[2],
                                             gainLeft * e.v[3]}};
    const VsSpecialFour<F> right = Flat ? VsSpecialFour<F> {{gainRight, gainRight, gainRight, gainRight}}
                                        : VsSpecialFour<F> {{gainRight * e.v[0], gainRight * e.v[1],
                                              gainRight * e.v[2], gainRight * e.v[3]}};
    const VsSpecialScaled<F> s0 = vsSpecialScaleOf<Lanes, Equal>(x0, left.v[0], right.v[0], most);
    const VsSpecialScaled<F> s1 = vsSpecialScaleOf<Lanes, Equal>(x1, left.v[1], right.v[1], s0.level);
    const VsSpecialScaled<F> s2 = vsSpecialScaleOf<Lanes, Equal>(x2, left.v[2], right.v[2], s1.level);
    const VsSpecialScaled<F> s3 = vsSpecialScaleOf<Lanes, Equal>(x3, left.v[3], right.v[3], s2.level);
    yl = vsSpecialTurn<Lanes>(s0.left, s1.left, s2.left, s3.left);
    yr = Equal ? yl : vsSpecialTurn<Lanes>(s0.right, s1.right, s2.right, s3.right);
    return s3.level;
}

// Every voice on one pair of outputs: the four samples turned as above and
// added voice after voice as mix4 adds them; the largest level so far given
// back.
template <class Lanes, bool Flat, bool Equal, class F, class... R>
__attribute__((always_inline)) inline F vsSpecialMixOf(F x0, F x1, F x2, F x3, F gainLeft, F gainRight,
    float* outLeft, float* outRight, int32_t j, F most, R... runs)
{
    VsSpecialFour<F> yl;
    VsSpecialFour<F> yr;
    most = vsSpecialTurnedOf<Lanes, Flat, Equal>(x0, x1, x2, x3, gainLeft, gainRight, j, most, yl, yr, runs...);
    constexpr auto lanes = std::make_integer_sequence<int32_t, Lanes::kCount>();
    vsStageStore(outLeft + j,
        vsSpecialSumVoices<Lanes>(lanes, vsStageLoad(outLeft + j), yl.v[0], yl.v[1], yl.v[2], yl.v[3]));
    vsStageStore(outRight + j,
        vsSpecialSumVoices<Lanes>(lanes, vsStageLoad(outRight + j), yr.v[0], yr.v[1], yr.v[2], yr.v[3]));
    return most;
}

// Two fours one after the other (a from j, b from j + 4) onto eight output
// frames a sum: each voice's eight samples side by side (Lanes::voiceTwo),
// added voice after voice. The same sums in the same order as two mixes of
// four, with half their additions, loads and stores. Eight lanes only.
template <class Lanes, class F, int32_t... L>
__attribute__((always_inline)) inline F vsSpecialSumVoicesTwo(
    std::integer_sequence<int32_t, L...>, F onto, const VsSpecialFour<F>& a, const VsSpecialFour<F>& b)
{
    return (onto + ... + Lanes::voiceTwo(a.v[L & 3], b.v[L & 3], L));
}

// The mix above with the amplitudes' runs from an array.
template <class Lanes, bool Flat, bool Equal, class F, int32_t... L>
__attribute__((always_inline)) inline F vsSpecialMixFrom(std::integer_sequence<int32_t, L...>, F x0, F x1, F x2,
    F x3, F gainLeft, F gainRight, float* outLeft, float* outRight, int32_t j, F most, const float* const* runs)
{
    return vsSpecialMixOf<Lanes, Flat, Equal>(
        x0, x1, x2, x3, gainLeft, gainRight, outLeft, outRight, j, most, runs[L]...);
}

// The mix above of up to a run's chunk of fours of filtered samples, from
// output frame `from` on, in a function of its own: the run's state, live
// across the mix when it lies inside the run's loop, would crowd the mix's
// registers (its sums then wait in memory). Each four is turned once, before
// its gains: the amplitudes' runs and the gains (`left`, `right`: each
// lane's gain for each of its four samples, turned as the samples are, once
// a block) are then taken as they lie, one voice's four samples side by
// side, and the levels kept a sample a lane in `levels` until the block's
// end. The same products, levels and sums in the same order.
template <class Lanes, bool Flat, bool Equal, class F, int32_t... L>
__attribute__((noinline)) void vsSpecialMixChunk(std::integer_sequence<int32_t, L...>, const F (*filtered)[4],
    int32_t count, int32_t from, const VsSpecialFour<F>& left, const VsSpecialFour<F>& gainRight, float* outLeft,
    float* outRight, VsSpecialFour<F>& levels, const float* const* runs)
{
    typedef VsSpecialFour<F> Four;
    constexpr auto lanes = std::integer_sequence<int32_t, L...>();
    const Four& right = Equal ? left : gainRight;
    Four level = levels;
    // Four samples of every voice scaled, their levels taken: y (yr is yl
    // if Equal), one voice's four side by side.
    auto scale = [&](const F (&x)[4], int32_t j, Four& yl, Four& yr) __attribute__((always_inline)) {
        const Four s = vsSpecialTurn<Lanes>(x[0], x[1], x[2], x[3]);
        Four e {};
        if constexpr (!Flat)
            e = Lanes::rowsAtOne(j, runs[L]...);
        for (int32_t k = 0; k < 4; ++k) {
            yl.v[k] = Flat ? s.v[k] * left.v[k] : s.v[k] * (left.v[k] * e.v[k]);
            level.v[k] = Lanes::max(Lanes::magnitude(yl.v[k]), level.v[k]);
            if constexpr (!Equal) {
                yr.v[k] = Flat ? s.v[k] * right.v[k] : s.v[k] * (right.v[k] * e.v[k]);
                level.v[k] = Lanes::max(Lanes::magnitude(yr.v[k]), level.v[k]);
            } else {
                yr.v[k] = yl.v[k];
            }
        }
    };
    int32_t i = 0;
    if constexpr (Lanes::kCount == 8) {
        // Two fours onto eight output frames a sum: each voice's eight
        // samples side by side (Lanes::voiceTwo), added voice after voice,
        // with half the additions, loads and stores of two mixes of four.
        for (; i + 1 < count; i += 2) {
            const int32_t j = from + 4 * i;
            Four la;
            Four ra;
            Four lb;
            Four rb;
            scale(filtered[i], j, la, ra);
            scale(filtered[i + 1], j + 4, lb, rb);
            auto sum = [&](float* out, const Four& first, const Four& next) __attribute__((always_inline)) {
                F onto;
                std::memcpy(&onto, out + j, sizeof(onto));
                onto = vsSpecialSumVoicesTwo<Lanes>(lanes, onto, first, next);
                std::memcpy(out + j, &onto, sizeof(onto));
            };
            sum(outLeft, la, lb);
            sum(outRight, ra, rb);
        }
    }
    for (; i < count; ++i) {
        const int32_t j = from + 4 * i;
        Four yl;
        Four yr;
        scale(filtered[i], j, yl, yr);
        vsStageStore(outLeft + j,
            vsSpecialSumVoices<Lanes>(lanes, vsStageLoad(outLeft + j), yl.v[0], yl.v[1], yl.v[2], yl.v[3]));
        vsStageStore(outRight + j,
            vsSpecialSumVoices<Lanes>(lanes, vsStageLoad(outRight + j), yr.v[0], yr.v[1], yr.v[2], yr.v[3]));
    }
    levels = level;
}

// When each of a group's filters next follows its controls (its counter
// passes 31: every 33rd sample), one a lane, and the first of those samples
// (`due`): the samples before it run without the ticks. A counter of c at
// sample s means a tick at s + 32 - c (at once where that has passed), so
// the schedule alone gives the counters back at the end (`leave`), modulo
// 256 as the voices' own count.
template <class Lanes>
struct VsSpecialSchedule
{
    typedef typename Lanes::I I;
    static constexpr int32_t kPeriod = 33;

    // The lanes that tick on each of four samples, as masks and as bits.
    struct Due
    {
        I at[4];
        uint32_t bits[4];
    };

    __attribute__((always_inline)) static int32_t first(const I& next)
    {
        I m = next;
        I o;
        if constexpr (Lanes::kCount == 8) {
            o = __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3);
            m = o < m ? o : m;
            o = __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5);
            m = o < m ? o : m;
            o = __builtin_shufflevector(m, m, 1, 0, 3, 2, 5, 4, 7, 6);
        } else {
            o = __builtin_shufflevector(m, m, 2, 3, 0, 1);
            m = o < m ? o : m;
            o = __builtin_shufflevector(m, m, 1, 0, 3, 2);
        }
        m = o < m ? o : m;
        return m[0];
    }

    // Which lanes tick on each of the four samples from j. A lane ticks at
    // most once in four samples.
    __attribute__((always_inline)) static Due dueInFour(const I& next, int32_t j)
    {
        const I at0 = next <= j;
        const I at1 = next == j + 1;
        const I at2 = next == j + 2;
        const I at3 = next == j + 3;
        return {{at0, at1, at2, at3},
            {uint32_t(Lanes::mask(at0)), uint32_t(Lanes::mask(at1)), uint32_t(Lanes::mask(at2)),
                uint32_t(Lanes::mask(at3))}};
    }

    // The schedule after those four samples: the lanes that ticked tick
    // again a period on (those on the first sample, a period after it).
    __attribute__((always_inline)) static I passedFour(const I& next, const Due& d, int32_t j)
    {
        const I from = d.at[0] ? I {} + j : next;
        return from + ((d.at[0] | d.at[1] | d.at[2] | d.at[3]) & kPeriod);
    }
};

// A group's schedule, taken from its voices' counters and given back to them.
template <class Lanes, class Voice>
struct VsSpecialTicks
{
    typedef typename Lanes::I I;
    typedef VsSpecialSchedule<Lanes> S;
    static constexpr int32_t kCount = Lanes::kCount;

    Voice* const (&lanes)[kCount];
    I next {};
    int32_t due = 0;

    // Lanes from `real` on are empty: they never tick.
    VsSpecialTicks(Voice* const (&voices)[kCount], int32_t real)
        : lanes(voices)
    {
        for (int32_t lane = 0; lane < kCount; ++lane)
            next[lane] = 32 - int32_t(lanes[lane]->counter);
        for (int32_t lane = real; lane < kCount; ++lane)
            next[lane] = std::numeric_limits<int32_t>::max();
        due = S::first(next);
    }

    // After samples up to `at` whose ticks were left out: each lane's next
    // tick at or after it.
    void catchUp(int32_t at)
    {
        for (int32_t lane = 0; lane < kCount; ++lane)
            if (next[lane] < at)
                next[lane] += S::kPeriod * ((at - next[lane] + S::kPeriod - 1) / S::kPeriod);
    }

    void leave(int32_t at)
    {
        for (int32_t lane = 0; lane < kCount; ++lane)
            lanes[lane]->counter = uint8_t(at + 32 - next[lane]);
    }

    __attribute__((always_inline)) void passedFour(const typename S::Due& d, int32_t j)
    {
        next = S::passedFour(next, d, j);
        due = S::first(next);
    }
};

// What a run of the loop carries from four samples to the next; Plain: how
// far on the window each voice reads begins, and the windows it moved on.
template <class F, class I>
struct VsSpecialRun
{
    F pos;
    VsSpecialTwoPole<F> filter;
    int32_t j;
    I plainOffset;
    I plainWindows;
    I ticks;
    int32_t due;
    F damping;
    F frequency;
};

// The loop's usual four samples, as long as they last: every voice's next
// four positions inside its window, every voice on one pair of outputs
// (`equal`: with equal gains) and reading its window. Filtered: the lanes
// whose filters follow their controls inside four samples (`ticks`, the
// schedule; `due`, its first sample) take their new controls from `follow`
// where they tick, so that voices of any phases share the run. Plain: every
// voice reads the file's frames where they lie instead (`plain`,
// `plainOffset` frames on), and reads on past its window's end into the next
// one there, its position counted in it. Else a voice that reaches its
// window's end takes its refill and the samples after it from `cross`,
// which gives back the group's grid: the run goes on unless that changed.
// Its state by value from the start, given back at the end, and the windows'
// and runs' addresses taken once (the windows' again after a refill):
// nothing of it goes through memory in between. The filtered samples are
// mixed up to 256 at a time after their filters ran. The same sums in the
// same order as the loop's own way through these samples.
template <class Lanes, int32_t Quality, bool Flat, bool Filtered, bool Grid, bool Plain, class F, class I,
    class Follow, class Cross, int32_t... L>
__attribute__((always_inline)) inline VsSpecialRun<F, I> vsSpecialRunOf(std::integer_sequence<int32_t, L...>,
    bool equal, F pos, F notch, F high, F band, F low, VsSpecialFour<F>& levels, int32_t j, int32_t n, I ticks,
    int32_t due, F steps, F length, F half, F threeHalves, F guard, F damping, F frequency,
    const VsSpecialFour<F>& gainLeft, const VsSpecialFour<F>& gainRight,
    float* outLeft, float* outRight, const float* const* windows, const float* const* runs, const int16_t* const* plain,
    I plainOffset, I plainWindows, F plainScale, const Follow& follow, const Cross& cross, const bool& quiet,
    VsPrefetchQueue& asks)
{
    typedef VsSpecialSchedule<Lanes> S;
    constexpr int32_t kAll = (1 << Lanes::kCount) - 1;
    struct Addresses
    {
        const float* at[Lanes::kCount];
    };
    struct Frames
    {
        const int16_t* at[Lanes::kCount];
    };
    Addresses w {{(Plain ? nullptr : windows[L])...}};
    const Frames p {{(Plain ? plain[L] : nullptr)...}};
    const Addresses r {{runs[L]...}};
    // The filtered samples of up to kChunk fours wait here for their mix:
    // the mix's sums and stores then no longer lie between one four's filter
    // chain and the next, whose frames and filters the processor can then
    // take up while the chain before still runs. A usual block's fours all
    // wait (8 KB at eight lanes): one call of the mix a run.
    constexpr int32_t kChunk = 64;
    // The fours waiting are those just before j.
    F filtered[kChunk][4];
    int32_t filteredCount = 0;
    auto mixFiltered = [&]() __attribute__((always_inline)) {
        constexpr auto lanes = std::integer_sequence<int32_t, L...>();
        const int32_t from = j - 4 * filteredCount;
        if (filteredCount > 0)
            equal ? vsSpecialMixChunk<Lanes, Flat, true>(
                        lanes, filtered, filteredCount, from, gainLeft, gainRight, outLeft, outRight, levels, r.at)
                  : vsSpecialMixChunk<Lanes, Flat, false>(
                        lanes, filtered, filteredCount, from, gainLeft, gainRight, outLeft, outRight, levels, r.at);
        filteredCount = 0;
    };
    // Unfiltered, each sample's positions pass through an empty asm once
    // the sample before has its input: the optimiser would otherwise take
    // every sample's fractions and their products first and spill them
    // across the others' frames (at quality 1, 44 of the 222 instructions a
    // four of eight voices took were spills and reloads). A filter's chain
    // leaves it other work to take up: there it gains nothing.
    auto inOrder = [](F& done, F& next) __attribute__((always_inline)) {
        if constexpr (!Filtered)
            asm("" : "+x"(done), "+x"(next));
    };
    // The later groups' lines, a few each four.
    static_assert(VsPrefetchQueue::kPerTurn == 3);
    const char* const* ask = asks.lines + asks.next;
    const char* const* const askEnd = asks.lines + asks.count;
    for (; j + 4 <= n; j += 4) {
        if (filteredCount == kChunk)
            mixFiltered();
        if (ask < askEnd) {
            __builtin_prefetch(ask[0]);
            __builtin_prefetch(ask[1]);
            __builtin_prefetch(ask[2]);
            ask += VsPrefetchQueue::kPerTurn;
        }
        const F q1 = pos + steps;
        const F q2 = q1 + steps;
        const F q3 = q2 + steps;
        const int32_t insideLanes = Lanes::mask(q3 < length);
        const bool inside = insideLanes == kAll;
        // Whether the run goes on after this four.
        bool onward = true;
        F x0;
        F x1;
        F x2;
        F x3;
        F next = q3 + steps;
        if constexpr (Plain) {
            const VsSpecialCrossing<F, I> c = inside
                                                  ? VsSpecialCrossing<F, I> {{pos, q1, q2, q3}, {}, {}, next}
                                                  : vsSpecialCrossingOf<F, I>(pos, q1, q2, q3, steps, length, next);
            // One sample after the other (inOrder).
            F at1 = c.at[1];
            F at2 = c.at[2];
            F at3 = c.at[3];
            x0 = vsSpecialPlainFrameOf<Lanes, Quality, Grid>(
                c.at[0], plainOffset + c.shift[0], half, threeHalves, guard, plainScale, p.at[L]...);
            inOrder(x0, at1);
            x1 = vsSpecialPlainFrameOf<Lanes, Quality, Grid>(
                at1, plainOffset + c.shift[1], half, threeHalves, guard, plainScale, p.at[L]...);
            inOrder(x1, at2);
            x2 = vsSpecialPlainFrameOf<Lanes, Quality, Grid>(
                at2, plainOffset + c.shift[2], half, threeHalves, guard, plainScale, p.at[L]...);
            inOrder(x2, at3);
            x3 = vsSpecialPlainFrameOf<Lanes, Quality, Grid>(
                at3, plainOffset + c.shift[3], half, threeHalves, guard, plainScale, p.at[L]...);
            plainOffset += c.moved & VstSamplerVoice::kWindowLength;
            plainWindows -= c.moved;
            next = c.next;
        } else if (!inside) [[unlikely]] {
            // The samples before a window's end read their old window (the
            // lanes past it read inside it and are replaced), the rest come
            // from the refill.
            const F zero {};
            x0 = vsSpecialFrameOf<Lanes, Quality, Grid>(
                pos < length ? pos : zero, half, threeHalves, guard, w.at[L]...);
            x1 = vsSpecialFrameOf<Lanes, Quality, Grid>(q1 < length ? q1 : zero, half, threeHalves, guard, w.at[L]...);
            x2 = vsSpecialFrameOf<Lanes, Quality, Grid>(q2 < length ? q2 : zero, half, threeHalves, guard, w.at[L]...);
            x3 = vsSpecialFrameOf<Lanes, Quality, Grid>(q3 < length ? q3 : zero, half, threeHalves, guard, w.at[L]...);
            F in[4] = {x0, x1, x2, x3};
            onward = cross(uint32_t(insideLanes), {pos, q1, q2, q3}, in, next) == Grid || Quality != 2;
            x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3];
            w = {{windows[L]...}};
        } else {
            F at1 = q1;
            F at2 = q2;
            F at3 = q3;
            x0 = vsSpecialFrameOf<Lanes, Quality, Grid>(pos, half, threeHalves, guard, w.at[L]...);
            inOrder(x0, at1);
            x1 = vsSpecialFrameOf<Lanes, Quality, Grid>(at1, half, threeHalves, guard, w.at[L]...);
            inOrder(x1, at2);
            x2 = vsSpecialFrameOf<Lanes, Quality, Grid>(at2, half, threeHalves, guard, w.at[L]...);
            inOrder(x2, at3);
            x3 = vsSpecialFrameOf<Lanes, Quality, Grid>(at3, half, threeHalves, guard, w.at[L]...);
        }
        VsSpecialTwoPole<F> f0;
        VsSpecialTwoPole<F> f1;
        VsSpecialTwoPole<F> f2;
        VsSpecialTwoPole<F> f3;
        if (Filtered && !(j + 3 < due)) {
            const typename S::Due d = S::dueInFour(ticks, j);
            follow(d.bits[0], j, damping, frequency);
            f0 = vsSpecialTwoPoleOf<Filtered>(x0, damping, frequency, notch, high, band, low);
            follow(d.bits[1], j + 1, damping, frequency);
            f1 = vsSpecialTwoPoleOf<Filtered>(x1, damping, frequency, f0.notch, f0.high, f0.band, f0.low);
            follow(d.bits[2], j + 2, damping, frequency);
            f2 = vsSpecialTwoPoleOf<Filtered>(x2, damping, frequency, f1.notch, f1.high, f1.band, f1.low);
            follow(d.bits[3], j + 3, damping, frequency);
            f3 = vsSpecialTwoPoleOf<Filtered>(x3, damping, frequency, f2.notch, f2.high, f2.band, f2.low);
            ticks = S::passedFour(ticks, d, j);
            due = quiet ? std::numeric_limits<int32_t>::max() : S::first(ticks);
        } else {
            f0 = vsSpecialTwoPoleOf<Filtered>(x0, damping, frequency, notch, high, band, low);
            f1 = vsSpecialTwoPoleOf<Filtered>(x1, damping, frequency, f0.notch, f0.high, f0.band, f0.low);
            f2 = vsSpecialTwoPoleOf<Filtered>(x2, damping, frequency, f1.notch, f1.high, f1.band, f1.low);
            f3 = vsSpecialTwoPoleOf<Filtered>(x3, damping, frequency, f2.notch, f2.high, f2.band, f2.low);
        }
        notch = f3.notch, high = f3.high, band = f3.band, low = f3.low;
        filtered[filteredCount][0] = f0.low;
        filtered[filteredCount][1] = f1.low;
        filtered[filteredCount][2] = f2.low;
        filtered[filteredCount][3] = f3.low;
        ++filteredCount;
        pos = next;
        if (!onward) [[unlikely]] {
            j += 4;
            break;
        }
    }
    mixFiltered();
    asks.next = int32_t(std::min(ask, askEnd) - asks.lines);
    return {pos, {notch, high, band, low}, j, plainOffset, plainWindows, ticks, due, damping, frequency};
}

// Every filter in a lane of one vector, so that one chain of sums serves
// every voice. Only for voices whose gains hold still. Each output sample
// takes the voices in order, as when they render one after the other, and
// lane for lane the operations are those of one voice alone (no fused
// multiply-adds), so any width gives the same floats. Flat: every voice's
// amplitude holds still for the block.
//
// The lanes from `real` on are empty: the caller gives them copies of its
// last voice, and here they read a row of zeros where they stand, their
// filters, controls, guard and step zero and their gains -0, so that each
// adds exactly nothing (-0) to every output sum; they follow no controls
// and nothing of them is written back.
//
// The usual samples of the wide loop go through vsSpecialRunOf, whose state
// lives in registers across them, windows' ends and filters following their
// controls included; the rest (outputs of their own, the four-lane loop, a
// four after a refill that moved the group on or off the grid) take the way
// below.
template <class Lanes, int32_t Quality, bool Flat, bool Filtered>
void vsSpecialFastMonoLanes(VstSamplerVoice* const* voices, VsSpecialDeferred* deferred, int32_t real)
{
    using Voice = VsSpecialMonoVoice<Quality, true, Flat, Filtered>;
    typedef typename Lanes::F F;
    typedef typename Lanes::I I;
    constexpr int32_t kLanes = Lanes::kCount;
    constexpr int32_t kAll = (1 << kLanes) - 1;
    // The voices, and their addresses as constants the loop's code can fold.
    struct Group
    {
        Voice voice[kLanes];
    };
    struct Addresses
    {
        Voice* const at[kLanes];
    };
    auto made = [&]<size_t... L>(std::index_sequence<L...>) __attribute__((always_inline)) {
        return Group {{Voice(*voices[L], deferred[L].k, deferred[L].pos)...}};
    };
    Group group = made(std::make_index_sequence<kLanes>());
    auto addresses = [&]<size_t... L>(std::index_sequence<L...>) __attribute__((always_inline)) {
        return Addresses {{&group.voice[L]...}};
    };
    const Addresses laneAddresses = addresses(std::make_index_sequence<kLanes>());
    Voice* const (&lanes)[kLanes] = laneAddresses.at;
    Voice& a = group.voice[0];
    const I used = [&]<int32_t... L>(std::integer_sequence<int32_t, L...>) __attribute__((always_inline)) {
        return I {L...} < real;
    }(std::make_integer_sequence<int32_t, kLanes>());
    for (int32_t lane = real; lane < kLanes; ++lane) {
        group.voice[lane].window = kVsSpecialSilentRow;
        group.voice[lane].grid = true;
    }
    // Each lane's field, an empty lane's zero.
    auto gather = [&](const float Voice::*field) __attribute__((always_inline)) {
        return [&]<size_t... L>(std::index_sequence<L...>) __attribute__((always_inline)) {
            return F((I)F {group.voice[L].*field...} & used);
        }(std::make_index_sequence<kLanes>());
    };
    F notch = gather(&Voice::notch);
    F high = gather(&Voice::high);
    F band = gather(&Voice::band);
    F low = gather(&Voice::low);
    F damping = gather(&Voice::damping);
    F frequency = gather(&Voice::frequency);
    auto step = [&](const F& x) __attribute__((always_inline)) {
        const VsSpecialTwoPole<F> next = vsSpecialTwoPoleOf<Filtered>(x, damping, frequency, notch, high, band, low);
        notch = next.notch, high = next.high, band = next.band, low = next.low;
        return low;
    };
    // Lanes to samples and back: the same 4 x 4 turn both ways, in each
    // group of four lanes.
    auto turn = [](const F& s0, const F& s1, const F& s2, const F& s3, F* y) __attribute__((always_inline)) {
        const VsSpecialFour<F> turned = vsSpecialTurn<Lanes>(s0, s1, s2, s3);
        y[0] = turned.v[0], y[1] = turned.v[1], y[2] = turned.v[2], y[3] = turned.v[3];
    };
    // Positions, steps and windows lane for lane: while the next four
    // positions of every voice lie inside its window, each sample's voices
    // interpolate together, their inputs already in the filter's lanes. The
    // same sums per lane as input4 (which the others take, one voice after
    // another).
    F pos = gather(&Voice::pos);
    const F steps = gather(&Voice::step);
    const F length = Lanes::splat(float(Voice::kLength));
    const F half = Lanes::splat(0.5f);
    const F threeHalves = Lanes::splat(1.5f);
    const F guard = gather(&Voice::guard);
    const float* w[kLanes];
    // The single-precision sums give the double ones' floats on the grid,
    // so a group with one voice off it takes the double sums for all.
    bool grid = true;
    auto windows = [&]() __attribute__((always_inline)) {
        grid = true;
        for (int32_t lane = 0; lane < kLanes; ++lane) {
            w[lane] = lanes[lane]->window;
            grid = grid && lanes[lane]->grid;
        }
    };
    windows();
    // Where the block reads the file's frames where they lie: each voice's
    // frames from the first of the window it began in, and how far on the
    // window it reads now begins.
    const int16_t* plain[kLanes] = {};
    I plainOffset {};
    uint32_t plainMask = 0;
    // The rooms the voices' frames are copied into where they cross a page's
    // end or a loop's jump: the engine's (66 KB, too much for the stack of a
    // host's audio thread); without them every voice reads its window.
    if constexpr (Lanes::kPlain) {
        static_assert(VstSamplerRenderData::kGroupRoomFrames == VstSamplerVoice::kPlainRoomFrames &&
                      VstSamplerRenderData::kGroupRoomLanes >= kLanes);
        typedef int16_t Room[kLanes][VstSamplerVoice::kPlainRoomFrames];
        if (int16_t* kept = a.v.engine->render->getGroupRoom())
            plainMask = vsSpecialHoldPlain(lanes, deferred[0].k.frames, plain, *reinterpret_cast<Room*>(kept), real);
    }
    I plainLanes {};
    F plainScale {};
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        plainLanes[lane] = (plainMask >> lane) & 1 ? -1 : 0;
        plainScale[lane] = (plainMask >> lane) & 1 ? Lanes::kPlainScale : 1.0f;
    }
    // Each voice's four frames from its own index, turned into one vector
    // per tap. Plain: from the file's 16-bit frames, `shift` frames further
    // on (voices whose frames are not held read their windows), as whole
    // numbers: their sums take the stream's scale once, which gives the
    // same floats, a power of two where nothing falls below the normal
    // range (vsSpecialHoldPlain).
    auto framesOn = [&](const F& q, F& y, auto onGrid, auto plainTag, const I& shift)
        __attribute__((always_inline)) {
        const I whole = __builtin_convertvector(q, I);
        const F t = q - __builtin_convertvector(whole, F);
        F r[4];
        if constexpr (decltype(plainTag)::value != kVsSpecialPlainNone)
            Lanes::rows(plainTag, plain, w, whole + plainOffset + shift, r);
        else
            Lanes::rows(w, whole, r);
        F p[4];
        turn(r[0], r[1], r[2], r[3], p);
        if constexpr (decltype(plainTag)::value != kVsSpecialPlainNone) {
            y = vsStageTapsOf<Quality, decltype(onGrid)::value>(p[0], p[1], p[2], p[3], t, half, threeHalves);
            y = y * plainScale + guard;
        } else {
            y = vsStageTapsOf<Quality, decltype(onGrid)::value>(p[0], p[1], p[2], p[3], t, half, threeHalves) + guard;
        }
    };
    auto frame = [&](const F& q) __attribute__((always_inline)) {
        F y;
        if (Quality == 2 && grid)
            framesOn(q, y, std::true_type(), VsSpecialPlainTag<kVsSpecialPlainNone>(), I {});
        else
            framesOn(q, y, std::false_type(), VsSpecialPlainTag<kVsSpecialPlainNone>(), I {});
        return y;
    };
    // The four samples' inputs, the group's grid asked once.
    auto frames4 = [&](const F (&q)[4], F (&y)[4], auto plainTag, const I (&shift)[4])
        __attribute__((always_inline)) {
        // Written out: constant indices keep the arrays off the stack where
        // nothing is unrolled (the sanitizers' -O1).
        auto four = [&](auto onGrid) __attribute__((always_inline)) {
            framesOn(q[0], y[0], onGrid, plainTag, shift[0]);
            framesOn(q[1], y[1], onGrid, plainTag, shift[1]);
            framesOn(q[2], y[2], onGrid, plainTag, shift[2]);
            framesOn(q[3], y[3], onGrid, plainTag, shift[3]);
        };
        if (Quality == 2 && grid)
            four(std::true_type());
        else
            four(std::false_type());
    };
    const int32_t shared = vsSpecialSharedOutputs(lanes);
    if (kLanes != 8 || shared == 0)
        a.v.askForQueuedLines();
    // The gains hold for the block: on one pair of outputs the four samples
    // are scaled and their levels taken one voice a lane, before the turn;
    // the same products as mix4's, added voice after voice as mix4 adds
    // them. Gains that hold still over amplitudes that move: each voice's
    // four amplitudes turned into one vector per sample, the gains times
    // them as mix4 takes them.
    F flatLeft {};
    F flatRight {};
    F steadyLeft {};
    F steadyRight {};
    F most {};
    // The amplitudes' runs, and the outputs where every voice reaches the
    // same pair.
    const float* runs[kLanes];
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        if constexpr (Flat) {
            flatLeft[lane] = lanes[lane]->flatLeft[0];
            flatRight[lane] = lanes[lane]->flatRight[0];
        } else {
            steadyLeft[lane] = lanes[lane]->steadyLeft[0];
            steadyRight[lane] = lanes[lane]->steadyRight[0];
        }
        runs[lane] = lanes[lane]->k.dcaRun;
    }
    // -0 for the empty lanes' gains.
    auto silentGain = [&](const F& gain) __attribute__((always_inline)) {
        return F(((I)gain & used) | (~used & std::numeric_limits<int32_t>::min()));
    };
    flatLeft = silentGain(flatLeft);
    flatRight = silentGain(flatRight);
    steadyLeft = silentGain(steadyLeft);
    steadyRight = silentGain(steadyRight);
    // Amplitudes that move in some lanes only: the others' runs are not
    // written (the group kernels leave them). The mix reads a run of ones
    // for those lanes, their gains times their amplitude: the same
    // products, a gain times an amplitude times one. The voices' own mix
    // reads their runs, so for them they are written.
    if constexpr (!Flat) {
        const float* ones = a.v.engine->render->getScratch(VstSamplerRenderData::kScratchOnes);
        for (int32_t lane = 0; lane < real; ++lane) {
            VsSpecialFastBlock& k = deferred[lane].k;
            if (k.dcaFlat && shared == 0) {
                vsSpecialWriteRun(k);
            } else if (k.dcaFlat) {
                runs[lane] = ones;
                steadyLeft[lane] = steadyLeft[lane] * k.dcaValue;
                steadyRight[lane] = steadyRight[lane] * k.dcaValue;
            }
        }
    }
    // The run's mix takes each lane's gains turned once a block, and keeps
    // its levels a sample a lane until the block's end.
    auto turnedGain = [](const F& x) __attribute__((always_inline)) { return vsSpecialTurn<Lanes>(x, x, x, x); };
    const VsSpecialFour<F> runLeft = turnedGain(Flat ? flatLeft : steadyLeft);
    const VsSpecialFour<F> runRight = turnedGain(Flat ? flatRight : steadyRight);
    VsSpecialFour<F> runLevels {};
    float* const outLeft = a.outLeft;
    float* const outRight = a.outRight;
    auto mixFlat = [&](int32_t j, const F (&x)[4], auto equal) __attribute__((always_inline)) {
        most = vsSpecialMixFrom<Lanes, Flat, decltype(equal)::value>(std::make_integer_sequence<int32_t, kLanes>(),
            x[0], x[1], x[2], x[3], Flat ? flatLeft : steadyLeft, Flat ? flatRight : steadyRight, outLeft, outRight, j,
            most, runs);
    };
    VsSpecialTicks<Lanes, Voice> ticks {lanes, real};
    // A filter whose envelope holds still for the block follows the same
    // controls at each tick once it has followed them in the block (the
    // engine refreshes its bases at a block's start), so its later ticks
    // are left out; once every voice's are
    // (`quiet`), the loop looks for no tick but through the samples the
    // voices take one by one, and the schedule is brought up to date after.
    // An envelope of no depth moves no cutoff (its zero times any value
    // adds a zero): its filter holds still as well.
    uint32_t stillEnvelope = 0;
    for (int32_t lane = 0; lane < real; ++lane)
        stillEnvelope |= lanes[lane]->dcf && lanes[lane]->k.depth != 0.0f ? 0u : 1u << lane;
    const uint32_t realLanes = (1u << real) - 1;
    uint32_t settled = 0;
    bool quiet = false;
    // The lanes of `due` following their controls at sample `at`, each
    // lane's new controls taken into it; out of line, as it runs once in 33
    // samples a voice.
    auto followLanes = [&](uint32_t due, int32_t at, F& toDamping, F& toFrequency) __attribute__((noinline)) {
        settled |= due & stillEnvelope;
        quiet = settled == realLanes;
        for (; due != 0; due &= due - 1) {
            const int32_t lane = __builtin_ctz(due);
            lanes[lane]->follow(at);
            toDamping[lane] = lanes[lane]->damping;
            toFrequency[lane] = lanes[lane]->frequency;
        }
    };
    // Copies go out, so that the loops' own controls stay in registers.
    auto follow = [&](uint32_t due, int32_t at, F& toDamping, F& toFrequency) __attribute__((always_inline)) {
        due &= ~settled;
        if (due == 0)
            return;
        F d = toDamping;
        F f = toFrequency;
        followLanes(due, at, d, f);
        toDamping = d;
        toFrequency = f;
    };
    // Voices past their window's end inside the run's four samples: as the
    // loop's own way below; the group's grid given back. Out of line: inlined,
    // it crowds the run's registers (a filtered run's states then wait in
    // memory).
    auto cross = [&](uint32_t inside, const F (&at)[4], F (&in)[4], F& next) __attribute__((noinline)) {
        vsSpecialPastWindows(lanes, inside, at, length, in, next);
        windows();
        return grid;
    };
    const int32_t n = deferred[0].k.frames;
    // A still filter whose controls already are those its ticks would follow
    // (a block before ended on them) is settled from the block's start; one
    // that is not is left as it was. The block's end sets the envelope's
    // source, and a block of no samples leaves it: it is left as it was.
    if constexpr (Filtered) {
        auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof(float)) == 0; };
        for (uint32_t still = stillEnvelope; still != 0; still &= still - 1) {
            const int32_t lane = __builtin_ctz(still);
            Voice& v = *lanes[lane];
            float& source = v.v.mod.source(VsSpecialMatrix::kSourceFilterEnvelope);
            const float fromSource = source;
            const float fromFrequency = v.v.filterFrequency;
            const float fromDamping = v.v.filterDamping;
            v.follow(0);
            source = fromSource;
            if (same(v.frequency, fromFrequency) && same(v.damping, fromDamping)) {
                settled |= 1u << lane;
            } else {
                v.v.filterFrequency = v.frequency = fromFrequency;
                v.v.filterDamping = v.damping = fromDamping;
            }
        }
        quiet = settled == realLanes;
        if (quiet)
            ticks.due = std::numeric_limits<int32_t>::max();
    }
    int32_t j = 0;
    // The windows each voice moved on while it read the file's frames.
    I plainWindows {};
    auto samples = [&](auto plainTag) __attribute__((always_inline)) {
        constexpr VsSpecialPlainLanes held = decltype(plainTag)::value;
        // The usual samples go through the run, the rest one four at a time
        // below; the run reads the file's frames only where every voice holds
        // them.
        auto run = [&](auto onGrid, auto plainRun) __attribute__((always_inline)) {
            const VsSpecialRun<F, I> r =
                vsSpecialRunOf<Lanes, Quality, Flat, Filtered, decltype(onGrid)::value, decltype(plainRun)::value>(
                    std::make_integer_sequence<int32_t, kLanes>(), shared == 2, pos, notch, high, band, low,
                    runLevels, j, n, ticks.next, ticks.due, steps, length, half, threeHalves, guard, damping,
                    frequency, runLeft, runRight, outLeft, outRight, w, runs, plain, plainOffset, plainWindows,
                    plainScale, follow, cross, quiet, a.v.engine->render->prefetchQueue);
            pos = r.pos;
            notch = r.filter.notch, high = r.filter.high, band = r.filter.band, low = r.filter.low;
            j = r.j;
            ticks.next = r.ticks;
            ticks.due = r.due;
            damping = r.damping;
            frequency = r.frequency;
            if constexpr (decltype(plainRun)::value) {
                plainOffset = r.plainOffset;
                plainWindows = r.plainWindows;
            }
        };
        for (; j + 4 <= n; j += 4) {
            // The wide loop only: the portable one serves processors without
            // the wider set, and a run of its own would lengthen the unit's
            // build. A group whose every voice holds its frames is on the
            // grid (vsSpecialHoldPlain holds no other).
            if constexpr (kLanes == 8) {
                if (shared != 0) {
                    if constexpr (held == kVsSpecialPlainNone) {
                        bool onGrid = false;
                        if constexpr (Quality == 2) {
                            onGrid = grid;
                            if (onGrid)
                                run(std::true_type(), std::false_type());
                        }
                        if (!onGrid)
                            run(std::false_type(), std::false_type());
                    } else if (plainMask == uint32_t(kAll)) {
                        run(std::bool_constant<Quality == 2>(), std::true_type());
                    }
                    if (j + 4 > n)
                        break;
                }
            }
            const F q1 = pos + steps;
            const F q2 = q1 + steps;
            const F q3 = q2 + steps;
            // The step is never negative: the last position inside puts all
            // four there, and no window needs a refill.
            const int32_t inside = Lanes::mask(q3 < length);
            const bool steady = !Filtered || j + 3 < ticks.due;
            F s[4];
            if (held == kVsSpecialPlainNone && inside == kAll && steady) {
                if constexpr (Quality == 2) {
                    // The longer Catmull-Rom sums: each sample's inputs are
                    // made one filter step ahead, so they overlap its chain.
                    const F x0 = frame(pos);
                    const F x1 = frame(q1);
                    s[0] = step(x0);
                    const F x2 = frame(q2);
                    s[1] = step(x1);
                    const F x3 = frame(q3);
                    s[2] = step(x2);
                    s[3] = step(x3);
                } else {
                    // Each sample's inputs go to the filter as they are made.
                    s[0] = step(frame(pos));
                    s[1] = step(frame(q1));
                    s[2] = step(frame(q2));
                    s[3] = step(frame(q3));
                }
                pos = q3 + steps;
            } else {
                F in[4];
                F next = q3 + steps;
                if constexpr (held != kVsSpecialPlainNone) {
                    // A voice whose frames are held reads on past its
                    // window's end into the next one there, its position
                    // counted in it; the others take their refills as below
                    // (their samples past the end read here are replaced).
                    if (inside != kAll) {
                        const auto c = vsSpecialCrossing<F, I>({pos, q1, q2, q3}, steps, length, next);
                        frames4(c.at, in, plainTag,
                            {c.shift[0] & plainLanes, c.shift[1] & plainLanes, c.shift[2] & plainLanes,
                                c.shift[3] & plainLanes});
                        plainOffset += c.moved & plainLanes & VstSamplerVoice::kWindowLength;
                        plainWindows -= c.moved & plainLanes;
                        if constexpr (held == kVsSpecialPlainSome) {
                            const uint32_t refilled = ~uint32_t(inside) & ~plainMask & kAll;
                            if (refilled != 0) {
                                vsSpecialPastWindows(lanes, ~refilled & kAll, {pos, q1, q2, q3}, length, in, next);
                                windows();
                            }
                        }
                    } else {
                        frames4({pos, q1, q2, q3}, in, plainTag, {});
                    }
                } else if (inside != kAll) {
                    // The samples before a window's end read their old
                    // window (the lanes past it read inside it and are
                    // replaced); from there a voice takes its samples one by
                    // one through its refill, as input4 does.
                    const F zero {};
                    frames4({pos < length ? pos : zero, q1 < length ? q1 : zero, q2 < length ? q2 : zero,
                                q3 < length ? q3 : zero},
                        in, plainTag, {});
                    vsSpecialPastWindows(lanes, uint32_t(inside), {pos, q1, q2, q3}, length, in, next);
                    windows();
                } else {
                    frames4({pos, q1, q2, q3}, in, plainTag, {});
                }
                pos = next;
                if (steady) {
                    s[0] = step(in[0]);
                    s[1] = step(in[1]);
                    s[2] = step(in[2]);
                    s[3] = step(in[3]);
                } else {
                    const auto due = VsSpecialSchedule<Lanes>::dueInFour(ticks.next, j);
                    for (int32_t i = 0; i < 4; ++i) {
                        follow(due.bits[i], j + i, damping, frequency);
                        s[i] = step(in[i]);
                    }
                    ticks.passedFour(due, j);
                    if (quiet)
                        ticks.due = std::numeric_limits<int32_t>::max();
                }
            }
            if (shared == 2) {
                mixFlat(j, s, std::true_type());
            } else if (shared == 1) {
                mixFlat(j, s, std::false_type());
            } else {
                F y[4];
                turn(s[0], s[1], s[2], s[3], y);
                for (int32_t lane = 0; lane < real; ++lane)
                    lanes[lane]->mix4(j, Lanes::voice(y, lane));
            }
        }
    };
    // Voices that step two frames a sample or more spend more on their
    // windows' refills than on their sums: they read the file's frames
    // where they lie.
    // Where every voice holds its frames (the usual case) the run takes the
    // usual samples; the rest test each row.
    if (plainMask != 0) {
        if constexpr (Lanes::kPlain)
            samples(VsSpecialPlainTag<kVsSpecialPlainSome>());
    } else {
        samples(VsSpecialPlainTag<kVsSpecialPlainNone>());
    }
    if (quiet)
        ticks.catchUp(j);
    ticks.leave(j);
    // The run's levels a sample a lane turned back, one vector a sample,
    // onto the largest so far.
    const VsSpecialFour<F> back =
        vsSpecialTurn<Lanes>(runLevels.v[0], runLevels.v[1], runLevels.v[2], runLevels.v[3]);
    for (int32_t k = 0; k < 4; ++k)
        most = Lanes::max(back.v[k], most);
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        Voice& v = *lanes[lane];
        v.most = vsStageMax(vsStageSplat(most[lane]), v.most);
        v.pos = pos[lane];
        v.notch = notch[lane], v.high = high[lane], v.band = band[lane], v.low = low[lane];
        if ((plainMask & (1u << lane)) && lane < real)
            v.leavePlain(plain[lane], plainOffset[lane], plainWindows[lane]);
    }
    // The samples left and the block's last amplitude read the runs.
    if constexpr (!Flat)
        for (int32_t lane = 0; lane < real; ++lane)
            if (n > 0)
                vsSpecialWriteRun(deferred[lane].k, std::min(j, n - 1));
    for (; j < n; ++j) {
        for (int32_t lane = 0; lane < real; ++lane) {
            Voice* v = lanes[lane];
            v->refill();
            v->fits(j, n);
            v->single(j);
        }
    }
    for (int32_t lane = 0; lane < kLanes; ++lane)
        if (lane < real)
            lanes[lane]->finish(n, deferred[lane].pos, deferred[lane].peak);
}
