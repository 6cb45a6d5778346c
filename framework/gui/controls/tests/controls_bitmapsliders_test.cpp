/*
 * Exercises sliders, scales, knobs, bitmap displays, up/down boxes and bitmap scroll bars, partly
 * through their layout getters and partly through the pixels they draw. The pixel tests build
 * small pictures of flat colour bands, draw a view into a 200 x 100 canvas and read single pixels
 * back. The mouse tests queue the pointer's moves first and then call onMouseDown, which plays the
 * whole press to its release before it returns. A SliderTarget set on the value records the values
 * it hears of and their tick times.
 */
#include "controls_sliders_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/ubitmapdisplay.h"
#include "framework/gui/controls/ubitmapscrollbar.h"
#include "framework/gui/controls/ubitmapslider.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/controls/uupdownbox.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/tests/views_test_support.h"
#include "platform/fonts/tests/testfonts.h"

namespace {

// The colours are opaque 0xAARRGGBB words, so a canvas pixel can be compared as a whole, alpha
// included.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A picture of that size, each band of rows in its colour.
UDIBitmap* bandedBitmap(int32_t width, int32_t height, std::initializer_list<std::pair<int32_t, uint32_t>> bands)
{
    // The caller owns the returned picture and has to release it or hand it on.
    auto* b = new UDIBitmap(UPoint(width, height), 32);
    auto* pixels = reinterpret_cast<uint32_t*>(b->getPixels());
    // Rows are stepped by the bitmap's own row length in pixels, its bytes divided by 4, because
    // that length need not equal the width.
    const int32_t stride = UDIBitmap::getRowBytes(b) / 4;
    // The row carries over from band to band, so { 5, blue }, { 15, green } fills rows 0 to 4 and
    // then 5 to 19. A band that runs past the height is cut. Rows without a band are left as the
    // bitmap was created, which suits the pictures made with an empty list, where just the size
    // counts.
    int32_t row = 0;
    for (const auto& band : bands)
        for (int32_t end = row + band.first; row < end && row < height; ++row)
            for (int32_t x = 0; x < width; ++x)
                pixels[row * stride + x] = band.second;
    return b;
}

// Views drawn into a bitmap whose pixels the tests read.
class BitmapProbe : public SliderFixture
{
protected:
    // Built from the bottom up: the canvas holds the pixels, the offscreen draws into it and the
    // root hands that device to its views.
    void SetUp() override
    {
        SliderFixture::SetUp();
        canvas = new UDIBitmap(UPoint(200, 100), 32);
        // Black reads back as 0xFF000000, the word the tests compare with where nothing may have
        // been drawn.
        canvas->fill(UColor::fromRGB(0x000000));
        offscreen = new UOffscreen(canvas);
        root = new ViewsRoot(FTypes::Rect(0, 0, 200, 100));
        root->setDrawDevice(offscreen);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, the user before what it uses, with the base
        // fixture last.
        root->release();
        offscreen->release();
        canvas->release();
        SliderFixture::TearDown();
    }
    // Adds, draws whole and takes the view back out.
    void render(UView* view)
    {
        // The view is a child of root just for the draw, since root has the draw device. Views are
        // placed at 0,0, so view and canvas coordinates agree. Taking the view out again leaves
        // its release to the test.
        root->addView(view);
        view->draw(FTypes::Rect(0, 0, view->getWidth(), view->getHeight()));
        root->removeView(view);
    }
    uint32_t at(int32_t x, int32_t y) const
    {
        // There is no range check: x must stay below 200 and y below 100. The byte length of a row
        // is divided by 4 to step in pixels.
        return reinterpret_cast<const uint32_t*>(canvas->getPixels())[y * UDIBitmap::getRowBytes(canvas) / 4 + x];
    }
    // The columns of row y from x0 to x1 (excluded) in that colour.
    ::testing::AssertionResult columns(int32_t y, int32_t x0, int32_t x1, uint32_t colour) const
    {
        // Stops at the first pixel that differs and reports its place and colour in hex; an empty
        // range succeeds.
        for (int32_t x = x0; x < x1; ++x)
            if (at(x, y) != colour)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << at(x, y);
        return ::testing::AssertionSuccess();
    }
    UDIBitmap* canvas = nullptr;
    UOffscreen* offscreen = nullptr;
    ViewsRoot* root = nullptr;
};

TEST(RibbonSlider, TheRibbonRunsThroughItsFramesRepeatCountTimes)
{
    UDIBitmap* source = bandedBitmap(10, 100, {});
    auto* strip = new UFilmStrip(source, 10, UFilmStrip::kVertical, 0, 0);
    // The strip goes on using the picture after this release, so it has to hold a reference of its
    // own.
    source->release();
    auto* v = new UIntValue(0, 1000);
    // The sliders live on the stack and are destroyed after v and strip are released below, so
    // they too rely on references of their own.
    URibbonSlider ribbon(FTypes::Rect(0, 0, 10, 100), 0x10001, v, strip, 16, nullptr);
    // The 0x10000 bit of the constructor's argument is not part of the style that getStyle
    // reports.
    EXPECT_EQ(ribbon.getStyle(), 1);
    EXPECT_EQ(ribbon.getFrameFor(0.0f), 0);
    // Sixteen runs through 10 frames make 160 steps. A position of 0.025 is step 4, frame 4, and
    // 1.0 is step 160, which wraps round to frame 0.
    EXPECT_EQ(ribbon.getFrameFor(0.025f), 4);
    EXPECT_EQ(ribbon.getFrameFor(1.0f), 0);
    URibbonSlider once(FTypes::Rect(0, 0, 10, 100), 0, v, strip, 0, nullptr);
    // A repeat count of 0 runs through the strip once, and the end of the range stays on the last
    // frame, 9, without wrapping.
    EXPECT_EQ(once.getFrameFor(1.0f), 9);
    v->release();
    strip->release();
}

// A plain slider of the editor's size: its two-pixel groove shows along the
// track beside the handle, its upper edge and its lower one apart.
TEST_F(BitmapProbe, TheStandardLookDrawsItsGrooveAlongTheTrack)
{
    auto* v = new UIntValue(0, 100);
    auto* slider = new USlider(FTypes::Rect(0, 0, 120, 14), USlider::kHorizontal, v);
    render(slider);
    // The handle covers 0..16 at the minimum; the groove runs from 8 to 112 on rows 6 and 7.
    const uint32_t back = at(60, 2);
    // The three columns lie right of the handle and inside the groove. They are compared with a
    // background pixel of the same slider, so the test does not depend on the scheme's colours.
    for (const int32_t x : { 30, 60, 104 }) {
        SCOPED_TRACE(x);
        EXPECT_NE(at(x, 6), back);
        EXPECT_NE(at(x, 7), back);
        // The two rows must differ from each other too, or a flat two-pixel line would pass for a
        // groove.
        EXPECT_NE(at(x, 6), at(x, 7));
        EXPECT_EQ(at(x, 10), back);
    }
    // The groove stops at 120 - 16 / 2 = 112, so column 116 shows plain background.
    EXPECT_EQ(at(116, 6), back) << "the groove ends half a handle before the end";
    slider->release();
    v->release();
}

TEST_F(BitmapProbe, ASplitSliderLightsUpToTheHandle)
{
    // Upper half unlit (blue), lower half lit (red).
    UDIBitmap* source = bandedBitmap(100, 20, { { 10, kBlue }, { 10, kRed } });
    // One frame holds both states, so the picture is 20 rows high for a slider of 10.
    auto* strip = new UFilmStrip(source, 1, UFilmStrip::kVertical, 0, 0);
    source->release();
    auto* v = new UIntValue(0, 10);
    v->setValue(3);
    auto* split = new UBitmapSlider(FTypes::Rect(0, 0, 100, 10), UBitmapSlider::kSplit, v, nullptr, strip,
                                    FTypes::Point());
    // Without a handle picture the thumb is one pixel long, which leaves nearly the whole length
    // as travel.
    EXPECT_EQ(split->getThumbSize(), 1);
    render(split);
    // Value 3 of 10 on 100 pixels puts the border between lit and unlit at column 30.
    EXPECT_TRUE(columns(5, 0, 30, kRed));
    EXPECT_TRUE(columns(5, 30, 100, kBlue));
    split->release();
    // The reversed flag swaps the two sides, while the border stays at column 30.
    auto* reversed = new UBitmapSlider(FTypes::Rect(0, 0, 100, 10), UBitmapSlider::kSplit | UBitmapSlider::kSplitReversed,
                                       v, nullptr, strip, FTypes::Point());
    render(reversed);
    EXPECT_TRUE(columns(5, 0, 30, kBlue));
    EXPECT_TRUE(columns(5, 30, 100, kRed));
    reversed->release();
    v->release();
    strip->release();
}

TEST_F(BitmapProbe, AVerticalSplitAndSegmentsLightFromTheBottom)
{
    // Left half unlit (blue), right half lit (red), 100 high.
    auto* source = new UDIBitmap(UPoint(20, 100), 32);
    // For a vertical slider the two states lie side by side, so the picture is 20 wide for a
    // slider of 10.
    auto* pixels = reinterpret_cast<uint32_t*>(source->getPixels());
    const int32_t stride = UDIBitmap::getRowBytes(source) / 4;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 20; ++x)
            pixels[y * stride + x] = x < 10 ? kBlue : kRed;
    auto* strip = new UFilmStrip(source, 1, UFilmStrip::kVertical, 0, 0);
    source->release();
    auto* v = new UIntValue(0, 10);
    v->setValue(3);
    for (int32_t look : { UBitmapSlider::kSplit, UBitmapSlider::kSegments }) {
        // Cleared on each pass, so that pixels left by the first look cannot satisfy the checks on
        // the second.
        canvas->fill(UColor::fromRGB(0x000000));
        auto* s = new UBitmapSlider(FTypes::Rect(0, 0, 10, 100), USlider::kVertical | look, v, nullptr, strip,
                                    FTypes::Point());
        render(s);
        // Value 3 of 10 lights the lowest 30 of 100 rows: row 70 is the first lit one and row 69
        // the last unlit one.
        EXPECT_EQ(at(5, 69), kBlue) << look;
        EXPECT_EQ(at(5, 70), kRed) << look;
        EXPECT_EQ(at(5, 99), kRed) << look;
        s->release();
    }
    // The reversed vertical split lights the part above the handle.
    auto* reversed = new UBitmapSlider(FTypes::Rect(0, 0, 10, 100),
                                       USlider::kVertical | UBitmapSlider::kSplit | UBitmapSlider::kSplitReversed, v,
                                       nullptr, strip, FTypes::Point());
    render(reversed);
    EXPECT_EQ(at(5, 69), kRed);
    EXPECT_EQ(at(5, 70), kBlue);
    reversed->release();
    v->release();
    strip->release();
}

