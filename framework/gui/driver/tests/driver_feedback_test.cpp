/*
 * Plays short driver scripts that drag a separator, run a ticker and pull a rubber band, then
 * checks what they log. A script goes through runScriptLines, which returns the logged lines and
 * sets result; the lines are then filtered by their first word and compared as a whole list, so a
 * missing or extra line fails as much as a wrong number. Pointer moves and time come from the
 * script itself, so the expected positions are exact. The last test looks only at result, for
 * scripts that must be refused.
 */
#include "driver_test_support.h"

#include <string>
#include <vector>

namespace {

// The lines that start with the word.
std::vector<std::string> driverFeedbackLines(const std::vector<std::string>& lines, const std::string& word)
{
    std::vector<std::string> kept;
    // The space added to the word makes it match whole: "ticker" keeps "ticker doc 0 running" but
    // would not keep a line that starts with "tickerpos".
    for (const std::string& l : lines)
        if (l.rfind(word + " ", 0) == 0)
            kept.push_back(l);
    return kept;
}

// Panes of a 200 x 300 window: the first ends at 149, the bar runs to 153.
TEST_F(DriverRun, LiveSeparatorFollowsTheScriptedDragAndStopsAtTheMinimum)
{
    int32_t result = -1;
    auto lines = runScriptLines("window doc 0 0 200 300\n"
                                "feedback separator doc 64\n"
                                "feedback panes doc\n"
                                "down 100 151 1\n"
                                "move 100 100 1\n"
                                "feedback panes doc\n"
                                "move 100 10 1\n"
                                "up 100 10 1\n"
                                "feedback panes doc\n",
                                result);
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // The press at 151 lies 2 below the bar's top at 149, and the drag keeps that offset: a move
    // to 100 puts the bar at 98 to 102. A move to 10 would give 8, but the first pane stops at 35.
    EXPECT_EQ(driverFeedbackLines(lines, "panes"),
              (std::vector<std::string> { "panes doc 149 149 153 153", "panes doc 98 98 102 102",
                                          "panes doc 35 35 39 39" }));
}

// With 0 in place of 64 the panes stay at 149 and 153 during the move and jump only at the up: 200
// less the grab offset of 2 gives 198, and the bar's 4 pixels give 202.
TEST_F(DriverRun, GhostSeparatorMovesThePanesOnRelease)
{
    int32_t result = -1;
    auto lines = runScriptLines("window doc 0 0 200 300\n"
                                "feedback separator doc 0\n"
                                "down 100 151 1\n"
                                "move 100 200 1\n"
                                "feedback panes doc\n"
                                "up 100 200 1\n"
                                "feedback panes doc\n",
                                result);
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(driverFeedbackLines(lines, "panes"),
              (std::vector<std::string> { "panes doc 149 149 153 153", "panes doc 198 198 202 202" }));
}

// One tick takes 150 on the clock, so 149 still shows 0 and one more shows 1. A further 1500 is
// ten ticks, giving 11, and 29850 more brings the total to 31500, which is 210 ticks.
TEST_F(DriverRun, TickerAdvancesOnTheVirtualClock)
{
    int32_t result = -1;
    auto lines = runScriptLines("window doc 0 0 300 200\n"
                                "feedback ticker doc 20\n"
                                "advance 149\n"
                                "feedback tickerpos doc\n"
                                "advance 1\n"
                                "feedback tickerpos doc\n"
                                "advance 1500\n"
                                "feedback tickerpos doc\n"
                                "advance 29850\n"
                                "feedback tickerpos doc\n",
                                result);
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // 210 ticks after the start the second copy reaches the start: back to 0.
    EXPECT_EQ(driverFeedbackLines(lines, "ticker"),
              (std::vector<std::string> { "ticker doc 0 running", "ticker doc 1 running", "ticker doc 11 running",
                                          "ticker doc 0 running" }));
}

TEST_F(DriverRun, FastTickerPassStopsAtTheWrap)
{
    int32_t result = -1;
    auto lines = runScriptLines("window doc 0 0 300 200\n"
                                "feedback ticker doc 20 1\n"
                                "feedback tickerpos doc\n"
                                "advance 15\n"
                                "feedback tickerpos doc\n"
                                "advance 1000\n"
                                "feedback tickerpos doc\n",
                                result);
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // The pass starts at 60 and gains 3 in 15. At that rate the last 1000 would add 200 positions,
    // well beyond the wrap, so "0 stopped" shows that it halts there and does not start round
    // again.
    EXPECT_EQ(driverFeedbackLines(lines, "ticker"),
              (std::vector<std::string> { "ticker doc 60 running", "ticker doc 63 running", "ticker doc 0 stopped" }));
}

TEST_F(DriverRun, RubberBandFollowsTheScriptedDrag)
{
    int32_t result = -1;
    auto lines = runScriptLines("window doc 0 0 300 200\n"
                                "feedback band doc\n"
                                "down 100 100 1\n"
                                "move 120 130 1\n"
                                "move 60 150 1\n"
                                "up 60 150 1\n",
                                result);
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // The drag ends left of where it began, so the corners are put in order: x 60 to 100, y 100 to
    // 150. The band is logged once, and the earlier move to 120 130 leaves no trace.
    EXPECT_EQ(driverFeedbackLines(lines, "band"), std::vector<std::string> { "band 60 100 100 150" });
}

TEST_F(DriverRun, FeedbackLinesAreCheckedBeforeTheyRun)
{
    int32_t result = -1;
    // The window exists here, so the unknown kind of feedback is what fails. The second script has
    // a known kind but names a window that was not opened.
    runScriptLines("window doc 0 0 300 200\nfeedback nothing doc\n", result);
    EXPECT_NE(result, UDriver::kOk);
    runScriptLines("feedback ticker nowhere 3\n", result);
    EXPECT_NE(result, UDriver::kOk);
}

} // namespace
