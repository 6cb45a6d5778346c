/*
 * Tests how a control works with the value it is bound to: binding, redraws, focus, mouse wheel,
 * tooltips, default clicks, click listeners and copies. The helper classes record what reaches
 * them (redraw rectangles, target messages, clicks, focus requests), and the tests compare those
 * records with the state of the value. Changes go in through the control or directly through its
 * value, and redraws are counted after one main loop step. Key modifiers, mouse buttons, the edit
 * modifier pool and the focus hook are shared by the whole process, so tests that change them put
 * them back. Reference counts matter throughout, because a value can be held by its creator and by
 * several controls at once.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/base/cmstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/base/upoint.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A shown window: attached, visible, drawing at once.
class CtlWindow : public UWindow
{
public:
    CtlWindow()
        : UWindow(FTypes::Rect(0, 0, 400, 300), "window", 0)
    {
    }
    bool isVisible() const override { return true; }
    bool isAttached() const override { return true; }
    bool isUpdateDeferred() const override { return false; }
    // Accepts the rectangle and does nothing with it; the tests look at what the controls record
    // instead.
    bool invalidRect(const FTypes::Rect&) override { return true; }
};

// Records the redraws its value's notices cause instead of drawing.
class CtlControl : public UControl
{
public:
    using UControl::UControl;
    // Does not call the base class, so one entry stands for one redraw request and nothing is
    // painted.
    bool redrawRect(const FTypes::Rect& r) override
    {
        // Stores a copy as a URect, since the argument is only a reference lent for the call.
        redraws.emplace_back(r);
        return true;
    }
    std::vector<URect> redraws;
};

// A range value whose target hears "BeginEdit" and "EndEdit".
class CtlEditValue : public UIntValue
{
public:
    CtlEditValue(int32_t minimum, int32_t maximum)
        : UIntValue(minimum, maximum)
    {
        // Set here in the constructor, so the flag is on before a test attaches a target or turns
        // the wheel.
        flags |= kEditMessages;
    }
};

// Logs what its value tells it: edit messages by name, updates as "update".
class CtlTarget : public CmObject
{
public:
    // Both arguments are ignored; the number of "update" entries is what the wheel test counts.
    void update(CmObject*, int32_t) override { log.push_back("update"); }
    int32_t receiveMessage(FMessage* m) override
    {
        // The name is copied into a std::string, so the log stays valid after the message is
        // released.
        log.push_back(m->getName());
        return 0;
    }
    std::vector<std::string> log;
};

// Redraw counts are read only after this step, including the checks that expect none, so that a
// pending notice cannot go unnoticed. Messages to a value's target need no flush; the wheel test
// reads its log directly.
void ctlFlush()
{
    processMainLoopStep();
}

// The caller owns the returned message and must release it. Axis 1 turns the value; axis 2 is
// accepted without effect. Both numbers are 64 bits wide so that extreme distances can be sent.
FMessage* ctlWheel(int64_t axis, int64_t distance)
{
    auto* m = new FMessage("Wheel");
    m->setInt("Axis", axis);
    m->setInt("Distance", distance);
    return m;
}

// Clears the static input state before and after each test, so that keys or buttons set in one
// test cannot change the outcome of the next, even when an assertion ends a test early.
class ControlBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UInputState::setKeyModifiers(0);
        UInputState::setEventMouseButtons(0);
    }
    void TearDown() override
    {
        UInputState::setKeyModifiers(0);
        UInputState::setEventMouseButtons(0);
    }
};

TEST_F(ControlBase, ConstructorsBindAValueAndFollowIt)
{
    // The numbers are value, minimum and maximum: 15 in the range 0 to 10 ends at 10.
    CtlControl ranged(FTypes::Rect(0, 0, 20, 10), "r", 15, 0, 10);
    EXPECT_TRUE(ranged.getValue()->isTypeOf("UIntValue"));
    EXPECT_EQ(ranged.getIntValue(), 10) << "set through the value, so clamped";
    EXPECT_EQ(ranged.getMax(), 10);

    // With a null value the control makes its own, with the range 0 to 100 and the value 0.
    CtlControl none(FTypes::Rect(0, 0, 20, 10), "n", nullptr);
    EXPECT_TRUE(none.getValue()->isTypeOf("UIntValue"));
    EXPECT_EQ(none.getMin(), 0);
    EXPECT_EQ(none.getMax(), 100);
    EXPECT_EQ(none.getIntValue(), 0);

    // The fifth number is the default. It is stored apart from the current value, so 7 can be read
    // back while the value stays 3.
    CtlControl withDefault(FTypes::Rect(0, 0, 20, 10), "d", 3, 0, 10, 7);
    int32_t def = 0;
    ASSERT_TRUE(withDefault.getValue()->getDefault(def));
    EXPECT_EQ(def, 7);
    EXPECT_EQ(withDefault.getIntValue(), 3);

    auto* given = new UIntValue(0, 5);
    given->setEnabled(false);
    {
        CtlControl shown(FTypes::Rect(0, 0, 20, 10), "g", given);
        EXPECT_EQ(shown.getValue(), given);
        // One reference belongs to this test and one to the control. The count falls back to 1
        // when the control leaves the inner scope.
        EXPECT_EQ(given->getRefCount(), 2);
        EXPECT_FALSE(shown.UView::isEnabled()) << "the view takes the value's state";
        CtlWindow window;
        window.addView(&shown);
        // The window takes over the reference it is given, but this control lives on the stack.
        // The extra reference keeps removeView from giving up the last one and deleting it.
        shown.incRef();
        given->setEnabled(true);
        ctlFlush();
        EXPECT_TRUE(shown.UView::isEnabled());
        EXPECT_EQ(shown.redraws.size(), 1u) << "the control follows its value";
        window.removeView(&shown);
    }
    EXPECT_EQ(given->getRefCount(), 1);
    given->release();
}

// A default-constructed control has a value, but changes to that value cause no redraw. Binding
// another value with setValue starts the following, and the binding itself accounts for the one
// redraw expected here.
TEST_F(ControlBase, DefaultConstructedControlDoesNotFollowItsValueUntilBound)
{
    CtlWindow window;
    auto* control = new CtlControl;
    window.addView(control);
    control->getValue()->setValue(40);
    ctlFlush();
    EXPECT_TRUE(control->redraws.empty());
    auto* v = new UIntValue(0, 9);
    control->setValue(v);
    // The control took its own reference in setValue, so the creator's can go.
    v->release();
    ctlFlush();
    EXPECT_EQ(control->redraws.size(), 1u);
}

TEST_F(ControlBase, RebindingTheSameValueKeepsItAliveAndFollowed)
{
    CtlWindow window;
    auto* value = new UIntValue(0, 10);
    auto* control = new CtlControl(FTypes::Rect(0, 0, 30, 20), "c", value);
    value->release(); // only the control holds it now
    window.addView(control);
    // The control holds the only reference. If setValue released the old value before taking the
    // new one, it would destroy the very object being bound; the count must still be 1 afterwards.
    control->setValue(value);
    EXPECT_EQ(control->getValue(), value);
    EXPECT_EQ(value->getRefCount(), 1);
    ctlFlush();
    // Discards anything the rebinding drew, so the count below covers only the change to 4.
    // Exactly one entry also shows that the control is not registered twice with the value.
    control->redraws.clear();
    value->setValue(4);
    ctlFlush();
    ASSERT_EQ(control->redraws.size(), 1u);
    EXPECT_TRUE(viewsRectIs(control->redraws[0], 0, 0, 30, 20));
}

// The same value is bound first to a control without a window and then to one inside a window;
// only the second may redraw.
TEST_F(ControlBase, BindingRedrawsOnlyAnAttachedControl)
{
    CtlControl detached(FTypes::Rect(0, 0, 10, 10), "d", nullptr);
    auto* v = new UIntValue(0, 10);
    detached.setValue(v);
    ctlFlush();
    EXPECT_TRUE(detached.redraws.empty());

    CtlWindow window;
    auto* attached = new CtlControl(FTypes::Rect(0, 0, 10, 10), "a", nullptr);
    window.addView(attached);
    attached->setValue(v);
    ctlFlush();
    EXPECT_EQ(attached->redraws.size(), 1u);
    v->release();
}

// Disabling a value reaches the window through the control that follows it. Focus is dropped only
// when that control has it, so disabling the neighbour's value first must leave the focus alone.
TEST_F(ControlBase, DisablingTheFocusControlsValueClearsTheWindowFocus)
{
    CtlWindow window;
    auto* control = new CtlControl(FTypes::Rect(0, 0, 10, 10), "c", 1, 0, 5);
    auto* other = new CtlControl(FTypes::Rect(0, 20, 10, 30), "o", 1, 0, 5);
    window.addView(control);
    window.addView(other);
    window.setFocusView(control);
    other->getValue()->setEnabled(false);
    ctlFlush();
    EXPECT_EQ(window.getFocusView(), control) << "another control's value";
    control->getValue()->setEnabled(false);
    ctlFlush();
    EXPECT_EQ(window.getFocusView(), nullptr);
    EXPECT_FALSE(control->UView::isEnabled());
    EXPECT_EQ(control->redraws.size(), 1u);
}

// Covers a value destroyed while a control still points to it. The control must drop the old
// pointer, make a fresh value with the range 0 to 100 and follow it, without a redraw for the
// exchange.
TEST_F(ControlBase, ADestroyedValueIsReplacedWithoutRedraw)
{
    CtlWindow window;
    auto* shared = new UIntValue(0, 10);
    auto* control = new CtlControl(FTypes::Rect(0, 0, 10, 10), "c", shared);
    window.addView(control);
    delete shared; // gone while the control still holds it
    // Read before any flush: the replacement has to be in place as soon as the delete returns.
    UValue* replacement = control->getValue();
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, shared);
    EXPECT_EQ(replacement->getMax(), 100);
    EXPECT_EQ(replacement->getValue(), 0);
    ctlFlush();
    EXPECT_TRUE(control->redraws.empty());
    replacement->setValue(5);
    ctlFlush();
    EXPECT_EQ(control->redraws.size(), 1u) << "the control follows the new value";
}

// Each wheel message must produce "BeginEdit" first, exactly one "update" and "EndEdit" last, and
// must leave the value out of editing. This also holds when the result is clamped at an end of the
// range.
TEST_F(ControlBase, WheelTurnsEditTheValueInsideOneBracket)
{
    struct Case
    {
        const char* what;
        int32_t maximum;
        int32_t start;
        // Wide enough for INT64_MIN and INT64_MAX. Mode 4 reverses the direction, and the negation
        // of INT64_MIN does not fit in int64_t, so that row checks that the value still ends at
        // the top, 1000.
        int64_t distance;
        bool stepped;
        int32_t mode;
        int32_t modifiers;
        int32_t expected;
    };
    // With a range of 149, or a stepped value, a turn moves by 1 whatever the distance, and
    // distance 0 counts as up. Larger ranges move by one percent per unit: 3 on 1000 gives 30, and
    // 3 on 150 gives 4.5, which ends at 5. Shift cuts the move to a fifth, 30 to 6, while Command
    // changes nothing. Results stay in range, so 990 plus 30 ends at 1000.
    const Case cases[] = {
        { "small range, up", 149, 50, 3, false, 2, 0, 51 },
        { "small range, down", 149, 50, -3, false, 2, 0, 49 },
        { "small range, no distance", 149, 50, 0, false, 2, 0, 51 },
        { "stepped", 1000, 500, 3, true, 2, 0, 501 },
        { "large range", 1000, 500, 3, false, 2, 0, 530 },
        { "large range with Shift", 1000, 500, 3, false, 2, UInputState::kShift, 506 },
        { "Shift with Command", 1000, 500, 3, false, 2, UInputState::kShift | UInputState::kCommand, 506 },
        { "Command alone", 1000, 500, 3, false, 2, UInputState::kCommand, 530 },
        { "mode 4 turns the other way", 1000, 500, 3, false, 4, 0, 470 },
        { "past the top", 1000, 990, 3, false, 2, 0, 1000 },
        { "below the bottom", 1000, 10, -3, false, 2, 0, 0 },
        { "150 is a large range", 150, 0, 3, false, 2, 0, 5 },
        { "the lowest distance in mode 4", 1000, 500, INT64_MIN, false, 4, 0, 1000 },
        { "the highest distance", 1000, 500, INT64_MAX, false, 2, 0, 1000 },
    };
    for (const Case& c : cases) {
        UInputState::setKeyModifiers(c.modifiers);
        CtlTarget target;
        auto* value = new CtlEditValue(0, c.maximum);
        // The start value is set before the target is attached, so the log holds only what the
        // wheel causes.
        value->setValue(c.start);
        value->setStepped(c.stepped);
        value->setMode(c.mode);
        value->setTarget(&target, 1);
        CtlControl control(FTypes::Rect(0, 0, 10, 10), "c", value);
        FMessage* wheel = ctlWheel(1, c.distance);
        EXPECT_EQ(control.receiveMessage(wheel), 1) << c.what;
        EXPECT_EQ(value->getValue(), c.expected) << c.what;
        // Stops here if the log is too short, because front() and back() on an empty vector are
        // undefined.
        ASSERT_GE(target.log.size(), 2u) << c.what;
        EXPECT_EQ(target.log.front(), "BeginEdit") << c.what;
        EXPECT_EQ(target.log.back(), "EndEdit") << c.what;
        EXPECT_EQ(std::count(target.log.begin(), target.log.end(), "update"), 1) << c.what;
        EXPECT_FALSE(value->isEditing()) << c.what;
        wheel->release();
        // Detaches the target, which lives on the stack for one pass of the loop only.
        value->setTarget(nullptr, 0);
        value->release();
    }
}

// A return of 1 means the message was taken and 0 that it was refused. A turn on axis 2 is taken
// without effect; other messages, a disabled value and a two-state value are refused. In none of
// these cases may the target hear anything, not even "BeginEdit".
TEST_F(ControlBase, WheelMessagesTheControlRefuses)
{
    CtlTarget target;
    auto* value = new CtlEditValue(0, 1000);
    value->setValue(500);
    value->setTarget(&target, 1);
    CtlControl control(FTypes::Rect(0, 0, 10, 10), "c", value);

    FMessage* horizontal = ctlWheel(2, 3);
    EXPECT_EQ(control.receiveMessage(horizontal), 1) << "taken but ignored";
    EXPECT_EQ(value->getValue(), 500);
    EXPECT_TRUE(target.log.empty());

    FMessage* other = new FMessage("Scroll");
    EXPECT_EQ(control.receiveMessage(other), 0);

    FMessage* vertical = ctlWheel(1, 3);
    value->setEnabled(false);
    EXPECT_EQ(control.receiveMessage(vertical), 0) << "disabled";
    // Enabled again so that the two-state mode is the only reason left for the next refusal. The
    // same message is sent both times.
    value->setEnabled(true);
    value->setMode(UValue::kModeTwoState);
    EXPECT_EQ(control.receiveMessage(vertical), 0) << "two-state";
    EXPECT_EQ(value->getValue(), 500);
    EXPECT_TRUE(target.log.empty());

    horizontal->release();
    other->release();
    vertical->release();
    value->setTarget(nullptr, 0);
    value->release();
}

// Answers "GetToolTip" with a fixed answer and text, and keeps what it was asked.
class CtlTooltipReceiver : public CmObject
{
public:
    // The answer travels two ways: the text is written into the message's "result" string, and the
    // return value says whether it counts. The text is written even when the answer is 0, so a
    // test can tell that a declined text is dropped.
    int32_t receiveMessage(FMessage* m) override
    {
        if (!m->isName("GetToolTip"))
            return 0;
        control = m->getObject("control");
        auto* where = cmCast<UPoint>(m->getObject("where"));
        if (where)
            point = *where;
        if (auto* result = cmCast<CmString>(m->getObject("result")))
            result->assign(text.c_str());
        return answer;
    }
    int32_t answer = 1;
    std::string text;
    // Kept only for comparing addresses; no reference is taken.
    CmObject* control = nullptr;
    FTypes::Point point;
};

// A controller whose object is a tooltip receiver.
class CtlController : public IController
{
public:
    // Hands out a member, so the receiver lives exactly as long as the controller.
    CmObject* getObject() override { return &receiver; }
    CmObject* findValue(const char*) override { return nullptr; }
    CtlTooltipReceiver receiver;
};

// With a window the controller is asked, without one the value's target, and the view's own text
// "own" is the fallback. The return value decides, not the text: an empty text with answer 1 wins,
// while "ignored" with answer 0 does not.
TEST_F(ControlBase, TooltipsComeFromTheControllerThenTheTargetThenTheView)
{
    struct Case
    {
        const char* what;
        bool inWindow;
        int32_t answer;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "controller answers", true, 1, "from controller", "from controller" },
        { "controller answers empty", true, 1, "", "" },
        { "controller declines", true, 0, "ignored", "own" },
        { "target answers", false, 1, "from target", "from target" },
        { "target declines", false, 0, "ignored", "own" },
    };
    for (const Case& c : cases) {
        CtlController controller;
        // In the controller rows this target keeps its default answer of 1 with an empty text. The
        // row where the controller declines still expects "own", so that empty text must not win.
        CtlTooltipReceiver target;
        CtlTooltipReceiver& asked = c.inWindow ? controller.receiver : target;
        asked.answer = c.answer;
        asked.text = c.text;
        // Declared after the controller and the target, so it is destroyed before either of them.
        CtlWindow window;
        window.setController(&controller);
        auto* control = new CtlControl(FTypes::Rect(0, 0, 10, 10), "c", nullptr);
        control->setTooltip("own");
        control->setTarget(&target, 3);
        if (c.inWindow)
            window.addView(control);
        // Starts out filled, so that a result left untouched shows up as "stale".
        FTypes::String text("stale");
        control->getTooltip(text, FTypes::Point(4, 5));
        EXPECT_STREQ(text.text(), c.expected) << c.what;
        EXPECT_EQ(asked.control, control) << c.what;
        EXPECT_EQ(asked.point, FTypes::Point(4, 5)) << c.what;
        if (!c.inWindow)
            control->release();
        window.setController(nullptr);
    }
    CtlControl plain(FTypes::Rect(0, 0, 10, 10), "p", nullptr);
    plain.setTooltip("plain");
    FTypes::String text;
    plain.getTooltip(text, FTypes::Point());
    EXPECT_STREQ(text.text(), "plain") << "no receiver";
}

// The default is restored only for button 1 together with exactly the assigned keys; an additional
// Shift is enough to prevent it. The controls start at 9 with the default 2, so the value shows
// whether the reset took place.
TEST_F(ControlBase, ResetOnClickNeedsThePrimaryButtonAndExactlyTheAssignedKeys)
{
    // Has to come first: it registers the "Controls" set that the later lookup in the pool depends
    // on.
    ASSERT_TRUE(UControl::registerEditModifiers());
    struct Case
    {
        int32_t buttons;
        int32_t modifiers;
        bool resets;
    };
    const Case cases[] = {
        { 1, UInputState::kCommand, true },
        { 1, UInputState::kCommand | UInputState::kShift, false },
        { 1, 0, false },
        { 2, UInputState::kCommand, false },
        { 0, UInputState::kCommand, false },
    };
    for (const Case& c : cases) {
        CtlControl control(FTypes::Rect(0, 0, 10, 10), "c", 9, 0, 10, 2);
        UInputState::setEventMouseButtons(c.buttons);
        UInputState::setKeyModifiers(c.modifiers);
        EXPECT_EQ(control.resetToDefaultOnClick(), c.resets) << c.buttons << " " << c.modifiers;
        EXPECT_EQ(control.getIntValue(), c.resets ? 2 : 9) << c.buttons << " " << c.modifiers;
    }

    GEditModifiers* set = gEditModifierPool.findModifiers("Controls");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getModifiers("Reset to Default Value"), 4);
    // Reassigns the action to Control. Command must then stop working at once, which shows that
    // the assignment is looked up at the click.
    set->setModifiers("Reset to Default Value", UInputState::kControl);
    CtlControl control(FTypes::Rect(0, 0, 10, 10), "c", 9, 0, 10, 2);
    UInputState::setEventMouseButtons(1);
    UInputState::setKeyModifiers(UInputState::kCommand);
    EXPECT_FALSE(control.resetToDefaultOnClick()) << "the user's assignment counts";
    UInputState::setKeyModifiers(UInputState::kControl);
    EXPECT_TRUE(control.resetToDefaultOnClick());
    EXPECT_EQ(control.getIntValue(), 2);
    // The pool outlives this test, so the assignment is put back. The next check needs it too:
    // with Command valid again, only the missing default can explain the refusal.
    set->setModifiers("Reset to Default Value", 4);

    CtlControl noDefault(FTypes::Rect(0, 0, 10, 10), "n", 9, 0, 10);
    UInputState::setKeyModifiers(UInputState::kCommand);
    EXPECT_FALSE(noDefault.resetToDefaultOnClick()) << "a value without a default";
}

// Listens to clicks; counts its references.
class CtlClickTarget : public CmObject, public IValueClickListener
{
public:
    // A successful query hands out a reference that the caller must release. The cast matters
    // because the interface is a second base class and its address can differ from that of the
    // object.
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == IValueClickListener::iid) {
            incRef();
            *obj = static_cast<IValueClickListener*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    // Calls through the interface change the object's own count, so getRefCount shows whether a
    // caller gave its reference back.
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    int32_t onValueClick(IValue2* value, int32_t modifiers) override
    {
        clicked = value;
        heldModifiers = modifiers;
        calls++;
        return 0;
    }
    IValue2* clicked = nullptr;
    // Starts at -1 because 0 is a valid state, meaning no keys held.
    int32_t heldModifiers = -1;
    int32_t calls = 0;
};

TEST_F(ControlBase, ClickListenersHearOfClicksWithTheHeldKeys)
{
    CtlClickTarget listener;
    CtlControl control(FTypes::Rect(0, 0, 10, 10), "c", 0, 0, 1);
    control.setTarget(&listener, 5);
    UInputState::setKeyModifiers(UInputState::kOption);
    control.notifyClickListener();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.clicked, static_cast<IValue2*>(control.getValue()));
    EXPECT_EQ(listener.heldModifiers, UInputState::kOption);
    // The query raised the count to 2; a return to 1 shows that notifyClickListener released the
    // interface after the call.
    EXPECT_EQ(listener.getRefCount(), 1) << "the interface is released";

    // A target that does not offer the listener interface and a missing target must both be passed
    // over quietly, so the count of calls stays at 1.
    CtlTarget deaf;
    control.setTarget(&deaf, 5);
    control.notifyClickListener();
    control.setTarget(nullptr, 0);
    control.notifyClickListener();
    EXPECT_EQ(listener.calls, 1);
}

// Stands for the application's base view.
class CtlBaseView : public UView
{
public:
    explicit CtlBaseView(const char* name)
        : UView(FTypes::Rect(0, 0, 100, 100), name)
    {
    }
    // Adds the name "UBaseView" to those the view answers to, which is how the search up the
    // parents can tell it from a plain view.
    bool isKindOf(const char* n) const override { return cmNameEquals(n, "UBaseView") || UView::isKindOf(n); }
};

// Notes which views are offered the focus, in order, and accepts only the one in taker. While
// taker is null it refuses them all, so the search goes on upwards.
class CtlFocusRecorder : public IControllerFocus
{
public:
    bool takeControllerFocus(UView* view) override
    {
        asked.push_back(view->getName());
        return taker && view == taker;
    }
    std::vector<std::string> asked;
    UView* taker = nullptr;
};

// The views are nested as outer, plain, inner, control. Starting from the control, inner is asked
// before outer, and plain is skipped because it is not a base view.
TEST_F(ControlBase, ControllerFocusGoesToTheNearestBaseViewThatTakesIt)
{
    auto* outer = new CtlBaseView("outer");
    auto* plain = new UView(FTypes::Rect(0, 0, 90, 90), "plain");
    auto* inner = new CtlBaseView("inner");
    auto* control = new CtlControl(FTypes::Rect(0, 0, 10, 10), "c", nullptr);
    outer->addView(plain);
    plain->addView(inner);
    inner->addView(control);

    UControl::focusEnclosingController(control); // no hook: nothing happens
    CtlFocusRecorder recorder;
    recorder.taker = outer;
    IControllerFocus::setGlobal(&recorder);
    UControl::focusEnclosingController(control);
    EXPECT_EQ(recorder.asked, (std::vector<std::string> { "inner", "outer" }));
    recorder.asked.clear();
    recorder.taker = inner;
    UControl::focusEnclosingController(control);
    EXPECT_EQ(recorder.asked, (std::vector<std::string> { "inner" })) << "the walk stops there";
    // The hook points to a recorder on the stack, so it must be cleared before the test ends.
    IControllerFocus::setGlobal(nullptr);
    // Each parent took over its child's reference, so releasing the outermost view is enough for
    // the whole tree.
    outer->release();
}

TEST_F(ControlBase, ForwardedOperationsReachTheValue)
{
    CtlTarget target;
    CtlControl control(FTypes::Rect(0, 0, 10, 10), "c", 5, 0, 10);
    control.setTarget(&target, 7);
    EXPECT_EQ(control.getValue()->getTarget(), &target);
    // The control must not claim ownership, since the target here lives on the stack.
    EXPECT_FALSE(control.getValue()->getFlags() & UValue::kOwnsTarget);
    EXPECT_EQ(control.getTag(), 7);
    control.setTag(8);
    EXPECT_EQ(control.getValue()->getTag(), 8);
    // Lowering the maximum below the current value pulls the value along: 5 becomes 4.
    control.setMax(4);
    EXPECT_EQ(control.getIntValue(), 4);
    EXPECT_EQ(control.bound(-3), 0);
    control.setIntValue(2);
    EXPECT_EQ(control.getValue()->getValue(), 2);
    // Must reach both the value and the view, which keep separate enabled states.
    control.enable(false);
    EXPECT_FALSE(control.isEnabled());
    EXPECT_FALSE(control.UView::isEnabled());
    EXPECT_TRUE(control.isValueEditor());
    EXPECT_FALSE(control.isDefaultButton());
    UKeyCode key {};
    EXPECT_FALSE(control.getShortcutKey(key));
    control.setTarget(nullptr, 0);
}

TEST_F(ControlBase, ACopySharesTheValueAndKeepsItAlive)
{
    auto* original = new CtlControl(FTypes::Rect(0, 0, 10, 10), "c", 3, 0, 10);
    UValue* value = original->getValue();
    // The helper class has no clone of its own, so UControl makes the copy. Both then hold the
    // same value, and once the original is released the copy's reference is the only one left.
    UControl* copy = original->clone();
    EXPECT_TRUE(copy->isTypeOf("UControl"));
    EXPECT_EQ(copy->getValue(), value);
    original->release();
    EXPECT_EQ(value->getRefCount(), 1);
    EXPECT_EQ(copy->getIntValue(), 3);
    copy->release();
}

// Makes the dialog control usable in a test: attaching and detaching go straight to UView,
// bypassing the direct base class, and clone gives null, so it must not be copied.
class CtlDialogControl : public UDialogControl
{
public:
    using UDialogControl::UDialogControl;
    bool onAttach(UView* parent) override { return UView::onAttach(parent); }
    bool onDetach(UView* parent) override { return UView::onDetach(parent); }
    CtlDialogControl* clone() const override { return nullptr; }
};

TEST_F(ControlBase, DialogControlsAreControlsThatRedrawWhenEnabledOrRenamed)
{
    ViewsRoot root;
    auto* button = new CtlDialogControl(FTypes::Rect(10, 10, 50, 30), "OK", 0, 0, 1);
    root.addView(button);
    EXPECT_TRUE(button->isKindOf("UDialogControl"));
    EXPECT_TRUE(button->isKindOf("UControl"));
    EXPECT_TRUE(button->isKindOf("UView"));
    // Adding the button may already have marked areas, so the list is emptied here and again
    // before the renaming. Each check then sees only the effect of its own step.
    root.invalid.clear();
    button->enable(false);
    EXPECT_FALSE(button->getValue()->isEnabled());
    EXPECT_FALSE(button->UView::isEnabled());
    EXPECT_FALSE(root.invalid.empty());
    root.invalid.clear();
    button->setName("Cancel");
    EXPECT_STREQ(button->getName(), "Cancel");
    EXPECT_FALSE(root.invalid.empty());
}

} // namespace