TEST_F(BitmapProbe, ThePlainLookPlacesTheBackgroundAtMinusItsOffsetAndTheHandleOnTop)
{
    // With the offset 0,5 the view's row 0 shows the picture's row 5, the first green one. Blue in
    // the result would mean that the offset was not applied.
    UDIBitmap* back = bandedBitmap(120, 20, { { 5, kBlue }, { 15, kGreen } });
    auto* backStrip = new UFilmStrip(back, 1, UFilmStrip::kVertical, 0, 0);
    back->release();
    UDIBitmap* knob = bandedBitmap(10, 10, { { 10, kWhite } });
    auto* handleStrip = new UFilmStrip(knob, 1, UFilmStrip::kVertical, 0, 0);
    knob->release();
    // The handle is 10 long on a track of 100, so it travels 90 pixels. A range of 0 to 90 gives
    // one pixel per unit and value 45 puts the handle at column 45.
    auto* v = new UIntValue(0, 90);
    v->setValue(45);
    auto* s = new UBitmapSlider(FTypes::Rect(0, 0, 100, 10), UBitmapSlider::kLightStripLinear | USlider::kHorizontal, v,
                                handleStrip, backStrip, FTypes::Point(0, 5));
    EXPECT_EQ(s->getThumbSize(), 10);
    s->setStripColor(UColor::fromRGB(0xFF0000));
    render(s);
    // The light strip runs from the left to the handle, 2 pixels in at top and bottom.
    EXPECT_TRUE(columns(5, 0, 45, kRed));
    // Row 1 lies above the light strip, which starts at row 2, so the background still shows
    // there.
    EXPECT_EQ(at(10, 1), kGreen);
    EXPECT_TRUE(columns(5, 45, 55, kWhite));
    EXPECT_TRUE(columns(5, 55, 100, kGreen));
    FTypes::Rect handle(45, 0, 55, 10);
    // The strip ends at the handle's left edge, 45, and the slider's height of 10 less 2 at each
    // side leaves rows 2 to 7.
    EXPECT_EQ(s->getLightStripRect(handle), FTypes::Rect(0, 2, 45, 8));
    s->release();
    v->release();
    backStrip->release();
    handleStrip->release();
}

