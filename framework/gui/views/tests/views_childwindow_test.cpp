/*
 * Checks windows embedded in or laid over a host window that belongs to someone else, using a
 * headless platform backend. The fixture installs the backend and a logging window service and
 * makes the host; each test then builds a child window against the host's native id and compares
 * the view's own answers with the backend's window records and queued events. Tests release the
 * windows they make before TearDown takes the service and the backend away.
 */
#include "framework/core/fmessage.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the child window asks of the shell.
class ChildWindowServices : public UWindowServices
{
public:
    void openChildWindow(UWindow* w) override { log.push_back(std::string("open ") + w->getName()); }
    void startIdleTimer() override { log.push_back("idle timer"); }
    void windowClosed(UWindow* w) override
    {
        log.push_back(std::string("closed ") + w->getName());
        // The base class still does its own work, so logging does not replace the normal closing.
        UWindowServices::windowClosed(w);
    }
    std::vector<std::string> log;
};

class ChildWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto b = std::make_unique<platform::ui::HeadlessBackend>();
        // Kept as a plain pointer because ownership moves to the platform layer on the next line;
        // it is valid until TearDown sets the backend to null.
        headless = b.get();
        platform::ui::setBackend(std::move(b));
        UWindowServices::set(&services);
        platform::ui::WindowSpec desc;
        // Given as x, y, width and height, whereas FTypes::Rect in the tests takes left, top,
        // right and bottom. The host thus spans 100 to 500 across and 80 to 380 down.
        desc.frame = { 100, 80, 400, 300 };
        host = headless->createWindow(desc);
        // The host has two ids: the backend's own, used to look up its record, and the native one,
        // which child windows take as their parent.
        hostNative = headless->getNativeId(host);
    }
    void TearDown() override
    {
        // The service is a member of the fixture and must not stay installed once the fixture is
        // gone.
        UWindowServices::set(nullptr);
        platform::ui::setBackend(nullptr);
    }
    platform::ui::HeadlessBackend::WindowRecord record(uint64_t id)
    {
        platform::ui::HeadlessBackend::WindowRecord r;
        // A missing window fails the test but still returns a default record, so the checks after
        // it run on and may fail as well.
        EXPECT_TRUE(headless->getWindowRecord(id, r));
        return r;
    }
    // Empties the event queue without waiting. Tests also call it just before an action, so that
    // the events found afterwards come from that action alone.
    std::vector<platform::ui::Event> drain()
    {
        std::vector<platform::ui::Event> list;
        platform::ui::Event e;
        while (headless->nextEvent(e, 0))
            list.push_back(e);
        return list;
    }

    platform::ui::HeadlessBackend* headless = nullptr;
    ChildWindowServices services;
    uint64_t host = 0;
    uint64_t hostNative = 0;
};

TEST_F(ChildWindowTest, EmbedsAWindowOfItsOwnInTheHostAndJoinsTheDesktop)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(10, 20, 210, 120), 0, "editor");
    ASSERT_NE(w->getPlatformWindow(), 0u);
    auto r = record(w->getPlatformWindow());
    EXPECT_EQ(r.desc.kind, platform::ui::WindowKind::child);
    EXPECT_EQ(r.desc.foreignParent, hostNative);
    EXPECT_EQ(r.frame.x, 10);
    EXPECT_EQ(r.frame.y, 20);
    // The rectangle's edges become a size: 210 - 10 = 200 across and 120 - 20 = 100 down.
    EXPECT_EQ(r.frame.width, 200);
    EXPECT_EQ(r.frame.height, 100);
    // The embedded window stays where it was put in the host; the frame, like
    // every window's, is on the screen: the host's origin (100, 80) plus that place.
    EXPECT_EQ(w->getFrame(), FTypes::Rect(110, 100, 310, 200)) << "the host's origin plus the place in it";
    EXPECT_EQ(w->getEmbeddedView(), headless->getNativeId(w->getPlatformWindow()));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->getContentSize(), FTypes::Point(200, 100));
    EXPECT_EQ(w->getStyle() & UWindow::kNonCompositing, 0u) << "the host takes windows inside it";
    EXPECT_EQ(UWindow::findByPlatformWindow(w->getPlatformWindow()), w);
    EXPECT_TRUE(w->isTypeOf("UChildWindow"));
    EXPECT_FALSE(w->isTypeOf("UWindow"));
    EXPECT_TRUE(w->isKindOf("UWindow"));
    EXPECT_TRUE(w->isKindOf("CmObject"));
    EXPECT_EQ(services.log, (std::vector<std::string> { "open editor" }));

    // Drops the entry made by the constructor, so the next check sees only what show adds.
    services.log.clear();
    EXPECT_TRUE(w->show());
    EXPECT_TRUE(record(w->getPlatformWindow()).shown);
    EXPECT_FALSE(record(host).shown) << "the host is not ours to show";
    EXPECT_EQ(w->getFrame(), FTypes::Rect(110, 100, 310, 200)) << "not kept on the displays like a top-level window";
    EXPECT_EQ(services.log, (std::vector<std::string> { "idle timer" }));
    w->release();
}

