// Drags inside the program and drops of other programs, run as event
// scripts on the headless backend and read back from the log.
#include "driver_test_support.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs a script through the events scene and hands back a filtered log, so that a test can compare
// whole drag sequences without the lines about windows and the scene.
class DriverDrag : public DriverRun
{
protected:
    // The log's lines of the script's views and scroll views.
    std::vector<std::string> run(const std::string& script)
    {
        std::string path = folder + "/script.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the driver opens it.
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", logPath = folder + "/out.log";
        // EXPECT is needed here, as ASSERT returns without a value and would not compile in a
        // function that returns a vector. After a failure the log is still read.
        EXPECT_EQ(runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", logPath, "--script", path }),
                  UDriver::kOk)
            << errors;
        // The filter drops "activated" anywhere in a line and the other words at its start. The
        // prefixes scene, size and wrote carry no trailing space, so a script's view whose name
        // begins with one of them would lose its lines too.
        std::ifstream in(logPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find("activated") == std::string::npos && line.rfind("window ", 0) != 0 &&
                line.rfind("app ", 0) != 0 && line != "events" && line.rfind("scene", 0) != 0 &&
                line.rfind("size", 0) != 0 && line.rfind("wrote", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(DriverDrag, ADropOnAnotherWindowHandsTheTargetTheSourcesOwnPackage)
{
    // Window B stands at 300,0 and each view at 10,10 in its window. The move to 350,40 therefore
    // reaches dst as 350 - 300 - 10 = 40 and 40 - 10 = 30, and the release at 360,50 as 50,40. The
    // pointer stays in A's coordinates throughout, since A is the target.
    std::vector<std::string> lines = run("window A 0 0 200 150\n"
                                         "window B 300 0 500 150\n"
                                         "dragview A src 10 10 110 110 0 moved_text\n"
                                         "dragview B dst 10 10 110 110 0\n"
                                         "target A\n"
                                         "down 20 20\n"
                                         "advance 250\n"
                                         "move 30 30 1\n"
                                         "move 350 40 1\n"
                                         "move 360 50 1\n"
                                         "up 360 50\n");
    // The full list is compared because order is the point: src gets its leave before dst gets its
    // over, and the source learns the result after the target's own leave.
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "src drag from 10,10", "src over", "src accepts 20,20", "src leave", "dst over",
                         "dst accepts 40,30", "dst accepts 50,40",
                         "dst drop 50,40 items 1 text moved text same 1 source 0 received 0 copy 0",
                         "dst leave", "src drag result 1" }));
}

TEST_F(DriverDrag, CommandHoldsADragOfTheSourceToTheStartsVerticalCoordinate)
{
    // The press at 50,50 is 40,40 inside the view. The move to 80,60 would be 70,50 there, but
    // with Ctrl held it arrives as 70,40. Alt added at the release turns the drop into a copy.
    std::vector<std::string> lines = run("window A 0 0 300 200\n"
                                         "dragview A src 10 10 210 160 11\n"
                                         "target A\n"
                                         "down 50 50\n"
                                         "advance 250\n"
                                         "move 54 50 1 Ctrl\n"
                                         "move 80 60 1 Ctrl\n"
                                         "up 80 60 1 Ctrl+Alt\n");
    EXPECT_TRUE(has(lines, "src accepts 70,40")) << "30 right and 10 down keeps the start's 40";
    EXPECT_TRUE(has(lines, "src drop 70,40 items 1 text src same 1 source 1 received 0 copy 1"));
}

TEST_F(DriverDrag, WithoutTheCopyFlagOptionNeverCopies)
{
    // The last number of dragview is 3 here and 11 in the test above, so the 8 is absent; Alt held
    // on both the move and the release then still gives copy 0.
    std::vector<std::string> lines = run("window A 0 0 300 200\n"
                                         "dragview A plain 10 10 110 110 3\n"
                                         "target A\n"
                                         "down 20 20\n"
                                         "advance 250\n"
                                         "move 30 30 1 Alt\n"
                                         "up 30 30 1 Alt\n");
    EXPECT_TRUE(has(lines, "plain drop 20,20 items 1 text plain same 1 source 1 received 0 copy 0"));
}

TEST_F(DriverDrag, ADragNearAScrollViewsEdgeScrollsIt)
{
    // The first scrollpos is read with the pointer in the middle of the 200 by 200 scroll view and
    // must still be 0 0. The moves to 170 and 171 bring it near the lower edge, and the second
    // scrollpos shows their effect.
    std::vector<std::string> lines = run("window W 0 0 300 300\n"
                                         "scrollview W 0 0 200 200 600 600\n"
                                         "dragview W src 220 10 290 60 0\n"
                                         "target W\n"
                                         "down 230 20\n"
                                         "advance 250\n"
                                         "move 240 30 1\n"
                                         "move 100 100 1\n"
                                         "scrollpos W\n"
                                         "move 100 170 1\n"
                                         "move 100 171 1\n"
                                         "scrollpos W\n"
                                         "up 100 171\n");
    ASSERT_TRUE(has(lines, "scroll W 0 0"));
    // Searching from the back finds the reading taken after the moves near the edge, not the first
    // one.
    auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("scroll W", 0) == 0; });
    // Stops the test before the iterator is dereferenced if no such line was logged.
    ASSERT_NE(last, lines.rend());
    EXPECT_NE(*last, "scroll W 0 0") << "the content scrolled down";
}

TEST_F(DriverDrag, AnotherProgramsDropOnAViewHandsItThePaths)
{
    // The drop's 5 6 are already the view's own coordinates: they come out as 5,6 without the
    // view's 10,10 being taken off. With no drag inside the program, same and source are 0 and
    // received is 1.
    std::vector<std::string> lines = run("window A 0 0 300 200\n"
                                         "dragview A dst 10 10 110 110 0\n"
                                         "drop A dst 5 6 /tmp/a.wav /tmp/b.wav\n");
    EXPECT_TRUE(has(lines, "dst drop 5,6 items 2 path /tmp/a.wav path /tmp/b.wav same 0 source 0 received 1 copy 0"));
    EXPECT_TRUE(has(lines, "drop taken"));
}

} // namespace
