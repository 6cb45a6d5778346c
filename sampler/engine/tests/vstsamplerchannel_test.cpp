/*
 * Tests how a sampler slot turns a program's zones into a map from key and velocity to a list of
 * zones with gains, and the slot bookkeeping around it. Most tests build a program, bind it to a
 * slot, which rebuilds the map and starts a block, and then read cells. A separate cell-by-cell
 * model computes the same gains the slow way and is compared with the real map bit for bit. Other
 * tests cover when a replaced map may be freed, copying between slots, marks for played zones,
 * channel rows, resampling quality and the slot's voice list.
 */
#include "keymaptesthelpers.h"

#include "sampler/model/vstrenderguard.h"
#include "voicertesthelpers.h"

#include "sampler/engine/vstsamplerslots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// Owns one slot through its reference count. Programs are declared before the fixture in the
// tests, so the slot is released before the program it points to goes away.
struct KeyMapSlotFixture
{
    KeyMapSlotFixture() { slot = new VstSamplerChannel(0, 0, nullptr); }
    ~KeyMapSlotFixture() { slot->release(); }

    // Rebuilds and lets the render side take the new map.
    void bind(VstSamplerPatch* p)
    {
        slot->rebuildKeyMap(p);
        slot->beginBlock();
    }

    VstSamplerChannel* slot;
};

} // namespace

TEST(KeyMap, AZoneFillsItsRectangleWithGainOne)
{
    KeyMapProgram prog;
    VstSample* z = prog.zone(36, 48);
    KeyMapSlotFixture f;
    EXPECT_TRUE(f.slot->isMapEmpty());
    f.bind(prog.program);
    EXPECT_FALSE(f.slot->isMapEmpty());
    EXPECT_EQ(f.slot->getProgram(), prog.program);
    int32_t cells = 0;
    for (int32_t k = 0; k < 128; ++k) {
        for (int32_t v = 0; v < 128; ++v) {
            auto zones = keyMapZones(f.slot->keyMap(k, v));
            if (zones.empty()) continue;
            ++cells;
            EXPECT_EQ(zones, std::vector<VstSample*> { z });
            EXPECT_EQ(f.slot->keyMap(k, v)->gain, 1.0f);
            EXPECT_GE(k, 36);
            EXPECT_LE(k, 48);
        }
    }
    // Keys 36..48 are 13 keys, both ends included, each at 128 velocities.
    EXPECT_EQ(cells, 13 * 128);
}

// A map holds each distinct cell list and each distinct velocity row once:
// one zone over everything is one list and one row, and two velocity layers
// of a zone per key cost a quarter of a full table at most.
TEST(KeyMap, AMapCostsWhatItsProgramMaps)
{
    // The size of a plain table with one entry for each key and velocity, used as the yardstick
    // below.
    const size_t table = sizeof(KeyMapEntry) * size_t(VstKeyMap::kCells);
    KeyMapProgram whole;
    VstSample* everywhere = whole.zone(0, 127);
    KeyMapSlotFixture f;
    f.bind(whole.program);
    EXPECT_LT(f.slot->getPublishedKeyMap()->byteSize(), size_t(1024));
    // Steps of 9 and 7 sample the grid without visiting each of its 16384 cells.
    for (int32_t k = 0; k < 128; k += 9)
        for (int32_t v = 0; v < 128; v += 7) {
            EXPECT_EQ(keyMapZones(f.slot->keyMap(k, v)), std::vector<VstSample*> { everywhere });
            EXPECT_EQ(f.slot->keyMap(k, v)->zoneIndex, 0);
        }

    KeyMapProgram layers;
    std::vector<VstSample*> soft, loud;
    for (int32_t k = 0; k < 128; ++k) {
        // The layers share velocities 60..63, so a key has three distinct lists: soft alone, both,
        // and loud alone.
        soft.push_back(layers.zone(k, k, 0, 63));
        loud.push_back(layers.zone(k, k, 60, 127));
    }
    KeyMapSlotFixture g;
    g.bind(layers.program);
    const size_t bytes = g.slot->getPublishedKeyMap()->byteSize();
    EXPECT_LT(bytes, table / 4) << bytes;
    // Cells still list their own zones, in order.
    EXPECT_EQ(keyMapZones(g.slot->keyMap(30, 10)), std::vector<VstSample*> { soft[30] });
    EXPECT_EQ(keyMapZones(g.slot->keyMap(30, 61)), (std::vector<VstSample*> { soft[30], loud[30] }));
    EXPECT_EQ(keyMapZones(g.slot->keyMap(31, 100)), std::vector<VstSample*> { loud[31] });
    // Zones are numbered in the order they were added, two per key, so the loud zone of key 31 is
    // 2 * 31 + 1 = 63.
    EXPECT_EQ(g.slot->keyMap(31, 100)->zoneIndex, 63);
}