// "showvalue" on an explicitly horizontal slider: the handle grows to hold
// the widest of the value's texts, its picture is stretched by its two ends
// and the value's text is written on it in the strip colour. A slider that
// is horizontal only by its shape keeps its handle and shows no text.
TEST_F(BitmapProbe, ShowValueWritesTheValueOnAWidenedHandle)
{
    // The expected width and the red pixels both come from real text, so the test is skipped where
    // there is no font to draw it.
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    UScheme* scheme = UScheme::getCurrent();
    ASSERT_NE(scheme, nullptr);
    UDIBitmap* knob = bandedBitmap(10, 10, { { 10, kWhite } });
    auto* handleStrip = new UFilmStrip(knob, 1, UFilmStrip::kVertical, 0, 0);
    knob->release();
    auto* v = new UIntValue(0, 100);
    v->setValue(0);
    auto* s = new UBitmapSlider(FTypes::Rect(0, 0, 150, 10), UBitmapSlider::kShowValue | USlider::kHorizontal, v,
                                handleStrip, nullptr, FTypes::Point());
    const UFont& font = scheme->getFont(5);
    // Both ends of the range are measured, since the handle has to fit the widest text and not
    // just the current one.
    const int32_t d = 12 + std::max(font.getStringWidth("0"), font.getStringWidth("100"));
    // The remainder by 8 is added on top: a d of 35 would give 35 + 3 = 38.
    EXPECT_EQ(s->getThumbSize(), d + d % 8);
    s->setStripColor(UColor::fromRGB(0xFF0000));
    render(s);
    const int32_t thumb = s->getThumbSize();
    int32_t white = 0, red = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < thumb; ++x) {
            white += at(x, y) == kWhite ? 1 : 0;
            // Smoothed red text on white gives reds and pinks, so a pixel counts when it is not
            // pure white but its red part is above 0x80. The black canvas fails the second
            // condition.
            red += (at(x, y) & 0xFFFFFFu) != 0xFFFFFFu && (at(x, y) & 0xFF0000u) > 0x800000u ? 1 : 0;
        }
    EXPECT_GT(white, thumb * 10 / 2) << "the handle's picture spans the widened handle";
    EXPECT_GT(red, 3) << "the value's text on the handle";
    EXPECT_TRUE(columns(5, thumb, 150, 0xFF000000u)) << "nothing right of the handle";
    s->release();

    // The same flags without kHorizontal: the 150 x 10 shape alone makes it horizontal, so the
    // thumb keeps the picture's 10 pixels.
    auto* shaped = new UBitmapSlider(FTypes::Rect(0, 0, 150, 10), UBitmapSlider::kShowValue, v, handleStrip, nullptr,
                                     FTypes::Point());
    EXPECT_EQ(shaped->getThumbSize(), 10);
    shaped->setStripColor(UColor::fromRGB(0xFF0000));
    // The wide handle of the first slider is still on the canvas and would otherwise be read as
    // part of this one.
    canvas->fill(UColor::fromRGB(0x000000));
    render(shaped);
    EXPECT_TRUE(columns(5, 0, 10, kWhite)) << "the handle alone, without text";
    shaped->release();
    v->release();
    handleStrip->release();
}

