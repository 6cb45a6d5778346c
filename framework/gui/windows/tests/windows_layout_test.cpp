/*
 * Tests how a UWindowLayout captures the open windows and brings them back. Most tests follow one
 * path: register factories, open windows through them, capture, change the desktop, apply, pump,
 * then compare frames, stacking and the number of windows each factory made. Applying makes
 * windows anew through the factories, so the tests look them up by name afterwards instead of
 * using their old pointers. The rest check frame calculation from stored attributes and the order
 * in which states are kept.
 */
#include "windows_test_support.h"

#include "framework/base/upoint.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"

#include <gtest/gtest.h>

namespace {

// Turns position and size into edges: a window at 100, 120 with size 300 x 200 gives 100, 120,
// 400, 320.
FTypes::Rect layoutFrameOf(UWindow* window)
{
    FTypes::Point where;
    FTypes::Point size;
    window->getPosition(where);
    window->getSize(size);
    return FTypes::Rect(where.x, where.y, where.x + size.x, where.y + size.y);
}

class LayoutFixture : public WindowsFixture
{
};

TEST_F(LayoutFixture, ApplyReopensCapturedWindowsThroughTheirFactoriesWithFramesAndStacking)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    WindowsTestFactory* beta = addFactory("Beta");
    UWindow* a = alpha->open(FTypes::Rect(100, 120, 400, 320));
    UWindow* b = beta->open(FTypes::Rect(500, 220, 900, 620));
    // Beta was opened last and would be in front; raising Alpha makes the stacking differ from the
    // order of opening.
    a->bringToFront();
    pump();
    // The frames are noted while the windows exist, to be compared with their successors later.
    FTypes::Rect aFrame = layoutFrameOf(a);
    FTypes::Rect bFrame = layoutFrameOf(b);
    ASSERT_EQ(documentWindows(), (std::vector<std::string> { "Alpha", "Beta" }));

    UWindowLayout* layout = manager->captureLayout(nullptr);
    ASSERT_EQ(layout->countStates(), 2);
    EXPECT_EQ(layout->getScreenWidth(), 1920);
    EXPECT_EQ(layout->getScreenHeight(), 1200);
    // The z-order lists the states front first.
    ASSERT_EQ(layout->getZOrder().size(), 2u);
    EXPECT_STREQ(layout->getState(layout->getZOrder()[0])->getFactoryId(), "Alpha");

    a->close();
    b->close();
    pump();
    ASSERT_TRUE(documentWindows().empty());

    ASSERT_TRUE(layout->apply(nullptr));
    pump();
    // One open() and one restore leave the counter at 1, so it counts the restored window and not
    // the one opened by hand.
    EXPECT_EQ(alpha->made, 1);
    EXPECT_EQ(beta->made, 1);
    EXPECT_EQ(documentWindows(), (std::vector<std::string> { "Alpha", "Beta" }));
    EXPECT_EQ(layoutFrameOf(findWindow("Alpha")), aFrame);
    EXPECT_EQ(layoutFrameOf(findWindow("Beta")), bFrame);
    // The restoring state must have ended with apply(), or later window changes would still be
    // taken for part of it.
    EXPECT_FALSE(manager->isRestoring());

    // The other stacking comes back as well.
    findWindow("Beta")->bringToFront();
    pump();
    UWindowLayout* second = manager->captureLayout(nullptr);
    // This time just Alpha is closed and Beta stays open while the layout is applied, so the
    // result must not depend on an empty desktop.
    ASSERT_TRUE(findWindow("Alpha")->requestClose());
    pump();
    second->apply(nullptr);
    pump();
    EXPECT_EQ(documentWindows(), (std::vector<std::string> { "Beta", "Alpha" }));
    second->release();
    layout->release();
}

TEST_F(LayoutFixture, ApplyClosesManagedWindowsMissingFromTheLayoutAndLeavesOthersOpen)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    WindowsTestFactory* beta = addFactory("Beta");
    WindowsTestFactory* gamma = addFactory("Gamma");
    // Set before the capture, so Gamma stays out both when the layout is captured and when it is
    // applied.
    gamma->takesPart = false;
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    UWindowLayout* layout = manager->captureLayout(nullptr);
    ASSERT_EQ(layout->countStates(), 1);

    // These windows open after the capture, so the layout knows nothing of them.
    beta->open(FTypes::Rect(200, 200, 400, 400));
    gamma->open(FTypes::Rect(300, 300, 500, 500));
    auto* plain = new UDocWindow(FTypes::Rect(50, 50, 250, 250), UWindow::kWindowStyle, "Plain");
    plain->show();
    pump();

    ASSERT_TRUE(layout->apply(nullptr));
    pump();
    std::vector<std::string> open = documentWindows();
    EXPECT_EQ(std::count(open.begin(), open.end(), "Alpha"), 1);
    EXPECT_EQ(std::count(open.begin(), open.end(), "Beta"), 0);
    // Gamma's factory keeps its windows out of layouts; a window no factory owns stays too.
    EXPECT_EQ(std::count(open.begin(), open.end(), "Gamma"), 1);
    EXPECT_EQ(std::count(open.begin(), open.end(), "Plain"), 1);
    // The layout's Alpha is made again; the old one went.
    EXPECT_EQ(alpha->made, 1);
    layout->release();
}

