/*
 * Checks where text displays with a bitmap font put their glyphs, how they size themselves and how
 * they shorten text. Each test makes its own font of fully painted cells, so a single pixel's
 * alpha tells whether a glyph covers that spot, and text widths are simply 10 per character.
 */
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/lists/ubitmaprotatetextdisplay.h"
#include "framework/gui/lists/ubitmaptextdisplay.h"
#include "framework/gui/values/ustringvalue.h"

#include <gtest/gtest.h>

namespace {

// The standard set in 19 columns of solid 10 x 12 cells.
struct SolidBitmapFont
{
    // 19 columns of 10 and 5 rows of 12 fill the 190 x 60 bitmap, giving 95 cells. The colour is
    // opaque, so the alpha tests below see every glyph pixel as painted.
    SolidBitmapFont()
        : glyphs(new UDIBitmap(UPoint(190, 60), 32))
    {
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 190; ++x)
                glyphs->setPixel(x, y, 0xFFFF0000);
        font = UBitmapFont::create(glyphs, "standard", 19, 0);
    }
    // Locals die in reverse order, so a display declared after the font is gone before the font is
    // released here.
    ~SolidBitmapFont()
    {
        font->release();
        glyphs->release();
    }
    UDIBitmap* glyphs;
    UBitmapFont* font;
};

// The first column, from the left, with a painted pixel; -1 for none.
int32_t firstPaintedColumn(UDIBitmap* bitmap)
{
    // Columns form the outer loop, so the first hit has the smallest x whatever its row.
    for (int32_t x = 0; x < bitmap->getWidth(); ++x)
        for (int32_t y = 0; y < bitmap->getHeight(); ++y)
            if (bitmap->getPixel(x, y) >> 24)
                return x;
    return -1;
}

TEST(BitmapTextDisplay, LeftJustifiedGlyphsStartAtTheOffset)
{
    SolidBitmapFont f;
    UBitmapTextDisplay display(FTypes::Rect(0, 0, 100, 20), 0, nullptr, f.font, "ABC");
    display.setJustification(UTextDisplay::kJustLeft);
    auto* target = new UDIBitmap(UPoint(100, 20), 32);
    auto* offscreen = new UOffscreen(target);
    display.drawTextOn(*offscreen, FTypes::Rect(0, 0, 100, 20));
    offscreen->release();
    EXPECT_EQ(firstPaintedColumn(target), 4);
    target->release();
}

TEST(BitmapTextDisplay, SizeToFitTakesTheTextWidthAndFontHeight)
{
    SolidBitmapFont f;
    UBitmapTextDisplay display(FTypes::Rect(5, 5, 10, 10), 0, nullptr, f.font, "ABCDE");
    // Five glyphs make 50 x 12; the margins are added once each, giving 52 x 14, so the corner
    // moves from (5, 5) to (57, 19).
    display.sizeToFit(2, 2);
    EXPECT_EQ(display.getFrame(), URect(5, 5, 57, 19));
}

TEST(BitmapTextDisplay, UnitHidingAndShortening)
{
    SolidBitmapFont f;
    auto* v = new UStringValue("12");
    UBitmapTextDisplay display(FTypes::Rect(0, 0, 100, 20), UTextDisplay::kHideInactive, v, f.font, nullptr);
    display.setUnit("ms");
    FTypes::String text;
    display.getShownText(text);
    EXPECT_STREQ(text.text(), "12 ms");
    v->setEnabled(false);
    display.getShownText(text);
    EXPECT_STREQ(text.text(), "");
    FTypes::String longText("ABCDEFGHIJKLMNOPQRST");
    // The 20 letters need 200. Eight letters, three dots and eight letters make 19 characters, or
    // 190, which fits below 195.
    display.shortenText(longText, FTypes::Rect(0, 0, 195, 12));
    EXPECT_STREQ(longText.text(), "ABCDEFGH...MNOPQRST") << "the first candidate narrower than 195";
    FTypes::String shortText("ABCDEFG");
    // Seven characters stay whole even in a rectangle one glyph wide.
    display.shortenText(shortText, FTypes::Rect(0, 0, 10, 12));
    EXPECT_STREQ(shortText.text(), "ABCDEFG");
    v->release();
}

TEST(BitmapTextDisplay, SameFontSendsNoNotice)
{
    SolidBitmapFont f;
    UBitmapTextDisplay display(FTypes::Rect(0, 0, 100, 20), 0, nullptr, f.font, "A");
    struct Watcher : CmObject
    {
        void update(CmObject*, int32_t) override { ++count; }
        int32_t count = 0;
    } watcher;
    display.addDependent(&watcher);
    display.setBitmapFont(f.font);
    EXPECT_EQ(watcher.count, 0);
    // The watcher dies before the display, so it must be taken off the display's dependents first.
    display.removeDependent(&watcher);
}

TEST(BitmapRotateTextDisplay, Rotate270PutsTheTextTopLeftInTheTopRightCorner)
{
    SolidBitmapFont f;
    UBitmapRotateTextDisplay display(FTypes::Rect(0, 0, 20, 100), UBitmapTextDisplay::kRotate270, nullptr, f.font,
                                     "A");
    display.setJustification(UTextDisplay::kJustLeft | UTextDisplay::kJustTop);
    display.makeImage();
    UDIBitmap* image = display.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 20);
    EXPECT_EQ(image->getHeight(), 100);
    // The glyph's cell at (4, 0) of the 100 x 20 working bitmap turns to column 19, row 4.
    EXPECT_TRUE(image->getPixel(19, 4) >> 24);
    // The turn maps (x, y) of the working bitmap to (19 - y, x). The cell covers x 4 to 13 and y 0
    // to 11, so it lands on columns 8 to 19 and rows 4 to 13; row 3 and column 7 are just outside.
    EXPECT_FALSE(image->getPixel(19, 3) >> 24);
    EXPECT_TRUE(image->getPixel(8, 13) >> 24) << "the cell's far corner";
    EXPECT_FALSE(image->getPixel(7, 4) >> 24);
    EXPECT_EQ(UBitmapTextDisplay::parseRotationWords("rotate-270"), UBitmapTextDisplay::kRotate270);
}

} // namespace
