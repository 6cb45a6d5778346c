/*
 * Checks how colours are parsed, printed, converted, stored and looked up in palettes. A UColor
 * holds sixteen bits per channel with the familiar 0 to 255 value in the high byte, so a full
 * palette channel is 0xFF00, not 0xFFFF, and many expected values follow from that. One integer
 * argument picks a palette entry (0 black, 1 white, 12 red), three give the channels directly. The
 * last groups cover the reference counts a palette keeps per entry and the colour space that
 * passes requests on to its palette.
 */
#include "framework/gui/draw/tests/draw_test_support.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/upalette.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

namespace {

TEST(Colour, TextFormsParse)
{
    struct
    {
        const char* text;
        bool ok;
        uint16_t red, green, blue;
    } cases[] = {
        { "#ff8000", true, 0xFF00, 0x8000, 0 },
        { "#FF8000", true, 0xFF00, 0x8000, 0 },
        { "#GG1234", true, 0, 0, 0 },     // unreadable digits: black, and still a colour
        { "#12zz34", true, 0x1200, 0, 0 }, // scanning stops at the first bad field
        { "red", true, 0xFF00, 0, 0 },
        { "gold", true, 0xFF00, 0xCC00, 0x6600 },
        { "Red", false, 1, 2, 3 }, // names are case-sensitive
        { "#FF80", false, 1, 2, 3 },
        { "", false, 1, 2, 3 },
    };
    for (auto& c : cases) {
        // The odd start values show whether a refused text leaves the colour untouched: those rows
        // expect 1, 2, 3 back.
        UColor color(1, 2, 3);
        EXPECT_EQ(UColor::fromString(c.text, color), c.ok) << c.text;
        EXPECT_EQ(color.red, c.red) << c.text;
        EXPECT_EQ(color.green, c.green) << c.text;
        EXPECT_EQ(color.blue, c.blue) << c.text;
    }
    UColor unchanged(1, 2, 3);
    EXPECT_FALSE(UColor::fromString(nullptr, unchanged));
    // The text constructor cannot report failure, so it falls back to the palette entry given as
    // its second argument.
    EXPECT_TRUE(UColor("nonsense", 12).isEqual(UColor(12)));
    EXPECT_TRUE(UColor("#00FF00", 12).isEqual(UColor(15)));
}

TEST(Colour, TextFormsPrint)
{
    FTypes::String text;
    // Names are found by comparing with the palette's colours; where none matches, the high bytes
    // are printed as six hex digits.
    UColor::toString(UColor::fromRGB(0xEBEBEB), text);
    EXPECT_STREQ(text.text(), "gray5");
    UColor::toString(UColor(0xFFFF, 0xFFFF, 0xFFFF), text);
    EXPECT_STREQ(text.text(), "#FFFFFF"); // not palette white, which is 0xFF00
    UColor::toString(UColor(1), text);
    EXPECT_STREQ(text.text(), "white");
    UColor::toString(UColor::fromRGB(0x0A0B0C), text);
    EXPECT_STREQ(text.text(), "#0A0B0C");
}

TEST(Colour, ValuesAndConversions)
{
    UColor blend(UColor(0), UColor(1), 0.5f);
    // Half of white's 0xFF00 is 0x7F80.
    EXPECT_EQ(blend.red, 0x7F80);
    EXPECT_EQ(blend.blue, 0x7F80);
    UColor beyond(UColor(0), UColor(1), 3.0f);
    // Three times 0xFF00 is 0x2FD00, which cut to sixteen bits would be 0xFD00; the result is held
    // at 0xFFFF instead.
    EXPECT_EQ(beyond.red, 0xFFFF); // past the end, held in range

    UColor c = UColor::fromRGB(0x123456);
    EXPECT_EQ(c.getRGB(), 0x123456u);
    // Full alpha on top, then blue, green and red, the reverse of the 0xRRGGBB order.
    EXPECT_EQ(c.getPackedABGR(), 0xFF563412u);

    UColor white(1);
    white.invert();
    EXPECT_TRUE(white.isEqual(UColor(0)));
    UColor grey = UColor::fromRGB(0x808080);
    grey.invert();
    // 0xFF - 0x80 = 0x7F, so inverting a middle grey changes it by one step only.
    EXPECT_EQ(grey.getRGB(), 0x7F7F7Fu);

    UColor::DeviceColor d = UColor(1).createCGColor(0.25f);
    // Exactly 1.0 from a channel of 0xFF00: dividing by 0xFFFF would give about 0.996.
    EXPECT_DOUBLE_EQ(d.red, 1.0);
    EXPECT_DOUBLE_EQ(d.blue, 1.0);
    EXPECT_DOUBLE_EQ(d.alpha, 0.25);

    const uint8_t bytes[3] = { 1, 2, 3 };
    c.fromBytes(bytes);
    EXPECT_EQ(c.getRGB(), 0x010203u);
}

TEST(Colour, HsvAndHls)
{
    int32_t h, s, v;
    UColor red(12);
    red.getHSV(h, s, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 255);
    EXPECT_EQ(v, 255);
    UColor blue(18);
    blue.getHSV(h, s, v);
    // The hue circle has 256 steps, so blue at 240 of 360 degrees is 170.67, cut to 170.
    EXPECT_EQ(h, 170);

    UColor back;
    // 170 * 6 = 1020 = 3 * 256 + 252, so green has almost run out and is left at 3. Because the
    // hue was cut, pure blue does not survive the round trip.
    back.setHSV(170, 255, 255); // 170 * 6 / 256 lies in sector 3
    EXPECT_EQ(back.getRGB(), 0x0003FFu);

    int32_t hh, l, ss;
    UColor::fromRGB(0xFF0000).getHLS(hh, l, ss);
    EXPECT_EQ(hh, 0);
    // Lightness is the mean of the largest and smallest channel, (255 + 0) / 2 = 127. On the way
    // back it doubles to 254, hence 0xFE below.
    EXPECT_EQ(l, 127);
    EXPECT_EQ(ss, 255);
    UColor fromHls;
    fromHls.setHLS(0, 127, 255);
    EXPECT_EQ(fromHls.getRGB(), 0xFE0000u);

    UColor grey = UColor::fromRGB(0x646464);
    // Grey has no saturation, so a new hue must not tint it.
    grey.setHue(100);
    EXPECT_EQ(grey.getRGB(), 0x646464u);

    UColor black(0);
    // Multiplying a lightness of 0 would leave black as it is; the expected 127 shows that
    // brightening does more than that.
    black.brighten(1.5f);
    black.getHLS(hh, l, ss);
    EXPECT_EQ(l, 127);
}

TEST(Colour, ArchiveHoldsRedBlueGreen)
{
    UColor c(0x1111, 0x2222, 0x3333);
    // The archive order is red, blue, green, unlike the red, green, blue of streamWriteColor, so
    // v[1] is blue. Changing either order would misread stored data.
    DrawBytes fields = drawFieldBytes(c);
    ASSERT_EQ(fields.size(), 6u);
    uint16_t v[3];
    memcpy(v, fields.data(), 6);
    EXPECT_EQ(v[0], 0x1111);
    EXPECT_EQ(v[1], 0x3333);
    EXPECT_EQ(v[2], 0x2222);

    auto objects = drawReadObjects(drawArchiveBytes({ &c }), 1);
    auto* back = drawAs<UColor>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(c));
    drawRelease(objects);
}