TEST_F(LayoutFixture, AnEmptyCaptureClosesEveryManagedWindowWhenApplied)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    // Captured with no window open. The layout has no states but counts as filled, so applying it
    // is a real request for an empty arrangement.
    UWindowLayout* empty = manager->captureLayout(nullptr);
    EXPECT_EQ(empty->countStates(), 0);
    EXPECT_TRUE(empty->getZOrder().empty());
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    alpha->open(FTypes::Rect(150, 150, 350, 350));
    empty->apply(nullptr);
    pump();
    EXPECT_TRUE(documentWindows().empty());
    empty->release();
}

TEST_F(LayoutFixture, AnUnfilledLayoutIsNotApplied)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    // Neither captured nor loaded: apply() refuses and the open window stays, unlike with the
    // empty capture above.
    UWindowLayout layout;
    EXPECT_FALSE(layout.apply(nullptr));
    EXPECT_EQ(documentWindows().size(), 1u);
}

// A window that is not sizable stores no size: it comes back at its factory's
// 200 x 150 and keeps it when scaled.
struct ScaleCase
{
    const char* name;
    int32_t applyWidth;
    int32_t applyHeight;
    // Removes the stored screen height before loading, which leaves a layout that knows just the
    // width of its screen.
    bool dropStoredHeight;
    // The two frames expected after applying, as left, top, right and bottom edges.
    FTypes::Rect sizable;
    FTypes::Rect fixed;
};

class LayoutScaleFixture : public LayoutFixture, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(LayoutScaleFixture, PositionsAndSizableSizesFollowTheScreenWhenItShrank)
{
    const ScaleCase& c = GetParam();
    WindowsTestFactory* sizable = addFactory("Sizable");
    // The mask clears the sizable bit and keeps the rest of the ordinary window style.
    WindowsTestFactory* fixed = addFactory("Fixed", UWindow::kWindowStyle & ~uint32_t(UWindow::kSizable));
    sizable->open(FTypes::Rect(400, 200, 1200, 800));
    fixed->open(FTypes::Rect(800, 400, 1000, 600));
    pump();
    UWindowLayout* captured = manager->captureLayout(nullptr);
    auto* layout = new UWindowLayout;
    FAttributes list;
    // The layout passes through attributes so that a single stored key can be taken out before it
    // is loaded again.
    captured->storeAttributes(list);
    if (c.dropStoredHeight)
        list.remove("ScreenHeight");
    layout->loadAttributes(list);
    captured->release();

    // The display changes between capture and apply: the layout still carries 1920 x 1200 and
    // meets another screen.
    ui->setDisplays({ windowsTestDisplay(c.applyWidth, c.applyHeight) });
    ASSERT_TRUE(layout->apply(nullptr));
    pump();
    EXPECT_EQ(layoutFrameOf(findWindow("Sizable")), c.sizable) << c.name;
    EXPECT_EQ(layoutFrameOf(findWindow("Fixed")), c.fixed) << c.name;
    layout->release();
}

// On 1440 x 900 both ratios are 0.75, so 400, 200, 1200, 800 becomes 300, 150, 900, 600. The fixed
// window moves from 800, 400 to 600, 300 and adds its 200 x 150, ending at 800, 450. A larger
// screen, or a layout without its height, scales nothing; there the fixed window ends at 1000,
// 550.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutScaleFixture,
    ::testing::Values(
        ScaleCase { "smaller screen", 1440, 900, false, { 300, 150, 900, 600 }, { 600, 300, 800, 450 } },
        ScaleCase { "larger screen", 2560, 1600, false, { 400, 200, 1200, 800 }, { 800, 400, 1000, 550 } },
        ScaleCase { "width only stored", 1440, 900, true, { 400, 200, 1200, 800 }, { 800, 400, 1000, 550 } }),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces, so they become underscores.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(LayoutFixture, AMaximizedWindowEndsMaximizedAndInFront)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    WindowsTestFactory* beta = addFactory("Beta");
    UWindow* a = alpha->open(FTypes::Rect(100, 100, 300, 300));
    beta->open(FTypes::Rect(200, 200, 400, 400));
    a->setMaximized(true);
    pump();
    UWindowLayout* layout = manager->captureLayout(nullptr);
    // The window returns to normal size before the layout is applied; the maximized state found
    // afterwards must come from the layout.
    a->setMaximized(false);
    layout->apply(nullptr);
    pump();
    UWindow* again = findWindow("Alpha");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isMaximized());
    EXPECT_EQ(documentWindows().front(), "Alpha");
    layout->release();
}