TEST_F(ChildWindowTest, ResizingToTheCurrentSizeChangesNothing)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(0, 0, 200, 100), 0, "c");
    w->show();
    // Showing may queue events of its own; they must be gone before the check for an empty queue.
    drain();
    EXPECT_TRUE(w->resizeContent(200, 100));
    EXPECT_TRUE(drain().empty()) << "no configure, no invalidation";
    EXPECT_EQ(record(w->getPlatformWindow()).frame.width, 200);

    EXPECT_TRUE(w->resizeContent(240, 90));
    auto r = record(w->getPlatformWindow());
    EXPECT_EQ(r.frame.width, 240);
    EXPECT_EQ(r.frame.height, 90);
    // The child sits at 0, 0 in the host, so its screen frame starts at 100, 80 and ends at 100 +
    // 240 and 80 + 90.
    EXPECT_EQ(w->getFrame(), FTypes::Rect(100, 80, 340, 170)) << "at the host's origin";
    EXPECT_EQ(w->getContentSize(), FTypes::Point(240, 90));
    EXPECT_EQ(record(host).frame.width, 400) << "the host keeps its size without the placing bit";
    w->release();
}

TEST_F(ChildWindowTest, ContentPlacedByTheCallerResizesTheHostToo)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(0, 0, 200, 100), UChildWindow::kCallerPlaces, "c");
    EXPECT_TRUE(w->resizeContent(250, 130));
    auto h = record(host);
    EXPECT_EQ(h.frame.x, 100) << "its origin stays";
    // The host takes the content's new size itself, 250 by 130, not the difference from the old
    // one.
    EXPECT_EQ(h.frame.width, 250);
    EXPECT_EQ(h.frame.height, 130);
    EXPECT_EQ(record(w->getPlatformWindow()).frame.width, 250);
    w->release();
}

TEST_F(ChildWindowTest, OverlayAndHostChangeByTheSameAmounts)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(10, 20, 210, 120), UChildWindow::kOverlay, "o");
    ASSERT_NE(w->getPlatformWindow(), 0u);
    auto o = record(w->getPlatformWindow());
    EXPECT_EQ(o.desc.kind, platform::ui::WindowKind::overlay);
    EXPECT_EQ(o.desc.foreignParent, hostNative);
    // On the screen, unlike the plain child's record: 100 + 10 across and, below, 80 + 20 down.
    EXPECT_EQ(o.frame.x, 110) << "placed at the host content's origin";
    EXPECT_EQ(o.frame.y, 100);
    EXPECT_EQ(w->getOverlayHost(), hostNative);
    EXPECT_EQ(w->getHostWindowClass(), uint32_t(UChildWindow::kOverlayClass));
    EXPECT_EQ(w->getHostWindowAttributes(), uint32_t(UChildWindow::kOverlayAttributes));

    // The overlay goes from 200 by 100 to 210 by 95, a change of +10 and -5. The host gets the
    // same change: 400 + 10 = 410 and 300 - 5 = 295.
    EXPECT_TRUE(w->resizeContent(210, 95));
    o = record(w->getPlatformWindow());
    EXPECT_EQ(o.frame.width, 210);
    EXPECT_EQ(o.frame.height, 95);
    auto h = record(host);
    EXPECT_EQ(h.frame.width, 410);
    EXPECT_EQ(h.frame.height, 295);
    EXPECT_EQ(h.frame.x, 100);
    w->release();
}

