/*
 * Checks tree and folder list views, first by pixels and a golden picture, then by scripted keys
 * and clicks. The pixel tests take positions and text width from the log and probe the picture
 * relative to them. The scripted tests print the state of a view with treelog or folderlog after
 * each step and compare the whole sequence, so a wrong step shows up at its own line. All of them
 * depend on installed fonts, and the fixture skips them when these are missing.
 */
#include "driver_test_support.h"

#include "platform/fonts/tests/testfonts.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class DriverEditor : public DriverRun
{
protected:
    // The skip returns from this method, so neither the base set-up nor the test body runs;
    // GoogleTest still calls TearDown afterwards.
    void SetUp() override
    {
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        DriverRun::SetUp();
    }
    // The script's own lines, without the pointer's moves.
    std::vector<std::string> script(const std::string& text)
    {
        int32_t result = -1;
        std::vector<std::string> lines = runScriptLines(text, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        // Besides the answers of treelog and folderlog this keeps the line logged when a tree is
        // made, which is why the expected lists begin with "tree t rows".
        std::vector<std::string> kept;
        for (const std::string& l : lines)
            if (l.rfind("tree ", 0) == 0 || l.rfind("folder ", 0) == 0)
                kept.push_back(l);
        return kept;
    }
};

TEST_F(DriverEditor, ATreeWithAHiddenRootDrawsItsRowsFromTheTopMargin)
{
    auto px = draw("treeviewer", 160, 80);
    EXPECT_EQ(logValue("rows"), 3);
    EXPECT_EQ(logValue("firsttop"), 6);
    // That is 60: three rows of 16 and another 12, twice the first row's top of 6.
    EXPECT_EQ(logValue("height"), 3 * 16 + 12);
    const int32_t x = logValue("x");
    const int32_t w = logValue("w");
    ASSERT_EQ(x, 26) << "depth 1 with the margin";
    ASSERT_GT(w, 10);
    const uint32_t blue = 0xFF3060C0u, white = 0xFFFFFFFFu;
    // Row one covers y 6 to 21, so 9 lies inside it.
    const int32_t y = 6 + 3;
    // The selection fill runs from x + 20 to x + 20 + w + 5 over the whole row.
    EXPECT_EQ(px.at(x + 20, y), blue);
    // The fill's right end is exclusive: with x 26 and a text width of 30 it would cover 46 to 80,
    // leaving 81 white.
    EXPECT_EQ(px.at(x + 20 + w + 4, y), blue);
    EXPECT_EQ(px.at(x + 20 + w + 5, y), white);
    EXPECT_NE(px.at(x + 19, 6 + 1), blue) << "the icon cell is not filled";
    // The name starts at x + 23: nothing but the fill before it.
    bool textBefore = false, textAfter = false;
    // Over the row's full height, the three columns before the name must be plain fill, while the
    // four from its start must hold at least one pixel of another colour, which is the text.
    for (int32_t yy = 6; yy < 22; ++yy) {
        for (int32_t xx = x + 20; xx < x + 23; ++xx)
            textBefore = textBefore || px.at(xx, yy) != blue;
        for (int32_t xx = x + 23; xx < x + 23 + 4; ++xx)
            textAfter = textAfter || px.at(xx, yy) != blue;
    }
    EXPECT_FALSE(textBefore);
    EXPECT_TRUE(textAfter);
    // Rows two and three are not selected.
    EXPECT_EQ(px.at(x + 20 + 1, 22 + 3), white);
}

TEST_F(DriverEditor, ASmallTreeMatchesItsGoldenPicture)
{
    auto px = draw("treeviewer", 160, 80);
    std::string golden = std::string(BRISEL_SOURCE_DIR) + "/framework/gui/driver/tests/golden/treeviewer.png";
    // Setting the variable, to whatever value, overwrites the golden picture with the one just
    // drawn. The comparison below then reads that same file back, so such a run says nothing about
    // correctness; look at the new picture before keeping it.
    if (std::getenv("BRISEL_UPDATE_GOLDEN")) {
        std::string error;
        ASSERT_TRUE(platform::image::writePngFile(golden, px.bytes.data(), px.width, px.height, px.stride, error))
            << error;
    }
    platform::image::Pixels want;
    std::string error;
    ASSERT_TRUE(platform::image::readPngFile(golden, want, error)) << error;
    // Both pictures are read with the same x and y below, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(want.width, px.width);
    ASSERT_EQ(want.height, px.height);
    int32_t off = 0;
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++)
            if (!pixelsNear(px.at(x, y), want.at(x, y), 24))
                off++;
    // Half a percent may differ: 160 * 80 / 200 allows 64 pixels beyond the tolerance of 24.
    EXPECT_LE(off, px.width * px.height / 200) << off << " pixels differ";
}