TEST_F(BitmapProbe, ABitmapDisplayShowsTheFrameOfTheValue)
{
    // Four frames of 20 rows, one for each value from 0 to 3.
    UDIBitmap* strip = bandedBitmap(20, 80, { { 20, kRed }, { 20, kGreen }, { 20, kBlue }, { 20, kWhite } });
    auto* v = new UIntValue(0, 3);
    v->setValue(2);
    auto* display = new UBitmapDisplay(FTypes::Rect(0, 0, 20, 20), v, strip, 0);
    // Value 2 selects the third frame, rows 40 to 59, which is the blue band.
    EXPECT_EQ(display->getSourceRect(), FTypes::Rect(0, 40, 20, 60));
    EXPECT_FALSE(display->isValueEditor());
    render(display);
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(at(19, 19), kBlue);
    display->release();
    // Hidden while disabled with style 2.
    canvas->fill(UColor::fromRGB(0x000000));
    // The value is disabled before the display is made and drawn, so the canvas must stay black
    // although the value would select a frame.
    v->setEnabled(false);
    auto* hidden = new UBitmapDisplay(FTypes::Rect(0, 0, 20, 20), v, strip, UBitmapDisplay::kHideDisabled);
    render(hidden);
    EXPECT_EQ(at(5, 5), 0xFF000000u);
    hidden->release();
    v->release();
    strip->release();
}

