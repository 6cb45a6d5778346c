/*
 * Checks how three display values turn a stored number into text and typed text back into a
 * number. Each test sets a value directly, then compares its text or sends it a string and reads
 * the result. Where notification matters, a counting target is attached first, and its running
 * total shows which inputs were reported as edits.
 */
#include "framework/core/ftypesstring.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Counts what a value tells its target.
class ValueTarget : public CmObject
{
public:
    // Counts only change messages that carry a sender; anything else leaves the total alone.
    void update(CmObject* sender, int32_t message) override
    {
        if (message == kChanged && sender)
            ++edits;
    }
    int32_t edits = 0;
};

std::string textOf(const UValue& value)
{
    FTypes::String text;
    value.toString(text);
    return text.text();
}

TEST(DisplayValues, PanShowsLeftCentreAndRight)
{
    struct Case
    {
        float x;
        const char* text;
    };
    VsPanValue pan;
    // The offset from centre is (x - 0.5) * 128, so 0.75 gives R32. At 0.52 it is 2.56 and still
    // reads as centre, while 3 is shown as a number.
    for (const Case& c : { Case { 0.0f, "L64" }, Case { 0.5f, "<C>" }, Case { 0.48f, "<C>" }, Case { 0.52f, "<C>" },
                           Case { 1.0f, "R64" }, Case { 0.5f - 1.0f / 128.0f, "<C>" },
                           Case { 0.5f - 3.0f / 128.0f, "L 3" }, Case { 0.75f, "R32" } }) {
        pan.setNormalized(c.x);
        EXPECT_EQ(textOf(pan), c.text) << c.x;
    }
}

TEST(DisplayValues, PanReadsTypedPositionsAndTellsItsTarget)
{
    struct Case
    {
        const char* text;
        float x;
    };
    VsPanValue pan;
    ValueTarget target;
    pan.setTarget(&target, 1);
    // A C anywhere wins over the number, a bare number counts to the right, and r200 stops at 64.
    for (const Case& c : { Case { "c", 0.5f }, Case { "L10 C", 0.5f }, Case { "L10", 0.5f - 10.0f / 128.0f },
                           Case { "10", 0.5f + 10.0f / 128.0f }, Case { "r200", 1.0f }, Case { "l64", 0.0f } }) {
        // Starting from 0.2, which no case expects, exposes a text that was ignored.
        pan.setNormalized(0.2f);
        pan.fromString(c.text);
        EXPECT_NEAR(pan.getNormalized(), c.x, 1e-4) << c.text;
    }
    EXPECT_EQ(target.edits, 6);
    pan.setNormalized(0.3f);
    pan.fromString("");
    // A side without a number still reports an edit, the seventh, though the position stays.
    pan.fromString("R");
    EXPECT_NEAR(pan.getNormalized(), 0.3f, 1e-4) << "no number keeps the position";
    EXPECT_EQ(target.edits, 7) << "an empty text tells no one";
}

TEST(DisplayValues, GainShowsDecibels)
{
    VsDbValue gain(2.0f);
    // Gain is the position times the maximum: 0.25 * 2 = 0.5, about -6 dB.
    gain.setNormalized(0.5f);
    EXPECT_EQ(textOf(gain), "0");
    gain.setNormalized(0.25f);
    EXPECT_EQ(textOf(gain), "-6.0");
    gain.setNormalized(0.0f);
    EXPECT_EQ(textOf(gain), "-\xB0");
    gain.setNormalized(1.0f);
    EXPECT_EQ(textOf(gain), "+6.0");
}

TEST(DisplayValues, GainReadsDecibelsAndStepsByItsSize)
{
    VsDbValue gain(2.0f);
    ValueTarget target;
    gain.setTarget(&target, 1);
    gain.fromString("+6");
    EXPECT_NEAR(gain.getGain(), 1.995, 1e-3);
    // Unlike the pan's lone R, unreadable text here reports nothing.
    gain.fromString("abc");
    EXPECT_NEAR(gain.getGain(), 1.995, 1e-3);
    EXPECT_EQ(target.edits, 1);

    gain.setNormalized(0.0f);
    gain.increment();
    EXPECT_NEAR(gain.getGain(), 1e-5 * std::pow(10.0, 0.5), 1e-9) << "the floor plus 10 dB";
    // 0.00004 * 2 is a gain of 0.00008.
    gain.setNormalized(0.00004f);
    gain.decrement();
    EXPECT_EQ(gain.getGain(), 0.0f) << "below 1e-4 gives silence";
    gain.setNormalized(0.5f);
    gain.increment();
    EXPECT_NEAR(gain.getGain(), std::pow(10.0, 0.1 / 20.0), 1e-4) << "0.1 dB steps above 0.1";
    gain.setNormalized(0.04f); // 0.08
    gain.decrement();
    EXPECT_NEAR(gain.getGain(), 0.08 * std::pow(10.0, -1.0 / 20.0), 1e-4) << "1 dB steps near 0.1";
    gain.setNormalized(1.0f);
    gain.increment();
    EXPECT_FLOAT_EQ(gain.getGain(), 2.0f) << "limited to the maximum gain";
}

TEST(DisplayValues, KeysShowAsNoteNamesOrNumbers)
{
    VsKeyValue key(60);
    EXPECT_TRUE(key.getFlags() & UValue::kEditMessages);
    key.setValue(60);
    EXPECT_EQ(textOf(key), "C  3");
    key.setValue(0);
    EXPECT_EQ(textOf(key), "C -2");
    key.setValue(59);
    EXPECT_EQ(textOf(key), "B 2");
    ValueTarget target;
    key.setTarget(&target, 1);
    struct Case
    {
        const char* text;
        int32_t key;
    };
    // Key is (octave + 2) * 12 plus the note: A 0 is 24 + 9 = 33.
    for (const Case& c : { Case { "c#3", 61 }, Case { "C-1", 12 }, Case { "A 0", 33 } }) {
        key.fromString(c.text);
        EXPECT_EQ(key.getValue(), c.key) << c.text;
    }
    EXPECT_EQ(target.edits, 3);
    // Switching the mode changes the text, not the key left by the last case.
    key.setNumericMode(1);
    EXPECT_EQ(key.getValue(), 33);
    EXPECT_EQ(textOf(key), "33");
    key.fromString("200");
    EXPECT_EQ(key.getValue(), 127);
    // Text without digits gives 0 here instead of keeping the old key.
    key.fromString("x");
    EXPECT_EQ(key.getValue(), 0);
}

} // namespace
