// The built player started again and again over one settings folder, as a
// user starts it: renders, headless starts ended by a termination request,
// and starts on a display quit by the Quit command. Every start after the
// first once crashed at quit (the import page's settings hook released the
// folder the settings had lent it) and left the settings save's temporary.
#include "platform/launch/launch.h"
#include "platform/launch/tests/busysocket.h"
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace quendrixtest;

namespace {

// A second of notes: renders of it are quick.
std::vector<uint8_t> startTwiceSong()
{
    return platform::midi::writeSmf(0, 480, { noteTrack({ { 0, 480, 60, 100 }, { 240, 720, 64, 90 } }) });
}

// Inode and time of every settings file under a folder: a file written
// again has another inode (a save renames a new file over it).
std::map<std::string, std::pair<ino_t, time_t>> settingsFiles(const fs::path& folder)
{
    std::map<std::string, std::pair<ino_t, time_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (entry.is_regular_file() && stat(entry.path().c_str(), &st) == 0)
            files[entry.path().string()] = { st.st_ino, st.st_mtime };
    }
    return files;
}

// A program of the system with its arguments, to its end; its stdout.
std::string runTool(const std::vector<std::string>& args, const std::string& display, int* status = nullptr)
{
    childwait::Launch launch;
    launch.argv = args;
    launch.set = { { "DISPLAY", display } };
    int code = -1;
    const std::string text = childwait::output(launch, &code, std::chrono::seconds(60));
    if (status)
        *status = code;
    return text;
}

// Without reaping it: the fixture waits for its status.
bool running(pid_t child)
{
    siginfo_t info {};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// An X server of our own without a window manager; its display, or empty.
// What the server wrote is kept, for a test that finds it unusable.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (platform::launch::findOnPath("Xvfb").empty() || pipe(fds) != 0)
            return;
        char logName[] = "/tmp/quendrix-xvfb-XXXXXX";
        const int logFd = mkstemp(logName);
        if (logFd >= 0) {
            close(logFd);
            log = logName;
        }
        // Only the write end goes to the server.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        childwait::Launch launch;
        // Without -noreset the server resets when a start's last client
        // goes, and the next start, connecting meanwhile, finds no display.
        launch.argv = { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten",
                        "tcp", "-noreset" };
        if (!log.empty())
            launch.err = log;
        server = childwait::spawn(launch);
        close(fds[1]);
        // The server writes its number and the line feed apart, and ends
        // if the pipe is closed between the two: read up to the line feed.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server > 0 && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd ready { fds[0], POLLIN, 0 };
            char piece[32];
            ssize_t got = 0;
            if (poll(&ready, 1, 1000) == 1 && (got = read(fds[0], piece, sizeof piece)) <= 0)
                break;
            number.append(piece, size_t(std::max<ssize_t>(got, 0)));
        }
        if (number.find('\n') != std::string::npos)
            name = ":" + number.substr(0, number.find('\n'));
        close(fds[0]);
    }
    ~VirtualDisplay()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            int status = 0;
            childwait::waitFor(server, status, "Xvfb, asked to end", std::chrono::seconds(30));
        }
        if (!log.empty())
            unlink(log.c_str());
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether a client can connect now, and if not what the server said.
    std::string problem() const
    {
        childwait::Launch launch;
        launch.argv = { "xdpyinfo" };
        launch.set = { { "DISPLAY", name } };
        int code = -1;
        childwait::output(launch, &code, std::chrono::seconds(30));
        if (code == 0)
            return "";
        std::ifstream said(log);
        std::stringstream text;
        text << said.rdbuf();
        return "xdpyinfo cannot connect to " + name + "; the server " + (server > 0 && running(server) ? "runs" : "has ended")
               + " and said:\n" + text.str();
    }

    std::string name;

private:
    pid_t server = -1;
    std::string log;
};

std::set<std::string> playerWindows(const std::string& display)
{
    std::set<std::string> windows;
    std::istringstream found(runTool({ "xdotool", "search", "--class", "brisel" }, display));
    for (std::string id; std::getline(found, id);)
        if (!id.empty())
            windows.insert(id);
    return windows;
}

