/*
 * Checks the names, defaults and display texts of the reverbs and delays against tables, and holds
 * the table check that other tests share. Each case makes its effect, turns its rows into the
 * shared form and passes them to fxExpectSlotTable. That function reads the untouched effect first
 * and only then sets further values, so an effect passed to it must be new. It and fxSlotText
 * stand outside the unnamed namespace so that other test files can link to them.
 */
#include "sampler/effects/fx.h"
#include "sampler/effects/fxdelays.h"
#include "sampler/effects/fxreverbs.h"

#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Serves both tables of a case. In the further values the name is left empty and not compared.
struct FXSlotRow
{
    int32_t slot;
    const char* name;
    float value; // the default
    const char* display;
};

struct FXSlotCase
{
    const char* shortName;
    // A function and not an id, because the plain Reverb is built directly from its class.
    std::function<std::unique_ptr<FX>()> make;
    std::vector<FXSlotRow> rows; // every slot not listed is hidden (no name)
    // Further values and their displays: slot, value, text.
    std::vector<FXSlotRow> more;
};

std::function<std::unique_ptr<FX>()> fxSlotsById(int32_t id)
{
    // The id is captured by value, since the returned function is called after this one has ended.
    return [id] { return createEffect(id, nullptr, 0, nullptr); };
}

} // namespace

// Slot -1 with display false asks for the effect's own short name.
std::string fxSlotText(const FX& fx, int32_t slot, bool display)
{
    char text[kFXTextSize];
    if (display)
        fx.getParameterDisplay(slot, text, sizeof text);
    else
        fx.getParameterName(slot, text, sizeof text);
    return text;
}

void fxExpectSlotTable(FX& fx, const char* shortName, const std::vector<FXSlotExpect>& rows,
    const std::vector<FXSlotShown>& more, bool kindsOfHiddenSlots)
{
    EXPECT_EQ(fxSlotText(fx, -1, false), shortName);
    std::vector<bool> listed(kFXNumParams, false);
    for (const FXSlotExpect& row : rows) {
        SCOPED_TRACE(row.name);
        // The slot indexes a vector of kFXNumParams entries, so a row must name a slot from 0 to
        // kFXNumParams - 1.
        listed[size_t(row.slot)] = true;
        EXPECT_EQ(fxSlotText(fx, row.slot, false), row.name);
        // A negative kind means that the caller does not check kinds.
        if (row.kind >= 0) {
            EXPECT_EQ(int32_t(fx.getKind(row.slot)), row.kind);
        }
        EXPECT_EQ(fx.getParameter(row.slot), row.value);
        EXPECT_EQ(fxSlotText(fx, row.slot, true), row.display);
    }
    for (int32_t slot = 0; slot < kFXNumParams; ++slot) {
        if (!listed[size_t(slot)]) {
            // An empty name is what marks a slot as hidden.
            EXPECT_EQ(fxSlotText(fx, slot, false), "") << "slot " << slot;
            if (kindsOfHiddenSlots) {
                EXPECT_EQ(int32_t(fx.getKind(slot)), 0) << "slot " << slot;
            }
        }
    }
    // Comes last because it overwrites the defaults checked above. The values pile up on the same
    // effect, so their order matters.
    for (const FXSlotShown& value : more) {
        SCOPED_TRACE(std::to_string(value.slot) + " at " + std::to_string(value.value));
        fx.setParameter(value.slot, value.value);
        EXPECT_EQ(fxSlotText(fx, value.slot, true), value.display);
    }
}

