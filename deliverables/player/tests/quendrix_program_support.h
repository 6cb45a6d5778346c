#pragma once
// The built program started as a child with a private home: on the headless
// backend, without a display, or on a display the test names; in the built
// bundle or in bundles the tests lay out. Also the WAV and MIDI bytes the
// render tests read and write.
#include <gtest/gtest.h>

#include "platform/audio/sampleblocks.h"
#include "platform/midi/smffile.h"
#include "platform/sys/tests/childwait.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quendrixtest {

namespace fs = std::filesystem;

inline std::string binaryDir()
{
    return brisel_binary_dir();
}

inline std::string builtProgram()
{
    return binaryDir() + "/Quendrix/Contents/Linux/quendrix";
}

inline std::string moduleFile(const char* name)
{
    return binaryDir() + "/deliverables/player/modules/" + name;
}

inline std::string demoSong()
{
    return std::string(brisel_source_dir()) + "/deliverables/player/demo.mid";
}

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A built program or module put into a bundle of a test's own: a hard link
// where the file system allows one (the sanitizer builds' binaries are
// hundreds of megabytes, and nothing writes into them), a copy otherwise.
inline void placeBinary(const fs::path& from, const fs::path& to)
{
    std::error_code linked;
    fs::create_hard_link(from, to, linked);
    if (linked)
        fs::copy_file(from, to);
}

// A copy of a built bundle: its binaries (the files in its Linux folders)
// placed as placeBinary does, the rest copied, so a test may change them.
inline void placeBundle(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directories(target);
        else if (entry.path().parent_path().filename() == "Linux")
            placeBinary(entry.path(), target);
        else
            fs::copy_file(entry.path(), target);
    }
}

struct QuendrixRun
{
    int status = -1;
    std::string errors;
    std::string output;
    double seconds = 0; // from the start to the end of the child
};

// The status of a child that could not set up what the test asked for.
constexpr int kChildCannotSetUp = 200;

