/*
 * Checks which colours, fonts, metrics and pixels the schemes answer, measured against the
 * platform theme and fixed tables. A plain scheme loads its values from the theme, while the
 * dialog and delegating schemes turn to a parent they are given. Drawing goes through a port on a
 * root view into an offscreen bitmap, whose pixels are then read back. The current scheme, the
 * font table and the language are shared by the whole process, so tests that depend on them
 * release, shut down or reset them, and the order of those calls matters.
 */
#include "views_test_support.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/theme/theme.h"

#include <gtest/gtest.h>

namespace {

// What the default scheme must answer for a standard colour: the theme's
// entry where the table names one, else the palette default.
struct SchemeColorCase
{
    // A row names one source: a brush, a text entry or a palette colour. The other two stay 0 or
    // null, so a theme entry numbered 0 cannot be expressed here.
    int32_t index;
    int32_t brush;
    int32_t text;
    const char* palette;
};

const SchemeColorCase kSchemeColorCases[] = {
    { 0, 29, 0, nullptr },  { 3, 32, 0, nullptr },  { 6, 0, 0, "black" },     { 12, 26, 0, nullptr },
    { 15, 0, 0, "gray80" }, { 17, 15, 0, nullptr }, { 18, 1, 0, nullptr },    { 19, 7, 0, nullptr },
    { 20, 0, 1, nullptr },  { 21, 0, 2, nullptr },  { 22, 26, 0, nullptr },   { 29, 0, 22, nullptr },
    { 32, 0, 0, "lightyellow" }, { 34, 54, 0, nullptr }, { 35, 0, 0, "blue" }, { 38, 0, 0, "black" },
};

TEST(Scheme, DefaultSchemeAnswersTheThemesColoursFontsAndMetrics)
{
    // Drops existing schemes, so that getCurrent cannot answer one that an earlier test has
    // altered.
    UScheme::releaseSchemes();
    UScheme* s = UScheme::getCurrent();
    for (const SchemeColorCase& c : kSchemeColorCases) {
        // "black" only fills the gap for rows without a palette name; their colour is replaced by
        // the theme's below.
        UColor want(c.palette ? c.palette : "black", 0);
        uint32_t rgb = 0;
        if (c.brush) {
            ASSERT_TRUE(platform::theme::getBrushColor(c.brush, rgb));
        }
        if (c.text) {
            ASSERT_TRUE(platform::theme::getTextColor(c.text, rgb));
        }
        if (!c.palette)
            want = UColor::fromRGB(rgb);
        EXPECT_TRUE(s->getColor(c.index).isEqual(want)) << UScheme::getColorName(c.index);
        EXPECT_TRUE(s->getPen(c.index).color.isEqual(want)) << "pen " << c.index;
    }
    uint32_t highlight = 0;
    ASSERT_TRUE(platform::theme::getHighlightColor(highlight));
    EXPECT_TRUE(s->getColor(25).isEqual(UColor::fromRGB(highlight))) << "select";
    EXPECT_TRUE(s->getColor(30).isEqual(UColor::fromRGB(highlight))) << "listselect";
    // Going from index to name and back also proves the names unique: of two equal names, one
    // would come back with the other's index.
    for (int32_t i = 0; i < UScheme::kColorCount; i++)
        EXPECT_EQ(UScheme::findColorIndex(UScheme::getColorName(i)), i);
    for (int32_t i = 0; i < UScheme::kFontCount; i++)
        EXPECT_EQ(UScheme::findFontIndex(UScheme::getFontName(i)), i);
    for (int32_t i = 0; i < UScheme::kMetricCount; i++)
        EXPECT_EQ(UScheme::findMetricIndex(UScheme::getMetricName(i)), i);
    EXPECT_EQ(UScheme::findColorIndex("ButtonFace"), -1) << "keys compare case-sensitively";
    EXPECT_EQ(UScheme::findFontIndex("valuebar"), -1);

    EXPECT_EQ(s->getFont(1).getSize(), 11);
    EXPECT_EQ(s->getFont(6).getStyle(), UFont::kBold);
    EXPECT_EQ(s->getFont(13).getSize(), 10);
    if (testfonts::available()) {
        EXPECT_STREQ(s->getFont(0).getName(), "DejaVu Sans") << "the theme's UI font";
    }
    // One value per metric index. The loop runs to kMetricCount, so a new metric needs an entry
    // here or the read goes past the end.
    const int32_t metrics[] = { 8, 26, 82, 20, 80, 2, 15, 14, 18, 18, 2, 2, 23, 50, 3, 16 };
    for (int32_t i = 0; i < UScheme::kMetricCount; i++)
        EXPECT_EQ(s->getMetric(i), metrics[i]) << UScheme::getMetricName(i);
    EXPECT_TRUE(s->getTransparentColor().isEqual(UColor("white", 1)));
}

// Neither "Osaka" nor "Lucida Grande" is installed here, so a Japanese system
// draws every standard font, the monospaced ones too, with the theme's face.
// (The tests' font set has no monospaced family, so only a fuller set tells
// the monospaced fonts apart.)
TEST(Scheme, JapaneseSystemsTakeOneFaceForEveryFontAtTheTablesSizes)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto* english = new UScheme;
    english->loadSystemFonts();
    // The language only has to hold while the Japanese scheme loads. The fonts are first asked for
    // after the reset, so their faces must follow the language in force during loadSystemFonts.
    LanguageSupport::setLanguage(LanguageSupport::findLanguageByCode("ja"));
    auto* japanese = new UScheme;
    japanese->loadSystemFonts();
    LanguageSupport::reset();
    // Fonts 0 and 7 can differ only where the theme has a separate family for "Monaco"; otherwise
    // both names are the same and the check would fail for no fault of the scheme.
    if (platform::theme::getFontFamily("Monaco") != platform::theme::getUIFontFamily()) {
        EXPECT_STRNE(english->getFont(7).getName(), english->getFont(0).getName()) << "monospaced elsewhere";
    }
    for (int32_t i = 0; i < UScheme::kFontCount; i++) {
        EXPECT_STREQ(japanese->getFont(i).getName(), japanese->getFont(0).getName()) << UScheme::getFontName(i);
        EXPECT_EQ(japanese->getFont(i).getSize(), english->getFont(i).getSize()) << UScheme::getFontName(i);
    }
    EXPECT_STREQ(japanese->getFont(0).getName(), "DejaVu Sans");
    EXPECT_EQ(japanese->getFont(4).getStyle(), 0) << "data";
    EXPECT_EQ(japanese->getFont(6).getStyle(), UFont::kBold) << "the other styles stay";
    english->release();
    japanese->release();
}

