/*
 * Checks the wrapper in two ways: over a probe that logs every call it receives, and over the
 * factory's real effects. The probe's log shows the order of rate, tempo, parameter and process
 * calls, and its fixed gains of 2 on the left and 3 on the right show which frames were processed.
 * The factory tests compare the wrapper's names, texts, values and sound with those of the bare
 * effect. A probe belongs to its wrapper, so the raw pointer a test keeps is good only until the
 * last reference goes.
 */
#include "fxwrappertesthelpers.h"
#include "sampler/effects/fx.h"
#include "sampler/effects/vsrandom.h"
#include "sampler/voicedata/fxwrapper.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One stereo block. The pair points into the two vectors, so it stays right when a block is moved,
// as a moved vector keeps its buffer; a copy's pair would still point at the source's samples.
struct FXWrapperBlock
{
    explicit FXWrapperBlock(int32_t n, float l = 1.0f, float r = 1.0f) : left(size_t(n), l), right(size_t(n), r)
    {
        pair[0] = left.data();
        pair[1] = right.data();
    }
    std::vector<float> left, right;
    float* pair[2];
};

// Noise on both sides, the same for every call with the same seed.
FXWrapperBlock fxWrapperNoise(int32_t n, uint64_t seed)
{
    FXWrapperBlock b(n, 0.0f, 0.0f);
    // Left and right take turns drawing from one generator, so the sides differ while the seed
    // fixes both.
    VsRandom random(seed);
    for (int32_t i = 0; i < n; ++i) {
        b.left[size_t(i)] = 0.5f * random.bipolar();
        b.right[size_t(i)] = 0.5f * random.bipolar();
    }
    return b;
}

// Gives back the creator's single reference at the end of the scope, also when an ASSERT returns
// early. Null is allowed, so a test can wrap the creator's answer first and check it afterwards.
// Copying one would release the same reference twice.
struct FXWrapperOwned
{
    explicit FXWrapperOwned(FXWrapper* w) : wrapper(w) {}
    ~FXWrapperOwned()
    {
        if (wrapper)
            wrapper->release();
    }
    FXWrapper* operator->() const { return wrapper; }
    FXWrapper& operator*() const { return *wrapper; }
    FXWrapper* wrapper;
};

// Finds the ids by asking the factory for each one and keeping those that write a name. The name
// is emptied before each call; otherwise an id without an effect would keep the name of the id
// before it and be counted.
std::vector<int32_t> fxWrapperFactoryIds()
{
    std::vector<int32_t> ids;
    char name[100];
    for (int32_t id = 0; id <= 110; ++id)
        if (name[0] = 0, createEffect(id, name, sizeof name, nullptr), name[0] != 0)
            ids.push_back(id);
    return ids;
}

} // namespace

TEST(FXWrapper, ShowsOnlyNamedSlotsInSlotOrder)
{
    FXWrapperProbe* probe;
    FXWrapperOwned w(fxWrapperOverProbe(probe));
    ASSERT_EQ(w->getNumParameters(), 4);
    // The parameter index counts visible slots only: index 2 is slot 3 because slot 2 has no name,
    // and index 3 is slot 7.
    const int32_t slots[] = { 0, 1, 3, 7 };
    const char* names[] = { "Mix", "Sync", "Gain", "Tone" };
    char text[VsEffect::kTextSize];
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w->slotOf(i), slots[i]);
        w->getParameterName(i, text);
        EXPECT_STREQ(text, names[i]) << i;
    }
    // Outside the visible count: empty texts, value 0, no slot touched.
    for (int32_t i : { -1, 4, 12 }) {
        // Filled beforehand so that a call that leaves the buffer alone fails: the wrapper has to
        // write the empty text itself.
        std::strcpy(text, "stale");
        w->getParameterName(i, text);
        EXPECT_STREQ(text, "") << i;
        std::strcpy(text, "stale");
        w->getParameterDisplay(i, text);
        EXPECT_STREQ(text, "") << i;
        EXPECT_EQ(w->getParameter(i), 0.0f);
        w->setParameter(i, 0.9f);
    }
    // No slot of the probe's table defaults to 0.9, so finding it means an outside index got
    // through. Index 4, for example, would land in the hidden slot 4 if it were used unmapped.
    for (int32_t slot = 0; slot < 12; ++slot)
        EXPECT_NE(probe->getParameter(slot), 0.9f) << slot;
}

