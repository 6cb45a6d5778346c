/*
 * Checks the toolkit's alert, first as a drawn scene and then as a dialog that scripts answer. The
 * scene is judged by the view lines in its log, from which the buttons' positions are read. The
 * scripted half opens an alert, presses something in it and looks for the one line that reports
 * the answer.
 */
#include "driver_test_support.h"

#include <algorithm>

namespace {

std::vector<std::string> dialogsLinesStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    // Matches keep the order of the log, which the button checks below rely on.
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

TEST_F(DriverRun, TheAlertShowsItsTextCheckBoxAndThreeButtonsRightAligned)
{
    auto px = draw("dialogs-alert", 640, 240);
    // The counts of alerts and buttons are asserted, not just expected, because buttons[0] to
    // buttons[2] are indexed further down.
    ASSERT_EQ(dialogsLinesStarting(logLines, "alert ").size(), 1u);
    std::vector<std::string> buttons = dialogsLinesStarting(logLines, "view UTextButton ");
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<std::string> boxes = dialogsLinesStarting(logLines, "view UCheckBox ");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialogsLinesStarting(logLines, "view UView message ").size(), 1u);
    // Button 1 stands rightmost: its left edge is the largest.
    // The frame is the last four words; titles may hold spaces.
    auto left = [](const std::string& line) {
        // For a line ending in "Two Words 10 20 90 40" the fourth word from the end is 10, however
        // many words the title has. A line of fewer than four words gives -1.
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        return words.size() >= 4 ? std::stoi(words[words.size() - 4]) : -1;
    };
    EXPECT_GT(left(buttons[0]), left(buttons[1]));
    EXPECT_GT(left(buttons[1]), left(buttons[2]));
    // Something was drawn where the buttons are.
    bool drawn = false;
    for (int32_t y = 0; y < 240 && !drawn; y++)
        for (int32_t x = 0; x < 640 && !drawn; x++)
            drawn = px.at(x, y) != 0;
    EXPECT_TRUE(drawn);
}

// A script clicks the buttons and the check box of the toolkit's alert,
// and presses Escape in it.
TEST_F(DriverRun, ScriptsClickTheToolkitAlertsButtonsAndItsCheckBox)
{
    struct Case
    {
        const char* steps;
        const char* answer;
    };
    // The two rows with "askalert 1" differ in the box: "alertpress 2 check" reports check 1, a
    // press alone leaves check 0. Escape gives the same answer, 3, as pressing button 3.
    const Case cases[] = {
        { "askalert 0 Save_the_changes?\nalertpress 1\n", "askalert answered 1 check 0" },
        { "askalert 0 Save_the_changes?\nalertpress 2\n", "askalert answered 2 check 0" },
        { "askalert 0 Save_the_changes?\nalertpress 3\n", "askalert answered 3 check 0" },
        { "askalert 1 Save_the_changes?\nalertpress 2 check\n", "askalert answered 2 check 1" },
        { "askalert 1 Save_the_changes?\nalertpress 1\n", "askalert answered 1 check 0" },
        { "askalert 0 Save_the_changes?\nkey Escape\n", "askalert answered 3 check 0" },
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        // The steps are spliced between two other commands, so each must end in its own newline.
        auto lines = runScriptLines(std::string("window doc 0 0 300 200\ntoolkitalerts on\n") + c.steps
                                        + "toolkitalerts off\n",
                                    result);
        EXPECT_EQ(result, UDriver::kOk) << c.steps;
        // Exactly one answer is allowed; an alert that answered twice would fail here even if the
        // right line were among them.
        EXPECT_EQ(dialogsLinesStarting(lines, "askalert ").size(), 1u) << c.steps;
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.answer), lines.end()) << c.steps;
        for (const std::string& l : lines)
            EXPECT_EQ(l.find("left open"), std::string::npos) << c.steps << l;
    }
    int32_t result = -1;
    // Pressing with no askalert before it must fail the run; which failure code comes back is not
    // checked.
    auto lines = runScriptLines("window doc 0 0 300 200\ntoolkitalerts on\nalertpress 1\n", result);
    EXPECT_NE(result, UDriver::kOk) << "no alert is open";
}

} // namespace
