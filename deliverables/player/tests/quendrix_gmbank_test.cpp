// Songs through the shipped General MIDI default bank: every channel with
// notes sounds, each with its own instrument, and real songs of Debian's
// packages render below full scale.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"

#include <complex>
#include <map>
#include <regex>
#include <sstream>

using namespace quendrixtest;

namespace {

// Power in the octave bands from 62.5 Hz to 16 kHz of a stretch of one
// channel, as shares of their sum.
std::vector<double> octaveShares(const std::vector<float>& samples, double from, size_t channel)
{
    constexpr size_t kSize = 8192;
    std::vector<std::complex<double>> x(kSize);
    const size_t first = size_t(from * 44100);
    for (size_t i = 0; i < kSize; ++i) {
        const size_t at = (first + i) * 2 + channel;
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(kSize - 1));
        x[i] = at < samples.size() ? samples[at] * window : 0.0;
    }
    fft(x);
    std::vector<double> bands(9, 0.0);
    for (size_t k = 1; k < kSize / 2; ++k) {
        const double hertz = double(k) * 44100 / double(kSize);
        const int band = int(std::floor(std::log2(hertz / 62.5)));
        if (band >= 0 && band < int(bands.size()))
            bands[size_t(band)] += std::norm(x[k]);
    }
    double sum = 0;
    for (double b : bands)
        sum += b;
    for (double& b : bands)
        b = sum > 0 ? b / sum : 0;
    return bands;
}

double shareDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d += std::fabs(a[i] - b[i]);
    return d;
}

} // namespace

// A part a channel, one after another: piano on channel 1 (program 1, where
// the channel starts), a flute on channel 2 and a bass on channel 3 after
// their program changes, drums on channel 10 (its own start: the kit).
TEST_F(QuendrixProgram, EveryChannelWithNotesSoundsWithAnInstrumentOfItsOwn)
{
    if (!shipsGeneralMidiBank())
        GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
    const struct
    {
        const char* what;
        uint8_t channel;
        int program;
        std::vector<std::array<uint32_t, 4>> notes;
    } parts[] = {
        { "piano on channel 1", 0, -1, { { 0, 900, 60, 100 }, { 0, 900, 64, 100 } } },
        { "flute on channel 2", 1, 73, { { 1440, 2340, 72, 100 } } },
        { "bass on channel 3", 2, 33, { { 2880, 3780, 36, 110 } } },
        { "drums on channel 10", 9, -1,
          { { 4320, 4400, 36, 110 }, { 4560, 4640, 38, 110 }, { 4800, 4880, 42, 110 }, { 5040, 5120, 38, 110 } } },
    };
    std::vector<std::vector<uint8_t>> tracks;
    for (const auto& p : parts)
        tracks.push_back(noteTrack(p.notes, p.channel, p.program));
    const fs::path song = root / "parts.mid";
    writeBytes(song, platform::midi::writeSmf(1, 480, tracks));
    const std::string out = (root / "out.wav").string();
    const QuendrixRun result = render(out, song.string());
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(alertLines(result.errors), "");
    const std::vector<float> samples = readFloatWav(out);
    std::vector<std::vector<double>> spectra;
    for (const auto& p : parts) {
        SCOPED_TRACE(p.what);
        const double start = p.notes.front()[0] / kTicksPerSecond;
        EXPECT_GT(wavPeak(samples, start, start + 0.5), 0.01f) << "audible";
        spectra.push_back(octaveShares(samples, start, 0));
    }
    for (size_t a = 0; a < spectra.size(); ++a)
        for (size_t b = a + 1; b < spectra.size(); ++b)
            EXPECT_GT(shareDistance(spectra[a], spectra[b]), 0.3) << parts[a].what << " and " << parts[b].what;
}

