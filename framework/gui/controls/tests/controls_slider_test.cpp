/*
 * Checks slider geometry, mouse tracking, keys and the wheel by exact numbers, with the mouse
 * played from a script. A test sets button and pointer with mouse.press(), may queue further
 * states with then() or hold(), and calls onMouseDown(), which runs the whole drag before it
 * returns. A slider of 100 pixels with a handle of 16 leaves 84 pixels of travel, so in a range of
 * 840 one pixel is worth 10. The target records what the value reports, while onPass samples the
 * value between tracking passes.
 */
#include "controls_sliders_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"

namespace {

// Adds a recording target to the scripted mouse and clock, and clears the global slider mode so
// that one test's choice cannot reach the next.
class SliderTest : public SliderFixture
{
protected:
    void TearDown() override
    {
        gSliderMode = 0;
        SliderFixture::TearDown();
    }
    // A value of 0 ... maximum that tells the target.
    UIntValue* makeValue(int32_t maximum, int32_t start)
    {
        auto* v = new UIntValue(0, maximum);
        // Set before the target is attached, so the start value cannot show up among the recorded
        // changes.
        v->setValue(start);
        v->setTarget(&target, 0);
        return v;
    }
    SliderTarget target;
};

// Gives the handle's offset along the slider's axis, its top edge when vertical, so one table can
// hold both orientations.
int32_t sliderHandleLeft(USlider& s)
{
    FTypes::Rect r;
    s.getHandleRect(r, s.getValue()->getNormalized(), nullptr);
    return s.isVertical() ? r.top : r.left;
}

TEST_F(SliderTest, HandlePositionsFollowOrientationAndReversal)
{
    struct Case
    {
        int32_t style;
        FTypes::Rect frame;
        int32_t mode;
        int32_t value;
        int32_t expected;
    };
    // Expected offsets are the normalized value times the travel. A handle of 16 in 100 pixels
    // travels 84: half gives 42, a quarter 21, and a reversed quarter 0.75 * 84 = 63. The small
    // handle of 10 travels 90, or 66 between the arrows, which gives 12 to 78. The border takes 2
    // pixels a side, so 104 by 20 acts like 100 by 16.
    const Case cases[] = {
        { 0, FTypes::Rect(0, 0, 100, 16), 2, 50, 42 },
        // The value's reverse bit flips it, unless the slider ignores it.
        { 0, FTypes::Rect(0, 0, 100, 16), 4, 25, 63 },
        { USlider::kNoReverse, FTypes::Rect(0, 0, 100, 16), 4, 25, 21 },
        { USlider::kHorizontalSmallReversed, FTypes::Rect(0, 0, 100, 16), 2, 0, 90 },
        // Vertical: the maximum is at the top.
        { USlider::kVertical, FTypes::Rect(0, 0, 16, 100), 2, 100, 0 },
        { USlider::kVertical, FTypes::Rect(0, 0, 16, 100), 2, 0, 84 },
        // Small ramp sliders leave 12 pixels at each end for the arrows.
        { USlider::kHorizontalSmall | USlider::kRamp, FTypes::Rect(0, 0, 100, 16), 2, 0, 12 },
        { USlider::kHorizontalSmall | USlider::kRamp, FTypes::Rect(0, 0, 100, 16), 2, 100, 78 },
        // A border insets the slider's own coordinates.
        { USlider::kBorder, FTypes::Rect(0, 0, 104, 20), 2, 50, 42 },
    };
    for (const Case& c : cases) {
        auto* v = new UIntValue(0, 100);
        v->setMode(c.mode);
        v->setValue(c.value);
        USlider s(c.frame, c.style, v);
        // The slider keeps its own reference, so the value stays alive until the slider leaves the
        // scope.
        v->release();
        EXPECT_EQ(sliderHandleLeft(s), c.expected) << c.style << " " << c.value;
    }
}

TEST_F(SliderTest, HandleSizesAndVolumeSliderStyle)
{
    USlider plain(FTypes::Rect(0, 0, 100, 16), 0, 0, 0, 10);
    EXPECT_EQ(plain.getThumbSize(), 16);
    USlider small(FTypes::Rect(0, 0, 100, 16), USlider::kVerticalSmall, 0, 0, 10);
    EXPECT_EQ(small.getThumbSize(), 10);
    USlider bar(FTypes::Rect(0, 0, 60, 14), USlider::kPopup, 0, 0, 10);
    EXPECT_EQ(bar.getThumbSize(), 14);
    auto* v = new UIntValue(0, 10);
    UVolumeSlider volume(FTypes::Rect(0, 0, 60, 14), v);
    v->release();
    // The style is pinned as a literal, so a change to the bits a volume slider sets shows up
    // here.
    EXPECT_EQ(volume.getStyle(), 0x1098);
    EXPECT_TRUE(volume.isKindOf("USlider"));
    EXPECT_STREQ(volume.getClassName(), "UVolumeSlider");
}

TEST_F(SliderTest, JumpClickPutsTheHandleCentreUnderThePointer)
{
    UIntValue* v = makeValue(840, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kJump, v);
    mouse.press(FTypes::Point(49, 8));
    EXPECT_TRUE(s.onMouseDown(FTypes::Point(49, 8)));
    // grab is half the handle less one: (49 - 7) / 84.
    EXPECT_EQ(v->getValue(), 420);
    // A click on the handle grabs it where it is, though its pixel rounds the value.
    v->setValue(425);
    // At 425 the handle's left edge is at 42.5, drawn at a whole pixel, so x = 49 lies on it.
    // Working the value out again from the pixel would give 420; grabbing must leave 425.
    mouse.press(FTypes::Point(49, 8));
    s.onMouseDown(FTypes::Point(49, 8));
    EXPECT_EQ(v->getValue(), 425);
    v->release();
}

TEST_F(SliderTest, TouchModeIgnoresClicksOffTheHandleUnlessOptionIsHeld)
{
    UIntValue* v = makeValue(840, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kTouch, v);
    // At value 0 the handle covers 0 to 15, so x = 91 is off it. The click is still taken, but
    // neither value nor target hears of it.
    mouse.press(FTypes::Point(91, 8));
    EXPECT_TRUE(s.onMouseDown(FTypes::Point(91, 8)));
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_TRUE(target.seen.empty());
    // With Option the same click jumps: (91 - 7) / 84 is the full range.
    mouse.press(FTypes::Point(91, 8), UInputState::kOption);
    EXPECT_TRUE(s.onMouseDown(FTypes::Point(91, 8)));
    EXPECT_EQ(v->getValue(), 840);
    v->release();
}

TEST_F(SliderTest, TheUsersModeAppliesWithoutAModeBit)
{
    UIntValue* v = makeValue(840, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), 0, v);
    // The style carries no mode bit, so the global mode decides. It is read at each press, which
    // lets one slider ignore the first click and jump on the second.
    gSliderMode = USlider::kModeTouch;
    mouse.press(FTypes::Point(91, 8));
    s.onMouseDown(FTypes::Point(91, 8));
    EXPECT_EQ(v->getValue(), 0);
    gSliderMode = USlider::kModeJump;
    mouse.press(FTypes::Point(91, 8));
    s.onMouseDown(FTypes::Point(91, 8));
    EXPECT_EQ(v->getValue(), 840);
    v->release();
}

