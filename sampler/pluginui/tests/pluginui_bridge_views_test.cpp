// Views across the boundary: a component's own views hosted by the toolkit,
// toolkit views lent to a component, and host views a component draws into.
#include "pluginui_test_component.h"
#include "pluginui_test_support.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/pluginui/uhostview.h"
#include "sampler/pluginui/uplugview.h"

#include <gtest/gtest.h>

namespace {

using namespace plugtest;
using pluginuitest::pluginUIHeadless;

// Both calls run before each test, because the tests create toolkit views directly and
// newHostViewById makes its object by class id, which needs the host classes in place.
class PluginBridgeViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pluginUIHeadless();
        ensureHostClasses(IHostView::iid);
    }
};

TEST_F(PluginBridgeViews, AResizeWidensTheViewAndEveryAncestorWithoutMovingTheirOtherSubviews)
{
    // The tree is root, then middle, then the plug view and its sibling. The test releases only
    // root and other: the views belong to their parents, and the plug view takes over the first
    // reference to plugged.
    auto* root = new UView(URect(0, 0, 300, 200), "root");
    auto* middle = new UView(URect(10, 10, 210, 110), "middle");
    auto* plugged = new TestPlugView;
    auto* view = new UPlugView(URect(5, 5, 105, 55), "plug", plugged);
    auto* sibling = new UView(URect(150, 10, 190, 40), "sibling");
    // Attached left and right, the sibling would stretch if middle laid out its children while
    // growing. That makes the later check of its frame meaningful: with no attachment it might
    // stay put anyway.
    sibling->setAttachment(int16_t(UView::kAttachRight | UView::kAttachLeft));
    root->addView(middle);
    middle->addView(view);
    middle->addView(sibling);

    // This is the size the view already has (105 - 5 by 55 - 5), so the request succeeds and no
    // ancestor may grow.
    ViewRect same { 0, 0, 100, 50 };
    EXPECT_EQ(view->resizeView(plugged, &same), kResultOk);
    EXPECT_EQ(root->getFrame(), URect(0, 0, 300, 200));
    // Two requests are refused with kResultFalse: one without a rectangle, and one naming a
    // component view that this UPlugView does not host. Neither may touch the frame.
    EXPECT_EQ(view->resizeView(plugged, nullptr), kResultFalse);
    auto* other = new TestPlugView;
    ViewRect wider { 0, 0, 120, 50 };
    EXPECT_EQ(view->resizeView(other, &wider), kResultFalse);
    EXPECT_EQ(view->getFrame(), URect(5, 5, 105, 55));
    other->release();

    // Asked through the frame face, as the component would.
    void* face = nullptr;
    // A successful queryInterface hands out a reference, so the face is released once the resize
    // is done.
    ASSERT_EQ(view->queryInterface(IPlugFrame::iid, &face), kResultOk);
    auto* frame = static_cast<IPlugFrame*>(face);
    EXPECT_EQ(frame->resizeView(plugged, &wider), kResultOk);
    frame->release();
    // The width goes from 100 to 120, and each level's right edge moves by those 20: 105 to 125,
    // 210 to 230, 300 to 320. The height stays 50, so no bottom edge moves, and the origins stay
    // where they were.
    EXPECT_EQ(view->getFrame(), URect(5, 5, 125, 55));
    EXPECT_EQ(middle->getFrame(), URect(10, 10, 230, 110));
    EXPECT_EQ(root->getFrame(), URect(0, 0, 320, 200));
    EXPECT_EQ(sibling->getFrame(), URect(150, 10, 190, 40)) << "the other subviews stay";
    // Child layout must be on for middle after the call; a flag left set would keep its subviews
    // from following later size changes.
    EXPECT_FALSE(middle->getFlags() & UView::kNoChildLayout);
    root->release();
}