TEST(KeyMap, CellsListSubProgramZonesFirstAndSkipInvertedRanges)
{
    KeyMapProgram prog;
    VstSample* own = prog.zone(60, 60);
    VstSamplerPatch* folder = prog.program->newFolder();
    VstSample* inner = prog.zone(60, 61, 0, 127, false, false, folder);
    prog.zone(70, 65); // inverted: occupies nothing
    KeyMapSlotFixture f;
    f.bind(prog.program);
    // The folder's zone comes first although it was added after the program's own zone.
    EXPECT_EQ(keyMapZones(f.slot->keyMap(60, 10)), (std::vector<VstSample*> { inner, own }));
    EXPECT_EQ(keyMapZones(f.slot->keyMap(61, 10)), (std::vector<VstSample*> { inner }));
    for (int32_t k = 62; k < 128; ++k) EXPECT_TRUE(keyMapZones(f.slot->keyMap(k, 10)).empty()) << k;
}

TEST(KeyMap, PedalOnZonesAreInTheKeyMap)
{
    KeyMapProgram prog;
    VstSample* z = prog.zone(40, 40);
    // In the crossfade rules further down, this value turns off a zone's key fade. It doesn't take
    // the zone out of the cells.
    z->triggerCondition[0] = 3;
    KeyMapSlotFixture f;
    f.bind(prog.program);
    EXPECT_EQ(keyMapZones(f.slot->keyMap(40, 100)), std::vector<VstSample*> { z });
}

TEST(KeyMap, RampKeyFade)
{
    KeyMapProgram prog;
    VstSample* p = prog.zone(36, 72, 0, 127, true);
    VstSample* q = prog.zone(60, 84);
    KeyMapSlotFixture f;
    f.bind(prog.program);
    for (int32_t k = 36; k < 60; ++k) EXPECT_EQ(keyMapGain(f.slot->keyMap(k, 64), p), 1.0f);
    for (int32_t k = 60; k <= 72; ++k) {
        // The overlap is 13 keys, and the fade has already moved one step at its first key: at 60
        // the gains are 12/13 and 1/13, at 72 they are 0 and 1.
        const int32_t i = k - 59; // 1..13
        for (int32_t v : { 0, 64, 127 }) {
            EXPECT_NEAR(keyMapGain(f.slot->keyMap(k, v), p), (13 - i) / 13.0, 1e-6) << k;
            EXPECT_NEAR(keyMapGain(f.slot->keyMap(k, v), q), i / 13.0, 1e-6) << k;
        }
    }
    // Compared exactly, because the last line of a fade is set to 0 and not left with a rounding
    // remainder.
    EXPECT_EQ(keyMapGain(f.slot->keyMap(72, 64), p), 0.0f);
    EXPECT_EQ(keyMapGain(f.slot->keyMap(72, 64), q), 1.0f);
    for (int32_t k = 73; k <= 84; ++k) EXPECT_EQ(keyMapGain(f.slot->keyMap(k, 64), q), 1.0f);
}

