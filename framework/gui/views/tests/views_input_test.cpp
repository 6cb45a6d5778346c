/*
 * Checks how a window hands clicks, releases, activation and focus to its subviews, and how points
 * are converted on the way. Test views and controllers write what they receive to one shared log,
 * so a test can compare order and coordinates as plain strings. The fixture puts a shown window
 * over the in-memory backend and sets the mouse buttons to 1, and the tests then call the window's
 * handlers directly. The log is emptied in SetUp, and within a test wherever a new sequence
 * begins.
 */
#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "views_fake_backend.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the views and controllers below, so the order of entries is the order of calls across
// objects.
std::vector<std::string> gInputLog;

// Logs every click and release with its point; answers as told.
class InputLogView : public UView
{
public:
    InputLogView(const FTypes::Rect& frame, const char* name, bool answer)
        : UView(frame, name)
        , answer(answer)
    {
    }
    bool onMouseDown(const FTypes::Point& p) override
    {
        // Logged before the base passes the click on, so a container's line comes before those of
        // its subviews. The fixed answer counts only if the base did not take the click.
        gInputLog.push_back(std::string("down ") + getName() + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        if (UView::onMouseDown(p))
            return true;
        return answer;
    }
    bool onMouseUp(const FTypes::Point& p) override
    {
        // The base is not asked here, so a release stops at this view and its own subviews hear
        // nothing of it.
        gInputLog.push_back(std::string("up ") + getName() + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        return answer;
    }
    bool onMouseDownInFrame(const FTypes::Point& p) override
    {
        gInputLog.push_back(std::string("frame ") + getName() + " " + std::to_string(p.x) + " " +
                            std::to_string(p.y));
        return true;
    }
    void onFocus() override { gInputLog.push_back(std::string("focus ") + getName()); }
    void onBlur() override { gInputLog.push_back(std::string("blur ") + getName()); }
    bool activate(bool state) override
    {
        // Logged even if the base refuses, so a line shows that the call arrived, not that it
        // succeeded.
        gInputLog.push_back(std::string("activate ") + getName() + (state ? " 1" : " 0"));
        return UView::activate(state);
    }
    void resetBounds() override
    {
        // Insets the content by the border on all four sides: a 100 x 100 frame with border 5 gets
        // the bounds 5, 5, 95, 95.
        bounds.set(border, border, frame.getWidth() - border, frame.getHeight() - border);
    }
    void setBorder(int32_t b)
    {
        border = b;
        // The bounds depend on the border and have to be computed again at once, or clicks would
        // still be sorted by the old ones.
        resetBounds();
    }

    bool answer;
    int32_t border = 0;
};

// Counts as a control for the kind-of test, as the control base will.
class InputControlView : public UView
{
public:
    explicit InputControlView(const FTypes::Rect& frame)
        : UView(frame)
    {
    }
    // Other names go on to the base, so the view still counts as whatever UView is.
    bool isKindOf(const char* name) const override
    {
        return std::string(name) == "UControl" || UView::isKindOf(name);
    }
};

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend comes first, because creating the platform window needs one.
        viewsInstallFakeBackend();
        gInputLog.clear();
        window = new UWindow(FTypes::Rect(100, 100, 500, 400), "input", 0);
        window->createPlatformWindow();
        window->show();
        UInputState::setEventMouseButtons(1);
    }
    void TearDown() override
    {
        UInputState::setEventMouseButtons(0);
        // The window goes while the fake is still installed, since giving up its platform window
        // may call the backend.
        window->release();
        platform::ui::setBackend(nullptr);
    }
    InputLogView* add(UView* parent, const FTypes::Rect& r, const char* name, bool answer)
    {
        // The parent takes over the view, so tests do not release what they add; the returned
        // pointer is borrowed.
        auto* v = new InputLogView(r, name, answer);
        parent->addView(v);
        return v;
    }

    UWindow* window = nullptr;
};

TEST_F(InputTest, ClickInOverlapGoesTopMostFirstThenLowerInItsOwnCoordinates)
{
    add(window, FTypes::Rect(10, 10, 110, 110), "lower", true);
    add(window, FTypes::Rect(50, 50, 150, 150), "upper", false);
    // The view added last lies on top. It gets 60 - 50 = 10 and 70 - 50 = 20, and declines; the
    // lower one then gets 60 - 10 = 50 and 70 - 10 = 60.
    EXPECT_TRUE(window->onMouseDown(FTypes::Point(60, 70)));
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "down upper 10 20", "down lower 50 60" }));

    gInputLog.clear();
    // This view would be on top at the point clicked, but a hidden one is passed over.
    add(window, FTypes::Rect(55, 55, 65, 65), "hidden", true)->hide();
    EXPECT_TRUE(window->onMouseDown(FTypes::Point(60, 60)));
    EXPECT_EQ(gInputLog.front(), "down upper 10 10");
}

