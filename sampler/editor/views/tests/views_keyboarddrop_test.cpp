/*
 * Checks how a KeyboardImportFeedback turns a pointer position, modifiers and a number of dragged
 * files into a key mapping on the keyboard. In each drop test chooseMapping comes first and fills
 * the options, then drawShapes works out the key ranges that getMarkedRanges returns. The last
 * test looks at the key outlines of the keyboard itself. Coordinates rely on a view of 600 by 80
 * pixels.
 */
#include "framework/files/fnpath.h"
#include "sampler/editor/views/keyboardimportfeedback.h"
#include "sampler/editor/views/keyboardview.h"
#include "sampler/editor/views/tests/views_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class KeyboardDropTest : public viewstest::ViewsFixture
{
protected:
    KeyboardView* addKeyboard() { return add(new KeyboardView(URect(0, 0, 600, 80), nullptr, sampler)); }
    // Items for that many files; the feedback takes them over.
    static ImportItems* itemsOf(int32_t count)
    {
        auto* items = new ImportItems();
        for (int32_t i = 0; i < count; ++i) {
            // Just names: no file is written at these paths here.
            const std::string path = "/tmp/dropped" + std::to_string(i) + ".wav";
            items->add(new PathImportItem(new FNPath(path.c_str(), FPath::kFile)));
        }
        return items;
    }
};

TEST_F(KeyboardDropTest, TheRowAndTheModifiersChooseTheMapping)
{
    KeyboardView* k = addKeyboard();
    const int32_t h = 80;
    struct Case
    {
        int32_t items, y, modifiers, mode, keysPerSample;
    };
    // The row sets how many keys a single sample covers, 72 at the top and 1 from 45 percent down
    // (row 36 of 80), and modifier 1 lowers the 72 to 12. Three items at that lower row become
    // velocity layers, or a stack with modifier 4. Near the top modifier 4 asks for white keys, as
    // x 10 is over a C.
    for (const Case& c : {
             Case { 1, 0, 0, ImportOptions::kMapChroma, 72 },
             Case { 1, 0, 1, ImportOptions::kMapChroma, 12 },
             Case { 1, int32_t(0.45 * h), 0, ImportOptions::kMapChroma, 1 },
             Case { 1, h - 1, 0, ImportOptions::kMapChroma, 1 },
             Case { 3, int32_t(0.45 * h), 0, ImportOptions::kMapVelocity, 1 },
             Case { 3, int32_t(0.45 * h), 4, ImportOptions::kMapStack, 1 },
             Case { 3, 5, 4, ImportOptions::kMapWhiteKeys, 1 } }) {
        KeyboardImportFeedback feedback(itemsOf(c.items), sampler);
        feedback.chooseMapping(k, FTypes::Point(10, c.y), c.modifiers);
        EXPECT_EQ(feedback.getOptions().mappingMode, c.mode) << c.items << " at " << c.y << " mods " << c.modifiers;
        EXPECT_EQ(feedback.getOptions().keysPerSample, c.keysPerSample) << c.items << " at " << c.y;
        EXPECT_EQ(feedback.getOptions().targetPatch, sampler->getFocusPatch());
        EXPECT_FALSE(feedback.getOptions().useRootKey);
    }
}

TEST_F(KeyboardDropTest, CommandOverABlackKeyOutlinesConsecutiveBlackKeys)
{
    KeyboardView* k = addKeyboard();
    KeyboardImportFeedback feedback(itemsOf(3), sampler);
    // C# of the first octave lies over 26..40 at the top.
    feedback.chooseMapping(k, FTypes::Point(32, 10), 4);
    ASSERT_EQ(feedback.getOptions().mappingMode, ImportOptions::kMapBlackKeys);
    feedback.drawShapes(k, k);
    // From 37 the next black keys are 39 and 42; 40 and 41 are the white keys E and F and are
    // passed over.
    const std::vector<std::pair<int32_t, int32_t>> expected { { 37, 37 }, { 39, 39 }, { 42, 42 } };
    EXPECT_EQ(feedback.getMarkedRanges(), expected);
    EXPECT_FALSE(feedback.getDrawnArea().isEmpty());
}

TEST_F(KeyboardDropTest, ChromaticBlocksFollowOneAnother)
{
    KeyboardView* k = addKeyboard();
    KeyboardImportFeedback feedback(itemsOf(3), sampler);
    // Three eighths down: four keys a sample.
    feedback.chooseMapping(k, FTypes::Point(10, 30), 0);
    ASSERT_EQ(feedback.getOptions().keysPerSample, 4);
    feedback.drawShapes(k, k);
    // The pointer is on key 36, and each block starts one key after the last one ended: 36 + 4 =
    // 40, 40 + 4 = 44.
    const std::vector<std::pair<int32_t, int32_t>> expected { { 36, 39 }, { 40, 43 }, { 44, 47 } };
    EXPECT_EQ(feedback.getMarkedRanges(), expected);
}

TEST_F(KeyboardDropTest, KeyOutlinesFollowTheNotches)
{
    KeyboardView* k = addKeyboard();
    std::vector<FTypes::Point> polygon;
    // A C alone: notched on the right only, six corners.
    ASSERT_TRUE(k->keyRangeOutline(36, -1, polygon, 1));
    EXPECT_EQ(polygon.size(), 6u);
    // Key 36 begins at x 0, so the first corner shows the inset of 1 passed as the last argument.
    EXPECT_EQ(polygon.front().x, 1);
    // A black key alone is a plain box of four corners inside its own width.
    ASSERT_TRUE(k->keyRangeOutline(37, 37, polygon, 1));
    ASSERT_EQ(polygon.size(), 4u);
    // On a black key the same argument moves the sides in by 2, on the left here and on the right
    // below.
    EXPECT_EQ(polygon[0].x, 26 + 2);
    EXPECT_EQ(polygon[2].x, 26 + k->getBlackKeyWidth() - 2);
    // An E: notched on the left, straight on the right.
    ASSERT_TRUE(k->keyRangeOutline(40, 40, polygon, 1));
    EXPECT_EQ(polygon.size(), 6u);
    const URect white = k->keyRect(40);
    // E is the third white key from the left, after two of 40 pixels each.
    EXPECT_EQ(white.left, 80);
    EXPECT_EQ(white.getWidth(), 40);
    EXPECT_EQ(k->keyRect(37).getWidth(), k->getBlackKeyWidth());
}

} // namespace