TEST(KeyMap, PeakKeyFades)
{
    struct Case
    {
        int32_t qLow, qHigh;
        std::vector<std::pair<float, float>> gains; // (P, Q) per key from qLow
    } cases[] = {
        { 60, 62, { { 0.5f, 0.5f }, { 0.0f, 1.0f }, { 0.5f, 0.5f } } },
        { 60, 63, { { 0.5f, 0.5f }, { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 0.5f, 0.5f } } },
        { 60, 60, { { 0.0f, 1.0f } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qHigh - c.qLow + 1);
        KeyMapProgram prog;
        VstSample* p = prog.zone(36, 84, 0, 127, true);
        VstSample* q = prog.zone(c.qLow, c.qHigh);
        KeyMapSlotFixture f;
        f.bind(prog.program);
        for (size_t i = 0; i < c.gains.size(); ++i) {
            const KeyMapEntry* cell = f.slot->keyMap(c.qLow + int32_t(i), 90);
            EXPECT_NEAR(keyMapGain(cell, p), c.gains[i].first, 1e-6) << i;
            EXPECT_NEAR(keyMapGain(cell, q), c.gains[i].second, 1e-6) << i;
        }
        // The fade is confined to the overlap, so P has full gain on the keys right beside it.
        EXPECT_EQ(keyMapGain(f.slot->keyMap(c.qLow - 1, 90), p), 1.0f);
        EXPECT_EQ(keyMapGain(f.slot->keyMap(c.qHigh + 1, 90), p), 1.0f);
    }
}

TEST(KeyMap, EqualLowKeysRampWithTheFirstZoneFadingOut)
{
    KeyMapProgram prog;
    VstSample* a = prog.zone(60, 70, 0, 127, true);
    VstSample* b = prog.zone(60, 63);
    KeyMapSlotFixture f;
    f.bind(prog.program);
    // Neither zone starts lower, so this is a ramp and not a peak, even though b ends inside a.
    // Over the four shared keys a goes 0.75, 0.5, 0.25, 0, then returns to 1 at key 64, where it
    // is alone.
    EXPECT_NEAR(keyMapGain(f.slot->keyMap(60, 1), a), 0.75, 1e-6);
    EXPECT_NEAR(keyMapGain(f.slot->keyMap(60, 1), b), 0.25, 1e-6);
    EXPECT_EQ(keyMapGain(f.slot->keyMap(63, 1), a), 0.0f);
    EXPECT_EQ(keyMapGain(f.slot->keyMap(63, 1), b), 1.0f);
    EXPECT_EQ(keyMapGain(f.slot->keyMap(64, 1), a), 1.0f);
}

TEST(KeyMap, OnlyTheLaterZoneMarkedFadesWithItsSettings)
{
    KeyMapProgram prog;
    VstSample* first = prog.zone(50, 60); // no crossfade of its own
    VstSample* later = prog.zone(55, 70, 0, 127, true);
    KeyMapSlotFixture f;
    f.bind(prog.program);
    // P is the zone with the lower "Note Low": the unmarked first zone fades out.
    EXPECT_NEAR(keyMapGain(f.slot->keyMap(55, 1), first), 5 / 6.0, 1e-6);
    EXPECT_NEAR(keyMapGain(f.slot->keyMap(55, 1), later), 1 / 6.0, 1e-6);
    EXPECT_EQ(keyMapGain(f.slot->keyMap(60, 1), first), 0.0f);
}

TEST(KeyMap, KeyAndVelocityFadesMultiply)
{
    KeyMapProgram prog;
    VstSample* p = prog.zone(60, 63, 0, 63, true, true);
    VstSample* q = prog.zone(62, 70, 60, 127);
    KeyMapSlotFixture f;
    f.bind(prog.program);
    // Overlap keys 62..63 (ramp, n = 2), velocities 60..63 (ramp, n = 4).
    const KeyMapEntry* cell = f.slot->keyMap(62, 60);
    // Key 62 is the first of two lines, giving 0.5 each, and velocity 60 the first of four, giving
    // 0.75 and 0.25. The products are 0.375 and 0.125, so the two gains needn't add up to 1.
    EXPECT_NEAR(keyMapGain(cell, p), 0.5 * 0.75, 1e-6);
    EXPECT_NEAR(keyMapGain(cell, q), 0.5 * 0.25, 1e-6);
    cell = f.slot->keyMap(62, 61);
    EXPECT_NEAR(keyMapGain(cell, p), 0.5 * 0.5, 1e-6);
    EXPECT_NEAR(keyMapGain(cell, q), 0.5 * 0.5, 1e-6);
    // Outside the overlap the gains are untouched.
    EXPECT_EQ(keyMapGain(f.slot->keyMap(61, 60), p), 1.0f);
}

TEST(KeyMap, ClearEmptiesEveryCellAndKeepsTheProgram)
{
    KeyMapProgram prog;
    prog.zone(0, 127);
    KeyMapSlotFixture f;
    f.bind(prog.program);
    // Kept for its address only, to show that clearing publishes another map instead of emptying
    // this one.
    const VstKeyMap* built = f.slot->getPublishedKeyMap();
    f.slot->clearKeyMap();
    f.slot->beginBlock();
    EXPECT_TRUE(f.slot->isMapEmpty());
    EXPECT_EQ(f.slot->getProgram(), prog.program);
    for (int32_t k = 0; k < 128; ++k)
        for (int32_t v = 0; v < 128; v += 17) EXPECT_TRUE(keyMapZones(f.slot->keyMap(k, v)).empty());
    const VstKeyMap* cleared = f.slot->getPublishedKeyMap();
    EXPECT_NE(cleared, built);
    f.slot->clearKeyMap();
    // Clearing a slot that is already clear publishes nothing new.
    EXPECT_EQ(f.slot->getPublishedKeyMap(), cleared);
}

TEST(KeyMap, RebuildDropsEntriesOfZonesNoLongerThere)
{
    KeyMapProgram big, small;
    for (int32_t i = 0; i < 4; ++i) big.zone(60, 70);
    VstSample* only = small.zone(60, 60);
    KeyMapSlotFixture f;
    // Several rebuilds so a recycled map with long lists is built again.
    for (int32_t round = 0; round < 3; ++round) {
        f.bind(big.program);
        // Run after each bind so that replaced maps become available for the next round.
        f.slot->reclaimKeyMaps();
        EXPECT_EQ(keyMapZones(f.slot->keyMap(65, 0)).size(), 4u);
        f.bind(small.program);
        f.slot->reclaimKeyMaps();
        EXPECT_EQ(keyMapZones(f.slot->keyMap(60, 0)), std::vector<VstSample*> { only });
        // The recycled map had lists of four, and a leftover tail would show up here as a second
        // entry.
        EXPECT_EQ(f.slot->keyMap(60, 0)->next, nullptr);
        EXPECT_TRUE(keyMapZones(f.slot->keyMap(65, 0)).empty());
    }
    f.bind(nullptr);
    // A map built for no program counts as built although its cells have no zones. clearKeyMap is
    // what makes isMapEmpty true.
    EXPECT_FALSE(f.slot->isMapEmpty());
    EXPECT_TRUE(keyMapZones(f.slot->keyMap(60, 0)).empty());
}

// The render side keeps reading the map it took until its next block (its
// block is a guard pass); only then may the main thread free it. While no
// block runs, a rebuild frees what it replaces at once.
TEST(KeyMap, AMapTheRenderSideHoldsIsNotFreed)
{
    KeyMapProgram a, b;
    VstSample* za = a.zone(60, 60);
    b.zone(60, 60);
    KeyMapSlotFixture f;
    f.bind(a.program);
    {
        // Stands for a block in progress, during which a replaced map may still be read.
        VstRenderGuard::Scope block;
        const KeyMapEntry* held = f.slot->keyMap(60, 5);
        for (int32_t i = 0; i < 4; ++i) {
            // The rounds use a, b, a, b, so the newest map at the end belongs to b.
            f.slot->rebuildKeyMap(i & 1 ? b.program : a.program);
            f.slot->reclaimKeyMaps();
        }
        EXPECT_FALSE(f.slot->renderHasNewestMap());
        // Four rebuilds replace four maps: the one being read and the three newer ones that the
        // render side never took.
        EXPECT_EQ(f.slot->countWaitingMaps(), 4u);
        // Still the old map's entry (ASan reports a read of freed memory here).
        EXPECT_EQ(held->zone, za);
        EXPECT_EQ(f.slot->keyMap(60, 5)->zone, za);
    }
    f.slot->beginBlock();
    EXPECT_TRUE(f.slot->renderHasNewestMap());
    EXPECT_NE(f.slot->keyMap(60, 5)->zone, za);
    f.slot->rebuildKeyMap(a.program);
    // With no block running there is no reader to wait for, so nothing is queued.
    EXPECT_EQ(f.slot->countWaitingMaps(), 0u);
    EXPECT_TRUE(f.slot->renderHasNewestMap());
    EXPECT_EQ(f.slot->keyMap(60, 5)->zone, za);
}

namespace {

// The key map cell by cell, the long way: every zone over the cell in tree
// order with gain 1, then every crossfade pair's factor for the cell's line,
// the running factors formed as the fades define them.
struct KeyMapOracle
{
    using Cell = std::vector<std::pair<VstSample*, float>>;

    // Zone ranges are plain integers that may lie outside the table. Clamping keeps the indices
    // within cells.
    static int32_t clamp127(int32_t v) { return std::clamp(v, 0, 127); }

    // Visits sub-programs before the program's own zones, which sets the order of entries in a
    // cell. An inverted range runs the loops zero times and adds nothing.
    void zones(VstSamplerPatch* p)
    {
        for (int32_t i = 0; i < p->getChildCount(); ++i) zones(p->getChild(i));
        for (int32_t i = 0; i < p->getSampleCount(); ++i) {
            VstSample* z = p->getSample(i);
            const int32_t kL = clamp127(z->keyLow), kH = clamp127(z->keyHigh);
            const int32_t vL = clamp127(z->velocityLow), vH = clamp127(z->velocityHigh);
            for (int32_t k = kL; k <= kH; ++k)
                for (int32_t v = vL; v <= vH; ++v) cells[k][v].push_back({ z, 1.0f });
        }
    }
    // Multiplies in double and rounds to float after each fade. Joining the key and velocity
    // factors before rounding could change the last bit, and the comparison is by bits.
    void apply(int32_t k, int32_t v, VstSample* p, VstSample* q, double fp, double fq)
    {
        for (auto& [zone, gain] : cells[k][v]) {
            if (zone == p)
                gain = float(double(gain) * fp);
            else if (zone == q)
                gain = float(double(gain) * fq);
        }
    }
    // The factor pairs of lines a..b, in order.
    static std::vector<std::pair<double, double>> factors(int32_t a, int32_t b, bool peak)
    {
        std::vector<std::pair<double, double>> out;
        const int32_t n = b - a + 1;
        // A ramp. The factors are formed by repeated steps, not as i / n, because the two round
        // differently. Only the last line is tidied, to 0 for a tiny remainder and to at most 1.
        if (!peak) {
            const double c = 1.0 / n;
            double d = 1.0, s = 0.0;
            for (int32_t line = a; line <= b; ++line) {
                d -= c;
                s += c;
                out.push_back(line < b ? std::make_pair(d, s) : std::make_pair(d < 1e-10 ? 0.0 : d, std::min(s, 1.0)));
            }
            return out;
        }
        // Lines from the start to the middle, rounding up: 2 for n = 3 or 4, and 3 for n = 5.
        const int32_t h = (n + 1) / 2;
        const double c = 1.0 / h;
        double d = 1.0, s = 0.0;
        for (int32_t line = a; line <= a + h - 1; ++line) {
            d -= c;
            s += c;
            // The middle line has a wider limit for rounding to 0 than the ends do, and the rising
            // factor isn't capped here.
            out.push_back(line < a + h - 1 ? std::make_pair(d, s) : std::make_pair(d < 1e-5 ? 0.0 : d, s));
        }
        // A single line is already the middle, with factors 0 and 1, and has no way back.
        if (n < 2) return out;
        // An odd count has one middle line, so the return starts moving at once: n = 5 gives P
        // 2/3, 1/3, 0, 1/3, 2/3. An even count starts one step early so that the second middle
        // line repeats the first: n = 4 gives 0.5, 0, 0, 0.5.
        double e = (n & 1) ? 1.0 : 1.0 + c, t = (n & 1) ? 0.0 : -c;
        for (int32_t line = a + h; line <= b; ++line) {
            e -= c;
            t += c;
            // The roles turn round on the way back: the rising value t now belongs to P and the
            // falling e to Q.
            out.push_back(line < b ? std::make_pair(t, e) : std::make_pair(std::min(t, 1.0), e < 1e-10 ? 0.0 : e));
        }
        return out;
    }
    // Applies the fades that zone a asks for to the cells it shares with b. The key fade goes
    // first and the velocity fade second, an order that matters to the rounding. Settings of b
    // aren't consulted, even if b is marked too.
    void pair(VstSample* a, VstSample* b)
    {
        const int32_t kLo = clamp127(std::max(a->keyLow, b->keyLow)), kHi = clamp127(std::min(a->keyHigh, b->keyHigh));
        const int32_t vLo = clamp127(std::max(a->velocityLow, b->velocityLow));
        const int32_t vHi = clamp127(std::min(a->velocityHigh, b->velocityHigh));
        if (kLo > kHi || vLo > vHi) return;
        if (a->hasKeyCrossFade() && a->triggerCondition[0] != 3) {
            // P is the zone with the lower start, and a when both start alike.
            VstSample* p = b->keyLow < a->keyLow ? b : a;
            VstSample* q = p == a ? b : a;
            // A peak needs P to extend past Q on both sides. Sharing either end makes it a ramp.
            const auto f = factors(kLo, kHi, p->keyLow < q->keyLow && q->keyHigh < p->keyHigh);
            for (int32_t k = kLo; k <= kHi; ++k)
                for (int32_t v = vLo; v <= vHi; ++v) apply(k, v, p, q, f[size_t(k - kLo)].first, f[size_t(k - kLo)].second);
        }
        if (a->hasVelocityCrossFade()) {
            // Chosen afresh from the velocity ranges, so the zone that fades out by key may be the
            // one that fades in by velocity.
            VstSample* p = b->velocityLow < a->velocityLow ? b : a;
            VstSample* q = p == a ? b : a;
            const auto f = factors(vLo, vHi, p->velocityLow < q->velocityLow && q->velocityHigh < p->velocityHigh);
            for (int32_t v = vLo; v <= vHi; ++v)
                for (int32_t k = kLo; k <= kHi; ++k) apply(k, v, p, q, f[size_t(v - vLo)].first, f[size_t(v - vLo)].second);
        }
    }
    // Pairs zones within one program node, so a zone in a folder never fades against one outside
    // it.
    void fades(VstSamplerPatch* p)
    {
        for (int32_t i = 0; i < p->getChildCount(); ++i) fades(p->getChild(i));
        const int32_t n = p->getSampleCount();
        std::vector<bool> done(size_t(n), false);
        for (int32_t ai = 0; ai < n; ++ai) {
            VstSample* a = p->getSample(ai);
            if (!(a->state & VstSample::kStateCrossFade)) continue;
            // Set before the inner loop, which keeps a zone from pairing with itself and lets two
            // marked zones meet once. With zones 0 and 2 marked and 1 unmarked, 0 pairs with 1 and
            // 2, then 2 pairs with 1.
            done[size_t(ai)] = true;
            for (int32_t bi = 0; bi < n; ++bi) {
                VstSample* b = p->getSample(bi);
                if (done[size_t(bi)]) continue;
                // A zone with an inverted range fails this against any partner, since its low
                // bound is already above its high one.
                if (std::max(a->keyLow, b->keyLow) <= std::min(a->keyHigh, b->keyHigh)
                    && std::max(a->velocityLow, b->velocityLow) <= std::min(a->velocityHigh, b->velocityHigh))
                    pair(a, b);
            }
        }
    }
    explicit KeyMapOracle(VstSamplerPatch* program)
    {
        // The cells have to be filled first, because a fade only scales entries that are already
        // there.
        zones(program);
        fades(program);
    }
    Cell cells[128][128];
};

} // namespace

// A map stores each run of equal cells once; every cell must still hold what
// the cell-by-cell rules give, to the bit, over layered, overlapping and
// faded zones of random programs.
TEST(KeyMap, EveryCellHoldsWhatTheCellByCellRulesGive)
{
    // A fixed seed repeats the same programs from run to run, so a failing round number can be
    // looked up again. Another standard library may draw different ones from the same seed.
    std::mt19937 random(7);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int32_t round = 0; round < 40; ++round) {
        KeyMapProgram prog;
        VstSamplerPatch* folder = round % 3 == 0 ? prog.program->newFolder() : nullptr;
        const int32_t count = pick(1, 12);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t kL = pick(0, 127), vL = pick(0, 127);
            // The lower limit of -3 produces a few inverted ranges, and the upper ones give wide
            // overlaps.
            const int32_t kH = std::min(127, kL + pick(-3, 60)), vH = std::min(127, vL + pick(-3, 90));
            VstSample* z = prog.zone(kL, kH, vL, vH, pick(0, 2) == 0, pick(0, 2) == 0, i % 4 == 3 ? folder : nullptr);
            if (pick(0, 6) == 0) z->triggerCondition[0] = 3;
        }
        KeyMapSlotFixture f;
        f.bind(prog.program);
        const KeyMapOracle oracle(prog.program);
        int32_t wrong = 0;
        for (int32_t k = 0; k < 128; ++k)
            for (int32_t v = 0; v < 128; ++v) {
                KeyMapOracle::Cell cell;
                // A list ends at a null link, and an empty cell may also be an entry without a
                // zone.
                for (const KeyMapEntry* e = f.slot->keyMap(k, v); e && e->zone; e = e->next) cell.push_back({ e->zone, e->gain });
                const KeyMapOracle::Cell& want = oracle.cells[k][v];
                const bool same = cell.size() == want.size()
                    && std::equal(cell.begin(), cell.end(), want.begin(), [](const auto& x, const auto& y) {
                           // Compares the bytes of the gains, so a difference in the last bit
                           // fails, as would 0 against -0.
                           return x.first == y.first && std::memcmp(&x.second, &y.second, sizeof(float)) == 0;
                       });
                // Reports the first wrong cell of a round and just counts the others, since one
                // mistake can spoil thousands of cells.
                if (!same && wrong++ == 0) ADD_FAILURE() << "round " << round << ": cell " << k << "/" << v;
            }
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
}

