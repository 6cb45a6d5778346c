/*
 * Drives the toolkit with event scripts and compares what the log says afterwards. Most tests run
 * the script through the whole program by way of the fixture, which leaves the exit code in
 * result, and then pass the log through a filter that keeps only the lines they are about. The
 * table tests call parse and run directly, so they can see the exact error text. The last part
 * adds a script command of its own and checks its whole life, from registration to the callback at
 * the script's end.
 */
#include "driver_test_support.h"

#include "framework/gui/driver/udriverevents.h"

#include <algorithm>

namespace {

class DriverEvents : public DriverRun
{
protected:
    // Runs the script through the program and answers the log's lines after the scene's.
    std::vector<std::string> runScript(const std::string& script)
    {
        std::string path = folder + "/script.txt";
        // Writing through a temporary closes the file at the semicolon, before the driver reads
        // it.
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path });
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        bool after = false;
        // The flag is raised after the line has been handled, so the "wrote" line itself stays out
        // and the answer begins with the one after it.
        while (std::getline(in, line)) {
            if (after)
                lines.push_back(line);
            after = after || line.rfind("wrote ", 0) == 0;
        }
        return lines;
    }
    // Set by runScript and left for the test to check, because some scripts are meant to fail.
    int32_t result = -1;
};

TEST_F(DriverEvents, ScriptedKeysMouseAndWheelReachTheToolkit)
{
    auto lines = runScript("app 1\n"
                           "key F1\n"
                           "key a Ctrl\n"
                           "key 7\n"
                           "key Shift_L Shift\n"
                           "keyup Shift_L\n"
                           "key Super_L Meta\n"
                           "keyup Super_L\n"
                           "down 10 20 2\n"
                           "up 10 20 2\n"
                           "down 30 40 1 Meta\n"
                           "wheel 5 5 2 3\n"
                           "close\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // Ctrl shows as modifier 4 and Shift as 1, and a released Shift reports 0. Pressing and
    // releasing Super_L logs nothing at all. Button 1 with Meta arrives as buttons 4 with modifier
    // 8, and the wheel's 3 is logged as a distance of -3.
    std::vector<std::string> expected { "app mode 1",
                                        "key down {0,40,0}",
                                        "key down {97,145,4}",
                                        "key down {55,135,0}",
                                        "key down {0,54,1}",
                                        "key up {0,54,0}",
                                        "mouse down 10,20 buttons 2 modifiers 0",
                                        "mouse up 10,20",
                                        "mouse down 30,40 buttons 4 modifiers 8",
                                        "wheel distance -3 axis 2",
                                        "window close" };
    // The window's expose comes first; the idle pass's mouse check may log moves.
    std::vector<std::string> seen;
    for (const std::string& l : lines)
        if (l.rfind("window draw", 0) != 0 && l.rfind("mouse move", 0) != 0)
            seen.push_back(l);
    EXPECT_EQ(seen, expected);
}

TEST_F(DriverEvents, TimersRunOnTheVirtualClockAndAlertsTakeScriptedAnswers)
{
    // From 5000 a timer of 100 fires at 5100 and 5200; advancing 250 stops at 5250, short of 5300.
    // The answer stands before the alert because it has to be waiting when the alert opens.
    auto lines = runScript("app 1\n"
                           "time 5000\n"
                           "timer 100\n"
                           "advance 250\n"
                           "answer 1\n"
                           "alert Save changes?\n"
                           "menu 7\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    std::vector<std::string> expected { "app mode 1",       "timer at 5100",        "timer at 5200",
                                        "alert Save changes?", "alert answered 2", "command 7 handled, quitting" };
    std::vector<std::string> seen;
    for (const std::string& l : lines)
        if (l.rfind("window", 0) != 0 && l.rfind("mouse move", 0) != 0)
            seen.push_back(l);
    EXPECT_EQ(seen, expected);
}

TEST_F(DriverEvents, MalformedScriptsAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* script;
        const char* error;
    } cases[] = {
        { "app 1\nnosuch\n", "line 2: unknown command nosuch" },
        { "down 1\n", "line 1: wrong number of arguments" },
        { "wheel 1 2 x 4\n", "line 1: bad number x" },
        { "advance 99999999999\n", "line 1: bad number 99999999999" },
        { "key NoSuchKey\n", "line 1: unknown key NoSuchKey" },
        { "app 1\napp 3\n", "line 2: the application runs already" },
        { "view nowhere v 0 0 10 10\n", "line 1: no window nowhere" },
        { "window w 0 x 10 10\n", "line 1: bad number x" },
        { "window w 0 0 10 10\nwindow w 0 0 10 10\n", "line 2: window w is open already" },
        { "window w 0 0 10 10\nclosewindow w\nmodal w\n", "line 3: no window w" },
        { "window w 0 0 10 10\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\n"
          "modal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\nmodal w\n",
          "line 18: modal loops nest too deep" },
    };
    for (const auto& c : cases) {
        UDriverLog log;
        std::vector<UDriverScriptLine> lines;
        std::string error;
        // One error string serves both steps, since run is skipped when parse fails.
        bool ok = UDriverEvents::parse(c.script, lines, error) && UDriverEvents::run(lines, log, error);
        EXPECT_FALSE(ok) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    // The same kind of mistake, taken through the whole program, must end in the usage code.
    runScript("nosuch\n");
    EXPECT_EQ(result, UDriver::kUsage);
}

// Only the lines the script's own windows and views logged, and the commands' answers.
std::vector<std::string> deskLines(const std::vector<std::string>& lines)
{
    // This also drops the lines giving a window's frame, so a test that wants one has to search
    // the unfiltered log.
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l.rfind("app mode", 0) != 0 && l.rfind("window ", 0) != 0)
            kept.push_back(l);
    return kept;
}