TEST_F(PluginBridgeViews, APlugViewInAWindowIsAttachedOnceAndHearsIdleWheelAndItsSize)
{
    auto* plugged = new TestPlugView;
    // UPlugView takes over the reference the object was born with. This second one keeps the
    // object alive past the window's close, so that its counters can still be read.
    plugged->addRef();
    auto* window = new UWindow(URect(20, 20, 320, 220), "host", 0);
    window->createPlatformWindow();
    auto* view = new UPlugView(URect(0, 0, 100, 50), "plug", plugged);
    // Attached on all sides, the view follows the window's size; the size check further down
    // depends on it.
    view->setAttachment(int16_t(UView::kAttachMask));
    window->addView(view);
    window->show();
    // Adding the view and showing the window must together give one attachment, made to the
    // platform window that was created before the view was added.
    EXPECT_EQ(plugged->attaches, 1);
    EXPECT_EQ(plugWindowId(plugged->attachedTo), window->getPlatformWindow());
    ASSERT_NE(plugged->frame, nullptr) << "the view offers its frame";
    EXPECT_EQ(window->getFocusView(), view);

    FMessage idle("Idle");
    EXPECT_EQ(view->receiveMessage(&idle), 1);
    EXPECT_EQ(plugged->idles, 1);
    FMessage wheel("Wheel");
    // The distance is set as an integer and reaches the component as a float, so -3 is recorded as
    // -3.0f.
    wheel.setInt("Distance", -3);
    EXPECT_EQ(view->receiveMessage(&wheel), 1);
    // The component's answer decides the message's result. The refused wheel is still delivered,
    // which is why two entries are recorded.
    plugged->wheelAnswer = kResultFalse;
    EXPECT_EQ(view->receiveMessage(&wheel), 0) << "an unused wheel goes unhandled";
    EXPECT_EQ(plugged->wheels, (std::vector<float> { -3.0f, -3.0f }));
    FMessage other("Other");
    EXPECT_EQ(view->receiveMessage(&other), 0);
    UKeyCode key;
    // 0xE9 is 233, and as a signed byte 233 - 256 = -23, the value the component must receive.
    key.character = uint8_t(0xE9);
    EXPECT_TRUE(view->onKeyDown(key));
    EXPECT_EQ(plugged->keys, (std::vector<int8_t> { int8_t(-23) })) << "the character byte is signed";

    // The window grows from 300 by 200 to 340 by 220. The attached view gains the same 40 and 20,
    // so the component hears 100 + 40 = 140 and 50 + 20 = 70.
    window->setFrame(URect(20, 20, 360, 240), true);
    ASSERT_FALSE(plugged->sized.empty());
    EXPECT_EQ(plugged->sized.back().right, 140);
    EXPECT_EQ(plugged->sized.back().bottom, 70);

    window->close();
    EXPECT_EQ(plugged->detaches, 1);
    EXPECT_EQ(plugged->frame, nullptr) << "the frame is taken back";
    // The count was 2 after the addRef above; closing the window destroys the view, which gives up
    // its one reference and leaves the test's own.
    EXPECT_EQ(plugged->refs, 1) << "the view let go of the component's view";
    plugged->release();
}

TEST_F(PluginBridgeViews, ALentViewAttachesOnceAndComesBackAsItself)
{
    auto* lentView = new UView(URect(0, 0, 80, 30), "lent");
    auto* lent = new UHostPlugView(lentView);
    ViewRect size;
    EXPECT_EQ(lent->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 80);
    EXPECT_EQ(size.bottom, 30);
    // Before any attachment there is no child window, so detaching and resizing fail and a key
    // goes unused, while getSize already answers from the lent view's frame.
    EXPECT_EQ(lent->detachFromWindow(), kResultFailed);
    EXPECT_EQ(lent->sizeChanged(&size), kResultFailed);
    EXPECT_EQ(lent->keyDown('a', 0, 0), kResultFalse);

    const uint64_t native = pluginuitest::pluginUIHostWindow(400, 300);
    uint64_t hostWindow = 0;
    // The helper returns a native id, but attachToWindow is given the driver's own window id. The
    // loop finds the driver window whose native id matches; 0 means none was found.
    for (uint64_t w : pluginUIHeadless().getStacking())
        if (pluginUIHeadless().getNativeId(w) == native)
            hostWindow = w;
    ASSERT_NE(hostWindow, 0u);
    EXPECT_EQ(lent->attachToWindow(plugWindowHandle(hostWindow)), kResultOk);
    ASSERT_NE(lent->getChildWindow(), nullptr);
    // Attaching creates a child window inside the host's window and puts the lent view into it, so
    // the view's window is that child and not the host window.
    EXPECT_EQ(lentView->getWindow(), lent->getChildWindow());
    EXPECT_EQ(pluginuitest::pluginUIChildWindowsOf(native), 1);
    // A second attachment is refused while the first one stands, even to the same window.
    EXPECT_EQ(lent->attachToWindow(plugWindowHandle(hostWindow)), kResultFailed);
    // Now that it is attached, a null size is reported as kInvalidArgument, distinct from the
    // kResultFailed given before attachment.
    EXPECT_EQ(lent->sizeChanged(nullptr), kInvalidArgument);
    EXPECT_EQ(lent->detachFromWindow(), kResultOk);
    EXPECT_EQ(pluginuitest::pluginUIChildWindowsOf(native), 0);
    // Detaching destroys the child window but not the lent view, which only loses its parent; the
    // wrapper still holds it.
    EXPECT_EQ(lentView->getParent(), nullptr);

    // Unwrapping gives back the very view, with the wrapper's reference.
    UView* back = wrapPlugView(static_cast<IPlugView2*>(lent));
    EXPECT_EQ(back, lentView);
    // This one release ends both objects' use here: wrapPlugView consumed the caller's reference
    // to the wrapper, so lent is not released separately.
    back->release();
}

