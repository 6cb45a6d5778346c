#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The built program started as a child on the headless backend with a
// private home, in the built bundle or in bundles the tests lay out.

namespace fs = std::filesystem;

namespace {

std::string binaryDir()
{
    return brisel_binary_dir();
}

std::string builtProgram()
{
    return binaryDir() + "/Quendrix/Contents/Linux/quendrix";
}

std::string moduleFile(const char* name)
{
    return binaryDir() + "/deliverables/player/modules/" + name;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct QuendrixRun
{
    int status = -1;
    std::string errors;
};

class QuendrixProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quendrix-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "home");
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A bundle of our own: the built program, an Info with the name when one
    // is given, and a "plugin.vst" over the module when one is given.
    std::string layOut(const char* name, const std::string& module)
    {
        const fs::path contents = root / "Player.app" / "Contents";
        fs::create_directories(contents / "Linux");
        fs::copy_file(builtProgram(), contents / "Linux" / "quendrix");
        if (name) {
            std::ofstream info(contents / "Info");
            info << "Name = " << name << "\nExecutable = quendrix\n";
        }
        if (!module.empty()) {
            fs::create_directories(contents / "plugin.vst" / "Contents" / "Linux");
            fs::copy_file(module, contents / "plugin.vst" / "Contents" / "Linux" / "plugin.so");
        }
        return (contents / "Linux" / "quendrix").string();
    }

    // Runs the program to its end. With `quit`, a termination request is
    // sent at once; the child holds it back until the program can take it.
    QuendrixRun run(const std::string& program, bool quit, bool headless = true, bool leakCheck = true)
    {
        const fs::path errors = root / "stderr.txt";
        // Held from before the fork, so the child cannot be ended before
        // the program takes the request over.
        sigset_t held;
        sigset_t previous;
        sigemptyset(&held);
        sigaddset(&held, SIGTERM);
        sigprocmask(SIG_BLOCK, &held, &previous);
        const pid_t child = fork();
        if (child == 0) {
            const std::string home = (root / "home").string();
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
            if (headless) {
                setenv("BRISEL_UI", "headless", 1);
            } else {
                unsetenv("BRISEL_UI");
                unsetenv("DISPLAY");
            }
            if (!leakCheck)
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            FILE* out = std::freopen(errors.c_str(), "w", stderr);
            (void)out;
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        QuendrixRun result;
        if (child < 0)
            return result;
        if (quit)
            kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.errors = readText(errors);
        return result;
    }

    // The settings the program saved under the private home.
    std::string savedSettings()
    {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(root / "home"))
            if (entry.is_regular_file())
                all += readText(entry.path());
        return all;
    }

    static std::string alertLines(const std::string& errors)
    {
        std::string lines;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("quendrix: ", 0) == 0 && line.find("no audio device found") == std::string::npos)
                lines += line + "\n";
        return lines;
    }

    fs::path root;
};

TEST_F(QuendrixProgram, WithoutPluginShowsOneAlertAndQuits)
{
    const QuendrixRun result = run(layOut(nullptr, {}), false);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(alertLines(result.errors), "quendrix: Plugin \"plugin.vst\" not found!\n");
    // Audio never started: no line about the audio device either.
    EXPECT_EQ(result.errors.find("audio"), std::string::npos);
}

TEST_F(QuendrixProgram, PluginWithoutEntryIsReportedAsNotFound)
{
    const QuendrixRun result = run(layOut("Player", moduleFile("quendrix_noentry_module.so")), false);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(alertLines(result.errors), "quendrix: Plugin \"plugin.vst\" not found!\n");
}

TEST_F(QuendrixProgram, WithoutDisplayOrHeadlessChoiceSaysHowToRender)
{
    const QuendrixRun result = run(layOut(nullptr, {}), false, false);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "quendrix: no display; to render without one: quendrix --render OUT.wav SONG.mid\n");
}

TEST_F(QuendrixProgram, SineInstrumentStartsAndQuits)
{
    const QuendrixRun result = run(layOut("Player", moduleFile("quendrix_sine_module.so")), true);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(alertLines(result.errors), "");
    // Start-up ran to its end: the first start was recorded and saved at quit.
    EXPECT_NE(savedSettings().find("First Start"), std::string::npos);
}

TEST_F(QuendrixProgram, SamplerStartsFromTheBuiltBundleAndQuits)
{
    // The instrument module keeps a few small start-up objects of its own
    // framework copy past its unload; the sanitizer cannot name them once
    // the module is gone and spends minutes trying, so its leak check is off.
    const QuendrixRun result = run(builtProgram(), true, true, false);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(alertLines(result.errors), "");
    EXPECT_NE(savedSettings().find("First Start"), std::string::npos);
}

TEST(QuendrixPluginModule, ExportsOnlyItsEntry)
{
    const std::string module = binaryDir() + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so";
    ASSERT_TRUE(fs::exists(module));
    FILE* pipe = popen(("nm -D --defined-only '" + module + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        names += name + "\n";
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, "VSTPluginMain\n");
}

} // namespace
