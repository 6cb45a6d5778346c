/*
 * Most tests here write a small event script, run it through the driver's "events" scene and
 * compare the filtered log with an exact list, order included. The script moves its own clock with
 * "time" and "advance", so the logged times are exact and don't depend on how fast the test runs.
 * The last test draws a picture and samples its pixels. Pointer positions in the scripts are
 * window coordinates, so they must follow the rectangles given to the controls.
 */
#include "driver_test_support.h"

#include <algorithm>

namespace {

class DriverSwitches : public DriverRun
{
protected:
    // Runs the script in a window "doc" on a clock at 10 s; the log's lines
    // after the scene's that start with one of the words.
    std::vector<std::string> run(const std::string& script, std::vector<std::string> words = { "value", "event" })
    {
        std::string path = folder + "/script.txt";
        // The temporary stream closes at the end of this statement, so the script is completely
        // written before the driver opens it. The window and clock lines come first because the
        // scripts refer to "doc" and expect times from 10000.
        std::ofstream(path) << "window doc 0 0 300 300\ntime 10000\n" << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path });
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        // The added space makes a word match whole, so "value" doesn't pick up a line starting
        // with "values". Lines keep their order in the log, whichever word they match.
        while (std::getline(in, line))
            for (const std::string& word : words)
                if (line.rfind(word + " ", 0) == 0)
                    lines.push_back(line);
        return lines;
    }
    int32_t result = -1;
};

using DriverSwitchLines = std::vector<std::string>;

TEST_F(DriverSwitches, PushSendsMaximumThenMinimumInsideAndNothingOutside)
{
    // The second press is dragged out and released outside. It sends nothing at all, which shows
    // that the values go out on the release and not on the press.
    auto lines = run("control doc switch p 10 10 0 0 push\n"
                     "down 15 15 1\nup 15 15 1\n"
                     "down 15 15 1\nmove 100 100 1\nup 100 100 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSwitchLines { "value p 1 at 10000", "value p 0 at 10000" }));
}

TEST_F(DriverSwitches, PushStepsAFourStateValueAroundAndStays)
{
    std::string clicks;
    for (int i = 0; i < 4; ++i)
        clicks += "down 15 15 1\nup 15 15 1\n";
    // With a maximum of 3 the values are 0 to 3, so the fourth click wraps from 3 to 0. Unlike the
    // plain push switch, each click sends a single value and leaves it standing.
    auto lines = run("control doc switch m 10 10 0 0 push 3\n" + clicks + "controlstate m\n",
                     { "value", "state" });
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSwitchLines { "value m 1 at 10000", "value m 2 at 10000", "value m 3 at 10000",
                                          "value m 0 at 10000", "state m value 0 pressed 0 frame 0" }));
}

TEST_F(DriverSwitches, RepeatHeldOneSecondSendsAgainAt650AndThenEvery50)
{
    auto lines = run("control doc switch r 10 10 0 0 repeat\n"
                     "down 15 15 1\nadvance 1000\nup 15 15 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    DriverSwitchLines expected { "value r 1 at 10000" };
    // Holding from 10000 to 11000 gives eight repeats, at 10650, 10700 and so on up to 11000. The
    // last shares its time with the release but comes before it, as the clock advances before the
    // button goes up.
    for (int32_t t = 10650; t <= 11000; t += 50)
        expected.push_back("value r 1 at " + std::to_string(t));
    expected.push_back("value r 0 at 11000");
    EXPECT_EQ(lines, expected);
}

TEST_F(DriverSwitches, OnOffFiresScriptEventsAndReturnPulsesAnOnSwitch)
{
    // For each click the script event is logged before the value. The Return key holds switch q
    // down for 130 milliseconds: after 129 it is still pressed on frame 3, and one more brings the
    // release at 10130.
    auto lines = run("control doc switch o 10 10 0 0 onoff\n"
                     "control doc switch q 50 10 0 0 on\n"
                     "down 15 15 1\nup 15 15 1\ndown 15 15 1\nup 15 15 1\n"
                     "controlfocus q\nkey Return\nadvance 129\ncontrolstate q\nadvance 1\ncontrolstate q\n",
                     { "value", "event", "state" });
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSwitchLines { "event o onSwitchon", "value o 1 at 10000", "event o onSwitchoff",
                                          "value o 0 at 10000", "value q 1 at 10000",
                                          "state q value 1 pressed 1 frame 3", "value q 0 at 10130",
                                          "state q value 0 pressed 0 frame 0" }));
}

