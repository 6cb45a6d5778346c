// Drag feedback drawn straight into the viewer on a real X server without a
// compositor, where no overlay window can show it: while the drag is over the
// viewer the window shows the outline and the label, and after the drag
// leaves the server shows the window as drawn without it. Skips without
// DISPLAY; ctest runs it under xvfb-run.
#include "framework/base/fstring.h"
#include "framework/editor/gdragfeedback.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/x11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Paints a light ground with its objects in blue; its selection is every object.
class DriverX11FeedbackViewer : public GViewer
{
public:
    using GViewer::GViewer;
    // Paints the ground and all objects whatever the update rectangle is, so that a partial redraw
    // and a full one give the same pixels; the test compares them exactly.
    bool draw(const FTypes::Rect& update) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(0xF0F0E0)));
        port.fillRect(getClientRect());
        port.setBrush(UBrush(UColor::fromRGB(0x2050C0)));
        for (const FTypes::Rect& r : objects)
            port.fillRect(r);
        // Calls UView's draw and not GViewer's, so that nothing GViewer may paint itself gets into
        // the compared pixels.
        return UView::draw(update);
    }
    // Joins all objects and ignores the selection it is given. The test's two objects, 20,10,40,30
    // and 45,10,60,20, give 20,10,60,30. Without objects it returns false and leaves out as it
    // was.
    bool getSelectionBounds(GSelection*, FTypes::Rect& out) override
    {
        if (objects.empty())
            return false;
        out = objects.front();
        for (const FTypes::Rect& r : objects)
            out.join(r);
        return true;
    }
    bool getDropText(const UPoint&, UDragPack*, FString& text) override
    {
        text.assign("Move");
        return true;
    }
    std::vector<FTypes::Rect> objects;
};

// Runs the event loop until done holds, or gives up with false after ms milliseconds. The tests
// also use it with the result ignored, just to let pending events settle.
bool driverX11FeedbackPump(const std::function<bool()>& done, uint32_t ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        gController->processEvents();
    }
    return true;
}

class DriverX11DragFeedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY";
        auto x11 = platform::ui::createX11Backend(nullptr);
        ASSERT_TRUE(x11);
        platform::ui::setBackend(std::move(x11));
        app = new UApplication(1, "guidriver");
        app->prepareSchemes();
    }
    void TearDown() override
    {
        // A skipped SetUp never made the application, and TearDown still runs after a skip; the
        // null pointer tells it that there is nothing to undo.
        if (!app)
            return;
        for (UWindow* w : gDesktop->getAllWindows())
            w->close();
        app->release();
        UController::setEventReceiver(nullptr);
        platform::ui::setBackend(nullptr);
    }
    // What the server shows of the window.
    std::vector<uint32_t> shown(UWindow* window)
    {
        // Direct drawing is presented before the read, so that the server's pixels include it.
        window->presentImmediateDrawing();
        std::vector<uint32_t> words;
        int32_t w = 0, h = 0;
        // A failed read gives an empty list, which the size checks in the test catch.
        if (!platform::ui::backend().readWindowPixels(window->getPlatformWindow(), words, w, h))
            words.clear();
        // Kept for the caller as the length of a row, which turns an index in the list into x and
        // y.
        width = w;
        return words;
    }

    UApplication* app = nullptr;
    int32_t width = 0;
};