struct RunOptions
{
    enum class Ui { Headless, NoDisplay, Display };
    Ui ui = Ui::Headless;
    std::string display; // with Ui::Display
    std::vector<std::string> args;
    // A termination request at once; the child holds it back until the
    // program can take it.
    bool terminate = false;
    std::string workingFolder; // the test's root when empty
    // Variables set in the program's environment, over the ones the run sets.
    std::vector<std::pair<std::string, std::string>> environment;
    // Runs in the child before the program starts; false ends the child
    // with kChildCannotSetUp. Only for what must happen in the child (a
    // mount namespace, say): a child forked beside other threads must not
    // allocate, so the environment is made before the fork.
    std::function<bool()> inChild;
    // Runs in the test while the child runs.
    std::function<void(pid_t)> whileRunning;
    // A child still running after this long has its stacks printed, is
    // killed and fails the test. Above the shared limit: a long song's
    // render under the sanitizers on a loaded machine takes minutes.
    int timeoutSeconds = 300;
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
        placeBinary(builtProgram(), contents / "Linux" / "quendrix");
        if (name) {
            std::ofstream info(contents / "Info");
            info << "Name = " << name << "\nExecutable = quendrix\n";
        }
        if (!module.empty()) {
            fs::create_directories(contents / "plugin.vst" / "Contents" / "Linux");
            placeBinary(module, contents / "plugin.vst" / "Contents" / "Linux" / "plugin.so");
        }
        return (contents / "Linux" / "quendrix").string();
    }

    // The built program and plug-in in a bundle of our own whose default bank
    // is the one-tone bank the bank tool writes without a SoundFont: renders
    // that do not depend on the SoundFont the build found.
    std::string layOutToneBank()
    {
        const std::string program = layOut("Quendrix", {});
        const fs::path plugin = root / "Player.app" / "Contents" / "plugin.vst";
        placeBundle(binaryDir() + "/Quendrix/Contents/plugin.vst", plugin);
        fs::remove_all(plugin / "Contents" / "briseldef");
        fs::remove(plugin / "Contents" / "briseldef.fxb");
        const std::string bank = (plugin / "Contents" / "briseldef.fxb").string();
        childwait::Launch launch;
        launch.argv = { binaryDir() + "/deliverables/plugin/brisel-bank", "-o", bank };
        launch.err = "";
        const int code = childwait::run(launch);
        EXPECT_EQ(code, 0) << "brisel-bank -o " << bank;
        return program;
    }

    // The bank the bank tool makes of a SoundFont's bytes: NAME.sf2 and
    // NAME.fxb in the test's folder.
    std::string soundFontBank(const std::string& name, const std::string& bytes)
    {
        const fs::path font = root / (name + ".sf2");
        writeBytes(font, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const std::string bank = (root / (name + ".fxb")).string();
        RunOptions tool;
        tool.args = { font.string(), "-o", bank };
        tool.timeoutSeconds = 120;
        const QuendrixRun made = run(binaryDir() + "/deliverables/plugin/brisel-bank", tool);
        EXPECT_EQ(made.status, 0) << made.errors;
        return bank;
    }

    QuendrixRun run(const std::string& program, const RunOptions& options)
    {
        const fs::path errors = root / "stderr.txt";
        const fs::path output = root / "stdout.txt";
        // Held from before the fork, so the child cannot be ended before the
        // program takes the request over.
        sigset_t held;
        sigset_t previous;
        sigemptyset(&held);
        sigaddset(&held, SIGTERM);
        sigprocmask(SIG_BLOCK, &held, &previous);
        childwait::Launch launch;
        launch.argv = { program };
        launch.argv.insert(launch.argv.end(), options.args.begin(), options.args.end());
        const std::string home = (root / "home").string();
        launch.set = { { "HOME", home }, { "XDG_CONFIG_HOME", home + "/config" },
                       { "XDG_DATA_HOME", home + "/data" }, { "XDG_CACHE_HOME", home + "/cache" } };
        if (options.ui == RunOptions::Ui::Headless) {
            launch.set.push_back({ "BRISEL_UI", "headless" });
        } else {
            launch.unset.push_back("BRISEL_UI");
            if (options.ui == RunOptions::Ui::Display)
                launch.set.push_back({ "DISPLAY", options.display });
            else
                launch.unset.push_back("DISPLAY");
        }
        launch.set.insert(launch.set.end(), options.environment.begin(), options.environment.end());
        launch.out = output.string();
        launch.err = errors.string();
        launch.folder = options.workingFolder.empty() ? root.string() : options.workingFolder;
        launch.inChild = options.inChild;
        launch.cannotSetUp = kChildCannotSetUp;
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = childwait::spawn(launch);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        QuendrixRun result;
        if (child < 0)
            return result;
        if (options.terminate)
            kill(child, SIGTERM);
        if (options.whileRunning)
            options.whileRunning(child);
        int status = 0;
        const auto left = started + std::chrono::seconds(options.timeoutSeconds) - std::chrono::steady_clock::now();
        childwait::waitFor(child, status, program,
                           std::max(std::chrono::milliseconds(0),
                                    std::chrono::duration_cast<std::chrono::milliseconds>(left)),
                           [&] { return readText(errors); });
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        result.status = childwait::exitCode(status);
        result.errors = readText(errors);
        result.output = readText(output);
        return result;
    }

    // Runs the program to its end. With `quit`, a termination request is
    // sent at once.
    QuendrixRun run(const std::string& program, bool quit, bool headless = true,
                    const std::vector<std::string>& args = {})
    {
        RunOptions options;
        options.terminate = quit;
        options.ui = headless ? RunOptions::Ui::Headless : RunOptions::Ui::NoDisplay;
        options.args = args;
        return run(program, options);
    }

    // A render with the built program: quendrix --render OUT SONG.
    QuendrixRun render(const std::string& out, const std::string& song)
    {
        return run(builtProgram(), false, false, { "--render", out, song });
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

    // Files under the private home and the test's root that a save or a
    // render writes before it renames them: save temporaries, the render's
    // hidden file, and the unmarked form settings saves once had
    // ("Defaults.xml.AbC123").
    std::vector<std::string> temporaries()
    {
        static const std::regex unmarked(R"(.*\.(xml|ini|bin)\.[A-Za-z0-9]{6})");
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".brisel-save") != std::string::npos || name.rfind(".wavwriter-", 0) == 0
                || std::regex_match(name, unmarked))
                found.push_back(entry.path().string());
        }
        return found;
    }

    // The program's own lines of what it wrote to stderr: without the leak
    // checker's summary of the suppressions it used, which sanitizer builds
    // print at exit.
    static std::string programLines(const std::string& errors)
    {
        std::string lines;
        std::istringstream in(errors);
        bool summary = false;
        for (std::string line; std::getline(in, line);) {
            const bool rule = line.size() >= 20 && line.find_first_not_of('-') == std::string::npos;
            if (rule)
                summary = !summary;
            else if (!summary && !line.empty())
                lines += line + "\n";
        }
        return lines;
    }

    static std::string alertLines(const std::string& errors)
    {
        std::string lines;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("quendrix: ", 0) == 0 && line.find("no audio device found") == std::string::npos
                && line.find("no MIDI input is chosen") == std::string::npos)
                lines += line + "\n";
        return lines;
    }

    fs::path root;
};

