/*
 * Drives the plug-in widget classes inside a real editor window and checks drawing, context state,
 * mouse and key translation, value mapping, tick time and cursors. The fixture opens the editor
 * through the host, puts a CFrame into its window and pumps once. Tests then add logging widgets
 * to that frame and either call hooks directly, inject events into the headless platform, or force
 * a redraw and read the window's pixels back. The value tests use no window and work on bare
 * controls and functions.
 */
#include "pluginui_test_support.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/tests/goldenpicture.h"
#include "platform/sys/clock.h"
#include "sampler/pluginui/cview.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace pluginuitest {

namespace {

// A widget that draws what the test gives it and logs its hooks.
class TestWidget : public CView
{
public:
    using CView::CView;
    using CView::draw;

    void draw(CDrawContext* context) override
    {
        ++draws;
        if (painter)
            painter(*context);
        // The override still ends in the base draw, so the base class's own handling stays part of
        // what the tests see.
        CView::draw(context);
    }
    // Stores the point as it arrives, without calling the base. The click test relies on this to
    // see which coordinates a widget is given.
    void mouse(CDrawContext*, const UPoint& where) override { clicks.push_back(where); }
    // This overload hides CView's version that takes a UKeyCode, so tests reach that one with a
    // qualified call. Returning 1 reports the key as used, which the base then answers with true.
    int32_t onKeyDown(VstKeyCode& key) override
    {
        keys.push_back(key);
        return 1;
    }
    // Counts the request and still forwards it, so the area is really marked and the window can
    // draw it.
    bool invalidRect(const FTypes::Rect& r) override
    {
        ++invalidations;
        return CView::invalidRect(r);
    }

    // May stay empty, in which case a draw is counted and just the base drawing runs.
    std::function<void(CDrawContext&)> painter;
    std::vector<UPoint> clicks;
    std::vector<VstKeyCode> keys;
    int32_t draws = 0;
    int32_t invalidations = 0;
};

// Records the messages a delegating container sends.
class WidgetRecordingController : public IController
{
public:
    // The name is copied into a string, but the sender is kept as a bare pointer with no reference
    // added here, good for comparing identities.
    int32_t notify(FMessage* message) override
    {
        names.push_back(message->getName());
        senders.push_back(message->getObject("Sender"));
        return 1;
    }
    CmObject* findValue(const char*) override { return nullptr; }

    std::vector<std::string> names;
    std::vector<CmObject*> senders;
};

// An open editor whose window holds a widget frame of 200 x 100 at its top left.
class PluginWidgets : public PluginUIFixture
{
protected:
    // The base fixture is set up first because the host and the editor are used right after it.
    // Widgets are added later by the tests, so the first draw pumped here is not in their
    // counters.
    void SetUp() override
    {
        PluginUIFixture::SetUp();
        // A fatal assertion returns from SetUp; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_EQ(host.openView(&BriselViewEntry, pluginUIHostWindow()), 0);
        window = editor()->getEditorWindow();
        ASSERT_NE(window, nullptr);
        frame = new CFrame(URect(0, 0, 200, 100));
        window->addView(frame);
        // The host's loop hands the window its first draw event.
        pluginUIPump();
    }
    // Closes the view while the base fixture is still up, the reverse of the order in SetUp.
    void TearDown() override
    {
        host.closeView();
        PluginUIFixture::TearDown();
    }
    // The rectangle is in the frame's coordinates. The widget is handed to the frame, so tests use
    // the returned pointer without deleting it.
    TestWidget* addWidget(const URect& r)
    {
        auto* w = new TestWidget(r);
        frame->addView(w);
        return w;
    }
    // The window drawn now, its pixels as 0xAARRGGBB.
    std::vector<uint32_t> drawWindow(int32_t& width, int32_t& height)
    {
        // A hidden window or one with deferred updates might not draw on request, and the pixels
        // read below would then say nothing about the widgets.
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isUpdateDeferred());
        window->redrawWindow(true);
        // Presenting comes after the redraw and before the read, so that the pixels fetched
        // include what was just drawn.
        UWindow::presentAllImmediateDrawing();
        std::vector<uint32_t> pixels;
        // The size returned is the window's, which can be larger than the frame, so callers must
        // use this width as the row length.
        EXPECT_TRUE(pluginUIHeadless().readWindowPixels(window->getPlatformWindow(), pixels, width, height));
        return pixels;
    }

