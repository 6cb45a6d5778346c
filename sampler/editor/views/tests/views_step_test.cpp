/*
 * Drives a step envelope editor with scripted mouse gestures and checks the values that end up in
 * the envelope, the layout of the columns and the drawn pixels. Every test builds its editor
 * through the fixture, which binds it to an envelope the fixture itself holds. Tests therefore set
 * steps directly, run a script on the view and read the outcome back from the same envelope.
 * Within a test the envelope and the snap setting carry over from one script to the next, so steps
 * are reset wherever an earlier gesture would blur the result.
 */
#include "views_test_support.h"

#include "sampler/editor/views/stepenvelopeeditor.h"
#include "sampler/voicedata/stepenvelope.h"

#include <cstdio>

namespace viewstest {

namespace {

class Steps : public ViewsFixture
{
protected:
    // The view is always 100 pixels high, so in unipolar mode a pointer at row y stands for (100 -
    // y) / 100: row 60 gives 0.4. Coordinates in scripts are relative to the view, not to its
    // place at (20, 20).
    StepEnvelopeEditor* makeEditor(int32_t count, int32_t width = 160, int32_t mode = StepEnvelope::kUnipolar)
    {
        steps.setStepCount(count);
        steps.setMode(mode);
        for (int32_t i = 0; i < count; ++i)
            *steps.getStep(i) = 0.25;
        auto* editor = add(new StepEnvelopeEditor(URect(20, 20, 20 + width, 120), &listener, 0, nullptr));
        editor->setEnvelope(&steps);
        return editor;
    }
    // Builds one script line, ending in the newline that separates commands. For "down" and "up",
    // rest is the button and then the modifiers; for "move" it is the modifiers alone. Left empty,
    // it means the primary button and no keys.
    static std::string at(const char* command, int32_t x, int32_t y, const char* rest = "")
    {
        char line[96];
        std::snprintf(line, sizeof line, "%s %d %d %s\n", command, int(x), int(y), rest);
        return line;
    }
    std::vector<double> values() const
    {
        std::vector<double> out;
        for (int32_t i = 0; i < steps.getCount(); ++i)
            out.push_back(*const_cast<StepEnvelope&>(steps).getStep(i));
        return out;
    }

