/*
 * Checks the container views whose content follows a value (alternate, offset, stretch and expand
 * views), along with the expansion box, the hover pad and the registration of these classes. Most
 * tests build a value that notifies at once, attach a view to the fixture's root, change the value
 * and read back frames, flags or a log. PanesServices stands in for focus, pointer position and
 * mouse buttons, and its pass counter decides how long a press is held. Services, active pad,
 * timers, modifier keys and backend are global, so the fixture clears them after each test.
 */
#include "framework/gui/views/tests/headlesstimers.h"
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fclassregistry.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/gui/controls/ualternateview.h"
#include "framework/gui/controls/uexpandview.h"
#include "framework/gui/controls/uexpansionbox.h"
#include "framework/gui/controls/uhoverpad.h"
#include "framework/gui/controls/uoffsetview.h"
#include "framework/gui/controls/ustretchview.h"
#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/urackview.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Changes reach the dependents at once.
UIntValue* panesIntValue(int32_t v, int32_t minimum, int32_t maximum)
{
    // The start value comes first here, before the range, while UIntValue takes only the range:
    // panesIntValue(1, 1, 5) is 1 within 1 to 5. The caller owns the reference and releases it at
    // the end of the test.
    auto* value = new UIntValue(minimum, maximum);
    value->setImmediateNotify(true);
    value->setValue(v);
    return value;
}

// Records each value it hears of, in order, as "name=value".
class PanesWatcher : public CmObject
{
public:
    // Dependents can hear other messages and other senders, so both are filtered. The map lookup
    // would add an empty name for a value that was not passed to watch.
    void update(CmObject* sender, int32_t message) override
    {
        if (message == kChanged)
            if (auto* v = dynamic_cast<UValue*>(sender))
                seen.push_back(names[v] + "=" + std::to_string(v->getValue()));
    }
    void watch(UValue* v, const char* name)
    {
        names[v] = name;
        // The value now refers to this watcher, so a test must call removeDependent before a
        // watcher on its stack goes away.
        v->addDependent(this);
    }
    std::map<UValue*, std::string> names;
    std::vector<std::string> seen;
};

// Focus, text input and the pointer as the controller would answer them.
class PanesServices : public UWindowServices
{
public:
    UView* getFocusView() override { return focus; }
    void setFocus(UView* view) override
    {
        focus = view;
        // The focus is changed before it is logged, and onBlur is not called here. A blur in the
        // log therefore comes from the framework code under test.
        log.push_back(view ? "focus" : "focus none");
    }
    void getMousePosition(FTypes::Point& global) override { global = mouse; }
    // The button counts as held while passes remain. trackIdle lowers the count before it runs
    // onPass, so with passes = 2 the callback sees the button down the first time and already up
    // the second.
    int32_t getMouseButtons() override { return passes > 0 ? 1 : 0; }
    bool trackIdle() override
    {
        --passes;
        if (onPass)
            onPass();
        return true;
    }
    UView* focus = nullptr;
    FTypes::Point mouse;
    int32_t passes = 0;
    std::function<void()> onPass;
    std::vector<std::string> log;
};

// A field that logs its blur and hiding.
class PanesField : public UView
{
public:
    // The log is held by reference and must outlive the field. The tests hand in the log of the
    // fixture's services, so that focus changes and blurs land in one ordered list.
    PanesField(const FTypes::Rect& r, std::vector<std::string>& log)
        : UView(r, "field")
        , log(log)
    {
        setFocusable(true);
    }
    void onBlur() override { log.push_back("blur"); }
    bool hide() override
    {
        // Logged before the base class hides the view, so the entry marks the start of hiding.
        log.push_back("hide");
        return UView::hide();
    }
    std::vector<std::string>& log;
};