// A process that shows no text (a render) must not start the system's font
// services: the scheme takes its fonts from the table when one is asked for.
TEST(Scheme, FontsAreLookedUpWhenFirstAskedFor)
{
    // Clears a table left by an earlier test; without this the peek below could find one that this
    // scheme did not start.
    UFontTable::shutdown();
    auto* s = new UScheme;
    s->loadSystemColors();
    s->loadSystemFonts();
    // Cloned while no font has been looked up, so the copy must carry what it needs to do the
    // lookup itself.
    UScheme* copy = s->clone();
    EXPECT_EQ(s->getMetric(6), 15) << "the theme's metrics are taken at once";
    // Must stay ahead of the first getFont call, which creates the table.
    EXPECT_EQ(UFontTable::peek(), nullptr) << "no font table before a font is asked for";

    EXPECT_EQ(s->getFont(1).getSize(), 11);
    EXPECT_NE(UFontTable::peek(), nullptr);
    EXPECT_EQ(copy->getFont(6).getStyle(), UFont::kBold) << "a copy made before fills its own";
    EXPECT_STREQ(copy->getFont(0).getName(), s->getFont(0).getName());
    if (testfonts::available()) {
        EXPECT_STREQ(s->getFont(0).getName(), "DejaVu Sans");
    }

    // A font set over the loaded one (a skin's) stays until the scheme is reset.
    UFont big(s->getFont(1));
    big.setSize(20);
    // getFont answers a reference to the scheme's own font, so this assignment changes the scheme.
    s->getFont(1) = big;
    EXPECT_EQ(s->getFont(1).getSize(), 20);
    s->reset();
    EXPECT_EQ(s->getFont(1).getSize(), 11);
    copy->release();
    s->release();
}