// Slots on one program copy the map the first of them built: the copy must
// equal a rebuild cell for cell, with lists of its own that outlive the map it
// was copied from, and a recycled map must take the new lists whole.
TEST(KeyMap, ACopiedMapEqualsARebuildAndOutlivesItsSource)
{
    struct Case
    {
        const char* name;
        void (*fill)(KeyMapProgram&);
    } cases[] = {
        { "one zone", [](KeyMapProgram& p) { p.zone(36, 48); } },
        { "layers and a folder", [](KeyMapProgram& p) {
             // The last step starts at 126 and so asks for key 128, which takes in the clamping at
             // the top of the table.
             for (int32_t k = 0; k < 128; k += 3) {
                 p.zone(k, k + 2, 0, 63);
                 p.zone(k, k + 2, 60, 127);
             }
             p.zone(60, 61, 0, 127, false, false, p.program->newFolder());
             p.zone(70, 65);
         } },
        { "key, peak and velocity fades", [](KeyMapProgram& p) {
             // The first two zones form a ramp over 60..72, the next two a peak over 100..103, and
             // the last two overlap in both key and velocity.
             p.zone(36, 72, 0, 127, true);
             p.zone(60, 84);
             p.zone(90, 120, 0, 127, true);
             p.zone(100, 103);
             p.zone(0, 30, 0, 90, true, true);
             p.zone(10, 40, 40, 127);
         } },
        { "no zones", [](KeyMapProgram&) {} },
    };
    KeyMapProgram other;
    // Six zones on a cell, more than in any of the cases, so a recycled map has longer lists than
    // it needs.
    for (int32_t i = 0; i < 6; ++i) other.zone(50, 80);
    for (const Case& c : cases) {
        KeyMapProgram prog;
        c.fill(prog);
        // Runs each case again with no program, where the copy has to carry over a built map
        // without zones.
        for (VstSamplerPatch* program : { prog.program, static_cast<VstSamplerPatch*>(nullptr) }) {
            KeyMapSlotFixture first, copy, rebuilt;
            // The copy's slot has a spare map with longer lists to recycle.
            copy.bind(other.program);
            first.bind(program);
            copy.slot->copyKeyMap(*first.slot);
            copy.slot->beginBlock();
            // Built directly from the program in a slot of its own, as the reference for the copy.
            rebuilt.bind(program);
            EXPECT_EQ(copy.slot->getProgram(), program) << c.name;
            EXPECT_EQ(keyMapDifference(*copy.slot->getPublishedKeyMap(), *rebuilt.slot->getPublishedKeyMap()), "")
                << c.name << (program ? "" : " (no program)");
            // The first slot moves on twice: its map is kept as the spare, then
            // rebuilt. The copy's lists are its own.
            first.bind(other.program);
            first.bind(nullptr);
            EXPECT_EQ(keyMapDifference(*copy.slot->getPublishedKeyMap(), *rebuilt.slot->getPublishedKeyMap()), "")
                << c.name << " after the source changed";
        }
    }
}

