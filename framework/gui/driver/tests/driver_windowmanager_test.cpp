/*
 * Runs scripts against the workspace organizer and the window browser and checks what is printed
 * after the commands. The fixture method hands the script and a list of words to a runner that
 * returns the kept lines, so a test sees only the kinds of line it names.
 */
#include "driver_test_support.h"

#include <string>
#include <vector>

namespace {

class DriverWindowManager : public DriverRun
{
protected:
    std::vector<std::string> run(const std::string& script, std::vector<std::string> words)
    {
        return runKeptLines(script, words);
    }
};

TEST_F(DriverWindowManager, TheOrganizerRefusesToRemoveTheActiveWorkspace)
{
    // The select command counts from 0 while the printed list counts from 1: index 0 is W1, which
    // the star marks as active, and index 2 is W3. The refused removal prints the unchanged list
    // again after the alert.
    auto lines = run("app 1\n"
                     "workspaces 3\n"
                     "organizer\n"
                     "organizer select workspaces 0\n"
                     "organizer press removeWorkspace\n"
                     "organizer select workspaces 2\n"
                     "organizer press removeWorkspace\n"
                     "organizer close\n",
                     { "organizer", "alert", "workspaces" });
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "workspaces menu Window (1)",
                         "organizer workspaces 1* W1 | 2 W2 | 3 W3",
                         "organizer layouts 0",
                         "alert The active workspace cannot be removed!",
                         "organizer workspaces 1* W1 | 2 W2 | 3 W3",
                         "organizer layouts 0",
                         "organizer workspaces 1* W1 | 2 W2",
                         "organizer layouts 0",
                     }));
}

TEST_F(DriverWindowManager, TheBrowserListsChildWindowsAndMinimizesThemInModeAll)
{
    auto lines = run("app 1\n"
                     "window a 0 0 200 200\n"
                     "window b 220 0 420 200\n"
                     "browser\n"
                     "browser mode all\n"
                     "browser press minimize\n"
                     "browser press restore\n"
                     "browser mode selected\n"
                     "browser select b\n"
                     "browser press minimize\n",
                     { "browser", "minimized" });
    // Stops the test on an empty list, because lines[0] is read next.
    ASSERT_GE(lines.size(), 1u);
    // The browser lists itself too.
    EXPECT_NE(lines[0].find(" Windows@1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" a@1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" b@1"), std::string::npos) << lines[0];
    // Gathers the last character of each matching line, in order. The space after the name keeps a
    // longer name with the same beginning from matching.
    auto minimized = [&lines](const std::string& name) {
        std::vector<std::string> states;
        for (const std::string& l : lines)
            if (l.rfind("minimized " + name + " ", 0) == 0)
                states.push_back(l.substr(l.size() - 1));
        return states;
    };
    // One state per press: minimize and restore reach both windows in mode all, then the last
    // press minimizes only the selected b.
    EXPECT_EQ(minimized("a"), (std::vector<std::string> { "1", "0", "0" }));
    EXPECT_EQ(minimized("b"), (std::vector<std::string> { "1", "0", "1" }));
}

} // namespace
