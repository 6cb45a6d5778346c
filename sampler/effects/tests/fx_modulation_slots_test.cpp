// The slots of the modulation effects: names, defaults and display texts.
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxpitch.h"

#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One slot set to a value, with the text it must then show.
struct FXModSlotRow
{
    int32_t slot;
    const char* name;
    float value; // the default
    const char* display;
};

// One effect with its full slot table. rows describes the untouched effect, while more lists
// values to set afterwards.
struct FXModSlotCase
{
    const char* shortName;
    // A factory rather than an instance, so building the table creates no effect and each case
    // gets a fresh one when its turn comes.
    std::function<std::unique_ptr<FX>()> make;
    std::vector<FXModSlotRow> rows; // every slot not listed is hidden
    // Further values and their displays (name unused).
    std::vector<FXModSlotRow> more;
};

// The id is captured by value because the returned function outlives this call.
std::function<std::unique_ptr<FX>()> fxModSlotsById(int32_t id)
{
    return [id] { return createEffect(id, nullptr, 0, nullptr); };
}

// Constructs the class directly, for cases that name a type instead of an id. The object is held,
// and later deleted, through a pointer to FX.
template <class T>
std::function<std::unique_ptr<FX>()> fxModSlotsOf()
{
    return [] { return std::unique_ptr<FX>(new T); };
}

} // namespace

