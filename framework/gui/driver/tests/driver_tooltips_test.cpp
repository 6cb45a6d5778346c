/*
 * Checks when a tool tip shows, where it stands and what text the tip display gets. The fixture
 * puts one window with one tagged view in front of each script and keeps only the lines about tips
 * and the display, so the tests read as moves and waits of the clock.
 */
#include "driver_test_support.h"

namespace {

std::vector<std::string> tipLines(const std::vector<std::string>& lines)
{
    // The prefix "tip" has no space after it, so that "tipremove kick" is kept too.
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("tip", 0) == 0 || l.rfind("display ", 0) == 0)
            out.push_back(l);
    return out;
}

class DriverToolTips : public DriverRun
{
protected:
    std::vector<std::string> run(const std::string& script)
    {
        int32_t result = 0;
        auto lines = runScriptLines("window doc 100 100 400 300\n"
                                    "tipview doc kick 20 20 120 60 Kick_drum\n" +
                                        script,
                                    result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        return tipLines(lines);
    }
};

TEST_F(DriverToolTips, MovingEveryHalfSecondShowsNothingRestingShowsTheTag)
{
    // Each move restarts the wait: 500 after the last one there is still no tip, and 150 more, 650
    // in all, brings it. The tip's y is 100 + 60 + 2 = 162.
    auto lines = run("move 30 30\nadvance 500\nmove 31 30\nadvance 500\nmove 32 30\nadvance 500\ntip\n"
                     "advance 150\ntip\n"
                     "move 200 150\ntip\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "tip none");
    // Below the view: its window's place plus the view's bottom edge and a gap.
    EXPECT_EQ(lines[1].substr(0, 25), "tip Kick drum at 120 162 ");
    EXPECT_NE(lines[1].find(" inked"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "tip none");
}

TEST_F(DriverToolTips, AHeldButtonShowsNone)
{
    auto lines = run("move 30 30\ndown 30 30\nmove 31 30 1\nadvance 800\ntip\n");
    EXPECT_EQ(lines, (std::vector<std::string> { "tip none" }));
}

TEST_F(DriverToolTips, WithTagsOffTheDisplayStillFollowsAndLosesAGoneView)
{
    // After the view is removed the display line is still printed, with nothing behind its prefix.
    auto lines = run("tipdisplay\ntipflags 2\nmove 30 30\nadvance 800\ntip\n"
                     "tipremove doc kick\ntip\n");
    EXPECT_EQ(lines, (std::vector<std::string> { "tip none", "display Kick drum", "tipremove kick", "tip none",
                                                 "display " }));
}

TEST_F(DriverToolTips, AWindowBehindAnotherShowsNone)
{
    // The windows do not overlap, doc ending at x 400 and front starting at 500, so it is the
    // order of the windows that keeps the tip away.
    auto lines = run("tipdisplay\nwindow front 500 100 700 300\ntarget doc\nmove 30 30\nadvance 800\ntip\n");
    EXPECT_EQ(lines, (std::vector<std::string> { "tip none", "display " }));
}

} // namespace
