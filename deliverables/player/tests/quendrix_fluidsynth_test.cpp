// A General MIDI song played two ways from Debian's TimGM6mb SoundFont: by
// the player through the bank the bank tool makes of it, and by FluidSynth.
// Channel by channel the two must start their notes together, follow the
// same loudness over time, sound in the same register and never leave a
// passage silent that FluidSynth plays.
//
// With BRISEL_FLUIDSYNTH_SONGS (paths separated by ':') the same comparison
// runs on those songs, each channel played alone, and prints its table.
#include "quendrix_program_support.h"

#include "platform/launch/launch.h"
#include "platform/midi/smffile.h"

#include <complex>
#include <cstdio>
#include <map>

using namespace quendrixtest;

namespace {

constexpr const char* kFluidSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double kFluidRate = 44100;

std::vector<float> fluidMono(const std::vector<float>& stereo)
{
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
}

// RMS of [from, to) seconds; 0 outside the samples.
double fluidRms(const std::vector<float>& mono, double from, double to)
{
    const size_t a = size_t(std::max(0.0, from) * kFluidRate);
    const size_t b = std::min(mono.size(), size_t(std::max(0.0, to) * kFluidRate));
    if (b <= a)
        return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(mono[i]) * mono[i];
    return std::sqrt(sum / double(b - a));
}

// Where a note that starts at `at` becomes audible: the first millisecond
// that rises above a tenth of the note's loudest and well above what
// sounded before it. -1 when it never does.
double fluidOnset(const std::vector<float>& mono, double at)
{
    constexpr double kFrame = 0.001;
    double loudest = 0;
    for (double t = at - 0.03; t < at + 0.3; t += kFrame)
        loudest = std::max(loudest, fluidRms(mono, t, t + kFrame));
    const double before = fluidRms(mono, at - 0.03, at - 0.005);
    const double threshold = std::max(0.1 * loudest, 3.0 * before);
    if (loudest <= 0)
        return -1;
    for (double t = at - 0.03; t < at + 0.3; t += kFrame)
        if (fluidRms(mono, t, t + kFrame) > threshold)
            return t;
    return -1;
}

// The spectral centroid of [from, to): the power spectra of its frames
// summed, their mean frequency (Hz). 0 for silence.
double fluidCentroid(const std::vector<float>& mono, double from, double to)
{
    constexpr size_t kSize = 2048;
    std::vector<double> power(kSize / 2, 0.0);
    for (size_t start = size_t(std::max(0.0, from) * kFluidRate); start + kSize <= mono.size()
         && double(start + kSize) <= to * kFluidRate;
         start += kSize / 2) {
        std::vector<std::complex<double>> x(kSize);
        for (size_t i = 0; i < kSize; ++i)
            x[i] = mono[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(kSize - 1)));
        fft(x);
        for (size_t k = 1; k < kSize / 2; ++k)
            power[k] += std::norm(x[k]);
    }
    double weighted = 0, sum = 0;
    for (size_t k = 1; k < kSize / 2; ++k) {
        weighted += double(k) * kFluidRate / double(kSize) * power[k];
        sum += power[k];
    }
    return sum > 0 ? weighted / sum : 0;
}

struct FluidSection
{
    std::string what;
    int channel = 0; // from 0
    double from = 0;
    double to = 0;
    std::vector<double> notes; // start times, seconds
};

struct FluidComparison
{
    double onsetMs = 0; // the largest difference of a note's onset; -1: an onset not found
    int onsetsCompared = 0;
    double lagMs = 0; // where the rises of the two agree best, ours later when positive
    double correlation = 0; // of the RMS envelopes
    double centroidOurs = 0;
    double centroidFluid = 0;
    double rmsOurs = 0; // dBFS over the section
    double rmsFluid = 0;
    int silentWindows = 0; // 50 ms windows silent in ours where FluidSynth sounds
};

// The rises of the loudness, millisecond by millisecond: what grows over
// 10 ms, in decibels above a floor.
std::vector<double> fluidRises(const std::vector<float>& mono, double from, double to)
{
    std::vector<double> level;
    for (double t = from; t < to; t += 0.001)
        level.push_back(20.0 * std::log10(fluidRms(mono, t, t + 0.005) + 1e-5));
    std::vector<double> rises(level.size(), 0.0);
    for (size_t i = 10; i < level.size(); ++i)
        rises[i] = std::max(0.0, level[i] - level[i - 10]);
    return rises;
}

