/*
 * Checks how a scroll display places the two copies of its text. Each copy is as wide as the text,
 * and the second starts at that width plus 10 or at the display's own width, whichever is larger.
 * A definition object creates and measures the copies, in a bitmap font or as plain text; passing
 * none gives plain text.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/lists/ubitmaptextdisplay.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The standard set in 19 columns of solid 10 x 12 cells: every glyph 10 wide.
struct TickerBitmapFont
{
    TickerBitmapFont()
        : glyphs(new UDIBitmap(UPoint(190, 60), 32))
    {
        // 190 x 60 pixels hold 19 columns and 5 rows of cells. Filling them completely leaves no
        // blank edge that could make a glyph narrower.
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 190; ++x)
                glyphs->setPixel(x, y, 0xFFFF0000);
        font = UBitmapFont::create(glyphs, "standard", 19, 0);
    }
    ~TickerBitmapFont()
    {
        font->release();
        glyphs->release();
    }
    UDIBitmap* glyphs;
    UBitmapFont* font;
};

class ListsScrollDisplay : public ::testing::Test
{
protected:
    UScrollDisplay* make(const std::string& text, UScrollDisplayDef* def)
    {
        auto* value = new UStringValue(text.c_str());
        auto* d = new UScrollDisplay(FTypes::Rect(0, 0, 150, 20), value, 0, def, nullptr, "ticker");
        // The display holds its own references to the value and the definition, so the ones
        // created for the call are dropped here. A null definition has none to drop.
        value->release();
        if (def)
            def->release();
        root.addView(d);
        return d;
    }
    ViewsRoot root { FTypes::Rect(0, 0, 300, 100) };
};

TEST_F(ListsScrollDisplay, BitmapCopiesSitOneTextAndGapApart)
{
    TickerBitmapFont f;
    // 20 characters are 200 wide, so the second copy starts at 200 + 10 = 210. Five are 50 wide,
    // and 60 would still be inside the display, so it starts at 150.
    struct Case
    {
        size_t characters;
        int32_t secondLeft;
    } cases[] = { { 20, 210 }, { 5, 150 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        UScrollDisplay* d = make(std::string(c.characters, 'A'), new UBitmapScrollDisplayDef(f.font));
        ASSERT_NE(dynamic_cast<UBitmapTextDisplay*>(d->getFirstDisplay()), nullptr);
        EXPECT_EQ(dynamic_cast<UBitmapTextDisplay*>(d->getSecondDisplay())->getBitmapFont(), f.font);
        int32_t width = int32_t(c.characters) * 10;
        EXPECT_TRUE(viewsRectIs(d->getFirstDisplay()->getFrame(), 0, 0, width, 20));
        EXPECT_TRUE(viewsRectIs(d->getSecondDisplay()->getFrame(), c.secondLeft, 0, c.secondLeft + width, 20));
        // The root outlives f, so the display has to leave it before f releases the font.
        root.removeView(d);
        d->release();
    }
}

TEST_F(ListsScrollDisplay, PlainCopiesAreFullTextDisplaysMeasuredInTheirFont)
{
    UScrollDisplay* d = make("A ticker text that is long", nullptr);
    auto* first = dynamic_cast<UFullTextDisplay*>(d->getFirstDisplay());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getStyle() & UTextDisplay::kTransparent);
    // The expected width depends on the installed font, so it is measured with the copy's own font
    // instead of being written down.
    int32_t width = first->getFont()->getStringWidth("A ticker text that is long");
    ASSERT_GT(width, 0);
    EXPECT_EQ(first->getFrame().getWidth(), width);
    EXPECT_EQ(d->getSecondDisplay()->getFrame().left, std::max(width + 10, 150));

    // A larger font widens both copies and moves the second.
    UFont larger(*first->getFont(), first->getFont()->getSize() * 2);
    d->setFont(larger);
    int32_t wider = larger.getStringWidth("A ticker text that is long");
    ASSERT_GT(wider, width);
    EXPECT_EQ(first->getFrame().getWidth(), wider);
    EXPECT_EQ(d->getSecondDisplay()->getFrame().getWidth(), wider);
    // Written without the lower limit of 150, so it counts on the doubled text being at least 140
    // wide.
    EXPECT_EQ(d->getSecondDisplay()->getFrame().left, wider + 10);
}

TEST_F(ListsScrollDisplay, DefinitionsMeasureOnlyTheirOwnKinds)
{
    TickerBitmapFont f;
    UScrollDisplayDef plain;
    UBitmapScrollDisplayDef bitmap(f.font);
    UView other(FTypes::Rect(0, 0, 10, 10));
    auto* value = new UStringValue("AB");
    UView* full = plain.createTextDisplay(FTypes::Rect(0, 0, 50, 20), value);
    UView* glyphs = bitmap.createTextDisplay(FTypes::Rect(0, 0, 50, 20), value);
    // A view of a foreign kind or null measures 0 instead of failing.
    EXPECT_EQ(plain.measureText(&other), 0);
    EXPECT_EQ(plain.measureText(nullptr), 0);
    EXPECT_EQ(bitmap.measureText(full), 0);
    // Two glyphs of 10 each; the frame of 50 given at creation plays no part.
    EXPECT_EQ(bitmap.measureText(glyphs), 20);
    EXPECT_GT(plain.measureText(full), 0);
    full->release();
    glyphs->release();
    value->release();
}

} // namespace
