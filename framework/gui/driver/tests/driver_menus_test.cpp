/*
 * Tests menus by playing event scripts in the driver and reading back its log, plus one scene
 * checked by its pixels. A script opens menus, clicks, picks or cancels; runScript returns the
 * lines that follow and linesOf narrows them to one kind, so unrelated lines do not disturb an
 * expectation. The driver's exit code goes to result, which a test checks before it trusts the
 * lines. Since linesOf filters by prefix, order is checked within one kind of line and not between
 * kinds.
 */
#include "driver_test_support.h"
#include "framework/base/urect.h"

#include <algorithm>
#include <cstdio>

namespace {

// Adds script runs and log filters to the common driver fixture.
class DriverMenus : public DriverRun
{
protected:
    // Runs the script and answers the log's lines after the scene's.
    std::vector<std::string> runScript(const std::string& script)
    {
        std::string path = folder + "/script.txt";
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        // The size is as small as 4x4 because the picture is of no interest here; just the log is
        // read.
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path });
        std::ifstream in(log);
        std::vector<std::string> lines;
        bool after = false;
        for (std::string line; std::getline(in, line);) {
            // Tested before the flag is updated, so the "wrote " line itself is left out and the
            // lines after it are kept.
            if (after)
                lines.push_back(line);
            after = after || line.rfind("wrote ", 0) == 0;
        }
        return lines;
    }
    // The lines that start with the text, in order.
    static std::vector<std::string> linesOf(const std::vector<std::string>& lines, const std::string& start)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0)
                out.push_back(l);
        return out;
    }
    // The frame "left,top,right,bottom" of the first menu that opened.
    static FTypes::Rect openedFrame(const std::vector<std::string>& lines)
    {
        // Stays as constructed if no menu opened, so callers check a size or position afterwards.
        FTypes::Rect r;
        for (const std::string& l : lines) {
            size_t at = l.find(" opens at ");
            if (l.rfind("menu ", 0) == 0 && at != std::string::npos) {
                // 10 is the length of " opens at ", which puts the scan on the first number.
                std::sscanf(l.c_str() + at + 10, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
                break;
            }
        }
        return r;
    }
    // Exit code of the latest runScript. A further run overwrites it, so check it before the next
    // one; -1 means that none has run.
    int32_t result = -1;
};

TEST_F(DriverMenus, ASeparatorDrawsAsOneGreyLine)
{
    platform::image::Pixels pixels = draw("menu", 160, 70);
    int32_t top = -1, bottom = -1;
    for (const std::string& l : logLines)
        if (l.rfind("row ~-~ ", 0) == 0)
            std::sscanf(l.c_str() + 8, "%d %d", &top, &bottom);
    // Both stay -1 when the scene lists no separator row, and this then fails before any pixel is
    // read.
    ASSERT_GT(bottom, top) << "the scene lists its rows";
    auto at = [&](int32_t x, int32_t y) { return pixels.at(x, y) & 0xFFFFFF; };
    // The row's first pixel line serves as the background, so the separator must not be drawn
    // there.
    uint32_t background = at(20, top);
    std::vector<int32_t> grey;
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t p = at(20, y);
        if (p == background)
            continue;
        EXPECT_TRUE(pixelsNear(p, at(60, y), 0)) << "the line runs across the row";
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Equal channels make it grey, and it must be darker than the background.
        EXPECT_TRUE(r == g && g == b && r < ((background >> 16) & 0xFF)) << std::hex << p;
        grey.push_back(y);
    }
    EXPECT_EQ(grey.size(), 1u);
}