// The shift of ours against FluidSynth's within 50 ms either way at which
// their rises match best.
double fluidLag(const std::vector<float>& ours, const std::vector<float>& fluid, double from, double to)
{
    const std::vector<double> a = fluidRises(ours, from, to);
    const std::vector<double> b = fluidRises(fluid, from, to);
    double best = -1;
    int bestLag = 0;
    for (int lag = -50; lag <= 50; ++lag) {
        double sum = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            const long j = long(i) + lag;
            if (j >= 0 && size_t(j) < a.size())
                sum += a[size_t(j)] * b[i];
        }
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

FluidComparison fluidCompare(const std::vector<float>& ours, const std::vector<float>& fluid, const FluidSection& s)
{
    FluidComparison c;
    c.lagMs = fluidLag(ours, fluid, s.from, s.to);
    for (double at : s.notes) {
        const double a = fluidOnset(ours, at);
        const double b = fluidOnset(fluid, at);
        if (a < 0 || b < 0) {
            c.onsetMs = -1;
            break;
        }
        c.onsetMs = std::max(c.onsetMs, std::fabs(a - b) * 1000.0);
        ++c.onsetsCompared;
    }
    // The loudness over 200 ms windows every 10 ms: longer than a period of
    // the lowest bass notes and than the beats of a layered ensemble, whose
    // phases the two players start differently.
    std::vector<double> x, y;
    for (double t = s.from; t + 0.2 <= s.to; t += 0.01) {
        x.push_back(fluidRms(ours, t, t + 0.2));
        y.push_back(fluidRms(fluid, t, t + 0.2));
    }
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(std::max<size_t>(x.size(), 1));
    my /= double(std::max<size_t>(y.size(), 1));
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    c.correlation = sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
    c.centroidOurs = fluidCentroid(ours, s.from, s.to);
    c.centroidFluid = fluidCentroid(fluid, s.from, s.to);
    c.rmsOurs = 20.0 * std::log10(fluidRms(ours, s.from, s.to) + 1e-12);
    c.rmsFluid = 20.0 * std::log10(fluidRms(fluid, s.from, s.to) + 1e-12);
    double oursPeak = 0, fluidPeak = 0;
    for (double t = s.from; t + 0.05 <= s.to; t += 0.05) {
        oursPeak = std::max(oursPeak, fluidRms(ours, t, t + 0.05));
        fluidPeak = std::max(fluidPeak, fluidRms(fluid, t, t + 0.05));
    }
    for (double t = s.from; t + 0.05 <= s.to; t += 0.05)
        if (fluidRms(fluid, t, t + 0.05) > 0.1 * fluidPeak && fluidRms(ours, t, t + 0.05) < 0.001 * oursPeak + 1e-9)
            ++c.silentWindows;
    return c;
}

std::string fluidRow(const std::string& song, const FluidSection& s, const FluidComparison& c)
{
    char line[512];
    const std::string onsets = s.notes.empty() ? "-"
        : c.onsetMs < 0                           ? "not found"
                                                  : std::to_string(int(std::lround(c.onsetMs))) + " ms ("
                + std::to_string(c.onsetsCompared) + " notes)";
    std::snprintf(line, sizeof line, "| %s | %s | %d | %s | %+.0f ms | %.3f | %.0f / %.0f (%.2f) | %.1f / %.1f | %d |",
                  song.c_str(), s.what.c_str(), s.channel + 1, onsets.c_str(), c.lagMs, c.correlation, c.centroidOurs,
                  c.centroidFluid, c.centroidFluid > 0 ? c.centroidOurs / c.centroidFluid : 0.0, c.rmsOurs, c.rmsFluid,
                  c.silentWindows);
    return line;
}

constexpr const char* kFluidTableHead
    = "| song | part | channel | largest onset difference | onset lag | envelope correlation | centroid ours / "
      "FluidSynth Hz (ratio) | RMS ours / FluidSynth dBFS | silent windows |\n|---|---|---|---|---|---|---|---|---|";

// Times in ticks of 480 a quarter at 120 beats a minute: 960 a second.
uint32_t fluidTicks(double seconds)
{
    return uint32_t(std::lround(seconds * 960));
}

class FluidSynthSongs : public QuendrixProgram
{
protected:
    void SetUp() override
    {
        QuendrixProgram::SetUp();
        if (!fs::exists(kFluidSoundFont))
            GTEST_SKIP() << "Debian's TimGM6mb SoundFont (timgm6mb-soundfont) is not installed";
        fluidsynth = platform::launch::findOnPath("fluidsynth");
        if (fluidsynth.empty())
            GTEST_SKIP() << "fluidsynth is not installed";
    }

    // The two-step road of the README: the tool, then a render with its bank.
    std::string makeBank()
    {
        const std::string bank = (root / "gm.fxb").string();
        int status = -1;
        const std::string tool = binaryDir() + "/deliverables/plugin/brisel-bank";
        EXPECT_TRUE(platform::launch::startProgram(tool, { kFluidSoundFont, "-o", bank }, &status));
        EXPECT_EQ(status, 0) << "brisel-bank " << kFluidSoundFont << " -o " << bank;
        return bank;
    }

    std::vector<float> renderOurs(const std::string& song, const std::string& bank, const std::string& name)
    {
        const std::string out = (root / (name + "-ours.wav")).string();
        const QuendrixRun result = run(builtProgram(), false, false, { "--render", out, song, bank });
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(alertLines(result.errors), "") << "the render says nothing beyond its line";
        return fluidMono(readFloatWav(out));
    }

    // Without reverb and chorus, which the sampler's bank has none of.
    std::vector<float> renderFluid(const std::string& song, const std::string& name)
    {
        const std::string out = (root / (name + "-fluid.wav")).string();
        int status = -1;
        EXPECT_TRUE(platform::launch::startProgram(fluidsynth,
                                                   { "-ni", "-q", "-R", "0", "-C", "0", "-r", "44100", "-O", "float",
                                                     "-T", "wav", "-F", out, kFluidSoundFont, song },
                                                   &status));
        EXPECT_EQ(status, 0) << "fluidsynth -F " << out;
        return fluidMono(readFloatWav(out));
    }

    std::string fluidsynth;
};

} // namespace