// A fixture whose tests read one run of the player, made once per test
// program by makeRun under the first test's folder: a sanitized start costs
// about a second. `Made` holds what the run left and its folder, `root`.
template <typename Made>
class QuendrixSharedRun : public QuendrixProgram
{
protected:
    static void TearDownTestSuite()
    {
        if (shared) {
            std::error_code ignored;
            fs::remove_all(shared->root, ignored);
            shared.reset();
        }
    }

    void SetUp() override
    {
        if (shared) {
            root = shared->root;
            return;
        }
        QuendrixProgram::SetUp();
        auto made = std::make_unique<Made>();
        made->root = root;
        makeRun(*made);
        shared = std::move(made);
    }

    // The run's folder stays for the suite's other tests.
    void TearDown() override { }

    virtual void makeRun(Made& made) = 0;

    static inline std::unique_ptr<Made> shared;
};

// The discrete Fourier transform of `x` in place (radix 2: its size a
// power of two).
inline void fft(std::vector<std::complex<double>>& x)
{
    // On the parts themselves: the test programs are unoptimised, where each
    // complex operation and element access is a call with its checks.
    const size_t n = x.size();
    double* v = reinterpret_cast<double*>(x.data());
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            const double re = v[2 * i], im = v[2 * i + 1];
            v[2 * i] = v[2 * j];
            v[2 * i + 1] = v[2 * j + 1];
            v[2 * j] = re;
            v[2 * j + 1] = im;
        }
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double stepRe = std::cos(-2 * M_PI / double(length));
        const double stepIm = std::sin(-2 * M_PI / double(length));
        const size_t half = length / 2;
        for (size_t start = 0; start < n; start += length) {
            double wRe = 1, wIm = 0;
            for (size_t k = 0; k < half; ++k) {
                double* a = v + 2 * (start + k);
                double* b = a + 2 * half;
                const double bRe = b[0] * wRe - b[1] * wIm;
                const double bIm = b[0] * wIm + b[1] * wRe;
                const double aRe = a[0], aIm = a[1];
                a[0] = aRe + bRe;
                a[1] = aIm + bIm;
                b[0] = aRe - bRe;
                b[1] = aIm - bIm;
                const double next = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = next;
            }
        }
    }
}