TEST_F(BitmapProbe, ABitmapScaleFillsWholeStepsAndMarksTheSecondValue)
{
    UDIBitmap* full = bandedBitmap(100, 10, { { 10, kRed } });
    UDIBitmap* empty = bandedBitmap(100, 10, { { 10, kBlue } });
    auto* v = new UIntValue(0, 100);
    v->setValue(50);
    auto* second = new UIntValue(0, 100);
    auto* scale = new UBitmapScale(FTypes::Rect(0, 0, 100, 10), v, second, 0, full, empty, FTypes::Point());
    // With a step of 4, value 50 is cut down to the whole step 48.
    scale->setStep(4);
    FTypes::Rect f, e, m;
    scale->getParts(f, e, m);
    EXPECT_EQ(f, FTypes::Rect(0, 0, 48, 10));
    // The second value still stands at its minimum of 0, and there is no marker for it.
    EXPECT_TRUE(m.isEmpty());
    render(scale);
    EXPECT_TRUE(columns(5, 0, 48, kRed));
    EXPECT_TRUE(columns(5, 48, 100, kBlue));
    second->setValue(50);
    scale->getParts(f, e, m);
    // The marker is one step wide and starts at the same cut-down position, from 48 to 52.
    EXPECT_EQ(m, FTypes::Rect(48, 0, 52, 10));
    render(scale);
    // The marker is drawn from the full picture, so on the canvas the red simply reaches 52.
    EXPECT_TRUE(columns(5, 0, 52, kRed));
    EXPECT_TRUE(columns(5, 52, 100, kBlue));
    // The wheel never moves a meter.
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 3);
    // The meter answers 1, so the wheel message counts as handled even though the value stays at
    // 50.
    EXPECT_EQ(scale->receiveMessage(&wheel), 1);
    EXPECT_EQ(v->getValue(), 50);
    // The second value going away leaves no marker behind.
    second->release();
    scale->getParts(f, e, m);
    EXPECT_TRUE(m.isEmpty());
    scale->release();
    v->release();
    full->release();
    empty->release();
}

TEST(BitmapScale, AVerticalScaleGrowsFromTheBottom)
{
    UDIBitmap* full = bandedBitmap(10, 60, {});
    auto* v = new UIntValue(0, 100);
    v->setValue(25);
    // Neither an empty picture nor a second value is given; the layout alone is tested and nothing
    // is drawn.
    UBitmapScale scale(FTypes::Rect(0, 0, 10, 60), v, UBitmapScale::kVertical, full, nullptr, FTypes::Point());
    FTypes::Rect f, e, m;
    scale.getParts(f, e, m);
    // A quarter of 60 rows is 15, and growing from the bottom puts the top edge at 60 - 15 = 45.
    EXPECT_EQ(f, FTypes::Rect(0, 45, 10, 60));
    v->release();
    full->release();
}

TEST_F(SliderFixture, DraggingAScaleWithShiftMovesATenth)
{
    auto* v = new UIntValue(0, 100);
    // The pictures may be null here because the scale is dragged but not drawn.
    UBitmapScale scale(FTypes::Rect(0, 0, 100, 10), v, UBitmapScale::kDraggable, nullptr, nullptr, FTypes::Point());
    EXPECT_TRUE(scale.isValueEditor());
    mouse.press(FTypes::Point(50, 5));
    mouse.then(FTypes::Point(90, 5), UInputState::kShift);
    std::vector<int32_t> seen;
    // Notes the value on each pass of the drag, so the step after the press and the one after the
    // move are seen apart.
    mouse.onPass = [&] { seen.push_back(v->getValue()); };
    scale.onMouseDown(FTypes::Point(50, 5));
    // The press sets 50 directly. The move of 40 pixels with Shift counts for a tenth, 4, and
    // gives 54 where a plain drag would reach 90.
    EXPECT_EQ(seen, (std::vector<int32_t> { 50, 54 }));
    v->release();
}

TEST_F(BitmapProbe, AKnobPointsWhereItsValueSays)
{
    auto* v = new UIntValue(0, 100);
    struct Case
    {
        int32_t value;
        FTypes::Point lit;
        FTypes::Point dark;
    };
    // The knob's centre is 20,20: the minimum points down to the left, the middle straight up and
    // the maximum down to the right. Each case also names a point that must stay black, so a knob
    // lit in all directions would fail.
    for (const Case& c : { Case { 0, FTypes::Point(13, 27), FTypes::Point(20, 10) },
                           Case { 50, FTypes::Point(20, 10), FTypes::Point(13, 27) },
                           Case { 100, FTypes::Point(27, 27), FTypes::Point(13, 27) } }) {
        // The pointer of the case before has to be gone, or its pixels would break the dark check.
        canvas->fill(UColor::fromRGB(0x000000));
        v->setValue(c.value);
        auto* knob = new UKnob(FTypes::Rect(0, 0, 40, 40), 0, v);
        render(knob);
        EXPECT_NE(at(c.lit.x, c.lit.y), 0xFF000000u) << c.value;
        EXPECT_EQ(at(c.dark.x, c.dark.y), 0xFF000000u) << c.value;
        knob->release();
    }
    v->release();
}

