/*
 * Checks the canvas by drawing into small zeroed buffers and comparing single pixel words
 * afterwards. A fixture ties a padded buffer to a canvas over it and flushes before each read.
 * Expected colours are premultiplied 0xAARRGGBB words, and half-transparent results mostly get a
 * tolerance of 1 for rounding.
 */
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::gfx::Canvas;

// A zeroed 64-byte-padded buffer and a canvas over it.
struct CanvasFixtureBuffer
{
    // Members are initialised in the order of their declaration, not of this list. The stride must
    // exist before the buffer is sized, and the buffer before the canvas wraps it.
    CanvasFixtureBuffer(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , stride(platform::gfx::paddedStride(w))
        , bytes(size_t(stride) * h, 0)
        , canvas(Canvas::create(bytes.data(), w, h, stride))
    {
    }
    uint32_t at(int32_t x, int32_t y)
    {
        // The caller passes coordinates inside the buffer; nothing here checks them.
        canvas->flush();
        return reinterpret_cast<const uint32_t*>(bytes.data() + size_t(y) * stride)[x];
    }
    int32_t width, height, stride;
    std::vector<uint8_t> bytes;
    // Declared last so that it is destroyed first: the canvas still flushes into the bytes when it
    // goes.
    std::unique_ptr<Canvas> canvas;
};

TEST(GfxCanvas, StrideIsRoundedUpToWholeCacheLines)
{
    // 10 pixels take 40 bytes and 16 take exactly 64, so both fit one line; the 17th pixel starts
    // a second.
    EXPECT_EQ(platform::gfx::paddedStride(10), 64);
    EXPECT_EQ(platform::gfx::paddedStride(16), 64);
    EXPECT_EQ(platform::gfx::paddedStride(17), 128);
    EXPECT_EQ(platform::gfx::paddedStride(0), 0);
}

TEST(GfxCanvas, RefusesBuffersItCannotDrawInto)
{
    std::vector<uint8_t> bytes(1024);
    EXPECT_EQ(Canvas::create(nullptr, 4, 4, 64), nullptr);
    EXPECT_EQ(Canvas::create(bytes.data(), 0, 4, 64), nullptr);
    EXPECT_EQ(Canvas::create(bytes.data(), 4, -1, 64), nullptr);
    EXPECT_EQ(Canvas::create(bytes.data(), 20, 4, 64), nullptr); // row longer than the stride
    EXPECT_EQ(Canvas::create(bytes.data(), 4, 4, 62), nullptr);  // stride not whole words
    // 16 rows of 64 bytes use the 1024 bytes exactly, and the row fills its stride with no
    // padding.
    EXPECT_NE(Canvas::create(bytes.data(), 16, 16, 64), nullptr);
}

TEST(GfxCanvas, FillWritesPremultipliedWordsIntoTheCallersMemoryOnly)
{
    CanvasFixtureBuffer b(20, 4);
    b.canvas->setColor(1, 0, 0, 1);
    b.canvas->rectangle(0, 0, 10, 2);
    b.canvas->fill();
    // The rectangle covers columns 0 to 9 and rows 0 to 1, so these are its first and last pixels,
    // followed by the nearest ones outside.
    EXPECT_EQ(b.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.at(9, 1), 0xFFFF0000u);
    EXPECT_EQ(b.at(10, 0), 0u);
    EXPECT_EQ(b.at(0, 2), 0u);
    // Padding between row end and stride stays untouched.
    for (int32_t i = 80; i < 128; i++)
        EXPECT_EQ(b.bytes[size_t(i)], 0);

    b.canvas->setColor(0, 0, 1, 0.5);
    // With the source operator the pixel takes the colour's own alpha and is not blended. Half of
    // 255 may round either way, hence the tolerance.
    b.canvas->setOperator(platform::gfx::Operator::source);
    b.canvas->rectangle(0, 3, 1, 1);
    b.canvas->fill();
    uint32_t p = b.at(0, 3);
    EXPECT_NEAR(int(p >> 24), 128, 1);
    EXPECT_NEAR(int(p & 0xFF), 128, 1); // blue premultiplied by alpha
}

TEST(GfxCanvas, HalfPixelOffsetStrokeCoversExactlyOneRow)
{
    CanvasFixtureBuffer b(10, 5);
    b.canvas->setColor(0, 0, 0, 1);
    b.canvas->setLineWidth(1);
    // A line of width 1 centred on 2.5 spans 2 to 3, which is row 2 exactly. Centred on 2 it would
    // half cover rows 1 and 2.
    b.canvas->moveTo(0, 2.5);
    b.canvas->lineTo(10, 2.5);
    b.canvas->stroke();
    for (int32_t x = 0; x < 10; x++) {
        EXPECT_EQ(b.at(x, 1), 0u);
        EXPECT_EQ(b.at(x, 2), 0xFF000000u);
        EXPECT_EQ(b.at(x, 3), 0u);
    }
    // A stroke without keepPath consumes the path, so no current point remains.
    EXPECT_FALSE(b.canvas->hasCurrentPoint());
}

TEST(GfxCanvas, ClipLimitsDrawingAndRestorePopsIt)
{
    CanvasFixtureBuffer b(10, 10);
    b.canvas->save();
    // The clip spans 2 to 5, so pixel 4 is the last one inside and pixel 5 is already out.
    b.canvas->clipRect(2, 2, 3, 3);
    double x1, y1, x2, y2;
    b.canvas->getClipExtents(x1, y1, x2, y2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y2, 5);
    b.canvas->setColor(0, 1, 0, 1);
    b.canvas->paint();
    EXPECT_EQ(b.at(1, 1), 0u);
    EXPECT_EQ(b.at(2, 2), 0xFF00FF00u);
    EXPECT_EQ(b.at(5, 5), 0u);
    b.canvas->restore();
    b.canvas->setColor(0, 0, 1, 1);
    // The paint reaches the far corner only if restore has brought back the unclipped state.
    b.canvas->paint();
    EXPECT_EQ(b.at(9, 9), 0xFF0000FFu);

    // An empty clip is a valid state with extents of zero width, and resetClip has to undo it
    // without a matching save.
    b.canvas->clipRect(0, 0, 0, 0);
    b.canvas->getClipExtents(x1, y1, x2, y2);
    EXPECT_EQ(x2 - x1, 0);
    b.canvas->resetClip();
    b.canvas->getClipExtents(x1, y1, x2, y2);
    EXPECT_EQ(x2, 10);
}

TEST(GfxCanvas, DrawImageCopiesAndScalesASourceRectangle)
{
    // A 2 x 2 source: red, green / blue, white.
    int32_t stride = platform::gfx::paddedStride(2);
    std::vector<uint8_t> src(size_t(stride) * 2, 0);
    auto* r0 = reinterpret_cast<uint32_t*>(src.data());
    auto* r1 = reinterpret_cast<uint32_t*>(src.data() + stride);
    r0[0] = 0xFFFF0000;
    r0[1] = 0xFF00FF00;
    r1[0] = 0xFF0000FF;
    r1[1] = 0xFFFFFFFF;

    CanvasFixtureBuffer b(8, 8);
    // Equal source and destination sizes with nearest filtering must give an exact copy.
    ASSERT_TRUE(b.canvas->drawImage(src.data(), 2, 2, stride, 0, 0, 2, 2, 0, 0, 2, 2, 1, false));
    EXPECT_EQ(b.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.at(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(b.at(2, 0), 0u);

    // Only the green pixel, blown up to 4 x 4 at (4, 4); nothing else bleeds in.
    ASSERT_TRUE(b.canvas->drawImage(src.data(), 2, 2, stride, 1, 0, 1, 1, 4, 4, 4, 4, 1, true));
    // Smooth scaling would mix in the red, blue and white neighbours if the source rectangle did
    // not cut them off.
    EXPECT_EQ(b.at(4, 4), 0xFF00FF00u);
    EXPECT_EQ(b.at(7, 7), 0xFF00FF00u);
    EXPECT_EQ(b.at(3, 3), 0u);

    // Half opacity blends.
    CanvasFixtureBuffer c(2, 2);
    ASSERT_TRUE(c.canvas->drawImage(src.data(), 2, 2, stride, 0, 0, 1, 1, 0, 0, 1, 1, 0.5, false));
    // Opaque red at half strength over a transparent pixel leaves an alpha of about 128.
    EXPECT_NEAR(int(c.at(0, 0) >> 24), 128, 1);

    // A null buffer and a source rectangle of zero width are both refused.
    EXPECT_FALSE(b.canvas->drawImage(nullptr, 2, 2, stride, 0, 0, 1, 1, 0, 0, 1, 1, 1, false));
    EXPECT_FALSE(b.canvas->drawImage(src.data(), 2, 2, stride, 0, 0, 0, 1, 0, 0, 1, 1, 1, false));
}

TEST(GfxCanvas, MaskImagePaintsTheColourThroughTheAlphaAndBlurSpreadsIt)
{
    int32_t stride = platform::gfx::paddedStride(5);
    std::vector<uint8_t> shape(size_t(stride) * 5, 0);
    // One opaque pixel in the middle of the 5 x 5 shape, at column 2 of row 2.
    reinterpret_cast<uint32_t*>(shape.data() + 2 * stride)[2] = 0xFF000000;

    CanvasFixtureBuffer sharp(5, 5);
    sharp.canvas->setColor(0, 0, 0, 1);
    ASSERT_TRUE(sharp.canvas->maskImage(shape.data(), 5, 5, stride, 0, 0, 0));
    EXPECT_EQ(sharp.at(2, 2), 0xFF000000u);
    EXPECT_EQ(sharp.at(1, 2), 0u);

    CanvasFixtureBuffer soft(5, 5);
    soft.canvas->setColor(0, 0, 0, 1);
    ASSERT_TRUE(soft.canvas->maskImage(shape.data(), 5, 5, stride, 0, 0, 1));
    // Radius 1 spreads the single 255 over 3 x 3 pixels at 255 / 3 / 3 = 28 each. The neighbour
    // gains alpha, the centre loses it, and the corner two steps away stays empty.
    EXPECT_GT(soft.at(1, 2) >> 24, 0u);
    EXPECT_LT(soft.at(2, 2) >> 24, 255u);
    EXPECT_EQ(soft.at(0, 0), 0u);
}

TEST(GfxCanvas, EllipseFillsInsideItsRectangleOnly)
{
    CanvasFixtureBuffer b(10, 10);
    b.canvas->setColor(0, 0, 0, 1);
    b.canvas->ellipse(0, 0, 10, 10);
    b.canvas->fill();
    EXPECT_EQ(b.at(5, 5), 0xFF000000u);
    // Even the inner corner of pixel (0, 0), at (1, 1), is 5.66 from the centre (5, 5). That is
    // beyond the radius of 5, so antialiasing leaves no trace there.
    EXPECT_EQ(b.at(0, 0), 0u);
    EXPECT_EQ(b.at(9, 9), 0u);
}

TEST(GfxCanvas, RoundedRectanglesCutTheirCornersOnly)
{
    CanvasFixtureBuffer b(20, 20);
    // Without antialiasing a pixel is either fully painted or untouched, so exact words can be
    // compared near the curves.
    b.canvas->setAntialias(false);
    b.canvas->setColor(0, 0, 0, 1);
    b.canvas->roundedRectangle(0, 0, 20, 20, 6, 6);
    b.canvas->fill();
    // The corner arc is centred on (6, 6), and the middle of pixel (0, 0) is 7.78 away, outside
    // the radius of 6. The top side is straight from 6 to 14, so (10, 0) is filled.
    EXPECT_EQ(b.at(0, 0), 0u);
    EXPECT_EQ(b.at(19, 19), 0u);
    EXPECT_EQ(b.at(10, 0), 0xFF000000u);
    EXPECT_EQ(b.at(0, 10), 0xFF000000u);
    EXPECT_EQ(b.at(10, 10), 0xFF000000u);
    // Radius 0 is a plain rectangle.
    CanvasFixtureBuffer plain(4, 4);
    plain.canvas->setColor(0, 0, 0, 1);
    // One radius of 0 is enough to get square corners, whatever the other one is.
    plain.canvas->roundedRectangle(0, 0, 4, 4, 0, 3);
    plain.canvas->fill();
    EXPECT_EQ(plain.at(0, 0), 0xFF000000u);
}

TEST(GfxCanvas, AShadowIsTheDrawingsMaskMovedAndPaintedUnderIt)
{
    CanvasFixtureBuffer b(12, 12);
    b.canvas->setAntialias(false);
    b.canvas->beginShadow();
    b.canvas->setColor(1, 0, 0, 1);
    b.canvas->rectangle(1, 1, 4, 4);
    b.canvas->fill();
    // The drawing covers pixels 1 to 4 both ways. Moved by (2, 3), its shadow covers columns 3 to
    // 6 and rows 4 to 7, so (6, 7) is its last pixel and (7, 7) lies outside.
    b.canvas->endShadow(2, 3, 0, 0, 0, 1, 0.5);
    EXPECT_EQ(b.at(2, 2), 0xFFFF0000u);
    // Blue at half alpha is stored premultiplied, so alpha and blue are both 0x80.
    EXPECT_EQ(b.at(6, 7), 0x80000080u);
    EXPECT_EQ(b.at(7, 7), 0u);
    EXPECT_EQ(b.at(4, 7), 0x80000080u);
    // Under the drawing the shadow does not show through.
    EXPECT_EQ(b.at(4, 4), 0xFFFF0000u);
}

} // namespace