TEST_F(SliderTest, RampWithArrowsRampsInTheEndZonesAndJumpsElsewhere)
{
    UIntValue* v = makeValue(1000, 500);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kHorizontalSmall | USlider::kRamp, v);
    // The script moves the clock 10 ms per pass, so "more than 500" first holds at 510 and "more
    // than 50" at 60 after that: 10000, 10510, 10570. The next step would be due at 10630, after
    // the 600 ms hold has ended.
    mouse.tick = 10;
    mouse.press(FTypes::Point(5, 8));
    mouse.hold(FTypes::Point(5, 8), 600);
    s.onMouseDown(FTypes::Point(5, 8));
    // One step at once, the next after more than 500 ms, then one per more than 50 ms.
    EXPECT_EQ(target.values(), (std::vector<int32_t> { 490, 480, 470 }));
    EXPECT_EQ(target.times(), (std::vector<uint32_t> { 10000, 10510, 10570 }));
    target.seen.clear();
    // The middle jumps: travel 66, grab 4 + 12.
    mouse.press(FTypes::Point(70, 8));
    s.onMouseDown(FTypes::Point(70, 8));
    // (70 - 16) / 66 is 0.818 of the range.
    EXPECT_EQ(v->getValue(), 818);
    v->release();
}

TEST_F(SliderTest, RampStopsWhenTheHandleReachesThePointer)
{
    UIntValue* v = makeValue(100, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kRamp, v);
    // Steps of 1 come at once, after 600 ms, then every 100 ms, so the 29th is due at 3300 ms. The
    // hold of 5000 ms would allow more; reaching the pointer is what ends the ramp.
    mouse.tick = 100;
    mouse.press(FTypes::Point(30, 8));
    mouse.hold(FTypes::Point(30, 8), 5000);
    s.onMouseDown(FTypes::Point(30, 8));
    // The handle's grab point (left + 7) passes x = 30 at 0.29 (left 24).
    EXPECT_EQ(v->getValue(), 29);
    v->release();
}

