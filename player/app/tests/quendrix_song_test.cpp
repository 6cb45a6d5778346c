#include "midi_test_support.h"

#include "platform/midi/smffile.h"
#include "platform/vst2/vst2.h"
#include "player/app/posxmidi.h"
#include "player/app/quendrixmidi.h"
#include "player/app/quendrixsong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using SongBytes = std::vector<uint8_t>;

const SongBytes kSongEnd = { 0x00, 0xFF, 0x2F, 0x00 };

// 96 ticks a quarter at 120 beats per minute: 96 ticks are half a second.
SongBytes songTrack()
{
    return { 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x60, 0x90, 0x40, 0x50, 0x00, 0xFF, 0x2F, 0x00 };
}

class SongFiles
{
public:
    SongFiles()
    {
        char folder[] = "/tmp/quendrix-song-test-XXXXXX";
        if (mkdtemp(folder))
            path = folder;
    }
    ~SongFiles() { std::filesystem::remove_all(path); }
    std::string write(const char* name, const SongBytes& bytes)
    {
        std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return p;
    }

    std::string path;
};

} // namespace

TEST(QuendrixSongFile, FaultsAreOneLineNamingTheFile)
{
    SongFiles files;
    std::string text = files.write("notes.txt", { 'C', ' ', 'D', '\n' });
    SongBytes two = platform::midi::writeSmf(1, 96, { songTrack(), songTrack() });
    std::string cut = files.write("cut.mid", SongBytes(two.begin(), two.end() - 5));
    struct Case
    {
        std::string path;
        std::string line;
    };
    const Case cases[] = {
        { text, "quendrix: " + text + ": not a Standard MIDI File (no \"MThd\" at byte 0)" },
        { files.path + "/missing.mid",
          "quendrix: " + files.path + "/missing.mid: cannot be opened (No such file or directory)" },
        { cut, "quendrix: " + cut + ": track 2 is cut short (its chunk of 16 bytes at byte 38 runs past the end at "
                                    "byte 57)" },
    };
    for (const Case& c : cases) {
        QuendrixSong song;
        std::string line;
        EXPECT_FALSE(song.load(c.path, line));
        EXPECT_EQ(line, c.line);
    }
}

// The song through the whole MIDI side: its endpoint, "MIDI System", "All
// MIDI Inputs" and the queue, drained buffer by buffer on the device clock.
TEST(QuendrixSongFile, PlaysIntoTheQueueBufferByBuffer)
{
    PlayerHome home;
    SongFiles files;
    std::string path = files.write("song.mid", platform::midi::writeSmf(0, 96, { songTrack() }));
    QuendrixSong song;
    std::string line;
    ASSERT_TRUE(song.load(path, line)) << line;
    EXPECT_EQ(song.getLengthSeconds(), 1.0);
    song.install();

    auto* device = new POSXMidi;
    auto* merged = new PMergedMidiInput;
    auto* queue = new QuendrixMidi;
    ASSERT_TRUE(device->activatePorts());
    ASSERT_EQ(device->countOutputs(), 1);
    EXPECT_STREQ(device->getOutput(0)->getSystemName().text(), "song.mid");
    merged->activatePorts();
    ASSERT_TRUE(queue->getInput()->connect(merged->getOutputPort()));

    const int64_t start = 0;
    song.start(start);
    EXPECT_EQ(song.getEndTime(), 1000000000);
    EXPECT_EQ(song.getStopTime(), 31000000000);
    QuendrixMidiBlock block(QuendrixMidi::kMaxPerBuffer);
    constexpr int64_t kFrames = 512;
    constexpr int64_t kRate = 44100;
    std::vector<std::string> heard;
    for (int64_t buffer = 0;; ++buffer) {
        QuendrixBufferFrames frames;
        frames.first = buffer * kFrames;
        frames.frames = int32_t(kFrames);
        frames.sampleRate = double(kRate);
        if (frames.lastDueNanos() > song.getEndTime() + 2000000000)
            break;
        song.pumpUntil(frames.lastDueNanos());
        int32_t n = queue->drainEventsAt(block.events(), QuendrixMidi::kMaxPerBuffer, frames);
        for (int32_t i = 0; i < n; ++i) {
            char text[32];
            snprintf(text, sizeof text, "%lld: %02X %02X @%d", (long long)buffer, uint8_t(block.at(i).midiData[0]),
                     uint8_t(block.at(i).midiData[1]), block.at(i).deltaFrames);
            heard.push_back(text);
        }
    }
    // Half a second is frame 22050, 34 frames into the buffer of frames
    // 22016 to 22527; a second is frame 44100, 68 into the buffer from 44032.
    EXPECT_EQ(heard, (std::vector<std::string> { "0: 90 3C @0", "43: 80 3C @34", "86: 90 40 @68" }));

    queue->getInput()->disconnectAll();
    queue->decRef();
    merged->deactivatePorts();
    merged->decRef();
    device->decRef();
    runMainLoopStep();
    song.uninstall();
}

