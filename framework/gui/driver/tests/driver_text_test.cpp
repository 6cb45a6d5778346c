/*
 * Checks how the driver draws and measures text. Scenes are registered under a name by objects
 * built at start-up; a test draws one through that name, then inspects the pixels or the values
 * that the scene logged. Two tests need no scene and measure with UFont directly, one of them
 * beside an offscreen device.
 */
#include "driver_test_support.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uoffscreen.h"
#include "platform/fonts/tests/testfonts.h"

#include <cstdlib>

namespace {

UFont textFont(const char* family, int32_t size, int16_t variant = 0)
{
    // The family name is passed on even when the table has no such font; the id is 0 then.
    UFontDesc* desc = UFontTable::get().findFont(family);
    UFont font(desc ? desc->getFontId() : 0, family, size, 0, variant);
    return font;
}

class DriverText : public DriverRun
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp here, so no folder is made for a test that will not run.
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        DriverRun::SetUp();
    }
};

const UDriverSceneRegistration textBox("text-box", [](UDrawDevice& d, int32_t, int32_t, UDriverLog& log) {
    d.setFont(textFont("DejaVu Sans", 14, 1));
    d.setBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
    // The metrics come from the same device and font that draw the text, so the test can work out
    // the box without fixed font sizes.
    UTextMetrics m;
    d.getFontMetrics(m);
    int32_t width = d.getStringWidth("Hello");
    log.line("ascent " + std::to_string(m.ascent));
    log.line("descent " + std::to_string(m.descent));
    log.line("width " + std::to_string(width));
    d.drawString("Hello", FTypes::Point(10, 30));
});

TEST_F(DriverText, VariantOnePaintsAnOpaqueBoxFromAboveTheAscentToBelowTheDescent)
{
    auto px = draw("text-box", 80, 50);
    int32_t ascent = logValue("ascent"), descent = logValue("descent"), width = logValue("width");
    ASSERT_GT(ascent, 5);
    ASSERT_GT(descent, 0);
    ASSERT_GT(width, 10);
    // The baseline is at y 30 and the box has one more row on either side: with ascent 13 and
    // descent 4 it would cover y 16 to 34.
    int32_t top = 30 - ascent - 1, bottom = 30 + descent + 1;
    int32_t ink = 0;
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++) {
            bool box = x >= 10 && x < 10 + width && y >= top && y < bottom;
            uint32_t p = px.at(x, y);
            if (box) {
                EXPECT_EQ(p >> 24, 0xFFu) << x << ", " << y;
                // The box is white, so a low blue value can only come from a glyph.
                if ((p & 0xFF) < 0x80)
                    ink++;
            } else {
                EXPECT_EQ(p, 0u) << x << ", " << y;
            }
        }
    EXPECT_GT(ink, 20) << "the text is drawn over the box";
}

const UDriverSceneRegistration textPlaced("text-placed", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    UFont font = textFont("DejaVu Sans", 14);
    d.setFont(font);
    d.drawStringInRect("Hi", FTypes::Rect(10, 10, 90, 40), UDrawDevice::kAlignLeft | UDrawDevice::kAlignBottom, 5);
    // A null text must be accepted and leave no mark on the picture.
    d.drawStringInRect(nullptr, FTypes::Rect(0, 0, 100, 50), 0, 0);
});

TEST_F(DriverText, LeftBottomPlacementSitsOnTheMarginAndTheBottomEdge)
{
    auto px = draw("text-placed", 100, 50);
    // With these starting values the checks below fail if nothing was drawn.
    int32_t left = 100, lowest = -1;
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++)
            if (px.at(x, y) >> 24 > 0x40) {
                left = std::min(left, x);
                lowest = std::max(lowest, y);
            }
    // "H" has a small left bearing; neither glyph reaches below the baseline.
    EXPECT_GE(left, 15);
    EXPECT_LE(left, 17);
    EXPECT_EQ(lowest, 39);
}

