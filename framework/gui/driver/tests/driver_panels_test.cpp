/*
 * Exercises panel views, such as racks, tabs, panes, hover pads and alternate views, with scripted
 * mouse, key and timer input. Each script builds a window and one kind of panel, then acts on it,
 * and the panels log their state. The run method keeps the lines that begin with given words;
 * runAfter also drops those that the set-up alone produces.
 */
#include "driver_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DriverPanels : public DriverRun
{
protected:
    std::vector<std::string> run(const std::string& script, std::vector<std::string> words)
    {
        return runKeptLines(script, words);
    }
    // The lines of the actions, after those of the set-up.
    std::vector<std::string> runAfter(const std::string& setup, const std::string& actions,
                                      std::vector<std::string> words)
    {
        // Plays the set-up alone to count its lines, then set-up and actions together, and skips
        // that many. This needs a set-up that logs the same both times and ends with a line break,
        // as the texts are simply joined.
        size_t before = run(setup, words).size();
        std::vector<std::string> lines = run(setup + actions, words);
        // The min keeps the range valid if the second run logs fewer lines; the result is then
        // empty.
        return std::vector<std::string>(lines.begin() + std::min(before, lines.size()), lines.end());
    }
};

// Sections of 20-pixel titles and 50-pixel contents stacked from the top.
TEST_F(DriverPanels, ExpandViewsInARackActAsAnAccordion)
{
    // A plain click opens one section and closes the others, Ctrl changes just the clicked one,
    // and Alt sets all alike. With the first open, the second title covers 70 to 90, so y 80 hits
    // it; with the first two open, the third covers 140 to 160. The next command wraps from the
    // last section to the first.
    auto lines = run("window doc 0 0 400 400\n"
                     "panels rack doc\n"
                     "down 50 10 1\nup 50 10 1\npanels state doc\n"
                     "down 50 80 1 Alt\nup 50 80 1 Alt\npanels state doc\n"
                     "down 50 150 1 Ctrl\nup 50 150 1 Ctrl\npanels state doc\n"
                     "down 50 150 1\nup 50 150 1\npanels state doc\n"
                     "panels next doc\npanels state doc\n"
                     "down 50 10 1 Alt\nup 50 10 1 Alt\npanels state doc\n",
                     { "state" });
    EXPECT_EQ(lines, (std::vector<std::string> { "state 100", "state 111", "state 110", "state 001", "state 100",
                                                 "state 000" }));
}

TEST_F(DriverPanels, TabsSelectByClickAndNotRightOfTheLast)
{
    auto lines = run("window doc 0 0 400 400\npanels tabs doc\n", { "tabs" });
    ASSERT_EQ(lines.size(), 1u);
    int32_t width = std::stoi(lines[0].substr(5));
    ASSERT_GT(width, 0);
    // Three tabs within 300 pixels keep the click past the last one inside the 400-pixel window.
    ASSERT_LE(width * 3, 300);
    // For tabs 60 wide these are 150, the middle of the third tab, and 185, just right of it. That
    // second click must log nothing.
    std::string x2 = std::to_string(2 * width + width / 2), past = std::to_string(3 * width + 5);
    lines = runAfter("window doc 0 0 400 400\npanels tabs doc\n",
                "down " + x2 + " 5 1\nup " + x2 + " 5 1\n"
                "down " + past + " 5 1\nup " + past + " 5 1\n"
                "down 2 5 1\nup 2 5 1\n",
                { "tab" });
    EXPECT_EQ(lines, (std::vector<std::string> { "tab 2", "tab 0" }));
}

TEST_F(DriverPanels, CommandTabOnTheLastPaneShowsTheFirst)
{
    auto lines = runAfter("window doc 0 0 400 400\npanels multipane doc\ndown 150 150 1\nup 150 150 1\n",
                     "key Tab Ctrl\nkey Tab Ctrl\nkey Tab Ctrl\nkey Tab Shift+Ctrl\n",
                     { "pane" });
    // Starting from pane 0, Ctrl+Tab wraps from 2 to 0, and with Shift it wraps back from 0 to 2.
    EXPECT_EQ(lines, (std::vector<std::string> { "pane 1", "pane 2", "pane 0", "pane 2" }));
}

TEST_F(DriverPanels, HoverPadsHesitateNeedModifiersAndHandOver)
{
    struct Case
    {
        const char* flags;
        const char* script;
        std::vector<std::string> expected;
    } cases[] = {
        { "0", "move 50 50\nmove 150 50\n", { "pad a 1", "pad a 0", "pad b 1", "pad b 0" } },
        { "1", "move 50 50\nadvance 74\nmove 51 50\nadvance 1\nmove 150 50\nadvance 30\nmove 60 50\nadvance 80\n",
          { "pad a 1", "pad a 0", "pad a 1", "pad a 0" } },
        { "1", "move 50 50\nadvance 50\nmove 300 300\nadvance 100\n", {} },
        { "2", "move 50 50\nmove 51 50\nmove 52 50 0 Ctrl\nmove 53 50\n", { "pad a 1", "pad a 0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto lines = run(std::string("window doc 0 0 400 400\npanels hover doc ") + c.flags + "\n" + c.script,
                         { "pad" });
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(DriverPanels, AnAlternateViewShowsItsValuesSubviewAndIgnoresTheWheel)
{
    auto lines = run("window doc 0 0 400 400\npanels alternate doc\n"
                     "wheel 50 50 1 3\n"
                     "panels set doc 3\npanels set doc 9\n",
                     { "shown", "value" });
    // Values count from 1, so 3 shows the third subview. There is none for 9, which logs a dash,
    // and the wheel leaves the value at 1.
    EXPECT_EQ(lines, (std::vector<std::string> { "shown first", "value 1", "shown third", "shown -" }));
}

} // namespace