// The largest of them: the instrument's window (its area in `area`).
std::string mainWindow(const std::set<std::string>& windows, const std::string& display, long* area = nullptr)
{
    std::string main;
    long largest = -1;
    for (const std::string& window : windows) {
        std::istringstream shell(runTool({ "xdotool", "getwindowgeometry", "--shell", window }, display));
        long width = 0, height = 0;
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("WIDTH=", 0) == 0)
                width = std::atol(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0)
                height = std::atol(line.c_str() + 7);
        }
        if (width * height > largest) {
            largest = width * height;
            main = window;
        }
    }
    if (area)
        *area = largest;
    return main;
}

} // namespace

TEST_F(QuendrixProgram, ThreeRendersOverOneSettingsFolderEachEndCleanlyAndTheLaterOnesWriteNoSettings)
{
    const fs::path song = root / "song.mid";
    writeBytes(song, startTwiceSong());
    std::map<std::string, std::pair<ino_t, time_t>> before;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        const std::string out = (root / ("out" + std::to_string(start) + ".wav")).string();
        const QuendrixRun result = render(out, song.string());
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output.rfind("quendrix: rendered " + song.string() + " (", 0), 0u) << result.output;
        EXPECT_EQ(alertLines(result.errors), "");
        EXPECT_GT(wavPeak(readFloatWav(out), 0, 1), 0.001f);
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
        if (start == 3) {
            EXPECT_EQ(settingsFiles(root / "home"), before) << "nothing in the settings changed";
        }
        before = settingsFiles(root / "home");
    }
    EXPECT_NE(savedSettings().find("targetFolder"), std::string::npos);
}

// A render does not make the editor's pages, yet the key-command file it
// saves still holds the content browser's commands and a key the user gave
// one of them.
TEST_F(QuendrixProgram, ARenderKeepsTheKeyOfABrowserCommandInTheKeyCommandFile)
{
    const fs::path song = root / "song.mid";
    writeBytes(song, startTwiceSong());
    const fs::path file = root / "home" / "config" / "Brisel 3" / "Key Commands.xml";
    ASSERT_EQ(render((root / "out1.wav").string(), song.string()).status, 0);
    std::string text = readText(file);
    const std::string import = "<string name=\"Name\" value=\"Import\"/>";
    const size_t at = text.find(import);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + import.size(), "<string name=\"Key\" value=\"Shift+F2\"/>");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const QuendrixRun second = render((root / "out2.wav").string(), song.string());
    ASSERT_EQ(second.status, 0) << second.errors;
    // As written, with the layout between the elements aside.
    auto tags = [](std::string t) {
        std::string out;
        for (size_t i = 0; i < t.size(); ++i)
            if (!(std::isspace(static_cast<unsigned char>(t[i])) && !out.empty() && out.back() == '>'))
                out += t[i];
        return out;
    };
    EXPECT_EQ(tags(readText(file)), tags(text)) << "the file holds what the user made of it";
}

namespace {

// Three headless starts of the built bundle over one settings folder, each
// ended by a termination request, made once for the tests that read them:
// a sanitized start costs about a second. What each left is taken before the
// next.
struct QuendrixHeadlessStart
{
    QuendrixRun result;
    std::vector<std::string> temporaries;
    std::string settings;
};

struct QuendrixHeadlessStartsMade
{
    fs::path root;
    std::vector<QuendrixHeadlessStart> each;
};

class QuendrixHeadlessStarts : public QuendrixSharedRun<QuendrixHeadlessStartsMade>
{
protected:
    using Start = QuendrixHeadlessStart;

    void makeRun(QuendrixHeadlessStartsMade& starts) override
    {
        for (int start = 1; start <= 3; ++start) {
            Start made;
            made.result = run(builtProgram(), true);
            made.temporaries = temporaries();
            made.settings = savedSettings();
            starts.each.push_back(std::move(made));
        }
    }
};

} // namespace

