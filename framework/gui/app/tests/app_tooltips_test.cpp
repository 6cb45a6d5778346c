#include "app_test_support.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A document window with one view that has a tooltip, on the headless
// backend with its virtual clock.
class ToolTips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        UController::setNextIdleTime(0);
        app = new UApplication(1, "ToolTipsTest");
        app->prepareSchemes();
        gToolTipCollection.setFlags(UToolTipCollection::kShowTags | UToolTipCollection::kTellDisplays);
        window = new UDocWindow(FTypes::Rect(100, 100, 400, 300), UWindow::kWindowStyle, "doc");
        button = new UView(FTypes::Rect(20, 20, 120, 60), "button");
        button->setTooltip("Kick drum");
        window->addView(button);
        window->show();
        pump();
        ui->setTime(1000);
        // The font layer starts on the test's own level, outside any loop step.
        ULabel warm(FTypes::Rect(0, 0, 100, 20), "Kick drum", ULabel::kLeft, 0);
        warm.sizeToFit(0, 0);
    }
    void TearDown() override
    {
        gToolTipCollection.hide();
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        gToolTipCollection.setFlags(UToolTipCollection::kShowTags | UToolTipCollection::kTellDisplays);
        if (app)
            app->release();
        environment.reset();
    }
    void pump()
    {
        while (gController->hasPendingEvents())
            gController->processEvents();
    }
    void move(UWindow* w, int32_t x, int32_t y, int32_t buttons = 0)
    {
        platform::ui::Event e;
        e.type = platform::ui::EventType::mouseMove;
        e.window = w->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        ui->inject(e);
        pump();
    }
    void button_(platform::ui::EventType type, int32_t x, int32_t y)
    {
        platform::ui::Event e;
        e.type = type;
        e.window = window->getPlatformWindow();
        e.x = x;
        e.y = y;
        e.button = 1;
        ui->inject(e);
        pump();
    }
    // The clock moves on and an idle pass runs.
    void rest(uint32_t ms)
    {
        ui->advance(ms);
        pump();
        gController->onIdle();
        pump();
    }
    std::string tag()
    {
        FTypes::String text;
        FTypes::Rect frame;
        return gToolTipCollection.getTag(text, frame) ? text.text() : "";
    }

    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
    UWindow* window = nullptr;
    UView* button = nullptr;
};

} // namespace

TEST_F(ToolTips, MovingEveryHalfSecondNeverShowsTheTagRestingDoes)
{
    ASSERT_TRUE(window->isActive());
    for (int32_t i = 0; i < 6; ++i) {
        move(window, 30 + i, 30);
        rest(500);
        EXPECT_EQ(tag(), "") << i;
        EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kWaiting);
    }
    rest(100);
    EXPECT_EQ(tag(), "") << "600 ms are not over yet";
    rest(10);
    EXPECT_EQ(tag(), "Kick drum");
    EXPECT_EQ(gToolTipCollection.getShownView(), button);
    // Below the view, on screen as a window of its own.
    FTypes::String text;
    FTypes::Rect frame;
    ASSERT_TRUE(gToolTipCollection.getTag(text, frame));
    FTypes::Point corner(0, 0);
    button->localToGlobal(corner);
    EXPECT_EQ(frame.left, corner.x);
    EXPECT_GT(frame.top, corner.y + button->getHeight() - 1);
    // Sized to its text.
    EXPECT_GT(frame.getWidth(), 20);
    EXPECT_LT(frame.getWidth(), 150);
    EXPECT_TRUE(ui->isWindowShown(gToolTipCollection.getTagWindow()->getPlatformWindow()));
    // The tag window is no window of the desktop: the pointer is still over the document.
    EXPECT_EQ(gDesktop->findWindowAt(FTypes::Point(frame.left + 2, frame.top + 2)) == gToolTipCollection.getTagWindow(),
              false);
    // Moving within the view keeps it; leaving the view hides it.
    move(window, 40, 35);
    EXPECT_EQ(tag(), "Kick drum");
    move(window, 200, 150);
    EXPECT_EQ(tag(), "");
    EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kIdle);
}

// The pointer leaves the window for another program's, or the window goes
// from under it (a host hid the window it is in): the tag goes; a leave into
// another window of ours leaves it to the moves there.
TEST_F(ToolTips, LeavingTheWindowForNoneOfOursHidesTheTag)
{
    auto* other = new UDocWindow(FTypes::Rect(500, 100, 700, 300), UWindow::kWindowStyle, "other");
    other->show();
    window->bringToFront();
    pump();
    ASSERT_TRUE(window->isActive());
    struct Leave
    {
        const char* where;
        int32_t x, y; // global
        bool stays;
    };
    const Leave cases[] = {
        { "into another window of ours", 600, 200, true },
        { "with the pointer still over the window", 150, 150, false },
        { "for another program's window", 900, 700, false },
    };
    int32_t at = 30;
    for (const Leave& c : cases) {
        SCOPED_TRACE(c.where);
        move(window, ++at, 30);
        rest(700);
        ASSERT_EQ(tag(), "Kick drum");
        platform::ui::Event leave;
        leave.type = platform::ui::EventType::leave;
        leave.window = window->getPlatformWindow();
        leave.globalX = c.x;
        leave.globalY = c.y;
        ui->inject(leave);
        pump();
        EXPECT_EQ(tag(), c.stays ? "Kick drum" : "");
        EXPECT_EQ(gToolTipCollection.getState(), c.stays ? UToolTipCollection::kShown : UToolTipCollection::kIdle);
        gToolTipCollection.hide();
    }
}