// Answers messages with its own number.
class PanesNumbered : public UView
{
public:
    // Each number gives a size of its own, so a frame tells which subview it was taken from: 0 is
    // 50 by 20, 2 is 70 by 40.
    PanesNumbered(int32_t n)
        : UView(FTypes::Rect(0, 0, 50 + 10 * n, 20 + 10 * n))
        , n(n)
    {
    }
    // The answer is at least 100 for the numbers used, so a result of 0 shows that no subview got
    // the message.
    int32_t receiveMessage(FMessage*) override { return 100 + n; }
    int32_t n;
};

class PanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
        UWindowServices::set(&services);
    }
    void TearDown() override
    {
        // The views go first, while the services and the backend they may call on are still
        // installed.
        root.removeAllViews();
        // The active pad is one static slot for all pads; clearing it keeps a pad of this test
        // from being seen by the next.
        UHoverPad::setActivePad(nullptr);
        UWindowServices::set(nullptr);
        UTimerService::set(nullptr);
        UInputState::setKeyModifiers(0);
        platform::ui::setBackend(nullptr);
    }
    platform::ui::HeadlessBackend* ui = nullptr;
    PanesServices services;
    // Declared after the services, the root is destroyed before them.
    ViewsRoot root { FTypes::Rect(0, 0, 600, 400) };
};

// ---- alternate views

TEST_F(PanesTest, AnAlternateViewShowsTheSubviewOfTheValue)
{
    UIntValue* v = panesIntValue(1, 1, 5);
    auto* alt = new UAlternateView(FTypes::Rect(0, 0, 100, 100), v, 0);
    for (int32_t i = 0; i < 3; i++)
        alt->addView(new PanesNumbered(i));
    root.addView(alt);
    auto visible = [&]() {
        std::string s;
        for (UView* sub : *alt->getSubviews())
            s += (sub->getFlags() & UView::kVisible) ? "1" : "0";
        return s;
    };
    // The subview shown is counted from the value's minimum: with a range of 1 to 5, value 1 shows
    // index 0 and 3 shows index 2. Value 5 gives index 4, past the three subviews, and so shows
    // none.
    EXPECT_EQ(visible(), "100");
    // Being shown and being enabled go together, so a hidden alternative cannot take input.
    EXPECT_TRUE(alt->getFirstSubview()->isEnabled());
    EXPECT_FALSE(alt->getLastSubview()->isEnabled());
    v->setValue(3);
    EXPECT_EQ(visible(), "001");
    v->setValue(5);
    EXPECT_EQ(visible(), "000");
    EXPECT_EQ(alt->getShownAlternative(), nullptr);

    // The wheel never reaches a subview; other messages go to the one at the value's position.
    FMessage wheel("Wheel");
    EXPECT_EQ(alt->receiveMessage(&wheel), 0);
    v->setValue(2);
    FMessage other("Other");
    // Messages are routed by the value itself, without taking the minimum off: value 2 reaches the
    // subview with index 2, which answers 102, although the one shown for 2 has index 1.
    EXPECT_EQ(alt->receiveMessage(&other), 102);
    EXPECT_FALSE(alt->isValueEditor());
    v->release();
}

TEST_F(PanesTest, LimitLastShowsTheLastSubviewPastTheEnd)
{
    UIntValue* v = panesIntValue(7, 0, 9);
    auto* alt = new UAlternateView(FTypes::Rect(0, 0, 100, 100), v, UAlternateView::kLimitLast);
    for (int32_t i = 0; i < 3; i++)
        alt->addView(new PanesNumbered(i));
    root.addView(alt);
    // Value 7 would be index 7 with only 0 to 2 present. The style holds it at the last subview,
    // where the plain style shows nothing.
    EXPECT_EQ(alt->getShownAlternative(), alt->getLastSubview());
    v->release();
}