TEST_F(QuendrixHeadlessStarts, ThreeHeadlessStartsEndedByTerminationEachEndCleanly)
{
    ASSERT_EQ(shared->each.size(), 3u);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        const Start& made = shared->each[size_t(start - 1)];
        EXPECT_EQ(made.result.status, 0) << made.result.errors;
        EXPECT_EQ(alertLines(made.result.errors), "");
        EXPECT_EQ(made.temporaries, std::vector<std::string> {});
        EXPECT_NE(made.settings.find("First Start"), std::string::npos);
    }
}

// The first of them, on a home of its own, is the plain start from the
// built bundle. With the leak check on: the instrument module's own
// framework copy goes with its unload, so nothing it made is left
// unreachable.
TEST_F(QuendrixHeadlessStarts, SamplerStartsFromTheBuiltBundleAndQuits)
{
    ASSERT_FALSE(shared->each.empty());
    const QuendrixRun& result = shared->each[0].result;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(alertLines(result.errors), "");
    EXPECT_NE(shared->each[0].settings.find("First Start"), std::string::npos);
}

// On a display, as a user quits it: Ctrl+Q, then Return for the question
// whether to quit with the instrument's window open.
TEST_F(QuendrixProgram, ThreeStartsOnADisplayQuitByTheQuitCommandEachEndCleanly)
{
    if (platform::launch::findOnPath("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    VirtualDisplay display;
    if (display.name.empty())
        GTEST_SKIP() << "no X server of our own (Xvfb) could be started";
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        RunOptions options;
        options.ui = RunOptions::Ui::Display;
        options.display = display.name;
        options.timeoutSeconds = 120;
        bool quitSent = false;
        options.whileRunning = [&](pid_t child) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // The start-up screen (the 400 x 240 about picture) comes
            // first: wait for the larger player's window.
            std::set<std::string> windows;
            for (long area = 0; running(child) && area <= 400 * 240 && std::chrono::steady_clock::now() < until;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                windows = playerWindows(display.name);
                if (!windows.empty())
                    mainWindow(windows, display.name, &area);
            }
            // Let the start-up finish drawing its windows.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            windows = playerWindows(display.name);
            if (windows.empty())
                return;
            const std::string main = mainWindow(windows, display.name);
            const auto quit = [&] {
                runTool({ "xdotool", "windowfocus", "--sync", main }, display.name);
                runTool({ "xdotool", "key", "--window", main, "ctrl+q" }, display.name);
            };
            quit();
            quitSent = true;
            // On a loaded machine the first key can come before the player
            // reads keys: it is pressed again while no question has shown.
            auto lastQuit = std::chrono::steady_clock::now();
            while (running(child) && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                bool asked = false;
                for (const std::string& window : playerWindows(display.name))
                    if (!windows.count(window)) {
                        asked = true;
                        runTool({ "xdotool", "windowfocus", "--sync", window }, display.name);
                        runTool({ "xdotool", "key", "--window", window, "Return" }, display.name);
                    }
                if (!asked && std::chrono::steady_clock::now() - lastQuit > std::chrono::seconds(5)) {
                    quit();
                    lastQuit = std::chrono::steady_clock::now();
                }
            }
        };
        const QuendrixRun result = run(builtProgram(), options);
        EXPECT_TRUE(quitSent) << "the player showed no window. " << display.problem();
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(alertLines(result.errors), "");
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
        EXPECT_NE(savedSettings().find("First Start"), std::string::npos);
    }
}

// What a settings save and a render left when they were killed goes at the
// next start, once it is old enough that no save can still be making it.
TEST_F(QuendrixProgram, AStartRemovesWhatKilledSavesAndRendersLeft)
{
    const fs::path song = root / "song.mid";
    writeBytes(song, startTwiceSong());
    ASSERT_EQ(render((root / "out.wav").string(), song.string()).status, 0);
    fs::path settings;
    for (const auto& entry : fs::recursive_directory_iterator(root / "home"))
        if (entry.path().filename() == "Defaults.xml")
            settings = entry.path().parent_path();
    ASSERT_FALSE(settings.empty());
    const fs::path leftovers[] = { settings / "Defaults.xml.Ab12Cd.brisel-save", root / ".wavwriter-Zy98Xw" };
    const time_t then = time(nullptr) - 3600;
    const timespec times[2] = { { then, 0 }, { then, 0 } };
    for (const fs::path& path : leftovers) {
        std::ofstream(path) << "<Defaults>\r   <int name=";
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    const QuendrixRun result = render((root / "out.wav").string(), song.string());
    EXPECT_EQ(result.status, 0) << result.errors;
    for (const fs::path& path : leftovers)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(temporaries(), std::vector<std::string> {});
}

namespace {

// Whether the process holds SIGINT blocked, as the player does from its
// first steps on.
bool blocksInterrupt(pid_t child)
{
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1) & 1) != 0;
    return false;
}

} // namespace

