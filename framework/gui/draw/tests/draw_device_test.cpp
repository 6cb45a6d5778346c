/*
 * Checks the drawing devices, from collected line segments to the pixels that end up in memory.
 * ULineBatch gathers and merges segments and passes them to its device when it is full or flushed.
 * UOffscreen draws into a bitmap it holds a reference to, and UScreen draws on a canvas lent by
 * the caller, whose clip must be back in place once the screen is released. Both carry pen, brush,
 * clip and shadow, and the tests change these and then read pixels or attributes back. Bitmaps and
 * devices made with new are reference counted, so the order of the release calls matters.
 */
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/ushadow.h"
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps what reaches drawLines and setPen; draws nothing itself.
class DeviceRecorder : public UPhysicalDrawDevice
{
public:
    // Count is the number of integers, four per segment. The values are copied, since the batch
    // empties itself after drawing.
    void drawLines(const int32_t* values, int32_t count) override
    {
        calls.emplace_back(values, values + count);
    }
    // Has to pass the pen on to the base class, or getPen() would not show what the batch has set.
    void setPen(const UPen& p) override
    {
        UPhysicalDrawDevice::setPen(p);
        pensSet++;
    }
    std::vector<std::vector<int32_t>> calls;
    int32_t pensSet = 0;
};

// Counts the change notices, message 1, of the object it is attached to. It must be removed from
// that object before it goes out of scope.
class DeviceChangeCounter : public CmObject
{
public:
    void update(CmObject* /*sender*/, int32_t message) override
    {
        if (message == 1)
            count++;
    }
    int32_t count = 0;
};

TEST(LineBatch, MergesTouchingSegmentsAndDrawsOnceWhenFull)
{
    DeviceRecorder device;
    {
        // Room for three segments, thus 12 values. The inner block ends the batch before the last
        // check, so anything drawn by its destructor would show there.
        ULineBatch batch(&device, 3);
        batch.addLine(5, 0, 5, 10);
        // Begins where the first segment ends, so it only moves that end from 10 to 20.
        batch.addLine(5, 10, 5, 20);
        // Given from bottom to top, and stored as 25 to 30. The gap after 20 keeps it from being
        // merged.
        batch.addLine(5, 30, 5, 25);
        EXPECT_TRUE(device.calls.empty());
        ASSERT_EQ(batch.getCount(), 8);
        EXPECT_EQ(std::vector<int32_t>(batch.getValues(), batch.getValues() + 8),
                  (std::vector<int32_t> { 5, 0, 5, 20, 5, 25, 5, 30 }));
        // The third segment fills the batch, which draws at once, without flush(), and is empty
        // again.
        batch.addLine(0, 40, 9, 41);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0],
                  (std::vector<int32_t> { 5, 0, 5, 20, 5, 25, 5, 30, 0, 40, 9, 41 }));
        EXPECT_EQ(batch.getCount(), 0);
    }
    // Nothing left, nothing more drawn.
    EXPECT_EQ(device.calls.size(), 1u);
}

TEST(LineBatch, MergeRules)
{
    // Two segments go in one after the other; held is what the batch must contain afterwards, four
    // values per segment.
    struct Case
    {
        std::vector<int32_t> first, second, held;
    };
    const Case cases[] = {
        // The new segment starts inside the last: the end grows.
        { { 5, 0, 5, 10 }, { 5, 4, 5, 30 }, { 5, 0, 5, 30 } },
        // It ends inside the last: the start moves up.
        { { 5, 10, 5, 20 }, { 5, 2, 5, 12 }, { 5, 2, 5, 20 } },
        // Enclosing on both sides is appended, not merged.
        { { 5, 10, 5, 20 }, { 5, 0, 5, 30 }, { 5, 10, 5, 20, 5, 0, 5, 30 } },
        // Horizontal, given right to left, ordered first.
        { { 0, 3, 10, 3 }, { 15, 3, 10, 3 }, { 0, 3, 15, 3 } },
        // Another column is another segment.
        { { 5, 0, 5, 10 }, { 6, 0, 6, 10 }, { 5, 0, 5, 10, 6, 0, 6, 10 } },
        // Sloped segments never merge.
        { { 0, 0, 4, 4 }, { 4, 4, 8, 8 }, { 0, 0, 4, 4, 4, 4, 8, 8 } },
    };
    for (const Case& c : cases) {
        DeviceRecorder device;
        // Large enough not to fill up, so the values stay in the batch where they can be read.
        ULineBatch batch(&device, 10);
        batch.addLine(c.first[0], c.first[1], c.first[2], c.first[3]);
        batch.addLine(c.second[0], c.second[1], c.second[2], c.second[3]);
        EXPECT_EQ(std::vector<int32_t>(batch.getValues(), batch.getValues() + batch.getCount()), c.held)
            << c.second[0] << "," << c.second[1];
    }
}