TEST(Scheme, NamedColoursAreTheSkinsVocabularyBesideTheStandardOnes)
{
    UScheme s;
    UColor c;
    // The 15 here is a palette index and not a scheme colour: the palette answers green, while
    // standard colour 15 is gray80 in the table above.
    EXPECT_TRUE(UScheme::getColorOrDefault(&s, "nothing", 15, c));
    EXPECT_TRUE(c.isEqual(UColor("green", 0)));
    s.setNamedColor("valuebar", UColor::fromRGB(0x102030));
    // Setting a name again replaces its colour, so the count stays 1.
    s.setNamedColor("valuebar", UColor::fromRGB(0x405060));
    EXPECT_EQ(s.getNamedColorCount(), 1);
    ASSERT_TRUE(s.findColor("valuebar", c));
    EXPECT_EQ(c.getRGB(), 0x405060u);
    EXPECT_FALSE(s.findColor("buttonface", c)) << "standard keys are not named colours";
    UScheme::getColorOrRGB(&s, "none", 0x112233, c);
    EXPECT_EQ(c.getRGB(), 0x112233u);
    s.setColor(3, UColor::fromRGB(0xABCDEF));
    // The fallback is the scheme's present colour 3, including the change made just before, and
    // not the theme's.
    UScheme::getColorOrStandard(&s, "none", 3, c);
    EXPECT_EQ(c.getRGB(), 0xABCDEFu);
    UScheme* copy = s.clone();
    EXPECT_TRUE(copy->findColor("valuebar", c));
    copy->release();

    s.setMetric(1, 40);
    s.setMetric(6, 99);
    s.reset();
    EXPECT_EQ(s.getNamedColorCount(), 0);
    EXPECT_EQ(s.getMetric(1), 40) << "a metric the theme does not give keeps its value";
    EXPECT_EQ(s.getMetric(6), 15) << "the theme's scroll bar width again";
}

