/*
 * Checks the progress bar on a headless backend whose native indicator can be read back as plain
 * fields. The fixture shows a root view before a bar is added, so an added bar has its indicator
 * at once, and the tests compare changes of value, style, state and frame with it. Value changes
 * travel as deferred notices and need a flush before they show. The keep-alive value is tested
 * alone, without a view.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/gui/controls/uprogressbar.h"
#include "platform/theme/theme.h"
#include "platform/ui/headless.h"

#include <memory>

namespace {

class ProgressBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        root = new ViewsRoot;
        root->show();
    }
    void TearDown() override
    {
        // The views go first, while the backend they were built on is still installed.
        root->release();
        platform::ui::setBackend(nullptr);
    }
    // The root keeps the bar, so tests use the returned pointer without releasing it.
    UProgressBar* addBar(const FTypes::Rect& frame, int32_t style = 0)
    {
        auto* bar = new UProgressBar(frame, style);
        root->addView(bar);
        return bar;
    }
    ViewsRoot* root = nullptr;
};

// A global, so that the counting lambda needs no capture.
int gKeepAliveCalls = 0;

TEST(ProgressIntValue, EveryChangeTakesAKeepAliveTurn)
{
    gKeepAliveCalls = 0;
    UProgressIntValue::setKeepAlive([] { ++gKeepAliveCalls; });
    auto* v = new UProgressIntValue;
    EXPECT_EQ(v->getMin(), 0);
    EXPECT_EQ(v->getMax(), 1);
    EXPECT_EQ(v->getValue(), 0);
    // The range is widened first, since 10 lies outside the initial 0 to 1. The three setter calls
    // together take two turns.
    v->setMax(50);
    v->setValue(10);
    v->setValue(10);
    EXPECT_EQ(gKeepAliveCalls, 2);
    UProgressIntValue* copy = v->clone();
    EXPECT_EQ(copy->getValue(), 10);
    EXPECT_TRUE(copy->isKindOf("UIntValue"));
    copy->release();
    v->release();
    UProgressIntValue::setKeepAlive(nullptr);
}

TEST_F(ProgressBarTest, NativeValueFollowsThePositionInTenThousandths)
{
    UProgressBar* bar = addBar(FTypes::Rect(10, 10, 210, 40));
    ASSERT_NE(bar->getIndicator(), nullptr);
    EXPECT_EQ(bar->getIndicator()->value, 0);
    EXPECT_EQ(bar->getIndicator()->maximum, 10000);
    bar->getValue()->setMax(3);
    bar->getValue()->setValue(1);
    // The flush delivers the pending notice and has to come before the read. One part of three
    // gives 10000 / 3, cut to 3333.
    gDependencies->flushDeferred(nullptr);
    EXPECT_EQ(bar->getIndicator()->value, 3333);
    bar->getValue()->setValue(3);
    gDependencies->flushDeferred(nullptr);
    EXPECT_EQ(bar->getIndicator()->value, 10000);
    EXPECT_TRUE(bar->isKindOf("UNativeProgressBar"));
    EXPECT_TRUE(bar->isKindOf("UDialogControl"));
}

TEST_F(ProgressBarTest, DisablingEmptiesAndEnablingRestoresTheRange)
{
    UProgressBar* bar = addBar(FTypes::Rect(10, 10, 210, 40));
    bar->setEnabled(false);
    // Disabling leaves the indicator in place and gives it an empty range, 0 to 0.
    EXPECT_EQ(bar->getIndicator()->maximum, 0);
    EXPECT_EQ(bar->getIndicator()->minimum, 0);
    bar->setEnabled(true);
    EXPECT_EQ(bar->getIndicator()->maximum, 10000);
}

TEST_F(ProgressBarTest, IndicatorIsCentredWithTheThemeThickness)
{
    int32_t large = 0, normal = 0;
    ASSERT_TRUE(platform::theme::getMetric(platform::theme::kMetricLargeProgressBarThickness, large));
    ASSERT_TRUE(platform::theme::getMetric(platform::theme::kMetricNormalProgressBarThickness, normal));
    // The expected numbers rest on both conditions: a thickness of 12 gives the inset 3, and a
    // large one above 20 makes a bar 20 high take the normal size.
    ASSERT_EQ(normal, 12);
    ASSERT_GT(large, 20);
    // Shorter than the large thickness: the normal size, (20 - 12) / 2 - 1 = 3.
    UProgressBar* small = addBar(FTypes::Rect(10, 10, 210, 30));
    EXPECT_EQ(small->getIndicator()->size, 0);
    EXPECT_TRUE(viewsRectIs(small->getIndicator()->rect, 0, 3, 200, 17));
    // Here the inset is (large + 4 - large) / 2 - 1 = 1, which puts the bottom at large + 3.
    UProgressBar* big = addBar(FTypes::Rect(10, 50, 210, 50 + large + 4));
    EXPECT_EQ(big->getIndicator()->size, 2);
    EXPECT_TRUE(viewsRectIs(big->getIndicator()->rect, 0, 1, 200, large + 3));
}

// A bar whose frame changes (stretched with its dialog) places its indicator
// in the new frame, thickness and all.
TEST_F(ProgressBarTest, AResizedBarPlacesItsIndicatorInItsNewFrame)
{
    int32_t large = 0;
    ASSERT_TRUE(platform::theme::getMetric(platform::theme::kMetricLargeProgressBarThickness, large));
    struct Case
    {
        int32_t width, height;
        int32_t size;  // 0 normal, 2 large
        int32_t inset; // of the top and the bottom
    } cases[] = { { 640, 20, 0, 3 }, { 120, 20, 0, 3 }, { 400, 14, 0, 0 }, { 400, large + 4, 2, 1 } };
    // One bar goes through all cases, so each starts from the size before it, and the last one
    // also switches from normal to large. Height 14 gives (14 - 12) / 2 - 1 = 0.
    UProgressBar* bar = addBar(FTypes::Rect(10, 10, 210, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        bar->setFrame(FTypes::Rect(10, 10, 10 + c.width, 10 + c.height), true);
        EXPECT_EQ(bar->getIndicator()->size, c.size);
        EXPECT_TRUE(viewsRectIs(bar->getIndicator()->rect, 0, c.inset, c.width, c.height - c.inset));
    }
}

TEST_F(ProgressBarTest, StyleBitFourIsTheIndeterminateState)
{
    UProgressBar* bar = addBar(FTypes::Rect(10, 10, 210, 40), 0x1 | 0x4);
    EXPECT_TRUE(bar->getIndicator()->indeterminate);
    bar->removeStyle(0x4);
    EXPECT_FALSE(bar->getIndicator()->indeterminate);
    EXPECT_EQ(bar->getStyle(), 0x1);
    bar->addStyle(0x4);
    EXPECT_TRUE(bar->getIndicator()->indeterminate);
}

TEST_F(ProgressBarTest, CopySharesTheValueButNoIndicator)
{
    UProgressBar* bar = addBar(FTypes::Rect(10, 10, 210, 40), 0x5);
    bar->setText("Copying");
    UProgressBar* copy = bar->clone();
    // Pointers are compared: the copy uses the same value object, not an equal one. The copy was
    // not added to a view, which is why it has no indicator and the test releases it itself.
    EXPECT_EQ(copy->getValue(), bar->getValue());
    EXPECT_EQ(copy->getStyle(), 0x5);
    EXPECT_EQ(copy->getText(), "Copying");
    EXPECT_EQ(copy->getIndicator(), nullptr);
    copy->release();
    bar->setText(nullptr);
    EXPECT_EQ(bar->getText(), "");
}

} // namespace