TEST(FXWrapper, ParameterIMeansTheEffectsMappedSlot)
{
    FXWrapperProbe* probe;
    FXWrapperOwned w(fxWrapperOverProbe(probe));
    EXPECT_FLOAT_EQ(w->getParameter(2), 0.5f); // slot 3's default
    EXPECT_FLOAT_EQ(w->getParameter(3), 0.25f); // slot 7's default

    w->setParameter(2, 0.75f);
    w->setParameter(3, 0.125f);
    // Stored at once, so the editor and presets read it back...
    EXPECT_EQ(probe->getParameter(3), 0.75f);
    EXPECT_EQ(probe->getParameter(7), 0.125f);
    EXPECT_EQ(w->getParameter(2), 0.75f);
    // Slot 2 shares its number with the wrapper's parameter 2, so its untouched 0 shows that the
    // index went through the map.
    EXPECT_EQ(probe->getParameter(2), 0.0f);
    // ...and the effect updates from it at the start of the next block.
    EXPECT_EQ(probe->count('s'), 0);
    // The probe logs 's' only when its own setParameter runs, so the count of 0 above means the
    // values were stored without that call. The block makes the calls.
    FXWrapperBlock b(8);
    w->process(b.pair, 8, 120.0, 0.0);
    ASSERT_EQ(probe->count('s'), 2);
    // Both updates come ahead of the 'p' event, so this block already plays with the new values.
    // No 't' stands between them, because 120 is the tempo the wrapper starts with.
    EXPECT_EQ(probe->events[0].what, 's');
    EXPECT_EQ(probe->events[0].a, 3.0);
    EXPECT_EQ(probe->events[0].b, 0.75);
    EXPECT_EQ(probe->events[1].a, 7.0);
    EXPECT_EQ(probe->events[2].what, 'p');
}

TEST(FXWrapper, DisplaysTheMappedSlotsText)
{
    FXWrapperProbe* probe;
    FXWrapperOwned w(fxWrapperOverProbe(probe));
    // The index is the wrapper's, not the slot. A switch at exactly 0.5 still reads OFF, while 0.5
    // on the gain is its 0 dB middle.
    struct Case
    {
        int32_t index;
        float value;
        const char* shown;
    } cases[] = {
        { 0, 0.25f, "25 %" }, // Mix
        { 1, 0.7f, "ON" },    // Sync
        { 1, 0.5f, "OFF" },
        { 2, 0.5f, "0.0 dB" }, // Gain, slot 3
        { 2, 1.0f, "18.0 dB" },
        { 3, 0.4f, "40 %" }, // hidden kind with its own name: percent
    };
    char text[VsEffect::kTextSize];
    for (const Case& c : cases) {
        // No block runs before the text is read, so the display has to follow the stored value at
        // once.
        w->setParameter(c.index, c.value);
        w->getParameterDisplay(c.index, text);
        EXPECT_STREQ(text, c.shown) << c.index << " " << c.value;
    }
}

// Every effect of the factory, wrapped by the registry's creator, shows
// exactly its named slots, with the effect's own names and texts.
TEST(FXWrapper, EveryFactoryEffectShowsItsNamedSlots)
{
    std::vector<int32_t> ids = fxWrapperFactoryIds();
    // The number of effects the factory offers for ids 0 to 110; adding or removing one means
    // changing it here and in the render test.
    ASSERT_EQ(ids.size(), 28u);
    for (int32_t id : ids) {
        VsEffectRegistryEntry entry;
        entry.factoryId = id;
        FXWrapperOwned w(static_cast<FXWrapper*>(createEffectWrapper(entry)));
        ASSERT_NE(w.wrapper, nullptr) << id;
        FX& fx = w->getEffect();
        char own[100], shown[VsEffect::kTextSize];
        int32_t visible = 0;
        // Walks the effect's own slots and counts the named ones; that count is the index the
        // wrapper must use for the slot. Unnamed slots are skipped without advancing it.
        for (int32_t slot = 0; slot < 12; ++slot) {
            fx.getParameterName(slot, own, sizeof own);
            if (own[0] == 0)
                continue;
            ASSERT_LT(visible, w->getNumParameters()) << id;
            EXPECT_EQ(w->slotOf(visible), slot) << id;
            w->getParameterName(visible, shown);
            EXPECT_STREQ(shown, own) << id << " slot " << slot;
            fx.getParameterDisplay(slot, own, sizeof own);
            w->getParameterDisplay(visible, shown);
            EXPECT_STREQ(shown, own) << id << " slot " << slot;
            EXPECT_EQ(w->getParameter(visible), fx.getParameter(slot));
            ++visible;
        }
        // Catches parameters the wrapper shows beyond the effect's named slots, which the loop
        // never visits.
        EXPECT_EQ(w->getNumParameters(), visible) << id;
        EXPECT_GT(visible, 0) << id;
    }
}