// Most General MIDI files send their drum track a program change (0, or
// the number of a kit): the default bank's channel 10 keeps its kit where it
// has none of that number, so the song renders sample for sample as it does
// without the change, and the render finds a zone for every drum note.
TEST_F(QuendrixProgram, AProgramChangeOnTheDrumChannelKeepsTheDrumsOfTheDefaultBank)
{
    if (!shipsGeneralMidiBank())
        GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
    const std::vector<std::array<uint32_t, 4>> drums
        = { { 0, 80, 36, 110 }, { 240, 320, 38, 110 }, { 480, 560, 42, 100 }, { 720, 800, 35, 110 } };
    const std::vector<std::array<uint32_t, 4>> piano = { { 960, 1800, 60, 90 }, { 1440, 1800, 64, 90 } };
    std::vector<std::vector<float>> renders;
    // Kit 0 is the kit it plays; the SoundFont's TR 808 (25) found no
    // program; program 123 (Seashore) has no zone on key 35, which the
    // render would count if it took the change as that program.
    for (const int program : { -1, 0, 25, 122 }) {
        SCOPED_TRACE(program);
        const fs::path song = root / ("drums" + std::to_string(program) + ".mid");
        writeBytes(song, platform::midi::writeSmf(1, 480, { noteTrack(piano, 0), noteTrack(drums, 9, program) }));
        const std::string out = (root / ("out" + std::to_string(program) + ".wav")).string();
        const QuendrixRun result = render(out, song.string());
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(alertLines(result.errors), "");
        renders.push_back(readFloatWav(out));
        EXPECT_GT(wavPeak(renders.back(), 0, 0.9), 0.01f) << "the drums sound before the piano";
    }
    ASSERT_FALSE(renders[0].empty());
    EXPECT_TRUE(renders[1] == renders[0]) << "program change 0";
    EXPECT_TRUE(renders[2] == renders[0]) << "program change 25";
    EXPECT_TRUE(renders[3] == renders[0]) << "program change 122";
}

namespace {

// The Standard MIDI Files of Debian's openttd-openmsx and pianobooster that
// are installed, the compressed ones among them.
std::vector<std::string> debianSongs()
{
    std::vector<std::string> songs;
    const char* folders[] = { "/usr/share/games/openttd/baseset/openmsx", "/usr/share/doc/pianobooster/courses" };
    for (const char* folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string path = it->path().string();
            if (path.size() > 4 && (path.compare(path.size() - 4, 4, ".mid") == 0
                                    || (path.size() > 7 && path.compare(path.size() - 7, 7, ".mid.gz") == 0)))
                songs.push_back(path);
        }
    }
    std::sort(songs.begin(), songs.end());
    return songs;
}

class DebianSongsLong : public QuendrixProgram, public ::testing::WithParamInterface<std::string>
{
};

} // namespace

