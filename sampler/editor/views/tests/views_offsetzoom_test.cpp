/*
 * Checks a bar whose thumb shows an offset by its place and a zoom by its width, with a handle in
 * the thumb's middle that changes the zoom. The tests set values directly or script presses, drags
 * and wheel turns, then compare the rectangles, the values and the listener's notices. Script
 * coordinates count from the bar's own corner, while the thumb and handle rectangles and the wheel
 * point are in frame coordinates. The last two tests render the plain bar and the one drawn from
 * skin images.
 */
#include "views_test_support.h"

#include "sampler/editor/views/offsetzoomcontrol.h"

namespace viewstest {

namespace {

class OffsetZoom : public ViewsFixture
{
protected:
    // A 400-pixel bar at the left edge of the frame.
    COffsetZoomControl* makeBar()
    {
        return add(new COffsetZoomControl(URect(0, 100, 400, 120), &listener, 0, nullptr, nullptr, 2048));
    }
};

} // namespace

// On this bar the thumb is 320 - 200 * zoom pixels wide and starts at offset * (400 - width). Zoom
// 0.5 and offset 0.5 give a width of 220 and a left edge of 0.5 * 180 = 90. The 60-pixel handle is
// centred: (220 - 60) / 2 = 80.
TEST_F(OffsetZoom, ThumbAndHandleFollowZoomAndOffset)
{
    COffsetZoomControl* bar = makeBar();
    EXPECT_EQ(bar->getZoom(), 0.5f);
    CRect thumb = bar->getThumbRect();
    CRect handle = bar->getHandleRect();
    EXPECT_EQ(thumb.left, 0);
    EXPECT_EQ(thumb.right, 220);
    EXPECT_EQ(handle.left, 80);
    EXPECT_EQ(handle.right, 140);
    EXPECT_EQ(thumb.top, 100);

    struct Case
    {
        float zoom, offset;
        int32_t left, right;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 0, 120 },   // the narrowest thumb
        { 0.0f, 0.0f, 0, 320 },   // 0.8 of the width
        { 0.0f, 1.0f, 80, 400 },  // ends at the right edge
        { 0.5f, 0.5f, 90, 310 },
    };
    for (const Case& c : cases) {
        bar->updateZoom(c.zoom);
        bar->setValue(c.offset);
        thumb = bar->getThumbRect();
        EXPECT_EQ(thumb.left, c.left) << c.zoom << " " << c.offset;
        EXPECT_EQ(thumb.right, c.right) << c.zoom << " " << c.offset;
    }
    EXPECT_TRUE(listener.notices.empty()) << "updateZoom tells nobody";
}

TEST_F(OffsetZoom, AClickBesideTheThumbSetsTheOffsetAtOnce)
{
    COffsetZoomControl* bar = makeBar();
    bar->setValue(1.0f); // thumb over 180..400
    script(bar, "down 100 10\nup 100 10");
    // The offset is the click's place along the bar, 100 / 400, not a distance from the thumb.
    EXPECT_FLOAT_EQ(bar->getOffset(), 0.25f);
    ASSERT_FALSE(listener.notices.empty());
    EXPECT_EQ(listener.notices[0].control, bar);
}

// The direction of a move counts and its length does not: a move up takes off 0.03, a move down
// adds 0.03, be it 40, 10 or 5 pixels. The press at 110 hits the handle, which spans 80 to 140 at
// zoom 0.5. That is why updateZoom restores 0.5 before each further drag.
TEST_F(OffsetZoom, AHandleDragChangesTheZoomByOneStepPerPass)
{
    COffsetZoomControl* bar = makeBar();
    script(bar, "down 110 10\nmove 110 -30\nup 110 -30");
    EXPECT_NEAR(bar->getZoom(), 0.47f, 1e-6f) << "40 pixels up in one pass: one step";
    EXPECT_EQ(listener.notices.size(), 1u);

    bar->updateZoom(0.5f);
    script(bar, "down 110 10 1 Shift\nmove 110 -30 Shift\nup 110 -30 1 Shift");
    EXPECT_NEAR(bar->getZoom(), 0.497f, 1e-6f) << "with Shift a tenth of a step";

    bar->updateZoom(0.5f);
    script(bar, "down 110 10\nmove 110 20\nmove 110 25\nup 110 25");
    EXPECT_NEAR(bar->getZoom(), 0.56f, 1e-6f) << "two passes down";
}

TEST_F(OffsetZoom, DraggingTheThumbScrollsAndAFullWidthThumbStays)
{
    COffsetZoomControl* bar = makeBar();
    // Grabbed at 20 of a 220-pixel thumb: 180 pixels of travel.
    script(bar, "down 20 10\nmove 110 10\nup 110 10");
    // 90 pixels moved over 180 of travel. The press at 20 lies left of the handle, so it grabs the
    // thumb and leaves the zoom alone.
    EXPECT_FLOAT_EQ(bar->getOffset(), 0.5f);
    script(bar, "down 110 10\nmove 900 10\nup 900 10");
    EXPECT_FLOAT_EQ(bar->getOffset(), 1.0f) << "limited to 1";

    // A bar too narrow for the thumb: the thumb is as wide as the bar.
    auto* narrow = add(new COffsetZoomControl(URect(0, 150, 100, 170), &listener, 0, nullptr, nullptr, 2048));
    narrow->updateZoom(1.0f);
    ASSERT_GE(narrow->getThumbRect().getWidth(), 100);
    // Thumb and bar are equally wide, so there is no travel to divide by and the offset must stay
    // 0.
    script(narrow, "down 10 10\nmove 60 10\nup 60 10");
    EXPECT_EQ(narrow->getOffset(), 0.0f);
}

