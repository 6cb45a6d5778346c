/*
 * Checks that window properties reach the headless backend and that a controller's state handler
 * takes part when a window's attributes are stored and loaded. Each test creates a real platform
 * window on a backend the fixture installs, then reads the backend's record of it or the handler's
 * notes. The backend must be in place before a window is built, and a window is closed while that
 * backend is still installed.
 */
#include "framework/core/fcontroller.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PropertyTestWindow : public UWindow
{
public:
    explicit PropertyTestWindow(uint32_t style)
        : UWindow(FTypes::Rect(20, 30, 220, 180), "props", style)
    {
        // Without a platform window, record() would have no backend entry to look up.
        createPlatformWindow();
    }
};

// Writes a key of its own and records which lists it was handed.
class PropertyStateHandler : public IStateHandler
{
public:
    bool storeState(FAttributes& list) override
    {
        // The address is kept only to compare with the caller's list, which proves no copy was
        // handed over.
        stored = &list;
        // The window's own keys are in the list already.
        sawPosition = list.contains("Position");
        list.setIntAttribute("Zoom", 3);
        return true;
    }
    bool loadState(FAttributes& list) override
    {
        loaded = &list;
        list.getInt("Zoom", zoom);
        return true;
    }
    FAttributes* stored = nullptr;
    FAttributes* loaded = nullptr;
    bool sawPosition = false;
    // Starts at 0, so reading 3 after a load shows the value came from the list.
    int32_t zoom = 0;
};

class PropertyController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
    IStateHandler* getStateHandler() override { return handler; }
    IStateHandler* handler = nullptr;
};

class WindowProperties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        // The raw pointer must be taken before the move, which leaves owned empty. The backend now
        // belongs to the platform layer, so headless is valid only until TearDown replaces it.
        headless = owned.get();
        platform::ui::setBackend(std::move(owned));
    }
    void TearDown() override
    {
        // Live resize is a static setting that outlives a window, so a test that turned it off
        // would affect the next one.
        UWindow::setLiveResize(true);
        platform::ui::setBackend(nullptr);
    }
    platform::ui::HeadlessBackend::WindowRecord record(UWindow* w)
    {
        platform::ui::HeadlessBackend::WindowRecord r;
        headless->getWindowRecord(w->getPlatformWindow(), r);
        return r;
    }
    platform::ui::HeadlessBackend* headless = nullptr;
};

TEST_F(WindowProperties, TheBackendReceivesTheModifiedMarkTheUserStateAndLiveResize)
{
    auto* window = new PropertyTestWindow(UWindow::kWindowStyle);
    EXPECT_FALSE(record(window).modified);
    window->setModified(true);
    EXPECT_TRUE(record(window).modified);
    window->setModified(false);
    EXPECT_FALSE(record(window).modified);

    window->setUserState(FTypes::Rect(5, 25, 405, 325));
    // The window takes edges while the backend holds a size: 405 - 5 gives width 400 and 325 - 25
    // gives height 300.
    platform::ui::Rect frame = record(window).userFrame;
    EXPECT_EQ(frame.x, 5);
    EXPECT_EQ(frame.y, 25);
    EXPECT_EQ(frame.width, 400);
    EXPECT_EQ(frame.height, 300);

    EXPECT_TRUE(headless->getLiveResize());
    UWindow::setLiveResize(false);
    EXPECT_FALSE(headless->getLiveResize());
    EXPECT_FALSE(UWindow::getLiveResize());
    window->close();
}

TEST_F(WindowProperties, AStateHandlerStoresAndLoadsWithTheWindowsList)
{
    auto* window = new PropertyTestWindow(UWindow::kWindowStyle);
    PropertyStateHandler handler;
    PropertyController controller;
    controller.handler = &handler;
    window->setController(&controller);

    FAttributes list;
    ASSERT_TRUE(window->storeAttributes(list));
    EXPECT_EQ(handler.stored, &list);
    EXPECT_TRUE(handler.sawPosition);
    ASSERT_TRUE(window->loadAttributes(list));
    EXPECT_EQ(handler.loaded, &list);
    EXPECT_EQ(handler.zoom, 3);

    // Without a handler nothing is added.
    controller.handler = nullptr;
    // A fresh list is needed because the first one already holds Zoom.
    FAttributes plain;
    window->storeAttributes(plain);
    EXPECT_FALSE(plain.contains("Zoom"));
    // Controller and handler are locals of this test, so the window is detached from them before
    // it closes.
    window->setController(nullptr);
    window->close();
}

} // namespace
