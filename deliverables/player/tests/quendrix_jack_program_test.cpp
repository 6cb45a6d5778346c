// The built program as a JACK client, as a Linux musician runs it: a server
// of the test's own on the dummy driver, the program started as a second
// process, the demo song played into it through JACK MIDI by a client of
// ours that also records the program's outputs. The song must sound on the
// ports the stored routing names, the notes of a song made for timing at
// their times; the program must survive its server going away and come back
// to it.
#include <gtest/gtest.h>

#ifdef BRISEL_HAVE_JACK

#include "platform/midi/smffile.h"
#include "platform/sys/tests/jacktestserver.h"
#include "quendrix_program_support.h"

#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kJackRate = JackTestServer::kRate;
constexpr int kJackPeriod = JackTestServer::kPeriod;
// The program's outputs the test listens to: the first four.
constexpr int kJackListened = 4;
constexpr const char* kJackClient = "Quendrix Standalone";

std::string jackReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class F>
bool jackProgramWait(F done, int64_t ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Our side: a MIDI output that plays a list of messages from a start frame
// on, each at its own frame, and inputs that record from a start frame on.
class JackStudio
{
public:
    struct Message
    {
        int64_t frame; // from the song's start
        uint8_t bytes[3];
        uint32_t length;
    };

    JackStudio(size_t recordFrames)
    {
        jack_status_t status {};
        client = jack_client_open("brisel-studio", JackNoStartServer, &status);
        if (!client)
            return;
        midi = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        for (int i = 0; i < kJackListened; ++i) {
            const std::string name = "in_" + std::to_string(i + 1);
            inputs[i] = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            recorded[i].assign(recordFrames, 0.0f);
        }
        jack_set_process_callback(client, &JackStudio::process, this);
        jack_set_xrun_callback(client, &JackStudio::xrun, this);
        jack_activate(client);
    }
    ~JackStudio()
    {
        if (client)
            jack_client_close(client);
    }
    bool ok() const { return client && midi; }
    std::string midiPort() const { return jack_port_name(midi); }
    bool listen(int input, const std::string& source)
    {
        return jack_connect(client, source.c_str(), jack_port_name(inputs[input])) == 0;
    }
    bool midiConnected() const { return jack_port_connected(midi) > 0; }
    int countPorts(const std::string& prefix) const
    {
        const char** ports = jack_get_ports(client, prefix.c_str(), nullptr, 0);
        int n = 0;
        for (int i = 0; ports && ports[i]; ++i)
            ++n;
        if (ports)
            jack_free(ports);
        return n;
    }

    // Plays from a little ahead and records from a little before. The
    // cycles go on meanwhile: the lists change only while no cycle reads
    // them (a cycle that finds them changing skips its turn).
    void play(std::vector<Message> song, int64_t leadFrames)
    {
        const std::lock_guard<std::mutex> hold(changing);
        messages = std::move(song);
        placed.assign(messages.size(), -1);
        next.store(0);
        const int64_t now = jack_frame_time(client);
        songStart.store(now + leadFrames);
        recordStart.store(now + leadFrames / 2);
    }
    int64_t songOrigin() const { return songStart.load() - recordStart.load(); }
    bool done() const { return next.load() >= messages.size(); }
    // The frame inside its cycle at which a message went out, once done.
    int32_t placeOf(size_t message) const { return message < placed.size() ? placed[message] : -1; }
    const std::vector<float>& take(int input) const { return recorded[input]; }

    // The frames, from the recording's start, at which the server told of
    // an xrun (a client late for its cycle).
    std::vector<int64_t> xrunFrames()
    {
        std::vector<int64_t> frames;
        const int64_t from = recordStart.load();
        for (size_t i = 0; i < xrunCount.load() && i < kMaxXruns; ++i)
            frames.push_back(xruns[i] - from);
        return frames;
    }

private:
    static constexpr size_t kMaxXruns = 256;

    static int xrun(void* self)
    {
        auto* s = static_cast<JackStudio*>(self);
        const size_t n = s->xrunCount.load();
        if (n < kMaxXruns)
            s->xruns[n] = jack_frame_time(s->client);
        s->xrunCount.store(n + 1);
        return 0;
    }

    static int process(jack_nframes_t frames, void* self)
    {
        auto* s = static_cast<JackStudio*>(self);
        const int64_t first = jack_last_frame_time(s->client);
        void* out = jack_port_get_buffer(s->midi, frames);
        jack_midi_clear_buffer(out);
        const std::unique_lock<std::mutex> reading(s->changing, std::try_to_lock);
        if (!reading.owns_lock())
            return 0;
        const int64_t start = s->songStart.load();
        if (start >= 0) {
            size_t at = s->next.load();
            while (at < s->messages.size() && start + s->messages[at].frame < first + frames) {
                const Message& m = s->messages[at];
                const int64_t offset = std::max<int64_t>(start + m.frame - first, 0);
                jack_midi_event_write(out, jack_nframes_t(offset), m.bytes, m.length);
                s->placed[at] = int32_t(offset);
                ++at;
            }
            s->next.store(at);
        }
        const int64_t from = s->recordStart.load();
        for (int i = 0; from >= 0 && i < kJackListened; ++i) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(s->inputs[i], frames));
            std::vector<float>& r = s->recorded[i];
            for (jack_nframes_t f = 0; f < frames; ++f) {
                const int64_t k = first + f - from;
                if (k >= 0 && k < int64_t(r.size()))
                    r[size_t(k)] = in[f];
            }
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* midi = nullptr;
    jack_port_t* inputs[kJackListened] = {};
    std::vector<float> recorded[kJackListened];
    std::mutex changing;
    std::vector<Message> messages;
    std::vector<int32_t> placed;
    std::atomic<size_t> next { 0 };
    std::atomic<int64_t> songStart { -1 };
    std::atomic<int64_t> recordStart { -1 };
    int64_t xruns[kMaxXruns] = {};
    std::atomic<size_t> xrunCount { 0 };
};

// The demo song's messages at their frames, and its note-on times grouped
// (notes that start together make one onset).
struct JackSong
{
    std::vector<JackStudio::Message> messages;
    std::vector<int64_t> onsets;
    int64_t lengthFrames = 0;
    // The song's program changes, then every note of the song once on its
    // channel, short: played before, so that the instrument has loaded each
    // program and read each sample when the song starts (a sample's first
    // note waits for the sample while playing live, not in a render).
    std::vector<JackStudio::Message> warmUp;
};

JackSong jackSongOf(const std::string& path)
{
    JackSong song;
    platform::midi::SmfSong smf;
    std::string fault;
    if (!platform::midi::readSmfFile(path, smf, fault))
        return song;
    for (const platform::midi::SmfEvent& e : smf.events) {
        if (e.kind != platform::midi::SmfEvent::kMessage || e.length == 0 || e.length > 3)
            continue;
        JackStudio::Message m {};
        m.frame = int64_t(std::llround(double(e.time) * kJackRate / 1e9));
        std::memcpy(m.bytes, smf.dataOf(e), e.length);
        m.length = e.length;
        song.messages.push_back(m);
        const bool noteOn = (m.bytes[0] & 0xF0) == 0x90 && m.length == 3 && m.bytes[2] > 0;
        if (noteOn && (song.onsets.empty() || m.frame - song.onsets.back() > kJackRate / 200))
            song.onsets.push_back(m.frame);
    }
    song.lengthFrames = int64_t(std::llround(double(smf.lengthNanos()) * kJackRate / 1e9));
    for (const JackStudio::Message& m : song.messages)
        if ((m.bytes[0] & 0xF0) == 0xC0)
            song.warmUp.push_back({ 0, { m.bytes[0], m.bytes[1], 0 }, m.length });
    // A program loads on the program's main thread: the notes wait a little.
    int64_t at = kJackRate / 2;
    std::vector<std::array<uint8_t, 3>> notes;
    for (const JackStudio::Message& m : song.messages) {
        const std::array<uint8_t, 3> note { m.bytes[0], m.bytes[1], m.bytes[2] };
        if ((m.bytes[0] & 0xF0) != 0x90 || m.bytes[2] == 0 || std::find(notes.begin(), notes.end(), note) != notes.end())
            continue;
        notes.push_back(note);
        song.warmUp.push_back({ at, { m.bytes[0], m.bytes[1], m.bytes[2] }, 3 });
        song.warmUp.push_back({ at + kJackRate / 50, { uint8_t(0x80 | (m.bytes[0] & 0x0F)), m.bytes[1], 0 }, 3 });
        at += kJackRate / 25;
    }
    return song;
}

// A song whose every onset can be timed: one short note at a time, far
// enough apart that each attack stands alone, falling at ever other places
// in the server's cycle; the first channel's piano and, where the General
// MIDI bank ships, the drum channel's kit in turn.
void jackWriteTimingSong(const fs::path& path)
{
    constexpr uint32_t kTicksPerSecond = 960; // division 480 at the default tempo
    constexpr uint32_t kSpacing = kTicksPerSecond * 2 / 5;
    constexpr uint32_t kLength = kTicksPerSecond / 10;
    const bool drums = quendrixtest::shipsGeneralMidiBank();
    std::vector<std::array<uint32_t, 4>> piano, kit;
    const uint32_t pianoKeys[] = { 60, 67, 64, 72, 55, 62 };
    const uint32_t kitKeys[] = { 38, 42, 37, 39 };
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t at = kTicksPerSecond / 4 + i * kSpacing;
        if (drums && i % 2)
            kit.push_back({ at, at + kLength, kitKeys[i / 2 % 4], 110 });
        else
            piano.push_back({ at, at + kLength, pianoKeys[i % 6], 100 });
    }
    std::vector<std::vector<uint8_t>> tracks { quendrixtest::noteTrack(piano, 0) };
    if (!kit.empty())
        tracks.push_back(quendrixtest::noteTrack(kit, 9));
    quendrixtest::writeBytes(path, platform::midi::writeSmf(1, 480, tracks));
}