    // The editor works on this object through a pointer; as a fixture member it outlives the view,
    // which TearDown closes.
    StepEnvelope steps;
};

} // namespace

TEST_F(Steps, ColumnsShareTheRemainderFromTheLeft)
{
    StepEnvelopeEditor* editor = makeEditor(5, 103);
    std::vector<int32_t> widths;
    for (int32_t i = 0; i < 5; ++i)
        widths.push_back(editor->stepStart(i + 1) - editor->stepStart(i));
    // 103 pixels over 5 steps is 20 each with 3 left over, so the first three columns get one
    // more.
    EXPECT_EQ(widths, (std::vector<int32_t> { 21, 21, 21, 20, 20 }));
    // Drawn: step 2's bar ends at column 62, step 3's starts at 63.
    const std::vector<uint32_t> px = pixelsOf(editor);
    // At 0.25 a bar fills the bottom quarter of the view, so row 90 lies inside it and row 10
    // above it.
    const int32_t row = 90;
    EXPECT_EQ(px[size_t(row * 103 + 62)] & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(px[size_t(row * 103 + 63)] & 0xFFFFFF, 0x7F7F7Fu) << "no gap between the bars";
    EXPECT_EQ(px[size_t(10 * 103 + 63)] & 0xFFFFFF, 0x000000u) << "above the bar the background";
}

TEST_F(Steps, PaintingWithShiftOptionAndCommand)
{
    StepEnvelopeEditor* editor = makeEditor(8); // 20 pixels a step, 100 high
    // The press starts a paint (Option at the press would start a ramp);
    // the keys held while painting decide what the pointer's value reaches.
    struct Case
    {
        const char* pressed;
        const char* held;
        std::vector<double> expected;
    };
    // The pointer ends in step 1 at 0.75, replacing the 0.4 of the press. Shift reaches every
    // step, Option also the mirrored one (step 6 of 0 to 7), and Command writes 0.5 whatever the
    // height.
    const Case cases[] = {
        { "", "", { 0.25, 0.75, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25 } },
        { "Shift", "Shift", { 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75 } },
        { "", "Option", { 0.25, 0.75, 0.25, 0.25, 0.25, 0.25, 0.75, 0.25 } },
        { "Shift", "Shift+Option", { 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75 } },
        { "Command", "Command", { 0.25, 0.5, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25 } },
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 8; ++i)
            *steps.getStep(i) = 0.25;
        // The button number has to come first, or the script would read the modifier word as the
        // button.
        const std::string pressed = std::string("1 ") + c.pressed;
        script(editor, at("down", 30, 60, pressed.c_str()) + at("move", 31, 25, c.held) +
                           at("up", 31, 25, pressed.c_str()));
        EXPECT_EQ(values(), c.expected) << c.pressed << " then " << c.held;
    }
    // Above the view 1, left of it nothing.
    for (int32_t i = 0; i < 8; ++i)
        *steps.getStep(i) = 0.25;
    // Height is clamped but the column is not: row -40 gives 1.0, while x = -10 must not fall
    // through to step 0.
    script(editor, at("down", 50, 50) + at("move", 50, -40) + at("move", -10, 90) + at("up", -10, 90));
    EXPECT_EQ(values()[2], 1.0);
    EXPECT_EQ(values()[0], 0.25);
    // A quick click, over before the view looks, sets the step it hit.
    for (int32_t i = 0; i < 8; ++i)
        *steps.getStep(i) = 0.25;
    script(editor, at("click", 30, 60));
    EXPECT_EQ(values(), (std::vector<double> { 0.25, 0.4, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25 }));
}

TEST_F(Steps, AnOptionRampWritesEveryStepBetween)
{
    // Columns are 20 pixels wide, so x = 50, 90 and 130 hit steps 2, 4 and 6. The pointer never
    // visits steps 3 and 5; their 0.3 and 0.5 come from interpolation.
    StepEnvelopeEditor* editor = makeEditor(8);
    // From step 2 at 0.2 to step 6 at 0.6.
    script(editor, at("down", 50, 80, "1 Option") + at("move", 90, 60, "Option") + at("move", 130, 40, "Option") +
                       at("up", 130, 40, "1 Option"));
    const std::vector<double> v = values();
    EXPECT_NEAR(v[2], 0.2, 1e-9);
    EXPECT_NEAR(v[3], 0.3, 1e-9);
    EXPECT_NEAR(v[4], 0.4, 1e-9);
    EXPECT_NEAR(v[5], 0.5, 1e-9);
    EXPECT_NEAR(v[6], 0.6, 1e-9);
    EXPECT_EQ(v[1], 0.25);
    EXPECT_EQ(v[7], 0.25);
    EXPECT_FALSE(editor->isRamping());

    // Moving back onto the anchor writes nothing more.
    script(editor, at("down", 50, 80, "1 Option") + at("move", 130, 10, "Option") + at("move", 55, 10, "Option") +
                       at("up", 55, 10, "1 Option"));
    EXPECT_NEAR(values()[6], 0.9, 1e-9) << "the earlier ramp stays";

    // With Shift the mirrored steps too.
    for (int32_t i = 0; i < 8; ++i)
        *steps.getStep(i) = 0.25;
    // Only the move carries Shift. Steps 0 and 1 get 0.2 and 0.3, mirrored onto 7 and 6.
    script(editor, at("down", 10, 80, "1 Option") + at("move", 30, 70, "Option+Shift") +
                       at("up", 30, 70, "1 Option+Shift"));
    EXPECT_NEAR(values()[7], 0.2, 1e-9);
    EXPECT_NEAR(values()[6], 0.3, 1e-9);
}

TEST_F(Steps, SnapRoundsToTwelfthsOrTwentyFourths)
{
    StepEnvelopeEditor* editor = makeEditor(4);
    editor->setDirty(false);
    editor->setSnap(false);
    EXPECT_FALSE(editor->isDirty()) << "the same snap is no change";
    editor->setSnap(true);
    EXPECT_TRUE(editor->isDirty());
    struct Case
    {
        int32_t mode;
        double in, out;
    };
    // Unipolar values round to twelfths: 0.96 * 12 = 11.52 becomes 12. Mode 0 uses twenty-fourths:
    // 0.535 * 24 = 12.84 becomes 13, where twelfths would have given 0.5.
    const Case cases[] = {
        { StepEnvelope::kUnipolar, 0.96, 1.0 },
        { StepEnvelope::kUnipolar, 0.5, 0.5 },
        { StepEnvelope::kUnipolar, 0.3, 4.0 / 12 },
        { 0, 0.5, 0.5 },
        { 0, 0.52, 0.5 },
        { 0, 0.535, 13.0 / 24 },
    };
    for (const Case& c : cases) {
        steps.setMode(c.mode);
        *steps.getStep(1) = c.in;
        editor->snapStep(1);
        EXPECT_NEAR(*steps.getStep(1), c.out, 1e-12) << c.mode << " " << c.in;
    }
    editor->snapStep(9); // no such step
    // A painted bipolar value lands on a 24th.
    steps.setMode(0);
    // Snap is still on from above, so the painted value must be a whole number of twenty-fourths.
    script(editor, at("down", 50, 37) + at("up", 50, 37));
    const double v = *steps.getStep(1);
    EXPECT_NEAR(v * 24, std::round(v * 24), 1e-9);
}

TEST_F(Steps, BipolarBarsHangFromTheMiddleRowAndTheGoldenPicture)
{
    StepEnvelopeEditor* editor = makeEditor(6, 120, 0);
    const double values6[] = { 0.0, 0.25, 0.5, 0.75, 1.0, 0.4 };
    for (int32_t i = 0; i < 6; ++i)
        *steps.getStep(i) = values6[i];
    // The middle row leaves 49 rows above it and 48 below, so full scale spans rows 0 to 97.
    EXPECT_EQ(editor->baseRow(), 49);
    EXPECT_EQ(editor->valueRow(1.0), 49 - 49);
    EXPECT_EQ(editor->valueRow(0.0), 49 + 48);
    editor->setSnap(true);
    expectGolden(editor, "steps.png", 5);
}

} // namespace viewstest
