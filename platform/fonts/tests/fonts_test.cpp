#include "platform/fonts/fonts.h"
#include "platform/fonts/tests/testfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using platform::fonts::Metrics;

class Fonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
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
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(Fonts, AFolderOfFontsJoinsTheSet)
{
    namespace fs = std::filesystem;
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
    EXPECT_GE(m.leading, 0.0f);
    EXPECT_GT(m.averageAdvance, 0.3f);
    EXPECT_LT(m.averageAdvance, 0.8f);
    EXPECT_GT(m.underlineThickness, 0.0f);
    EXPECT_EQ(m.capHeight, 0.0f); // not told by Pango
}

} // namespace