TEST(LineBatch, DrawsWithTheDevicePenAntialiasedOnFlush)
{
    DeviceRecorder device;
    UPen pen(UColor::fromRGB(0x00FF00));
    pen.width = 3;
    device.setPen(pen);
    // Clears the count from the call above, so that what follows counts the batch's own doing.
    device.pensSet = 0;
    ULineBatch batch(&device, 4);
    UPen other(UColor::fromRGB(0x0000FF));
    other.width = 2;
    other.antialias = false;
    batch.setPen(other);
    batch.addLine(0, 0, 0, 5);
    batch.flush();
    ASSERT_EQ(device.calls.size(), 1u);
    // One call covers both batch.setPen() and flush(); the device keeps the batch's pen
    // afterwards, with antialiasing turned on although the pen had it off.
    EXPECT_EQ(device.pensSet, 1);
    EXPECT_EQ(device.getPen().width, 2);
    EXPECT_TRUE(device.getPen().color.isEqual(UColor::fromRGB(0x0000FF)));
    EXPECT_TRUE(device.getPen().antialias);
    batch.flush();
    EXPECT_EQ(device.calls.size(), 1u);
}

TEST(Offscreen, DrawsIntoTheBitmapsOwnRowsAndMarksItChanged)
{
    auto* bitmap = new UDIBitmap(UPoint(100, 50), 32);
    DeviceChangeCounter counter;
    bitmap->addDependent(&counter);
    auto* offscreen = new UOffscreen(bitmap);
    EXPECT_TRUE(offscreen->isUsable());
    EXPECT_EQ(offscreen->getRect(), FTypes::Rect(0, 0, 100, 50));
    EXPECT_EQ(offscreen->getLineClampMin(), -5);
    EXPECT_EQ(offscreen->getLineClampMax(), 110);
    offscreen->setBrush(UBrush(UColor::fromRGB(0x123456)));
    offscreen->fillRect(FTypes::Rect(0, 0, 10, 10));
    // Released before the count and the pixels are read, so that the drawing is finished and the
    // bitmap has been told.
    offscreen->release();
    EXPECT_EQ(counter.count, 1);
    // The right and bottom edges are outside the rectangle: column 9 is painted, column 10 is not.
    for (int32_t y = 0; y < 50; y++)
        for (int32_t x = 0; x < 100; x++)
            ASSERT_EQ(bitmap->getPixel(x, y), x < 10 && y < 10 ? 0xFF123456u : 0u) << x << ", " << y;
    bitmap->removeDependent(&counter);
    bitmap->release();
}

TEST(Offscreen, OutlivesItsMakersReferenceToTheBitmap)
{
    auto* bitmap = new UDIBitmap(UPoint(4, 4), 32);
    auto* offscreen = new UOffscreen(bitmap);
    // From here on the offscreen's reference alone keeps the bitmap alive, so the pixel must be
    // read before the offscreen is released.
    bitmap->release();
    offscreen->setBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
    offscreen->fillRect(FTypes::Rect(0, 0, 4, 4));
    EXPECT_EQ(bitmap->getPixel(3, 3), 0xFFFFFFFFu);
    offscreen->release();
}

TEST(Offscreen, ABitmapTheCanvasCannotTakeGivesAnOffscreenThatDrawsNothing)
{
    auto* bitmap = new UDIBitmap;
    // Eight bits is a depth the canvas does not take; the offscreen is still made, but is not
    // usable.
    ASSERT_TRUE(bitmap->setDepth(8));
    auto* offscreen = new UOffscreen(bitmap);
    EXPECT_FALSE(offscreen->isUsable());
    offscreen->fillRect(FTypes::Rect(0, 0, 1, 1));
    EXPECT_FALSE(offscreen->copyToScreen(nullptr, FTypes::Rect(), false));
    // Copying onto itself counts as done even here, while a null target fails.
    EXPECT_TRUE(offscreen->copyToScreen(offscreen, FTypes::Rect(), false));
    offscreen->release();
    bitmap->release();
}

TEST(PhysicalDevice, AttributesFollowTheirRules)
{
    auto* bitmap = new UDIBitmap(UPoint(4, 4), 32);
    UOffscreen device(bitmap);
    UPen pen(UColor::fromRGB(0x00FF00));
    pen.width = 4;
    pen.style = 3;
    pen.mode = 2;
    pen.alpha = 0.25f;
    device.setPen(pen);
    // Setting the colour alone puts width, mode and style back to their plain values but keeps the
    // alpha.
    device.setPenColor(12);
    EXPECT_EQ(device.getPen().width, 1);
    EXPECT_EQ(device.getPen().mode, 0);
    EXPECT_EQ(device.getPen().style, 0);
    EXPECT_EQ(device.getPen().alpha, 0.25f);
    EXPECT_TRUE(device.getPen().color.isEqual(UColor(12)));

    auto* pattern = new UDIBitmap(UPoint(1, 1), 32);
    UBrush brush(pattern);
    brush.alpha = 0.5f;
    brush.pattern = 7;
    device.setBrush(brush);
    // Follows the same idea as the pen: the pattern bitmap goes and the pattern becomes 1, but the
    // alpha stays.
    device.setBrushColor(3);
    EXPECT_EQ(device.getBrush().getPatternBitmap(), nullptr);
    EXPECT_EQ(device.getBrush().pattern, 1);
    EXPECT_EQ(device.getBrush().alpha, 0.5f);

    // invertRect draws nothing and leaves the brush as it was.
    device.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
    device.invertRect(FTypes::Rect(0, 0, 4, 4));
    EXPECT_EQ(device.getBrush().mode, 0);
    EXPECT_TRUE(device.getBrush().color.isEqual(UColor::fromRGB(0xFF0000)));
    EXPECT_EQ(bitmap->getPixel(1, 1), 0u);

    // The device keeps a copy of the shadow.
    {
        UShadow shadow(FTypes::Point(2, 2));
        // The shadow ends with this block, so a device that kept the pointer would read a dead
        // object below.
        device.setShadow(&shadow);
    }
    ASSERT_NE(device.getShadow(), nullptr);
    EXPECT_EQ(device.getShadow()->getOffset().x, 2);
    device.setShadow(nullptr);
    EXPECT_EQ(device.getShadow(), nullptr);

    device.setClipRect(FTypes::Rect(1, 1, 3, 3));
    device.resetAttributes();
    FTypes::Rect clip;
    device.getClipRect(clip);
    // The clip after a reset is wide enough to hold back nothing on a small bitmap. The brush is
    // white again and the pen black.
    EXPECT_EQ(clip, FTypes::Rect(-30000, -30000, 30000, 30000));
    EXPECT_TRUE(device.getBrush().color.isEqual(UColor(1)));
    EXPECT_TRUE(device.getPen().color.isEqual(UColor(0)));
    pattern->release();
    // The device on the stack ends after this line, so it needs its own reference to the bitmap
    // until then.
    bitmap->release();
}

TEST(PhysicalDevice, AChangeOfClipResetsTheRecordAndClipsTheCanvas)
{
    auto* bitmap = new UDIBitmap(UPoint(8, 8), 32);
    UOffscreen device(bitmap);
    device.setBrush(UBrush(UColor::fromRGB(0x0000FF)));
    device.fillRect(FTypes::Rect(0, 0, 8, 8));
    UDrawState* state = device.getState();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->fillColor.isEqual(UColor::fromRGB(0x0000FF)));
    device.setClipRect(FTypes::Rect(2, 2, 4, 4));
    device.setBrush(UBrush(UColor::fromRGB(0xFF0000)));
    // The fill covers the whole bitmap, but the clip lets through x and y of 2 and 3 only. Pixel
    // (4, 4) lies just outside and keeps the earlier blue.
    device.fillRect(FTypes::Rect(0, 0, 8, 8));
    EXPECT_EQ(state->clip, FTypes::Rect(2, 2, 4, 4));
    EXPECT_EQ(bitmap->getPixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(bitmap->getPixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(bitmap->getPixel(1, 3), 0xFF0000FFu);
    bitmap->release();
}

TEST(Screen, DrawsOnAHandedSurfaceAndGivesItBackAsItWas)
{
    // Four rows of 64 bytes; ten pixels use 40 of them and the rest of each row is padding.
    std::vector<uint8_t> memory(size_t(64) * 4);
    auto canvas = platform::gfx::Canvas::create(memory.data(), 10, 4, 64);
    ASSERT_NE(canvas, nullptr);
    // Narrower than the clip the screen sets later, so a screen that replaced it instead of
    // intersecting would paint pixel (5, 1).
    canvas->clipRect(0, 0, 2, 4);
    UDrawState windowState;
    {
        auto* screen = new UScreen(nullptr, canvas.get(), &windowState);
        screen->setBrush(UBrush(UColor::fromRGB(0x00FF00)));
        screen->setClipRect(FTypes::Rect(0, 0, 10, 4));
        screen->fillRect(FTypes::Rect(0, 0, 10, 4));
        screen->release();
    }
    // The memory is read directly, so pending drawing has to be written out first.
    canvas->flush();
    auto word = [&memory](int32_t x, int32_t y) { return *reinterpret_cast<uint32_t*>(&memory[y * 64 + x * 4]); };
    // The surface's own clip stays in force under the screen's.
    EXPECT_EQ(word(1, 1), 0xFF00FF00u);
    EXPECT_EQ(word(5, 1), 0u);
    // After the screen the canvas has its own clip again.
    canvas->setColor(1, 0, 0, 1);
    // Paint fills whatever the clip allows, so a pixel (5, 1) that is still 0 proves the
    // two-column clip is back.
    canvas->paint();
    canvas->flush();
    EXPECT_EQ(word(1, 1), 0xFFFF0000u);
    EXPECT_EQ(word(5, 1), 0u);

    // Without a canvas there is no context, and drawing must simply do nothing.
    auto* blind = new UScreen(nullptr);
    blind->fillRect(FTypes::Rect(0, 0, 10, 4));
    EXPECT_EQ(blind->getContext(), nullptr);
    blind->release();
}

} // namespace