TEST_F(SliderTest, ShiftDragsATenthAsFastAndReleasingItJumpsBack)
{
    UIntValue* v = makeValue(1000, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kJump, v);
    mouse.press(FTypes::Point(8, 8));
    mouse.then(FTypes::Point(50, 8));
    mouse.then(FTypes::Point(92, 8), UInputState::kShift);
    mouse.then(FTypes::Point(91, 8));
    std::vector<int32_t> seen;
    // onPass runs before the script moves on, so each sample shows the result of the state before
    // it, the first being the press itself.
    mouse.onPass = [&] { seen.push_back(v->getValue()); };
    s.onMouseDown(FTypes::Point(8, 8));
    // On the handle at 8 (grab 8): 42 px is half the range; with Shift the
    // next 42 px add a twentieth; without it the handle is under the pointer again.
    EXPECT_EQ(seen, (std::vector<int32_t> { 0, 500, 550, 988 }));
    v->release();
}

TEST_F(SliderTest, DraggingAcrossTheDefaultStopsOnIt)
{
    // The third argument is the default. The drag ends at 42 of 84 pixels, which is 500, while 503
    // lies at 42.25, within the same pixel; the value must settle on 503.
    auto* v = new UIntDefValue(0, 1000, 503);
    v->setValue(0);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kJump, v);
    mouse.press(FTypes::Point(8, 8));
    mouse.then(FTypes::Point(50, 8));
    std::vector<int32_t> seen;
    mouse.onPass = [&] { seen.push_back(v->getValue()); };
    s.onMouseDown(FTypes::Point(8, 8));
    EXPECT_EQ(seen.back(), 503);
    v->release();
}

TEST_F(SliderTest, RelativeModeMovesWithThePointerWithoutJumping)
{
    UIntValue* v = makeValue(840, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), 0, v);
    gSliderMode = USlider::kModeRelative;
    mouse.press(FTypes::Point(80, 8));
    mouse.then(FTypes::Point(90, 8));
    std::vector<int32_t> seen;
    mouse.onPass = [&] { seen.push_back(v->getValue()); };
    s.onMouseDown(FTypes::Point(80, 8));
    ASSERT_EQ(seen.size(), 2u);
    // The press is far off the handle, yet the value may barely move; a jump to x = 80 would give
    // over 800. The next 10 pixels are then worth 100.
    EXPECT_LT(seen[0], 20);
    EXPECT_EQ(seen[1] - seen[0], 100);
    v->release();
}