TEST_F(DriverText, MeasuringNeedsNoWindowAndAgreesWithADevice)
{
    UFont font = textFont("DejaVu Sans", 12);
    EXPECT_EQ(font.getStringWidth(""), 0);
    EXPECT_EQ(font.getStringWidth(nullptr), 0);
    int32_t width = font.getStringWidth("Brisel");
    EXPECT_GT(width, 20);
    EXPECT_LT(width, 60);
    // Advances add up: a text twice as long measures twice as wide, give or take rounding.
    EXPECT_NEAR(font.getStringWidth("BriselBrisel"), 2 * width, 1);
    FTypes::Rect extent;
    font.getStringExtent("Brisel", extent);
    UTextMetrics metrics;
    font.getTextMetrics(metrics);
    EXPECT_EQ(extent, FTypes::Rect(0, 0, width, metrics.height));
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);

    // The bitmap is only 10 pixels wide, less than the text: its size plays no part in measuring.
    auto* bitmap = new UDIBitmap(UPoint(10, 10), 32);
    auto* device = new UOffscreen(bitmap);
    device->setFont(font);
    EXPECT_EQ(device->getStringWidth("Brisel"), width);
    EXPECT_EQ(device->getStringWidth(""), 0);
    // A larger font on the device leaves the measuring offscreen's alone.
    device->setFont(textFont("DejaVu Sans", 24));
    EXPECT_GT(device->getStringWidth("Brisel"), width);
    EXPECT_EQ(font.getStringWidth("Brisel"), width);
    // Both objects are given up by release, not delete; the device goes first because it was made
    // on the bitmap.
    device->release();
    bitmap->release();
}

TEST_F(DriverText, TextsAreReadInTheDefaultEncoding)
{
    UFont font = textFont("DejaVu Sans", 12);
    // 0x8A is a-umlaut in the default encoding; it is one character, not a
    // broken UTF-8 byte (drawn as a box), and as wide as the plain letter.
    EXPECT_EQ(font.getStringWidth("\x8A"), font.getStringWidth("a"));
    // Two widths of zero would also pass the comparison above.
    EXPECT_GT(font.getStringWidth("\x8A"), 0);
    EXPECT_NEAR(font.getStringWidth("a\x8A"), font.getStringWidth("a") + font.getStringWidth("\x8A"), 1);
}

// The reference picture: shapes and text over a white ground.
const UDriverSceneRegistration textReference("reference", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog&) {
    d.setBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
    // The ground goes first, or it would cover the shapes.
    d.fillRect(FTypes::Rect(0, 0, w, h));
    d.setBrush(UBrush(UColor::fromRGB(0x3060C0)));
    d.fillRoundRect(FTypes::Rect(8, 8, 72, 40), 8);
    d.setBrush(UBrush(UColor::fromRGB(0xE0A020)));
    d.fillOval(FTypes::Rect(80, 8, 120, 40));
    UPen pen(UColor::fromRGB(0x202020));
    pen.width = 2;
    d.setPen(pen);
    d.frameRect(FTypes::Rect(4, 4, w - 4, h - 4));
    d.setPenColor(0);
    d.moveTo(FTypes::Point(130, 10));
    d.lineTo(FTypes::Point(190, 38));
    UPolygon star;
    star.moveTo(FTypes::Point(150, 44));
    star.addPoint(FTypes::Point(170, 44));
    star.addPoint(FTypes::Point(160, 56));
    d.setBrush(UBrush(UColor::fromRGB(0xC02040)));
    d.fillPolygon(star);
    UFont font = textFont("DejaVu Sans", 14);
    d.setFont(font);
    d.drawStringInRect("Brisel 0123", FTypes::Rect(8, 44, 140, 70), UDrawDevice::kAlignLeft, 2);
});

TEST_F(DriverText, TheReferenceSceneMatchesItsGoldenPicture)
{
    auto px = draw("reference", 200, 76);
    std::string golden = std::string(BRISEL_SOURCE_DIR) + "/framework/gui/driver/tests/golden/reference.png";
    // With the variable set, the golden picture is rewritten and then read back, so the comparison
    // is with the picture just drawn; the three fixed pixels at the end still test the colours.
    if (std::getenv("BRISEL_UPDATE_GOLDEN")) {
        std::string error;
        ASSERT_TRUE(platform::image::writePngFile(golden, px.bytes.data(), px.width, px.height, px.stride, error))
            << error;
    }
    platform::image::Pixels want;
    std::string error;
    ASSERT_TRUE(platform::image::readPngFile(golden, want, error)) << error;
    // Both sizes must agree before the golden picture is read at the drawn picture's coordinates.
    ASSERT_EQ(want.width, px.width);
    ASSERT_EQ(want.height, px.height);
    // Shapes match exactly; glyph edges may move by a shade between library versions.
    int32_t off = 0;
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++)
            if (!pixelsNear(px.at(x, y), want.at(x, y), 24))
                off++;
    // 200 by 76 is 15200 pixels, so up to 76 of them may lie outside the tolerance of 24.
    EXPECT_LE(off, px.width * px.height / 200) << off << " pixels differ";
    EXPECT_EQ(px.at(40, 24), 0xFF3060C0u);
    EXPECT_EQ(px.at(100, 24), 0xFFE0A020u);
    // The frame's left line starts at x 4; the two points before it lie inside the round rectangle
    // and the oval.
    EXPECT_EQ(px.at(4, 30), 0xFF202020u);
}

} // namespace
