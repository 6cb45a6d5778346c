#include "driver_test_support.h"

#include <algorithm>

namespace {

class DriverSliders : public DriverRun
{
protected:
    // Runs the script in a window "doc" on a clock at 10 s; the log's lines
    // that start with one of the words.
    std::vector<std::string> run(const std::string& script, std::vector<std::string> words = { "value" })
    {
        std::string path = folder + "/script.txt";
        std::ofstream(path) << "window doc 0 0 300 300\ntime 10000\n" << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path });
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            for (const std::string& word : words)
                if (line.rfind(word + " ", 0) == 0)
                    lines.push_back(line);
        return lines;
    }
    int32_t result = -1;
};

using DriverSliderLines = std::vector<std::string>;

TEST_F(DriverSliders, AJumpClickAndADragMoveTheHandleUnderThePointer)
{
    // 100 wide, handle 16: travel 84; the click at 49 puts the centre there.
    auto lines = run("slider doc s 10 10 110 26 jump 84\n"
                     "down 59 18 1\nmove 69 18 1\nup 69 18 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSliderLines { "value s 42 at 10000", "value s 52 at 10000" }));
}

TEST_F(DriverSliders, ARampStepsAtOnceAfter500AndThenEvery50)
{
    auto lines = run("slider doc s 10 10 110 26 horizontal-small+ramp 1000 500\n"
                     "down 15 18 1\nadvance 600\nup 15 18 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSliderLines { "value s 490 at 10000", "value s 480 at 10510", "value s 470 at 10570" }));
}

TEST_F(DriverSliders, AnUpDownBoxRepeatsAndAOneArrowBoxPulses)
{
    auto lines = run("updown doc u 10 10 30 50 updown 100 10\n"
                     "down 20 15 1\nadvance 320\nup 20 15 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSliderLines { "value u 11 at 10000", "value u 12 at 10200", "value u 13 at 10250",
                                          "value u 14 at 10300" }));
}

TEST_F(DriverSliders, AOneArrowBoxHoldsItsMaximumUntilTheRelease)
{
    auto lines = run("updown doc d 10 10 30 30 down 1\n"
                     "down 20 20 1\nadvance 1000\nup 20 20 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSliderLines { "value d 1 at 10000", "value d 0 at 11000" }));
}

TEST_F(DriverSliders, AKnobTurnsToWhereItIsClicked)
{
    auto lines = run("knob doc k 10 10 50 50 - 1000\n"
                     "down 30 10 1\nup 30 10 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSliderLines { "value k 500 at 10000" }));
}

TEST_F(DriverSliders, ThePopUpSliderEditsAndPutsThePointerBack)
{
    // A value-bar slider opens a pop-up 5 pixels below its bottom centre; the
    // pointer goes onto the handle and back where the press was.
    auto lines = run("slider doc p 10 10 110 24 popup 100 50\n"
                     "down 60 17 1\npopupstate\nmove 200 200 1\nup 200 200 1\npointer\npopupstate\n",
                     { "popup", "pointer" });
    EXPECT_EQ(result, UDriver::kOk) << errors;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "popup none");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "pointer 60 17"), lines.end());
}

TEST_F(DriverSliders, LooksAreDrawnWhereTheValuesSay)
{
    auto px = draw("slider-looks", 160, 100);
    // Knobs point lower left, up and lower right.
    for (const std::string line : { "knob 0 points at 6,34", "knob 1 points at 20,0", "knob 2 points at 34,34" })
        EXPECT_NE(std::find(logLines.begin(), logLines.end(), line), logLines.end()) << line;
    EXPECT_NE(px.at(13, 27), px.at(0, 0)) << "the first knob's line towards the lower left";
    EXPECT_EQ(px.at(20, 8), px.at(0, 0));
    EXPECT_NE(px.at(70, 8), px.at(0, 0)) << "the second knob's line upwards";
    EXPECT_NE(px.at(127, 27), px.at(0, 0)) << "the third knob's line towards the lower right";
    // The split slider at 0.3 lights pixels 0 to 29.
    const uint32_t lit = 0xFFE04020, unlit = 0xFF2020A0;
    for (int32_t x : { 0, 15, 29 })
        EXPECT_TRUE(pixelsNear(px.at(x, 55), lit, 2)) << x;
    for (int32_t x : { 30, 60, 99 })
        EXPECT_TRUE(pixelsNear(px.at(x, 55), unlit, 2)) << x;
    // The display shows its third frame (rows 40 to 59 of the strip).
    EXPECT_TRUE(pixelsNear(px.at(115, 55), lit, 2));
    EXPECT_TRUE(pixelsNear(px.at(129, 69), lit, 2));
    // The scale: columns 0 to 47 full, the marker 48 to 51, the rest empty.
    for (int32_t x : { 0, 47, 48, 51 })
        EXPECT_TRUE(pixelsNear(px.at(x, 85), lit, 2)) << x;
    for (int32_t x : { 52, 99 })
        EXPECT_TRUE(pixelsNear(px.at(x, 85), unlit, 2)) << x;
}

} // namespace
