#include "driver_test_support.h"

#include "framework/gui/driver/udriverevents.h"

namespace {

class DriverEvents : public DriverRun
{
protected:
    // Runs the script through the program and answers the log's lines after the scene's.
    std::vector<std::string> runScript(const std::string& script)
    {
        std::string path = folder + "/script.txt";
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path });
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        bool after = false;
        while (std::getline(in, line)) {
            if (after)
                lines.push_back(line);
            after = after || line.rfind("wrote ", 0) == 0;
        }
        return lines;
    }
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
    };
    for (const auto& c : cases) {
        UDriverLog log;
        std::vector<UDriverScriptLine> lines;
        std::string error;
        bool ok = UDriverEvents::parse(c.script, lines, error) && UDriverEvents::run(lines, log, error);
        EXPECT_FALSE(ok) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    runScript("nosuch\n");
    EXPECT_EQ(result, UDriver::kUsage);
}

} // namespace