TEST(PlayedZones, EachZoneOnceThenUnloadTheRest)
{
    KeyMapProgram prog;
    VstSample* played = prog.zone(60, 60);
    VstSample* silent = prog.zone(61, 61);
    KeyMapSlotFixture f;
    f.bind(prog.program);
    EXPECT_EQ(f.slot->countPlayedZones(), 0);
    f.slot->addPlayedZone(f.slot->keyMap(60, 1));
    // The same zone reached through another velocity, which must not count twice.
    f.slot->addPlayedZone(f.slot->keyMap(60, 100));
    f.slot->addPlayedZone(f.slot->keyMap(62, 100)); // an empty cell
    f.slot->addPlayedZone(nullptr);
    EXPECT_EQ(f.slot->countPlayedZones(), 1);
    // A rebuild while marks are pending keeps them.
    f.bind(prog.program);
    f.slot->reclaimKeyMaps();
    f.slot->addPlayedZone(f.slot->keyMap(60, 1));
    EXPECT_EQ(f.slot->countPlayedZones(), 1);
    EXPECT_TRUE(f.slot->wasPlayed(played));
    // The return value is the number of zones unloaded, here the one that was never played.
    EXPECT_EQ(f.slot->unloadUnplayedZones(), 1);
    EXPECT_FALSE(played->isUnloadedOnRequest());
    EXPECT_TRUE(silent->isUnloadedOnRequest());
    // Unloading also uses up the marks, so the next round starts from none.
    EXPECT_EQ(f.slot->countPlayedZones(), 0);

    f.slot->clearPlayedZones();
    f.slot->unloadUnplayedZones(); // nothing played: every zone unloaded
    EXPECT_TRUE(played->isUnloadedOnRequest());
}