TEST_F(DriverEvents, ClicksAndKeysAreRoutedAcrossTheScriptsWindows)
{
    // Mouse positions belong to the target window, at first the one opened last. So 20,20 hits f
    // in front; after "target back" 30,40 hits b, whose corner at 10,10 makes it 20,30. Tab goes
    // to the focused view before the focus moves and passes over the plain label. The last key is
    // offered to label, under the mouse, and then to b, which has the focus.
    auto lines = runScript("window back 100 100 400 400\n"
                           "view back b 10 10 110 60\n"
                           "view back c 10 70 110 120\n"
                           "view back label 150 10 250 60 plain\n"
                           "window front 300 300 600 600\n"
                           "view front f 0 0 100 100\n"
                           "down 20 20\n"       // the overlap: the front window's view
                           "up 20 20\n"
                           "target back\n"
                           "down 30 40\n"       // the back window comes to the front
                           "up 30 40\n"
                           "front\n"
                           "key Tab\n"
                           "focus\n"
                           "key Tab Shift\n"
                           "focus\n"
                           "move 160 20\n"
                           "key Shift_L Shift\n"); // to the view under the mouse first
    EXPECT_EQ(result, UDriver::kOk) << errors;
    std::vector<std::string> expected { "back activated",  "front activated", "f focus",
                                        "f down 20,20",    "front deactivated", "back activated",
                                        "f blur",          "b focus",         "b down 20,30",
                                        "front back active back modal none",  "b key {0,2,0}",
                                        "b blur",          "c focus",         "focus c",
                                        "c key {0,2,1}",   "c blur",          "b focus",
                                        "focus b",         "label key {0,54,1}", "b key {0,54,1}" };
    EXPECT_EQ(deskLines(lines), expected);
}

TEST_F(DriverEvents, NestedModalLoopsAndClosingTheFrontWindowRunThroughTheScript)
{
    // Loops end in reverse order, inner before outer. Ending a loop does not close its window:
    // inner stays in front and active until closewindow.
    auto lines = runScript("window doc 0 0 0 0\n"
                           "window outer 200 200 300 300\n"
                           "window inner 220 220 280 280\n"
                           "modal outer\n"
                           "modal inner\n"
                           "front\n"
                           "endmodal inner\n"
                           "front\n"
                           "endmodal outer\n"
                           "front\n"
                           "closewindow inner\n"
                           "front\n"
                           "idle\n"
                           "front\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // After inner is closed, outer is in front while no window is active; outer is activated only
    // in the idle pass. That is why front is asked both before and after idle.
    std::vector<std::string> expected {
        "doc activated",
        "outer activated",
        "inner activated",
        "modal outer begins",
        "modal inner begins",
        "front inner active inner modal inner loop menus held",
        "modal inner ended",
        "front inner active inner modal outer loop menus held",
        "modal outer ended",
        "front inner active inner modal none",
        "front outer active none modal none",
        "outer activated",
        "front outer active outer modal none",
    };
    EXPECT_EQ(deskLines(lines), expected);
    // The document window made with an empty frame.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "window doc at 50,50,500,400"), lines.end());
}

TEST_F(DriverEvents, TheDesktopAnswersForScreensAndTakesDroppedDocuments)
{
    // A dialog 200 wide is centred on the 1000 wide display, at 400 to 600. Its vertical middle is
    // 415 with one display and 400 with two, the difference being the panel's strip. The text file
    // alone is refused without an open being tried; dropped together with kick.wav, both are tried
    // and the drop is accepted although one open was refused.
    auto lines = runScript("at 300 300\n"
                           "display 0 0 1000 800\n"
                           "dialog one 200 100\n"
                           "display 1000 0 800 600\n"
                           "dialog two 200 100\n"
                           "drop /tmp/notes.txt\n"
                           "drop /tmp/notes.txt /tmp/kick.wav\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    std::vector<std::string> expected {
        "at 300,300 none",
        "dialog one at 400,365,600,465", // one display: its area below the panel
        "dialog two at 400,350,600,450", // two: display 0's full bounds
        "drop refused 0",
        "open /tmp/notes.txt refused",
        "open /tmp/kick.wav",
        "drop accepted 2",
    };
    EXPECT_EQ(deskLines(lines), expected);
}

} // namespace