TEST(Colour, AttributesCarryTheChannels)
{
    FAttributes list;
    UColor(0x1000, 0x2000, 0x3000).storeAttributes(list);
    EXPECT_EQ(list.getInt64("Green"), 0x2000);
    FAttributes partial;
    // A list with one channel changes that channel and leaves the others, so red is still 1
    // afterwards.
    partial.setIntAttribute("Blue", 0x4400);
    UColor c(1, 2, 3);
    c.loadAttributes(partial);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.blue, 0x4400);
    c.loadAttributes(list);
    EXPECT_TRUE(c.isEqual(UColor(0x1000, 0x2000, 0x3000)));
}

TEST(Colour, PaletteLabels)
{
    EXPECT_STREQ(UColor::getPaletteLabel(2), "Gray 5");
    EXPECT_STREQ(UColor::getPaletteLabel(32), "Black 70");
    EXPECT_STREQ(UColor::getPaletteLabel(33), "Unknown Color");
    EXPECT_STREQ(UColor::getPaletteLabel(-1), "Unknown Color");
}

TEST(ColourSpace, CountsColoursByDepthAndForwardsToThePalette)
{
    {
        // The constructor makes this space the current one and its end clears that again. The
        // inner block is there so that get() can be checked after the space is gone.
        UColorSpace space(16);
        EXPECT_EQ(space.getColorCount(), 65536);
        EXPECT_EQ(UColorSpace::get(), &space);
    }
    EXPECT_EQ(UColorSpace::get(), nullptr);
    UColorSpace space;
    EXPECT_EQ(space.getDepth(), 32);
    // Two to the power of 32 does not fit an int32_t; -1 stands in for the count.
    EXPECT_EQ(space.getColorCount(), -1);
    // The answer is the entry's index, not its count. The count is read from the palette on the
    // next line.
    EXPECT_EQ(space.reserveColor(0), 1); // entry 1 holds black
    EXPECT_EQ(space.getPalette()->getRefCount(1), 1);
    EXPECT_EQ(space.releaseColor(0), 0);
}