// Views whose text is built on request keep a blank tooltip of their own:
// resting on one shows no tag, not an empty box.
TEST_F(ToolTips, ABlankTooltipShowsNoTag)
{
    button->setTooltip(" ");
    move(window, 30, 30);
    rest(700);
    EXPECT_EQ(gToolTipCollection.getTagWindow(), nullptr);
    EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kShown);
}

TEST_F(ToolTips, AHeldButtonOrAClickShowsNone)
{
    move(window, 30, 30);
    button_(platform::ui::EventType::mouseDown, 30, 30);
    // The click ended the wait; the unmoved pointer starts none.
    EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kIdle);
    rest(700);
    EXPECT_EQ(tag(), "");
    // Moved with the button held: the wait ends without a tag, and the view
    // stays quiet until the pointer leaves it.
    move(window, 31, 30);
    rest(700);
    EXPECT_EQ(tag(), "");
    EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kShown);
    button_(platform::ui::EventType::mouseUp, 31, 30);
    move(window, 32, 30);
    rest(700);
    EXPECT_EQ(tag(), "");
    move(window, 200, 150);
    move(window, 30, 30);
    rest(700);
    EXPECT_EQ(tag(), "Kick drum");
}

TEST_F(ToolTips, WithTagsOffTheDisplaysStillFollow)
{
    UToolTipDisplay display;
    gToolTipCollection.setFlags(UToolTipCollection::kTellDisplays);
    move(window, 30, 30);
    EXPECT_STREQ(display.getText(), "Kick drum");
    EXPECT_EQ(cmCast<UStringValue>(display.findValue("tipValue")), display.getTipValue());
    rest(700);
    EXPECT_EQ(tag(), "");
    EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kIdle);
    // With displays off too, nothing is told.
    gToolTipCollection.setFlags(0);
    display.releaseView();
    move(window, 31, 30);
    EXPECT_STREQ(display.getText(), "");
}

TEST_F(ToolTips, DestroyingTheTrackedViewEmptiesTheDisplay)
{
    UToolTipDisplay display;
    move(window, 30, 30);
    rest(700);
    ASSERT_EQ(display.getTrackedView(), button);
    ASSERT_EQ(tag(), "Kick drum");
    window->removeView(button);
    button->release();
    button = nullptr;
    EXPECT_EQ(display.getTrackedView(), nullptr);
    EXPECT_STREQ(display.getText(), "");
    EXPECT_EQ(tag(), "") << "the shown view went";
    EXPECT_EQ(gToolTipCollection.getShownView(), nullptr);
}

TEST_F(ToolTips, AWindowThatIsNotActiveShowsNone)
{
    UToolTipDisplay display;
    // A second document in front, beside the first one.
    auto* front = new UDocWindow(FTypes::Rect(500, 100, 700, 300), UWindow::kWindowStyle, "front");
    front->show();
    pump();
    ASSERT_FALSE(window->isActive());
    ASSERT_TRUE(front->isActive());
    move(window, 30, 30);
    rest(700);
    EXPECT_EQ(tag(), "");
    EXPECT_EQ(gToolTipCollection.getState(), UToolTipCollection::kIdle);
    EXPECT_STREQ(display.getText(), "");
}

TEST_F(ToolTips, ASecondViewHidesTheFirstTagAndShowsItsOwnAfterTheDelay)
{
    auto* second = new UView(FTypes::Rect(150, 20, 250, 60), "second");
    second->setTooltip("Snare drum");
    window->addView(second);
    move(window, 30, 30);
    rest(610);
    rest(10);
    ASSERT_EQ(tag(), "Kick drum");
    move(window, 160, 30);
    EXPECT_EQ(tag(), "");
    EXPECT_EQ(gToolTipCollection.getPendingView(), second);
    rest(300);
    EXPECT_EQ(tag(), "");
    rest(320);
    EXPECT_EQ(tag(), "Snare drum");
    // The view that edits text never gets one and leaves the shown tag alone.
    gController->setTextInputView(button);
    move(window, 30, 30);
    EXPECT_EQ(tag(), "Snare drum");
    gController->setTextInputView(nullptr);
}

TEST_F(ToolTips, TheInnermostViewWithATooltipAnswers)
{
    auto* inner = new UView(FTypes::Rect(10, 10, 40, 30), "inner");
    inner->setTooltip("Inner");
    button->addView(inner);
    auto* plain = new UView(FTypes::Rect(50, 10, 90, 30), "plain");
    button->addView(plain);
    FTypes::Point p(35, 35);
    EXPECT_EQ(gToolTipCollection.findTipView(window, p), inner);
    EXPECT_EQ(gToolTipCollection.findTipView(window, FTypes::Point(75, 35)), button);
    EXPECT_EQ(gToolTipCollection.findTipView(window, FTypes::Point(200, 150)), nullptr);
}