TEST_F(DriverSwitches, ClickThroughAndModifiedClicks)
{
    // The plain view lies under both switches and logs each click that gets through. The third
    // click holds Shift, so switch k takes it and the view logs no third line.
    auto lines = run("view doc under 0 0 100 100 plain\n"
                     "control doc switch c 10 10 0 0 onoff+clickthrough\n"
                     "control doc switch k 50 10 0 0 onoff+modifiedclick\n"
                     "down 15 15 1\nup 15 15 1\n"
                     "down 55 15 1\nup 55 15 1\n"
                     "down 55 15 1 Shift\nup 55 15 1 Shift\n",
                     { "value", "under" });
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // The click-through switch changes and lets the view below have the
    // click; a plain click passes a modified-click switch by.
    EXPECT_EQ(lines, (DriverSwitchLines { "value c 1 at 10000", "under down 15,15", "under down 55,15",
                                          "value k 1 at 10000" }));
}

TEST_F(DriverSwitches, CommandMenusActionsAndDisabledSwitches)
{
    // The click on the menu switch logs a pop-up and no value, and the 3 set before it is back to
    // 0 afterwards.
    auto lines = run("control doc switch cm 10 10 0 0 commandmenu 5\n"
                     "controlset cm 3\n"
                     "down 15 15 1\nup 15 15 1\ncontrolstate cm\n"
                     "control doc switch a 50 10 0 0 onoff+action\n"
                     "down 55 15 1\nup 55 15 1\ncontrolset a 0\n"
                     "control doc switch d 90 10 0 0 onoff\ncontrolenable d 0\n"
                     "down 95 15 1\nup 95 15 1\ncontrolstate d\n",
                     { "value", "state", "application", "popup" });
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // The action runs twice, once for the click and once for "controlset a 0", though only the
    // click logs a value. The disabled switch adds nothing but its unchanged state.
    EXPECT_EQ(lines, (DriverSwitchLines { "popup at 10,40", "state cm value 0 pressed 0 frame 0",
                                          "value a 1 at 10000", "application interprets Driver/a",
                                          "application interprets Driver/a", "state d value 0 pressed 0 frame 0" }));
}