TEST_F(SliderTest, EachPressIsOneEditAndTransparentSlidersPassClicksOffTheHandle)
{
    UIntValue* v = makeValue(840, 0);
    USlider s(FTypes::Rect(0, 0, 100, 16), USlider::kMouseTransparent | USlider::kJump, v);
    mouse.press(FTypes::Point(60, 8));
    // Off the handle the answer is false, which leaves the click for whatever lies beneath.
    EXPECT_FALSE(s.onMouseDown(FTypes::Point(60, 8)));
    EXPECT_EQ(v->getValue(), 0);
    mouse.press(FTypes::Point(4, 8));
    EXPECT_TRUE(s.onMouseDown(FTypes::Point(4, 8)));
    v->setEnabled(false);
    mouse.press(FTypes::Point(60, 8));
    // A disabled value changes the answer: the same spot off the handle is now taken, still
    // without an effect.
    EXPECT_TRUE(s.onMouseDown(FTypes::Point(60, 8)));
    EXPECT_EQ(v->getValue(), 0);
    v->release();
}

TEST_F(SliderTest, KeysStepJumpAndReset)
{
    auto* v = new UIntDefValue(0, 100, 40);
    v->setTarget(&target, 0);
    v->setValue(95);
    USlider s(FTypes::Rect(0, 0, 100, 16), 0, v);
    UKeyCode key;
    key.virtualKey = 15;
    // Not focusable: the keys go elsewhere.
    EXPECT_FALSE(s.onKeyDown(key));
    s.setFocusable(true);
    EXPECT_TRUE(s.onKeyDown(key));
    EXPECT_EQ(v->getValue(), 100);
    // Ten single steps up are cut off at the maximum, and each one is reported. The 95 set from
    // code is not in the list.
    EXPECT_EQ(target.values(), (std::vector<int32_t> { 96, 97, 98, 99, 100 }));
    struct Step
    {
        uint8_t key;
        int32_t expected;
    };
    // The steps build on each other, starting from 100: ten down, one down, one up, one up, one
    // down, minimum, maximum, default. Changing their order changes the expected values.
    for (const Step& step : { Step { 16, 90 }, Step { 11, 89 }, Step { 12, 90 }, Step { 13, 91 }, Step { 14, 90 },
                              Step { 9, 0 }, Step { 10, 100 }, Step { 7, 40 } }) {
        key.virtualKey = step.key;
        EXPECT_TRUE(s.onKeyDown(key)) << int(step.key);
        EXPECT_EQ(v->getValue(), step.expected) << int(step.key);
    }
    key.virtualKey = 15;
    key.modifiers = UKeyCode::kShift;
    // A key that was taken above is refused once Shift is held.
    EXPECT_FALSE(s.onKeyDown(key));
    key.modifiers = 0;
    key.virtualKey = 3;
    EXPECT_FALSE(s.onKeyDown(key));
    v->release();
}

TEST_F(SliderTest, AHorizontalWheelTurnsOnlyHorizontalSliders)
{
    UIntValue* v = makeValue(100, 50);
    USlider across(FTypes::Rect(0, 0, 100, 16), 0, v);
    // Both sliders share one value, so the upright one goes first: 50 afterwards proves that it
    // ignored the message.
    USlider upright(FTypes::Rect(0, 0, 16, 100), USlider::kVertical, v);
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 2);
    wheel.setInt("Distance", 1);
    upright.receiveMessage(&wheel);
    EXPECT_EQ(v->getValue(), 50);
    across.receiveMessage(&wheel);
    EXPECT_EQ(v->getValue(), 51);
    v->release();
}

TEST_F(SliderTest, TheSchemeMakesASliderForKindFive)
{
    UScheme scheme;
    auto* v = new UIntValue(0, 10);
    UView* view = scheme.createControl(5, FTypes::Rect(3, 3, 147, 17), USlider::kHorizontal, v, nullptr);
    ASSERT_NE(view, nullptr);
    auto* slider = cmCast<USlider>(view);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getValue(), v);
    EXPECT_EQ(slider->getStyle(), USlider::kHorizontal);
    EXPECT_EQ(slider->getFrame(), FTypes::Rect(3, 3, 147, 17));
    EXPECT_EQ(slider->getThumbSize(), 16);
    // view and slider are the same object, so a single release ends it; the value needs its own.
    view->release();
    v->release();
}

} // namespace
