// Songs through the shipped General MIDI default bank: every channel with
// notes sounds, each with its own instrument, and real songs of Debian's
// packages render below full scale.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"

#include <complex>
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