TEST_F(DriverEditor, TheExplorerShowsTheFolderChosenOnTheLeft)
{
    draw("explorer", 320, 120);
    bool titled = false;
    for (const std::string& l : logLines)
        titled = titled || l == "title Viewing: R\\Docs";
    EXPECT_TRUE(titled);
    EXPECT_EQ(logValue("listrows"), 2);
}

TEST_F(DriverEditor, ArrowsStopAtTheEndsAndPageDownStopsAtTheLastRow)
{
    // The click selects r0. Up stays there and does not climb to the hidden root R, two Downs
    // reach r2, Next goes to r4 because fewer rows than a page are left, and the last Down changes
    // nothing.
    const std::vector<std::string> lines = script("window w 0 0 300 200\n"
                                                  "tree w t 0 0 200 160 0x802 -r0 -r1 -r2 -r3 -r4\n"
                                                  "down 50 10\nup 50 10\n"
                                                  "key Up\ntreelog t\n"
                                                  "key Down\nkey Down\ntreelog t\n"
                                                  "key Next\ntreelog t\n"
                                                  "key Down\ntreelog t\n");
    const std::vector<std::string> want = {
        "tree t rows 5",
        "tree t focus r0 current R selected r0 rows 5",
        "tree t focus r2 current R selected r2 rows 5",
        "tree t focus r4 current R selected r4 rows 5",
        "tree t focus r4 current R selected r4 rows 5",
    };
    EXPECT_EQ(lines, want);
}

TEST_F(DriverEditor, LeftCollapsesThenClimbsAndTypedLettersFindTheNextMatch)
{
    // Right opens A, Down goes to B and Right opens B, making 6 rows. The first Left closes B, the
    // second climbs to A. The letters a and v, 300 apart, are taken together and find avocado;
    // after 1500 the c starts a new search. The click at y 150 lies below the last row and clears
    // focus and selection.
    const std::vector<std::string> lines = script("window w 0 0 300 200\n"
                                                  "tree w t 0 0 200 160 0x802 A/B/-c -apple -avocado -cherry\n"
                                                  "down 50 10\nup 50 10\n"
                                                  "key Right\nkey Down\nkey Right\ntreelog t\n"
                                                  "key Left\ntreelog t\n"
                                                  "key Left\ntreelog t\n"
                                                  "key a\nadvance 300\nkey v\ntreelog t\n"
                                                  "advance 1500\nkey c\ntreelog t\n"
                                                  "down 50 150\nup 50 150\ntreelog t\n");
    const std::vector<std::string> want = {
        "tree t rows 4",
        "tree t focus B current B selected B rows 6",
        "tree t focus B current B selected B rows 5",
        "tree t focus A current A selected A rows 5",
        "tree t focus avocado current R selected avocado rows 5",
        "tree t focus cherry current R selected cherry rows 5",
        "tree t focus - current R selected - rows 5",
    };
    EXPECT_EQ(lines, want);
}

TEST_F(DriverEditor, ClickingALeafMakesTheFollowingListShowItsFolder)
{
    // Right opens A, so five rows show and the click at y 26 hits a1. The list then shows A, the
    // folder holding a1, with its three entries. Clicking A itself afterwards leaves the list as
    // it was. Each folderlog follows an idle pass.
    const std::vector<std::string> lines = script("window w 0 0 400 200\n"
                                                  "tree w t 0 0 200 160 0x2 A/-a1 A/-a2 A/B/-b1 -top\n"
                                                  "folderlist f t 200 0 400 160\n"
                                                  "down 50 10\nup 50 10\nkey Right\n"
                                                  "down 70 26\nup 70 26\nidle\n"
                                                  "treelog t\nfolderlog f\n"
                                                  "down 50 10\nup 50 10\nidle\nfolderlog f\n");
    const std::vector<std::string> want = {
        "tree t rows 2",
        "tree t focus a1 current A selected a1 rows 5",
        "folder f shows A focus a1 selected - rows 3",
        "folder f shows A focus a1 selected - rows 3",
    };
    EXPECT_EQ(lines, want);
}

} // namespace