TEST(FXWrapper, CreatorAnswersNoneForIdsWithoutAnEffect)
{
    for (int32_t id : { -1, 0, 2, 14, 109, 111, 1000 }) {
        VsEffectRegistryEntry entry;
        entry.factoryId = id;
        EXPECT_EQ(createEffectWrapper(entry), nullptr) << id;
    }
}

TEST(FXWrapper, RegistryCreatesWrappedEffectsByName)
{
    VsEffectRegistry registry;
    ASSERT_TRUE(registry.registerEffect("Wah Pedal", createEffectWrapper, 71, 2));
    // Registering succeeds even though id 3 has no effect; the failure shows only on creation, as
    // a null answer.
    ASSERT_TRUE(registry.registerEffect("Nothing", createEffectWrapper, 3, 0));
    VsEffect* e = registry.createEffectByName("Wah Pedal");
    ASSERT_NE(e, nullptr);
    char text[100];
    // Index -1 asks the effect for its own name instead of a parameter's.
    static_cast<FXWrapper*>(e)->getEffect().getParameterName(-1, text, sizeof text);
    EXPECT_STREQ(text, "Wah Pedal");
    EXPECT_STREQ(e->getName(), "Wah Pedal");
    e->release();
    EXPECT_EQ(registry.createEffectByName("Nothing"), nullptr);
}

TEST(FXWrapper, SampleRateThenTempoReachTheEffect)
{
    FXWrapperProbe* probe;
    FXWrapperOwned w(fxWrapperOverProbe(probe));
    w->setSampleRate(48000.0f, 256);
    EXPECT_EQ(w->getSampleRate(), 48000.0f);
    EXPECT_EQ(w->getBlockSize(), 256);
    ASSERT_EQ(probe->size, 2);
    EXPECT_EQ(probe->events[0].what, 'r');
    EXPECT_EQ(probe->events[0].a, 48000.0);
    // The tempo follows the rate because beats per sample depend on it: 120 / (60 * 48000) is
    // about 0.0000417. The expected value is rounded to float since setTempo takes floats.
    EXPECT_EQ(probe->events[1].what, 't');
    EXPECT_EQ(probe->events[1].a, 120.0);
    EXPECT_EQ(float(probe->events[1].b), float(120.0 / (60.0 * 48000.0)));
}

