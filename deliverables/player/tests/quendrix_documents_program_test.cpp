// Banks named on the built player's command line: a render plays them or
// ends at one it cannot take; the player on a display shows them in the
// editor, and a second start hands its bank to the player already running.
#include "quendrix_program_support.h"
#include "x11_watch.h"

#include "platform/midi/smffile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <iterator>
#include <sys/stat.h>

using namespace quendrixtest;

namespace {

std::string documentsBankTool()
{
    return binaryDir() + "/deliverables/plugin/brisel-bank";
}

// A bank of one program unlike the default bank's: the bank tool's tone.
std::string documentsToneBank(const fs::path& folder)
{
    const std::string bank = (folder / "tone.fxb").string();
    childwait::Launch launch;
    launch.argv = { documentsBankTool(), "-o", bank };
    launch.err = "";
    EXPECT_EQ(childwait::run(launch), 0) << "brisel-bank -o " << bank;
    return bank;
}

// Each start gets a runtime folder of the test's own: a second start finds
// the test's player there, and no other player of the machine.
class QuendrixDocumentsProgram : public QuendrixProgram
{
protected:
    void SetUp() override
    {
        QuendrixProgram::SetUp();
        runtime = root / "run";
        fs::create_directories(runtime);
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
    }

    RunOptions options(const std::vector<std::string>& args) const
    {
        RunOptions o;
        o.args = args;
        o.ui = RunOptions::Ui::NoDisplay;
        const std::string folder = runtime.string();
        o.environment = { { "XDG_RUNTIME_DIR", folder } };
        return o;
    }

    // A run beside the one running: its own output files and home, the same
    // runtime folder.
    QuendrixRun runBeside(const std::vector<std::string>& args)
    {
        const fs::path mine = root;
        root = mine / "beside";
        fs::create_directories(root / "home");
        RunOptions o = options(args);
        o.ui = RunOptions::Ui::Headless;
        o.timeoutSeconds = 60;
        const QuendrixRun result = run(builtProgram(), o);
        root = mine;
        return result;
    }

    fs::path runtime;
};

std::vector<uint8_t> documentsSong()
{
    return platform::midi::writeSmf(0, 480, { noteTrack({ { 0, 480, 69, 100 }, { 480, 960, 76, 100 } }) });
}

} // namespace

TEST_F(QuendrixDocumentsProgram, ARenderPlaysTheBankItIsGivenAndEndsAtAFileItCannotTake)
{
    const fs::path song = root / "song.mid";
    writeBytes(song, documentsSong());
    const std::string bank = documentsToneBank(root);
    const QuendrixRun plain = run(builtProgram(), options({ "--render", "plain.wav", "song.mid" }));
    ASSERT_EQ(plain.status, 0) << plain.errors;
    const QuendrixRun toned = run(builtProgram(), options({ "--render", "toned.wav", "song.mid", "tone.fxb" }));
    ASSERT_EQ(toned.status, 0) << toned.errors;
    EXPECT_EQ(alertLines(toned.errors), "");
    const std::vector<float> a = readFloatWav(root / "plain.wav");
    const std::vector<float> b = readFloatWav(root / "toned.wav");
    ASSERT_FALSE(b.empty());
    EXPECT_GT(wavPeak(b, 0, 1), 0.01f);
    float apart = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        apart = std::max(apart, std::fabs(a[i] - b[i]));
    EXPECT_GT(apart, 0.05f) << "the song played the bank's tone, not the default bank";

    std::ofstream(root / "notes.fxb") << "not a bank\n";
    fs::create_directories(root / "folder.fxb");
    const struct
    {
        std::vector<std::string> files;
        std::string line;
    } refused[] = {
        { { "gone.fxb" }, "quendrix: gone.fxb: No such file or directory\n" },
        { { "tone.fxb", "notes.fxb" }, "quendrix: notes.fxb: is not a VST program or bank file\n" },
        { { "folder.fxb", "tone.fxb" }, "quendrix: folder.fxb: is a folder\n" },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        std::vector<std::string> args { "--render", "out.wav", "song.mid" };
        args.insert(args.end(), r.files.begin(), r.files.end());
        const QuendrixRun result = run(builtProgram(), options(args));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(programLines(result.errors), r.line);
        EXPECT_FALSE(fs::exists(root / "out.wav"));
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }
}