// Both channels of a 2-channel 32-bit float WAV file; empty when it is not one.
bool jackReadWav(const fs::path& path, std::vector<float>& left, std::vector<float>& right)
{
    const std::string bytes = jackReadText(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / sizeof(float) / 2;
            left.resize(count);
            right.resize(count);
            for (size_t i = 0; i < count; ++i) {
                std::memcpy(&left[i], bytes.data() + at + 8 + i * 8, 4);
                std::memcpy(&right[i], bytes.data() + at + 12 + i * 8, 4);
            }
            return count > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// The lag, in frames, of the live recording behind the render at an onset:
// where the two waveforms around the onset's attack agree best (normalised
// correlation; a pitched note also agrees with itself shifted by whole
// cycles, but less).
int64_t jackLagAt(const std::vector<float>& rendered, int64_t onset, const std::vector<float>& live, int64_t liveOnset)
{
    constexpr int64_t kBefore = 64;
    constexpr int64_t kAfter = 768;
    // Before the render's first frame it is silent, as the song's start.
    auto at = [&](int64_t k) { return k >= 0 && k < int64_t(rendered.size()) ? double(rendered[size_t(k)]) : 0.0; };
    double own = 0;
    for (int64_t k = onset - kBefore; k < onset + kAfter; k += 2)
        own += at(k) * at(k);
    int64_t bestLag = 0;
    double best = -2;
    for (int64_t lag = -kJackPeriod; lag <= 4 * kJackPeriod; lag += 2) {
        double sum = 0, other = 0;
        for (int64_t k = onset - kBefore; k < onset + kAfter; k += 2) {
            const int64_t j = k - onset + liveOnset + lag;
            if (j < 0 || j >= int64_t(live.size()))
                continue;
            sum += at(k) * live[size_t(j)];
            other += double(live[size_t(j)]) * live[size_t(j)];
        }
        const double c = own > 0 && other > 0 ? sum / std::sqrt(own * other) : 0;
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    return bestLag;
}

// Both channels as one.
std::vector<float> jackMix(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> sum(std::min(a.size(), b.size()));
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = a[i] + b[i];
    return sum;
}

float jackPeak(const std::vector<float>& samples)
{
    float most = 0;
    for (float v : samples)
        most = std::max(most, std::fabs(v));
    return most;
}

// The live recording's loudness against the render's, half a second at a
// time over the frames from the song's start (the live one from its origin):
// live RMS over rendered RMS where the render sounds.
std::vector<double> jackLoudnessRatios(const std::vector<float>& rendered, const std::vector<float>& live,
                                       int64_t liveOrigin, int64_t frames)
{
    constexpr int64_t kWindow = kJackRate / 2;
    std::vector<double> ratios;
    for (int64_t start = 0; start + kWindow <= frames; start += kWindow) {
        double x = 0, y = 0;
        for (int64_t k = start; k < start + kWindow; ++k) {
            const double r = k < int64_t(rendered.size()) ? rendered[size_t(k)] : 0.0;
            const int64_t j = liveOrigin + k;
            const double l = j >= 0 && j < int64_t(live.size()) ? live[size_t(j)] : 0.0;
            x += r * r;
            y += l * l;
        }
        if (std::sqrt(x / kWindow) > 1e-3)
            ratios.push_back(std::sqrt(y / x));
    }
    return ratios;
}

// The program started as a child on the headless backend with a home of its
// own; it finds the test's server through the environment.
class QuendrixJackProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!JackTestServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        char pattern[] = "/tmp/quendrix-jack-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_TRUE(server.start()) << "jackd -d dummy did not start";
    }

    void TearDown() override
    {
        stopProgram();
        server.stop();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path settingsFile() const { return root / "home" / "config" / kJackClient / "Defaults.xml"; }

    // The settings a user left: the JACK device, the merged MIDI input and
    // the instrument's first pair on the device's outputs 3 and 4.
    void writeSettings()
    {
        fs::create_directories(settingsFile().parent_path());
        std::ofstream out(settingsFile());
        out << "<Defaults><list name=\"Entries\" type=\"list\">"
               "<item><string name=\"Group\" value=\"Quendrix\"/><member name=\"Values\">"
               "<int name=\"First Start\" value=\"1\"/></member></item>"
               "<item><string name=\"Group\" value=\"QuendrixAudio\"/><member name=\"Values\">"
               "<string name=\"ASIO Driver\" value=\"JACK\"/></member></item>"
               "<item><string name=\"Group\" value=\"QuendrixMidi\"/><member name=\"Values\">"
               "<string name=\"MIDI Port\" value=\"All MIDI Inputs\"/></member></item>"
               "<item><string name=\"Group\" value=\"VstPlugRouting\\plugin\\JACK\"/><member name=\"Values\">"
               "<int name=\"Port0\" value=\"2\"/><int name=\"Port1\" value=\"3\"/></member></item>"
               "</list></Defaults>";
    }

    void startProgram()
    {
        const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
        const fs::path errors = root / "stderr.txt";
        const std::string home = (root / "home").string();
        childwait::Launch launch;
        launch.argv = { program };
        launch.set = { { "HOME", home }, { "XDG_CONFIG_HOME", home + "/config" },
                       { "XDG_DATA_HOME", home + "/data" }, { "XDG_CACHE_HOME", home + "/cache" },
                       { "BRISEL_UI", "headless" } };
        launch.err = errors.string();
        launch.out = (root / "stdout.txt").string();
        child = childwait::spawn(launch);
    }

    bool programAlive()
    {
        int status = 0;
        return child > 0 && waitpid(child, &status, WNOHANG) == 0;
    }

    // Asks the program to quit as a user's session end does; its exit status.
    int stopProgram()
    {
        if (child <= 0)
            return -1;
        kill(child, SIGTERM);
        int status = 0;
        // A quit takes a second; a minute leaves this test's failure, with
        // the stacks, well inside the time the test runner allows a test.
        const bool ended = childwait::waitFor(child, status, "quendrix on JACK, asked to quit", std::chrono::seconds(60),
                                              [&] { return errors(); });
        child = -1;
        return ended ? childwait::exitCode(status) : -1;
    }

    std::string errors() { return jackReadText(root / "stderr.txt"); }

    // The song through the render road, sample-exact: what the live notes
    // are measured against. Its own home, so it reads none of the above.
    bool render(const std::string& songPath, const fs::path& out)
    {
        const std::string program = std::string(brisel_binary_dir()) + "/Quendrix/Contents/Linux/quendrix";
        const std::string home = (root / "render-home").string();
        childwait::Launch launch;
        launch.argv = { program, "--render", out.string(), songPath };
        launch.set = { { "HOME", home }, { "XDG_CONFIG_HOME", home + "/config" },
                       { "XDG_DATA_HOME", home + "/data" }, { "XDG_CACHE_HOME", home + "/cache" } };
        launch.err = (root / "render.txt").string();
        const pid_t renderer = childwait::spawn(launch);
        int status = 0;
        return childwait::waitFor(renderer, status, "quendrix --render " + songPath, childwait::kChildLimit,
                                  [&] { return jackReadText(root / "render.txt"); })
               && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Waits for the program's ports and for its MIDI input to take ours.
    bool programReady(JackStudio& studio)
    {
        return jackProgramWait(
            [&] {
                return studio.countPorts(std::string(kJackClient) + ":out_") == 18 && studio.midiConnected();
            },
            60000);
    }

    fs::path root;
    JackTestServer server;
    pid_t child = -1;
};

} // namespace

TEST_F(QuendrixJackProgram, PlaysTheDemoSongOnTheRoutedPortsAndComesBackAfterTheServer)
{
    const std::string songPath = std::string(brisel_source_dir()) + "/deliverables/player/demo.mid";
    const JackSong song = jackSongOf(songPath);
    ASSERT_GT(song.onsets.size(), 20u);
    const fs::path timingPath = root / "timing.mid";
    jackWriteTimingSong(timingPath);
    const JackSong timing = jackSongOf(timingPath.string());
    ASSERT_EQ(timing.onsets.size(), 32u);
    std::vector<float> songLeft, songRight, timingLeft, timingRight;
    ASSERT_TRUE(render(songPath, root / "song.wav")) << jackReadText(root / "render.txt");
    ASSERT_TRUE(jackReadWav(root / "song.wav", songLeft, songRight));
    ASSERT_TRUE(render(timingPath.string(), root / "timing.wav")) << jackReadText(root / "render.txt");
    ASSERT_TRUE(jackReadWav(root / "timing.wav", timingLeft, timingRight));
    writeSettings();
    startProgram();

    // Played in one go: the demo song, two seconds for its last notes, the
    // timing song. Recorded: half a second before, to the timing song's end.
    const int64_t lead = kJackRate;
    const int64_t timingStart = song.lengthFrames + 2 * kJackRate;
    std::vector<JackStudio::Message> both = song.messages;
    for (JackStudio::Message m : timing.messages) {
        m.frame += timingStart;
        both.push_back(m);
    }
    std::vector<JackStudio::Message> warmUp = song.warmUp;
    for (JackStudio::Message m : timing.warmUp) {
        m.frame += song.warmUp.back().frame + kJackRate / 10;
        warmUp.push_back(m);
    }
    const size_t frames = size_t(lead / 2 + timingStart + timing.lengthFrames + 2 * kJackRate);
    {
        JackStudio studio(frames);
        ASSERT_TRUE(studio.ok());
        ASSERT_TRUE(programReady(studio)) << errors();
        for (int i = 0; i < kJackListened; ++i)
            ASSERT_TRUE(studio.listen(i, std::string(kJackClient) + ":out_" + std::to_string(i + 1)));
        studio.play(warmUp, kJackRate / 10);
        ASSERT_TRUE(jackProgramWait([&] { return studio.done(); }, 60000));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        studio.play(both, lead);
        ASSERT_TRUE(jackProgramWait([&] { return studio.done(); }, 120000));
        std::this_thread::sleep_for(
            std::chrono::milliseconds(1000 * (timingStart + timing.lengthFrames - both.back().frame) / kJackRate + 2500));
        const std::vector<float> live = jackMix(studio.take(2), studio.take(3));
        const int64_t origin = studio.songOrigin();

        // The routing names outputs 3 and 4; 1 and 2 stay silent.
        EXPECT_LT(jackPeak(studio.take(0)), 1e-5f);
        EXPECT_LT(jackPeak(studio.take(1)), 1e-5f);
        ASSERT_GT(jackPeak(studio.take(2)), 0.01f);
        ASSERT_GT(jackPeak(studio.take(3)), 0.01f);
        // The demo song sounds as its render does, every instrument from its
        // first note to its end: each half second about as loud live (a
        // note a few cycles late changes that little).
        const std::vector<double> loudness = jackLoudnessRatios(jackMix(songLeft, songRight), live, origin,
                                                                song.lengthFrames + kJackRate);
        std::string ratios;
        for (double r : loudness)
            ratios += std::to_string(r).substr(0, 4) + " ";
        EXPECT_GE(loudness.size(), size_t(song.lengthFrames / (kJackRate / 2))) << ratios;
        for (double r : loudness)
            EXPECT_TRUE(r > 0.5 && r < 2.0) << "live against rendered loudness: " << ratios;

        // Each onset of the timing song against its render. The program
        // hears a cycle's MIDI in the next cycle and plays each event at the
        // frame it had in its cycle, so the live notes lag the song by one
        // latency, whatever their places in their cycles (which the song
        // spreads over the whole period). Where the server reports an xrun
        // (a client late for its cycle, as the sanitizer build is on a
        // loaded machine) the program's output shifts: onsets from half a
        // second before an xrun to the end of their measured stretch are not
        // judged. The instrument adds lags of its own now and then while it
        // plays live, so three judged onsets in four must keep to that
        // latency within a few frames (the measure's step and the attack's
        // own offset), and none may come before its time.
        const std::vector<float> rendered = jackMix(timingLeft, timingRight);
        const int64_t timingOrigin = origin + timingStart;
        int32_t firstPlace = kJackPeriod, lastPlace = -1;
        for (int64_t onset : timing.onsets)
            for (size_t m = song.messages.size(); m < both.size(); ++m)
                if (both[m].frame == timingStart + onset && (both[m].bytes[0] & 0xF0) == 0x90) {
                    firstPlace = std::min(firstPlace, studio.placeOf(m));
                    lastPlace = std::max(lastPlace, studio.placeOf(m));
                    break;
                }
        EXPECT_GT(lastPlace - firstPlace, kJackPeriod / 2) << "the timing notes fall at many places of their cycles";
        const std::vector<int64_t> xruns = studio.xrunFrames();
        std::vector<int64_t> lags;
        std::vector<bool> judged;
        for (int64_t onset : timing.onsets) {
            lags.push_back(jackLagAt(rendered, onset, live, timingOrigin + onset));
            bool clear = true;
            for (int64_t x : xruns)
                clear = clear && !(x >= timingOrigin + onset - kJackRate / 2 && x <= timingOrigin + onset + 2048);
            judged.push_back(clear);
        }
        std::string shown;
        for (size_t i = 0; i < lags.size(); ++i)
            shown += std::to_string(lags[i]) + (judged[i] ? " " : "x ");
        shown += "; xruns at";
        for (int64_t x : xruns)
            shown += " " + std::to_string(x - timingOrigin);
        std::vector<int64_t> sorted;
        for (size_t i = 0; i < lags.size(); ++i)
            if (judged[i])
                sorted.push_back(lags[i]);
        ASSERT_GE(sorted.size() * 3, lags.size()) << "xruns near most onsets: " << shown;
        std::sort(sorted.begin(), sorted.end());
        const int64_t typical = sorted[sorted.size() / 2];
        size_t kept = 0;
        constexpr int64_t kJackLagSpread = 6;
        for (size_t i = 0; i < lags.size(); ++i) {
            if (!judged[i])
                continue;
            kept += std::llabs(lags[i] - typical) <= kJackLagSpread ? 1 : 0;
            EXPECT_GE(lags[i], typical - kJackLagSpread) << "onset " << i << " came early; lags: " << shown;
        }
        EXPECT_GE(kept * 4, sorted.size() * 3) << "lags: " << shown;
        EXPECT_GT(typical, 0) << "lags: " << shown;
        EXPECT_LE(typical, 3 * kJackPeriod) << "lags: " << shown;
    }

    // The server goes: the program says so and keeps running. It takes the
    // loss on its main thread, which a loaded machine delays.
    server.stop();
    // Without it the rest cannot be judged; where the program was stuck shows
    // in its threads.
    ASSERT_TRUE(jackProgramWait([&] { return errors().find("The JACK server went away") != std::string::npos; }, 60000))
        << errors() << "\nthe program's threads:\n" << childwait::threadStacks(child);
    EXPECT_TRUE(programAlive());
    // It comes back: the program joins it with its routing and its MIDI.
    ASSERT_TRUE(server.start());
    {
        JackStudio studio(size_t(4 * kJackRate));
        ASSERT_TRUE(studio.ok());
        ASSERT_TRUE(programReady(studio)) << errors();
        for (int i = 0; i < kJackListened; ++i)
            ASSERT_TRUE(studio.listen(i, std::string(kJackClient) + ":out_" + std::to_string(i + 1)));
        std::vector<JackStudio::Message> chord;
        for (uint8_t key : { 60, 64, 67 })
            chord.push_back({ 0, { 0x90, key, 100 }, 3 });
        for (uint8_t key : { 60, 64, 67 })
            chord.push_back({ kJackRate, { 0x80, key, 0 }, 3 });
        studio.play(chord, kJackRate / 2);
        ASSERT_TRUE(jackProgramWait([&] { return studio.done(); }, 60000));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_LT(jackPeak(studio.take(0)), 1e-5f);
        EXPECT_GT(jackPeak(studio.take(2)), 0.01f);
    }
    EXPECT_TRUE(programAlive());
    EXPECT_EQ(stopProgram(), 0);
    // What the user chose stays for the next start.
    const std::string saved = jackReadText(settingsFile());
    EXPECT_NE(saved.find("<string name=\"ASIO Driver\" value=\"JACK\"/>"), std::string::npos);
    EXPECT_NE(saved.find("<int name=\"Port0\" value=\"2\"/>"), std::string::npos);
    EXPECT_NE(saved.find("<string name=\"MIDI Port\" value=\"All MIDI Inputs\"/>"), std::string::npos);
}

// The server going away is no failed device: the player says that it went
// and that it waits for it, and says so again when it joined it once more.
TEST_F(QuendrixJackProgram, TheServerGoingAwayAndComingBackIsSaidSo)
{
    const std::string gone
        = "quendrix: The JACK server went away; the player waits for it and plays to it again when it is back.\n";
    const std::string back = "quendrix: The JACK server is back; the player plays to it again.\n";
    writeSettings();
    startProgram();
    const auto joined = [&] {
        JackStudio studio { size_t(kJackRate) };
        return studio.ok()
            && jackProgramWait([&] { return studio.countPorts(std::string(kJackClient) + ":out_") == 18; }, 60000);
    };
    ASSERT_TRUE(joined()) << errors();
    server.stop();
    ASSERT_TRUE(jackProgramWait([&] { return errors().find(gone) != std::string::npos; }, 60000))
        << errors() << "\nthe program's threads:\n" << childwait::threadStacks(child);
    EXPECT_EQ(errors().find("Failed to open ASIO Device"), std::string::npos) << errors();
    EXPECT_EQ(errors().find(back), std::string::npos) << errors();
    EXPECT_TRUE(programAlive());
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(jackProgramWait([&] { return errors().find(back) != std::string::npos; }, 60000)) << errors();
    EXPECT_TRUE(joined()) << errors();
    EXPECT_EQ(stopProgram(), 0) << errors();
    // Each said once, in their order.
    const std::string said = errors();
    EXPECT_LT(said.find(gone), said.find(back)) << said;
    EXPECT_EQ(said.find(gone, said.find(gone) + 1), std::string::npos) << said;
    EXPECT_EQ(said.find(back, said.find(back) + 1), std::string::npos) << said;
}

// A first start without a server plays to the null device it fell back to
// and says so; it does not keep that device, so a start once a server runs
// is the server's client.
TEST_F(QuendrixJackProgram, AStartAfterANullDeviceFallbackTakesTheServerThatRunsNow)
{
    server.stop();
    startProgram();
    const bool toldNull = jackProgramWait(
        [&] { return errors().find("no audio device found; playing to \"Null Audio Device\"") != std::string::npos; },
        60000);
    ASSERT_EQ(stopProgram(), 0) << errors();
    if (!toldNull)
        GTEST_SKIP() << "this machine has an audio device besides JACK: " << errors();
    EXPECT_NE(errors().find("set \"ASIO Driver\" of the group \"QuendrixAudio\" in " + settingsFile().string()),
              std::string::npos)
        << errors();
    const std::string saved = jackReadText(settingsFile());
    ASSERT_FALSE(saved.empty()) << "the first start writes its settings";
    EXPECT_EQ(saved.find("<string name=\"ASIO Driver\""), std::string::npos) << saved;

    ASSERT_TRUE(server.start());
    startProgram();
    {
        JackStudio studio { size_t(kJackRate) };
        ASSERT_TRUE(studio.ok());
        EXPECT_TRUE(jackProgramWait([&] { return studio.countPorts(std::string(kJackClient) + ":out_") == 18; }, 60000))
            << errors();
    }
    EXPECT_EQ(errors().find("Null Audio Device"), std::string::npos) << errors();
    EXPECT_EQ(stopProgram(), 0) << errors();
    EXPECT_NE(jackReadText(settingsFile()).find("<string name=\"ASIO Driver\" value=\"JACK\"/>"), std::string::npos);
}

#endif