TEST_F(DriverSwitches, AShapedSwitchTakesOnlyClicksOnOpaquePixels)
{
    // The switch starts at x 10, so the first click hits its column 1 and the second its column 2.
    // Only the second yields values, which puts the edge of the opaque pixels between them.
    auto lines = run("control doc switch s 10 10 0 0 push+shaped\n"
                     "down 11 15 1\nup 11 15 1\n"
                     "down 12 15 1\nup 12 15 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSwitchLines { "value s 1 at 10000", "value s 0 at 10000" }));
}

TEST_F(DriverSwitches, ABlinkSwitchChangesItsLookEvery250Milliseconds)
{
    std::string steps;
    for (int i = 0; i < 4; ++i)
        steps += "advance 250\ncontrolstate b\n";
    // This "time" line replaces the 10000 that run writes first. The looks are read at 10350,
    // 10600, 10850 and 11100, and a last time at 11350 with the blink value set.
    auto lines = run("time 10100\ncontrol doc blink b 10 10 0 0\ncontrolset b 1\n" + steps
                         + "controlset b-blink 1\nadvance 250\ncontrolstate b\n",
                     { "state" });
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // Four readings from the loop and one after it; the indexing below needs all five.
    ASSERT_EQ(lines.size(), 5u);
    // Alternating looks, then still once the blink value is up.
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(lines[1], lines[3]);
    EXPECT_EQ(lines[4], "state b value 1 pressed 0 frame 2");
}

TEST_F(DriverSwitches, BoxesToggleRadiosStayOnAndPushBoxesPulse)
{
    // Box h has a maximum of 100 and is set to 50 first: a click on a value in between switches it
    // off, not up. The radio button is clicked twice but logs once, since a click on a lit one
    // changes nothing.
    auto lines = run("control doc checkbox c 10 10 100 30\n"
                     "control doc checkbox h 10 40 100 60 - 100\n"
                     "control doc radio r 10 70 100 90\n"
                     "control doc pushbox p 10 100 100 120\n"
                     "down 15 20 1\nup 15 20 1\ndown 15 20 1\nup 15 20 1\n"
                     "controlset h 50\ndown 15 50 1\nup 15 50 1\n"
                     "down 15 80 1\nup 15 80 1\ndown 15 80 1\nup 15 80 1\n"
                     "down 15 110 1\nup 15 110 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverSwitchLines { "value c 1 at 10000", "value c 0 at 10000", "value h 0 at 10000",
                                          "value r 1 at 10000", "value p 1 at 10000", "value p 0 at 10000" }));
}

TEST_F(DriverSwitches, ATextButtonSendsItsMaximumOnEveryClickInside)
{
    auto lines = run("control doc button b 10 10 90 36 - 1\n"
                     "down 20 20 1\nup 20 20 1\ndown 20 20 1\nup 20 20 1\n"
                     "down 20 20 1\nmove 200 200 1\nup 200 200 1\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // Two clicks give two equal lines with no 0 between them, unlike the push box. The third press
    // is released outside and sends nothing.
    EXPECT_EQ(lines, (DriverSwitchLines { "value b 1 at 10000", "value b 1 at 10000" }));
}

TEST_F(DriverSwitches, KindsShowTheirStripFramesAndADisabledSwitchIsGreyed)
{
    auto px = draw("switch-kinds", 320, 120);
    for (int32_t i = 0; i < 6; ++i) {
        const std::string line = "switch look" + std::to_string(i) + " frame " + std::to_string(i) + " size 20 20";
        EXPECT_NE(std::find(logLines.begin(), logLines.end(), line), logLines.end()) << line;
    }
    const uint32_t colors[6] = { 0xFF202080, 0xFF2020C0, 0xFF2080C0, 0xFF208020, 0xFF20C020, 0xFF80C020 };
    // The switches are 20 pixels wide and 25 apart, so i * 25 + 10 is the middle of each, and its
    // colour tells which strip frame was drawn.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(pixelsNear(px.at(i * 25 + 10, 10), colors[i], 2)) << i << " " << std::hex << px.at(i * 25 + 10, 10);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "switch disabled frame 0"), logLines.end());
    const uint32_t grey = px.at(10, 35);
    // The log says frame 0, yet the pixel must differ clearly from that frame's own colour, so the
    // greying happens in the drawing and not by choosing another frame.
    EXPECT_FALSE(pixelsNear(grey, colors[0], 8)) << std::hex << grey;
    EXPECT_FALSE(pixelsNear(grey, colors[3], 8)) << std::hex << grey;
    // A transparent button draws its face; with "nodraw" nothing at all.
    EXPECT_NE(px.at(202, 97), 0u);
    for (int32_t x = 250; x < 290; x += 3)
        EXPECT_EQ(px.at(x, 105), 0u) << x;
    // A text switch without a strip draws the scheme's button.
    EXPECT_NE(px.at(62, 97), 0u);
    // The colour cell's fill inside its border and outline.
    EXPECT_TRUE(pixelsNear(px.at(175, 95), 0xFF336699, 2)) << std::hex << px.at(175, 95);
}

} // namespace
