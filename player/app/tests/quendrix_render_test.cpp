// The player on the clocked devices, each running a thread of its own: a
// render to the WAV file writer and a start on the null device.
#include "platform/sys/tests/childwait.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "platform/audio/nulldevice.h"
#include "quendrixtestplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct RenderCountingDrain : QuendrixTestNote
{
    int32_t drainEvents(VstEvent* const* records, int32_t maximum) override
    {
        // Counts calls, not events, then hands over to the base, so a buffer without any notes
        // still counts as played.
        buffers.fetch_add(1);
        return QuendrixTestNote::drainEvents(records, maximum);
    }
    // Written on the device's thread and polled by the test's thread, hence atomic.
    std::atomic<int32_t> buffers { 0 };
};

std::string renderCommand(const std::string& command)
{
    return childwait::shellOutput(command);
}

// The samples are interleaved: channel c of frame i is at i * channels + c.
struct RenderedWave
{
    uint32_t channels = 0;
    uint32_t rate = 0;
    std::vector<float> samples;
};

// Reads one fixed layout instead of walking the chunks: format tag at byte 20 (3 is IEEE float),
// channels at 22, rate at 24, "data" at 50, its size at 54 and samples from 58. The size test
// comes first so that these offsets exist.
bool renderRead(const std::string& path, RenderedWave& wave)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 58 || memcmp(b.data() + 50, "data", 4) != 0 || b[20] != 3)
        return false;
    wave.channels = b[22];
    memcpy(&wave.rate, b.data() + 24, 4);
    uint32_t bytes = 0;
    memcpy(&bytes, b.data() + 54, 4);
    // The size in the header must match the file exactly, so a header that was not completed or
    // bytes after the samples fail here.
    if (58 + size_t(bytes) != b.size())
        return false;
    wave.samples.resize(bytes / 4);
    memcpy(wave.samples.data(), b.data() + 58, bytes);
    return true;
}

} // namespace

TEST(QuendrixRender, TheSineRendersTwoSecondsOfItsToneToAFloatWave)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/quendrixrenderXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/render.wav";
    constexpr uint64_t kFrames = 2 * 44100;
    auto writer = std::make_shared<platform::audio::WavFileWriter>(path, kFrames);
    platform::audio::System::instance().setDevices({ writer });
    QuendrixTestPlug sine;
    ASSERT_NE(sine.plug, nullptr);
    sine.setSecondPairLevel(1.0f);
    // MIDI note 69 is the A at 440 Hz. It is set up before audio starts so that the file has the
    // tone from its beginning.
    QuendrixTestNote note(69);
    QuendrixAudioStart start = startPlayerAudio(sine.plug, nullptr);
    ASSERT_TRUE(start.started);
    ASSERT_TRUE(writer->waitFinished(60000));
    stopPlayerAudio();
    platform::audio::System::instance().setDevices({});
    // Gives up the test's own reference after the device list has dropped its one; the file is
    // read only after that.
    writer.reset();

    RenderedWave wave;
    ASSERT_TRUE(renderRead(path, wave));
    EXPECT_EQ(wave.channels, 2u);
    EXPECT_EQ(wave.rate, 44100u);
    // Fatal on purpose: the loops below index up to 176400 samples.
    ASSERT_EQ(wave.samples.size(), kFrames * 2) << "exactly two seconds";
    for (uint32_t c = 0; c < 2; ++c) {
        double sum = 0;
        int32_t crossings = 0;
        for (uint64_t i = 0; i < kFrames; ++i) {
            float x = wave.samples[i * 2 + c];
            sum += double(x) * x;
            // Testing i first keeps i - 1 from wrapping around on the first frame. A sine crosses
            // zero twice per cycle, so 440 Hz over two seconds gives 1760 crossings.
            if (i && (wave.samples[(i - 1) * 2 + c] < 0) != (x < 0))
                ++crossings;
        }
        // Two pairs of a sine at 0.5 on one channel: amplitude 1.
        EXPECT_NEAR(std::sqrt(sum / kFrames), 1.0 / std::sqrt(2.0), 0.005) << c;
        EXPECT_NEAR(crossings, 2 * 2 * 440, 2) << c;
    }
    // An independent reading of the header by sox, left out where the tool is not installed.
    if (renderCommand("command -v sox") != "") {
        EXPECT_EQ(renderCommand("sox --i -c " + path), "2\n");
        EXPECT_EQ(renderCommand("sox --i -r " + path), "44100\n");
        EXPECT_EQ(renderCommand("sox --i -s " + path), "88200\n");
    }
    unlink(path.c_str());
    rmdir(folder);
}

TEST(QuendrixRender, OnTheNullDeviceThePlayerRunsAndQuitsAsUsual)
{
    // No device stored by a test before: the fallback of a first start.
    if (gDefaultPool)
        gDefaultPool->removeDefaults(QuendrixAudio::kGroup, 0);
    platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
    QuendrixTestPlug sine;
    RenderCountingDrain drain;
    char* text = nullptr;
    size_t size = 0;
    FILE* err = open_memstream(&text, &size);
    QuendrixAudioStart start = startPlayerAudio(sine.plug, err);
    // A memory stream guarantees text and size only after a flush or close, so it is closed before
    // they are read. The buffer then belongs to the test, which frees it.
    fclose(err);
    std::string said = text ? text : "";
    free(text);
    ASSERT_TRUE(start.started);
    // rfind from position 0 matches at the very start or not at all, so this is a prefix test.
    // Together with the single newline below it proves that nothing else was printed.
    EXPECT_EQ(said.rfind(QuendrixAudioStart::kNullDeviceLine, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Ends as soon as three buffers were drained; the ten seconds merely bound the wait on a slow
    // machine.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (drain.buffers.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(drain.buffers.load(), 3) << "the null device plays buffers";
    FMessage idle("Idle");
    EXPECT_EQ(QuendrixAudio::getInstance()->receiveMessage(&idle), 1);
    stopPlayerAudio();
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr);
    platform::audio::System::instance().setDevices({});
}