TEST_F(DriverX11DragFeedback, DirectDrawingShowsTheDragAndLeavesTheWindowAsDrawnWithoutIt)
{
    for (int32_t mode : { int32_t(UOverlayDrawing::kInvertInvalidate), int32_t(UOverlayDrawing::kInvertRedraw) }) {
        SCOPED_TRACE(mode);
        // Without a frame the content is the whole window, 280 - 40 by 200 - 40, which is the 240
        // x 160 that the viewer fills and the size check expects.
        auto* window = new UWindow(FTypes::Rect(40, 40, 280, 200), "feedback", UWindow::kNoFrame);
        window->createPlatformWindow();
        auto* viewer = new DriverX11FeedbackViewer(FTypes::Rect(0, 0, 240, 160));
        viewer->objects = { FTypes::Rect(20, 10, 40, 30), FTypes::Rect(45, 10, 60, 20) };
        window->addView(viewer);
        window->show();
        ASSERT_TRUE(driverX11FeedbackPump([&] { return (window->getState() & UWindow::kDrawn) != 0; }, 5000));
        driverX11FeedbackPump([] { return !gController->hasPendingEvents(); }, 500);
        // The reference picture. It is taken only after the first draw and the settling of pending
        // events, since a late redraw would count as a difference later.
        const std::vector<uint32_t> before = shown(window);
        ASSERT_EQ(before.size(), size_t(240 * 160));

        // Grabbed 12 pixels right of the objects' left edge.
        FTypes::Point grab(32, 15);
        viewer->localToGlobal(grab);
        // The pointer is put at the grab point before the pack is made; the outline's place
        // checked below depends on this offset.
        gController->warpMousePosition(grab);
        auto* pack = new UDragPack(viewer->getSelection(), viewer, 0);
        auto* feedback = new GDragFeedback(viewer, pack);
        feedback->setOverlayMode(mode);
        feedback->show(pack, viewer);
        // Three positions, so that the feedback has to take away its picture at 70 and at 110
        // before the last one at 150 is examined.
        for (int32_t x : { 70, 110, 150 }) {
            FTypes::Point at(x, 80);
            viewer->localToGlobal(at);
            feedback->move(pack, viewer, at);
        }
        EXPECT_EQ(feedback->getOverlayWindow(), nullptr) << "no overlay window in direct drawing";
        const std::vector<uint32_t> during = shown(window);
        ASSERT_EQ(during.size(), before.size());
        const FTypes::Rect drawn = feedback->getDrawnArea();
        int32_t changed = 0, outside = 0;
        // With a width of 240, index 19350 is x 150 in row 80. A changed pixel beyond the drawn
        // area would be left over from an earlier position.
        for (size_t i = 0; i < during.size(); ++i)
            if (during[i] != before[i]) {
                ++changed;
                if (!drawn.pointInside(FTypes::Point(int32_t(i) % width, int32_t(i) / width)))
                    ++outside;
            }
        EXPECT_GT(changed, 20) << "the outline and the label show on the window";
        EXPECT_EQ(outside, 0) << "the earlier positions are gone, the feedback stays in its drawn area";
        FTypes::Rect outline;
        // Fetches the outline's rectangle into outline. The pixels in during were read before this
        // call, so it cannot affect the comparison.
        feedback->drawFrame(pack, outline, false);
        // The outline keeps its distance from the pointer: grabbed 32 - 20 = 12 from the left
        // edge, it starts at 138 when the pointer is at 150.
        EXPECT_EQ(outline.left, 150 - 12);
        // The viewer sits at 0,0 of a window without a frame, so its coordinates index the
        // window's pixels directly.
        EXPECT_NE(during[size_t(outline.top) * size_t(width) + size_t(outline.left)],
                  before[size_t(outline.top) * size_t(width) + size_t(outline.left)])
            << "the outline's corner";

        // The button is up: leaving only invalidates, and the loop redraws.
        feedback->hide(pack, viewer);
        // Declared outside the condition, so that the last picture read is still there for the
        // check when the time runs out.
        std::vector<uint32_t> after;
        driverX11FeedbackPump([&] {
            after = shown(window);
            return after == before;
        }, 5000);
        EXPECT_TRUE(after == before) << "after the drag the window's pixels are those drawn without it";
        window->redrawWindow(true);
        EXPECT_TRUE(shown(window) == before) << "and those of a fresh rendering";
        // The feedback was built on the viewer and the pack, so it goes before either of them.
        delete feedback;
        pack->release();
        window->close();
        // Lets the closing take effect before the next mode opens its window at the same place.
        driverX11FeedbackPump([] { return !gController->hasPendingEvents(); }, 500);
    }
}

} // namespace
