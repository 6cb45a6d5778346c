/*
 * Drives a tool viewer with text scripts and compares the lines it logs with exact lists. Each
 * test starts from the same window of three objects, appends mouse and tool commands, and runs the
 * whole through a fixture method that also checks that the script succeeded. Since the lists are
 * compared whole, an extra line fails a test just as a missing one does.
 */
#include "driver_test_support.h"

#include <string>
#include <vector>

namespace {

class DriverTools : public DriverRun
{
protected:
    // The viewer's own lines: what it logged of its actions and selection.
    std::vector<std::string> script(const std::string& text)
    {
        int32_t result = -1;
        std::vector<std::string> lines = runScriptLines(text, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        std::vector<std::string> kept;
        // A match at position 0 is a prefix test, so lines of other kinds drop out before the
        // lists are compared.
        for (const std::string& l : lines)
            if (l.rfind("tools ", 0) == 0 || l.rfind("action ", 0) == 0 || l.rfind("w interprets", 0) == 0)
                kept.push_back(l);
        return kept;
    }
    // A window with a tool viewer over three objects, c selected.
    static std::string viewer(const char* tool)
    {
        return std::string("window w 0 0 300 200\n") + "toolviewer w v 0 0 300 200 " + tool + "\n"
               + "toolobject v a 10 10 20 20\ntoolobject v b 30 30 40 40\ntoolobject v c 60 60 70 70\n"
               + "toolselect v c\n";
    }
};

TEST_F(DriverTools, AClickOnEmptySpaceStartsABandThatSelectsWhatItHoldsEvenDraggedUpAndLeft)
{
    // The band runs from 45,45 back to 5,5 and holds a and b but not c at 60, so the selected c
    // must drop out. The later click at 200,150 holds nothing and logs "-".
    const std::vector<std::string> lines
        = script(viewer("select") + "down 45 45\nmove 25 25 1\nmove 5 5 1\nup 5 5\ntoollog v\n"
                 + "down 200 150\nup 200 150\ntoollog v\n");
    const std::vector<std::string> want = { "tools v selected a,b", "tools v selected -" };
    EXPECT_EQ(lines, want);
}

TEST_F(DriverTools, CommandAtTheReleaseTogglesTheObjectsInTheBand)
{
    // The band 5,5 to 50,50 holds a and b: a was selected and goes off, b comes on, and c outside
    // the band keeps its state.
    const std::vector<std::string> lines = script(viewer("select")
                                                  + "toolselect v a c\n"
                                                    "down 5 5 1 Ctrl\nmove 30 30 1 Ctrl\nmove 50 50 1 Ctrl\n"
                                                    "up 50 50 1 Ctrl\ntoollog v\n");
    EXPECT_EQ(lines, std::vector<std::string> { "tools v selected b,c" });
}

TEST_F(DriverTools, ADoubleClickOnAnObjectSendsOpenToTheWindowAndSelectsIt)
{
    const std::vector<std::string> lines
        = script(viewer("select") + "doubleclick w 15 15\ntoollog v\nadvance 2000\ndown 35 35\nup 35 35\ntoollog v\n");
    const std::vector<std::string> want = { "w interprets Edit/Open", "tools v selected a", "tools v selected b" };
    EXPECT_EQ(lines, want) << "a single click opens nothing";
}

TEST_F(DriverTools, DraggingARightEdgeSendsTheNewAndOldSizeAndAStillReleaseNothing)
{
    // The press at 69,65 is just inside c's right edge at 70. Only that edge follows the pointer:
    // right becomes 80, while bottom stays 70 although the pointer ends at 95.
    const std::vector<std::string> lines = script(viewer("size") + "down 69 65\nmove 75 90 1\nmove 80 95 1\nup 80 95\n"
                                                  + "advance 2000\ndown 19 15\nup 19 15\ntoollog v\n");
    const std::vector<std::string> want = { "action v Edit/Size object c new 60,60,80,70 old 60,60,70,70",
                                            "tools v selected a" };
    EXPECT_EQ(lines, want);
}

TEST_F(DriverTools, ALineDraggedToTheLeftStartsAtTheEndPoint)
{
    // The action orders the points by x, not by time: the release at 100,60 is the start.
    const std::vector<std::string> lines
        = script(viewer("line") + "down 150 40\nmove 120 45 1\nmove 100 60 1\nup 100 60\n");
    EXPECT_EQ(lines, std::vector<std::string> { "action v Edit/LineManipulation start 100,60 end 150,40" });
}

} // namespace
