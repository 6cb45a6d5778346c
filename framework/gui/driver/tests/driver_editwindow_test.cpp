/*
 * Runs scripts against an edit window and checks its two right-click pop-ups, the tool palette and
 * the context menu. The fixture reduces the log to lines about the window, its tools, the menus
 * and the commands it is asked to interpret. Each test then compares these lines in order, so the
 * log shows both what a pop-up offered and what choosing from it caused.
 */
#include "driver_test_support.h"

#include <string>
#include <vector>

namespace {

class DriverEditWindow : public DriverRun
{
protected:
    // The lines of the edit window's commands, the menus and what the window was asked to do.
    std::vector<std::string> script(const std::string& text)
    {
        int32_t result = -1;
        std::vector<std::string> lines = runScriptLines(text, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        // The prefixes "edit w " and "w interprets" contain the window's name, so a script must
        // call its edit window w or those lines are lost.
        std::vector<std::string> kept;
        for (const std::string& l : lines)
            for (const char* prefix : { "edit w ", "edittool ", "toolpopup ", "item ", "menu ", "pick ", "w interprets" })
                if (l.rfind(prefix, 0) == 0) {
                    // Leaving the loop at the first match keeps a line from being added twice.
                    kept.push_back(l);
                    break;
                }
        return kept;
    }
};

TEST_F(DriverEditWindow, ReleasingARightClickPopupOverItsThirdButtonSelectsTheThirdTool)
{
    // The pop-up opens at the mouse less half a button (15): buttons 30 apart from (85, 85).
    const std::vector<std::string> lines = script("window w 0 0 300 200\n"
                                                  "editwindow w 5\n"
                                                  "edittool w\n"
                                                  "down 100 100 3 Shift\n"
                                                  "toolpopup\n"
                                                  "up 160 100 3 Shift\n"
                                                  "toolpopup\n"
                                                  "edittool w\n");
    // The release is 160 - 85 = 75 right of the pop-up's edge, and 75 / 30 gives button 2 counted
    // from 0, the third. Tool 2 is selected before the second toolpopup reports that nothing is
    // open.
    const std::vector<std::string> want = { "edittool w current 0", "toolpopup at 85,85,206,145 buttons 5",
                                            "edit w selects tool 2", "toolpopup none", "edittool w current 2" };
    EXPECT_EQ(lines, want) << "rows of 4 and 1; the release clicks the button under it and closes the pop-up";
}

TEST_F(DriverEditWindow, APlainRightClickWithoutThePreferenceOpensNoPopup)
{
    // The press matches the test above except that Shift is missing; the tool must also still be 0
    // after the release.
    const std::vector<std::string> lines
        = script("window w 0 0 300 200\neditwindow w 5\ndown 100 100 3\ntoolpopup\nup 100 100 3\nedittool w\n");
    const std::vector<std::string> want = { "toolpopup none", "edittool w current 0" };
    EXPECT_EQ(lines, want);
}

TEST_F(DriverEditWindow, TheContextMenuOffersTheWindowsCommandsAndRunsTheChosenOne)
{
    // Commands after the 2 are those the window accepts, and editmenu lists each menu's full
    // contents. Edit/Copy is in its menu but not accepted, so Edit shrinks to a single entry. In
    // pick, underscores stand for the spaces of the entry's title.
    const std::vector<std::string> lines = script("window w 0 0 300 200\n"
                                                  "editwindow w 2 Edit/Cut Zone/Split Zone/Join Zone/Trim File/Save\n"
                                                  "editmenu w File File/Save File/Close\n"
                                                  "editmenu w Edit Edit/Cut Edit/Copy\n"
                                                  "editmenu w Zone Zone/Split Zone/Join Zone/Trim\n"
                                                  "down 100 100 3\n"
                                                  "menuitems\n"
                                                  "pick Edit_-_Cut\n"
                                                  "up 100 100 3\n");
    // Guards lines[0] and begin() + 1, both invalid on an empty list.
    ASSERT_GE(lines.size(), 1u);
    // Only the beginning is compared, so whatever follows the opening point on that line may vary.
    EXPECT_EQ(lines[0].rfind("menu Popup Menu opens at 100,100,", 0), 0u) << lines[0];
    const std::vector<std::string> rest(lines.begin() + 1, lines.end());
    const std::vector<std::string> want = { "item Edit - Cut", "item Zone [Split, Join, Trim]", "pick Edit - Cut",
                                            "w interprets Edit/Cut" };
    EXPECT_EQ(rest, want) << "one command is an entry, three a sub-menu, File never";
}

TEST_F(DriverEditWindow, AViewsOwnEntriesComeFirstAndOneSeparatorLeadsTheControllers)
{
    // The press at 160,40 falls inside view v, which adds its own entry Mine. The menu is
    // cancelled, so no pick or interprets line may follow the items.
    const std::vector<std::string> lines = script("window w 0 0 300 200\n"
                                                  "editwindow w 2 Edit/Cut\n"
                                                  "editmenu w Edit Edit/Cut Edit/Copy\n"
                                                  "view w v 150 20 250 120\n"
                                                  "offers w v 0 Mine\n"
                                                  "down 160 40 3\n"
                                                  "menuitems\n"
                                                  "cancel\n"
                                                  "up 160 40 3\n");
    // The first line reports the menu's opening and is skipped; the condition avoids stepping past
    // the end of an empty log.
    const std::vector<std::string> items(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    const std::vector<std::string> want = { "item Mine", "item ~-~", "item Edit - Cut" };
    EXPECT_EQ(items, want);
}

} // namespace