TEST_F(PluginBridgeViews, AForeignPlugViewIsWrappedAtTheSizeItAsksFor)
{
    auto* plugged = new TestPlugView(ViewRect { 0, 0, 64, 48 });
    // The wrapper takes over the caller's reference, so the test releases the wrappers and never
    // the component views themselves.
    UView* wrapped = wrapPlugView(plugged);
    ASSERT_NE(cmCast<UPlugView>(wrapped), nullptr);
    EXPECT_EQ(wrapped->getFrame(), URect(0, 0, 64, 48));
    // The false argument leaves out the extended interface, the one that can be asked for a size.
    auto* plain = new TestPlugView(ViewRect { 0, 0, 64, 48 }, false);
    UView* plainWrapped = wrapPlugView(plain);
    EXPECT_EQ(plainWrapped->getFrame(), URect(0, 0, 0, 0)) << "without the extended face no size is known";
    wrapped->release();
    plainWrapped->release();
    EXPECT_EQ(wrapPlugView(nullptr), nullptr);
}

// A component object in a host view: draws a rectangle in the mode it is
// given, takes clicks as told.
class TestHostClient : public IHostViewClient, public IPlugView, public Counted
{
public:
    // The two interfaces are separate bases with their own pointers, so each id needs its own
    // cast. IPlugView2 is not offered, which makes this the client without the extended face: a
    // host view cannot learn a size from it.
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        void* face = nullptr;
        if (iid == FUnknown::iid || iid == IHostViewClient::iid)
            face = static_cast<IHostViewClient*>(this);
        else if (iid == IPlugView::iid)
            face = static_cast<IPlugView*>(this);
        *obj = face;
        // The out pointer is already null here, so a failed query never leaves a stale pointer
        // behind, and only a successful one adds a reference.
        if (!face)
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    int32_t addRef() override { return ++refs; }
    int32_t release() override
    {
        // The count is copied first because the member is gone once the object has deleted itself.
        const int32_t left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    void drawClient(IDrawContext* context, const ViewRect*) override
    {
        ++draws;
        // Fill and outline get different colours, blue and red, so a single pixel tells which of
        // the two a mode has drawn.
        context->setBrush(0x0000FF, 1.0f);
        context->setPen(0xFF0000, 1, 1.0f);
        ViewRect r { 10, 10, 50, 40 };
        context->drawRect(&r, mode);
    }
    // Returning kResultOk claims the click; the recorded position lets a test check both that it
    // arrived and in which coordinates.
    int32_t mouseDownClient(int32_t x, int32_t y, int32_t) override
    {
        clicks.push_back({ x, y });
        return kResultOk;
    }
    int32_t attachToWindow(void*) override { return kResultOk; }
    int32_t detachFromWindow() override { return kResultOk; }
    int32_t idle() override
    {
        ++idles;
        return kResultOk;
    }
    int32_t wheel(float) override { return kResultOk; }
    int32_t keyDown(int8_t, uint8_t, uint8_t) override { return kResultOk; }
    int32_t sizeChanged(const ViewRect*) override { return kResultOk; }

    int32_t mode = 2;
    int32_t draws = 0;
    int32_t idles = 0;
    std::vector<std::pair<int32_t, int32_t>> clicks;
};

// The host view a component makes by id.
IHostView* newHostViewById()
{
    // The caller owns the returned reference until it adds the view to a parent, which then takes
    // it over. The result is null when the host classes make nothing for the id.
    FUnknown* made = FHostClasses::createInstance(IHostView::iid);
    return made ? static_cast<IHostView*>(made) : nullptr;
}

TEST_F(PluginBridgeViews, AHostViewDrawsItsObjectsRectangleInEachMode)
{
    // Mode 0 draws the outline only, 1 the fill only, 2 both and 3 neither. In mode 1 the fill
    // reaches the edge pixel, so edge and inside are both blue.
    struct Case
    {
        int32_t mode;
        uint32_t edge;
        uint32_t inside;
    } cases[] = {
        { 0, 0xFFFF0000u, 0xFFFFFFFFu },
        { 1, 0xFF0000FFu, 0xFF0000FFu },
        { 2, 0xFFFF0000u, 0xFF0000FFu },
        { 3, 0xFFFFFFFFu, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        auto* bitmap = new UDIBitmap(UPoint(100, 60), 32);
        auto* offscreen = new UOffscreen(bitmap);
        // The white ground makes an untouched pixel read 0xFFFFFFFF, which is what mode 3 and the
        // point outside the rectangle expect.
        offscreen->setBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
        offscreen->fillRect(URect(0, 0, 100, 60));
        auto* root = new UDriverRootView(offscreen, 100, 60);
        IHostView* host = newHostViewById();
        ASSERT_NE(host, nullptr);
        auto* view = cmCast<UHostView>(host);
        ASSERT_NE(view, nullptr);
        view->setFrame(URect(0, 0, 100, 60), false);
        auto* client = new TestHostClient;
        client->mode = c.mode;
        // The host view adds a reference of its own, unlike UPlugView's constructor, so the test
        // still has to release the client at the end.
        host->setHostedView(static_cast<IHostViewClient*>(client));
        root->addView(view);
        UDriverLog log;
        root->drawUpdate(URect(0, 0, 100, 60), log);
        EXPECT_EQ(client->draws, 1);
        // The rectangle spans 10 to 50 by 10 to 40: (10, 20) lies on its left edge, (30, 25) well
        // inside and (70, 50) outside.
        EXPECT_EQ(bitmap->getPixel(10, 20), c.edge) << "mode " << c.mode;
        EXPECT_EQ(bitmap->getPixel(30, 25), c.inside) << "mode " << c.mode;
        EXPECT_EQ(bitmap->getPixel(70, 50), 0xFFFFFFFFu) << "mode " << c.mode;
        // The root view draws into the offscreen, and the offscreen into the bitmap, so they are
        // released in that order, the user before what it uses.
        root->release();
        EXPECT_EQ(client->refs, 1) << "the host view let go of its object";
        client->release();
        offscreen->release();
        bitmap->release();
    }
}

TEST_F(PluginBridgeViews, AHostedPlugViewIsAttachedToTheHostViewsWindowAndDetachedWhenItCloses)
{
    auto* window = new UWindow(URect(20, 20, 320, 220), "host", 0);
    window->createPlatformWindow();
    IHostView* host = newHostViewById();
    auto* view = cmCast<UHostView>(host);
    ASSERT_NE(view, nullptr);
    auto* plugged = new TestPlugView(ViewRect { 0, 0, 90, 40 });
    host->setHostedView(static_cast<IPlugView2*>(plugged));
    // The size comes from the component's extended interface as soon as it is set, before the view
    // has a window.
    EXPECT_EQ(view->getFrame(), URect(0, 0, 90, 40));
    window->addView(view);
    window->show();
    EXPECT_EQ(plugged->attaches, 1);
    EXPECT_EQ(plugWindowId(plugged->attachedTo), window->getPlatformWindow());
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 2);
    EXPECT_EQ(view->receiveMessage(&wheel), 1);
    view->onFocus();
    EXPECT_EQ(plugged->focus, (std::vector<bool> { true }));
    window->close();
    EXPECT_EQ(plugged->detaches, 1);
    EXPECT_EQ(plugged->refs, 1) << "the host view went with its window";
    plugged->release();
}

TEST_F(PluginBridgeViews, ARedrawOfTheWholeHostViewDrawsAtOnce)
{
    auto* window = new UWindow(URect(20, 20, 220, 120), "host", 0);
    window->createPlatformWindow();
    IHostView* host = newHostViewById();
    auto* view = cmCast<UHostView>(host);
    ASSERT_NE(view, nullptr);
    view->setFrame(URect(0, 0, 200, 100), false);
    auto* client = new TestHostClient;
    host->setHostedView(static_cast<IHostViewClient*>(client));
    window->addView(view);
    window->show();
    // The pump lets the window's pending first update run. The number of draws so far is not
    // fixed, so the checks below compare against a baseline.
    pluginuitest::pluginUIPump();
    const int32_t before = client->draws;
    ASSERT_GT(before, 0) << "the window's first update drew the object";
    // A null rectangle means the whole view. No pump follows, so the extra draw must have happened
    // inside the call.
    EXPECT_EQ(host->redrawRect(nullptr), kResultOk);
    EXPECT_EQ(client->draws, before + 1);
    ViewRect part { 0, 0, 10, 10 };
    EXPECT_EQ(host->invalidRect(&part), kResultOk);
    EXPECT_EQ(client->draws, before + 1) << "an invalidation alone waits for the next update";
    window->close();
    client->release();
}

TEST_F(PluginBridgeViews, TheHostViewsSchemeAnswersMetricsByTheirExactNames)
{
    IHostView* host = newHostViewById();
    ASSERT_NE(host, nullptr);
    IScheme* scheme = nullptr;
    host->getScheme(&scheme);
    ASSERT_NE(scheme, nullptr);
    UScheme* look = UScheme::getCurrent();
    int32_t metric = -1;
    EXPECT_EQ(scheme->getMetric("tabwidth", &metric), kResultOk);
    EXPECT_EQ(metric, look->getMetric(13));
    EXPECT_EQ(scheme->getMetric("margin", &metric), kResultOk);
    EXPECT_EQ(metric, look->getMetric(0));
    // Resetting to -1 shows that a failed lookup leaves the caller's value alone; the name differs
    // from the known one only in its capitals.
    metric = -1;
    EXPECT_EQ(scheme->getMetric("TabWidth", &metric), kResultFalse);
    EXPECT_EQ(metric, -1);
    // The value 1 is non-null but no object, so the first lookup must overwrite it before cmCast
    // reads it. A failed font lookup sets the pointer to null, whereas failed metric and colour
    // lookups leave their output unchanged.
    FUnknown* font = reinterpret_cast<FUnknown*>(1);
    EXPECT_EQ(scheme->getFontByName("column", &font), kResultOk);
    EXPECT_NE(cmCast<UFont>(font), nullptr);
    EXPECT_EQ(scheme->getFontByName("tab", &font), kResultFalse);
    EXPECT_EQ(font, nullptr);
    uint32_t rgb = 0x123456;
    ASSERT_NE(UScheme::getColorName(5), nullptr);
    EXPECT_EQ(scheme->getColor(UScheme::getColorName(5), &rgb), kResultOk);
    // Only the low 24 bits are compared, since the component's colour carries no top byte.
    EXPECT_EQ(rgb, look->getColor(5).getRGB() & 0xFFFFFFu);
    rgb = 0x123456;
    EXPECT_EQ(scheme->getColor("no such colour", &rgb), kResultFalse);
    EXPECT_EQ(rgb, 0x123456u);
    host->release();
}

TEST_F(PluginBridgeViews, SettingTheSameObjectAgainChangesNothingAndClicksReachIt)
{
    IHostView* host = newHostViewById();
    auto* view = cmCast<UHostView>(host);
    ASSERT_NE(view, nullptr);
    view->setFrame(URect(0, 0, 100, 60), false);
    auto* client = new TestHostClient;
    host->setHostedView(static_cast<IHostViewClient*>(client));
    // One reference is the test's and one the host view's. Setting the same object again must
    // leave the count at 2, neither adding a reference nor dropping one.
    EXPECT_EQ(client->refs, 2);
    host->setHostedView(static_cast<IHostViewClient*>(client));
    EXPECT_EQ(client->refs, 2);
    EXPECT_EQ(view->getFrame(), URect(0, 0, 100, 60)) << "without the extended face the frame stays";
    // A subview that takes the click keeps it from the object.
    struct Taker : UView
    {
        using UView::UView;
        bool onMouseDown(const FTypes::Point&) override { return true; }
    };
    // Shown in a tree, so that its subviews take clicks.
    auto* root = new UDriverRootView(nullptr, 100, 60);
    // The root takes over the host view's reference, so releasing the root at the end also ends
    // host and view.
    root->addView(view);
    view->addView(new Taker(URect(0, 0, 20, 20), "taker"));
    // (5, 5) falls inside the 20 by 20 subview, which claims it, so the client records nothing.
    // (40, 30) misses the subview and reaches the client unchanged.
    EXPECT_TRUE(view->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_TRUE(client->clicks.empty());
    EXPECT_TRUE(view->onMouseDown(FTypes::Point(40, 30)));
    ASSERT_EQ(client->clicks.size(), 1u);
    EXPECT_EQ(client->clicks[0], std::make_pair(40, 30));
    view->onIdle(0);
    EXPECT_EQ(client->idles, 1);
    // An object with the extended face gives the view its size.
    auto* sized = new TestPlugView(ViewRect { 0, 0, 70, 35 });
    host->setHostedView(static_cast<IPlugView2*>(sized));
    // Replacing the hosted object gives back the reference to the old one, 2 down to 1, and the
    // frame takes the new object's 70 by 35.
    EXPECT_EQ(client->refs, 1);
    EXPECT_EQ(view->getFrame(), URect(0, 0, 70, 35));
    host->setHostedView(nullptr);
    EXPECT_EQ(sized->refs, 1);
    sized->release();
    client->release();
    root->release();
}

TEST_F(PluginBridgeViews, PolygonsComeFromTheHostClassesAndOnlyTheyAreDrawn)
{
    FUnknown* made = FHostClasses::createInstance(IPolygon::iid);
    ASSERT_NE(made, nullptr);
    auto* polygon = static_cast<IPolygon*>(made);
    // At y = 20 this triangle spans about x = 17 to 43, so the pixel (30, 20) tested below lies
    // inside it.
    const ViewPoint points[] = { { 10, 10 }, { 50, 10 }, { 30, 40 } };
    for (const ViewPoint& p : points)
        polygon->addPoint(&p);
    auto* host = cmCast<UHostPolygon>(made);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getPolygon().getPointCount(), 3);

    auto* bitmap = new UDIBitmap(UPoint(60, 50), 32);
    auto* offscreen = new UOffscreen(bitmap);
    UDrawContext context(offscreen);
    context.setBrush(0x00FF00, 1.0f);
    auto* stranger = new TestPlugView;
    // The context draws only a polygon object of the host's own kind. Anything else is ignored,
    // and the fresh bitmap's pixel keeps its 0.
    context.drawPolygon(static_cast<IPlugView2*>(stranger), 1);
    EXPECT_EQ(bitmap->getPixel(30, 20), 0u) << "another object draws nothing";
    // Mode 1 fills without an outline, so the pixel takes the brush's green at full opacity.
    context.drawPolygon(made, 1);
    EXPECT_EQ(bitmap->getPixel(30, 20), 0xFF00FF00u);
    polygon->clear();
    EXPECT_EQ(host->getPolygon().getPointCount(), 0);
    context.setFont("", 10, 1, 2.0f);
    // The size is multiplied by the last argument: 10 * 2.0 = 20.
    EXPECT_EQ(offscreen->getFont().getSize(), 20);
    EXPECT_EQ(offscreen->getFont().getStyle(), 1);
    // Changing the text colour must keep the rest of the font, so the scaled size of 20 is checked
    // again afterwards.
    context.setTextColor(0x336699);
    EXPECT_EQ(offscreen->getFont().getColor().getRGB() & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(offscreen->getFont().getSize(), 20);
    stranger->release();
    offscreen->release();
    bitmap->release();
    polygon->release();
}

} // namespace