TEST(FXSlots, EverySlotOfEveryEffectHasItsNameDefaultAndDisplay)
{
    // Delay follows the square of the value between 0.002 and 1.510 s: 0.5 gives 0.002 + 1.508 *
    // 0.25 = 0.379 s.
    const std::vector<FXSlotRow> delayRows = {
        { 0, "Mix", 0.5f, "50 %" },        { 1, "Sync", 0.0f, "OFF" },      { 2, "Delay", 0.5f, "0.379 s" },
        { 3, "Feedback", 0.5f, "50 %" },   { 4, "Balance", 0.5f, "R x 1.00" }, { 5, "HF Damp", 1.0f, "0 %" },
    };
    // The times in seconds must come before Sync is turned on, because it stays on and the same
    // slot then shows notes.
    const std::vector<FXSlotRow> delayMore = {
        { 4, "", 0.2f, "L x 0.70" }, { 4, "", 1.0f, "R x 0.50" }, { 2, "", 1.0f, "1.510 s" }, { 2, "", 0.0f, "0.002 s" },
        // Synchronised: the note of 1 - value.
        { 1, "", 1.0f, "ON" }, { 2, "", 1.0f, "8/4" }, { 2, "", 0.5f, "1/4" }, { 2, "", 0.0f, "1/64" },
    };
    std::vector<FXSlotRow> longRows = delayRows;
    // Index 2 is the Delay row; apart from it the Long Delay has the same names, defaults and
    // texts.
    longRows[2].display = "1.006 s";
    // Times are shown rounded: Early Reflections gives 250 * 0.5 * 0.5 = 62.5, shown as 62 ms, and
    // Tape Delay 0.05 + 2.95 * 0.25 = 0.7875, shown as 0.788 s.
    const std::vector<FXSlotCase> cases = {
        { "Hall Reverb", fxSlotsById(1),
          { { 0, "Mix", 0.5f, "50 %" }, { 2, "Time", 0.5f, "1.69 s" }, { 3, "Pre Del", 0.5f, "100 ms" },
            { 4, "HF Damp", 0.75f, "25 %" }, { 5, "Low EQ", 0.0f, "0 %" }, { 6, "Hi EQ", 0.0f, "100 %" } },
          { { 2, "", 1.0f, "10.00 s" }, { 2, "", 0.0f, "0.50 s" }, { 3, "", 1.0f, "400 ms" } } },
        { "Non-Linear Reverb", fxSlotsById(5),
          { { 0, "Mix", 0.5f, "50 %" }, { 2, "Time", 0.5f, "0.28 s" }, { 3, "Low EQ", 0.5f, "50 %" },
            { 4, "High EQ", 0.75f, "25 %" } },
          { { 2, "", 1.0f, "0.50 s" }, { 2, "", 0.0f, "0.05 s" } } },
        { "Early Reflections", fxSlotsById(6),
          { { 0, "Mix", 0.5f, "50 %" }, { 2, "Time", 0.5f, "62 ms" }, { 3, "Low EQ", 0.5f, "50 %" },
            { 4, "High EQ", 0.75f, "25 %" } },
          { { 2, "", 1.0f, "250 ms" }, { 2, "", 0.2f, "10 ms" } } },
        { "Reverb", [] { return std::unique_ptr<FX>(new FX_Reverb); },
          { { 0, "Mix", 0.5f, "50 %" }, { 2, "Time", 0.5f, "1.69 s" }, { 3, "Low EQ", 0.5f, "50 %" },
            { 4, "High EQ", 0.75f, "25 %" } },
          {} },
        { "Delay", fxSlotsById(10), delayRows, delayMore },
        { "Long Delay", fxSlotsById(12), longRows, { { 2, "", 1.0f, "4.010 s" } } },
        { "Stereo Delay", fxSlotsById(11),
          { { 0, "Mix", 0.5f, "50 %" }, { 1, "Sync", 0.0f, "OFF" }, { 2, "Delay", 0.5f, "0.376 s" },
            { 3, "Feedback", 0.75f, "L/R 50%" }, { 4, "Balance", 0.5f, "R x 1.00" }, { 5, "HF Damp", 1.0f, "0 %" } },
          { { 3, "", 0.0f, "R/L 100%" }, { 3, "", 0.5f, "L/R 0%" }, { 3, "", 0.25f, "R/L 50%" }, { 2, "", 1.0f, "1.500 s" },
            { 1, "", 1.0f, "ON" }, { 2, "", 0.5f, "1/4" } } },
        { "Tape Delay", fxSlotsById(13),
          { { 0, "Mix", 0.5f, "50 %" }, { 1, "Sync", 0.0f, "OFF" }, { 2, "Delay", 0.5f, "0.788 s" },
            { 3, "Feedback", 0.5f, "50 %" }, { 4, "Vintage", 0.0f, "0 %" }, { 5, "Head 1", 0.0f, "12.5 %" },
            { 6, "Head 2", 0.0f, "12.5 %" }, { 7, "Head 3", 0.0f, "12.5 %" }, { 8, "Head 4", 0.0f, "12.5 %" },
            { 9, "Pan 3+4", 0.0f, "0 %" }, { 10, "Vol 3+4", 0.0f, "0 %" } },
          { { 2, "", 1.0f, "3.000 s" }, { 2, "", 0.0f, "0.050 s" }, { 5, "", 1.0f, "100.0 %" }, { 1, "", 1.0f, "ON" },
            { 2, "", 1.0f, "8/4" } } },
    };
    for (const FXSlotCase& c : cases) {
        SCOPED_TRACE(c.shortName);
        std::unique_ptr<FX> fx = c.make();
        ASSERT_NE(fx, nullptr);
        std::vector<FXSlotExpect> rows;
        for (const FXSlotRow& row : c.rows)
            rows.push_back({ row.slot, row.name, row.value, row.display, -1 });
        std::vector<FXSlotShown> more;
        for (const FXSlotRow& row : c.more)
            more.push_back({ row.slot, row.value, row.display });
        fxExpectSlotTable(*fx, c.shortName, rows, more, false);
    }
}
