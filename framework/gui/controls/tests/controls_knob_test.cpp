/*
 * Checks how UKnob maps values to indicator points and back, and how clicks, drags, modifier keys
 * and the wheel change its value. Tests queue a press and later pointer positions on the fixture's
 * scripted mouse, then call onMouseDown, which works through that script before it returns. All
 * values run from 0 to 1000 and report to a shared SliderTarget. The 40 by 40 knobs have their
 * centre at (20, 20) and a radius of 20, on which the expected points and fractions rest.
 */
#include "controls_sliders_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/values/uintvalue.h"

namespace {

class KnobTest : public SliderFixture
{
protected:
    void TearDown() override
    {
        // The knob mode is a global, so the linear mode set by one test would change the drags of
        // the next. A pop-up slider left open by a failed test is closed before the base fixture
        // takes its own set-up down.
        gKnobMode = 0;
        if (UPopupSlider* open = UPopupSlider::getOpen())
            open->close();
        SliderFixture::TearDown();
    }
    UIntValue* makeValue(int32_t start)
    {
        auto* v = new UIntValue(0, 1000);
        v->setValue(start);
        // The target is attached after the start value is set, so its record holds only what the
        // knob does later. The caller owns the returned reference and releases it.
        v->setTarget(&target, 0);
        return v;
    }
    SliderTarget target;
};

TEST_F(KnobTest, TheIndicatorSweeps270DegreesOrAFullTurn)
{
    struct Case
    {
        int32_t style;
        int32_t value;
        FTypes::Point expected;
    };
    // Values grow clockwise. The normal sweep leaves 90 degrees free at the bottom, so 0 sits at
    // 45 degrees below the left: 20 * 0.707 is about 14, giving (20 - 14, 20 + 14) = (6, 34). The
    // alpha dial uses the whole circle from the bottom, so 0 and 1000 share a point and 250, a
    // quarter turn on, is at the left.
    const Case cases[] = {
        { 0, 0, FTypes::Point(6, 34) },     // lower left
        { 0, 500, FTypes::Point(20, 0) },   // straight up
        { 0, 1000, FTypes::Point(34, 34) }, // lower right
        { UKnob::kAlphaDial, 0, FTypes::Point(20, 40) },
        { UKnob::kAlphaDial, 1000, FTypes::Point(20, 40) },
        { UKnob::kAlphaDial, 250, FTypes::Point(0, 20) }, // left
    };
    for (const Case& c : cases) {
        UIntValue* v = makeValue(c.value);
        UKnob knob(FTypes::Rect(0, 0, 40, 40), c.style, v);
        // The knob keeps its own reference to the value, so the test can drop its own before using
        // the knob.
        v->release();
        FTypes::Point p;
        knob.getIndicatorPoint(p);
        EXPECT_EQ(p, c.expected) << c.style << " " << c.value;
    }
}

TEST_F(KnobTest, PointsGiveValuesByTheirAngle)
{
    UIntValue* v = makeValue(0);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    EXPECT_FLOAT_EQ(knob.pointToValue(FTypes::Point(20, 0)), 0.5f);
    // The dead zone at the bottom: its right half is the maximum, its left the minimum.
    EXPECT_FLOAT_EQ(knob.pointToValue(FTypes::Point(25, 39)), 1.0f);
    EXPECT_FLOAT_EQ(knob.pointToValue(FTypes::Point(15, 39)), 0.0f);
    // The right-hand point is 135 degrees from lower left to top plus 90 more: 225 / 270 = 0.8333.
    EXPECT_NEAR(knob.pointToValue(FTypes::Point(40, 20)), 0.8333f, 1e-3);
    v->release();
}

TEST_F(KnobTest, AClickAboveTheCentreSetsAnAbsoluteKnobToTheMiddle)
{
    UIntValue* v = makeValue(0);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    mouse.press(FTypes::Point(20, 0));
    EXPECT_TRUE(knob.onMouseDown(FTypes::Point(20, 0)));
    EXPECT_EQ(v->getValue(), 500);
    v->release();
}

TEST_F(KnobTest, DraggingThroughTheDeadZonePinsTheMaximum)
{
    UIntValue* v = makeValue(950);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    FTypes::Point start;
    // Pressing right on the indicator for 950 starts the drag without a jump.
    knob.getIndicatorPoint(start);
    mouse.press(start);
    mouse.then(FTypes::Point(25, 39));
    mouse.then(FTypes::Point(15, 39));
    // Taken alone, (15, 39) would give 0 and (2, 30) about 59. The drag came through the gap from
    // the maximum, so it must hold 1000 instead of jumping to the low end.
    mouse.then(FTypes::Point(2, 30));
    knob.onMouseDown(start);
    EXPECT_EQ(v->getValue(), 1000);
    EXPECT_EQ(target.values().back(), 1000);
    v->release();
}

TEST_F(KnobTest, LinearDragsCountUpAndRightAndShiftGoesOnFinely)
{
    gKnobMode = UKnob::kModeLinear;
    struct Case
    {
        FTypes::Point to;
        int32_t expected;
    };
    // A pixel is worth 1/200 of the range, with up and right adding and down and left subtracting.
    // From 250, 100 up gives 750; 100 up and 100 left cancel out; 50 right gives 500.
    for (const Case& c : { Case { FTypes::Point(100, 0), 750 }, Case { FTypes::Point(0, 0), 250 },
                           Case { FTypes::Point(150, 100), 500 } }) {
        UIntValue* v = makeValue(250);
        UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
        mouse.press(FTypes::Point(100, 100));
        mouse.then(c.to);
        knob.onMouseDown(FTypes::Point(100, 100));
        EXPECT_EQ(v->getValue(), c.expected) << c.to.x << "," << c.to.y;
        v->release();
    }
    UIntValue* v = makeValue(250);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    mouse.press(FTypes::Point(100, 100));
    mouse.then(FTypes::Point(100, 50));
    // The pass on which Shift goes down becomes the new starting point. The fine part is counted
    // from y = 49 to 14, 35 pixels, and not from 50.
    mouse.then(FTypes::Point(100, 49), UInputState::kShift);
    mouse.then(FTypes::Point(100, 14), UInputState::kShift);
    knob.onMouseDown(FTypes::Point(100, 100));
    // 50 pixels add a quarter; with Shift the next 35 add a tenth.
    EXPECT_EQ(v->getValue(), 600);
    v->release();
}

TEST_F(KnobTest, OptionSwitchesACircularKnobToTheLinearDrag)
{
    UIntValue* v = makeValue(250);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    UInputState::setKeyModifiers(UInputState::kOption | UInputState::kShift);
    mouse.press(FTypes::Point(20, 20), UInputState::kOption | UInputState::kShift);
    // The knob mode is still circular here. The 35 pixels up at the fine rate of 1/350 each add
    // 100 to 250, which only a linear drag gives.
    mouse.then(FTypes::Point(20, -15), UInputState::kOption | UInputState::kShift);
    knob.onMouseDown(FTypes::Point(20, 20));
    EXPECT_EQ(v->getValue(), 350);
    v->release();
}

TEST_F(KnobTest, OptionClickOrThePopupStyleOpensThePopUpSlider)
{
    UIntValue* v = makeValue(500);
    UKnob plain(FTypes::Rect(0, 0, 40, 40), 0, v);
    UKnob popup(FTypes::Rect(0, 0, 40, 40), UKnob::kPopupSlider, v);
    int32_t opened = 0;
    // The slider is open only while onMouseDown is tracking, so it has to be observed from inside
    // the loop; by the time the call returns it is closed again.
    mouse.onPass = [&] {
        if (UPopupSlider::getOpen())
            ++opened;
    };
    mouse.press(FTypes::Point(20, 20), UInputState::kOption);
    plain.onMouseDown(FTypes::Point(20, 20));
    EXPECT_EQ(opened, 1);
    mouse.press(FTypes::Point(20, 20));
    popup.onMouseDown(FTypes::Point(20, 20));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(UPopupSlider::getOpen(), nullptr);
    // A plain click turns the knob instead.
    mouse.press(FTypes::Point(20, 0));
    plain.onMouseDown(FTypes::Point(20, 0));
    EXPECT_EQ(opened, 2);
    v->release();
}

TEST_F(KnobTest, OnlyTheRoundFaceTakesClicks)
{
    UIntValue* v = makeValue(0);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    EXPECT_FALSE(knob.containsPoint(FTypes::Point(1, 1)));
    EXPECT_FALSE(knob.containsPoint(FTypes::Point(39, 38)));
    EXPECT_TRUE(knob.containsPoint(FTypes::Point(20, 20)));
    // The rim counts as inside: (20, 0) is exactly 20 from the centre, while the corner point (39,
    // 38) is about 26 away.
    EXPECT_TRUE(knob.containsPoint(FTypes::Point(20, 0)));
    EXPECT_EQ(knob.getRadius(), 20);
    v->release();
}

TEST_F(KnobTest, AHorizontalWheelTurnsTheKnob)
{
    UIntValue* v = makeValue(500);
    UKnob knob(FTypes::Rect(0, 0, 40, 40), 0, v);
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 2);
    wheel.setInt("Distance", 1);
    knob.receiveMessage(&wheel);
    // One step of the wheel adds a hundredth of the range, 10 of 1000.
    EXPECT_EQ(v->getValue(), 510);
    v->release();
}

} // namespace