TEST_F(LayoutFixture, WindowStateFramesComeFromPositionAndSize)
{
    // Wraps a bare window state the way a layout stores it, and asks for its frame. The wrapper
    // owns the state passed in, so each call needs a new one and the caller must not use it
    // afterwards.
    auto frameOf = [](FAttributes* state, FTypes::Rect& r) {
        FAttributes stored;
        stored.setString("Factory ID", "Alpha", true);
        stored.setObject("State", state, FAttributes::kOwned);
        UWindowState window;
        window.loadAttributes(stored);
        FString name;
        bool answered = window.getWindowRect(r, name);
        // The name is checked just when a frame was answered; otherwise it may be unset.
        EXPECT_TRUE(!answered || std::string(name.text()) == "Alpha");
        return answered;
    };
    FTypes::Rect r;
    auto* full = new FAttributes;
    UPoint position(FTypes::Point(30, 40));
    UPoint size(FTypes::Point(200, 100));
    full->storeObject("Position", &position);
    full->storeObject("Size", &size);
    ASSERT_TRUE(frameOf(full, r));
    // 30 + 200 and 40 + 100 give the right and bottom edges.
    EXPECT_EQ(r, FTypes::Rect(30, 40, 230, 140));

    auto* noSize = new FAttributes;
    noSize->storeObject("Position", &position);
    ASSERT_TRUE(frameOf(noSize, r));
    // Without a size the frame is 10 x 10 at the position, from 30, 40 to 40, 50.
    EXPECT_EQ(r, FTypes::Rect(30, 40, 40, 50));

    auto* minimized = new FAttributes;
    minimized->storeObject("Position", &position);
    minimized->setIntAttribute("Minimized", 1);
    // A minimized window has no frame to show, even with a position stored.
    EXPECT_FALSE(frameOf(minimized, r));

    EXPECT_FALSE(frameOf(new FAttributes, r));
}

TEST_F(LayoutFixture, AChildWindowCapturedBeforeItsParentIsStoredAfterIt)
{
    WindowsTestFactory* parentFactory = addFactory("Parent");
    WindowsTestFactory* childFactory = addFactory("Child");
    UWindow* parent = parentFactory->open(FTypes::Rect(100, 100, 400, 400));
    UWindow* child = childFactory->open(FTypes::Rect(150, 150, 300, 300));
    parent->addChildWindow(child);
    // With the child in front, a capture that goes front first meets it before its parent.
    child->bringToFront();
    pump();
    ASSERT_EQ(documentWindows().front(), "Child");
    UWindowLayout* layout = manager->captureLayout(nullptr);
    ASSERT_EQ(layout->countStates(), 2);
    EXPECT_STREQ(layout->getState(0)->getFactoryId(), "Parent");
    EXPECT_STREQ(layout->getState(1)->getFactoryId(), "Child");
    // The z-order still names the child first.
    EXPECT_EQ(layout->getZOrder(), (std::vector<int32_t> { 1, 0 }));
    layout->release();
}

TEST_F(LayoutFixture, RestoringOneWindowReusesItOnTheNextApply)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    UWindowLayout* layout = manager->captureLayout(nullptr);
    findWindow("Alpha")->close();
    pump();
    // The window being opened: restore finds the state of its factory, which makes another.
    auto* opening = new WindowsTestWindow("Alpha", FTypes::Rect(0, 0, 100, 100), UWindow::kWindowStyle);
    // The answer is false although a window was made, as the next check shows; the return value
    // does not tell whether the factory was used.
    EXPECT_FALSE(layout->restoreWindow(nullptr, opening));
    EXPECT_EQ(alpha->made, 1);
    // The apply then takes the remembered window instead of making one more.
    layout->apply(nullptr);
    pump();
    // The counter stays at 1: the apply used the remembered window, and the context no longer
    // holds it afterwards, so it cannot be used twice.
    EXPECT_EQ(alpha->made, 1);
    EXPECT_EQ(windowRestoreContext().rememberedWindow, nullptr);
    // Without a factory of the window nothing is restored.
    auto* stranger = new WindowsTestWindow("Nobody", FTypes::Rect(0, 0, 100, 100), UWindow::kWindowStyle);
    EXPECT_FALSE(layout->restoreWindow(nullptr, stranger));
    stranger->close();
    layout->release();
}

} // namespace