// Piano on channel 1 (program 1, where the channel starts), strings and a
// bass on channels 2 and 3 after program changes a second before their
// notes (the periodic service applies them), drums on channel 10 with no
// program change; each part alone in its section.
TEST_F(FluidSynthSongs, EachChannelOfAGeneralMidiSongSoundsAsFluidSynthPlaysIt)
{
    struct Part
    {
        const char* what;
        uint8_t channel;
        int program;
        double from;
        std::vector<std::array<double, 3>> notes; // start, end (s), key
    };
    // Each note starts out of the silence its release left: its onset is
    // its own.
    const std::vector<Part> parts = {
        { "piano", 0, -1, 1.0, { { 1.0, 1.4, 60 }, { 1.6, 2.0, 64 }, { 2.2, 2.6, 67 }, { 2.8, 3.6, 72 } } },
        { "strings", 1, 48, 5.0, { { 5.0, 6.2, 55 }, { 9.0, 10.2, 62 } } },
        { "bass", 2, 33, 13.0, { { 13.0, 13.4, 36 }, { 13.6, 14.0, 43 }, { 14.2, 14.6, 40 }, { 14.8, 15.6, 36 } } },
        { "drums", 9, -1, 17.0, { { 17.0, 17.1, 36 }, { 17.5, 17.6, 38 }, { 18.0, 18.1, 42 }, { 18.5, 18.6, 38 } } },
    };
    std::vector<std::vector<uint8_t>> tracks;
    std::vector<FluidSection> sections;
    for (const Part& p : parts) {
        std::vector<std::array<uint32_t, 4>> notes;
        FluidSection s { p.what, p.channel, p.from - 0.2, p.notes.back()[1] + 1.0, {} };
        for (const auto& n : p.notes) {
            notes.push_back({ fluidTicks(n[0]), fluidTicks(n[1]), uint32_t(n[2]), 100 });
            s.notes.push_back(n[0]);
        }
        tracks.push_back(noteTrack(notes, p.channel, p.program));
        sections.push_back(s);
    }
    const fs::path song = root / "parts.mid";
    writeBytes(song, platform::midi::writeSmf(1, 480, tracks));
    const std::string bank = makeBank();
    const std::vector<float> ours = renderOurs(song.string(), bank, "parts");
    const std::vector<float> fluid = renderFluid(song.string(), "parts");
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(fluid.empty());
    std::string table = kFluidTableHead;
    std::vector<FluidComparison> found;
    for (const FluidSection& s : sections) {
        found.push_back(fluidCompare(ours, fluid, s));
        table += '\n';
        table += fluidRow("parts.mid", s, found.back());
    }
    std::printf("%s\n", table.c_str());
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(sections[i].what);
        const FluidComparison& c = found[i];
        ASSERT_GE(c.onsetMs, 0) << "a note without an onset";
        EXPECT_LE(c.onsetMs, 10.0);
        EXPECT_LE(std::fabs(c.lagMs), 10.0);
        EXPECT_GT(c.correlation, 0.9);
        ASSERT_GT(c.centroidFluid, 0);
        EXPECT_LT(c.centroidOurs / c.centroidFluid, 1.5);
        EXPECT_GT(c.centroidOurs / c.centroidFluid, 1 / 1.5);
        EXPECT_EQ(c.silentWindows, 0);
    }
}

