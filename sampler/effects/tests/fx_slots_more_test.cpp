// Names, kinds, defaults and display texts of the filter, dynamics and
// distortion effects.
#include "sampler/effects/fx.h"

#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a slot must report on a newly made effect.
struct FXSlotsMoreRow
{
    int32_t slot;
    // Written in the table as a plain number and compared as int32_t. Slots left out of the table
    // must report kind 0.
    FXParamKind kind;
    const char* name;
    // Compared for exact equality, so it has to be the very float the effect starts with.
    float value; // the default
    const char* display;
};

// A value to set and the text it must then give. The name is not looked at again.
struct FXSlotsMoreValue
{
    int32_t slot;
    float value;
    const char* display;
};

struct FXSlotsMoreCase
{
    int32_t id;
    const char* shortName;
    std::vector<FXSlotsMoreRow> rows; // every slot not listed is hidden
    // Applied in order to one effect, and each value stays set. An entry that turns Sync on
    // changes how the later Rate entries read, so the ones in Hz have to come before it.
    std::vector<FXSlotsMoreValue> more;
};

} // namespace

TEST(FXSlotsMore, EverySlotOfTheFilterDynamicsAndDistortionEffectsHasItsNameDefaultAndDisplay)
{
    // Many of the texts can be checked from the ends of their ranges. Rate goes from 0.05 to 20 Hz
    // in equal ratios, so 0.5 shows sqrt(0.05 * 20) = 1.00 Hz. The Shelf EQ gains are linear from
    // -12 to +12 dB, so 0.25 shows -6.0 dB. The compressor's 5.8 : 1 at 0.5 fits 1 + 19 * 0.25 =
    // 5.75. Padding spaces and plus signs count, since the whole text is compared.
    const std::vector<FXSlotsMoreCase> cases = {
        { 71, "Wah Pedal",
          { { 0, 1, "Mix", 0.5f, "50 %" }, { 1, 2, "Sync", 0.0f, "OFF" }, { 2, 3, "Rate", 0.5f, "1.00 Hz" },
            { 3, 4, "Depth", 0.5f, "   0 %" }, { 4, 0, "Pedal", 0.0f, "0 %" }, { 5, 0, "Mode", 0.0f, "Auto Wah" },
            { 6, 0, "Reso", 0.0f, "0 %" }, { 7, 0, "Tracking", 0.0f, "-100 %" } },
          { { 5, 1.0f, "Mod Wah" }, { 5, 0.5f, "Pedal Wah" }, { 5, 0.34f, "Auto Wah" }, { 2, 1.0f, "20.00 Hz" },
            { 2, 0.0f, "0.05 Hz" }, { 3, 1.0f, " 100 %" }, { 7, 0.75f, "  50 %" },
            // Synchronised: the note of the value itself.
            { 1, 0.5f, "OFF" }, { 1, 1.0f, "ON" }, { 2, 0.5f, "1/4" }, { 2, 1.0f, "1/64" }, { 2, 0.0f, "8/4" } } },
        { 72, "TalkBox",
          { { 0, 1, "Mix", 0.5f, "50 %" }, { 1, 2, "Sync", 0.0f, "OFF" }, { 2, 3, "Rate", 0.5f, "1.00 Hz" },
            { 3, 4, "Depth", 0.5f, "+0 %" }, { 4, 0, "Vowel", 0.0f, "OO" }, { 5, 0, "Env Mod", 0.0f, "-100 %" },
            { 6, 0, "Env Att", 0.0f, "0 %" }, { 7, 0, "Env Rel", 0.0f, "0 %" } },
          { { 4, 1.0f, "OH" }, { 4, 0.5f, "EH" }, { 4, 0.12f, "OU" }, { 4, 0.85f, "UH" }, { 3, 1.0f, "+100 %" },
            { 1, 1.0f, "ON" }, { 2, 0.75f, "1/8T" } } },
        { 80, "Shelf EQ",
          { { 0, 1, "Output", 0.5f, "+0.0 dB" }, { 2, 3, "Bass", 0.5f, "+0.0 dB" }, { 3, 4, "Treble", 0.5f, "+0.0 dB" } },
          { { 0, 1.0f, "+12.0 dB" }, { 2, 0.0f, "-12.0 dB" }, { 3, 0.25f, "-6.0 dB" } } },
        { 81, "Parametric EQ",
          { { 0, 1, "Output", 0.5f, "+0.0 dB" }, { 2, 3, "Gain 1", 0.5f, "+0.0 dB" }, { 3, 4, "Freq 1", 0.5f, "707 Hz" },
            { 4, 0, "Width 1", 0.0f, "0.25 oct" }, { 5, 0, "Gain 2", 0.0f, "-20.0 dB" }, { 6, 0, "Freq 2", 0.0f, "31 Hz" },
            { 7, 0, "Width 2", 0.0f, "0.25 oct" } },
          { { 3, 1.0f, "16.00 kHz" }, { 4, 1.0f, "2.00 oct" }, { 0, 1.0f, "+20.0 dB" }, { 6, 0.6f, "1.32 kHz" } } },
        { 85, "Enhancer",
          { { 0, 1, "Hi Depth", 0.5f, "+9.0 dB" }, { 2, 3, "Hi Tune", 0.5f, "7 kHz" }, { 3, 4, "Lo Depth", 0.5f, "+9.0 dB" },
            { 4, 0, "Lo Tune", 0.0f, "40 Hz" } },
          { { 4, 1.0f, "120 Hz" }, { 2, 1.0f, "12 kHz" }, { 0, 0.0f, "+0.0 dB" } } },
        { 90, "Limiter",
          { { 0, 1, "Output", 0.5f, "+0.0 dB" }, { 2, 3, "Drive", 0.5f, "+15.0 dB" }, { 3, 4, "Attack", 0.5f, "50 %" },
            { 4, 0, "Release", 0.0f, "0 %" } },
          { { 2, 1.0f, "+30.0 dB" }, { 0, 0.0f, "-20.0 dB" } } },
        { 91, "Compressor",
          { { 0, 1, "Output", 0.5f, "+0.0 dB" }, { 2, 3, "Thresh", 0.5f, "-10.0 dB" }, { 3, 4, "Ratio", 0.5f, "5.8 : 1" },
            { 4, 0, "Attack", 0.0f, "0 %" }, { 5, 0, "Release", 0.0f, "0 %" } },
          { { 3, 1.0f, "20.0 : 1" }, { 3, 0.0f, "1.0 : 1" }, { 2, 1.0f, "+10.0 dB" } } },
        { 92, "Multiband Comp",
          { { 0, 1, "Output", 0.5f, "+0.0 dB" }, { 2, 3, "Drive", 0.5f, "+15.0 dB" }, { 3, 4, "Lo/Hi", 0.5f, "50 : 50" },
            { 4, 0, "Mid", 0.0f, "0 %" }, { 5, 0, "Attack", 0.0f, "0 %" }, { 6, 0, "Release", 0.0f, "0 %" } },
          { { 3, 0.0f, "100 : 0" }, { 3, 1.0f, "0 : 100" } } },
        { 95, "Gate",
          { { 0, 1, "Output", 0.5f, "+0.0 dB" }, { 2, 3, "Thresh", 0.5f, "-20.0 dB" }, { 3, 4, "Range", 0.5f, "50 %" },
            { 4, 0, "Attack", 0.0f, "0 %" }, { 5, 0, "Release", 0.0f, "0 %" } },
          { { 2, 0.0f, "-40.0 dB" } } },
        { 100, "Distortion",
          { { 0, 1, "Mix", 0.5f, "50 %" }, { 2, 4, "Drive", 0.5f, "50 %" }, { 3, 4, "Bias", 0.5f, "+0 %" },
            { 4, 4, "Out", 0.0f, "0 %" }, { 5, 0, "Tone", 0.0f, "-100 %" } },
          { { 5, 1.0f, "+100 %" }, { 3, 0.25f, "-50 %" } } },
        { 101, "Overdrive",
          { { 0, 1, "Mix", 0.5f, "50 %" }, { 2, 4, "Drive", 0.5f, "50 %" }, { 3, 4, "Bias", 0.5f, "+0 %" },
            { 4, 4, "Out", 0.0f, "0 %" } },
          { { 3, 1.0f, "+100 %" } } },
        { 102, "Bit Reduction",
          { { 0, 1, "Mix", 0.5f, "50 %" }, { 2, 3, "Rate", 0.5f, "9450 Hz" }, { 3, 4, "Depth", 0.5f, "11 bit" },
            { 4, 0, "Slew Rate", 0.0f, "5.000 ms" }, { 5, 0, "Mode", 0.0f, "Linear" } },
          { { 5, 1.0f, "Compand" }, { 4, 1.0f, "0.050 ms" }, { 3, 1.0f, "6 bit" }, { 3, 0.0f, "16 bit" },
            // 1.5 x 44100 / (trunc(44100 / 49000) + 1).
            { 2, 1.0f, "66150 Hz" } } },
        { 103, "Amp Simulator",
          { { 0, 1, "Mix", 0.5f, "50 %" }, { 2, 4, "Model", 0.5f, "4x12" }, { 3, 4, "Drive", 0.5f, "50 %" },
            { 4, 4, "Feedback", 0.0f, "0 %" }, { 5, 0, "Treble", 0.0f, "Inv 100 %" }, { 6, 0, "Mode", 0.0f, "Mono" } },
          { { 2, 0.0f, "AC" }, { 2, 0.13f, "Vint" }, { 2, 1.0f, "Radio" }, { 5, 1.0f, "100 %" }, { 5, 0.5f, "Inv 0 %" },
            { 6, 1.0f, "Stereo" } } },
    };
    for (const FXSlotsMoreCase& c : cases) {
        SCOPED_TRACE(c.shortName);
        // A new effect for each case, since the defaults are read first and the further values
        // then overwrite them.
        std::unique_ptr<FX> fx = createEffect(c.id, nullptr, 0, nullptr);
        ASSERT_NE(fx, nullptr);
        std::vector<FXSlotExpect> rows;
        // The rows are converted to the form the shared check takes. Passing the kind here makes
        // it compare kinds, which a negative number would switch off.
        for (const FXSlotsMoreRow& row : c.rows)
            rows.push_back({ row.slot, row.name, row.value, row.display, int32_t(row.kind) });
        std::vector<FXSlotShown> more;
        for (const FXSlotsMoreValue& value : c.more)
            more.push_back({ value.slot, value.value, value.display });
        // The final true also requires kind 0 of the slots that are not listed.
        fxExpectSlotTable(*fx, c.shortName, rows, more, true);
    }
}