TEST(Palette, EntriesAndCounts)
{
    UPalette p;
    EXPECT_EQ(p.findColor(0), 1);
    EXPECT_EQ(p.getUsedCount(), 0);
    EXPECT_EQ(p.reserveColor(0x123456), 0); // not there: 0, like entry 0
    EXPECT_EQ(p.findColor(0x123456), -1);
    EXPECT_EQ(p.setColorRef(0x123456, 7), 1);
    EXPECT_EQ(p.getColor(7), 0x123456u);
    EXPECT_EQ(p.getUsedCount(), 1);
    EXPECT_EQ(p.getColor(256), 0u);

    UPalette fresh(4);
    // Colour, entry index and reference count, in that order, as the checks on entry 2 confirm.
    fresh.setColorCount(0xABCDEF, 2, 1);
    UPalette copy(fresh);
    EXPECT_EQ(copy.getColor(2), 0xABCDEFu);
    EXPECT_EQ(copy.releaseRef(2), 0);
    EXPECT_TRUE(copy.isDirty());
    // A second release finds the count at 0 and leaves it there rather than going negative.
    EXPECT_EQ(copy.releaseRef(2), 0);
    EXPECT_EQ(fresh.getRefCount(2), 1); // the copy has arrays of its own

    UPalette empty(0);
    // With no entries a search fails and adding a reference does nothing, even for index 0.
    EXPECT_EQ(empty.findColor(0), -1);
    EXPECT_EQ(empty.addRef(0), 0);

    URgbPalette rgb;
    // Here the index is the colour itself, so the size is two to the power of 24.
    EXPECT_EQ(rgb.getColor(0xFFA500), 0xFFA500u);
    EXPECT_EQ(rgb.getSize(), 16777216);
    CmObject* clone = rgb.clone();
    EXPECT_TRUE(clone->isKindOf("UAbstractPalette"));
    clone->release();
}

} // namespace

TEST(Colour, OnAStreamAsThreeSixteenBitNumbers)
{
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream s;
        s.setByteSwap(swap);
        EXPECT_TRUE(streamWriteColor(s, UColor(0x1234, 0x5678, 0x9ABC)));
        ASSERT_EQ(s.getSize(), 6);
        const auto* bytes = reinterpret_cast<const uint8_t*>(s.getData());
        // Without swapping, the low byte 0x34 comes first on a little-endian machine; with
        // swapping, the high byte 0x12 does.
        EXPECT_EQ(bytes[0], swap ? 0x12 : 0x34) << "red first";

        s.rewind();
        UColor back;
        // Set before reading, because the six bytes carry no index and the old one must survive.
        back.index = 5;
        EXPECT_TRUE(streamReadColor(s, back));
        EXPECT_EQ(back.red, 0x1234);
        EXPECT_EQ(back.green, 0x5678);
        EXPECT_EQ(back.blue, 0x9ABC);
        EXPECT_EQ(back.index, 5) << "the palette index is not touched";
    }
}