TEST(PlayedZones, TwoSlotsOnOneProgramKeepOnlyZonesBothPlayed)
{
    KeyMapProgram prog;
    VstSample* both = prog.zone(60, 60);
    VstSample* one = prog.zone(61, 61);
    KeyMapSlotFixture f, g;
    f.bind(prog.program);
    g.bind(prog.program);
    f.slot->addPlayedZone(f.slot->keyMap(60, 1));
    f.slot->addPlayedZone(f.slot->keyMap(61, 1));
    g.slot->addPlayedZone(g.slot->keyMap(60, 1));
    // This slot played both zones and unloads neither. The second call unloads the zone its own
    // slot didn't play, so a zone stays loaded only if both slots played it.
    f.slot->unloadUnplayedZones();
    g.slot->unloadUnplayedZones();
    EXPECT_FALSE(both->isUnloadedOnRequest());
    EXPECT_TRUE(one->isUnloadedOnRequest());
}

TEST(VstSamplerSlots, MidiChannelRowsAndClamp)
{
    VstSamplerSlots slots(nullptr, nullptr, 4);
    for (int32_t c = 0; c < 16; ++c) {
        // Slot c starts on channel c. A row picks the nth slot on a channel, and -1 means there
        // are no more.
        EXPECT_EQ(slots.slotOfMidiChannel(c, 0), c);
        EXPECT_EQ(slots.slotOfMidiChannel(c, 1), -1);
    }
    slots.setSlotMidiChannel(3, 0);
    EXPECT_EQ(slots.slotOfMidiChannel(0, 0), 0);
    // Slot 3 joins slot 0 on channel 0 as the second row and leaves channel 3 without a slot.
    EXPECT_EQ(slots.slotOfMidiChannel(0, 1), 3);
    EXPECT_EQ(slots.slotOfMidiChannel(0, 2), -1);
    EXPECT_EQ(slots.slotOfMidiChannel(3, 0), -1);
    // Values from settings outside 0..15 are clamped, never used as a row.
    slots.setSlotMidiChannel(5, 40);
    EXPECT_EQ(slots.getSlot(5)->getMidiChannel(), 15);
    // Rows follow slot numbers, not the order of joining, so slot 5 comes ahead of slot 15, which
    // was there first.
    EXPECT_EQ(slots.slotOfMidiChannel(15, 0), 5);
    EXPECT_EQ(slots.slotOfMidiChannel(15, 1), 15);
    slots.setSlotMidiChannel(6, -3);
    EXPECT_EQ(slots.getSlot(6)->getMidiChannel(), 0);
    slots.setSlotMidiChannel(16, 2); // no such slot
    for (int32_t s = 0; s < 16; ++s) slots.setSlotMidiChannel(s, 9);
    // The fullest a channel can get: all sixteen slots, one per row.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(slots.slotOfMidiChannel(9, i), i);
}