namespace {

// The lines about commands: what was offered to whom, answers, menus, keys.
std::vector<std::string> commandLines(const std::vector<std::string>& lines)
{
    // The word interprets is searched for anywhere because the name of whoever was asked comes
    // before it; the other words must begin the line.
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l.find(" interprets ") != std::string::npos || l.rfind("run ", 0) == 0 || l.rfind("idle run", 0) == 0 ||
            l.rfind("menu ", 0) == 0 || l.rfind("last ", 0) == 0 || l.rfind("key ", 0) == 0 ||
            l.rfind("modal ", 0) == 0)
            kept.push_back(l);
    return kept;
}

TEST_F(DriverEvents, AModalDialogHidesKeyCommandsFromTheRest)
{
    // During the modal loop the shortcut goes to the dialog alone, and neither doc nor the
    // application is asked. Once the dialog is closed, the same key goes to doc and, as doc does
    // not handle it, on to the application.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "window dialog 50 50 250 250\n"
                           "command Edit Copy Command+C\n"
                           "modal dialog\n"
                           "key c Ctrl\n"
                           "endmodal dialog\n"
                           "closewindow dialog\n"
                           "key c Ctrl\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(commandLines(lines), std::vector<std::string>({ "modal dialog begins", "dialog interprets Edit/Copy",
                                                              "modal dialog ended", "doc interprets Edit/Copy",
                                                              "application interprets Edit/Copy" }));
}

TEST_F(DriverEvents, KeysMatchAsTheLayoutProducesThem)
{
    // A US layout: Shift+7 is the keysym "ampersand" with the text "&".
    auto lines = runScript("window doc 0 0 300 300\n"
                           "answers doc 1\n"
                           "command Tools Ampersand Command+Shift+&\n"
                           "command Tools Seven Command+Shift+7\n"
                           "key ampersand Ctrl+Shift\n"
                           "key 7 Ctrl+Shift\n"
                           "menu Tools Ampersand\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(commandLines(lines),
              std::vector<std::string>({ "doc interprets Tools/Ampersand", "doc interprets Tools/Seven",
                                         "menu Tools/Ampersand shows Command+Shift+&", "doc interprets Tools/Ampersand" }));
}

TEST_F(DriverEvents, CommandsRunFromMenusTheIdlePassAndTheScript)
{
    // Zoom gets two shortcuts and its menu shows the later one, F5, but Command+1 remains taken
    // when Copy asks for it. Copy loses only the key: it can still be run by name.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "command View Zoom Command+1\n"
                           "command View Zoom F5\n"
                           "command File Save Command+S\n"
                           "command Edit Copy Command+1\n"
                           "menu View Zoom\n"
                           "run Edit Copy\n"
                           "run File Save\n"
                           "last\n"
                           "answers doc 1\n"
                           "idlerun Edit Copy\n"
                           "idle\n"
                           "advance 20\n"
                           "idle\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // After Copy and then Save were run, last still names Copy. The idle run is answered with 1
    // before doc sees the command, since the command itself waits for the idle pass; it then
    // arrives once, although two idle passes follow.
    std::vector<std::string> expected { "key Command+1 taken",
                                        "menu View/Zoom shows F5",
                                        "doc interprets View/Zoom",
                                        "application interprets View/Zoom",
                                        "doc interprets Edit/Copy",
                                        "application interprets Edit/Copy",
                                        "run Edit/Copy answers 0",
                                        "doc interprets File/Save",
                                        "application interprets File/Save",
                                        "run File/Save answers 0",
                                        "last Edit/Copy",
                                        "idle run Edit/Copy answers 1",
                                        "doc interprets Edit/Copy" };
    EXPECT_EQ(commandLines(lines), expected);
}

// The lines of the log that start with the word.
std::vector<std::string> driverEventsLinesOf(const std::vector<std::string>& lines, const std::string& word)
{
    // The added space keeps longer words apart: asking for scroll does not return lines that begin
    // with scrollview.
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(word + " ", 0) == 0)
            out.push_back(line);
    return out;
}

