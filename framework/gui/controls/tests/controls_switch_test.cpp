/*
 * Exercises switches in their various modes by playing a scripted mouse against them and recording
 * what comes out: value notices, messages, script events, menu pop-ups and commands. The fixture
 * installs recording services and a root view. Tests set the pointer with mouse.press() in root
 * coordinates and call onMouseDown() with the same place in the switch's own coordinates. Tracking
 * then pulls states through trackIdle() until the button is up, so a whole click is over when
 * onMouseDown() returns.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandservices.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The mouse as a script: each tracking pass takes the next state; once the
// script is used up the button is up where the pointer last was.
class SwMouse : public UWindowServices
{
public:
    struct State
    {
        int32_t buttons;
        FTypes::Point where;
    };
    int32_t getMouseButtons() override { return buttons; }
    void getMousePosition(FTypes::Point& global) override { global = where; }
    bool trackIdle() override
    {
        ++passes;
        // Runs before the script is read, so a hook can still queue or clear the state that this
        // same pass takes.
        if (onPass)
            onPass();
        if (script.empty()) {
            // The pointer is left alone, so the last scripted position decides whether the release
            // is inside the switch.
            buttons = 0;
        } else {
            buttons = script.front().buttons;
            where = script.front().where;
            script.pop_front();
        }
        return true;
    }
    // The button held at the point, then the script.
    void press(const FTypes::Point& p, std::deque<State> then)
    {
        // Key modifiers are not touched here; a test that needs one sets it through UInputState
        // first.
        buttons = 1;
        where = p;
        // Replaces what an earlier press left over. An empty script means a release at the press
        // point on the first pass.
        script = std::move(then);
    }
    int32_t buttons = 0;
    FTypes::Point where;
    std::deque<State> script;
    int32_t passes = 0;
    std::function<void()> onPass;
};

// What a value tells its target: its values in order, and messages by name.
class SwTarget : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        // Other notices are passed over, and the value is read at the moment of the notice, so a
        // change followed by a reset gives two entries.
        if (message == kChanged)
            if (auto* v = cmCast<UValue>(sender))
                seen.push_back(v->getValue());
    }
    int32_t receiveMessage(FMessage* m) override
    {
        // The name is copied, because the message may be gone by the time a test looks.
        messages.push_back(m->getName());
        return 1;
    }
    std::vector<int32_t> seen;
    std::vector<std::string> messages;
};

// Records script events and menu pop-ups.
class SwServices : public ISwitchServices
{
public:
    void fireEvent(UView*, int32_t, const char* name) override { events.push_back(name); }
    void popupValueMenu(UValue* value, const FTypes::Point& where, bool check) override
    {
        // The flag and the global position go into one string, for example "check 10 30".
        popups.push_back(std::string(check ? "check " : "plain ") + std::to_string(where.x) + " "
                         + std::to_string(where.y));
        // Stands for the user's pick and tells the target; a negative choice means the menu closes
        // without one.
        if (choice >= 0)
            value->setValueNotify(choice);
    }
    std::vector<std::string> events;
    std::vector<std::string> popups;
    int32_t choice = -1;
};

// The application answers the commands it is asked to interpret.
class SwApplication : public CmObject
{
public:
    int32_t receiveMessage(FMessage* m) override
    {
        // Other messages are answered with 1 too but leave no trace in ran.
        if (m->isName("Interpret"))
            if (auto* action = cmCast<GAction>(m->getObject("Action")))
                ran.push_back(std::string(action->getCategory()) + "/" + action->getName());
        return 1;
    }
    std::vector<std::string> ran;
};

// Hands the recording application to the command layer; it must stay installed for as long as
// commands can run.
class SwCommandServices : public GCommandServices
{
public:
    CmObject* getApplication() override { return &app; }
    SwApplication app;
};

class SwitchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
        UWindowServices::set(&mouse);
        // Installed before the root and its switches exist, so that views find their services from
        // the start.
        ISwitchServices::set(&services);
        root = new ViewsRoot;
    }
    void TearDown() override
    {
        // Goes first, so the switches in it are destroyed while services, mouse and backend are
        // still in place.
        root->release();
        ISwitchServices::set(nullptr);
        UWindowServices::set(nullptr);
        // Modifiers are global state; a Shift left set by one test would change the clicks of the
        // next.
        UInputState::setKeyModifiers(0);
        platform::ui::setBackend(nullptr);
    }
    // A value of that range with the target, held by the caller.
    UIntValue* makeValue(int32_t minimum, int32_t maximum)
    {
        // The switch keeps its own reference, so the caller can release the value while the switch
        // is still in the root.
        auto* v = new UIntValue(minimum, maximum);
        v->setTarget(&target, 7);
        return v;
    }
    USwitch* addSwitch(UValue* v, int32_t mode)
    {
        // The frame starts at (10, 10), which is why root point (15, 15) pairs with the switch's
        // own point (5, 5) throughout the tests. The root keeps the switch, so callers do not
        // release it.
        auto* s = new USwitch(FTypes::Rect(10, 10, 40, 30), v, nullptr, mode);
        root->addView(s);
        return s;
    }
    platform::ui::HeadlessBackend* ui = nullptr;
    SwMouse mouse;
    SwServices services;
    SwTarget target;
    ViewsRoot* root = nullptr;
};

TEST_F(SwitchFixture, PushSendsMaximumThenMinimumWhenReleasedInsideAndNothingOutside)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kPush);
    // Both moves stay within the frame, which ends at (40, 30), so the button comes up inside and
    // the click counts.
    mouse.press(FTypes::Point(15, 15), { { 1, { 16, 16 } }, { 1, { 17, 17 } } });
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(target.seen, (std::vector<int32_t> { 1, 0 }));
    EXPECT_FALSE(s->isPressed());

    target.seen.clear();
    // The pointer leaves before the button is up. The value is not merely restored: the target
    // must hear nothing at all.
    mouse.press(FTypes::Point(15, 15), { { 1, { 100, 100 } } });
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_TRUE(target.seen.empty());
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_FALSE(s->isPressed());
    v->release();
}

TEST_F(SwitchFixture, PushStepsAMultiStateValueAndStaysThere)
{
    // With more than two states a push no longer falls back to the minimum: a click gives one
    // notice and advances one state, 3 wrapping to 0.
    UIntValue* v = makeValue(0, 3);
    USwitch* s = addSwitch(v, USwitchBase::kPush);
    std::vector<int32_t> after;
    for (int i = 0; i < 5; ++i) {
        mouse.press(FTypes::Point(15, 15), {});
        s->onMouseDown(FTypes::Point(5, 5));
        after.push_back(v->getValue());
    }
    EXPECT_EQ(after, (std::vector<int32_t> { 1, 2, 3, 0, 1 }));
    EXPECT_EQ(target.seen, after);
    v->release();
}

TEST_F(SwitchFixture, ButtonReleasesSilentlyAndMultipleCycles)
{
    struct Case
    {
        int32_t mode;
        int32_t maximum;
        std::vector<int32_t> seen;
        int32_t end;
    };
    // seen is what the target hears and end is what the value holds. They differ for the button
    // mode, which reports 1 and then returns to 0 without a notice.
    const Case cases[] = {
        { USwitchBase::kButton, 1, { 1 }, 0 },
        { USwitchBase::kMultiple, 2, { 1 }, 1 },
        { USwitchBase::kOn, 1, { 1 }, 1 },
        { USwitchBase::kOff, 1, { 0 }, 0 },
        { 42, 1, { 1, 0 }, 0 }, // an unknown mode clicks like push
    };
    for (const Case& c : cases) {
        target.seen.clear();
        UIntValue* v = makeValue(0, c.maximum);
        // The switches pile up at the same place in the root, which does no harm because the click
        // is handed straight to the new one.
        USwitch* s = addSwitch(v, c.mode);
        mouse.press(FTypes::Point(15, 15), {});
        s->onMouseDown(FTypes::Point(5, 5));
        EXPECT_EQ(target.seen, c.seen) << c.mode;
        EXPECT_EQ(v->getValue(), c.end) << c.mode;
        v->release();
    }
}

TEST_F(SwitchFixture, OnOffFiresScriptEventsAndReturnTogglesWithout)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kOnOff);
    // The first click turns the switch on and fires one event, the second turns it off and fires
    // the other.
    mouse.press(FTypes::Point(15, 15), {});
    s->onMouseDown(FTypes::Point(5, 5));
    mouse.press(FTypes::Point(15, 15), {});
    s->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(services.events, (std::vector<std::string> { "onSwitchon", "onSwitchoff" }));
    EXPECT_TRUE(s->onKeyDown(UKeyCode(13, 4, 0)));
    EXPECT_EQ(v->getValue(), 1);
    // Return changes the value and tells the target, but the number of script events stays at the
    // two from the clicks.
    EXPECT_EQ(services.events.size(), 2u);
    EXPECT_EQ(target.seen, (std::vector<int32_t> { 1, 0, 1 }));
    // Space is not taken, so the key is free to go elsewhere.
    EXPECT_FALSE(s->onKeyDown(UKeyCode(' ', 7, 0)));
    v->release();
}

TEST_F(SwitchFixture, ClickThroughChangesOnTheDownAndAnswersNotTaken)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kOnOff | USwitchBase::kClickThrough);
    mouse.press(FTypes::Point(15, 15), { { 1, { 100, 100 } } });
    // False although the value changed: the answer lets the click go on to whatever else wants it.
    EXPECT_FALSE(s->onMouseDown(FTypes::Point(5, 5)));
    // No press tracking: leaving the switch does not undo the change.
    EXPECT_EQ(v->getValue(), 1);
    v->release();
}

TEST_F(SwitchFixture, ModifiedClickTakesOnlyAClickWithAModifier)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kOnOff | USwitchBase::kModifiedClick);
    mouse.press(FTypes::Point(15, 15), {});
    // Without a modifier the click is refused and the value stays put, so another view could have
    // it.
    EXPECT_FALSE(s->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(v->getValue(), 0);
    // Has to come before the click, since the mouse script carries no modifiers.
    UInputState::setKeyModifiers(UInputState::kShift);
    mouse.press(FTypes::Point(15, 15), {});
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(v->getValue(), 1);
    v->release();
}

TEST_F(SwitchFixture, MenusPopUpBelowTheSwitchAndACommandMenuEndsAtZeroSilently)
{
    UIntValue* v = makeValue(0, 5);
    USwitch* menu = addSwitch(v, USwitchBase::kMenu);
    // The pop-up is answered by the recording services, so no mouse script is needed.
    services.choice = 3;
    menu->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(v->getValue(), 3);
    auto* w = makeValue(0, 5);
    USwitch* commands = addSwitch(w, USwitchBase::kCommandMenu);
    services.choice = 4;
    commands->onMouseDown(FTypes::Point(5, 5));
    // The choice of 4 was reported and then taken back, which makes the menu a list of commands
    // rather than a state.
    EXPECT_EQ(w->getValue(), 0);
    // The menu's own choice is the last notice; the reset tells nobody.
    EXPECT_EQ(target.seen, (std::vector<int32_t> { 3, 4 }));
    // (10, 30) is the switch's lower left corner in root coordinates. Just the plain menu mode
    // asks for a check mark at the current item.
    EXPECT_EQ(services.popups, (std::vector<std::string> { "check 10 30", "plain 10 30" }));
    v->release();
    w->release();
}

TEST_F(SwitchFixture, NotifyTellsTheTargetWithoutChangingTheValue)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kNotify);
    mouse.press(FTypes::Point(15, 15), { { 1, { 15, 15 } } });
    s->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(target.messages, (std::vector<std::string> { "Switch Mouse Down" }));
    EXPECT_EQ(v->getValue(), 0);
    v->setTarget(nullptr, 0);
    // With no target there is nobody to tell, and the call reports that by returning false.
    EXPECT_FALSE(s->sendSwitchMouseDown());
    v->release();
}

TEST_F(SwitchFixture, TheActionBitRunsTheCommandOnClicksAndOnChangesFromCode)
{
    SwCommandServices commandServices;
    // A local object is installed globally, so it has to be taken out again before the test
    // returns.
    GCommandServices::set(&commandServices);
    UIntValue* v = makeValue(0, 1);
    // The switch hears of a change within setValue() itself, so the number of commands can be
    // checked on the next line.
    v->setImmediateNotify(true);
    USwitch* s = addSwitch(v, USwitchBase::kOnOff | USwitchBase::kAction);
    s->setCommand("Edit", "Undo");
    mouse.press(FTypes::Point(15, 15), {});
    s->onMouseDown(FTypes::Point(5, 5));
    // Exactly one run, although the click also changes the value, and a value change alone is
    // enough to run the command too.
    EXPECT_EQ(commandServices.app.ran, (std::vector<std::string> { "Edit/Undo" }));
    v->setValue(0);
    EXPECT_EQ(commandServices.app.ran.size(), 2u);
    // Replaces the command in place. It never runs here, because the mode set next lacks the
    // action bit and the count stays at 2.
    s->setCommand("File", "Save");
    EXPECT_EQ(s->getCommand()->getName(), std::string("Save"));
    s->setMode(USwitchBase::kOnOff);
    v->setValue(1);
    EXPECT_EQ(commandServices.app.ran.size(), 2u);
    GCommandServices::set(nullptr);
    v->release();
}

TEST_F(SwitchFixture, ADisabledSwitchTakesClicksAndReturnAndChangesNothing)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kOnOff);
    // A disabled switch still answers true, so neither click nor key falls through to something
    // behind it.
    v->setEnabled(false);
    mouse.press(FTypes::Point(15, 15), {});
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_TRUE(s->onKeyDown(UKeyCode(13, 4, 0)));
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_TRUE(target.seen.empty());
    v->release();
}

TEST_F(SwitchFixture, AnEditBracketActsOnTheDownInsideBeginAndEndEdit)
{
    UIntValue* v = makeValue(0, 1);
    // Changes what a push does: the same script without the bracket, leaving the switch before
    // release, would produce no notices.
    v->setEditBracket(true);
    USwitch* s = addSwitch(v, USwitchBase::kPush);
    mouse.press(FTypes::Point(15, 15), { { 1, { 100, 100 } } });
    s->onMouseDown(FTypes::Point(5, 5));
    // No tracking: the release outside does not cancel it.
    EXPECT_NE(std::find(target.seen.begin(), target.seen.end(), 1), target.seen.end());
    ASSERT_FALSE(target.seen.empty());
    // Just the 1 and the final 0 are checked, not how many notices the edit sends in between.
    EXPECT_EQ(target.seen.back(), 0);
    v->release();
}

TEST_F(SwitchFixture, RepeatSendsTheMaximumAgainAfterTheDelayThenEveryInterval)
{
    UIntValue* v = makeValue(0, 1);
    USwitch* s = addSwitch(v, USwitchBase::kRepeat);
    // The clock moves 10 ms per pass; the button is held for one second.
    ui->setTime(1000);
    mouse.press(FTypes::Point(15, 15), {});
    mouse.buttons = 1;
    std::vector<uint32_t> times;
    // The hook feeds the script one state ahead, keeping the button down on the switch. At 2000 ms
    // it still queues a hold, so the repeat due at 1650 + 7 * 50 = 2000 counts; at 2010 it clears
    // the script and the same pass lifts the button.
    mouse.onPass = [&] {
        ui->advance(10);
        if (ui->getTicks() > 2000)
            mouse.script.clear();
        else
            mouse.script.push_back({ 1, { 15, 15 } });
    };
    s->onMouseDown(FTypes::Point(5, 5));
    // The press, 650 ms, then every 50 ms up to 1000 ms, and the release.
    ASSERT_FALSE(target.seen.empty());
    EXPECT_EQ(target.seen.size(), size_t(1 + 1 + 7 + 1));
    // The release ends the series with the minimum, so the target is not left at the maximum.
    EXPECT_EQ(target.seen.back(), 0);
    v->release();
}

TEST_F(SwitchFixture, StateFramesOfAnOnOffRolloverStrip)
{
    // Six frames of 20 by 20 stacked in one column: two states with three looks each.
    auto* strip = new UDIBitmap(UPoint(20, 120));
    UIntValue* v = makeValue(0, 1);
    auto* s = new USwitch(FTypes::Rect(5, 5, 100, 100), v, strip, USwitchBase::kOnOff | USwitchBase::kRollover);
    root->addView(s);
    // The size comes from a single frame of the strip, not from the 95 by 95 rectangle given.
    EXPECT_EQ(s->getFrame().getHeight(), 20);
    EXPECT_EQ(s->getFrame().getWidth(), 20);
    EXPECT_EQ(s->getFrameIndex(), 0);
    s->onMouseEnter(FTypes::Point(1, 1));
    // The index is the state times three, plus two while the mouse is over the switch: 0 and 2
    // when off, 3 and 5 when on.
    EXPECT_EQ(s->getFrameIndex(), 2);
    s->onMouseLeave(FTypes::Point(1, 1));
    v->setValue(1);
    EXPECT_EQ(s->getFrameIndex(), 3);
    s->onMouseEnter(FTypes::Point(1, 1));
    EXPECT_EQ(s->getFrameIndex(), 5);
    v->setEnabled(false);
    // Disabled: the plain state frame, whatever the value.
    s->onMouseLeave(FTypes::Point(1, 1));
    EXPECT_EQ(s->getFrameIndex(), 0);
    v->release();
    strip->release();
}

TEST_F(SwitchFixture, AShapedSwitchIgnoresClicksOnTransparentPixels)
{
    // Two frames of 10 by 10, one for each look of a push switch.
    auto* strip = new UDIBitmap(UPoint(10, 20));
    // Frame 0 (rows 0..9): opaque except column 0.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 10; ++x)
            strip->setPixel(x, y, x == 0 ? 0 : 0xFF336699);
    UIntValue* v = makeValue(0, 1);
    // The empty rectangle takes its size from the bitmap. The switch sits at the root's origin, so
    // root and switch coordinates agree here.
    auto* s = new USwitch(FTypes::Rect(0, 0, 0, 0), v, strip, USwitchBase::kPush | USwitchBase::kShaped);
    root->addView(s);
    mouse.press(FTypes::Point(0, 0), {});
    // Column 0 has zero alpha, so the click is refused although it lies within the frame; one
    // pixel to the right it is taken.
    EXPECT_FALSE(s->onMouseDown(FTypes::Point(0, 3)));
    EXPECT_TRUE(target.seen.empty());
    mouse.press(FTypes::Point(1, 3), {});
    EXPECT_TRUE(s->onMouseDown(FTypes::Point(1, 3)));
    EXPECT_EQ(target.seen, (std::vector<int32_t> { 1, 0 }));
    v->release();
    strip->release();
}

TEST_F(SwitchFixture, ABlinkSwitchBlinksWhileOnAndItsBlinkValueIsAtTheMinimum)
{
    auto* blink = new UIntValue(0, 1);
    // Both values notify at once, so isBlinking() can be checked straight after setValue() without
    // delivering changes.
    blink->setImmediateNotify(true);
    auto* v = new UIntValue(0, 1);
    v->setImmediateNotify(true);
    auto* s = new UBlinkSwitch(FTypes::Rect(0, 0, 20, 20), nullptr, v, blink);
    root->addView(s);
    EXPECT_FALSE(s->isBlinking());
    v->setValue(1);
    EXPECT_TRUE(s->isBlinking());
    std::vector<bool> looks;
    // Clock and idle argument are given the same time. The four moments fall alternately into the
    // normal and the pressed half of the blink.
    for (uint32_t t : { 100u, 300u, 600u, 800u }) {
        ui->setTime(t);
        s->onIdle(t);
        looks.push_back(s->isPressed());
    }
    EXPECT_EQ(looks, (std::vector<bool> { false, true, false, true }));
    // Moving the blink value off its minimum stops the blinking while the switch is still on, and
    // the pressed look must not remain.
    blink->setValue(1);
    EXPECT_FALSE(s->isBlinking());
    EXPECT_FALSE(s->isPressed());
    root->removeView(s);
    s->release();
    blink->release();
    v->release();
}

TEST_F(SwitchFixture, TextSwitchSizesToItsTextAroundItsCentre)
{
    auto* s = new UTextSwitch(FTypes::Rect(100, 0, 180, 20), nullptr, "A long title", USwitchBase::kPush);
    // Text width plus 25 pixels of margin, taken from the switch's own font so that the test does
    // not depend on its metrics.
    const int32_t need = s->getFont().getStringWidth("A long title") + 25;
    s->sizeToFit(0, 0);
    // The width never drops below the original 80. A text of 95 pixels would need 120, which moves
    // the left edge by half the growth, from 100 to 80.
    const int32_t expected = std::max(need, 80);
    EXPECT_EQ(s->getFrame().getWidth(), expected);
    EXPECT_EQ(s->getFrame().left, 100 - (expected - 80) / 2);
    s->release();
}

TEST_F(SwitchFixture, StateTextShowsOnlyForPlainModeWords)
{
    struct Case
    {
        int32_t mode;
        int32_t value;
        bool pressed;
        const char* shown;
    };
    // The text follows the frame: even frames show "off" or "on" for the state, and a pressed
    // on-off switch already shows the state the release would bring. The immediate bit and the
    // repeat mode show no text, given here as null.
    const Case cases[] = {
        { USwitchBase::kPush, 0, false, "off" },
        { USwitchBase::kPush, 0, true, "on" },
        { USwitchBase::kOnOff, 1, false, "on" }, // frame 2: on, normal
        { USwitchBase::kOnOff, 1, true, "off" }, // frame 3: on, pressed
        { USwitchBase::kOnOff, 0, true, "on" },   // frame 1: off, pressed
        { USwitchBase::kPush | USwitchBase::kImmediate, 0, true, nullptr },
        { USwitchBase::kRepeat, 0, true, nullptr },
    };
    for (const Case& c : cases) {
        auto* v = new UIntValue(0, 1);
        v->setValue(c.value);
        UStateTextSwitch s(FTypes::Rect(0, 0, 40, 20), nullptr, "off", "on", v, c.mode);
        // Sets the pressed look directly, so no mouse tracking is involved.
        s.setHilite(c.pressed);
        const char* shown = s.getShownText();
        if (c.shown)
            EXPECT_STREQ(shown, c.shown) << c.mode << " " << c.value;
        else
            EXPECT_EQ(shown, nullptr) << c.mode;
        v->release();
    }
}

// Needs no fixture: these objects are built without a backend, services or root, which shows that
// construction does not depend on them.
TEST(SwitchIdentity, ClassNamesAndTheSchemeFreeDefaults)
{
    USwitch plain;
    EXPECT_STREQ(plain.getClassName(), "USwitch");
    EXPECT_TRUE(plain.isKindOf("USwitchBase"));
    EXPECT_TRUE(plain.isKindOf("UControl"));
    UTransparentButton button(FTypes::Rect(0, 0, 50, 20), "Go", USwitchBase::kPush);
    EXPECT_STREQ(button.getName(), "Go");
    EXPECT_FALSE(button.isKindOf("USwitch"));
    // No value was passed in, so the button made its own with a range that ends at 1.
    EXPECT_EQ(button.getValue()->getMax(), 1);
}

} // namespace