TEST_F(PanesTest, AFocusedFieldInAHiddenAlternativeLosesTheFocusFirst)
{
    UIntValue* v = panesIntValue(0, 0, 1);
    auto* alt = new UAlternateView(FTypes::Rect(0, 0, 100, 100), v, 0);
    auto* first = new UView(FTypes::Rect(0, 0, 100, 100));
    auto* field = new PanesField(FTypes::Rect(0, 0, 50, 20), services.log);
    first->addView(field);
    alt->addView(first);
    alt->addView(new UView(FTypes::Rect(0, 0, 100, 100)));
    root.addView(alt);
    // The focus is set directly, past setFocus, and the log is emptied, so what follows comes only
    // from the change of the value.
    services.focus = field;
    services.log.clear();
    v->setValue(1);
    ASSERT_GE(services.log.size(), 2u);
    // The focus is already none when the field hears its blur, so a field that asks for the focus
    // view in onBlur does not find itself. Both must come before the hiding; later entries are
    // left open, which is why the size is checked only as at least two.
    EXPECT_EQ(services.log[0], "focus none");
    EXPECT_EQ(services.log[1], "blur");
    EXPECT_EQ(services.focus, nullptr);
    EXPECT_FALSE(first->getFlags() & UView::kVisible);
    v->release();
}

TEST_F(PanesTest, AlwaysActiveKeepsTheViewEnabledAndResizeToChildTakesItsSize)
{
    UIntValue* v = panesIntValue(1, 0, 1);
    auto* follows = new UAlternateView(FTypes::Rect(0, 0, 10, 10), v, UAlternateView::kResizeToChild);
    auto* always = new UAlternateView(FTypes::Rect(0, 0, 10, 10), v, UAlternateView::kAlwaysActive);
    for (UAlternateView* alt : { follows, always }) {
        alt->addView(new PanesNumbered(0));
        alt->addView(new PanesNumbered(2));
        root.addView(alt);
    }
    // Value 1 shows the second subview, number 2, so the 10 by 10 view grows to 70 by 40. Value 0
    // later brings it to the 50 by 20 of number 0.
    EXPECT_TRUE(viewsRectIs(follows->getFrame(), 0, 0, 70, 40));
    v->setEnabled(false);
    v->setValue(0);
    // The qualified call asks UView's own state and skips any override, since it is the view's own
    // flag that must follow the value or, with kAlwaysActive, stay on.
    EXPECT_FALSE(follows->UView::isEnabled());
    EXPECT_TRUE(always->UView::isEnabled());
    EXPECT_TRUE(viewsRectIs(follows->getFrame(), 0, 0, 50, 20));
    v->release();
}

// ---- offset and stretch views