// ---- Up/down boxes ----

class UpDownTest : public SliderFixture
{
protected:
    UIntValue* makeValue(int32_t maximum, int32_t start)
    {
        auto* v = new UIntValue(0, maximum);
        // The start value goes in before the target is attached, so it cannot turn up among the
        // recorded values. The caller releases the value.
        v->setValue(start);
        v->setTarget(&target, 0);
        return v;
    }
    std::vector<uint32_t> since(uint32_t start) const
    {
        // Turns the recorded ticks into distances from the start of the press.
        std::vector<uint32_t> out;
        for (uint32_t t : target.times())
            out.push_back(t - start);
        return out;
    }
    SliderTarget target;
};

TEST_F(UpDownTest, HoldingAHalfStepsAtOnceThenAfter200AndEvery50)
{
    UIntValue* v = makeValue(100, 10);
    UUpDownBox box(FTypes::Rect(0, 0, 20, 40), UUpDownBox::kUpDown, v, nullptr);
    // The pointer is reported every 10 ms, fine enough to hit the repeat times exactly.
    mouse.tick = 10;
    mouse.press(FTypes::Point(10, 5));
    // Held for 320 ms, the box steps at 0, 200, 250 and 300; the next step would be due at 350,
    // after the release.
    mouse.hold(FTypes::Point(10, 5), 320);
    box.onMouseDown(FTypes::Point(10, 5));
    EXPECT_EQ(target.values(), (std::vector<int32_t> { 11, 12, 13, 14 }));
    // The fixture's clock stands at 10000 when the press begins.
    EXPECT_EQ(since(10000), (std::vector<uint32_t> { 0, 200, 250, 300 }));
    v->release();
}

TEST_F(UpDownTest, TheHalfUnderThePointerDecidesAndOutsideNothingSteps)
{
    UIntValue* v = makeValue(100, 10);
    UUpDownBox across(FTypes::Rect(0, 0, 40, 20), UUpDownBox::kLeftRight, v, nullptr);
    mouse.tick = 50;
    mouse.press(FTypes::Point(5, 10));
    across.onMouseDown(FTypes::Point(5, 10));
    // A press at x = 5 is in the left half of 40 pixels and steps down; x = 35 is in the right
    // half and steps up again.
    EXPECT_EQ(v->getValue(), 9);
    mouse.press(FTypes::Point(35, 10));
    across.onMouseDown(FTypes::Point(35, 10));
    EXPECT_EQ(v->getValue(), 10);
    // Up, then outside (a pause), then down.
    UUpDownBox stacked(FTypes::Rect(0, 0, 20, 40), UUpDownBox::kUpDown | UUpDownBox::kTransparent, v, nullptr);
    mouse.press(FTypes::Point(10, 5));
    mouse.hold(FTypes::Point(50, 5), 500);
    mouse.hold(FTypes::Point(10, 35), 50);
    stacked.onMouseDown(FTypes::Point(10, 5));
    // The upper half steps to 11 at once. The 500 ms outside would be time for several repeats but
    // add none, and the lower half then steps back to 10.
    EXPECT_EQ(v->getValue(), 10);
    v->release();
}

TEST_F(UpDownTest, AOneArrowBoxHoldsTheMaximumUntilTheRelease)
{
    UIntValue* v = makeValue(1, 0);
    UUpDownBox down(FTypes::Rect(0, 0, 20, 20), UUpDownBox::kDown, v, nullptr);
    mouse.tick = 100;
    mouse.press(FTypes::Point(10, 10));
    mouse.hold(FTypes::Point(10, 10), 1000);
    down.onMouseDown(FTypes::Point(10, 10));
    // Without kRepeat a full second of holding gives two notices, the maximum at the press and the
    // minimum at the release.
    EXPECT_EQ(target.values(), (std::vector<int32_t> { 1, 0 }));
    target.seen.clear();
    // With "repeat" it pulses once 300 ms have passed; the pointer is
    // reported every 100 ms and the button is up at 400.
    UUpDownBox pulsing(FTypes::Rect(0, 0, 20, 20), UUpDownBox::kDown | UUpDownBox::kRepeat, v, nullptr);
    // The clock has moved on during the first press, so the start is read afresh.
    const uint32_t start = platform::ui::backend().getTicks();
    mouse.press(FTypes::Point(10, 10));
    mouse.hold(FTypes::Point(10, 10), 300);
    pulsing.onMouseDown(FTypes::Point(10, 10));
    EXPECT_EQ(target.values(), (std::vector<int32_t> { 1, 0, 1, 0 }));
    // The press sends 1 at 0 ms, the pulse sends 0 and 1 together at 300, and the release sends
    // the last 0 at 400.
    EXPECT_EQ(since(start), (std::vector<uint32_t> { 0, 300, 300, 400 }));
    v->release();
}