TEST(Scheme, ControlsOfKindsOutsideTheTableAreNotMade)
{
    UScheme s;
    // One kind too high and one negative: a check of the upper bound alone would not be enough.
    EXPECT_EQ(s.createControl(6, FTypes::Rect(0, 0, 10, 10), 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(s.createControl(-1, FTypes::Rect(0, 0, 10, 10), 0, nullptr, nullptr), nullptr);
}

TEST(Scheme, DialogSchemeAnswersTheDialogBackgroundAndTheTabFont)
{
    auto* parent = new UScheme;
    parent->loadSystemColors();
    parent->loadSystemFonts();
    // Colours 17 and 18 are made different, so the blue answered for 17 can only come from the
    // parent's 18.
    parent->setColor(17, UColor("red", 0));
    parent->setColor(18, UColor("blue", 0));
    auto* dialog = new UDialogScheme(parent);
    EXPECT_TRUE(dialog->getColor(17).isEqual(UColor("blue", 0)));
    EXPECT_TRUE(dialog->getColor(18).isEqual(UColor("blue", 0)));
    EXPECT_TRUE(dialog->getBrush(17).color.isEqual(UColor("blue", 0)));
    // Comparing addresses shows that the dialog hands out the parent's own font objects, not
    // copies: its font 1 is the parent's font 10, while font 4 keeps its index.
    EXPECT_EQ(&dialog->getFont(1), &parent->getFont(10));
    EXPECT_EQ(&dialog->getFont(4), &parent->getFont(4));
    // There is nothing to load here, since the colours come from the parent.
    EXPECT_FALSE(dialog->loadSystemColors());
    EXPECT_TRUE(dialog->getColor(3).isEqual(parent->getColor(3)));
    dialog->setMetric(0, 12);
    EXPECT_EQ(parent->getMetric(0), 12) << "metrics are the parent's";

    // A clone holds the parent too.
    UScheme* copy = dialog->clone();
    // With these two references gone, the clone's own one must keep the parent alive for the
    // colour lookup that follows.
    dialog->release();
    parent->release();
    EXPECT_TRUE(copy->getColor(18).isEqual(UColor("blue", 0)));
    copy->release();
}

TEST(Scheme, SystemAndGraySchemesDifferInFontsAndColours)
{
    USystemScheme system;
    system.loadSystemFonts();
    // The system scheme shares one font object between these two indexes, where the default scheme
    // keeps a font per index.
    EXPECT_EQ(&system.getFont(4), &system.getFont(0));
    EXPECT_EQ(system.getFont(4).getSize(), 13);
    UGrayScheme gray;
    gray.loadSystemColors();
    EXPECT_TRUE(gray.getColor(28).isEqual(UColor("white", 1)));
    // The default scheme answers the highlight colour for 30; the gray scheme replaces it there
    // but keeps it for 25.
    EXPECT_TRUE(gray.getColor(30).isEqual(UColor("gray30", 0)));
    uint32_t highlight = 0;
    platform::theme::getHighlightColor(highlight);
    EXPECT_EQ(gray.getColor(25).getRGB(), highlight);
}

struct SchemeDrawFixture : ::testing::Test
{
    void SetUp() override
    {
        // At 32 bits a pixel is one uint32_t, which at() depends on.
        bitmap = new UDIBitmap(UPoint(40, 40), 32);
        offscreen = new UOffscreen(bitmap);
        root = new ViewsRoot(FTypes::Rect(0, 0, 40, 40));
        root->setDrawDevice(offscreen);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation, as the root draws to the offscreen and the
        // offscreen to the bitmap.
        root->release();
        offscreen->release();
        bitmap->release();
    }
    uint32_t at(int32_t x, int32_t y)
    {
        // The row length is in bytes, hence the division by 4. With 160 bytes a row, pixel (15,
        // 30) is entry 30 * 40 + 15 = 1215. Both coordinates must lie within 0 to 39.
        return reinterpret_cast<const uint32_t*>(bitmap->getPixels())[y * UDIBitmap::getRowBytes(bitmap) / 4 + x];
    }
    UDIBitmap* bitmap = nullptr;
    UOffscreen* offscreen = nullptr;
    ViewsRoot* root = nullptr;
};

// The button frame is drawn here, in the delegating scheme's own code, but
// with the pens the parent answers.
TEST_F(SchemeDrawFixture, DelegatingButtonFrameDrawsInTheParentsColours)
{
    auto* parent = new UScheme;
    parent->loadSystemColors();
    auto* delegating = new UDelegatingScheme(parent);
    // Changed after the delegating scheme was made, and once more between the two drawings, so a
    // pen copied at construction or kept from the first drawing would give the wrong colour.
    parent->setColor(3, UColor::fromRGB(0x00FF00));
    {
        UDrawPort port(root);
        delegating->drawButtonFrame(port, FTypes::Rect(5, 5, 30, 30), false);
    }
    // (15, 30) lies on the frame's bottom line, away from the corners. The port has gone out of
    // scope by now, so its work is finished before the pixel is read.
    EXPECT_EQ(at(15, 30), 0xFF00FF00u) << "the bottom edge in pen 3";
    parent->setColor(3, UColor::fromRGB(0x0000FF));
    {
        UDrawPort port(root);
        delegating->drawButtonFrame(port, FTypes::Rect(5, 5, 30, 30), false);
    }
    EXPECT_EQ(at(15, 30), 0xFF0000FFu);
    delegating->release();
    parent->release();
}

TEST_F(SchemeDrawFixture, ElementsOutsideTheTableDrawNothing)
{
    UScheme s;
    // An unknown kind still returns true; that nothing was drawn shows only in the pixels.
    for (int32_t kind : { 18, -4 }) {
        UDrawPort port(root);
        EXPECT_TRUE(s.drawElement(port, FTypes::Rect(0, 0, 40, 40), kind, "title"));
    }
    // Relies on a new bitmap starting out as zeros. The assert stops at the first changed pixel
    // instead of reporting up to 1600.
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 40; x++)
            ASSERT_EQ(at(x, y), 0u) << x << "," << y;
}

} // namespace