TEST(FXSlotsMore, StrayValuesAreShownAsTheirLimits)
{
    // Display texts index name tables; a value beyond 1 must not leave them.
    struct Stray
    {
        int32_t id, slot;
        float value;
        const char* display;
    };
    // Takes values above 1, below 0, both infinities and NaN. Values beyond an end must show the
    // text of that end: Depth at 2.0 reads 6 bit, as it does at 1.0. NaN has no nearest end and
    // must show the first entry; it has to be caught before any conversion to an index, because
    // converting NaN to an integer is undefined in C++.
    const Stray cases[] = {
        { 71, 5, 7.0f, "Mod Wah" },  { 71, 5, NAN, "Auto Wah" }, { 72, 4, 1e30f, "OH" }, { 72, 4, -3.0f, "OO" },
        { 103, 2, INFINITY, "Radio" }, { 103, 2, -INFINITY, "AC" }, { 102, 3, 2.0f, "6 bit" },
    };
    for (const Stray& c : cases) {
        std::unique_ptr<FX> fx = createEffect(c.id, nullptr, 0, nullptr);
        // Goes through the direct setter with no block rendered, so the checks below see the
        // effect just after the call.
        fx->setParameter(c.slot, c.value);
        float stored = fx->getParameter(c.slot);
        // The stored value must come back unchanged, so the limit belongs to the display and not
        // to the setter. NaN differs even from itself and needs its own test.
        EXPECT_TRUE(std::isnan(c.value) ? std::isnan(stored) : stored == c.value) << c.id;
        // fxSlotText returns a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(fxSlotText(*fx, c.slot, true), c.display) << c.id;
    }
}