namespace {

// The song with the events of one channel only (and the tempo map), as one
// track; false when the channel plays no note.
bool fluidSoloSong(const platform::midi::SmfSong& song, int channel, std::vector<uint8_t>& bytes,
                   std::vector<double>& notes, int& program)
{
    std::vector<uint8_t> track;
    uint64_t last = 0;
    program = -1;
    notes.clear();
    for (const platform::midi::SmfEvent& e : song.events) {
        const uint8_t* data = song.dataOf(e);
        const bool tempo = e.kind == platform::midi::SmfEvent::kMeta && e.metaType == 0x51 && e.length == 3;
        const bool mine = e.kind == platform::midi::SmfEvent::kMessage && e.length >= 2 && (data[0] & 0x0F) == channel;
        if (!tempo && !mine)
            continue;
        const std::vector<uint8_t> delta = midiDelta(uint32_t(e.tick - last));
        last = e.tick;
        track.insert(track.end(), delta.begin(), delta.end());
        if (tempo)
            track.insert(track.end(), { 0xFF, 0x51, 0x03 });
        track.insert(track.end(), data, data + e.length);
        if (mine && (data[0] & 0xF0) == 0x90 && e.length == 3 && data[2] > 0)
            notes.push_back(double(e.time) / 1e9);
        if (mine && (data[0] & 0xF0) == 0xC0 && program < 0)
            program = data[1];
    }
    track.insert(track.end(), { 0x00, 0xFF, 0x2F, 0x00 });
    bytes = platform::midi::writeSmf(0, song.division, { track });
    return !notes.empty();
}

std::vector<std::string> fluidExtraSongs()
{
    std::vector<std::string> songs;
    const char* list = std::getenv("BRISEL_FLUIDSYNTH_SONGS");
    std::string text = list ? list : "";
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(':', at), text.size());
        if (end > at)
            songs.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return songs;
}

} // namespace

// Each channel of the songs named, played alone by both; the table only.
TEST_F(FluidSynthSongs, NamedSongsChannelByChannel)
{
    const std::vector<std::string> songs = fluidExtraSongs();
    if (songs.empty())
        GTEST_SKIP() << "no song named in BRISEL_FLUIDSYNTH_SONGS";
    const std::string bank = makeBank();
    std::string table = kFluidTableHead;
    for (const std::string& path : songs) {
        platform::midi::SmfSong song;
        std::string error;
        ASSERT_TRUE(platform::midi::readSmfFile(path, song, error)) << path << ": " << error;
        const std::string name = fs::path(path).filename().string();
        for (int channel = 0; channel < 16; ++channel) {
            std::vector<uint8_t> bytes;
            std::vector<double> notes;
            int program = -1;
            if (!fluidSoloSong(song, channel, bytes, notes, program))
                continue;
            const std::string stem = name + "-" + std::to_string(channel + 1);
            const fs::path solo = root / (stem + ".mid");
            writeBytes(solo, bytes);
            const std::vector<float> ours = renderOurs(solo.string(), bank, stem);
            const std::vector<float> fluid = renderFluid(solo.string(), stem);
            // Notes of a real song overlap: their onsets are compared as the
            // lag at which the rises of both agree, not one by one.
            FluidSection s { channel == 9 ? "drums" : "program " + std::to_string(program < 0 ? channel + 1 : program + 1),
                             channel, 0.0, double(std::min(ours.size(), fluid.size())) / kFluidRate, {} };
            table += '\n';
            table += fluidRow(name, s, fluidCompare(ours, fluid, s));
            fs::remove(root / (stem + "-ours.wav"));
            fs::remove(root / (stem + "-fluid.wav"));
        }
    }
    std::printf("%s\n", table.c_str());
}