TEST(FXWrapper, ATempoChangeReachesTheEffectOnceBeforeTheNextBlock)
{
    FXWrapperProbe* probe;
    FXWrapperOwned w(fxWrapperOverProbe(probe));
    w->setSampleRate(44100.0f, 64);
    // Drops the rate and tempo events of the setup, so the log starts with the first block.
    probe->forget();
    FXWrapperBlock b(16);
    w->process(b.pair, 16, 120.0, 0.0); // the tempo it already has
    w->process(b.pair, 16, 93.5, 0.0);
    w->process(b.pair, 16, 93.5, 0.0);
    // The first block brings the known 120 and gives only 'p'; the second changes to 93.5, giving
    // 't' and then 'p'; the third repeats 93.5 and gives 'p' alone.
    const char order[] = "ptpp";
    ASSERT_EQ(probe->size, 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(probe->events[i].what, order[i]) << i;
    EXPECT_EQ(probe->events[1].a, 93.5);
    EXPECT_EQ(float(probe->events[1].b), float(93.5 / (60.0 * 44100.0)));
    EXPECT_EQ(w->getTempo(), 93.5);

    // A host without a tempo (0, negative, not a number) keeps the last one.
    probe->forget();
    // Infinity is refused as well.
    for (double none : { 0.0, -10.0, std::nan(""), double(INFINITY) })
        w->process(b.pair, 16, none, 0.0);
    EXPECT_EQ(probe->count('t'), 0);
    EXPECT_EQ(w->getTempo(), 93.5);
}

TEST(FXWrapper, ProcessPassesPositionFramesAndOneContext)
{
    FXWrapperProbe* probe;
    FXWrapperOwned w(fxWrapperOverProbe(probe));
    w->setSampleRate(44100.0f, 64);
    probe->forget();
    FXWrapperBlock b(10, 1.0f, 1.0f);
    // Ten frames turn the ones into 2 on the left and 3 on the right. The second call covers
    // frames 0 to 6 only and makes them 4 and 9, so frames 7 to 9 keep 2 and 3.
    w->process(b.pair, 10, 120.0, 12.5);
    w->process(b.pair, 7, 120.0, 13.25);
    ASSERT_EQ(probe->size, 2);
    EXPECT_EQ(probe->events[0].a, 12.5);
    EXPECT_EQ(probe->events[0].frames, 10);
    EXPECT_EQ(probe->events[1].a, 13.25);
    EXPECT_EQ(probe->events[1].frames, 7);
    EXPECT_NE(probe->events[0].context, nullptr);
    EXPECT_EQ(probe->events[0].context, probe->events[1].context);
    // In place, on both channels, only the frames asked for.
    EXPECT_EQ(b.left[0], 4.0f);
    EXPECT_EQ(b.right[6], 9.0f);
    EXPECT_EQ(b.left[7], 2.0f);
    EXPECT_EQ(b.right[9], 3.0f);
    // Nothing to process: the effect is not called.
    w->process(b.pair, 0, 120.0, 0.0);
    // Missing channels must be caught even when the frame count is not 0.
    float* none[2] = { nullptr, nullptr };
    w->process(none, 16, 120.0, 0.0);
    EXPECT_EQ(probe->count('p'), 2);
}

// The synchronised wah through the wrapper sounds exactly as the wah driven
// directly with the tempo and position the wrapper is given, and both
// matter to the sound.
TEST(FXWrapper, SynchronisedWahFollowsTempoAndSongPosition)
{
    const float rate = 48000.0f;
    const int32_t block = 256, blocks = 12;
    // Plays 12 blocks of 256 frames and moves the position on as a host would: at 90 bpm each
    // block advances 256 * 90 / (60 * 48000) = 0.008 beats.
    auto viaWrapper = [&](double tempo, double start) {
        VsEffectRegistryEntry entry;
        entry.factoryId = 71;
        FXWrapperOwned w(static_cast<FXWrapper*>(createEffectWrapper(entry)));
        w->setParameter(fxWrapperFind(*w, "Sync"), 1.0f);
        w->setParameter(fxWrapperFind(*w, "Mode"), 1.0f);
        w->setParameter(fxWrapperFind(*w, "Depth"), 1.0f);
        w->setSampleRate(rate, block);
        FXWrapperBlock s = fxWrapperNoise(block * blocks, 7);
        for (int32_t k = 0; k < blocks; ++k) {
            float* pair[2] = { s.left.data() + k * block, s.right.data() + k * block };
            w->process(pair, block, tempo, start + k * block * tempo / (60.0 * rate));
        }
        return s;
    };
    auto direct = [&](double tempo, double start) {
        std::unique_ptr<FX> fx = createEffect(71, nullptr, 0, nullptr);
        // This second effect never plays; its wrapper only turns parameter names into slots for
        // the bare one.
        FXWrapperOwned names(new FXWrapper(createEffect(71, nullptr, 0, nullptr)));
        fx->setParameter(names->slotOf(fxWrapperFind(*names, "Sync")), 1.0f);
        fx->setParameter(names->slotOf(fxWrapperFind(*names, "Mode")), 1.0f);
        fx->setParameter(names->slotOf(fxWrapperFind(*names, "Depth")), 1.0f);
        fx->setSampleRate(rate);
        fx->setTempo(float(tempo), float(tempo / (60.0 * rate)));
        // Kept outside the loop so that every block gets the same context address, as it does from
        // the wrapper.
        uint8_t state = 0;
        FXWrapperBlock s = fxWrapperNoise(block * blocks, 7);
        for (int32_t k = 0; k < blocks; ++k) {
            float* pair[2] = { s.left.data() + k * block, s.right.data() + k * block };
            fx->process(pair, block, start + k * block * tempo / (60.0 * rate), &state);
        }
        return s;
    };
    // Compares bits, so even a zero of the other sign counts as a difference.
    auto same = [](const FXWrapperBlock& a, const FXWrapperBlock& b) {
        return std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)) == 0 &&
               std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)) == 0;
    };
    FXWrapperBlock base = viaWrapper(90.0, 3.0);
    EXPECT_TRUE(same(base, direct(90.0, 3.0)));
    EXPECT_TRUE(same(viaWrapper(140.0, 0.4), direct(140.0, 0.4)));
    // One input changes at a time from here: first the position by 0.4 beats, then the tempo.
    // Without these a wah that ignored both would pass the comparisons above.
    EXPECT_FALSE(same(base, viaWrapper(90.0, 3.4)));
    EXPECT_FALSE(same(base, viaWrapper(150.0, 3.0)));
    EXPECT_FALSE(same(base, fxWrapperNoise(block * blocks, 7))); // it did filter
}