// Dense songs of many channels: each sounds, and no sample passes full scale.
TEST_P(DebianSongsLong, RendersSoundingAndBelowFullScale)
{
    if (!shipsGeneralMidiBank())
        GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
    std::string song = GetParam();
    if (song.size() > 3 && song.compare(song.size() - 3, 3, ".gz") == 0) {
        const std::string plain = (root / "song.mid").string();
        childwait::Launch launch;
        launch.argv = { "gzip", "-dc", song };
        launch.out = plain;
        if (childwait::run(launch) != 0)
            GTEST_SKIP() << "gzip cannot unpack " << song;
        song = plain;
    }
    const std::string out = (root / "out.wav").string();
    const QuendrixRun result = render(out, song);
    ASSERT_EQ(result.status, 0) << result.errors;
    // A song may play keys its instrument has no sample for (the_fast_route
    // takes its baritone saxophone to key 83, the SoundFont's stops at 79):
    // the render says so, as it should. Anything else it says is a fault.
    std::string alerts;
    std::istringstream said(alertLines(result.errors));
    for (std::string line; std::getline(said, line);)
        if (line.find("fall on keys where their program has no zone") == std::string::npos)
            alerts += line + "\n";
    EXPECT_EQ(alerts, "");
    const std::vector<float> samples = readFloatWav(out);
    const float peak = wavPeak(samples, 0, double(samples.size()) / 2 / 44100);
    EXPECT_GT(peak, 0.001f);
    EXPECT_LE(peak, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Installed, DebianSongsLong, ::testing::ValuesIn(debianSongs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DebianSongsLong);

// Says so where neither package is installed and DebianSongsLong has no song.
// The spectra the song checks compare come from this transform: it must
// give what the transform's definition gives, bin by bin.
TEST(SongSpectrum, TheTransformMatchesTheDirectSumOfItsDefinition)
{
    for (const size_t n : { size_t(2), size_t(8), size_t(256) }) {
        std::vector<std::complex<double>> x(n);
        for (size_t i = 0; i < n; ++i)
            x[i] = { std::sin(0.37 * double(i * i) + 1.0), std::cos(1.3 * double(i)) - 0.25 };
        std::vector<std::complex<double>> got = x;
        fft(got);
        for (size_t k = 0; k < n; ++k) {
            std::complex<double> sum = 0;
            for (size_t i = 0; i < n; ++i)
                sum += x[i] * std::polar(1.0, -2 * M_PI * double(k * i % n) / double(n));
            EXPECT_NEAR(got[k].real(), sum.real(), 1e-9) << n << " bin " << k;
            EXPECT_NEAR(got[k].imag(), sum.imag(), 1e-9) << n << " bin " << k;
        }
    }
}

TEST(DebianSongs, AreRenderedWhereTheirPackagesAreInstalled)
{
    if (debianSongs().empty())
        GTEST_SKIP() << "neither openttd-openmsx nor pianobooster is installed: their songs are not rendered";
}

namespace {

// The program that starts a child under strace, or empty where strace is
// missing or may not trace (no ptrace in a container).
std::string usableStrace()
{
    for (const char* folder : { "/usr/bin", "/bin", "/usr/local/bin" }) {
        const std::string path = std::string(folder) + "/strace";
        if (access(path.c_str(), X_OK) != 0)
            continue;
        childwait::Launch probe;
        probe.argv = { path, "-qq", "-o", "/dev/null", "/bin/true" };
        probe.err = "";
        return childwait::run(probe) == 0 ? path : std::string();
    }
    return {};
}

// Opens of sample files of the default bank in strace's record of a run:
// the successful ones by file name, and the failed ones at any path; and the
// looks at them by path (stat and its kin) by file name.
struct SampleOpens
{
    std::map<std::string, int> byName;
    std::vector<std::string> missing;
    std::map<std::string, int> looksByName;
};

SampleOpens sampleOpensIn(const std::string& trace)
{
    SampleOpens found;
    std::istringstream in(trace);
    static const std::regex open(R"re(openat\([^"]*"([^"]*)"[^)]*\)\s*=\s*(-?\d+))re");
    static const std::regex look(R"re(\b(?:newfstatat|fstatat64|statx|stat|lstat)\((?:AT_FDCWD, )?"([^"]*)")re");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, look)) {
            const std::string path = m[1];
            const size_t folder = path.find("/briseldef/");
            if (folder != std::string::npos)
                ++found.looksByName[path.substr(folder + 11)];
            continue;
        }
        if (!std::regex_search(line, m, open))
            continue;
        const std::string path = m[1];
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".wav") != 0)
            continue;
        if (std::stoi(m[2]) < 0) {
            found.missing.push_back(path);
            continue;
        }
        const size_t folder = path.find("/briseldef/");
        if (folder != std::string::npos)
            ++found.byName[path.substr(folder + 11)];
    }
    return found;
}