// Wheel distances of 3.0 and -0.5 both move the zoom by 0.03, up and then down.
TEST_F(OffsetZoom, WheelStepsByTheSignAndSetOffsetAlwaysTells)
{
    COffsetZoomControl* bar = makeBar();
    CDrawContext context(bar);
    EXPECT_TRUE(bar->onWheel(&context, UPoint(10, 110), 3.0f));
    EXPECT_NEAR(bar->getZoom(), 0.53f, 1e-6f);
    EXPECT_TRUE(bar->onWheel(&context, UPoint(10, 110), -0.5f));
    EXPECT_NEAR(bar->getZoom(), 0.50f, 1e-6f);
    EXPECT_EQ(listener.notices.size(), 2u);

    // Clears the mark left by the wheel turns, so the next check sees the effect of setOffset
    // alone.
    bar->setDirty(false);
    bar->setOffset(bar->getOffset(), nullptr);
    EXPECT_FALSE(bar->isDirty()) << "the same offset is no change";
    EXPECT_EQ(listener.notices.size(), 3u) << "but the listener hears of it";
    bar->setZoom(0.9f, nullptr);
    EXPECT_TRUE(bar->isDirty());
}

TEST_F(OffsetZoom, TheBarMatchesItsGoldenPicture)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    COffsetZoomControl* bar = makeBar();
    bar->setColors(CColor { 60, 90, 120, 255 }, CColor { 200, 160, 40, 255 });
    bar->setValue(0.3f);
    expectGolden(bar, "offsetzoom.png", 40);
    // Thumb and handle fills.
    const std::vector<uint32_t> px = pixelsOf(bar);
    const CRect thumb = bar->getThumbRect();
    // At offset 0.3 the thumb starts at 54, so the pixel read is at 62, left of the handle at 134.
    // The mask drops the top byte, and 60, 90, 120 is 3C5A78 in hex.
    EXPECT_EQ(px[size_t(10 * 400 + thumb.left + 8)] & 0xFFFFFF, 0x3C5A78u);
}

} // namespace viewstest

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/uskinbitmap.h"

namespace viewstest {

namespace {

// A solid image of a colour.
UBitmap* solidImage(int32_t w, int32_t h, uint32_t rgb)
{
    auto* image = new UDIBitmap(UPoint(w, h), 32);
    UOffscreen device(image);
    device.setBrush(UBrush(UColor::fromRGB(rgb)));
    device.fillRect(FTypes::Rect(0, 0, w, h));
    return image;
}

} // namespace

// The first bar gets an empty collection and must still draw; the second gets twelve solid images,
// one colour for each part that is checked. Both collections are released before the first
// rendering, so the bars rely on references of their own.
TEST_F(OffsetZoom, TheBitmapBarDrawsTheSkinImagesAndSkipsMissingOnes)
{
    auto* none = new UBitmapCollection();
    auto* plain = add(new CBitmapOffsetZoomControl(URect(0, 100, 400, 120), &listener, 0, none));
    none->release();
    plain->setColors(colorGrey, CColor { 200, 160, 40, 255 });
    std::vector<uint32_t> px = pixelsOf(plain);
    EXPECT_EQ(px[size_t(10 * 400 + 395)] & 0xFFFFFF, 0x000000u) << "no track image: black";
    const CRect handle = plain->getHandleRect();
    EXPECT_EQ(px[size_t(3 * 400 + handle.left + 3)] & 0xFFFFFF, 0xC8A028u) << "the handle's fill";

    auto* images = new UBitmapCollection();
    // Entry 8 is the track, 9 the thumb's middle, 10 its left end and 11 its right end. The ends
    // are 6 pixels wide, so with the thumb at 90 to 310 they cover 90 to 96 and 304 to 310, and
    // the samples at 92 and 307 fall inside them.
    const uint32_t colours[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0x204060, 0x608020, 0xA02020, 0x2020A0 };
    for (int32_t i = 0; i < 12; ++i)
        images->appendBitmap(solidImage(i >= 10 ? 6 : 16, 20, colours[i]));
    auto* skinned = add(new CBitmapOffsetZoomControl(URect(0, 150, 400, 170), &listener, 0, images));
    images->release();
    skinned->setValue(0.5f); // thumb 90..310
    px = pixelsOf(skinned);
    auto at = [&](int32_t x) { return px[size_t(10 * 400 + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(5), 0x204060u) << "track";
    EXPECT_EQ(at(395), 0x204060u) << "track tiled to the end";
    EXPECT_EQ(at(92), 0xA02020u) << "thumb's left end";
    EXPECT_EQ(at(307), 0x2020A0u) << "thumb's right end";
    // The sample at 120 lies between the left end and the handle, which starts at 90 + 80 = 170.
    EXPECT_EQ(at(120), 0x608020u) << "thumb's middle";
}

} // namespace viewstest