TEST(FXWrapper, ReleasingTheLastReferenceDeletesTheEffect)
{
    // Counted from here, so probes alive elsewhere don't matter. The wrapper starts with one
    // reference and addRef makes two; the first release leaves the probe alive and the second
    // deletes it. After that only the static counter may be read.
    int32_t before = FXWrapperProbe::alive;
    FXWrapperProbe* probe;
    FXWrapper* w = fxWrapperOverProbe(probe);
    w->addRef();
    EXPECT_EQ(FXWrapperProbe::alive, before + 1);
    w->release();
    EXPECT_EQ(FXWrapperProbe::alive, before + 1);
    w->release();
    EXPECT_EQ(FXWrapperProbe::alive, before);
}

// In a bank: an effect placed in a slot gets the bank's rate and then the
// tempo, and the bank's blocks arrive with the host's tempo and position.
TEST(FXWrapper, InABankTheSlotsRateTempoAndPositionArrive)
{
    FXWrapperProbe* probe;
    FXWrapper* w = fxWrapperOverProbe(probe);
    VsEffectSlots bank(4, 0);
    // Set before the effect is placed, so the rate can reach it only if the bank passes it on.
    bank.setSampleRate(96000.0f, 128);
    bank.setEffect(2, w); // the bank takes the reference
    w->setActive(true);
    FXWrapperBlock in(32), out(32, 0.0f, 0.0f);
    bank.processSlot(2, in.pair, out.pair, 32, 100.0, 8.0);
    // Searched for at any place in the log, as the number of events before the block is left open;
    // only the last two have fixed places.
    bool sawRate = false;
    for (int32_t i = 0; i < probe->size; ++i)
        sawRate |= probe->events[i].what == 'r' && probe->events[i].a == 96000.0;
    EXPECT_TRUE(sawRate);
    const FXWrapperProbe::Event& tempo = probe->events[probe->size - 2];
    const FXWrapperProbe::Event& block = probe->events[probe->size - 1];
    EXPECT_EQ(tempo.what, 't');
    EXPECT_EQ(tempo.a, 100.0);
    EXPECT_EQ(float(tempo.b), float(100.0 / (60.0 * 96000.0)));
    EXPECT_EQ(block.what, 'p');
    EXPECT_EQ(block.a, 8.0);
    // The input was all ones and the output zeros, so 2 and 3 show that the probe's result was
    // written to the separate output buffers.
    EXPECT_EQ(out.left[0], 2.0f);
    EXPECT_EQ(out.right[31], 3.0f);
}