// A song of many program changes: channel 1 keeps the piano it starts with;
// channel 2 goes round flute, trumpet, oboe and clarinet, 30 times each;
// channel 3 goes between the piano (held by channel 1) and a bass, 30 times
// each. A note follows every change.
std::vector<uint8_t> programChangeSong(int& mostSelections)
{
    const uint8_t cycle[] = { 73, 56, 68, 71 };
    struct Event
    {
        uint32_t tick;
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events;
    for (uint32_t i = 0; i < 120; ++i) {
        const uint32_t tick = i * 240;
        events.push_back({ tick, { 0xC1, cycle[i % 4] } });
        events.push_back({ tick, { 0x91, 72, 90 } });
        events.push_back({ tick + 200, { 0x81, 72, 0 } });
        if (i % 2 == 0) {
            events.push_back({ tick, { 0xC2, uint8_t((i / 2) % 2 == 0 ? 0 : 33) } });
            events.push_back({ tick, { 0x92, 48, 90 } });
            events.push_back({ tick + 200, { 0x82, 48, 0 } });
        }
        if (i % 8 == 0) {
            events.push_back({ tick, { 0x90, 60, 90 } });
            events.push_back({ tick + 1500, { 0x80, 60, 0 } });
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    uint32_t now = 0;
    for (const Event& e : events) {
        const std::vector<uint8_t> delta = midiDelta(e.tick - now);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        now = e.tick;
    }
    track.insert(track.end(), { 0x00, 0xFF, 0x2F, 0x00 });
    mostSelections = 30;
    return platform::midi::writeSmf(0, 480, { track });
}

struct TracedRender
{
    fs::path root;
    std::string skip;
    QuendrixRun result;
    SampleOpens opens;
    int mostSelections = 0;
};

class ProgramChangeOpens : public QuendrixSharedRun<TracedRender>
{
protected:
    void makeRun(TracedRender& made) override
    {
        if (!shipsGeneralMidiBank()) {
            made.skip = "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
            return;
        }
        const std::string strace = usableStrace();
        if (strace.empty()) {
            made.skip = "strace is missing or may not trace here";
            return;
        }
        const fs::path song = root / "changes.mid";
        writeBytes(song, programChangeSong(made.mostSelections));
        const fs::path trace = root / "opens.txt";
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "-f", "-qq", "-e", "trace=openat,newfstatat,stat,lstat,statx", "-o", trace.string(), builtProgram(),
                         "--render", (root / "out.wav").string(), song.string() };
        // The leak checker cannot work under a tracer.
        const char* asan = getenv("ASAN_OPTIONS");
        options.environment = { { "ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0" } };
        made.result = run(strace, options);
        made.opens = sampleOpensIn(readText(trace));
    }

    void SetUp() override
    {
        QuendrixSharedRun::SetUp();
        if (!shared->skip.empty())
            GTEST_SKIP() << shared->skip;
        ASSERT_EQ(shared->result.status, 0) << shared->result.errors;
    }
};

} // namespace

// Each sample file is opened once per load of a program that plays it: a
// program a channel still holds reads none of its files again, however many
// zones share one or how often other channels change programs; a released
// program reads each of its files once when it comes back.
TEST_F(ProgramChangeOpens, EachSampleFileIsOpenedOncePerLoad)
{
    const SampleOpens& opens = shared->opens;
    ASSERT_FALSE(opens.byName.empty()) << "no sample file of the bank was opened";
    // The piano of channel 1 is held from the start: each of its files is
    // read once. The editor's wave page opens one of them, the current
    // sample's, for itself: when its zone becomes current and again once the
    // zone's audio is loaded.
    int pianoFiles = 0;
    int pianoRepeats = 0;
    for (const auto& [name, count] : opens.byName)
        if (name.rfind("Piano ", 0) == 0) {
            ++pianoFiles;
            pianoRepeats += count - 1;
        }
    EXPECT_GT(pianoFiles, 0) << "the piano's samples were not read";
    EXPECT_LE(pianoRepeats, 2) << "files of the held piano were opened again";
    // No program is loaded more often than at the start and once per
    // selection; the editor's two opens come on top.
    const int allowed = 1 + shared->mostSelections + 2;
    for (const auto& [name, count] : opens.byName)
        EXPECT_LE(count, allowed) << name;
}

// A load looks at each sample file once however many zones play it (the
// bank names its 510 files for 1,352 zones): no file is looked at more often
// than it may be opened.
TEST_F(ProgramChangeOpens, EachSampleFileIsLookedAtOncePerLoad)
{
    const SampleOpens& opens = shared->opens;
    ASSERT_FALSE(opens.looksByName.empty()) << "no sample file of the bank was looked at";
    const int allowed = 1 + shared->mostSelections + 2;
    for (const auto& [name, count] : opens.looksByName)
        EXPECT_LE(count, allowed) << name;
}

// Sample paths of the default bank name files that exist: the first try
// finds each sample.
TEST_F(ProgramChangeOpens, NoSampleIsTriedAtAPathThatDoesNotExist)
{
    EXPECT_EQ(shared->opens.missing.size(), 0u) << (shared->opens.missing.empty() ? "" : shared->opens.missing.front());
}
