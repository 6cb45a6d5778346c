// Renders as a user meets them when something is wrong: outputs that cannot
// be written, songs longer than a WAV file holds, renders that sound wrong,
// and the usage.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"

#include <fcntl.h>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace quendrixtest;

namespace {

int lineCount(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY);
    const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        close(fd);
    return ok;
}

// In the child: a mount namespace of its own (inside a user namespace when
// the test is not root), with a tmpfs at the folder.
bool mountTmpfs(const std::string& folder, unsigned long flags, const char* options)
{
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tmpfs", folder.c_str(), "tmpfs", flags, options) == 0;
}

} // namespace

// Each ends at once with one line naming the output and the reason, exit 1
// and no file under the output's name.
TEST_F(QuendrixProgram, AnOutputThatCannotBeWrittenEndsTheRenderWithOneLine)
{
    const fs::path song = root / "song.mid";
    writeBytes(song, shortSong());
    fs::create_directories(root / "folder");
    fs::create_directories(root / "ro");
    fs::create_directories(root / "full");
    const struct
    {
        const char* what;
        std::string out;
        std::string reason;
        std::function<bool()> inChild;
    } cases[] = {
        { "missing folder", (root / "none/out.wav").string(),
          "cannot be written (its folder " + (root / "none").string() + " does not exist)", nullptr },
        { "a folder as output", (root / "folder").string(), "is a folder", nullptr },
        { "a folder that takes no files", "/proc/out.wav", "cannot be written (", nullptr },
        { "read-only file system", (root / "ro/out.wav").string(), "cannot be written (Read-only file system)",
          [this] { return mountTmpfs((root / "ro").string(), MS_RDONLY, "size=1m"); } },
        { "full disk", (root / "full/out.wav").string(), "cannot be written (No space left on device)",
          [this] { return mountTmpfs((root / "full").string(), 0, "size=64k"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", c.out, song.string() };
        options.inChild = c.inChild;
        options.timeoutSeconds = 60;
        const QuendrixRun result = run(builtProgram(), options);
        if (result.status == kChildCannotSetUp) {
            // Not gtest's skip marker: that would make a failure of another row a skip.
            std::printf("not run here: %s: no mount namespace with a tmpfs (unshare or mount refused)\n", c.what);
            continue;
        }
        EXPECT_EQ(result.status, 1);
        const std::string lines = programLines(result.errors);
        EXPECT_EQ(lines.rfind("quendrix: " + c.out + ": " + c.reason, 0), 0u) << result.errors;
        EXPECT_EQ(lineCount(lines), 1) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_LT(result.seconds, 10.0);
        if (c.out != (root / "folder").string()) {
            EXPECT_FALSE(fs::exists(c.out));
        }
    }
    EXPECT_TRUE(fs::is_directory(root / "folder"));
    EXPECT_EQ(temporaries(), std::vector<std::string> {});
}

namespace {

// A cheap content hash of a file: whether a refused render changed it.
uint64_t fileChecksum(const fs::path& path)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : readText(path))
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace

// An output the render must not write is refused before anything is
// rendered: one line, exit 1, every input as it was and no file left. The
// inputs: the song, a bank given after it with its sample, and the default
// bank of the player's bundle with its sample; by their names and by links.
TEST_F(QuendrixProgram, AnOutputThatIsNoFileOrOneOfTheRendersInputsIsRefusedAtOnce)
{
    const std::string program = layOutToneBank();
    const fs::path contents = root / "Player.app" / "Contents" / "plugin.vst" / "Contents";
    const fs::path defaultBank = contents / "briseldef.fxb";
    const fs::path defaultSample = contents / "briseldef.wav";
    ASSERT_TRUE(fs::exists(defaultSample)) << "the one-tone bank's sample beside it";
    fs::create_directories(root / "banks");
    const fs::path bank = root / "banks" / "mine.fxb";
    const fs::path sample = root / "banks" / "mine.wav";
    {
        childwait::Launch launch;
        launch.argv = { binaryDir() + "/deliverables/plugin/brisel-bank", "-o", bank.string() };
        launch.err = "";
        ASSERT_EQ(childwait::run(launch), 0);
        ASSERT_TRUE(fs::exists(sample));
    }
    const fs::path song = root / "song.mid";
    writeBytes(song, shortSong());
    fs::create_symlink(song, root / "link.mid");
    fs::create_hard_link(song, root / "hard.mid");
    fs::create_symlink(bank, root / "link.fxb");
    fs::create_hard_link(sample, root / "hard.wav");
    const std::vector<fs::path> inputs { song, bank, sample, defaultBank, defaultSample };
    std::map<fs::path, uint64_t> sums;
    for (const fs::path& input : inputs)
        sums[input] = fileChecksum(input);
    auto reads = [](const fs::path& out, const char* what, const fs::path& input) {
        return "quendrix: " + out.string() + ": is " + what + " the render reads"
            + (out == input ? "" : " (" + input.string() + ")") + "\n";
    };
    const struct
    {
        const char* what;
        fs::path out;
        std::string line;
    } cases[] = {
        { "an empty name", "", "quendrix: the output's name is empty\n" },
        { "the song", song, reads(song, "the song", song) },
        { "a link to the song", root / "link.mid", reads(root / "link.mid", "the song", song) },
        { "another name of the song", root / "hard.mid", reads(root / "hard.mid", "the song", song) },
        { "the bank", bank, reads(bank, "a bank", bank) },
        { "a link to the bank", root / "link.fxb", reads(root / "link.fxb", "a bank", bank) },
        { "the bank's sample", sample, reads(sample, "a sample", sample) },
        { "another name of the bank's sample", root / "hard.wav", reads(root / "hard.wav", "a sample", sample) },
        { "the default bank's sample", defaultSample, reads(defaultSample, "a sample", defaultSample) },
        { "the default bank", defaultBank, reads(defaultBank, "a bank", defaultBank) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QuendrixRun result
            = run(program, false, false, { "--render", c.out.string(), song.string(), bank.string() });
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(programLines(result.errors), c.line);
        EXPECT_EQ(result.output, "");
        EXPECT_LT(result.seconds, 30.0);
        for (const fs::path& input : inputs)
            EXPECT_EQ(fileChecksum(input), sums[input]) << input;
        EXPECT_TRUE(fs::is_symlink(root / "link.mid") && fs::is_symlink(root / "link.fxb"));
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }
    // Another output beside them renders.
    const QuendrixRun other
        = run(program, false, false, { "--render", (root / "out.wav").string(), song.string(), bank.string() });
    EXPECT_EQ(other.status, 0) << other.errors;
    EXPECT_FALSE(readFloatWav(root / "out.wav").empty());
}

// A render stopped by a quit signal (Ctrl-C, SIGTERM, a closed terminal's
// SIGHUP, Ctrl-\'s SIGQUIT) says so, ends by that signal (a shell sees 130,
// 143, 129 or 131, as for any interrupted tool) and leaves no file, hidden
// or not.
TEST_F(QuendrixProgram, ARenderStoppedByAQuitSignalSaysSoEndsByItAndLeavesNoFile)
{
    const fs::path song = root / "long.mid";
    const uint32_t end = uint32_t(600 * kTicksPerSecond);
    writeBytes(song, platform::midi::writeSmf(0, 480, { noteTrack({ { 0, 480, 60, 100 }, { end - 480, end, 60, 1 } }) }));
    for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT }) {
        SCOPED_TRACE(strsignal(signal));
        const std::string out = (root / "out.wav").string();
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", out, song.string() };
        // The end by SIGQUIT leaves no core file.
        options.inChild = [] {
            const rlimit none { 0, 0 };
            return setrlimit(RLIMIT_CORE, &none) == 0;
        };
        bool writing = false;
        options.whileRunning = [&](pid_t child) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!writing && std::chrono::steady_clock::now() < until) {
                writing = !temporaries().empty();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            kill(child, signal);
        };
        const QuendrixRun result = run(builtProgram(), options);
        ASSERT_TRUE(writing) << "the render began writing its file";
        EXPECT_EQ(result.status, 128 + signal) << result.errors;
        EXPECT_EQ(programLines(result.errors), "quendrix: interrupted\n");
        EXPECT_EQ(result.output, "");
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }
}

// Start-up makes the application folder the current one; the output still
// lands where the command ran, under the name it was given.
TEST_F(QuendrixProgram, ARelativeOutputIsWrittenInTheFolderTheCommandRunsIn)
{
    const fs::path song = root / "song.mid";
    writeBytes(song, shortSong());
    fs::create_directories(root / "work");
    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    options.args = { "--render", "rel.wav", song.string() };
    options.workingFolder = (root / "work").string();
    const QuendrixRun result = run(builtProgram(), options);
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::vector<float> samples = readFloatWav(root / "work" / "rel.wav");
    EXPECT_FALSE(samples.empty());
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", double(samples.size() / 2) / 44100);
    EXPECT_EQ(result.output, "quendrix: rendered " + song.string() + " (" + seconds + " s) to rel.wav\n");
    EXPECT_FALSE(fs::exists(fs::path(builtProgram()).parent_path() / "rel.wav"));
}

// A small file can name a song of years: refused with its length before
// anything is written. The second's times pass what nanoseconds can count.
TEST_F(QuendrixProgram, ASongLongerThanAWavFileHoldsIsRefusedBeforeAnythingIsWritten)
{
    const std::vector<uint8_t> slowest = { 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF };
    const std::vector<uint8_t> longDelta = midiDelta(0x0FFFFFFF);
    auto song = [&](int deltas) {
        std::vector<uint8_t> track = slowest;
        for (int i = 0; i < deltas; ++i) {
            track.insert(track.end(), longDelta.begin(), longDelta.end());
            track.insert(track.end(), { 0x90, 0x3C, 0x40 });
        }
        track.insert(track.end(), { 0x00, 0xFF, 0x2F, 0x00 });
        return platform::midi::writeSmf(0, 1, { track });
    };
    const struct
    {
        int deltas;
        const char* length;
    } cases[] = { { 1, "143 years" }, { 3, "428 years" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deltas);
        const fs::path path = root / ("long" + std::to_string(c.deltas) + ".mid");
        writeBytes(path, song(c.deltas));
        const std::string out = (root / "out.wav").string();
        const QuendrixRun result = render(out, path.string());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(programLines(result.errors), "quendrix: " + path.string() + ": the song lasts " + c.length
                                     + ", longer than the 3 h 22 min 53 s a WAV file holds\n");
        EXPECT_LT(result.seconds, 10.0);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }
}

// The one-tone bank fills program 1 only: notes on channel 3 find nothing,
// channel 2 finds the tone after its program change to program 1, and
// channel 10's notes find nothing while channel 1 sounds, the tone after a
// program change to program 1.
TEST_F(QuendrixProgram, ARenderThatSoundsWrongSaysSoByChannelAndStillEndsAsARender)
{
    const std::string program = layOutToneBank();
    const struct
    {
        const char* what;
        std::vector<std::vector<uint8_t>> tracks;
        std::string warnings;
    } cases[] = {
        { "silent", { noteTrack({ { 0, 240, 60, 100 }, { 240, 480, 62, 100 } }, 2) },
          "quendrix: warning: the render is silent, though the song has 2 notes (channel 3: 2)\n"
          "quendrix: warning: 2 notes fall on keys where their program has no zone (channel 3: 2)\n" },
        { "a channel without zones",
          { noteTrack({ { 0, 240, 60, 100 } }, 0), noteTrack({ { 0, 240, 64, 100 } }, 1, 0),
            noteTrack({ { 0, 240, 36, 100 }, { 240, 480, 38, 100 }, { 480, 720, 42, 100 } }, 9) },
          "quendrix: warning: 3 notes fall on keys where their program has no zone (channel 10: 3)\n" },
        { "every note finds a zone", { noteTrack({ { 0, 240, 60, 100 } }, 0), noteTrack({ { 0, 240, 67, 90 } }, 4, 0) },
          "" },
        // A bank without drum kits: channel 10 takes program 1 as any channel does.
        { "channel 10 after its program change to program 1",
          { noteTrack({ { 0, 240, 36, 100 }, { 240, 480, 38, 100 } }, 9, 0) }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path song = root / "song.mid";
        writeBytes(song, platform::midi::writeSmf(1, 480, c.tracks));
        const std::string out = (root / "out.wav").string();
        const QuendrixRun result = run(program, false, false, { "--render", out, song.string() });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output.rfind("quendrix: rendered ", 0), 0u) << result.output;
        EXPECT_EQ(programLines(result.errors), c.warnings);
        EXPECT_FALSE(readFloatWav(out).empty());
    }
}

TEST_F(QuendrixProgram, HelpAndItsShortFormPrintTheUsageAndStartNothing)
{
    for (const char* flag : { "--help", "-h" }) {
        SCOPED_TRACE(flag);
        const QuendrixRun result = run(builtProgram(), false, false, { flag });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, "");
        for (const char* part : { "usage: quendrix", "quendrix --render OUT.wav SONG.mid", "channel 10", "BRISEL_UI",
                                  "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
            EXPECT_NE(result.output.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(fs::is_empty(root / "home")) << "no settings read or written";
    const QuendrixRun wrong = run(builtProgram(), false, false, { "--render", "out.wav" });
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.errors, "quendrix: usage: quendrix --render OUT.wav SONG.mid [FILE...] (quendrix --help tells more)\n");
}
