/*
 * Tests value boxes from their small timing and drag helpers up to complete boxes that receive
 * wheel messages and keys. Boxes are built without a window and judged by their value, bounds and
 * answers. The last part replaces the registrar of the mouse mode preference with a fake that
 * records the request, then runs the recorded callback in both directions. Mouse mode and
 * registrar are static and shared by all boxes, so tests that change them must put them back.
 */
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"

#include "framework/gui/controls/uupdownbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FMessage valueBoxWheel(int32_t distance, int32_t axis = 1)
{
    FMessage m("Wheel");
    m.setInt("Distance", distance);
    m.setInt("Axis", axis);
    return m;
}

TEST(ValueBoxArrowRepeat, StepsAtOnceAfter200ThenEvery50)
{
    UValueBoxArrowRepeat repeat(1000);
    std::vector<int64_t> steps;
    // Ticking every 10 from the start time of 1000, the helper steps at offset 0, waits until 200
    // and then steps every 50.
    for (int64_t t = 1000; t <= 1400; t += 10)
        if (repeat.tick(t, true))
            steps.push_back(t - 1000);
    EXPECT_EQ(steps, (std::vector<int64_t> { 0, 200, 250, 300, 350, 400 }));
    UValueBoxArrowRepeat off(0);
    EXPECT_FALSE(off.tick(0, false)) << "no step off the arrows";
    // The tick off the arrows has not used up the immediate first step, so it still comes at time
    // 5.
    EXPECT_TRUE(off.tick(5, true));
}

TEST(ValueBoxDragStepper, OnePixelMovesGiveAStepAtOnceThenOneEveryThree)
{
    UValueBoxDragStepper stepper;
    int32_t steps = 0;
    for (int32_t i = 0; i < 10; ++i)
        steps += stepper.feed(1);
    // Steps fall on pixels 1, 4, 7 and 10, which makes four.
    EXPECT_EQ(steps, 4);
    UValueBoxDragStepper jump;
    EXPECT_EQ(jump.feed(10), 1);
    EXPECT_EQ(jump.feed(0), 0) << "nothing more until the pointer moves";
    // Moving back 7 pixels gives two steps of three and leaves -1; the surplus of the first jump
    // of 10 is not carried over, or it would cancel these steps.
    EXPECT_EQ(jump.feed(-7), -2);
    EXPECT_EQ(jump.accumulated, -1);
}

TEST(ValueBox, WheelMovesAWideRangeByOnePercentAndANarrowOneByAStep)
{
    struct Case
    {
        int32_t maximum;
        int32_t start;
        int32_t distance;
        int32_t after;
    };
    // One percent of 1000 is 10, so 500 goes to 510 or 490; in the range up to 100 the box moves
    // by a step of 1.
    for (const Case& c : { Case { 1000, 500, 1, 510 }, Case { 1000, 500, -1, 490 }, Case { 100, 50, 1, 51 },
                           Case { 100, 50, -1, 49 } }) {
        UValueBox box(FTypes::Rect(0, 0, 60, 18), 0, c.start, 0, c.maximum, "", 0);
        FMessage wheel = valueBoxWheel(c.distance);
        EXPECT_EQ(box.receiveMessage(&wheel), 1);
        EXPECT_EQ(box.getValue()->getValue(), c.after) << c.maximum << " " << c.distance;
        // The wheel must close any edit it opened, since no later event would end it.
        EXPECT_FALSE(box.getValue()->isEditing());
    }
    UValueBox box(FTypes::Rect(0, 0, 60, 18), 0, 50, 0, 100, "", 0);
    FMessage horizontal = valueBoxWheel(1, 2);
    // The other axis is still answered with 1, so the message counts as handled although the value
    // does not move.
    EXPECT_EQ(box.receiveMessage(&horizontal), 1);
    EXPECT_EQ(box.getValue()->getValue(), 50);
}

TEST(ValueBox, KeysStepOnePageOrOneUnit)
{
    struct Case
    {
        UKeyCode key;
        int32_t after;
    };
    // From 20, a page is 10 and a unit is 1. The last two keys have no virtual key and are
    // recognised by their character together with the command modifier.
    const Case cases[] = {
        { UKeyCode(0, 15, 0), 30 },
        { UKeyCode(0, 16, 0), 10 },
        { UKeyCode(0, 12, 0), 21 },
        { UKeyCode(0, 14, 0), 19 },
        { UKeyCode('+', 0, UKeyCode::kCommand), 21 },
        { UKeyCode('-', 0, UKeyCode::kCommand), 19 },
    };
    for (const Case& c : cases) {
        UValueBox box(FTypes::Rect(0, 0, 60, 18), 0, 20, 0, 100, "", 0);
        EXPECT_TRUE(box.onKeyDown(c.key));
        EXPECT_EQ(box.getValue()->getValue(), c.after) << int(c.key.virtualKey) << " " << c.key.character;
    }
}

