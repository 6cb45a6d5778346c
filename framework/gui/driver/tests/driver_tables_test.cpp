/*
 * Feeds event scripts to the driver and checks lists, combo boxes and their pop-up by the lines it
 * logs. run puts a window and a clock setting in front of a script and keeps the lines that start
 * with chosen words; states narrows these to the liststate replies. A script plays to its end
 * before anything is checked, so a click or key builds on the selection left by the one before it.
 */
#include "driver_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using DriverTableLines = std::vector<std::string>;

// Scripts over a window "doc" at (0, 0) on a clock at 10 s; lists sit at
// (10, 10) with 14-pixel rows.
class DriverTables : public DriverRun
{
protected:
    // The log's lines that start with one of the words, after the script ran.
    DriverTableLines run(const std::string& script, std::vector<std::string> words = { "list", "combo", "selector" })
    {
        int32_t result = -1;
        DriverTableLines all = runScriptLines("window doc 0 0 300 300\ntime 10000\n" + script, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        DriverTableLines lines;
        for (const std::string& line : all)
            for (const std::string& word : words)
                if (line.rfind(word + " ", 0) == 0) {
                    lines.push_back(line);
                    break;
                }
        return lines;
    }
    // Only the "liststate" lines.
    static DriverTableLines states(const DriverTableLines& lines)
    {
        DriverTableLines out;
        for (const std::string& line : lines)
            if (line.find(" anchor ") != std::string::npos)
                out.push_back(line);
        return out;
    }
    // A click on a row, with modifiers.
    static std::string click(int32_t row, const std::string& mods = "")
    {
        const std::string at = "20 " + std::to_string(rowY(row)) + " 1" + (mods.empty() ? "" : " " + mods);
        return "down " + at + "\nup " + at + "\n";
    }
    // Row 0 starts at y 10 and gives 15; row 5 starts at 80 and gives 85. This holds only for an
    // unscrolled list without a header.
    static int32_t rowY(int32_t row) { return 10 + 14 * row + 5; }

    static constexpr const char* kList = "list doc l 10 10 210 170 ";
    static constexpr const char* kRows = "rows l zero one two three four five six seven\n";
};

TEST_F(DriverTables, ShiftClickSelectsFromTheAnchorAndCommandClickToggles)
{
    // Row 5 becomes the anchor and Shift at 2 fills 2 to 5 without moving it. The plain click on 1
    // starts over, Shift at 3 gives 1 to 3, and the Command clicks take out 2 and add 6. Focus
    // stays on the plainly clicked row, and the text shown is that row's.
    auto lines = run(std::string(kList) + "0x80000\n" + kRows + click(5) + click(2, "Shift") + "liststate l\n"
                     + click(1) + click(3, "Shift") + "liststate l\n" + click(2, "Command") + "liststate l\n"
                     + click(6, "Command") + "liststate l\n");
    EXPECT_EQ(states(lines), (DriverTableLines {
                                 "list l rows 2,3,4,5 anchor 5 focus 0,5 value 4 top 0 editor none text five",
                                 "list l rows 1,2,3 anchor 1 focus 0,1 value 3 top 0 editor none text one",
                                 "list l rows 1,3 anchor 1 focus 0,1 value -1 top 0 editor none text one",
                                 "list l rows 1,3,6 anchor 1 focus 0,1 value 6 top 0 editor none text one",
                             }));
}

TEST_F(DriverTables, CommandClickInSingleSelectionReplacesTheRow)
{
    // The flags carry 0x100000 on top of the 0x80000 used above. Command does not add to the
    // selection here: row 1 is dropped and the anchor moves to 4.
    auto lines = run(std::string(kList) + "0x180000\n" + kRows + click(1) + click(4, "Command") + "liststate l\n");
    EXPECT_EQ(states(lines),
              (DriverTableLines { "list l rows 4 anchor 4 focus 0,4 value 4 top 0 editor none text four" }));
}

TEST_F(DriverTables, UpMovesFromTheAnchorsSide)
{
    struct Case
    {
        int32_t first, second;
        const char* mods;
        const char* rows;
    };
    // The key starts from the end opposite the anchor. With anchor 3 and end 6, Up goes to 5 and
    // with Shift shrinks the range to 3 to 5; with anchor 6 and end 3, Up goes to 2 and with Shift
    // grows it to 2 to 6.
    const Case cases[] = {
        { 3, 6, "", "5" },
        { 3, 6, "Shift", "3,4,5" },
        { 6, 3, "", "2" },
        { 6, 3, "Shift", "2,3,4,5,6" },
    };
    for (const Case& c : cases) {
        auto lines = run(std::string(kList) + "0x80000\n" + kRows + click(c.first) + click(c.second, "Shift")
                         + "key Up " + (c.mods[0] ? c.mods : "") + "\nliststate l\n");
        auto shown = states(lines);
        ASSERT_EQ(shown.size(), 1u) << c.first << " to " << c.second;
        // Only the rows are compared; anchor, focus and value after the key are left open.
        EXPECT_EQ(shown[0].substr(0, shown[0].find(" anchor")), std::string("list l rows ") + c.rows)
            << "anchor " << c.first << " " << c.mods;
    }
}

TEST_F(DriverTables, DraggingSelectsTheRowsPassedOver)
{
    // The pointer goes from row 1 to 2, jumps to 4 and returns to 3, so the range must shrink
    // again. Unlike a click, the drag leaves -1 as the first number of focus.
    auto lines = run(std::string(kList) + "0x80000\n" + kRows + "down 20 " + std::to_string(rowY(1)) + " 1\n"
                     + "move 20 " + std::to_string(rowY(2)) + " 1\nmove 20 " + std::to_string(rowY(4)) + " 1\n"
                     + "move 20 " + std::to_string(rowY(3)) + " 1\nup 20 " + std::to_string(rowY(3)) + " 1\n"
                     + "liststate l\n");
    EXPECT_EQ(states(lines),
              (DriverTableLines { "list l rows 1,2,3 anchor 1 focus -1,1 value -1 top 0 editor none text one" }))
        << "moving back up gives row 4 up again";
}

TEST_F(DriverTables, RightAtTheLastColumnMovesToTheNextRow)
{
    // Right goes from row 2 to 3, where the first state is taken; the next Right reaches 4 and two
    // Lefts come back to 2. No row is selected in either state, so focus and text tell the
    // position.
    auto lines = run(std::string(kList) + "0x1000000\n" + kRows + click(2) + "key Right\nliststate l\nkey Right\n"
                     + "key Left\nkey Left\nliststate l\n");
    EXPECT_EQ(states(lines), (DriverTableLines {
                                 "list l rows - anchor -1 focus 0,3 value -1 top 0 editor none text three",
                                 "list l rows - anchor -1 focus 0,2 value -1 top 0 editor none text two",
                             }));
}

TEST_F(DriverTables, TypeAheadFollowsTheTypedPrefixForASecond)
{
    // The b finds beta; r, 500 ms later, makes the prefix br and finds Bravo. After 1100 ms the
    // prefix has lapsed, and b finds beta although the current row, Bravo, starts with it too. If
    // Down did not end the typing, g would extend the earlier letters to a prefix that no row has.
    auto lines = run(std::string(kList) + "0x8080000\nrows l Alpha beta Bravo gamma\n" + click(0)
                     + "key b\nliststate l\nadvance 500\nkey r\nliststate l\nadvance 1100\nkey b\nliststate l\n"
                     + "key B\nkey Down\nkey g\nliststate l\n");
    DriverTableLines rows;
    for (const std::string& line : states(lines))
        rows.push_back(line.substr(line.rfind(" text ") + 6));
    EXPECT_EQ(rows, (DriverTableLines { "beta", "Bravo", "beta", "gamma" }))
        << "upper case matches; an arrow ends the typing, so g starts anew";
}

TEST_F(DriverTables, ADoubleClickEditsTheRowInPlace)
{
    // The editor opens with all three letters selected, so d replaces "two" and o and s follow.
    // Return puts "dos" into the row; Escape drops the x and leaves "three".
    auto lines = run(std::string(kList) + "0x80000 1\n" + kRows + click(2) + "liststate l\n" + "doubleclick doc 20 "
                     + std::to_string(rowY(2)) + "\nliststate l\nkey d\nkey o\nkey s\nkey Return\nliststate l\n"
                     + "doubleclick doc 20 " + std::to_string(rowY(3)) + "\nkey x\nkey Escape\nliststate l\n");
    EXPECT_EQ(states(lines), (DriverTableLines {
                                 "list l rows 2 anchor 2 focus 0,2 value 2 top 0 editor none text two",
                                 "list l rows 2 anchor 2 focus 0,2 value 2 top 0 editor two editing 0-3 text two",
                                 "list l rows 2 anchor 2 focus 0,2 value 2 top 0 editor none text dos",
                                 "list l rows 3 anchor 3 focus 0,3 value 3 top 0 editor none text three",
                             }));
    // The edit tells the list's target of the row once more.
    const auto edited = std::find(lines.begin(), lines.end(),
                                  "list l rows 2 anchor 2 focus 0,2 value 2 top 0 editor two editing 0-3 text two");
    // The comparison above does not stop the test when it fails, so this check must, or the next
    // line would read past the end.
    ASSERT_NE(edited, lines.end());
    EXPECT_EQ(*(edited + 1), "list l value 2");
}

TEST_F(DriverTables, TheComboBoxOpensAtItsValueAndTakesTheChosenRow)
{
    // The combo box holds 2 to 6 with 4 current, so the pop-up opens on row 2, counted from 0. At
    // y 40 the pointer is on row 0, and Return takes that row's value, 2.
    auto lines = run("combo doc c 10 10 130 30 2 6 4\ndown 125 20 1\nup 125 20 1\nselector\n"
                     "move 20 40\nselector\nkey Return\ncombostate c\nselector\n");
    EXPECT_EQ(lines, (DriverTableLines {
                         "combo c at 10,10,130,30",
                         "selector opens at 10,30,145,118",
                         "selector at 10,30,145,118 row 2 top 0",
                         "selector at 10,30,145,118 row 0 top 0",
                         "combo c list 2",
                         "combo c text 2",
                         "combo c shows 2 list 2",
                         "selector none",
                     }));
}

TEST_F(DriverTables, ReturnWithoutARowStaysOpenAndEscapeCancels)
{
    // At y 110 the pointer is inside the pop-up but below its five rows, hence row -1. The two
    // equal selector lines show that Return changed nothing. Escape leaves the value at 4 although
    // the pointer had moved to row 0 by then.
    auto lines = run("combo doc c 10 10 130 30 2 6 4\ndown 125 20 1\nup 125 20 1\nmove 20 110\nselector\n"
                     "key Return\nselector\nmove 20 40\nkey Escape\nselector\ncombostate c\n");
    EXPECT_EQ(lines, (DriverTableLines {
                         "combo c at 10,10,130,30",
                         "selector opens at 10,30,145,118",
                         "selector at 10,30,145,118 row -1 top 0",
                         "selector at 10,30,145,118 row -1 top 0",
                         "selector none",
                         "combo c shows - list 4",
                     }));
}

TEST_F(DriverTables, DraggingBelowThePopUpScrollsFasterFurtherAway)
{
    // 41 rows; the pop-up's list ends at y 118. 25 pixels below: a step
    // every 75 ms; 70 pixels below: every 5 ms. Each line is one step of the
    // pop-up's drag loop.
    auto lines = run("combo doc c 10 10 130 30 0 40 0\ndown 125 20 1\nup 125 20 1\n"
                     "down 20 49 1\nmove 20 143 1\nselector\nadvance 25\nselector\nadvance 50\nselector\n"
                     "advance 1\nselector\nmove 20 188 1\nadvance 5\nselector\nadvance 1\nselector\n"
                     "up 20 188 1\nselector\nkey Escape\n");
    DriverTableLines tops;
    for (const std::string& line : lines)
        if (line.rfind("selector at", 0) == 0)
            tops.push_back(line.substr(line.rfind(" top ") + 5));
    // The first step comes at once and gives 1. The wait must be exceeded, not just reached: 25
    // and 50 ms add up to 75 and change nothing, one more gives 2; likewise 5 ms keep 2 and the
    // sixth gives 3. Releasing the button leaves the pop-up open.
    EXPECT_EQ(tops, (DriverTableLines { "1", "1", "1", "2", "2", "3", "3" }));
}

TEST_F(DriverTables, AClickIntoAnotherWindowClosesThePopUpAndGoesNoFurther)
{
    // After target the clicks go to the other window, where (50, 50) is a point in v. The pointer
    // was on row 0 before, yet the value stays 4: closing the pop-up this way chooses nothing.
    auto lines = run("window other 400 0 600 200\nview other v 0 0 200 200\nwindow doc2 0 0 300 300\n"
                     "combo doc2 c 10 10 130 30 2 6 4\ndown 125 20 1\nup 125 20 1\nmove 20 40\n"
                     "target other\ndown 50 50 1\nup 50 50 1\nselector\ncombostate c\n"
                     "down 50 50 1\nup 50 50 1\n",
                     { "combo", "selector", "v" });
    EXPECT_EQ(lines, (DriverTableLines {
                         "combo c at 10,10,130,30",
                         "selector opens at 10,30,145,118",
                         "selector none",
                         "combo c shows - list 4",
                         "v focus",
                         "v down 50,50",
                     }))
        << "the first click only closes the pop-up; the second one reaches the view";
}

TEST_F(DriverTables, DraggingAColumnTitleMovesTheColumn)
{
    // Three 60-pixel columns in a header at the list's top; the first one is
    // dragged past the third, step by step with its picture.
    auto lines = run(std::string(kList) + "0x80008\ncolumns l A B C\nrows l zero one\ncolumnstate l\n"
                     "move 30 15\ndown 30 15 1\nmove 60 15 1\nmove 100 15 1\nmove 160 15 1\nup 160 15 1\n"
                     "columnstate l\nmove 100 15\ndown 100 15 1\nup 100 15 1\ncolumnstate l\n");
    // A spans x 10 to 69, B 70 to 129 and C 130 to 189, so the drag from 30 to 160 drops A over C
    // and gives B, C, A. The first line also pins the list's bottom at 166, where 170 was asked
    // for.
    EXPECT_EQ(lines, (DriverTableLines { "list l at 10,10,210,166 row height 14", "list l columns 0,1,2",
                                        "list l columns 1,2,0", "list l columns 1,2,0" }))
        << "a click without a move leaves the order";
}

} // namespace