TEST_F(ChildWindowTest, WindowInvalidationIsAnsweredAndInvalidatesTheWholeWindow)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(5, 5, 125, 85), 0, "c");
    w->show();
    drain();
    auto* m = new FMessage("WindowInvalidation");
    // The answer 1 means the message was handled; the unknown message further down gets 0.
    EXPECT_EQ(w->receiveMessage(m), 1);
    m->release();
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, platform::ui::EventType::expose);
    // The exposed area is in the window's own coordinates, so it starts at 0, 0 although the
    // window sits at 5, 5 in the host; its size is 125 - 5 by 85 - 5.
    EXPECT_EQ(events[0].rect.x, 0);
    EXPECT_EQ(events[0].rect.y, 0);
    EXPECT_EQ(events[0].rect.width, 120);
    EXPECT_EQ(events[0].rect.height, 80);

    auto* other = new FMessage("SomethingElse");
    EXPECT_EQ(w->receiveMessage(other), 0);
    other->release();
    w->release();
}

TEST_F(ChildWindowTest, DestroyingTheChildRemovesItFromTheHostAndTheDesktop)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(0, 0, 50, 50), 0, "c");
    // Read before the release, as the window object is gone afterwards and only the id can still
    // be looked up.
    uint64_t id = w->getPlatformWindow();
    services.log.clear();
    w->release();
    platform::ui::HeadlessBackend::WindowRecord r;
    EXPECT_FALSE(headless->getWindowRecord(id, r));
    EXPECT_TRUE(headless->getWindowRecord(host, r)) << "the host stays";
    EXPECT_EQ(UWindow::findByPlatformWindow(id), nullptr);
    EXPECT_EQ(services.log, (std::vector<std::string> { "closed c" }));
}

TEST_F(ChildWindowTest, WithoutAHostThereIsNoWindowButResizesStillAnswer)
{
    for (uint32_t style : { 0u, uint32_t(UChildWindow::kOverlay) }) {
        // No window has the id 0x7777 here, so both the child and the overlay style must cope with
        // a host that cannot be found.
        auto* w = new UChildWindow(0x7777, FTypes::Rect(0, 0, 50, 50), style, "c");
        EXPECT_EQ(w->getPlatformWindow(), 0u) << style;
        EXPECT_FALSE(w->isAttached()) << style;
        EXPECT_TRUE(w->resizeContent(60, 70)) << style;
        // The content size is kept by the view itself and changes even with no platform window
        // behind it.
        EXPECT_EQ(w->getContentSize(), FTypes::Point(60, 70)) << style;
        EXPECT_EQ(record(host).frame.width, 400) << style;
        w->release();
    }
}

TEST_F(ChildWindowTest, ACloneKeepsTheHostButHasNoWindowOfItsOwn)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(0, 0, 50, 40), UChildWindow::kOverlay, "c");
    UChildWindow* copy = w->clone();
    EXPECT_TRUE(copy->isTypeOf("UChildWindow"));
    EXPECT_EQ(copy->getHostWindow(), hostNative);
    EXPECT_EQ(copy->getOverlayHost(), hostNative);
    EXPECT_EQ(copy->getContentSize(), FTypes::Point(50, 40));
    EXPECT_EQ(copy->getPlatformWindow(), 0u);
    EXPECT_EQ(copy->getEmbeddedView(), 0u);
    uint64_t id = w->getPlatformWindow();
    // The copy goes first, while the original is still alive, to show that its destruction does
    // not close a window it merely knows of.
    copy->release();
    platform::ui::HeadlessBackend::WindowRecord r;
    EXPECT_TRUE(headless->getWindowRecord(id, r)) << "the copy's end leaves the original's window alone";
    w->release();
}

} // namespace

namespace {

TEST_F(ChildWindowTest, TheMousePositionIsInTheContentsCoordinatesInsideTheHost)
{
    auto* w = new UChildWindow(hostNative, FTypes::Rect(10, 20, 210, 120), 0, "c");
    // Each sum is the host's origin, the child's place in the host and the expected offset: 115,
    // 107 on the screen is 5, 7 in the content.
    headless->warpPointer(100 + 10 + 5, 80 + 20 + 7);
    FTypes::Point p;
    w->getMousePosition(p);
    EXPECT_EQ(p, FTypes::Point(5, 7));
    w->release();
}

} // namespace
