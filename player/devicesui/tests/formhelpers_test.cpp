/*
 * Checks the pixel geometry of the form layouter, the separator and the bar scale against
 * hand-computed rectangles. The fixture installs a headless backend, fixes four scheme metrics and
 * makes a 200 by 100 root view, and the expected numbers of the layouter tests follow from these.
 * Bar scales are tested in two ways: partsOf collects the parts from layoutParts without painting,
 * while recordPaint stands in as the paint function and logs into gPainted.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/views/uscheme.h"
#include "player/devicesui/ubarscale.h"
#include "player/devicesui/uformlayouter.h"
#include "player/devicesui/useparator.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Parts = std::vector<std::pair<int32_t, FTypes::Rect>>;

// Matches the callback form of layoutParts: the context pointer must be the Parts vector that
// partsOf passes along.
void collectPart(int32_t part, const FTypes::Rect& r, void* context)
{
    static_cast<Parts*>(context)->emplace_back(part, r);
}

Parts partsOf(const UBarScale& bar)
{
    Parts parts;
    bar.layoutParts(&collectPart, &parts);
    return parts;
}

// The paint function gets no context pointer, so its calls are logged in a global, which a test
// has to clear before it draws.
Parts gPainted;
int32_t recordPaint(int32_t part, UBarScale*, UDrawPort*, const FTypes::Rect& r)
{
    gPainted.emplace_back(part, r);
    return 1;
}

class FormHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        scheme = UScheme::getCurrent();
        // The metrics are changed on the current scheme itself, so the old values are kept for
        // TearDown to put back.
        for (int32_t i = 0; i < 4; i++)
            saved[i] = scheme->getMetric(i);
        scheme->setMetric(UFormLayouter::kMetricSpacing, 8);
        scheme->setMetric(UFormLayouter::kMetricButtonHeight, 18);
        scheme->setMetric(UFormLayouter::kMetricButtonWidth, 70);
        scheme->setMetric(UFormLayouter::kMetricRowHeight, 20);
        root = new ViewsRoot(FTypes::Rect(0, 0, 200, 100));
        root->show();
    }
    void TearDown() override
    {
        // The root goes first, while the backend it was shown on is still installed.
        root->release();
        for (int32_t i = 0; i < 4; i++)
            scheme->setMetric(i, saved[i]);
        platform::ui::setBackend(nullptr);
    }
    // The range is 0 to 1, so the normalized value and the plain value are the same number. The
    // caller releases the result.
    UFloatValue* newLevel(float x)
    {
        auto* v = new UFloatValue(0.f, 1.f);
        v->setNormalized(x);
        return v;
    }

    UScheme* scheme = nullptr;
    int32_t saved[4] {};
    ViewsRoot* root = nullptr;
};

bool sameRect(const FTypes::Rect& a, const FTypes::Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FormHelpersTest, LayouterPlacesButtonsRowByRow)
{
    UFormLayouter form(root);
    EXPECT_EQ(form.getX(), 8);
    EXPECT_EQ(form.getY(), 8);
    UView* button = form.addButton(60, "OK");
    ASSERT_NE(button, nullptr);
    // The button starts at the spacing of 8, is 60 wide and takes the button height 18: 8 to 68
    // across, 8 to 26 down. The next x is 68 + 8 = 76.
    EXPECT_TRUE(sameRect(button->getFrame(), FTypes::Rect(8, 8, 68, 26)));
    EXPECT_EQ(button->getParent(), root);
    EXPECT_EQ(form.getX(), 76);
    form.nextRow();
    // The row advances by the button height plus the spacing: 8 + 18 + 8 = 34.
    EXPECT_EQ(form.getY(), 34);
    EXPECT_EQ(form.getX(), 8);
    // Right alignment writes leftwards from the right edge.
    form.setAlignment(UFormLayouter::kRight);
    FTypes::Rect r = form.placeRect(50);
    // The right edge is 200 - 8 = 192, so a width of 50 starts at 142, and the next item has to
    // end at 142 - 8 = 134.
    EXPECT_TRUE(sameRect(r, FTypes::Rect(142, 34, 192, 52)));
    EXPECT_EQ(form.getX(), 134);
    // What is left in a right-aligned row runs from the left margin 8 to the current x, 134, where
    // the gap to the placed rect is already taken off.
    FTypes::Rect rest = form.fillRestOfRow();
    EXPECT_TRUE(sameRect(rest, FTypes::Rect(8, 34, 134, 52)));
}

TEST_F(FormHelpersTest, LayouterCentresAndSpreadsRects)
{
    // Centred around x = 100 (the middle of 200) with spacing 8 of the scheme, then 10.
    UFormLayouter form(root);
    form.setAlignment(UFormLayouter::kCentred);
    EXPECT_EQ(form.getX(), 100);
    FTypes::Rect rects[3];
    form.placeRects(40, rects, 3);
    // Three widths of 40 and two gaps of 8 make 136; half of that, 68, left of 100 gives 32.
    EXPECT_EQ(rects[0].left, 100 - 60 - 8);
    EXPECT_EQ(rects[1].left, rects[0].left + 48);

    UView wide(FTypes::Rect(0, 0, 200, 100));
    scheme->setMetric(UFormLayouter::kMetricSpacing, 10);
    UFormLayouter ten(&wide);
    ten.setAlignment(UFormLayouter::kCentred);
    ten.placeRects(40, rects, 3);
    // With gaps of 10 the group is 140 wide, so it starts at 100 - 70 = 30 and steps by 50.
    EXPECT_EQ(rects[0].left, 30);
    EXPECT_EQ(rects[1].left, 80);
    EXPECT_EQ(rects[2].left, 130);

    ten.setAlignment(UFormLayouter::kSpread);
    ten.placeRects(40, rects, 2);
    // Spreading shares the free width equally: 200 - 80 = 120 makes three gaps of 40, before,
    // between and after the two rects.
    EXPECT_EQ(rects[0].left, 40);
    EXPECT_EQ(rects[1].left, 120);
    EXPECT_EQ(rects[1].right, 160);
}

TEST_F(FormHelpersTest, LayouterRemainingAreaAfterMoveToBottom)
{
    UFormLayouter form(root);
    EXPECT_TRUE(sameRect(form.getRemainingArea(), FTypes::Rect(8, 8, 192, 92)));
    // With no button placed, the row counts with the row height 20: 8 + 20 + 8 = 36.
    form.nextRow(); // y 36
    form.moveToBottom(-1);
    EXPECT_EQ(form.getY(), 100 - 8 - 20);
    // The area keeps the top reached before the move and ends one spacing above the bottom row: 72
    // - 8 = 64.
    EXPECT_TRUE(sameRect(form.getRemainingArea(), FTypes::Rect(8, 36, 192, 64)));
}

TEST_F(FormHelpersTest, LayouterAddsSeparatorAndFrames)
{
    UFormLayouter form(root);
    UView* line = form.addSeparator();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isKindOf("USeparator"));
    // The separator spans the full parent width without side margins. It ends at 16, and the
    // spacing of 8 takes y to 24.
    EXPECT_TRUE(sameRect(line->getFrame(), FTypes::Rect(0, 12, 200, 16)));
    EXPECT_EQ(form.getY(), 24);
    UView* frame = form.addFrame(0, 30, 0, "Group");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(sameRect(frame->getFrame(), FTypes::Rect(8, 24, 192, 54)));
    EXPECT_EQ(form.getY(), 62);
    UView* edit = form.addTextEdit(0, 0, nullptr, "abc");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getFrame().top, 62);
    // A height of 0 falls back to the row height, so y grows by 20 + 8.
    EXPECT_EQ(form.getY(), 62 + 28);
}

TEST_F(FormHelpersTest, EqualizeWidthsTakesTheWidest)
{
    std::vector<UView*> views { new UView(FTypes::Rect(0, 0, 50, 10)), new UView(FTypes::Rect(10, 20, 90, 30)),
                                new UView(FTypes::Rect(5, 40, 65, 50)) };
    // The widths are 50, 80 and 60, so each view becomes 80 wide. The result is the rightmost
    // edge, given by the view at x 10: 10 + 80 = 90.
    int32_t right = UFormLayouter::equalizeWidths(views, root, 0);
    for (UView* v : views) {
        EXPECT_EQ(v->getFrame().getWidth(), 80);
        EXPECT_EQ(v->getParent(), root);
    }
    EXPECT_EQ(right, 90);
    // The last argument is a minimum width: 100 exceeds 80, so the edge moves to 10 + 100 = 110.
    // With a null parent the views stay where they were added.
    EXPECT_EQ(UFormLayouter::equalizeWidths(views, nullptr, 100), 110);
}

TEST_F(FormHelpersTest, SeparatorInvalidatesOnlyWhenRedrawAsked)
{
    auto* line = new USeparator(FTypes::Rect(0, 10, 100, 14));
    root->addView(line);
    // Adding the view may have invalidated areas already, so the record starts afresh here.
    root->invalid.clear();
    EXPECT_TRUE(line->setFrame(FTypes::Rect(0, 10, 150, 14), false));
    EXPECT_TRUE(root->invalid.empty());
    EXPECT_TRUE(line->setFrame(FTypes::Rect(0, 10, 180, 14), true));
    bool whole = false;
    // A single rectangle has to cover the whole new frame; several partial ones would not satisfy
    // the test.
    for (const FTypes::Rect& r : root->invalid)
        whole = whole || (r.left <= 0 && r.right >= 180 && r.top <= 10 && r.bottom >= 14);
    EXPECT_TRUE(whole);
    USeparator* copy = line->clone();
    EXPECT_TRUE(sameRect(copy->getFrame(), line->getFrame()));
    copy->release();
}

struct BarCase
{
    int32_t style;
    int32_t width;
    int32_t height;
    float value;
    // The order counts, as parts are compared by index. Part 1 is the filled stretch and part 0
    // the rest.
    Parts expected;
};

TEST_F(FormHelpersTest, BarScaleParts)
{
    // Vertical bars fill from the bottom and centred ones from the middle. For 0.75 on a centred
    // height of 120, the value lies at (1 - 0.75) * 120 = 30 and the middle at 60, so 30 to 60 is
    // filled and the rest splits into two parts.
    const BarCase cases[] = {
        { 0, 100, 10, 0.5f, { { 1, { 0, 0, 50, 10 } }, { 0, { 50, 0, 100, 10 } } } },
        { UBarScale::kVertical, 16, 120, 0.f, { { 0, { 0, 0, 16, 120 } } } },
        { UBarScale::kVertical, 16, 120, 1.f, { { 1, { 0, 0, 16, 120 } } } },
        { UBarScale::kVertical | UBarScale::kCentred, 16, 120, 0.75f,
          { { 1, { 0, 30, 16, 60 } }, { 0, { 0, 0, 16, 30 } }, { 0, { 0, 60, 16, 120 } } } },
        { UBarScale::kCentred, 100, 10, 0.25f,
          { { 1, { 25, 0, 50, 10 } }, { 0, { 0, 0, 25, 10 } }, { 0, { 50, 0, 100, 10 } } } },
    };
    for (const BarCase& c : cases) {
        UFloatValue* level = newLevel(c.value);
        UBarScale bar(FTypes::Rect(0, 0, c.width, c.height), c.style, nullptr, level);
        Parts got = partsOf(bar);
        ASSERT_EQ(got.size(), c.expected.size()) << "style " << c.style << " value " << c.value;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].first, c.expected[i].first) << i;
            EXPECT_TRUE(sameRect(got[i].second, c.expected[i].second))
                << "style " << c.style << " part " << i << ": " << got[i].second.left << "," << got[i].second.top
                << "," << got[i].second.right << "," << got[i].second.bottom;
        }
        level->release();
    }
}

TEST_F(FormHelpersTest, BarScaleCentredReversedModeAndHoldMarker)
{
    UFloatValue* level = newLevel(0.75f);
    level->setMode(4);
    UBarScale centred(FTypes::Rect(0, 0, 16, 120), UBarScale::kVertical | UBarScale::kCentred, nullptr, level);
    Parts reversed = partsOf(centred);
    ASSERT_FALSE(reversed.empty());
    // The value 0.25 lies at 0.75 * 120 = 90, so the fill now runs below the middle, from 60 to
    // 90.
    EXPECT_TRUE(sameRect(reversed[0].second, FTypes::Rect(0, 60, 16, 90))); // drawn as 0.25

    UFloatValue* hold = newLevel(0.f);
    UFloatValue* plain = newLevel(0.5f);
    UBarScale bar(FTypes::Rect(0, 0, 16, 120), UBarScale::kVertical, nullptr, plain, hold);
    EXPECT_EQ(partsOf(bar).size(), 2u); // a hold at 0 draws no marker
    hold->setNormalized(1.f);
    Parts withMarker = partsOf(bar);
    ASSERT_EQ(withMarker.size(), 3u);
    // The marker comes last, after the fill and the rest, and is a strip 2 high with the filled
    // part's number.
    EXPECT_EQ(withMarker[2].first, 1);
    EXPECT_TRUE(sameRect(withMarker[2].second, FTypes::Rect(0, 0, 16, 2)));
    // The hold value going away leaves the bar without it.
    hold->release();
    EXPECT_EQ(bar.getHoldValue(), nullptr);
    plain->release();
    level->release();
}

TEST_F(FormHelpersTest, BarScaleDrawsThroughItsFunctionAndIgnoresTheWheel)
{
    UFloatValue* level = newLevel(0.5f);
    auto* bar = new UBarScale(FTypes::Rect(0, 0, 100, 10), 0, &recordPaint, level);
    root->addView(bar);
    gPainted.clear();
    bar->drawBackground(FTypes::Rect(0, 0, 100, 10));
    bar->draw(FTypes::Rect(0, 0, 1, 1));
    // drawBackground contributes one call, with part 2, and draw contributes the fill and the
    // rest. The 1 by 1 update rectangle does not crop the parts: the fill is still reported as 0
    // to 50.
    ASSERT_EQ(gPainted.size(), 3u);
    EXPECT_EQ(gPainted[0].first, 2);
    EXPECT_TRUE(sameRect(gPainted[1].second, FTypes::Rect(0, 0, 50, 10)));

    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 3);
    // The wheel message is reported as handled although the level stays as it was.
    EXPECT_TRUE(bar->receiveMessage(&wheel));
    EXPECT_FLOAT_EQ(level->getNormalized(), 0.5f);
    level->release();
}

} // namespace