// The samples of a 2-channel 32-bit float WAV file, interleaved; empty when
// the file is not one.
// The chunks are walked in the file and only the samples are read: a long
// song's render is hundreds of megabytes, read in one copy.
inline std::vector<float> readFloatWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char riff[12] = {};
    if (!in.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return {};
    std::error_code error;
    const uintmax_t total = fs::file_size(path, error);
    if (error)
        return {};
    uintmax_t at = 12;
    char header[8];
    while (at + 8 <= total && in.seekg(std::streamoff(at)) && in.read(header, sizeof header)) {
        uint32_t size = 0;
        std::memcpy(&size, header + 4, 4);
        if (std::memcmp(header, "data", 4) == 0) {
            const size_t count = size_t(std::min<uintmax_t>(size, total - at - 8) / sizeof(float));
            std::vector<float> samples(count);
            in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(count * sizeof(float)));
            return samples;
        }
        at += 8 + uintmax_t(size) + (size & 1);
    }
    return {};
}

// Through the player's whole-buffer loop: the test's own loop, checked at
// every sample, took a long song's test about a second.
inline float wavPeak(const std::vector<float>& samples, double fromSeconds, double toSeconds)
{
    const size_t from = std::min(samples.size(), size_t(fromSeconds * 44100) * 2);
    const size_t to = std::min(samples.size(), size_t(toSeconds * 44100) * 2);
    return from < to ? platform::audio::peakOfSamples(samples.data() + from, to - from, 0.0f) : 0.0f;
}

// 480 ticks a quarter at 120 beats per minute: a tick is 1/960 s.
constexpr double kTicksPerSecond = 960;

inline std::vector<uint8_t> midiDelta(uint32_t ticks)
{
    std::vector<uint8_t> bytes { uint8_t(ticks & 0x7F) };
    while (ticks >>= 7)
        bytes.insert(bytes.begin(), uint8_t(0x80 | (ticks & 0x7F)));
    return bytes;
}

// One track of notes (tick on, tick off, key, velocity) on a channel (from
// 0), after a program change when `program` is 0..127.
inline std::vector<uint8_t> noteTrack(std::vector<std::array<uint32_t, 4>> notes, uint8_t channel = 0,
                                      int program = -1)
{
    struct Message
    {
        uint32_t tick;
        uint8_t status, key, velocity;
    };
    std::vector<Message> messages;
    for (const auto& n : notes) {
        messages.push_back({ n[0], uint8_t(0x90 | channel), uint8_t(n[2]), uint8_t(n[3]) });
        messages.push_back({ n[1], uint8_t(0x80 | channel), uint8_t(n[2]), 0 });
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const Message& a, const Message& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    if (program >= 0)
        track.insert(track.end(), { 0x00, uint8_t(0xC0 | channel), uint8_t(program) });
    uint32_t now = 0;
    for (const Message& m : messages) {
        std::vector<uint8_t> delta = midiDelta(m.tick - now);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), { m.status, m.key, m.velocity });
        now = m.tick;
    }
    track.insert(track.end(), { 0x00, 0xFF, 0x2F, 0x00 });
    return track;
}

// brisel-bank ARGS run in `folder`, its scratch home below `scratch`: its
// exit code, with what it printed in `errors` and `output` where given.
inline int bankToolIn(const std::vector<std::string>& args, const fs::path& folder, const fs::path& scratch,
                      std::string* errors = nullptr, std::string* output = nullptr)
{
    childwait::Launch launch;
    launch.argv = { binaryDir() + "/deliverables/plugin/brisel-bank" };
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.folder = folder.string();
    launch.set = { { "TMPDIR", scratch.string() } };
    launch.out = (scratch / "bank-stdout.txt").string();
    launch.err = (scratch / "bank-stderr.txt").string();
    const int status = childwait::run(launch);
    if (errors)
        *errors = readText(launch.err);
    if (output)
        *output = readText(launch.out);
    return status;
}

// One note of a quarter at 480 ticks a quarter: a song of a moment.
inline std::vector<uint8_t> shortSong()
{
    return platform::midi::writeSmf(0, 480, { noteTrack({ { 0, 480, 60, 100 } }) });
}

// Whether the build made the General MIDI default bank (not the one tone).
inline bool shipsGeneralMidiBank()
{
    return fs::exists(binaryDir() + "/Quendrix/Contents/plugin.vst/Contents/briseldef/TimGM6mb-copyright");
}

} // namespace quendrixtest