TEST(ValueBox, ArrowColumnNarrowsTheValueRectangle)
{
    UValueBox plain(FTypes::Rect(0, 0, 60, 18), 0, 0, 0, 10, "", 0);
    // The arrow column takes 60 - 47 = 13 at the right; a point at x 48 lies in it, and its height
    // decides between the upper half, 1, and the lower half, 2.
    EXPECT_EQ(plain.getBounds(), URect(0, 0, 47, 18));
    EXPECT_EQ(plain.arrowHalfAt(FTypes::Point(48, 2)), 1);
    EXPECT_EQ(plain.arrowHalfAt(FTypes::Point(48, 12)), 2);
    EXPECT_EQ(plain.arrowHalfAt(FTypes::Point(20, 2)), 0);
    UValueBox none(FTypes::Rect(0, 0, 60, 18), UValueBox::kNoUpDown, 0, 0, 10, "", 0);
    EXPECT_EQ(none.getBounds(), URect(0, 0, 60, 18));
    UValueBox bar(FTypes::Rect(0, 0, 60, 25), UValueBox::kHorizValueBar | UTextDisplay::kLed, 0, 0, 10, "", 0);
    // In this style the column takes only 7, and the value rectangle is 19 high inside the frame
    // of 25.
    EXPECT_EQ(bar.getBounds(), URect(0, 2, 53, 21));
}

TEST(ValueBox, PopupSliderBoxesAndOtherMouseModesTakeNoFocus)
{
    UValueBox box(FTypes::Rect(0, 0, 60, 18), 0, 0, 0, 10, "", 0);
    EXPECT_TRUE(box.isFocusable());
    UValueBox slider(FTypes::Rect(0, 0, 60, 18), UValueBox::kPopupSlider, 0, 0, 10, "", 0);
    EXPECT_FALSE(slider.isFocusable());
    UValueBox::setMouseMode(UValueBox::kModeDragSteps);
    // The box was built before the mode changed, so it must read the shared mode at each call and
    // not keep a copy.
    EXPECT_FALSE(box.isFocusable());
    UValueBox::setMouseMode(UValueBox::kModeTextInput);
}

TEST(ValueBox, StyleWords)
{
    EXPECT_EQ(UValueBox::parseStyleWords("no-updown popup-verti-slider"),
              UValueBox::kNoUpDown | UValueBox::kPopupVertiSlider);
    EXPECT_EQ(UValueBox::parseStyleWords("popup-slider"), UValueBox::kPopupSlider);
    EXPECT_EQ(UValueBox::parseStyleWords("border close-after-change"),
              UTextDisplay::kBorder | UValueBox::kCloseAfterChange);
}

TEST(RationalValueBox, ArrowValuesFollowAndSetTheFraction)
{
    auto* v = new URationalValue;
    v->setRational(3, 4);
    URationalValueBox box(FTypes::Rect(0, 0, 80, 18), 0, "", v);
    ASSERT_NE(box.getEditField(), nullptr);
    EXPECT_EQ(box.getNumeratorValue()->getValue(), 3);
    EXPECT_EQ(box.getDenominatorValue()->getValue(), 4);
    // A denominator of 0 is raised to 1, which keeps the fraction valid.
    box.getDenominatorValue()->setValue(0);
    EXPECT_EQ(box.getDenominatorValue()->getValue(), 1) << "the right arrow box never reaches 0";
    // The notifying setter is what carries an arrow's value into the fraction; the two parts are
    // written separately, giving 5/8 in the end.
    box.getNumeratorValue()->setValueNotify(5);
    EXPECT_EQ(v->getNumerator(), 5);
    box.getDenominatorValue()->setValueNotify(8);
    EXPECT_EQ(v->getDenominator(), 8);
    // The arrows are the controls' up/down boxes over the two values.
    int32_t boxes = 0;
    for (UView* child : *box.getSubviews())
        if (auto* arrows = cmCast<UUpDownBox>(static_cast<CmObject*>(child))) {
            ++boxes;
            EXPECT_TRUE(arrows->getValue() == box.getNumeratorValue() || arrows->getValue() == box.getDenominatorValue());
        }
    EXPECT_EQ(boxes, 2);
    FTypes::String text;
    v->toString(text);
    EXPECT_STREQ(text.text(), "5/8");
    v->release();
}