TEST_F(DriverMenus, AMenuOpensAboveTheScreensBottom)
{
    // One item's height first, so that items and separators make 200 pixels.
    auto probe = runScript("display 0 0 1024 768\npopup 100 100 A\ncancel\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    // The frame has one pixel of border above and below, hence the 2. The 200-pixel menu below
    // likewise leaves 198 for its rows.
    int32_t itemHeight = openedFrame(probe).getHeight() - 2;
    ASSERT_GT(itemHeight, 0);
    int32_t items = 1, separators = -1;
    // Finds a mix of items and 5-pixel separators that fills 198 exactly. With 16-pixel items, one
    // leaves 182 and two leave 166, neither divisible by 5; three leave 150, which makes 30
    // separators.
    for (; items < 12 && separators < 0; ++items)
        if (198 - items * itemHeight >= 0 && (198 - items * itemHeight) % 5 == 0)
            separators = (198 - items * itemHeight) / 5;
    // The loop steps items once more after a match, so this takes that step back.
    --items;
    ASSERT_GE(separators, 0) << "no mix of " << itemHeight << " and 5 makes 198";
    std::string script = "display 0 0 1024 768\npopup 100 718";
    for (int32_t i = 0; i < items; ++i)
        script += " Item" + std::to_string(i);
    for (int32_t i = 0; i < separators; ++i)
        script += " ~-~";
    auto lines = runScript(script + "\ncancel\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    FTypes::Rect frame = openedFrame(lines);
    EXPECT_EQ(frame.getHeight(), 200);
    // Opened at 718, the menu would end at 918 on a 768-pixel screen. It is moved up to end at
    // 762, six pixels above the bottom, while its left edge stays where it was asked for.
    EXPECT_EQ(frame.top, 562);
    EXPECT_EQ(frame.left, 100);
}

TEST_F(DriverMenus, APickAnswersTheFlatIndexAndACancelLeavesTheTag)
{
    // Separators count in the flat index: A is 0, the separator 1 and B 2, with tags one higher.
    // The refused pick leaves its menu open, which is why a cancel has to follow. The last pick
    // names the item by its menu's title and its own.
    auto lines = runScript("popup 10 10 A ~-~ B\n"
                           "pick B\n"
                           "popup 10 10 A B\n"
                           "pick ~-~\n"
                           "cancel\n"
                           "popup 10 10 A B\n"
                           "pick Popup/B\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(linesOf(lines, "popup answers"),
              (std::vector<std::string> { "popup answers 2 tag 3", "popup answers -1 tag -7", "popup answers 1 tag 2" }));
    EXPECT_EQ(linesOf(lines, "select "), (std::vector<std::string> { "select 3", "select 2" }))
        << "the chosen items reached their target; the cancelled menu sent nothing";
    EXPECT_EQ(linesOf(lines, "pick ~-~"), std::vector<std::string> { "pick ~-~ refused" });
}

TEST_F(DriverMenus, ClicksChooseRowsAndCancelOutside)
{
    // Rows start one pixel below the menu's top; the second row is below the first.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "popup 10 10 A B\n"
                           "down 20 12 1\n"
                           "up 20 12 1\n"
                           "popup 10 10 A B\n"
                           "down 250 250 1\n"
                           "up 250 250 1\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(linesOf(lines, "popup answers"),
              (std::vector<std::string> { "popup answers 0 tag 1", "popup answers -1 tag -7" }));
    EXPECT_EQ(linesOf(lines, "select "), std::vector<std::string> { "select 1" });
}

TEST_F(DriverMenus, ASecondaryClickShowsTheContextMenuOfTheDeepestView)
{
    // The pick stands between down and up because the press itself opens the menu.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "view doc outer 10 10 200 200\n"
                           "view doc/outer middle 5 5 150 150\n"
                           "view doc/middle leaf 15 15 100 100\n"
                           "offers doc outer 2 Outer_item\n"
                           "offers doc leaf 2 Leaf_A Leaf_B\n"
                           "down 40 45 3\n"
                           "pick Leaf_B\n"
                           "up 40 45 3\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    // Each view gets the click in its own coordinates: 40,45 in the window is 30,35 in outer at
    // 10,10, then 25,30 in middle at 5,5, then 10,15 in leaf at 15,15. The base stays leaf all the
    // way up, and middle is asked although it offers nothing.
    EXPECT_EQ(linesOf(lines, "leaf context"), std::vector<std::string> { "leaf context at 10,15 base leaf" });
    EXPECT_EQ(linesOf(lines, "middle context"), std::vector<std::string> { "middle context at 25,30 base leaf" });
    EXPECT_EQ(linesOf(lines, "outer context"), std::vector<std::string> { "outer context at 30,35 base leaf" });
    ASSERT_EQ(linesOf(lines, "menu Popup Menu opens at 40,45,").size(), 1u);
    EXPECT_EQ(linesOf(lines, "leaf selects"), std::vector<std::string> { "leaf selects 2" });
}

TEST_F(DriverMenus, AViewAnsweringMinusOneSuppressesTheContextMenu)
{
    // The leaf has an item to offer, yet the -1 from its ancestor outer wins and no menu opens.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "view doc outer 10 10 200 200\n"
                           "view doc/outer leaf 20 20 100 100\n"
                           "offers doc outer -1\n"
                           "offers doc leaf 2 Leaf_A\n"
                           "down 40 45 3\n"
                           "up 40 45 3\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(linesOf(lines, "menu ").size(), 0u);
    EXPECT_EQ(linesOf(lines, "outer context").size(), 1u);
}

TEST_F(DriverMenus, AKeyEquivalentTypedInAWindowReachesItsItemThroughTheBar)
{
    auto lines = runScript("baritem Tools Go 42 Ctrl+G\n"
                           "window doc 0 0 300 300\n"
                           "key g Ctrl\n"
                           "key h Ctrl\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    // One line for two keys: Ctrl+G finds its item and Ctrl+H matches none. Not handled means that
    // the command went out but nothing took it.
    EXPECT_EQ(linesOf(lines, "command "), std::vector<std::string> { "command 42 not handled" });
}

TEST_F(DriverMenus, TheStripOpensTheMenuUnderATitleAndTheChoiceGoesThroughTheBar)
{
    // The press at x 80 falls between File at 67 and Edit at 102. After the refused pick File is
    // still open, so the first click at 10,10 merely closes it and the second press opens the menu
    // under the first title.
    auto lines = runScript("window doc 0 0 400 300\n"
                           "menubar doc\n"
                           "down 80 10 1\n"
                           "pick Open...\n"
                           "down 10 10 1\n"
                           "up 10 10 1\n"
                           "down 10 10 1\n"
                           "pick About_guidriver...\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(linesOf(lines, "menubar"), std::vector<std::string> { "menubar 0:guidriver 67:File 102:Edit" });
    EXPECT_EQ(linesOf(lines, "menu File opens at 67,20,").size(), 1u) << "below its title";
    EXPECT_EQ(linesOf(lines, "pick Open..."), std::vector<std::string> { "pick Open... refused" })
        << "opening refreshed the items: the application cannot open documents";
    EXPECT_EQ(linesOf(lines, "menu guidriver opens at 0,20,").size(), 1u) << "a click elsewhere closed File";
    EXPECT_EQ(linesOf(lines, "command "), std::vector<std::string> { "command 16 handled" });
}

TEST_F(DriverMenus, AScriptThatEndsWithAMenuOpenCancelsIt)
{
    auto lines = runScript("popup 10 10 A\n");
    ASSERT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(linesOf(lines, "menu left open").size(), 1u);
    EXPECT_EQ(linesOf(lines, "popup answers"), std::vector<std::string> { "popup answers -1 tag -7" });
    // Each run starts afresh, so the menu of the first script is not there to pick from and the
    // script fails.
    auto failed = runScript("pick A\n");
    EXPECT_NE(result, UDriver::kOk) << "no menu is open";
}

} // namespace