TEST(VstSamplerSlots, ResamplingQualityMargins)
{
    // Eight voices for seven cases, so each note finds a voice that hasn't been used yet.
    RecordingVoicer engine(8);
    VstSamplerSlots slots(&engine, nullptr, 8);
    EXPECT_EQ(slots.getResamplingQuality(), 1);
    EXPECT_EQ(slots.getInterpolationMargin(), 2);
    struct Case
    {
        int32_t set, quality, margin;
    } cases[] = { { 2, 2, 3 }, { 0, 0, 1 }, { 4, 4, 3 }, { 1, 1, 2 }, { -1, 0, 1 }, { 5, 0, 1 }, { -2, 0, 1 } };
    // The last three values are out of range and fall back to quality 0 with margin 1.
    for (const Case& c : cases) {
        engine.noteOn(0, 60, 100, 0, -1);
        slots.setResamplingQuality(c.set);
        EXPECT_EQ(slots.getResamplingQuality(), c.quality) << c.set;
        EXPECT_EQ(slots.getInterpolationMargin(), c.margin) << c.set;
        // The newest voice comes first, so this checks the note started in this pass and not an
        // earlier one.
        EXPECT_TRUE(engine.active()[0]->released) << c.set; // silenced whatever the value
    }
}

TEST(VstSamplerSlots, InvalidateClearsOneSlotAndIgnoresOthers)
{
    KeyMapProgram prog;
    prog.zone(0, 127);
    VstSamplerSlots slots(nullptr, nullptr, 4);
    slots.getSlot(2)->rebuildKeyMap(prog.program);
    slots.getSlot(3)->rebuildKeyMap(prog.program);
    slots.invalidateSlotKeyMap(2);
    // Numbers just past either end of the sixteen slots have no effect.
    slots.invalidateSlotKeyMap(16);
    slots.invalidateSlotKeyMap(-1);
    // The maps were changed from the main side, and starting a block makes the render side take
    // the newest ones before the cells are read.
    slots.beginBlock();
    EXPECT_TRUE(slots.getSlot(2)->isMapEmpty());
    EXPECT_FALSE(slots.getSlot(3)->isMapEmpty());
    EXPECT_TRUE(keyMapZones(slots.getSlot(2)->keyMap(60, 60)).empty());
    EXPECT_FALSE(keyMapZones(slots.getSlot(3)->keyMap(60, 60)).empty());
}