TEST(SegmentedValueBox, KeepsTheValueTextAndSwallowsKeys)
{
    auto* v = new UIntValue(0, 10);
    v->setImmediateNotify(true);
    v->setValue(3);
    USegmentedValueBox box(FTypes::Rect(0, 0, 80, 18), 0, "", v);
    EXPECT_STREQ(box.getShownText(), "3");
    v->setValue(7);
    EXPECT_STREQ(box.getShownText(), "7");
    // The key is reported as handled but has no effect, whereas the same key raises a plain value
    // box by one.
    EXPECT_TRUE(box.onKeyDown(UKeyCode(0, 12, 0)));
    EXPECT_EQ(v->getValue(), 7);
    v->release();
}

} // namespace

namespace {

// What the fake registrar saw; it keeps the value and answers as told.
struct SeenPreference
{
    UValueBox::PreferenceRequest request;
    std::vector<std::string> path;
    bool accept = true;
};
// The registrar is a plain function without a context argument, so it finds the current record
// through this pointer, which is valid only between SetUp and TearDown.
SeenPreference* seenPreference = nullptr;

bool fakePreferenceRegistrar(const UValueBox::PreferenceRequest& request)
{
    seenPreference->request = request;
    // The path is a list of strings ended by a null pointer and may itself be null; the strings
    // are copied so they can be compared after the call.
    for (const char* const* p = request.path; p && *p; ++p)
        seenPreference->path.push_back(*p);
    return seenPreference->accept;
}

class ValueBoxPreference : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = UValueBox::getPreferenceRegistrar();
        seenPreference = &seen;
        UValueBox::setPreferenceRegistrar(&fakePreferenceRegistrar);
    }
    void TearDown() override
    {
        // The receiver of a request owns its value, even when it refuses the request, and so has
        // to release it.
        if (seen.request.value)
            seen.request.value->release();
        UValueBox::setPreferenceRegistrar(saved);
        UValueBox::setMouseMode(UValueBox::kModeTextInput);
        seenPreference = nullptr;
    }
    UValueBox::PreferenceRegistrar saved = nullptr;
    SeenPreference seen;
};

} // namespace

TEST_F(ValueBoxPreference, AsksForTheModeListAndItsCallbackFollowsTheMode)
{
    EXPECT_TRUE(UValueBox::registerPreference());
    const UValueBox::PreferenceRequest& r = seen.request;
    EXPECT_EQ(r.tag, 123);
    EXPECT_STREQ(r.title, "Value Box/Time Control Mode");
    EXPECT_EQ(seen.path, (std::vector<std::string> { "Editing", "Controls" }));
    EXPECT_STREQ(r.group, "UValueBox");
    EXPECT_STREQ(r.key, "Mouse Mode");
    auto* list = cmCast<UStringListValue>(r.value);
    ASSERT_NE(list, nullptr);
    // The order of the entries matters because the index is the mode: 1 is stepping by clicks and
    // 2 is stepping by dragging.
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_STREQ(list->getString(0), "Text Input on Left-Click");
    EXPECT_STREQ(list->getString(1), "Increment/Decrement on Left/Right-Click");
    EXPECT_STREQ(list->getString(2), "Increment/Decrement on Left-Click and Drag");
    ASSERT_NE(r.callback, nullptr);

    // Filled from the mode, and the chosen index becomes the mode; other tags are not its own.
    list->setTarget(nullptr, 123);
    UValueBox::setMouseMode(UValueBox::kModeClickSteps);
    // With false the callback fills the list from the current mode; with true it makes the chosen
    // index the mode.
    r.callback(list, false);
    EXPECT_EQ(list->getValue(), 1);
    list->setValue(2);
    r.callback(list, true);
    EXPECT_EQ(UValueBox::getMouseMode(), UValueBox::kModeDragSteps);
    list->setTarget(nullptr, 7);
    list->setValue(0);
    // Tag 7 is not 123, so index 0 is ignored and the mode stays at dragging.
    r.callback(list, true);
    EXPECT_EQ(UValueBox::getMouseMode(), UValueBox::kModeDragSteps);
}

TEST_F(ValueBoxPreference, WithoutARegistrarOrManagerNothingIsAdded)
{
    seen.accept = false;
    EXPECT_FALSE(UValueBox::registerPreference());
    seen.request.value->release();
    // The record is emptied after the release so that TearDown does not release the value again,
    // and so that the null check below proves that no new request arrived.
    seen = SeenPreference();
    UValueBox::setPreferenceRegistrar(nullptr);
    EXPECT_FALSE(UValueBox::registerPreference());
    EXPECT_EQ(seen.request.value, nullptr);
}