namespace {

// A record in the chunk form of the sampler's files: "FPCh" or "FBCh" with
// the given chunk size field and the chunk's bytes after it.
std::vector<uint8_t> documentsChunkRecord(bool bank, int32_t chunkSize, const std::vector<uint8_t>& chunk)
{
    std::vector<uint8_t> b(bank ? 160 : 60, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    std::memcpy(b.data(), "CcnK", 4);
    std::memcpy(b.data() + 8, bank ? "FBCh" : "FPCh", 4);
    put(12, 1);
    std::memcpy(b.data() + 16, "VsSr", 4);
    put(20, 1);
    put(24, bank ? 1 : 3920);
    put(bank ? 156 : 56, uint32_t(chunkSize));
    b.insert(b.end(), chunk.begin(), chunk.end());
    put(4, uint32_t(b.size() - 8));
    return b;
}

} // namespace

// A chunk the instrument refuses, a chunk size below 0 or a parameter count
// below 0 is a damaged file: one line naming the record and no render. A
// size of 0 is no chunk.
TEST_F(QuendrixDocumentsProgram, ARefusedChunkOrANegativeChunkSizeEndsTheRenderAndAnEmptyChunkDoesNot)
{
    writeBytes(root / "song.mid", documentsSong());
    std::vector<uint8_t> noise(1000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t((i * 2654435761u) >> 13);
    writeBytes(root / "noise.fxb", documentsChunkRecord(true, int32_t(noise.size()), noise));
    writeBytes(root / "noise.fxp", documentsChunkRecord(false, int32_t(noise.size()), noise));
    writeBytes(root / "negative.fxp", documentsChunkRecord(false, int32_t(0x80000000u), {}));
    writeBytes(root / "negative.fxb", documentsChunkRecord(true, -1, {}));
    writeBytes(root / "empty.fxp", documentsChunkRecord(false, 0, {}));
    // A program in parameter form counting -1 parameters.
    std::vector<uint8_t> parameters = documentsChunkRecord(false, 0, {});
    std::memcpy(parameters.data() + 8, "FxCk", 4);
    std::memset(parameters.data() + 24, 0xFF, 4);
    writeBytes(root / "parameters.fxp", parameters);
    const struct
    {
        const char* file;
        int status;
        std::string line;
    } cases[] = {
        { "noise.fxb", 1, "quendrix: noise.fxb: is damaged: its bank chunk has a wrong tag\n" },
        { "noise.fxp", 1, "quendrix: noise.fxp: is damaged: the program has a wrong tag\n" },
        { "negative.fxp", 1,
          "quendrix: negative.fxp: is damaged: its program record gives its chunk -2147483648 bytes, below 0\n" },
        { "negative.fxb", 1, "quendrix: negative.fxb: is damaged: its bank record gives its chunk -1 bytes, below 0\n" },
        { "empty.fxp", 0, "" },
        { "parameters.fxp", 1, "quendrix: parameters.fxp: is damaged: its program record counts -1 parameters, below 0\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(root / "out.wav");
        const QuendrixRun result = run(builtProgram(), options({ "--render", "out.wav", "song.mid", c.file }));
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(programLines(result.errors), c.line);
        EXPECT_EQ(fs::exists(root / "out.wav"), c.status == 0);
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }
}

// A count in a bank that its file cannot hold or that is below 0, or a
// header field out of range, in the record of the file (the programs it
// names), of its bank chunk (its tag, version, header length and the
// programs that follow), of a program (its version, zones, folders and
// curve records) or of a zone (its modulation rows), and the same in a program file: the render ends with a
// line naming the file and the record, and writes nothing.
TEST_F(QuendrixDocumentsProgram, ABankOrProgramWithACountOrHeaderFieldOutOfRangeIsRefusedByItsRecord)
{
    writeBytes(root / "song.mid", documentsSong());
    const std::string bank = documentsToneBank(root);
    std::ifstream in(bank, std::ios::binary);
    const std::vector<uint8_t> tone((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The one program's patch chunk, after the bank chunk's header and
    // global settings; its zone count 16 bytes in.
    const std::string text(tone.begin(), tone.end());
    const size_t program = text.find("BrPa");
    ASSERT_NE(program, std::string::npos);
    const size_t zone = text.find("BrSm", program);
    ASSERT_NE(zone, std::string::npos);
    // The zone's modulation rows and their values: each a count of 12, then
    // 12 records of 12 bytes.
    size_t rows = zone;
    while (rows + 148 <= tone.size()
        && !(tone[rows] == 0 && tone[rows + 1] == 12 && tone[rows + 146] == 0 && tone[rows + 147] == 12))
        ++rows;
    ASSERT_LT(rows + 148, tone.size());
    const struct
    {
        const char* file;
        size_t at;
        uint32_t value;
        std::string line;
        // How many bytes of the value, from its top, replace those at `at`.
        int bytes = 4;
    } cases[] = {
        { "programs.fxb", 24, 0x7FFFFFFF, "its bank record counts 2147483647 programs, more than a bank holds (128)" },
        { "chunk.fxb", 160 + 56, 0x7FFFFFFF, "its bank chunk counts 2147483647 programs, more than it holds" },
        { "zones.fxb", program + 16, 0x7FFFFFFF, "program 1 counts 2147483647 zones, more than its record holds" },
        { "zones-1.fxb", program + 16, 0xFFFFFFFF, "program 1 counts -1 zones, below 0" },
        { "zones-min.fxb", program + 16, 0x80000000, "program 1 counts -2147483648 zones, below 0" },
        { "folders-1.fxb", program + 20, 0xFFFFFFFF, "program 1 counts -1 folders, below 0" },
        { "folders1.fxb", program + 20, 1, "program 1 counts 1 folder, more than its record holds" },
        { "zone.fxb", zone, 0, "program 1 counts 1 zone, of which zone 1 cannot be read" },
        { "records.fxb", program + 36, 0xFFFF0010, "program 1 counts -1 curve records and 16 voice groups, below 0" },
        { "programs-1.fxb", 24, 0xFFFFFFFF, "its bank record counts -1 programs, below 0" },
        { "chunk-1.fxb", 160 + 56, 0xFFFFFFFF, "its bank chunk counts -1 programs, below 0" },
        { "header0.fxb", 160 + 16, 0, "its bank chunk gives its header 0 bytes, fewer than its fields take (84)" },
        { "header16.fxb", 160 + 16, 16, "its bank chunk gives its header 16 bytes, fewer than its fields take (84)" },
        { "tag.fxb", 160, 0x42726973 ^ 0x20, "its bank chunk has a wrong tag" },
        { "version.fxb", 160 + 8, 4104, "its bank chunk has version 4104, older than any we read (4105)" },
        { "programversion.fxb", program + 8, 4104, "program 1 has version 4104, older than any we read (4105)" },
        { "rows-1.fxb", rows, 0xFFFF0000, "program 1, zone 1 counts -1 modulation rows, below 0", 2 },
        { "rows.fxb", rows, 0x7FFF0000, "program 1, zone 1 counts 32767 modulation rows, more than its record holds", 2 },
        { "values-min.fxb", rows + 146, 0x80000000, "program 1, zone 1 counts -32768 modulation values, below 0", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> damaged = tone;
        for (int i = 0; i < c.bytes; ++i)
            damaged[c.at + size_t(i)] = uint8_t(c.value >> (24 - 8 * i));
        writeBytes(root / c.file, damaged);
        fs::remove(root / "out.wav");
        const QuendrixRun result = run(builtProgram(), options({ "--render", "out.wav", "song.mid", c.file }));
        EXPECT_EQ(result.status, 1) << result.errors;
        EXPECT_EQ(programLines(result.errors), "quendrix: " + std::string(c.file) + ": is damaged: " + c.line + "\n");
        EXPECT_FALSE(fs::exists(root / "out.wav"));
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }

    // The program alone, as a program file.
    const size_t size = size_t(tone[program + 4]) << 24 | size_t(tone[program + 5]) << 16
        | size_t(tone[program + 6]) << 8 | tone[program + 7];
    ASSERT_LE(program + 8 + size, tone.size());
    std::vector<uint8_t> patch(tone.begin() + std::ptrdiff_t(program), tone.begin() + std::ptrdiff_t(program + 8 + size));
    for (int i = 0; i < 4; ++i)
        patch[16 + size_t(i)] = 0xFF;
    writeBytes(root / "zones.fxp", documentsChunkRecord(false, int32_t(patch.size()), patch));
    fs::remove(root / "out.wav");
    const QuendrixRun result = run(builtProgram(), options({ "--render", "out.wav", "song.mid", "zones.fxp" }));
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(programLines(result.errors), "quendrix: zones.fxp: is damaged: the program counts -1 zones, below 0\n");
    EXPECT_FALSE(fs::exists(root / "out.wav"));
}

// A drum kits record after a bank's programs with a field out of range
// refuses the bank by the record; bytes there that are no kits record are
// no kits.
TEST_F(QuendrixDocumentsProgram, ABankWhoseDrumKitsRecordIsOutOfRangeIsRefusedByIt)
{
    writeBytes(root / "song.mid", documentsSong());
    const std::string bank = documentsToneBank(root);
    std::ifstream in(bank, std::ios::binary);
    const std::vector<uint8_t> tone((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto field = [](const std::vector<uint8_t>& b, size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    // The bank chunk ends the file.
    ASSERT_EQ(field(tone, 156), tone.size() - 160);
    ASSERT_EQ(field(tone, 164), tone.size() - 168);
    const struct
    {
        const char* file;
        std::vector<uint32_t> record;
        std::string line;
    } cases[] = {
        { "count-1.fxb", { 0x4272446B, 16, 1, 0xFFFFFFFF, 0, 0 }, "its drum kits record counts -1 kits, below 0" },
        { "count2.fxb", { 0x4272446B, 16, 1, 2, 0, 0 }, "its drum kits record counts 2 kits, more than it holds" },
        { "size.fxb", { 0x4272446B, 1000, 1, 1, 0, 0 },
          "its drum kits record gives its size 1000 bytes, more than the bank chunk holds" },
        { "size4.fxb", { 0x4272446B, 4, 1, 0 }, "its drum kits record gives its size 4 bytes, fewer than its fields take (8)" },
        { "version.fxb", { 0x4272446B, 16, 0, 1, 0, 0 }, "its drum kits record has version 0, older than any we read (1)" },
        { "kit.fxb", { 0x4272446B, 16, 1, 1, 200, 0 }, "its drum kits record gives kit 1 the number 200, outside 0 to 127" },
        { "place.fxb", { 0x4272446B, 16, 1, 1, 0, 128 }, "its drum kits record gives kit 1 program 129, outside 1 to 128" },
        { "place-1.fxb", { 0x4272446B, 16, 1, 1, 0, 0xFFFFFFFF }, "its drum kits record gives kit 1 program 0, outside 1 to 128" },
        { "other.fxb", { 0x58585858, 16, 1, 1, 0, 0 }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> damaged = tone;
        for (uint32_t v : c.record)
            for (int i = 0; i < 4; ++i)
                damaged.push_back(uint8_t(v >> (24 - 8 * i)));
        const uint32_t added = uint32_t(4 * c.record.size());
        for (size_t at : { size_t(4), size_t(156), size_t(164) })
            for (int i = 0; i < 4; ++i)
                damaged[at + size_t(i)] = uint8_t((field(tone, at) + added) >> (24 - 8 * i));
        writeBytes(root / c.file, damaged);
        fs::remove(root / "out.wav");
        const QuendrixRun result = run(builtProgram(), options({ "--render", "out.wav", "song.mid", c.file }));
        const bool refused = !c.line.empty();
        EXPECT_EQ(result.status, refused ? 1 : 0) << result.errors;
        EXPECT_EQ(programLines(result.errors), refused ? "quendrix: " + std::string(c.file) + ": is damaged: " + c.line + "\n" : "");
        EXPECT_EQ(fs::exists(root / "out.wav"), !refused);
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
    }
}

namespace {

// The player's window on the display: the largest shown top-level window.
Window documentsPlayerWindow(Display* display)
{
    Window rootReturn = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    Window best = 0;
    long largest = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &list, &count) || !list)
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a {};
        if (XGetWindowAttributes(display, list[i], &a) && a.map_state == IsViewable
            && long(a.width) * a.height > largest) {
            largest = long(a.width) * a.height;
            best = list[i];
        }
    }
    XFree(list);
    return best;
}

// What the editor shows of the bank: the program's name field and the
// channels' program names, as pixels of the player's window.
std::vector<uint32_t> documentsBankView(Display* display)
{
    const Window window = documentsPlayerWindow(display);
    if (!window)
        return {};
    const struct
    {
        int x, y, width, height;
    } parts[] = { { 550, 28, 150, 19 }, { 112, 187, 124, 320 } };
    // The start-up screen comes before the player's window and is smaller
    // than the parts: not drawn yet.
    XWindowAttributes shown {};
    if (!XGetWindowAttributes(display, window, &shown))
        return {};
    std::vector<uint32_t> pixels;
    for (const auto& p : parts) {
        if (p.x + p.width > shown.width || p.y + p.height > shown.height)
            return {};
        XImage* image = XGetImage(display, window, p.x, p.y, unsigned(p.width), unsigned(p.height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
    }
    return pixels;
}

// Whether the child still runs; not reaped here: the run waits for its status.
bool documentsChildRuns(pid_t child)
{
    siginfo_t info {};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The view once it has settled: drawn, and the same over a second and a
// half (a busy machine draws a bank in steps). Empty when it is not there
// within the time.
std::vector<uint32_t> documentsSettledView(Display* display, pid_t child, int seconds,
                                           const std::vector<uint32_t>& unlike = {})
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<uint32_t> last;
    int same = 0;
    while (std::chrono::steady_clock::now() < until && documentsChildRuns(child)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        XSync(display, False);
        std::vector<uint32_t> now = documentsBankView(display);
        const bool drawn = !now.empty() && x11watch::coloursUpTo(now, 3) > 2;
        same = drawn && now == last && now != unlike ? same + 1 : 0;
        if (same >= 3)
            return now;
        last = std::move(now);
    }
    return {};
}

// The view once it shows `expected`, or the last one seen when the time ran out.
std::vector<uint32_t> documentsViewShowing(Display* display, pid_t child, int seconds,
                                           const std::vector<uint32_t>& expected)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<uint32_t> now;
    while (std::chrono::steady_clock::now() < until && documentsChildRuns(child)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        XSync(display, False);
        now = documentsBankView(display);
        if (now == expected)
            break;
    }
    return now;
}

} // namespace

// Under the virtual X server of the _xvfb ctest entry.
class EditorX11Documents : public QuendrixDocumentsProgram
{
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (!name)
            GTEST_SKIP() << "no X display (the _xvfb ctest entry runs these)";
        QuendrixDocumentsProgram::SetUp();
        display = x11watch::open();
        ASSERT_NE(display, nullptr);
        displayName = name;
    }

    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        QuendrixDocumentsProgram::TearDown();
    }

    RunOptions onDisplay(const std::vector<std::string>& args) const
    {
        RunOptions o = options(args);
        o.ui = RunOptions::Ui::Display;
        o.display = displayName;
        o.timeoutSeconds = 180;
        return o;
    }

    Display* display = nullptr;
    std::string displayName;
};

TEST_F(EditorX11Documents, ABankOnTheCommandLineShowsInTheEditorAndASecondStartHandsItsBankToTheFirst)
{
    const std::string tone = documentsToneBank(root);
    // A library's bank whose first program has a name of its own.
    const std::string keys = (root / "keys.fxb").string();
    {
        RunOptions o;
        o.args = { std::string(brisel_source_dir()) + "/sampler/import/formats/fuzz/corpus/usf_gig/dimensions", "-o",
                   keys };
        const QuendrixRun made = run(documentsBankTool(), o);
        ASSERT_EQ(made.status, 0) << made.errors;
    }
    // The first start of all asks for the preferences; this one ends at once.
    RunOptions first = options({});
    first.ui = RunOptions::Ui::Headless;
    first.terminate = true;
    ASSERT_EQ(run(builtProgram(), first).status, 0);

    std::vector<uint32_t> toneView;
    RunOptions withTone = onDisplay({ tone });
    withTone.whileRunning = [&](pid_t child) {
        toneView = documentsSettledView(display, child, 90);
        kill(child, SIGTERM);
    };
    const QuendrixRun toneRun = run(builtProgram(), withTone);
    EXPECT_EQ(toneRun.status, 0) << toneRun.errors;
    ASSERT_FALSE(toneView.empty()) << "no editor showed the tone bank";

    std::vector<uint32_t> keysView;
    std::vector<uint32_t> handedView;
    QuendrixRun handed, handedGone;
    RunOptions withKeys = onDisplay({ keys });
    withKeys.whileRunning = [&](pid_t child) {
        keysView = documentsSettledView(display, child, 90, toneView);
        if (keysView.empty())
            return;
        handed = runBeside({ tone });
        handedView = documentsViewShowing(display, child, 60, toneView);
        handedGone = runBeside({ (root / "gone.fxb").string() });
        kill(child, SIGTERM);
    };
    const QuendrixRun keysRun = run(builtProgram(), withKeys);
    EXPECT_EQ(keysRun.status, 0) << keysRun.errors;
    ASSERT_FALSE(keysView.empty()) << "the editor did not show the library's bank";
    EXPECT_EQ(handed.status, 0) << handed.errors;
    EXPECT_EQ(programLines(handed.errors), "");
    EXPECT_EQ(handedView, toneView) << "the running player shows the bank the second start handed over";
    EXPECT_EQ(handedGone.status, 1);
    EXPECT_EQ(programLines(handedGone.errors), "quendrix: " + (root / "gone.fxb").string() + ": No such file or directory\n");
    EXPECT_EQ(temporaries(), std::vector<std::string> {});
}