TEST_F(PanesTest, AnOffsetViewMovesItsContentByTheValue)
{
    // The content is 300 wide in a view of 100, so it can travel 200. The fraction is value /
    // maximum: 1 of 2 gives -100, 2 gives -200. Inverted, the fraction is taken from 1, so 2 gives
    // 0 and 0 gives -200.
    struct Case
    {
        int32_t style;
        int32_t at[3]; // the subview's left at 0.5, 1 and 0
    } cases[] = { { 0, { -100, -200, 0 } }, { UOffsetView::kInvertX, { -100, 0, -200 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        UIntValue* x = panesIntValue(0, 0, 2);
        auto* view = new UOffsetView(FTypes::Rect(0, 0, 100, 50), x, nullptr, c.style);
        auto* content = new UView(FTypes::Rect(0, 0, 300, 50));
        view->addView(content);
        root.addView(view);
        // The value starts at 0, so 0 comes last: each step is then a real change that the view
        // hears of.
        const int32_t steps[] = { 1, 2, 0 };
        for (int32_t i = 0; i < 3; i++) {
            x->setValue(steps[i]);
            EXPECT_EQ(content->getFrame().left, c.at[i]) << steps[i];
        }
        // A notice other than a change moves nothing.
        FTypes::Rect before = content->getFrame();
        view->update(x, 5);
        EXPECT_EQ(content->getFrame(), before);
        // Taking the view out of the root leaves the test to release it, unlike the views that
        // stay in the root until TearDown.
        root.removeView(view);
        view->release();
        x->release();
    }
}

TEST_F(PanesTest, AnOffsetViewWithoutValuesNeverMoves)
{
    auto* view = new UOffsetView(FTypes::Rect(0, 0, 100, 50), nullptr, nullptr, 0);
    auto* content = new UView(FTypes::Rect(7, 3, 300, 50));
    view->addView(content);
    root.addView(view);
    // Even an explicit layout must leave the content at its own offset (7, 3), as there is no
    // value to compute a place from.
    view->layout();
    EXPECT_TRUE(viewsRectIs(content->getFrame(), 7, 3, 300, 50));
}

TEST_F(PanesTest, AStretchViewSizesItsFirstSubview)
{
    UIntValue* x = panesIntValue(0, 0, 1);
    auto* right = new UStretchView(FTypes::Rect(0, 0, 110, 50), x, nullptr, UStretchView::kStretchRight, 0.2f, 0);
    auto* sub = new UView(FTypes::Rect(10, 0, 60, 50));
    right->addView(sub);
    root.addView(right);
    // The subview keeps its left edge at 10 and may reach the view's right edge at 110, so its
    // full width is 100. The fraction runs from the minimum 0.2 up to 1: value 0 gives 20 pixels,
    // 10 to 30, and value 1 all 100. The width it was created with plays no part.
    EXPECT_TRUE(viewsRectIs(sub->getFrame(), 10, 0, 30, 50));
    x->setValue(1);
    EXPECT_TRUE(viewsRectIs(sub->getFrame(), 10, 0, 110, 50));
    x->release();

    UIntValue* a = panesIntValue(0, 0, 10);
    UIntValue* b = panesIntValue(0, 0, 10);
    auto* all = new UStretchView(FTypes::Rect(0, 0, 100, 50), a, b, UStretchView::kStretchAll, 0, 0);
    auto* inner = new UView(FTypes::Rect(0, 0, 100, 50));
    all->addView(inner);
    root.addView(all);
    // Stretching both ways works from the centre. With both values at 0 and no minimum, the
    // subview shrinks to the empty point (50, 25); raising only the first value opens the width
    // and leaves the height at zero.
    EXPECT_TRUE(viewsRectIs(inner->getFrame(), 50, 25, 50, 25));
    a->setValue(10);
    EXPECT_TRUE(viewsRectIs(inner->getFrame(), 0, 25, 100, 25));
    a->release();
    b->release();
}

// The values place the content within the frame: a frame made wider or
// narrower places it again.
TEST_F(PanesTest, OffsetAndStretchViewsPlaceTheirContentInANewFrame)
{
    UIntValue* x = panesIntValue(1, 0, 1);
    auto* offset = new UOffsetView(FTypes::Rect(0, 0, 100, 50), x, nullptr, 0);
    auto* content = new UView(FTypes::Rect(0, 0, 300, 50));
    offset->addView(content);
    root.addView(offset);
    ASSERT_EQ(content->getFrame().left, -200);
    offset->setFrame(FTypes::Rect(0, 0, 250, 50), true);
    // At full offset the content's right edge meets the view's, so in a frame of 250 the 300 wide
    // block moves from -200 to -50.
    EXPECT_EQ(content->getFrame().right, 250) << "the block's right edge at the view's";

    auto* stretch = new UStretchView(FTypes::Rect(0, 60, 110, 110), x, nullptr, UStretchView::kStretchRight, 0.2f, 0);
    auto* sub = new UView(FTypes::Rect(10, 0, 60, 50));
    stretch->addView(sub);
    root.addView(stretch);
    ASSERT_TRUE(viewsRectIs(sub->getFrame(), 10, 0, 110, 50));
    stretch->setFrame(FTypes::Rect(0, 60, 310, 110), true);
    EXPECT_TRUE(viewsRectIs(sub->getFrame(), 10, 0, 310, 50)) << "the full size is the new width";
    x->release();
}

// Dividing the value by a maximum of zero gives no usable fraction, so zero is taken. Stretching
// to the left holds the right edge, and a width of zero leaves the subview empty at 60.
TEST_F(PanesTest, AStretchViewOverAValueWithMaximumZeroTakesTheFractionZero)
{
    UIntValue* x = panesIntValue(0, 0, 0);
    auto* view = new UStretchView(FTypes::Rect(0, 0, 110, 50), x, nullptr, UStretchView::kStretchLeft, 0, 0);
    auto* sub = new UView(FTypes::Rect(10, 0, 60, 50));
    view->addView(sub);
    root.addView(view);
    EXPECT_TRUE(viewsRectIs(sub->getFrame(), 60, 0, 60, 50));
    x->release();
}

// ---- expand views

class PanesContent : public UView
{
public:
    PanesContent(int32_t height)
        : UView(FTypes::Rect(0, 0, 30, height), "content")
    {
    }
};

UExpandView* panesExpandView(const char* name, int32_t style = UExpandView::kTitleExpand)
{
    auto* e = new UExpandView(FTypes::Rect(0, 0, 200, 20), style, name, nullptr);
    e->setName(name);
    e->setContentView(new PanesContent(50));
    return e;
}

TEST_F(PanesTest, AnExpandViewWithoutTemplateOrContentCannotExpand)
{
    auto* e = new UExpandView(FTypes::Rect(0, 0, 200, 20), 0, nullptr, nullptr);
    root.addView(e);
    // A refused expansion returns false and leaves the view collapsed. Collapsing a view that is
    // already collapsed counts as done and returns true.
    EXPECT_FALSE(e->setExpanded(true));
    EXPECT_FALSE(e->isExpanded());
    EXPECT_TRUE(e->setExpanded(false));
}

TEST_F(PanesTest, ExpandingShowsTheContentBelowTheTitleAndFollowsTheValue)
{
    UIntValue* v = panesIntValue(0, 0, 1);
    auto* e = new UExpandView(FTypes::Rect(10, 10, 210, 30), UExpandView::kTitle | UExpandView::kStaticExpand,
                              "Section", v);
    auto* content = new PanesContent(50);
    e->setContentView(content);
    root.addView(e);
    EXPECT_FALSE(e->isExpanded());
    // The content belongs to the view even while collapsed, so it is reachable before it is first
    // shown.
    EXPECT_TRUE(e->isAncestorOf(content));
    v->setValue(1);
    EXPECT_TRUE(e->isExpanded());
    // The content starts below the 20 pixel title and is widened from 30 to the view's 200. The
    // view grows by the content's height of 50, from a bottom of 30 to 80, and goes back to 30
    // when it collapses.
    EXPECT_TRUE(viewsRectIs(content->getFrame(), 0, 20, 200, 70));
    EXPECT_TRUE(viewsRectIs(e->getFrame(), 10, 10, 210, 80));
    EXPECT_TRUE(e->setExpanded(false));
    // The link runs both ways: collapsing by a call writes 0 back to the value, just as setting
    // the value expanded the view.
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_TRUE(viewsRectIs(e->getFrame(), 10, 10, 210, 30));
    EXPECT_EQ(e->getContentView(), content);
    v->release();
}

TEST_F(PanesTest, ExpandViewsInARackActAsAnAccordion)
{
    auto* rack = new URackView(FTypes::Rect(0, 0, 200, 300), nullptr);
    UExpandView* views[3];
    for (int32_t i = 0; i < 3; i++)
        rack->addView(views[i] = panesExpandView(("s" + std::to_string(i)).c_str()));
    root.addView(rack);
    auto states = [&]() {
        std::string s;
        for (UExpandView* e : views)
            s += e->isExpanded() ? "1" : "0";
        return s;
    };
    // The modifier state is global and stays until the next click sets it. The point (100, 10)
    // lies in the title strip, which is 20 high.
    auto click = [&](int32_t i, int32_t modifiers) {
        UInputState::setKeyModifiers(modifiers);
        EXPECT_TRUE(views[i]->onMouseDown(FTypes::Point(100, 10)));
    };
    // Option gives the clicked section's new state to the whole rack, so opening 0 opens all
    // three. Command toggles one section and leaves the others. A plain click opens one and closes
    // the rest.
    click(0, UInputState::kOption);
    EXPECT_EQ(states(), "111");
    click(1, UInputState::kCommand);
    EXPECT_EQ(states(), "101");
    click(1, 0);
    EXPECT_EQ(states(), "010");
    // Section 1 is open here, so the same Option click now closes the whole rack.
    click(1, UInputState::kOption);
    EXPECT_EQ(states(), "000");
    click(2, 0);
    EXPECT_EQ(states(), "001");
    // The open section is the last one, so the next wraps round to the first.
    rack->expandNext();
    EXPECT_EQ(states(), "100");

    // Below the title strip, or while a field takes text, a click does not toggle.
    UInputState::setKeyModifiers(0);
    EXPECT_FALSE(views[1]->onMouseDown(FTypes::Point(100, 25)));
    services.setTextInputView(views[2]);
    EXPECT_FALSE(views[1]->onMouseDown(FTypes::Point(100, 10)));
    services.setTextInputView(nullptr);
    EXPECT_EQ(states(), "100");

    // A copy of the rack lists the same sections.
    URackView* copy = rack->clone();
    EXPECT_EQ(copy->getMemberCount(), 3);
    // The pointers are equal: the copied rack lists the sections themselves and not clones of
    // them, and releasing it must leave them in the original rack.
    EXPECT_EQ(copy->findExpandView("s1"), rack->findExpandView("s1"));
    copy->release();
}

TEST_F(PanesTest, ATransparentPlusBoxIsAPushSwitch)
{
    UIntValue* v = panesIntValue(0, 0, 1);
    auto* box = new UExpansionBox(FTypes::Rect(0, 0, 16, 16), v, UExpansionBox::kTransparent | UExpansionBox::kPlus,
                                  USwitchBase::kPush | USwitchBase::kImmediate);
    root.addView(box);
    EXPECT_EQ(box->getClickMode(), USwitchBase::kPush);
    EXPECT_TRUE(box->showsPlus());
    EXPECT_TRUE(viewsRectIs(box->getBoxRect(), 3, 3, 11, 11));
    // Collects the value during tracking, since a push switch holds 1 only while pressed and is
    // back at 0 once onMouseDown returns.
    std::vector<int32_t> held;
    services.mouse = FTypes::Point(5, 5);
    services.passes = 2;
    services.onPass = [&]() { held.push_back(v->getValue()); };
    box->onMouseDown(FTypes::Point(5, 5));
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front(), 1);
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_TRUE(box->draw(FTypes::Rect(0, 0, 16, 16)));

    // Without plus or minus the box toggles and shows the value's state.
    auto* toggle = new UExpansionBox(FTypes::Rect(0, 0, 15, 15), nullptr, UExpansionBox::kFramed, 0);
    EXPECT_EQ(toggle->getClickMode(), USwitchBase::kOnOff);
    EXPECT_TRUE(toggle->showsPlus());
    // Created with a null value, the box supplies one of its own, so getValue can be used at once.
    // State 0 shows the plus, and 1 turns it off.
    toggle->getValue()->setValue(1);
    EXPECT_FALSE(toggle->showsPlus());
    EXPECT_TRUE(viewsRectIs(toggle->getBoxRect(), 3, 3, 12, 12));
    toggle->release();
    v->release();
}

// ---- hover pads


TEST_F(PanesTest, AHesitatingPadActivatesOnlyWhenThePointerStaysInside)
{
    HeadlessTimerService timers;
    UTimerService::set(&timers);
    UIntValue* v = panesIntValue(0, 0, 1);
    auto* pad = new UHoverPad(FTypes::Rect(0, 0, 50, 50), v, UHoverPad::kHesitate);
    root.addView(pad);

    // The pad asks the services for the pointer when its timer fires, so this position must be
    // kept in step with the points given to enter and leave.
    services.mouse = FTypes::Point(10, 10);
    pad->onMouseEnter(services.mouse);
    EXPECT_EQ(v->getValue(), 0);
    // The delay is 75: after 74 nothing has happened, and one more activates the pad. The timer is
    // dropped once it has fired.
    timers.advance(*ui, 74);
    EXPECT_EQ(v->getValue(), 0);
    timers.advance(*ui, 1);
    EXPECT_EQ(v->getValue(), 1);
    EXPECT_EQ(UHoverPad::getActivePad(), pad);
    EXPECT_EQ(pad->getTimer(), nullptr);

    // Leaving deactivates; leaving before the timer cancels it.
    pad->onMouseLeave(services.mouse);
    EXPECT_EQ(v->getValue(), 0);
    pad->onMouseEnter(services.mouse);
    pad->onMouseLeave(services.mouse);
    EXPECT_EQ(pad->getTimer(), nullptr);
    // Going well past the delay shows that leaving has cancelled the timer, not just hidden its
    // result.
    timers.advance(*ui, 100);
    EXPECT_EQ(v->getValue(), 0);

    // The pointer outside when the timer fires: no activation.
    pad->onMouseEnter(services.mouse);
    // The pointer moves out without a call to onMouseLeave, so only the pad's own check when the
    // timer fires can prevent the activation.
    services.mouse = FTypes::Point(80, 10);
    timers.advance(*ui, 75);
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_EQ(UHoverPad::getActivePad(), nullptr);
    v->release();
}

TEST_F(PanesTest, AModifiedPadNeedsAModifierKey)
{
    UIntValue* v = panesIntValue(0, 0, 1);
    auto* pad = new UHoverPad(FTypes::Rect(0, 0, 50, 50), v, UHoverPad::kModified);
    root.addView(pad);
    pad->onMouseEnter(FTypes::Point(5, 5));
    pad->onMouseMove(FTypes::Point(6, 6));
    pad->onMouseDown(FTypes::Point(6, 6));
    EXPECT_EQ(v->getValue(), 0);
    UInputState::setKeyModifiers(UInputState::kCommand);
    // The key is looked at on each move: the pad turns on at the first move with a modifier held
    // and off at the first one without, though the pointer stays inside.
    pad->onMouseMove(FTypes::Point(7, 7));
    EXPECT_EQ(v->getValue(), 1);
    UInputState::setKeyModifiers(0);
    pad->onMouseMove(FTypes::Point(8, 8));
    EXPECT_EQ(v->getValue(), 0);
    FMessage wheel("Wheel");
    EXPECT_EQ(pad->receiveMessage(&wheel), 0);
    v->release();
}

TEST_F(PanesTest, ActivatingASecondPadClearsTheFirstBeforeSettingTheSecond)
{
    UIntValue* a = panesIntValue(0, 0, 1);
    UIntValue* b = panesIntValue(0, 0, 1);
    PanesWatcher watcher;
    watcher.watch(a, "a");
    watcher.watch(b, "b");
    auto* first = new UHoverPad(FTypes::Rect(0, 0, 50, 50), a, 0);
    auto* second = new UHoverPad(FTypes::Rect(60, 0, 110, 50), b, 0);
    root.addView(first);
    root.addView(second);
    first->onMouseEnter(FTypes::Point(5, 5));
    second->onMouseEnter(FTypes::Point(5, 5));
    // The active slot is handed over in order, so the two values are at no time both 1. The order
    // can be seen only because these values notify at once.
    EXPECT_EQ(watcher.seen, (std::vector<std::string> { "a=1", "a=0", "b=1" }));
    // Any pad going away clears the slot.
    root.removeView(first);
    first->release();
    EXPECT_EQ(UHoverPad::getActivePad(), nullptr);
    EXPECT_EQ(b->getValue(), 0);
    // The watcher lives on the stack, so both values must forget it before the test ends.
    a->removeDependent(&watcher);
    b->removeDependent(&watcher);
    a->release();
    b->release();
}

// ---- identity and start-up

TEST(PanesIdentity, TheControlsAnswerTheirNamesAndChains)
{
    // Each case owns one reference to its object, released at the end of its turn in the loop. The
    // views are default-made and in no window, so neither the fixture nor a backend is needed.
    struct Case
    {
        CmObject* object;
        const char* name;
        std::vector<const char*> kinds;
        std::vector<const char*> notKinds;
    } cases[] = {
        { new UAlternateView(), "UAlternateView", { "UAlternateView", "UView", "CmObject" }, { "UControl" } },
        { new UExpandView(), "UExpandView", { "UExpandView", "UView", "CmObject" }, { "UControl" } },
        { new UExpansionBox(), "UExpansionBox", { "USwitchBase", "UControl", "UView", "CmObject" }, {} },
        { new UHoverPad(), "UHoverPad", { "UControl", "UView", "CmObject" }, {} },
        { new UOffsetView(), "UOffsetView", { "UControl", "UView", "CmObject" }, {} },
        { new UStretchView(), "UStretchView", { "UControl", "UView", "CmObject" }, {} },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.object->getClassName(), c.name);
        EXPECT_TRUE(c.object->isTypeOf(c.name));
        for (const char* k : c.kinds)
            EXPECT_TRUE(c.object->isKindOf(k)) << k;
        for (const char* k : c.notKinds)
            EXPECT_FALSE(c.object->isKindOf(k)) << k;
        // A class that did not provide its own clone would return a copy under its base's name,
        // which the next line would catch.
        CmObject* copy = c.object->clone();
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->release();
        c.object->release();
    }
    // A ticker is no value editor.
    auto* ticker = new UScrollDisplay();
    EXPECT_FALSE(ticker->isValueEditor());
    EXPECT_STREQ(ticker->getClassName(), "UScrollDisplay");
    ticker->release();
    // The hover pad is registered under CmObject.
    const FClassRegistry::FClassWrapper* pad = FClassRegistry::findClass("UHoverPad");
    ASSERT_NE(pad, nullptr);
    // The registered parent is CmObject, although isKindOf also answers for UControl and UView:
    // the registry and the class chain are separate records.
    EXPECT_STREQ(pad->getParent()->getName(), "CmObject");
}

TEST(PanesStartup, TheCustomControlClassesExistAfterStartUp)
{
    // The custom control classes are added by start-up initializers, so the lookup succeeds only
    // after these have run. An unknown name gives null.
    runInitializers();
    for (const char* name : { "uoffsetview", "ustretchview", "ExpansionBox" })
        EXPECT_NE(UControlClasses::find(name), nullptr) << name;
    EXPECT_EQ(UControlClasses::find("nothing"), nullptr);
}

TEST(PanesStartup, StyleWordsCountOnlyAsWholeWords)
{
    const UControlClasses::StyleWord words[] = { { "stretch-left", 0x10 }, { "top", 0x20 }, { "all", 0x40 } };
    // The flags of the words found are joined: 0x10 and 0x20 give 0x30.
    EXPECT_EQ(UControlClasses::parseStyleWords("stretch-left top", words, 3), 0x30);
    // Tops and ball contain top and all but are not those words, so they add nothing. The comma
    // ends a word just as a space does, which leaves only the last all with 0x40.
    EXPECT_EQ(UControlClasses::parseStyleWords("tops ball, all", words, 3), 0x40);
    EXPECT_EQ(UControlClasses::parseStyleWords(nullptr, words, 3), 0);
}

} // namespace