TEST_F(InputTest, ClickOnBorderGoesToFrameHandlerInFrameCoordinates)
{
    InputLogView* v = add(window, FTypes::Rect(20, 20, 120, 120), "bordered", false);
    v->setBorder(5);
    // With the frame at 20, 20 and a border of 5 the content starts at 25, 25. The point 22, 60 is
    // on the border and arrives measured from the frame, as 2, 40.
    EXPECT_TRUE(window->onMouseDown(FTypes::Point(22, 60)));
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "frame bordered 2 40" }));

    gInputLog.clear();
    // Inside the content the point is measured from the content's corner: 30 - 25 = 5 and 60 - 25
    // = 35.
    window->onMouseDown(FTypes::Point(30, 60));
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "down bordered 5 35" }));
}

TEST_F(InputTest, ReleaseUsesTheContentAreaNotTheFrame)
{
    InputLogView* v = add(window, FTypes::Rect(20, 20, 120, 120), "bordered", true);
    v->setBorder(5);
    // The same point on the border that reached the frame handler for a click reaches nobody for a
    // release.
    EXPECT_FALSE(window->onMouseUp(FTypes::Point(22, 60)));
    EXPECT_TRUE(gInputLog.empty());
    EXPECT_TRUE(window->onMouseUp(FTypes::Point(30, 60)));
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "up bordered 5 35" }));
}

TEST_F(InputTest, OnlyAPrimaryClickMovesTheFocus)
{
    InputLogView* a = add(window, FTypes::Rect(0, 0, 50, 50), "a", true);
    InputLogView* b = add(window, FTypes::Rect(60, 0, 110, 50), "b", true);
    a->setFocusable(true);
    b->setFocusable(true);
    window->onMouseDown(FTypes::Point(10, 10));
    ASSERT_TRUE(a->hasFocus());

    struct Case
    {
        int32_t buttons;
        bool moves;
    };
    // Value 3 includes the primary button and still must not move the focus, so the buttons have
    // to equal 1 exactly. The moving case comes last because the focus stays with b afterwards.
    for (const Case& c : { Case { 2, false }, Case { 3, false }, Case { 1, true } }) {
        UInputState::setEventMouseButtons(c.buttons);
        window->onMouseDown(FTypes::Point(70, 10));
        EXPECT_EQ(b->hasFocus(), c.moves) << "buttons " << c.buttons;
        EXPECT_EQ(a->hasFocus(), !c.moves) << "buttons " << c.buttons;
    }
    EXPECT_EQ(window->getFocusView(), b);
}

TEST_F(InputTest, ClickInsideFocusedInnerFieldKeepsItsFocus)
{
    InputLogView* container = add(window, FTypes::Rect(10, 10, 210, 210), "container", false);
    container->setFocusable(true);
    InputLogView* field = add(container, FTypes::Rect(20, 20, 80, 40), "field", true);
    field->setFocusable(true);
    // In the container this is 30, 30, inside the field. Both views can take the focus, and the
    // inner one must win.
    window->onMouseDown(FTypes::Point(40, 40));
    ASSERT_TRUE(field->hasFocus());

    // The container lies under this point as well and must not take the focus from its field. The
    // later click at 150, 150 misses the field and moves the focus outwards.
    window->onMouseDown(FTypes::Point(45, 45));
    EXPECT_TRUE(field->hasFocus());
    window->onMouseDown(FTypes::Point(150, 150));
    EXPECT_TRUE(container->hasFocus());
}

TEST_F(InputTest, DisabledParentReceivesNothingAndDoesNotActivate)
{
    InputLogView* parent = add(window, FTypes::Rect(0, 0, 200, 200), "parent", false);
    InputLogView* child = add(parent, FTypes::Rect(10, 10, 50, 50), "child", true);
    child->setFocusable(true);
    parent->setEnabled(false);
    // The child itself is enabled, yet its disabled parent shields it: neither of them logs
    // anything.
    EXPECT_FALSE(window->onMouseDown(FTypes::Point(20, 20)));
    EXPECT_TRUE(gInputLog.empty());
    EXPECT_FALSE(child->hasFocus());
    // Comes after the check for an empty log, because the view logs the call before the base
    // refuses it.
    EXPECT_FALSE(parent->activate(true));

    parent->setEnabled(true);
    EXPECT_TRUE(window->onMouseDown(FTypes::Point(20, 20)));
    EXPECT_TRUE(child->hasFocus());
}