TEST(UpDownBox, ArrowsAreCentredInTheirHalves)
{
    auto* v = new UIntValue(0, 10);
    UUpDownBox box(FTypes::Rect(0, 0, 20, 40), UUpDownBox::kUpDown, v, nullptr);
    FTypes::Rect a, b;
    box.getHalves(a, b);
    EXPECT_EQ(a, FTypes::Rect(0, 0, 20, 20));
    EXPECT_EQ(b, FTypes::Rect(0, 20, 20, 40));
    // A one-arrow flag added to kLeftRight does not turn the box into a one-arrow box.
    UUpDownBox across(FTypes::Rect(0, 0, 40, 20), UUpDownBox::kLeftRight | UUpDownBox::kUp, v, nullptr);
    EXPECT_TRUE(across.isTwoArrow());
    across.getHalves(a, b);
    EXPECT_EQ(b, FTypes::Rect(20, 0, 40, 20));
    v->release();
}

// ---- Bitmap scroll bar ----

// The collection of a vertical bar: arrows 16 wide with 16-pixel halves,
// track, thumb body and 4-pixel caps, and the horizontal six.
UBitmapCollection* scrollBarBitmaps()
{
    // A part is known by its place in the collection, so the order of these calls must stay. The
    // arrows' white upper half is the state at rest and the green one the other state. None of the
    // pictures is released here; the collection has to take them over.
    auto* c = new UBitmapCollection(bandedBitmap(16, 32, { { 16, kWhite }, { 16, kGreen } }));
    c->appendBitmap(bandedBitmap(16, 32, { { 16, kWhite }, { 16, kGreen } }));
    c->appendBitmap(bandedBitmap(16, 8, { { 8, kBlue } }));
    c->appendBitmap(bandedBitmap(16, 8, { { 8, kRed } }));
    c->appendBitmap(bandedBitmap(16, 4, { { 4, kRed } }));
    c->appendBitmap(bandedBitmap(16, 4, { { 4, kRed } }));
    // The horizontal pictures have just their sizes, with width and height exchanged, as the bar
    // under test is vertical.
    c->appendBitmap(bandedBitmap(32, 16, {}));
    c->appendBitmap(bandedBitmap(32, 16, {}));
    c->appendBitmap(bandedBitmap(8, 16, {}));
    c->appendBitmap(bandedBitmap(8, 16, {}));
    c->appendBitmap(bandedBitmap(4, 16, {}));
    c->appendBitmap(bandedBitmap(4, 16, {}));
    return c;
}

class BitmapScrollBarTest : public BitmapProbe
{
protected:
    void SetUp() override
    {
        BitmapProbe::SetUp();
        bitmaps = scrollBarBitmaps();
        scroll = new UScrollValue();
        scroll->setMax(100);
        scroll->setViewSize(50);
        // Attached after the range and view size are set, so a test starts with an empty record.
        scroll->setTarget(&target, 0);
        bar = new UBitmapScrollBar(FTypes::Rect(0, 0, 30, 100), bitmaps, UBitmapScrollBar::kVertical, scroll, true,
                                   2, 4);
    }
    void TearDown() override
    {
        // The bar goes first, as it uses both the scroll value and the bitmaps.
        bar->release();
        scroll->release();
        bitmaps->release();
        BitmapProbe::TearDown();
    }
    UBitmapCollection* bitmaps = nullptr;
    UScrollValue* scroll = nullptr;
    UBitmapScrollBar* bar = nullptr;
    SliderTarget target;
};

