/*
 * Checks platform::fonts against the DejaVu faces of a test font set: listing and matching
 * families, adding a folder, metrics per em, and measuring and drawing a line. The font set
 * belongs to the whole process, so a folder added by one test is not undone by the fixture.
 * Expected sizes are the face's proportions times the point size, with tolerances for rounding.
 */
#include "platform/fonts/fonts.h"
#include "platform/fonts/tests/testfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using platform::fonts::Metrics;

class Fonts : public ::testing::Test
{
protected:
    // Skipping in SetUp also keeps the test body from running, so the tests can take the DejaVu
    // files for granted.
    void SetUp() override
    {
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    // Lists the families anew on each call, so a folder added in between is seen.
    bool listed(const std::string& family)
    {
        auto families = platform::fonts::listFamilies();
        return std::find(families.begin(), families.end(), family) != families.end();
    }
};

TEST_F(Fonts, TheTestSetHoldsDejaVuFamiliesEachOnce)
{
    auto families = platform::fonts::listFamilies();
    EXPECT_TRUE(listed("DejaVu Sans"));
    EXPECT_TRUE(listed("DejaVu Serif"));
    EXPECT_FALSE(listed("DejaVu Sans Mono")); // left out by the test configuration
    for (const std::string& f : families)
        EXPECT_EQ(f.rfind("DejaVu", 0), 0u) << f;
    auto sorted = families;
    std::sort(sorted.begin(), sorted.end());
    // std::unique compares neighbours only, hence the sorted copy. It returns the end only when no
    // name occurs twice.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(Fonts, AFolderOfFontsJoinsTheSet)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("fonts-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(std::string(testfonts::kDejaVuFolder) + "/DejaVuSansMono.ttf", folder / "Mono.ttf");
    Metrics before;
    EXPECT_TRUE(platform::fonts::getMetrics("DejaVu Sans", before)); // Pango's map exists before the folder joins
    EXPECT_TRUE(platform::fonts::addFontFolder(folder.string()));
    EXPECT_TRUE(listed("DejaVu Sans Mono"));
    EXPECT_EQ(platform::fonts::bestMatch("DejaVu Sans Mono"), "DejaVu Sans Mono");
    Metrics mono;
    ASSERT_TRUE(platform::fonts::getMetrics("DejaVu Sans Mono", mono));
    // Every glyph of a monospaced face is about 0.6 em wide; the sans face's average is not that.
    EXPECT_NEAR(mono.averageAdvance, 0.602f, 0.01f);
    fs::remove_all(folder);
    EXPECT_FALSE(platform::fonts::addFontFolder((folder / "missing").string()));
}

TEST_F(Fonts, NamesResolveByBestMatch)
{
    EXPECT_EQ(platform::fonts::bestMatch("DejaVu Serif"), "DejaVu Serif");
    // Helvetica is not in the set, so fontconfig substitutes a family. Only the prefix is checked,
    // as any DejaVu family will do.
    std::string helvetica = platform::fonts::bestMatch("Helvetica");
    EXPECT_EQ(helvetica.rfind("DejaVu", 0), 0u) << helvetica;
    EXPECT_EQ(platform::fonts::uiFontFamily(), "DejaVu Sans");
}

TEST_F(Fonts, MetricsArePerEm)
{
    Metrics m;
    ASSERT_TRUE(platform::fonts::getMetrics("DejaVu Sans", m));
    // DejaVu Sans: ascent 0.928 em, descent 0.236 em.
    EXPECT_NEAR(m.ascent, 0.928f, 0.02f);
    EXPECT_NEAR(m.descent, 0.236f, 0.02f);
    // getMetrics turns a negative leading into 0.
    EXPECT_GE(m.leading, 0.0f);
    EXPECT_GT(m.averageAdvance, 0.3f);
    EXPECT_LT(m.averageAdvance, 0.8f);
    EXPECT_GT(m.underlineThickness, 0.0f);
    EXPECT_EQ(m.capHeight, 0.0f); // not told by Pango
}

TEST_F(Fonts, LinesMeasureByTheirAdvance)
{
    platform::fonts::FontStyle::Options o;
    o.family = "DejaVu Sans";
    o.size = 20;
    auto style = platform::fonts::FontStyle::create(o);
    ASSERT_NE(style, nullptr);
    struct Case
    {
        const char* text;
        bool measured;
    };
    // The empty text is turned down for its length and the bytes ff fe as invalid UTF-8. Both
    // leave the extent at its zeros.
    for (Case c : { Case { "", false }, Case { "\xff\xfe", false }, Case { "W", true }, Case { "caf\xc3\xa9", true } }) {
        platform::fonts::LineExtent e = platform::fonts::measureLine(*style, c.text, strlen(c.text));
        EXPECT_EQ(e.width > 0, c.measured) << c.text;
    }
    platform::fonts::LineExtent one = platform::fonts::measureLine(*style, "WWWW", 4);
    platform::fonts::LineExtent two = platform::fonts::measureLine(*style, "WWWWWWWW", 8);
    // Each width is rounded by itself: an advance of 78.4 gives 78, doubled 156, while 156.8 gives
    // 157. Hence the tolerance of 1.
    EXPECT_NEAR(two.width, 2 * one.width, 1);
    // At 72 pixels per inch points are pixels: about 0.93 em above the baseline.
    EXPECT_NEAR(one.ascent, 19, 1);
    // 0.236 em at 20 points is 4.72 pixels, rounded to 5.
    EXPECT_NEAR(one.descent, 5, 1);
    // A style keeps its own copy of the options, so a new size needs a new style.
    o.size = 40;
    auto big = platform::fonts::FontStyle::create(o);
    EXPECT_NEAR(platform::fonts::measureLine(*big, "WWWW", 4).width, 2 * one.width, 2);
}

TEST_F(Fonts, LinesDrawInTheStyleColourOnTheBaseline)
{
    platform::fonts::FontStyle::Options o;
    o.family = "DejaVu Sans";
    o.size = 20;
    o.red = 0xFFFF;
    auto style = platform::fonts::FontStyle::create(o);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40);
    cairo_t* cr = cairo_create(surface);
    EXPECT_FALSE(platform::fonts::drawLine(nullptr, *style, "I", 1, 10, 30));
    EXPECT_FALSE(platform::fonts::drawLine(cr, *style, "", 0, 10, 30));
    ASSERT_TRUE(platform::fonts::drawLine(cr, *style, "I", 1, 10, 30));
    // Cairo wants pending drawing flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Both start outside the image, so a drawing that leaves no solid pixel fails the checks at
    // the end.
    int top = 40, bottom = -1;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 60; x++) {
            // ARGB32 pixels are 32-bit words in the machine's byte order with alpha in the top
            // byte, so the shift and mask below hold on either order. The stride counts bytes.
            uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            // Leaves out the faint pixels of smoothed edges, which would blur the top and bottom
            // rows.
            if (p >> 24 > 0x80) {
                EXPECT_EQ(p & 0xFFFF, 0u) << "red only";
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // A capital stands on the baseline and reaches about 0.73 em above it.
    EXPECT_EQ(bottom, 29);
    // The baseline at y = 30 is the upper edge of row 30, so the letter's lowest row is 29. Its
    // height of 0.73 × 20 = 14.6 pixels puts the top near row 15.
    EXPECT_NEAR(top, 30 - 15, 1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace
