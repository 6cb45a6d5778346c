#include "platform/sys/tests/childwait.h"
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"
#include "platform/vst2/testplugin/vst2probe.h"
#include "player/app/quendrixsong.h"

#include <memory>
#include <sstream>

using namespace quendrixtest;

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

TEST(QuendrixPluginModule, ExportsOnlyItsEntry)
{
    const std::string module = binaryDir() + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so";
    ASSERT_TRUE(fs::exists(module));
    int code = -1;
    std::istringstream listed(childwait::shellOutput("nm -D --defined-only '" + module + "' 2>/dev/null", &code));
    std::string names;
    for (std::string line; std::getline(listed, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        names += name + "\n";
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(names, "VSTPluginMain\n");
}

// The shipped objects hold none of the test code: not the GUI test driver,
// not the kit's test host, not the test plug-ins.
TEST(QuendrixPluginModule, TheShippedObjectsCarryNoTestCode)
{
    for (const std::string& file : { binaryDir() + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so",
                                     builtProgram() }) {
        ASSERT_TRUE(fs::exists(file));
        int code = -1;
        std::istringstream listed(childwait::shellOutput("nm -C --defined-only '" + file + "' 2>/dev/null", &code));
        int32_t symbols = 0;
        std::string test;
        for (std::string line; std::getline(listed, line);) {
            ++symbols;
            const std::string text = line + "\n";
            for (const char* name : { "UDriver", "aukit::TestHost", "aukit::TemporaryHome", "vst2Sine", "vst2Probe" })
                if (text.find(name) != std::string::npos && test.size() < 2000)
                    test += text;
        }
        EXPECT_EQ(code, 0);
        EXPECT_GT(symbols, 1000) << file << ": an unstripped build";
        EXPECT_EQ(test, "") << file;
    }
}

// The window, drawing, text, network, script, spelling, database and device
// libraries are opened at their first call, not with the program: neither
// shipped object names one, and a render opens none of them.
namespace {
const char* const kLibrariesOpenedOnFirstCall[] = { "libX11.", "libcairo.", "libpango", "libfontconfig.", "libglib-",
    "libgobject-", "libicu", "libssl.", "libcrypto.", "libenchant", "libduktape.", "libjpeg.", "libasound.",
    "libjack.", "libsqlite3." };

std::string librariesNamed(const std::string& text)
{
    std::string named;
    for (const char* library : kLibrariesOpenedOnFirstCall)
        if (text.find(library) != std::string::npos)
            named += std::string(library) + " ";
    return named;
}
} // namespace

TEST(QuendrixPluginModule, TheShippedObjectsNeedNoLibraryOpenedOnFirstCall)
{
    for (const std::string& file : { binaryDir() + "/Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so",
                                     builtProgram() }) {
        ASSERT_TRUE(fs::exists(file));
        int code = -1;
        const std::string dynamic = childwait::shellOutput("readelf -d '" + file + "' 2>/dev/null", &code);
        EXPECT_EQ(code, 0);
        EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos) << file;
        EXPECT_EQ(librariesNamed(dynamic), "") << file;
    }
}

namespace {

// The demo song rendered once for the tests that read that one render: a
// sanitized start costs about a second. The loader names each object it maps (the
// program's own and those opened later alike; a look-up of one already open
// is named too, but maps nothing), and a render draws no text: fontconfig,
// started, would complain of a configuration file that is not there.
struct QuendrixDemoRenderMade
{
    fs::path root;
    std::string out;
    QuendrixRun result;
};

class QuendrixDemoRender : public QuendrixSharedRun<QuendrixDemoRenderMade>
{
protected:
    void makeRun(QuendrixDemoRenderMade& render) override
    {
        render.out = (root / "out.wav").string();
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", render.out, demoSong() };
        options.environment = { { "FONTCONFIG_FILE", (root / "absent-fonts.conf").string() }, { "LD_DEBUG", "files" } };
        render.result = run(builtProgram(), options);
    }
};

} // namespace

TEST_F(QuendrixDemoRender, RendersTheDemoSongHeadless)
{
    QuendrixSong song;
    std::string fault;
    ASSERT_TRUE(song.load(demoSong(), fault)) << fault;
    const QuendrixRun& result = shared->result;
    const std::string& out = shared->out;
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::vector<float> samples = readFloatWav(out);
    // The render goes on past the song until it has been silent (below
    // -90 dBFS) for half a second, at most 30 s.
    const double seconds = double(samples.size() / 2) / 44100;
    const double end = double(song.getEndTime()) / 1e9;
    EXPECT_GT(seconds, end + 0.5);
    EXPECT_LT(seconds, end + 30);
    EXPECT_LT(wavPeak(samples, seconds - 0.45, seconds), 3.1622777e-5f);
    // The loader's lines name libraries in lower case.
    EXPECT_EQ(result.errors.find("Fontconfig"), std::string::npos) << result.errors;
    char line[512];
    std::snprintf(line, sizeof(line), "quendrix: rendered %s (%.1f s) to %s\n", demoSong().c_str(), seconds,
                  out.c_str());
    EXPECT_EQ(result.output, line);
    // Notes sound from the first second to the song's end, below full scale.
    for (double at = 0; at + 1 <= song.getLengthSeconds(); at += 1)
        EXPECT_GT(wavPeak(samples, at, at + 1), 0.01f) << at;
    EXPECT_LT(wavPeak(samples, 0, seconds), 1.0f);
    // The last notes' releases fade inside the tail.
    EXPECT_LT(wavPeak(samples, seconds - 0.5, seconds), 0.1f * wavPeak(samples, 0, song.getLengthSeconds()));
    EXPECT_TRUE(temporaries().empty());
    // The settings were read, not saved.
    EXPECT_EQ(savedSettings().find("All MIDI Inputs"), std::string::npos);
}

TEST_F(QuendrixDemoRender, ARenderOpensNoLibraryItDoesNotCall)
{
    const QuendrixRun& result = shared->result;
    ASSERT_EQ(result.status, 0) << result.errors;
    std::string opened;
    int32_t mapped = 0;
    std::istringstream lines(result.errors);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("file=");
        if (at == std::string::npos || line.find("generating link map") == std::string::npos)
            continue;
        ++mapped;
        opened += librariesNamed(line.substr(at, line.find(' ', at) - at));
    }
    EXPECT_GT(mapped, 3) << result.errors.substr(0, 2000);
    EXPECT_EQ(opened, "");
}