TEST_F(BitmapScrollBarTest, TheTrackLiesBetweenTheArrowsAndTheThumbShowsTheVisiblePart)
{
    // The bar was asked to be 30 wide but takes the 16 pixels of its pictures.
    EXPECT_EQ(bar->getFrame().getWidth(), 16);
    EXPECT_EQ(bar->getArrowSize(), 16);
    // Two arrows of 16 leave 100 - 32 = 68 pixels of track.
    EXPECT_EQ(bar->getTrackLength(), 68);
    const FTypes::Rect thumb = bar->layoutThumb();
    // The thumb's share is the view size over range plus view size: 68 * 50 / 150 = 22.67, cut to
    // 22.
    EXPECT_EQ(bar->getThumbLength(), 22);
    EXPECT_EQ(thumb, FTypes::Rect(0, 16, 16, 38));
    scroll->setValue(100);
    // At the maximum the thumb ends where the lower arrow begins, at 84, so it starts at 84 - 22 =
    // 62.
    EXPECT_EQ(bar->layoutThumb(), FTypes::Rect(0, 62, 16, 84));
    render(bar);
    EXPECT_EQ(at(8, 5), kWhite);  // the up arrow, not pressed
    EXPECT_EQ(at(8, 40), kBlue);  // track
    EXPECT_EQ(at(8, 70), kRed);   // thumb
    EXPECT_EQ(at(8, 95), kWhite); // the down arrow
    // Nothing to scroll: no thumb.
    scroll->setMax(0);
    // The layout has to run again before hasNoThumb can show the new range.
    bar->layoutThumb();
    EXPECT_TRUE(bar->hasNoThumb());
}

TEST_F(BitmapScrollBarTest, HoldingAnArrowStepsAtOnceAfter500AndThenEvery20)
{
    scroll->setMax(1000);
    scroll->setLineStep(3);
    // The change notice is delivered by hand, so the bar takes over the new range and line step
    // without a main loop step.
    bar->update(scroll, kChanged);
    EXPECT_EQ(bar->getLineStep(), 3);
    mouse.tick = 10;
    // Row 95 lies in the lower arrow, which covers rows 84 to 99.
    mouse.press(FTypes::Point(8, 95));
    mouse.hold(FTypes::Point(8, 95), 560);
    bar->onMouseDown(FTypes::Point(8, 95));
    EXPECT_EQ(target.values(), (std::vector<int32_t> { 3, 6, 9, 12, 15 }));
    std::vector<uint32_t> times;
    for (uint32_t t : target.times())
        times.push_back(t - 10000);
    // Five steps of 3 end at 15; the last falls exactly on the 560 ms of the hold.
    EXPECT_EQ(times, (std::vector<uint32_t> { 0, 500, 520, 540, 560 }));
    EXPECT_EQ(bar->getPressedPart(), 0);
}

TEST_F(BitmapScrollBarTest, APagePressFollowsThePointerOnceTheThumbArrives)
{
    scroll->setMax(100);
    scroll->setPageStep(10);
    bar->update(scroll, kChanged);
    mouse.tick = 10;
    // The thumb covers rows 16 to 37 at value 0, so a press at 60 is on the track below it and
    // pages forward.
    mouse.press(FTypes::Point(8, 60));
    mouse.hold(FTypes::Point(8, 60), 3000);
    bar->onMouseDown(FTypes::Point(8, 60));
    // The thumb's bottom passes 60 and the press turns into a drag there.
    const FTypes::Rect thumb = bar->layoutThumb();
    // The thumb travels 46 pixels for 100 units, so a page of 10 moves it about 4.6. After five
    // pages its bottom is at 61 and the pointer is on it.
    EXPECT_LE(thumb.top, 60);
    EXPECT_GE(thumb.bottom, 60);
    // Three seconds would be enough to page to the end, so a value below 100 shows that the paging
    // stopped.
    EXPECT_LT(scroll->getValue(), 100);
}

TEST_F(BitmapScrollBarTest, TheWheelMovesAPercentOnLongRangesAndStepsOnShortOnes)
{
    FMessage wheel("Wheel");
    wheel.setInt("Distance", -1);
    scroll->setMax(1000);
    bar->receiveMessage(&wheel);
    // One percent of 1000 is 10, and a negative distance raises the value.
    EXPECT_EQ(scroll->getValue(), 10);
    UInputState::setKeyModifiers(UInputState::kShift);
    bar->receiveMessage(&wheel);
    EXPECT_EQ(scroll->getValue(), 12);
    // The modifiers are set through a static call and outlast the message, so Shift must be
    // cleared before the next plain wheel step.
    UInputState::setKeyModifiers(0);
    scroll->setMax(100);
    scroll->setValue(50);
    bar->receiveMessage(&wheel);
    EXPECT_EQ(scroll->getValue(), 51);
    scroll->setMode(UValue::kModeTwoState);
    bar->receiveMessage(&wheel);
    // In two-state mode the wheel leaves the value where it was.
    EXPECT_EQ(scroll->getValue(), 51);
}

} // namespace