TEST(FXModulationSlots, EverySlotHasItsNameDefaultAndDisplay)
{
    // These four rows are shared by several effects. Changing a default or text here changes the
    // expectation for each case that lists the row; an effect that differs in one slot spells out
    // its own row instead.
    const FXModSlotRow mix = { 0, "Mix", 0.5f, "50 %" };
    // Rates display as a period at the slow end and a frequency at the fast end: 20.00 s at 0,
    // 1.00 s at 0.5 and 20.00 Hz at 1.
    const FXModSlotRow rate = { 2, "Rate", 0.5f, "1.00 s" };
    const FXModSlotRow depth = { 3, "Depth", 0.5f, "50 %" };
    const FXModSlotRow preDel = { 4, "Pre Del", 0.0f, " 0.0 ms" };
    // Order within more matters where one slot alters another's text: Pitch Shift shows Delay at
    // 1.0 as 1.000 s before Sync is set to 1 and as 8/4 after it. Some displays are not linear in
    // the value: Detune gives 12.5 at 0.5 and 50.0 at 1, the square of the value times 50. The
    // escapes \xA1 and \xA2 are single bytes, which a UTF-8 editor would turn into two if they
    // were typed as characters.
    const std::vector<FXModSlotCase> cases = {
        { "Chorus", fxModSlotsById(20), { mix, rate, depth, preDel },
          { { 4, "", 1.0f, "24.0 ms" }, { 2, "", 1.0f, "20.00 Hz" }, { 2, "", 0.0f, "20.00 s" } } },
        { "Ensemble", fxModSlotsById(23),
          { mix, rate, depth, { 4, "Shimmer", 0.0f, "0 %" }, { 5, "Width", 0.0f, "0 %" } },
          { { 5, "", 1.0f, "100 %" } } },
        { "Flanger", fxModSlotsById(30),
          { mix, rate, { 3, "Depth", 0.5f, "6.00 ms" }, { 4, "Feedback", 0.75f, "75 %" },
            { 5, "Pre Del", 0.5f, "6.00 ms" } },
          { { 3, "", 1.0f, "12.00 ms" }, { 5, "", 0.0f, "0.00 ms" } } },
        { "Quad Chorus", fxModSlotsOf<FX_QuadChorus>(),
          { mix, rate, depth, preDel, { 5, "Tone", 0.0f, "-100 %" }, { 6, "Feedback", 0.0f, "0 %" } },
          { { 5, "", 0.75f, "50 %" } } },
        { "Space Chorus", fxModSlotsOf<FX_SpaceChorus>(), { mix, rate, depth, preDel, { 5, "Crossover", 0.0f, "0 %" } },
          {} },
        { "Pan / Tremolo", fxModSlotsById(50),
          { mix, rate, { 3, "Phase", 0.5f, "180 deg" }, { 4, "Shape", 0.0f, "-100 %" } },
          { { 4, "", 0.25f, "-50 %" }, { 4, "", 1.0f, "100 %" }, { 3, "", 0.0f, "0 deg" } } },
        { "Stereo Width", fxModSlotsById(51),
          { { 0, "Output", 0.5f, "+0.0 dB" }, { 2, "Delay", 0.5f, "2.000 ms" }, { 3, "Width", 0.5f, "100 %" },
            { 4, "Low", 0.0f, "0 %" }, { 5, "Mid", 0.0f, "0 %" }, { 6, "High", 0.0f, "0 %" },
            { 7, "Mode", 0.0f, "Adjust" } },
          { { 7, "", 0.26f, "Swap" }, { 7, "", 0.52f, "Comb" }, { 7, "", 1.0f, "Haas" }, { 0, "", 0.0f, "-12.0 dB" },
            { 0, "", 1.0f, "+12.0 dB" }, { 2, "", 1.0f, "8.000 ms" }, { 4, "", 1.0f, "200 %" } } },
        { "Rotary", fxModSlotsById(55),
          { mix, { 2, "Rate", 0.5f, "Slow" }, { 3, "Dirt", 0.5f, "50 %" }, { 4, "Lo/Hi", 0.0f, "200 Hz" },
            { 5, "Width", 0.0f, "0 deg" }, { 6, "Hi Spd", 0.0f, "-100 %" }, { 7, "Lo Spd", 0.0f, "-100 %" },
            { 8, "Hi Acc", 0.0f, "-100 %" }, { 9, "Lo Acc", 0.0f, "0 %" }, { 10, "Tone", 0.0f, "200 Hz" } },
          { { 2, "", 0.0f, "Stop" }, { 2, "", 1.0f, "Fast" }, { 4, "", 1.0f, "2600 Hz" }, { 6, "", 0.5f, "+0 %" },
            { 5, "", 1.0f, "180 deg" }, { 8, "", 1.0f, "+100 %" } } },
        { "Phaser", fxModSlotsById(40),
          { mix, rate, depth, { 4, "Feedback", 0.0f, "0 %" }, { 5, "Stereo", 0.5f, "180\xA1" },
            { 6, "Center", 0.5f, "50 %" } },
          { { 5, "", 0.25f, "90\xA1" } } },
        { "Deep Phaser", fxModSlotsOf<FX_DeepPhaser>(),
          { mix, rate, depth, { 4, "Feedback", 0.0f, "0 %" }, { 5, "Center", 0.5f, "50 %" },
            { 6, "Env Mod", 0.5f, "0 %" }, { 7, "Env Rate", 0.0f, "0 %" } },
          { { 6, "", 0.0f, "-100 %" } } },
        { "Modulate L->R", fxModSlotsById(110),
          { mix, { 2, "Mode", 0.5f, "Env Mod" }, { 3, "Smooth", 0.5f, "50 %" }, { 4, "Drive", 0.5f, "+0.0 dB" },
            { 5, "Thru", 0.5f, "Stereo" } },
          { { 2, "", 0.0f, "Ring Mod" }, { 2, "", 0.6f, "Env Duck" }, { 2, "", 1.0f, "Vocoder" }, { 4, "", 0.0f, "-20.0 dB" },
            { 4, "", 1.0f, "+20.0 dB" }, { 5, "", 0.0f, "Left" }, { 5, "", 1.0f, "Right" } } },
        { "Detune", fxModSlotsOf<FX_Detune>(),
          { mix, { 2, "Detune", 0.5f, "12.5 \xA2" }, { 3, "Latency", 0.5f, "  22 ms" } },
          { { 2, "", 1.0f, "50.0 \xA2" }, { 2, "", 0.0f, " 0.0 \xA2" }, { 3, "", 0.0f, "   5 ms" },
            { 3, "", 1.0f, "  40 ms" } } },
        { "Pitch Shift", fxModSlotsOf<FX_Pitch>(),
          { mix, { 1, "Sync", 0.0f, "OFF" }, { 2, "Left", 0.5f, "0.00" }, { 3, "Right", 0.5f, "0.00" },
            { 4, "Latency", 0.0f, "   5 ms" }, { 5, "Delay", 0.0f, "0.000 s" }, { 6, "Feedback", 0.0f, "0 %" },
            { 7, "Routing:", 0.0f, "L>L, L>R" } },
          { { 7, "", 0.25f, "L>L, R>R" }, { 7, "", 0.5f, "No Delay" }, { 7, "", 0.7f, "R>L, L>R" },
            { 7, "", 1.0f, "R>L, R>R" }, { 2, "", 1.0f, "12.00" }, { 3, "", 0.0f, "-12.00" }, { 5, "", 1.0f, "1.000 s" },
            // Synchronised: the note of 1 - value.
            { 1, "", 1.0f, "ON" }, { 5, "", 0.5f, "1/4" }, { 5, "", 1.0f, "8/4" } } },
    };
    // The trace puts the effect's name into any failure message, since all cases share the same
    // check.
    for (const FXModSlotCase& c : cases) {
        SCOPED_TRACE(c.shortName);
        std::unique_ptr<FX> fx = c.make();
        // A null effect ends the whole test here, so the cases after it do not run; going on would
        // dereference null below.
        ASSERT_NE(fx, nullptr);
        std::vector<FXSlotExpect> rows;
        for (const FXModSlotRow& row : c.rows)
            rows.push_back({ row.slot, row.name, row.value, row.display, -1 });
        std::vector<FXSlotShown> more;
        // The name is dropped here, which is why the further rows can leave it blank.
        for (const FXModSlotRow& row : c.more)
            more.push_back({ row.slot, row.value, row.display });
        // rows and more go in separately because the defaults have to be checked before any
        // further value is set.
        fxExpectSlotTable(*fx, c.shortName, rows, more, false);
    }
}

// Covers what the display table cannot: values held in slots without a row, and the kinds of the
// slots, which no text reveals.
TEST(FXModulationSlots, HiddenSlotsKeepTheirDefaults)
{
    // Modulate L/R holds 0.5 in two slots nothing reads.
    std::unique_ptr<FX> modulate = createEffect(110, nullptr, 0, nullptr);
    // 0.5 is exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(modulate->getParameter(6), 0.5f);
    EXPECT_EQ(modulate->getParameter(7), 0.5f);
    // The pitch shifter starts like the detuner: Latency, Delay, Feedback and
    // Routing at 0, the kinds of the detuner's slots.
    FX_Pitch pitch;
    FX_Detune detune;
    // The kinds must agree even where the names differ: slot 3 is Right in the pitch shifter and
    // Latency in the detuner. The loop runs over all slots, including the ones neither effect
    // displays.
    for (int32_t slot = 0; slot < kFXNumParams; ++slot)
        EXPECT_EQ(pitch.getKind(slot), detune.getKind(slot)) << slot;
    // Routings count from 1: the default slot value of 0 reads back as 1, the choice displayed as
    // L>L, L>R.
    EXPECT_EQ(pitch.getRouting(), 1);
}