TEST(SlotVoiceList, PushRemoveAndSpareNodes)
{
    Voice a(nullptr, 0), b(nullptr, 0), c(nullptr, 0);
    // The list has a fixed stock of two nodes, so a third push returns null and leaves the list as
    // it was.
    SlotVoiceList list(2);
    EXPECT_NE(list.pushFront(&a), nullptr);
    SlotVoiceList::Node* nodeB = list.pushFront(&b);
    ASSERT_NE(nodeB, nullptr);
    EXPECT_EQ(nodeB->voice, &b);
    EXPECT_EQ(list.pushFront(&c), nullptr);
    EXPECT_EQ(list.getHead()->voice, &b);
    EXPECT_EQ(list.getTail()->voice, &a);
    // This voice never got a node, so removing it changes nothing.
    list.remove(&c);
    EXPECT_EQ(list.count(), 2);
    list.remove(&a);
    EXPECT_EQ(list.getTail()->voice, &b);
    EXPECT_EQ(list.getTail()->next, nullptr);
    EXPECT_EQ(list.getHead()->prev, nullptr);
    // Works again because removing a gave its node back to the stock.
    EXPECT_NE(list.pushFront(&c), nullptr);
    list.remove(&c);
    list.remove(&b);
    EXPECT_EQ(list.getHead(), nullptr);
    EXPECT_EQ(list.getTail(), nullptr);
    EXPECT_NE(list.pushFront(&a), nullptr);
    // Both nodes are in use again, which shows that none was lost in the removals above.
    EXPECT_NE(list.pushFront(&b), nullptr);
    // A node taken out by itself, from the middle and from either end.
    Voice d(nullptr, 0), e(nullptr, 0);
    SlotVoiceList three(3);
    SlotVoiceList::Node* nd = three.pushFront(&d);
    SlotVoiceList::Node* ne = three.pushFront(&e);
    SlotVoiceList::Node* na = three.pushFront(&a);
    // From the head the order is a, e, d. Taking out e must join a and d in both directions.
    three.unlink(ne);
    EXPECT_EQ(three.getHead()->voice, &a);
    EXPECT_EQ(three.getHead()->next, nd);
    EXPECT_EQ(nd->prev, na);
    three.unlink(na);
    EXPECT_EQ(three.getHead(), nd);
    // The new head may not point back at the node just taken out.
    EXPECT_EQ(nd->prev, nullptr);
    three.unlink(nd);
    EXPECT_EQ(three.getHead(), nullptr);
    EXPECT_EQ(three.getTail(), nullptr);
    EXPECT_EQ(three.pushFront(&b), nd); // the last given back comes first
}