// The middle button drags the content; the scroll view's loop runs the
// script's moves and the release as its steps.
TEST_F(DriverEvents, MiddleButtonDragsAScrollViewsContent)
{
    // The pointer goes from 100,100 to 80,70, so the content follows it and the position becomes
    // 20 30. The second drag is never released; the script ends inside the tracking loop, which is
    // logged but does not fail the run.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "scrollview doc 10 10 210 160 600 600\n"
                           "down 100 100 2\n"
                           "move 90 80 2\n"
                           "move 80 70 2\n"
                           "up 80 70 2\n"
                           "scrollpos doc\n"
                           "down 100 100 2\n"
                           "move 100 110 2\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(driverEventsLinesOf(lines, "scroll"), std::vector<std::string> { "scroll doc 20 30" });
    EXPECT_NE(std::find(lines.begin(), lines.end(), "tracking left open"), lines.end());
}

// The vertical bar of a 200 x 150 scroll view at (10, 10): its down arrow is
// (195, 130) in the window; a line is a fifth of the 135-pixel clip.
TEST_F(DriverEvents, HeldScrollArrowRepeatsAfterAPause)
{
    // The press scrolls one line at once, 135 / 5 = 27, and at 299 nothing more has happened. By
    // 299 + 51 = 350 two repeats have brought it to 81. After the release another 500 leaves it at
    // 81, so the repeating has stopped.
    auto lines = runScript("window doc 0 0 300 300\n"
                           "scrollview doc 10 10 210 160 600 600\n"
                           "down 202 138 1\n"
                           "advance 299\n"
                           "scrollpos doc\n"
                           "advance 51\n"
                           "scrollpos doc\n"
                           "up 202 138 1\n"
                           "advance 500\n"
                           "scrollpos doc\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(driverEventsLinesOf(lines, "scroll"),
              (std::vector<std::string> { "scroll doc 0 27", "scroll doc 0 81", "scroll doc 0 81" }));
}

} // namespace

namespace {

// Counts the end callbacks of the echo command. It is never reset, so a test has to compare it
// with the value from before its own run.
int32_t gEchoEnds = 0;

// Handles the test's own script word. The first argument can be read without a check because the
// registration demands at least one. Failing means setting error and returning false; the runner
// puts the line number in front of the text.
bool echoCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    if (line.arguments[0] == "fail") {
        error = "echo failed";
        return false;
    }
    // The window is null both when no name was given and when findWindow finds none, and the
    // logged line then lacks its ending. Seeing "in a window" therefore shows that the script's
    // windows can be reached through the context.
    UWindow* window = line.arguments.size() > 1 ? context.findWindow(line.arguments[1]) : nullptr;
    context.log.line("echo " + line.arguments[0] + (window ? " in a window" : ""));
    return true;
}

// Constructed before main like other objects of namespace scope, so the word is known by the time
// a test parses a script. It takes one or two arguments, and the lambda runs when a script ends.
UDriverScriptCommandRegistration gEchoRegistration("echotest", 1, 2, echoCommand, [] { ++gEchoEnds; });

} // namespace

TEST(DriverScriptCommands, NoWordIsRegisteredTwice)
{
    // An empty list means no word is claimed twice, echotest included; a new command that reuses a
    // word fails here.
    EXPECT_EQ(UDriverEvents::duplicateScriptCommands(), std::vector<std::string> {});
}

TEST(DriverScriptCommands, RegisteredCommandsParseRunFailAndEndWithTheScript)
{
    struct Case
    {
        const char* script;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        { "window w 0 0 100 100\nechotest hello w\n", true, "" },
        { "echotest\n", false, "line 1: wrong number of arguments" },
        { "echotest fail\n", false, "line 1: echo failed" },
    };
    for (const auto& c : cases) {
        UDriverLog log;
        std::vector<UDriverScriptLine> lines;
        std::string error;
        // The other cases and earlier scripts move the counter too, so only the difference counts.
        int32_t endsBefore = gEchoEnds;
        bool parsed = UDriverEvents::parse(c.script, lines, error);
        bool ok = parsed && UDriverEvents::run(lines, log, error);
        EXPECT_EQ(ok, c.ok) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        // A script that was parsed must end exactly once, even when its command failed; one that
        // parse refused never reaches run, so no end is checked for it.
        if (parsed) {
            EXPECT_EQ(gEchoEnds, endsBefore + 1) << c.script;
        }
        if (c.ok) {
            EXPECT_NE(std::find(log.getLines().begin(), log.getLines().end(), "echo hello in a window"),
                      log.getLines().end());
        }
    }
}