    UWindow* window = nullptr;
    CFrame* frame = nullptr;
};

} // namespace

TEST_F(PluginWidgets, FillRectPutsTheCornersInOrder)
{
    TestWidget* w = addWidget(URect(0, 0, 40, 40));
    w->painter = [](CDrawContext& c) {
        c.setFillColor(colorWhite);
        c.fillRect(URect(0, 0, 40, 40));
        c.setFillColor(colorRed);
        // Both pairs of edges are reversed: left 10 and right 0, top 20 and bottom 5. The fill has
        // to cover x 0 to 9 and y 5 to 19, with the right and bottom edges left out, which is why
        // (9, 19) is red while (10, 19) and (9, 20) stay white.
        c.fillRect(URect(10, 20, 0, 5));
    };
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> px = drawWindow(width, height);
    ASSERT_GE(width, 40);
    // Pixel (x, y) lies at y * width + x, and the mask drops the alpha byte so that colours alone
    // are compared.
    auto at = [&](int32_t x, int32_t y) { return px[size_t(y * width + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 5), 0xFF0000u);
    EXPECT_EQ(at(9, 19), 0xFF0000u);
    EXPECT_EQ(at(10, 19), 0xFFFFFFu);
    EXPECT_EQ(at(9, 20), 0xFFFFFFu);
    EXPECT_EQ(at(5, 4), 0xFFFFFFu);
    EXPECT_EQ(w->draws, 1);
    EXPECT_FALSE(w->isDirty()) << "drawing clears the mark";
}

TEST_F(PluginWidgets, ColoursAndFontsSetOnTheContextReadBack)
{
    CDrawContext c(frame);
    // The alpha goes into the pen as a fraction, 128 / 255 or about 0.502, and is not part of the
    // colour read back, which comes out with alpha 255. The fill colour below does the same even
    // for alpha 0.
    c.setFrameColor(CColor { 255, 0, 0, 128 });
    EXPECT_NEAR(c.device->getPen().alpha, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(c.getFrameColor(), (CColor { 255, 0, 0, 255 }));
    c.setFillColor(CColor { 1, 2, 3, 0 });
    EXPECT_EQ(c.getFillColor(), (CColor { 1, 2, 3, 255 }));
    // Line styles are translated both ways: the widget's style 1 is the pen's style 2 and reads
    // back as 1. The draw mode further down passes through unchanged.
    c.setLineStyle(1);
    EXPECT_EQ(c.device->getPen().style, 2);
    EXPECT_EQ(c.getLineStyle(), 1);
    c.setDrawMode(3);
    EXPECT_EQ(c.device->getBrush().mode, 3);
    EXPECT_EQ(c.getDrawMode(), 3);

    // A size of 0 asks for the size that belongs to the font id: 12 for id 9 and 14 for id 8. An
    // explicit size wins, as with id 5 and size 20.
    c.setFont(9, 0, 0);
    EXPECT_EQ(c.device->getFont().getSize(), 12);
    EXPECT_EQ(c.device->getFont().getStyle(), 0);
    const uint32_t face = c.device->getFont().getFontId();
    // The context remembers id 3 and applies the new style, although the device keeps its face and
    // its size of 12.
    c.setFont(3, 0, 1);
    EXPECT_EQ(c.getFontId(), 3);
    EXPECT_EQ(c.device->getFont().getSize(), 12) << "an id outside the table keeps the size";
    EXPECT_EQ(c.device->getFont().getFontId(), face);
    EXPECT_EQ(c.device->getFont().getStyle(), 1);
    c.setFont(8, 0, 0);
    EXPECT_EQ(c.device->getFont().getSize(), 14);
    c.setFont(5, 20, 0);
    EXPECT_EQ(c.device->getFont().getSize(), 20);
}

TEST_F(PluginWidgets, AControlClickWithShiftIsASecondaryClickAlone)
{
    struct Case
    {
        int32_t buttons;
        int32_t modifiers;
        int32_t answer;
    };
    // Control turns button 1 into 4 and drops the other modifiers, so shift with control answers 4
    // and not 4 | 8. Without control, modifiers are added as bits: button 1 with shift gives 1 | 8
    // = 9, and button 4 with command and option gives 0x34. Button 2 keeps its own value and gains
    // 0x40 for control.
    const Case cases[] = {
        { 1, platform::ui::kShift | platform::ui::kControl, 4 },
        { 1, platform::ui::kShift, 1 | 8 },
        { 4, platform::ui::kCommand | platform::ui::kOption, 4 | 0x10 | 0x20 },
        { 1, platform::ui::kControl, 4 },
        { 2, platform::ui::kControl, 2 | 0x40 },
    };
    // A context built without a frame is enough here, since the buttons are read from the injected
    // platform state.
    CDrawContext context;
    for (const Case& c : cases) {
        platform::ui::Event e;
        e.type = platform::ui::EventType::mouseDown;
        // The table holds button bits while events carry button numbers. Bit 4 is button 3; for 1
        // and 2 the bit and the number agree.
        e.button = c.buttons == 4 ? 3 : c.buttons;
        e.modifiers = c.modifiers;
        pluginUIHeadless().inject(e);
        EXPECT_EQ(context.getMouseButtons(), c.answer) << c.buttons << " " << c.modifiers;
        // The release and the pump leave no button held, so the next case starts from a clean
        // state.
        platform::ui::Event up;
        up.type = platform::ui::EventType::mouseUp;
        up.button = e.button;
        pluginUIHeadless().inject(up);
        pluginUIPump();
    }
}

TEST_F(PluginWidgets, AWidgetWithLinesTextAndAnOffscreenMatchesItsGoldenPicture)
{
    // Without the test fonts the text would be drawn with other glyphs, so a comparison with the
    // picture would mean nothing.
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    TestWidget* w = addWidget(URect(0, 0, 200, 100));
    COffscreenContext offscreen(w, 60, 40, CColor { 40, 80, 160, 255 });
    // The ellipse is drawn into the offscreen once, before the window draws. The painter just
    // copies the finished picture.
    offscreen.setFillColor(colorYellow);
    offscreen.fillEllipse(URect(10, 5, 50, 35));
    w->painter = [&offscreen](CDrawContext& c) {
        c.setFillColor(colorWhite);
        c.fillRect(URect(0, 0, 200, 100));
        c.setFrameColor(colorBlack);
        c.setLineWidth(2);
        c.moveTo(UPoint(10, 90));
        c.lineTo(UPoint(190, 10));
        c.setLineWidth(1);
        c.setFrameColor(colorRed);
        c.drawRect(URect(5, 5, 195, 95));
        const UPoint triangle[] = { UPoint(150, 60), UPoint(190, 60), UPoint(170, 90) };
        c.setFillColor(colorGreen);
        c.fillPolygon(triangle, 3);
        c.setFontColor(colorBlack);
        c.drawString("Brisel 3", URect(10, 60, 140, 90), 0, UDrawDevice::kAlignLeft);
        offscreen.copyFrom(&c, URect(100, 20, 160, 60));
    };
    // The window can be wider than the frame, so its top left 200 x 100 pixels are copied row by
    // row into a tight buffer with a row length of 200.
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> all = drawWindow(width, height);
    std::vector<uint32_t> got(size_t(200 * 100));
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x)
            got[size_t(y * 200 + x)] = all[size_t(y * width + x)];
    const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/sampler/pluginui/tests/golden/widget.png";
    std::string error;
    // Shapes match exactly; glyph edges may move by a shade between library versions.
    const int32_t off = countPixelsOffGolden(got, 200, 100, golden, 24, error);
    // A negative count means that no comparison took place, and the error text says why. It must
    // be told apart from a count of 0, a perfect match.
    ASSERT_GE(off, 0) << error;
    // Up to 100 of the 20000 pixels may be off, which is half a percent.
    EXPECT_LE(off, 100) << off << " pixels differ";
    // The ellipse's centre is (30, 20) in the offscreen. Copied to (100, 20), it lands at (130,
    // 40).
    EXPECT_EQ(got[40 * 200 + 130] & 0xFFFFFF, 0xFFFF00u) << "the offscreen's ellipse";
    // Offscreen pixel (2, 2) lies outside the ellipse and lands at (102, 22). The background 40,
    // 80, 160 is 0x2850A0.
    EXPECT_EQ(got[22 * 200 + 102] & 0xFFFFFF, 0x2850A0u) << "the offscreen's background";
    // At y 70 the triangle spans roughly x 157 to 183, so x 170 is well inside it.
    EXPECT_EQ(got[70 * 200 + 170] & 0xFFFFFF, 0x00FF00u);
}

TEST_F(PluginWidgets, AfterATransferTheOffscreenStartsWithTheDefaultPen)
{
    COffscreenContext offscreen(frame, 20, 20);
    offscreen.setFrameColor(colorRed);
    // Shows that red was really set; otherwise the last check could pass without the transfer
    // changing anything.
    EXPECT_EQ(offscreen.getFrameColor(), colorRed);
    CDrawContext target(frame);
    offscreen.copyFrom(&target, URect(0, 0, 20, 20));
    EXPECT_NE(offscreen.getFrameColor(), colorRed);
}

TEST_F(PluginWidgets, TheFrameRedrawsOnlyTheVisibleDirtyWidgets)
{
    TestWidget* shown = addWidget(URect(0, 0, 50, 50));
    TestWidget* hidden = addWidget(URect(60, 0, 110, 50));
    ASSERT_EQ(frame->getWidgets().size(), 2u);
    hidden->hide();
    shown->setDirty(true);
    hidden->setDirty(true);
    // Hiding and marking may already have caused invalidations, so the counters start from zero
    // just before the message under test.
    shown->invalidations = hidden->invalidations = 0;
    const int32_t drawsBefore = shown->draws;
    FMessage idle("Idle");
    // The Idle message makes the frame look for dirty widgets. The hidden one is skipped and keeps
    // its mark, so its pending change is not lost.
    frame->receiveMessage(&idle);
    EXPECT_EQ(shown->invalidations, 1);
    EXPECT_EQ(hidden->invalidations, 0);
    EXPECT_GT(shown->draws, drawsBefore) << "the window drew at once";
    EXPECT_FALSE(shown->isDirty());
    EXPECT_TRUE(hidden->isDirty());

    shown->invalidations = 0;
    frame->receiveMessage(&idle);
    EXPECT_EQ(shown->invalidations, 0) << "nothing dirty, nothing drawn";
}

TEST_F(PluginWidgets, ClicksKeysAndNotificationsArriveInWidgetTerms)
{
    TestWidget* w = addWidget(URect(100, 50, 190, 90));
    // The toolkit passes (0, 0) in the widget's own coordinates, and the widget hook receives the
    // frame's coordinates, here (100, 50).
    EXPECT_TRUE(w->onMouseDown(FTypes::Point(0, 0)));
    ASSERT_EQ(w->clicks.size(), 1u);
    EXPECT_EQ(w->clicks[0].x, 100);
    EXPECT_EQ(w->clicks[0].y, 50);
    // Hit testing takes frame coordinates and leaves out the right and bottom edges: 190, 90
    // misses and 189, 89 is the last pixel that hits.
    EXPECT_FALSE(w->hitTest(UPoint(190, 90)));
    EXPECT_TRUE(w->hitTest(UPoint(189, 89)));

    // Modifiers are renumbered on the way to the widget: command becomes 8, and control with shift
    // becomes 4 | 1 = 5.
    EXPECT_TRUE(w->CView::onKeyDown(UKeyCode('a', 0, UKeyCode::kCommand)));
    EXPECT_TRUE(w->CView::onKeyDown(UKeyCode('b', 0, UKeyCode::kControl | UKeyCode::kShift)));
    ASSERT_EQ(w->keys.size(), 2u);
    EXPECT_EQ(w->keys[0].character, 'a');
    EXPECT_EQ(w->keys[0].modifier, 8);
    EXPECT_EQ(w->keys[1].modifier, 4 | 1);

    WidgetRecordingController controller;
    auto* container = new CDelegatingControl(URect(0, 0, 10, 10), &controller);
    frame->addView(container);
    // The string becomes the message's name, and the sender is the widget passed in, not the
    // container that delivers it.
    EXPECT_EQ(container->notify(w, "Grid Changed"), 1);
    ASSERT_EQ(controller.names.size(), 1u);
    EXPECT_EQ(controller.names[0], "Grid Changed");
    EXPECT_EQ(controller.senders[0], w);
    // With no controller there is nobody to tell, and notify() answers 0.
    CDelegatingControl orphan(URect(0, 0, 1, 1), nullptr);
    EXPECT_EQ(orphan.notify(w, "Grid Changed"), 0);

    // TestWidget declares no class information of its own, so it answers as a CView.
    EXPECT_TRUE(w->isKindOf("CView"));
    EXPECT_TRUE(frame->isKindOf("CView"));
    EXPECT_TRUE(frame->isTypeOf("CFrame"));
    EXPECT_EQ(w->getFrameView(), frame);
}

// setValue() stores values outside the range as given; bounceValue() is what brings them back,
// here 2 to 1 and -1 to 0.
TEST(PluginWidgetValues, ControlsKeepTheirValueUntilBounced)
{
    CControl control(URect(0, 0, 10, 10));
    control.setValue(2.0f);
    EXPECT_EQ(control.getValue(), 2.0f);
    control.bounceValue();
    EXPECT_EQ(control.getValue(), 1.0f);
    control.setValue(-1.0f);
    control.bounceValue();
    EXPECT_EQ(control.getValue(), 0.0f);
}

TEST(PluginWidgetValues, ValuesMapOntoIntegerRangesAndBack)
{
    struct Down
    {
        float v;
        int32_t min;
        int32_t max;
        int32_t answer;
    };
    // The answers follow from rounding up, not to nearest: 0.001 * 127 = 0.127 gives 1, and 0.5 *
    // 127 = 63.5 gives 64. Values over 1 stop at the maximum, but there is no stop at the minimum,
    // so -63.5 becomes -63.
    const Down downs[] = { { 0.5f, 0, 127, 64 }, { 0.0f, 0, 127, 0 }, { 1.0f, 0, 127, 127 },
                           { 0.001f, 0, 127, 1 }, { 2.0f, 0, 127, 127 }, { -0.5f, 0, 127, -63 },
                           { 0.5f, -12, 12, 0 } };
    for (const Down& d : downs)
        EXPECT_EQ(denormalizeToInt(d.v, d.min, d.max), d.answer) << d.v;
    // 64 / 127 is about 0.503937. In this direction both ends are limited: 200 gives 1 and -1
    // gives 0.
    EXPECT_NEAR(normalizeFromInt(64, 0, 127), 0.503937f, 1e-6f);
    EXPECT_EQ(normalizeFromInt(200, 0, 127), 1.0f);
    EXPECT_EQ(normalizeFromInt(-1, 0, 127), 0.0f);
    EXPECT_EQ(normalizeFromInt(0, 0, 127), 0.0f);
}

TEST(PluginWidgetValues, TickMillisecondsFollowTheProcessClockInSixtieths)
{
    platform::sys::TestClock testClock(0);
    // The clock is global and the test clock lives on the stack, so the old one is put back at the
    // end. The checks in between are EXPECTs, which do not return early and skip that step.
    platform::sys::Clock* old = platform::sys::setCurrentClock(&testClock);
    testClock.advanceMillis(1000);
    EXPECT_EQ(getTickMilliseconds(), 1000u);
    testClock.advanceMillis(10);
    EXPECT_EQ(getTickMilliseconds(), 1000u) << "less than a tick";
    // At 1020 ms, 61 whole ticks of 1/60 second have passed, and 61 * 1000 / 60 is 1016 with the
    // fraction dropped. At 1010 ms it was still 60 ticks, thus 1000.
    testClock.advanceMillis(10);
    EXPECT_EQ(getTickMilliseconds(), 1016u);
    platform::sys::setCurrentClock(old);
}

TEST_F(PluginWidgets, TheFrameShowsTheCursorKindsTheWidgetsAskFor)
{
    using platform::ui::Cursor;
    // The widgets' kinds and the toolkit's standard cursors share one
    // numbering: 5 and 6 are the two resize shapes, 9 is an arrow.
    struct Case
    {
        int32_t kind;
        Cursor shape;
    };
    // Kinds 0 and 9 both end as the arrow.
    for (const Case& c : { Case { 4, Cursor::ibeam }, Case { 5, Cursor::resizeHorizontal },
             Case { 6, Cursor::resizeVertical }, Case { 9, Cursor::arrow }, Case { 10, Cursor::wait },
             Case { 0, Cursor::arrow } }) {
        // From a different shape, so that each case shows a change.
        frame->setCursor(c.shape == Cursor::ibeam ? 5 : 4);
        frame->setCursor(c.kind);
        UCursor* shown = gController->getCursorObject();
        // The pointer is used in the next checks, so a null has to end the test here.
        ASSERT_NE(shown, nullptr) << c.kind;
        EXPECT_TRUE(shown->isTheme()) << c.kind;
        EXPECT_EQ(shown->getThemeShape(), c.shape) << c.kind;
    }
}

} // namespace pluginuitest
