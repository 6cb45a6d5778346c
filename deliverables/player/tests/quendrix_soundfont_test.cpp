// SoundFonts play as their format means them, heard from outside: the player
// with its default bank (made from Debian's TimGM6mb) beside FluidSynth from
// the SoundFont itself for velocity, the pitch wheel and exclusive classes,
// and a small SoundFont of the test's own, through the bank tool, for what a
// preset's generators add to its instruments'.
#include "quendrix_program_support.h"

#include "platform/launch/launch.h"
#include "platform/midi/smffile.h"
#include "sampler/import/formats/tests/usfsf2writer.h"

#include <map>

using namespace quendrixtest;

namespace {

constexpr const char* kSfSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double kSfRate = 44100;

struct SfStereo
{
    std::vector<float> left, right, mono;
};

SfStereo sfSplit(const std::vector<float>& interleaved)
{
    SfStereo s;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        s.left.push_back(interleaved[i]);
        s.right.push_back(interleaved[i + 1]);
        s.mono.push_back(0.5f * (interleaved[i] + interleaved[i + 1]));
    }
    return s;
}

double sfRms(const std::vector<float>& x, double from, double to)
{
    const size_t a = size_t(std::max(0.0, from) * kSfRate);
    const size_t b = std::min(x.size(), size_t(std::max(0.0, to) * kSfRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(x[i]) * x[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

double sfDb(double rms)
{
    return 20 * std::log10(rms + 1e-12);
}

// The fundamental of [from, to) near `around` Hz (within a fourth either
// way): the lag of the largest normalised autocorrelation, refined through
// the parabola of its neighbours.
double sfPitch(const std::vector<float>& x, double from, double to, double around)
{
    const size_t a = size_t(from * kSfRate);
    const size_t n = std::min(x.size(), size_t(to * kSfRate)) - a;
    const int shortest = int(kSfRate / (around * 1.35));
    const int longest = int(kSfRate / (around / 1.35)) + 1;
    std::vector<double> r(size_t(longest) + 2, 0.0);
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
        double sum = 0, e0 = 0, e1 = 0;
        for (size_t i = 0; i + size_t(lag) < n; ++i) {
            sum += double(x[a + i]) * x[a + i + size_t(lag)];
            e0 += double(x[a + i]) * x[a + i];
            e1 += double(x[a + i + size_t(lag)]) * x[a + i + size_t(lag)];
        }
        r[size_t(lag)] = e0 > 0 && e1 > 0 ? sum / std::sqrt(e0 * e1) : 0;
    }
    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag)
        if (r[size_t(lag)] > r[size_t(best)])
            best = lag;
    const double y0 = r[size_t(best - 1)], y1 = r[size_t(best)], y2 = r[size_t(best + 1)];
    const double denominator = y0 - 2 * y1 + y2;
    const double shift = denominator != 0 ? 0.5 * (y0 - y2) / denominator : 0;
    return kSfRate / (double(best) + shift);
}

double sfCents(double f, double reference)
{
    return 1200 * std::log2(f / reference);
}

// Messages at ticks of 480 a quarter at 120 beats a minute: 960 a second.
struct SfEvent
{
    double at;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> sfTrack(std::vector<SfEvent> events)
{
    std::stable_sort(events.begin(), events.end(), [](const SfEvent& a, const SfEvent& b) { return a.at < b.at; });
    std::vector<uint8_t> track;
    uint32_t now = 0;
    for (const SfEvent& e : events) {
        const uint32_t tick = uint32_t(std::lround(e.at * 960));
        const std::vector<uint8_t> delta = midiDelta(tick - now);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        now = tick;
    }
    track.insert(track.end(), { 0x00, 0xFF, 0x2F, 0x00 });
    return track;
}

void sfNote(std::vector<SfEvent>& events, int channel, int key, int velocity, double on, double off)
{
    events.push_back({ on, { uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity) } });
    events.push_back({ off, { uint8_t(0x80 | channel), uint8_t(key), 0 } });
}

// The song both players render: each part's notes one at a time.
struct SfPart
{
    const char* what;
    int channel, program, key; // program -1: the channel's own
};
const SfPart kSfVelocityParts[] = {
    { "program 1", 0, -1, 60 },
    { "program 49", 1, 48, 60 },
    { "snare", 9, -1, 38 },
};
const int kSfVelocities[] = { 20, 40, 64, 100, 127 };
constexpr double kSfVelocityStart = 1.0;
constexpr double kSfVelocityNote = 0.8; // from one onset to the next
constexpr double kSfVelocityHeld = 0.4;
// Between parts, for the strings' release to end.
constexpr double kSfPartGap = 2.0;

double sfVelocityOnset(size_t part, size_t velocity)
{
    return kSfVelocityStart + double(part) * (double(std::size(kSfVelocities)) * kSfVelocityNote + kSfPartGap)
        + double(velocity) * kSfVelocityNote;
}

// The wheel on a held square lead (program 81) and on the piano at A4: top,
// bottom and centre, each set before its own note.
const SfPart kSfWheelParts[] = {
    { "program 81", 2, 80, 69 },
    { "program 1", 0, -1, 69 },
};
const int kSfWheels[3] = { 16383, 0, 8192 };
constexpr double kSfWheelStart = kSfVelocityStart + 3 * (5 * kSfVelocityNote + kSfPartGap);
constexpr double kSfWheelNote = 1.0;

double sfWheelOnset(size_t part, size_t wheel)
{
    return kSfWheelStart + double(part * 3 + wheel) * kSfWheelNote;
}

// An open hi-hat, then the closed one 0.3 s later.
constexpr double kSfOpenHat = kSfWheelStart + 7 * kSfWheelNote;
constexpr double kSfClosedHat = kSfOpenHat + 0.3;
constexpr double kSfSongEnd = kSfClosedHat + 1.0;

std::vector<uint8_t> sfSong()
{
    std::vector<SfEvent> events;
    for (const SfPart& p : kSfVelocityParts)
        if (p.program >= 0)
            events.push_back({ 0.0, { uint8_t(0xC0 | p.channel), uint8_t(p.program) } });
    for (const SfPart& p : kSfWheelParts)
        if (p.program >= 0 && p.channel != 1)
            events.push_back({ 0.0, { uint8_t(0xC0 | p.channel), uint8_t(p.program) } });
    for (size_t p = 0; p < std::size(kSfVelocityParts); ++p)
        for (size_t v = 0; v < std::size(kSfVelocities); ++v) {
            const double on = sfVelocityOnset(p, v);
            sfNote(events, kSfVelocityParts[p].channel, kSfVelocityParts[p].key, kSfVelocities[v], on, on + kSfVelocityHeld);
        }
    for (size_t p = 0; p < std::size(kSfWheelParts); ++p)
        for (size_t w = 0; w < 3; ++w) {
            const double on = sfWheelOnset(p, w);
            const int ch = kSfWheelParts[p].channel;
            events.push_back({ on - 0.1, { uint8_t(0xE0 | ch), uint8_t(kSfWheels[w] & 0x7F), uint8_t(kSfWheels[w] >> 7) } });
            sfNote(events, ch, kSfWheelParts[p].key, 100, on, on + 0.7);
        }
    for (const SfPart& p : kSfWheelParts)
        events.push_back({ kSfOpenHat - 0.1, { uint8_t(0xE0 | p.channel), 0x00, 0x40 } });
    sfNote(events, 9, 46, 100, kSfOpenHat, kSfOpenHat + 0.9);
    sfNote(events, 9, 42, 100, kSfClosedHat, kSfClosedHat + 0.1);
    events.push_back({ kSfSongEnd, { 0xB0, 121, 0 } });
    return platform::midi::writeSmf(0, 480, { sfTrack(events) });
}

struct SfRenders
{
    fs::path root;
    std::string skipped; // why the renders were not made
    SfStereo ours, fluid;
};

class SoundFontBesideFluidSynth : public QuendrixSharedRun<SfRenders>
{
protected:
    void SetUp() override
    {
        QuendrixSharedRun<SfRenders>::SetUp();
        if (!shared->skipped.empty())
            GTEST_SKIP() << shared->skipped;
    }

    void makeRun(SfRenders& made) override
    {
        if (!fs::exists(kSfSoundFont))
            made.skipped = "Debian's TimGM6mb SoundFont (timgm6mb-soundfont) is not installed";
        else if (!shipsGeneralMidiBank())
            made.skipped = "the build had no General MIDI SoundFont and ships the one-tone bank";
        const std::string fluidsynth = platform::launch::findOnPath("fluidsynth");
        if (made.skipped.empty() && fluidsynth.empty())
            made.skipped = "fluidsynth is not installed";
        if (!made.skipped.empty())
            return;
        const fs::path song = root / "soundfont.mid";
        writeBytes(song, sfSong());
        const std::string ours = (root / "ours.wav").string();
        const QuendrixRun result = render(ours, song.string());
        ASSERT_EQ(result.status, 0) << result.errors;
        made.ours = sfSplit(readFloatWav(ours));
        // Without reverb and chorus, which the bank has none of.
        const std::string fluid = (root / "fluid.wav").string();
        int status = -1;
        ASSERT_TRUE(platform::launch::startProgram(fluidsynth,
            { "-ni", "-q", "-R", "0", "-C", "0", "-r", "44100", "-O", "float", "-T", "wav", "-F", fluid, kSfSoundFont,
                song.string() },
            &status));
        ASSERT_EQ(status, 0);
        made.fluid = sfSplit(readFloatWav(fluid));
    }

    const SfStereo& ours() const { return shared->ours; }
    const SfStereo& fluid() const { return shared->fluid; }
};

} // namespace

// Each velocity's level below velocity 127's: the format's curve (40 log10
// of 127 / velocity dB) on FluidSynth's side, the engine's with the full
// "Velocity Amount" on ours.
TEST_F(SoundFontBesideFluidSynth, EachVelocityStepsDownFromTheLoudestAsFluidSynthsDoes)
{
    std::string table = "| part | velocity | ours dB | FluidSynth dB | ours step | FluidSynth step |\n|---|---|---|---|---|---|";
    for (size_t p = 0; p < std::size(kSfVelocityParts); ++p) {
        SCOPED_TRACE(kSfVelocityParts[p].what);
        auto level = [&](const SfStereo& s, size_t v) {
            const double on = sfVelocityOnset(p, v);
            return sfDb(sfRms(s.mono, on + 0.01, on + kSfVelocityHeld));
        };
        const size_t loudest = std::size(kSfVelocities) - 1;
        const double oursTop = level(ours(), loudest), fluidTop = level(fluid(), loudest);
        ASSERT_GT(oursTop, -60);
        for (size_t v = 0; v < std::size(kSfVelocities); ++v) {
            const double oursStep = level(ours(), v) - oursTop, fluidStep = level(fluid(), v) - fluidTop;
            char row[200];
            std::snprintf(row, sizeof row, "\n| %s | %d | %.1f | %.1f | %+.1f | %+.1f |", kSfVelocityParts[p].what,
                kSfVelocities[v], level(ours(), v), level(fluid(), v), oursStep, fluidStep);
            table += row;
            EXPECT_NEAR(oursStep, fluidStep, 1.5) << "velocity " << kSfVelocities[v];
        }
    }
    std::printf("%s\n", table.c_str());
}

// Two semitones at the top and bottom of the wheel, none at its centre, from
// FluidSynth's pitch of the same note at the centre.
TEST_F(SoundFontBesideFluidSynth, TheWheelBendsTwoSemitonesEitherWay)
{
    const double expected[3] = { 200, -200, 0 };
    std::string table = "| part | wheel | ours cents | FluidSynth cents |\n|---|---|---|---|";
    for (size_t p = 0; p < std::size(kSfWheelParts); ++p) {
        SCOPED_TRACE(kSfWheelParts[p].what);
        const double around = 440.0;
        const double centre = sfWheelOnset(p, 2);
        const double reference = sfPitch(fluid().mono, centre + 0.2, centre + 0.6, around);
        for (size_t w = 0; w < 3; ++w) {
            const double on = sfWheelOnset(p, w);
            const double bent = around * std::exp2(expected[w] / 1200);
            const double oursCents = sfCents(sfPitch(ours().mono, on + 0.2, on + 0.6, bent), reference);
            const double fluidCents = sfCents(sfPitch(fluid().mono, on + 0.2, on + 0.6, bent), reference);
            char row[160];
            std::snprintf(row, sizeof row, "\n| %s | %d | %+.1f | %+.1f |", kSfWheelParts[p].what, kSfWheels[w],
                oursCents, fluidCents);
            table += row;
            EXPECT_NEAR(oursCents, expected[w], 10) << "wheel " << kSfWheels[w];
        }
    }
    std::printf("%s\n", table.c_str());
}

// The closed hi-hat cuts the open one off: the format's exclusive class.
TEST_F(SoundFontBesideFluidSynth, AClosedHiHatCutsTheOpenOneOff)
{
    auto fall = [](const SfStereo& s) {
        return sfDb(sfRms(s.mono, kSfClosedHat - 0.05, kSfClosedHat)) - sfDb(sfRms(s.mono, kSfClosedHat + 0.1, kSfClosedHat + 0.15));
    };
    std::printf("open hi-hat to 100 ms after the closed one: ours %.1f dB down, FluidSynth %.1f dB down\n", fall(ours()),
        fall(fluid()));
    EXPECT_GE(fall(ours()), 15.0);
    // The closed one itself sounds, as loud as FluidSynth's.
    auto closed = [](const SfStereo& s) { return sfDb(sfRms(s.mono, kSfClosedHat, kSfClosedHat + 0.03)); };
    EXPECT_NEAR(closed(ours()), closed(fluid()), 3.0);
}

namespace {

using namespace sf2writer;

// One looped sine (441 Hz at its unity key 60) under presets whose zones add
// to the instruments' values; presets 0..5 go to programs 1..6, which
// channels 1..6 play.
struct SfPresetCase
{
    const char* what;
    Sf2Zone preset;
    int instrument; // 0 plain, 1 with 200 cB of its own attenuation
    double db; // below preset 0
    double cents; // above preset 0
    bool leftOnly;
};
const SfPresetCase kSfPresetCases[] = {
    { "no preset values", {}, 0, 0, 0, false },
    { "200 cB", { { 48, 200 } }, 0, -20, 0, false },
    { "coarse +7", { { 51, 7 } }, 0, 0, 700, false },
    { "pan -500", { { 17, static_cast<uint16_t>(-500) } }, 0, 0, 0, true },
    { "-50 cB over the instrument's 200 cB", { { 48, static_cast<uint16_t>(-50) } }, 1, -15, 0, false },
    { "200 cB instrument alone", {}, 1, -20, 0, false },
};

std::string sfPresetFont()
{
    Sf2File f;
    f.sinePool = true;
    f.frames = 1000;
    f.samples = { { "Sine", 0, 999, 0, 1000, 0, 1 } };
    f.instruments = { { "Plain", { { { 54, 1 }, { 53, 0 } } } },
        { "Quiet", { { { 48, 200 }, { 54, 1 }, { 53, 0 } } } } };
    for (const SfPresetCase& c : kSfPresetCases) {
        Sf2Zone zone = c.preset;
        zone.push_back({ 41, uint16_t(c.instrument) });
        f.presets.push_back({ c.what, { zone } });
    }
    return sf2Bytes(f);
}

} // namespace

TEST_F(QuendrixProgram, APresetsGeneratorsAddToItsInstrumentsInTheBankAndTheRender)
{
    const std::string bank = soundFontBank("presets", sfPresetFont());
    ASSERT_FALSE(HasFailure());

    std::vector<SfEvent> events;
    for (size_t i = 0; i < std::size(kSfPresetCases); ++i)
        sfNote(events, int(i), 60, 127, 0.5 + double(i), 1.3 + double(i));
    const fs::path song = root / "presets.mid";
    writeBytes(song, platform::midi::writeSmf(0, 480, { sfTrack(events) }));
    const std::string out = (root / "presets.wav").string();
    const QuendrixRun result = run(builtProgram(), false, false, { "--render", out, song.string(), bank });
    ASSERT_EQ(result.status, 0) << result.errors;
    const SfStereo s = sfSplit(readFloatWav(out));
    auto window = [](size_t i) { return std::pair { 0.7 + double(i), 1.2 + double(i) }; };
    const auto [from0, to0] = window(0);
    const double level0 = sfDb(sfRms(s.mono, from0, to0));
    const double pitch0 = sfPitch(s.mono, from0, to0, 441);
    ASSERT_GT(level0, -50);
    EXPECT_NEAR(pitch0, 441, 2);
    for (size_t i = 0; i < std::size(kSfPresetCases); ++i) {
        const SfPresetCase& c = kSfPresetCases[i];
        SCOPED_TRACE(c.what);
        const auto [from, to] = window(i);
        EXPECT_NEAR(sfDb(sfRms(s.mono, from, to)) - level0, c.db, 0.5);
        EXPECT_NEAR(sfCents(sfPitch(s.mono, from, to, 441 * std::exp2(c.cents / 1200)), pitch0), c.cents, 5);
        const double left = sfRms(s.left, from, to), right = sfRms(s.right, from, to);
        if (c.leftOnly)
            EXPECT_LT(right, 1e-4 * left);
        else
            EXPECT_NEAR(sfDb(left), sfDb(right), 0.5);
    }
}

namespace {

// One looped sine whose release takes `releaseSeconds` (the format's time
// from full level to 100 dB below it), under preset 0.
std::string sfReleaseFont(double releaseSeconds)
{
    Sf2File f;
    f.sinePool = true;
    f.frames = 1000;
    f.samples = { { "Sine", 0, 999, 0, 1000, 0, 1 } };
    const auto cents = uint16_t(int16_t(std::lround(1200 * std::log2(releaseSeconds))));
    f.instruments = { { "Ringing", { { { 38, cents }, { 54, 1 }, { 53, 0 } } } } };
    f.presets.push_back({ "Ringing", { { { 41, 0 } } } });
    return sf2Bytes(f);
}

} // namespace

// A render goes on past the song while its last notes ring: a note released
// at the song's end that takes 6 s to fade sounds 2 s later and falls silent
// (below -90 dBFS) before the file ends; a note never released sounds to the
// longest tail, 30 s past the song.
TEST_F(QuendrixProgram, ARenderGoesOnUntilTheLastNotesFallSilentAtMostThirtySecondsPastTheSong)
{
    const std::string bank = soundFontBank("ringing", sfReleaseFont(6.0));
    ASSERT_FALSE(HasFailure());

    constexpr float kSilent = 3.1622777e-5f; // -90 dBFS
    const struct
    {
        const char* what;
        bool released;
    } cases[] = { { "released at the end", true }, { "never released", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SfEvent> events;
        events.push_back({ 0.2, { 0x90, 60, 127 } });
        events.push_back({ 1.0, c.released ? std::vector<uint8_t> { 0x80, 60, 0 } : std::vector<uint8_t> { 0xB0, 7, 127 } });
        const fs::path song = root / "ringing.mid";
        writeBytes(song, platform::midi::writeSmf(0, 480, { sfTrack(events) }));
        const std::string out = (root / "ringing.wav").string();
        const QuendrixRun result = run(builtProgram(), false, false, { "--render", out, song.string(), bank });
        ASSERT_EQ(result.status, 0) << result.errors;
        const std::vector<float> samples = readFloatWav(out);
        const double seconds = double(samples.size() / 2) / 44100;
        char line[512];
        std::snprintf(line, sizeof line, "quendrix: rendered %s (%.1f s) to %s\n", song.string().c_str(), seconds,
                      out.c_str());
        EXPECT_EQ(result.output, line);
        EXPECT_GT(wavPeak(samples, 0.5, 1.0), 0.01f);
        // 2 s past the song's end the note still sounds.
        EXPECT_GT(wavPeak(samples, 3.0, 3.2), kSilent);
        if (c.released) {
            EXPECT_GT(seconds, 3.5);
            EXPECT_LT(seconds, 1.0 + 30);
            EXPECT_LT(wavPeak(samples, seconds - 0.4, seconds), kSilent);
        } else {
            EXPECT_EQ(samples.size() / 2, size_t(std::ceil((1.0 + 30) * 44100)));
            EXPECT_GT(wavPeak(samples, seconds - 0.4, seconds), 0.01f);
        }
    }
}