// A second start whose running player takes no connection (its queue full
// of idle peers, or the player hung) ends within a few seconds with one line
// naming the player; a quit signal ends its wait at once.
TEST_F(QuendrixProgram, ASecondStartAgainstABusyPlayerEndsWithOneLineOrAtOnceByAQuitSignal)
{
    const fs::path runtime = root / "run";
    fs::create_directories(runtime);
    ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
    BusySocket busy((runtime / "quendrix-start").string());
    ASSERT_TRUE(busy.full);
    std::ofstream(runtime / "quendrix-start.lock") << "4242\n";
    RunOptions options;
    options.args = { (root / "a.fxb").string() };
    options.environment = { { "XDG_RUNTIME_DIR", runtime.string() } };
    options.timeoutSeconds = 120;
    const QuendrixRun waited = run(builtProgram(), options);
    EXPECT_EQ(waited.status, 1);
    EXPECT_EQ(programLines(waited.errors),
              "quendrix: the running player (pid 4242) is busy and did not take the files; try again once it answers\n");

    bool sent = false;
    options.whileRunning = [&](pid_t child) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!blocksInterrupt(child) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sent = kill(child, SIGINT) == 0;
    };
    const QuendrixRun interrupted = run(builtProgram(), options);
    ASSERT_TRUE(sent);
    EXPECT_EQ(interrupted.status, 128 + SIGINT) << interrupted.errors;
    EXPECT_EQ(programLines(interrupted.errors), "");
    EXPECT_LT(interrupted.seconds, waited.seconds) << "the signal ended the wait before its time";
}

// A headless player plays what a MIDI input brings, and on a first start
// none is chosen: it says so once, with the setting and its file, and says
// nothing once the setting names an input. A render chooses its own.
TEST_F(QuendrixProgram, AHeadlessStartWithNoMidiInputChosenSaysSoOnceWithTheSetting)
{
    const std::string settings = (root / "home" / "config" / "Quendrix Standalone" / "Defaults.xml").string();
    const std::string line = "quendrix: no MIDI input is chosen, so no notes arrive; with no player running, set "
                             "\"MIDI Port\" of the group \"QuendrixMidi\" in " + settings
        + " to \"All MIDI Inputs\" (every source) or to one source's name";
    auto count = [&](const std::string& errors) {
        size_t n = 0;
        for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1))
            ++n;
        return n;
    };
    const QuendrixRun first = run(builtProgram(), true);
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(count(first.errors), 1u) << first.errors;

    std::string saved = readText(settings);
    const std::string empty = "<string name=\"MIDI Port\" value=\"\"/>";
    const size_t at = saved.find(empty);
    ASSERT_NE(at, std::string::npos) << saved;
    saved.replace(at, empty.size(), "<string name=\"MIDI Port\" value=\"All MIDI Inputs\"/>");
    writeBytes(settings, std::vector<uint8_t>(saved.begin(), saved.end()));
    const QuendrixRun chosen = run(builtProgram(), true);
    EXPECT_EQ(chosen.status, 0) << chosen.errors;
    EXPECT_EQ(chosen.errors.find("no MIDI input is chosen"), std::string::npos) << chosen.errors;

    const fs::path song = root / "song.mid";
    writeBytes(song, startTwiceSong());
    fs::remove(settings);
    const QuendrixRun rendered = render((root / "out.wav").string(), song.string());
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_EQ(rendered.errors.find("no MIDI input is chosen"), std::string::npos) << rendered.errors;
}