// A plug-in that is not our instrument, in a bundle of its own, renders the
// demo song: the song's notes and the blocks reach it through the published
// interface (resumed with 12, told it runs offline, events 25, each block
// with the player's time), and what it plays is what the file holds.
TEST_F(QuendrixProgram, RendersTheDemoSongThroughAForeignPlugIn)
{
    const std::string log = (root / "probe.log").string();
    setenv(kVst2ProbeLogVariable, log.c_str(), 1);
    const std::string out = (root / "out.wav").string();
    const QuendrixRun result
        = run(layOut("Player", brisel_test_module("vst2probe")), false, false, { "--render", out, demoSong() });
    unsetenv(kVst2ProbeLogVariable);
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> lines;
    std::istringstream in(readText(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return int32_t(i);
        return int32_t(lines.size());
    };
    const int32_t end = int32_t(lines.size());
    EXPECT_LT(at("dispatch 12 0 1 0"), at("process 1 "));
    EXPECT_LT(at("host 23 4"), end) << "a render runs offline";
    EXPECT_LT(at("dispatch 25 "), end);
    EXPECT_EQ(lines.empty() ? "" : lines.back().substr(0, 7), "counts ");
    int32_t noteOns = 0;
    for (const std::string& line : lines) {
        if (line.rfind("events ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(7));
        int32_t count = 0;
        fields >> count;
        for (int32_t status = 0, key = 0, velocity = 0, delta = 0; fields >> status >> key >> velocity >> delta;)
            noteOns += (status & 0xF0) == 0x90 && velocity > 0;
    }
    EXPECT_GT(noteOns, 10);
    const int32_t firstBlock = at("process 1 ");
    ASSERT_LT(firstBlock, end);
    std::istringstream block(lines[size_t(firstBlock)].substr(10));
    int32_t frames = 0;
    int32_t flags = 0;
    block >> frames >> flags;
    EXPECT_GT(frames, 0);
    EXPECT_EQ(flags & ((1 << 10) | (1 << 9)), (1 << 10) | (1 << 9)) << "tempo and position valid";
    const std::vector<float> samples = readFloatWav(out);
    EXPECT_GT(wavPeak(samples, 0, 4), 0.1f);
}

namespace {

// The frames of a 16-bit mono WAV file as floats; empty when it is not one.
std::vector<float> readShortWav(const fs::path& path)
{
    const std::string bytes = readText(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return {};
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + 40, 4);
    std::vector<float> frames(std::min<size_t>(size, bytes.size() - 44) / 2);
    for (size_t i = 0; i < frames.size(); ++i) {
        int16_t v = 0;
        std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
        frames[i] = float(v) / 32768.0f;
    }
    return frames;
}

void writeShortWav(const fs::path& path, const std::vector<float>& frames)
{
    auto put32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    std::string out = "RIFF";
    put32(out, uint32_t(36 + 2 * frames.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, 44100);
    put32(out, 88200);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, uint32_t(2 * frames.size()));
    for (float f : frames)
        put16(out, uint16_t(int16_t(std::lround(std::clamp(f, -1.0f, 32767.0f / 32768.0f) * 32768.0f))));
    std::ofstream(path, std::ios::binary) << out;
}

} // namespace

// Four overlapping notes off the buffer grid against a render of our own
// kept with the sources (its first 0.7 s, mono 16 bits; both channels carry
// the same signal), played by the one-tone bank. Each note starts on its own
// frame, and a note shifted by a single frame already differs by more than
// the tolerance. With QUENDRIX_WRITE_REFERENCE=1 the test stores its render
// as the new one.
TEST_F(QuendrixProgram, ASmallSongMatchesTheStoredRender)
{
    const std::string program = layOutToneBank();
    const fs::path song = root / "four.mid";
    writeBytes(song, platform::midi::writeSmf(0, 480, { noteTrack({ { 37, 157, 60, 100 },
                                                                     { 101, 301, 64, 80 },
                                                                     { 150, 250, 67, 110 },
                                                                     { 260, 330, 72, 60 } }) }));
    const std::string out = (root / "out.wav").string();
    const QuendrixRun result = run(program, false, false, { "--render", out, song.string() });
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::vector<float> samples = readFloatWav(out);
    ASSERT_GE(samples.size(), size_t(std::ceil(330 / kTicksPerSecond * 44100)) * 2);
    ASSERT_LE(samples.size(), size_t(std::ceil((330 / kTicksPerSecond + 30) * 44100)) * 2);

    // The first note starts on its own frame, not at its buffer's start, and
    // sounds within its attack.
    const size_t onset = size_t(std::lround(37 / kTicksPerSecond * 44100));
    for (size_t i = 0; i < onset * 2; ++i)
        ASSERT_EQ(samples[i], 0.0f) << i / 2;
    EXPECT_NE(samples[(onset + 1) * 2], 0.0f);
    EXPECT_GT(wavPeak(samples, double(onset) / 44100, double(onset) / 44100 + 0.003), 0.1f);

    const fs::path reference = fs::path(brisel_source_dir()) / "deliverables/player/tests/data/four-notes.wav";
    constexpr size_t kReferenceFrames = 44100 * 7 / 10;
    if (const char* update = std::getenv("QUENDRIX_WRITE_REFERENCE"); update && *update) {
        std::vector<float> left(kReferenceFrames);
        for (size_t i = 0; i < kReferenceFrames; ++i)
            left[i] = samples[2 * i];
        writeShortWav(reference, left);
    }
    const std::vector<float> expected = readShortWav(reference);
    ASSERT_EQ(expected.size(), kReferenceFrames);
    float worst = 0.0f;
    size_t worstFrame = 0;
    for (size_t i = 0; i < kReferenceFrames; ++i)
        for (int c = 0; c < 2; ++c)
            if (float d = std::fabs(samples[2 * i + c] - expected[i]); d > worst) {
                worst = d;
                worstFrame = i;
            }
    EXPECT_LT(worst, 1e-3f) << "at frame " << worstFrame;
    // Past the stored part the releases have faded.
    EXPECT_LT(wavPeak(samples, 0.7, 330 / kTicksPerSecond + 2), 1e-3f);
}

TEST_F(QuendrixProgram, ABadSongIsOneLineAndNoFile)
{
    const fs::path text = root / "notes.txt";
    std::ofstream(text) << "not a song\n";
    const std::string missing = (root / "missing.mid").string();
    // A song whose second track is cut short.
    const fs::path cut = root / "cut.mid";
    const std::vector<uint8_t> track = noteTrack({ { 0, 96, 60, 100 } });
    std::vector<uint8_t> bytes = platform::midi::writeSmf(1, 480, { track, track });
    bytes.resize(bytes.size() - 5);
    writeBytes(cut, bytes);
    const std::string out = (root / "out.wav").string();
    for (const std::string& songPath : { text.string(), missing, cut.string() }) {
        const QuendrixRun result = run(builtProgram(), false, false, { "--render", out, songPath });
        EXPECT_EQ(result.status, 1) << songPath;
        EXPECT_EQ(result.errors.rfind("quendrix: " + songPath + ": ", 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_FALSE(fs::exists(out)) << songPath;
        if (songPath == cut.string()) {
            EXPECT_NE(result.errors.find(": track 2 is cut short"), std::string::npos) << result.errors;
        }
    }
    // An older file of that name stays as it was.
    std::ofstream(out) << "older";
    EXPECT_EQ(run(builtProgram(), false, false, { "--render", out, text.string() }).status, 1);
    EXPECT_EQ(readText(out), "older");
}

// A render runs ahead of real time, yet a program change takes effect for
// the notes that follow it, even those in its own buffer: with the one-tone
// bank, channel 1 moved to an empty program falls silent, channel 2 moved to
// the tone's program sounds from its first note.
TEST_F(QuendrixProgram, AProgramChangeTakesEffectForTheNotesRightAfterIt)
{
    const std::string program = layOutToneBank();
    const fs::path song = root / "changes.mid";
    std::vector<uint8_t> second = { 0x87, 0x40, 0xC1, 0x00 }; // at tick 960: program 1 on channel 2
    const std::vector<uint8_t> notes = noteTrack({ { 0, 480, 64, 100 } }, 1);
    second.insert(second.end(), notes.begin(), notes.end());
    writeBytes(song, platform::midi::writeSmf(1, 480, { noteTrack({ { 0, 480, 60, 100 } }, 0, 5), second }));
    const std::string out = (root / "out.wav").string();
    const QuendrixRun result = run(program, false, false, { "--render", out, song.string() });
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::vector<float> samples = readFloatWav(out);
    EXPECT_EQ(wavPeak(samples, 0, 0.9), 0.0f) << "channel 1 plays the empty program 6";
    EXPECT_GT(wavPeak(samples, 1.0, 1.003), 0.1f) << "channel 2 plays program 1 from its first note";
}