TEST_F(InputTest, ActivationReachesHiddenSubviewsTopMostFirst)
{
    add(window, FTypes::Rect(0, 0, 10, 10), "first", true);
    add(window, FTypes::Rect(0, 0, 10, 10), "second", true)->hide();
    EXPECT_TRUE(window->activate(false));
    // Unlike a click, activation does not skip the hidden view.
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "activate second 0", "activate first 0" }));
}

TEST_F(InputTest, SubviewsEnabledTouchesControlsOnly)
{
    UView* holder = new UView(FTypes::Rect(0, 0, 300, 300));
    window->addView(holder);
    auto* label = new InputControlView(FTypes::Rect(0, 0, 10, 10));
    holder->addView(label);
    UView* panel = new UView(FTypes::Rect(20, 0, 100, 100));
    holder->addView(panel);
    auto* b1 = new InputControlView(FTypes::Rect(0, 0, 10, 10));
    auto* b2 = new InputControlView(FTypes::Rect(20, 0, 30, 10));
    panel->addView(b1);
    panel->addView(b2);

    // The walk goes down through the panel to reach b1 and b2, but the panel and the holder are no
    // controls and stay enabled.
    holder->setSubviewsEnabled(false);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(b1->isEnabled());
    EXPECT_FALSE(b2->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(holder->isEnabled());
}

TEST_F(InputTest, FocusSearchesSkipHiddenDisabledAndClippedViews)
{
    InputLogView* hidden = add(window, FTypes::Rect(0, 0, 10, 10), "hidden", true);
    InputLogView* disabled = add(window, FTypes::Rect(0, 0, 10, 10), "disabled", true);
    // Lies wholly outside the window, which is 400 x 300.
    InputLogView* clipped = add(window, FTypes::Rect(1000, 1000, 1010, 1010), "clipped", true);
    InputLogView* good = add(window, FTypes::Rect(20, 20, 30, 30), "good", true);
    InputLogView* last = add(window, FTypes::Rect(40, 20, 50, 30), "last", true);
    for (UView* v : { static_cast<UView*>(hidden), static_cast<UView*>(disabled), static_cast<UView*>(clipped),
                      static_cast<UView*>(good), static_cast<UView*>(last) })
        v->setFocusable(true);
    hidden->hide();
    disabled->setEnabled(false);
    // The search follows the order in which the views were added and passes over the first three.
    EXPECT_EQ(window->findFirstFocusable(), good);
    EXPECT_EQ(window->findNextFocusable(good), last);
    EXPECT_EQ(window->findPreviousFocusable(last), good);
    // The search does not wrap round to the last view: before the first candidate there is
    // nothing.
    EXPECT_EQ(window->findPreviousFocusable(good), nullptr);
}

class InputController : public IController
{
public:
    int32_t notify(FMessage* m) override
    {
        log.push_back(std::string(tag) + " " + m->getName());
        return 0;
    }
    CmObject* findValue(const char*) override { return nullptr; }
    const char* tag = "";
    std::vector<std::string>& log = gInputLog;
};

TEST_F(InputTest, FocusControllerTellsOldAndNew)
{
    InputController own, other;
    own.tag = "own";
    other.tag = "other";
    window->setController(&own);
    window->setFocusController(&other);
    // A controller other than the window's own is told that it has the focus; the own one hears
    // nothing yet.
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "other SetControllerFocus" }));
    gInputLog.clear();
    // Setting the same controller again must be silent.
    window->setFocusController(&other);
    EXPECT_TRUE(gInputLog.empty());

    window->setFocusController(&own);
    // The old controller is told before the new one. The window's own controller is then reported
    // as null, meaning that no other one has the focus.
    EXPECT_EQ(gInputLog, (std::vector<std::string> { "other ResetControllerFocus", "own SetControllerFocus" }));
    EXPECT_EQ(window->getFocusController(), nullptr);
    // The controllers live on this test's stack and are gone before TearDown releases the window.
    window->setController(nullptr);
}

TEST_F(InputTest, GlobalCoordinatesAddTheWindowPlace)
{
    InputLogView* v = add(window, FTypes::Rect(10, 20, 50, 60), "v", true);
    FTypes::Point p(1, 2);
    v->localToGlobal(p);
    // Window, view and local point add up: 100 + 10 + 1 = 111 and 100 + 20 + 2 = 122. The point is
    // changed in place, and the way back must restore it exactly.
    EXPECT_EQ(p, FTypes::Point(111, 122));
    v->globalToLocal(p);
    EXPECT_EQ(p, FTypes::Point(1, 2));
}

} // namespace