// A note counts against the program its channel plays: the one a program
// change names, unless the instrument said that change keeps the channel's
// program (channel 10 of a bank with drum kits) or picks another slot.
TEST(QuendrixSongFile, NotesCountAgainstTheProgramTheInstrumentSaysAChangePicks)
{
    SongFiles files;
    // Channel 10: a program change 25, then keys 36 and 38; channel 1: a
    // program change 25, then key 36.
    const SongBytes track = { 0x00, 0xC9, 0x19, 0x00, 0x99, 0x24, 0x64, 0x00, 0x99, 0x26, 0x64, 0x00, 0xC0, 0x19,
        0x00, 0x90, 0x24, 0x64, 0x00, 0xFF, 0x2F, 0x00 };
    const std::string path = files.write("song.mid", platform::midi::writeSmf(0, 96, { track }));
    uint8_t none[16] = {};
    uint8_t all[16];
    std::fill(std::begin(all), std::end(all), uint8_t(0xFF));
    int8_t named[128];
    for (int32_t v = 0; v < 128; ++v)
        named[v] = int8_t(v);
    int8_t kept[128];
    std::fill(std::begin(kept), std::end(kept), int8_t(-1));
    int8_t kitIn20[128];
    std::fill(std::begin(kitIn20), std::end(kitIn20), int8_t(-1));
    kitIn20[25] = 20;
    const struct
    {
        const char* what;
        const int8_t* drumChoices; // null: not told
        int32_t drumWithoutZone;
    } cases[] = {
        { "not told: program 26", nullptr, 2 },
        { "told the change names it", named, 2 },
        { "told it keeps the kit", kept, 0 },
        { "told it picks the kit in slot 21", kitIn20, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QuendrixSong song;
        std::string line;
        ASSERT_TRUE(song.load(path, line)) << line;
        // Only programs 10 and 21 have zones.
        for (int32_t slot = 0; slot < 128; ++slot)
            song.setProgramKeys(slot, slot == 9 || slot == 20 ? all : none);
        if (c.drumChoices)
            song.setProgramChoices(9, c.drumChoices);
        const QuendrixSong::ChannelNotes counts = song.countNotes();
        EXPECT_EQ(counts.notes[9], 2);
        EXPECT_EQ(counts.withoutZone[9], c.drumWithoutZone);
        EXPECT_EQ(counts.withoutZone[0], 1) << "channel 1 plays program 26";
    }
}

namespace {

// A track of events at frames of 44100 a second: 22050 ticks a quarter at
// 120 beats per minute make a tick a frame.
SongBytes framedTrack(const std::vector<std::pair<int64_t, SongBytes>>& events)
{
    SongBytes track;
    int64_t last = 0;
    for (const auto& [frame, message] : events) {
        uint64_t delta = uint64_t(frame - last);
        last = frame;
        uint8_t bytes[10];
        int32_t n = 0;
        do {
            bytes[n++] = uint8_t(delta & 0x7F);
            delta >>= 7;
        } while (delta);
        for (int32_t i = n - 1; i >= 0; --i)
            track.push_back(uint8_t(bytes[i] | (i ? 0x80 : 0)));
        track.insert(track.end(), message.begin(), message.end());
    }
    track.insert(track.end(), kSongEnd.begin(), kSongEnd.end());
    return track;
}

} // namespace

// A render's buffer of four quanta goes to the instrument in calls that
// start at every quantum an event falls in, and join the quanta after it
// that none does: on a quantum's first and last frame, of a note, a
// controller or a program change.
TEST(QuendrixSongFile, ARendersCallsJoinTheQuantaNoEventFallsIn)
{
    SongFiles files;
    const SongBytes on = { 0x90, 0x3C, 0x64 };
    const SongBytes off = { 0x80, 0x3C, 0x00 };
    const SongBytes volume = { 0xB0, 0x07, 0x40 };
    const SongBytes program = { 0xC0, 0x05 };
    const std::string path = files.write("framed.mid", platform::midi::writeSmf(0, 22050,
        { framedTrack({ { 0, on }, { 256, volume }, { 1023, off }, { 1024 + 255, on }, { 2048 + 512, program },
            { 2048 + 768, off } }) }));
    QuendrixSong song;
    std::string line;
    ASSERT_TRUE(song.load(path, line)) << line;
    song.start(0);
    constexpr int32_t kQuantum = 256;
    constexpr int32_t kBuffer = 4 * kQuantum;
    const std::vector<std::vector<int32_t>> expected = {
        { 256, 512, 256 },
        { 1024 },
        { 512, 256, 256 },
        { 1024 },
    };
    for (size_t b = 0; b < expected.size(); ++b) {
        const QuendrixBufferFrames buffer { int64_t(b) * kBuffer, kBuffer, 44100 };
        std::vector<int32_t> calls;
        for (int32_t at = 0; at < kBuffer && calls.size() < 8;) {
            const int32_t frames = quendrixRenderPart(song, buffer, at, kQuantum);
            ASSERT_GT(frames, 0);
            calls.push_back(frames);
            at += frames;
        }
        EXPECT_EQ(calls, expected[b]) << "buffer " << b;
    }
    // A quantum of the whole buffer, or of none, is one call.
    const QuendrixBufferFrames later { 8 * kBuffer, kBuffer, 44100 };
    EXPECT_EQ(quendrixRenderPart(song, later, 0, kBuffer), kBuffer);
    EXPECT_EQ(quendrixRenderPart(song, later, 0, 0), kBuffer);
}
