// Backends that run a thread of their own: the null device, the WAV file
// writer and ALSA's hardware-free "null" PCM.
#include "platform/sys/tests/childwait.h"
#include "platform/audio/alsadevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform::audio;

namespace {

// The tests attach a callback to a device that runs it on a thread of its own, then poll from the
// test thread until enough cycles have passed or a deadline ends the wait. These atomics are what
// the two threads share: the callback writes them and the test reads them. The client is a local
// of the test, so stop() comes before it goes out of scope. File tests then compare the bytes on
// disk with the pattern the callback wrote.
struct ThreadedCalls
{
    std::atomic<int32_t> cycles { 0 };
    // Stays -1 until a first cycle has stored its time.
    std::atomic<int64_t> lastHost { -1 };
};

// Stamps the samples with the number of the cycle, counted from 0, so a test can tell which cycle
// wrote them. Odd samples get 0.5 more: in stereo, cycle 3 gives 3.0 on the left and 3.5 on the
// right.
int32_t threadedTestProc(Device&, const TimeStamp& now, const BufferList*, const TimeStamp*, BufferList* output,
                         const TimeStamp*, void* client)
{
    auto* calls = static_cast<ThreadedCalls*>(client);
    if (output) {
        auto* out = static_cast<float*>(output->buffers[0].data);
        uint32_t n = output->buffers[0].bytes / 4;
        for (uint32_t i = 0; i < n; ++i)
            out[i] = float(calls->cycles.load()) + (i & 1 ? 0.5f : 0.0f);
    }
    calls->lastHost.store(now.hostNanos);
    // Counted last, so a test that sees the new count also sees this cycle's lastHost.
    calls->cycles.fetch_add(1);
    return 0;
}

// Bounded: real time passes while another thread works.
template <class F>
bool threadedWaitFor(F done, int64_t ms = 10000)
{
    // The steady clock keeps the deadline real even while a TestClock stands still.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string threadedTempFolder()
{
    // An array, not a pointer to a literal: mkdtemp writes the final name into it.
    char pattern[] = "/tmp/audiotestXXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

std::vector<uint8_t> threadedRead(const std::string& path)
{
    // A file that cannot be opened reads as empty, so the caller's comparison fails instead of the
    // read.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t threadedLe32(const std::vector<uint8_t>& b, size_t at)
{
    // Built byte by byte, so the host's byte order does not matter: 40 1F 00 00 in hex gives 8000.
    // The caller makes sure that at + 3 is inside the vector.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

size_t threadedEntries(const std::string& folder)
{
    // -A counts hidden names too, but not "." and "..", so a hidden temporary beside the target is
    // seen.
    std::string command = "ls -A " + folder + " | wc -l";
    std::istringstream counted(childwait::shellOutput(command));
    size_t n = 0;
    if (!(counted >> n))
        n = 0;
    return n;
}

} // namespace

TEST(NullAudioDevice, CyclesFollowTheClockOnePeriodAtATime)
{
    platform::sys::TestClock clock(1000000000);
    platform::sys::setCurrentClock(&clock);
    NullDevice d;
    ThreadedCalls calls;
    d.addIOProc(&threadedTestProc, &calls);
    uint32_t frames = 441;
    ASSERT_EQ(d.setProperty(Scope::Output, prop::kBufferFrames, 4, &frames), kNoError);
    ASSERT_EQ(d.start(), kNoError);
    ASSERT_TRUE(threadedWaitFor([&] { return calls.cycles.load() == 1; })) << "the first cycle is due at once";
    // Two periods of real time: a device that followed the real clock would run further cycles
    // here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.cycles.load(), 1) << "the clock stands still";
    clock.advanceMillis(20); // two periods of 10 ms
    ASSERT_TRUE(threadedWaitFor([&] { return calls.cycles.load() == 3; }));
    // The cycles were due at 1.00, 1.01 and 1.02 seconds, and the third one stored its time last.
    EXPECT_EQ(calls.lastHost.load(), 1020000000);
    d.stop();
    // The clock is a local, so the global pointer to it is cleared before it goes, after the
    // device has stopped.
    platform::sys::setCurrentClock(nullptr);
}

TEST(WavFileWriter, WritesExactlyTheFramesAskedForAsFloatWave)
{
    std::string folder = threadedTempFolder();
    std::string path = folder + "/out.wav";
    WavFileWriter d(path, 1000, 48000);
    ThreadedCalls calls;
    d.addIOProc(&threadedTestProc, &calls);
    uint32_t frames = 256;
    d.setProperty(Scope::Output, prop::kBufferFrames, 4, &frames);
    ASSERT_EQ(d.start(), kNoError);
    ASSERT_TRUE(d.waitFinished(10000));
    // Three cycles of 256 frames make 768; the fourth supplies the remaining 232.
    EXPECT_EQ(calls.cycles.load(), 4);
    d.stop();
    std::vector<uint8_t> b = threadedRead(path);
    // 58 bytes of header, then 1000 frames of two 4-byte floats: 8058 bytes.
    ASSERT_EQ(b.size(), 58u + 1000 * 2 * 4);
    EXPECT_EQ(memcmp(b.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own tag and size field, 8 bytes: 8050 here.
    EXPECT_EQ(threadedLe32(b, 4), b.size() - 8);
    EXPECT_EQ(memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(b[20], 3) << "IEEE float";
    EXPECT_EQ(b[22], 2);
    EXPECT_EQ(threadedLe32(b, 24), 48000u);
    EXPECT_EQ(b[34], 32);
    EXPECT_EQ(threadedLe32(b, 46), 1000u) << "fact: frames";
    // The data chunk's size counts the samples alone, 1000 * 8 bytes.
    EXPECT_EQ(threadedLe32(b, 54), 8000u);
    float last[2];
    memcpy(last, b.data() + b.size() - 8, 8);
    EXPECT_EQ(last[0], 3.0f) << "the fourth cycle wrote the tail";
    EXPECT_EQ(last[1], 3.5f);
    EXPECT_EQ(threadedEntries(folder), 1u) << "no temporary file is left";
    // A second opinion from an independent reader, where it is installed. It counts samples per
    // channel, hence 1000 and not 2000.
    if (childwait::shell("command -v sox >/dev/null 2>&1") == 0) {
        std::string command = "sox --i -s " + path + " 2>/dev/null";
        std::istringstream said(childwait::shellOutput(command));
        long samples = 0;
        EXPECT_TRUE(said >> samples);
        EXPECT_EQ(samples, 1000);
    }
    unlink(path.c_str());
    rmdir(folder.c_str());
}

TEST(WavFileWriter, AStopBeforeTheEndLeavesTheOlderFileAndNoTemporary)
{
    std::string folder = threadedTempFolder();
    std::string path = folder + "/out.wav";
    {
        // The inner scope closes the stream, so the old content is on disk before the render
        // starts.
        std::ofstream old(path);
        old << "older";
    }
    // With 0 frames the render has no end of its own and runs until stop().
    WavFileWriter d(path, 0);
    ThreadedCalls calls;
    d.addIOProc(&threadedTestProc, &calls);
    ASSERT_EQ(d.start(), kNoError);
    ASSERT_TRUE(threadedWaitFor([&] { return calls.cycles.load() >= 3; }));
    EXPECT_EQ(threadedEntries(folder), 2u) << "the temporary file beside it";
    d.stop();
    EXPECT_FALSE(d.finished());
    std::vector<uint8_t> b = threadedRead(path);
    // The render writes to the temporary, so stopping early leaves the target's old content
    // untouched.
    EXPECT_EQ(std::string(b.begin(), b.end()), "older");
    EXPECT_EQ(threadedEntries(folder), 1u);
    unlink(path.c_str());
    rmdir(folder.c_str());
}

// The render of the test below, in a process of its own: writes for ever,
// until it is killed.
[[maybe_unused]] const bool gKilledWavRenderRole = childwait::registerRole(
    "KilledWavRender",
    [] {
        // The parent passes its path through the environment, so both processes look at the same
        // folder.
        const char* path = getenv("BRISEL_KILLED_RENDER");
        ASSERT_NE(path, nullptr);
        WavFileWriter d(path, 0);
        ThreadedCalls calls;
        d.addIOProc(&threadedTestProc, &calls);
        ASSERT_EQ(d.start(), kNoError);
        for (;;)
            pause();
    },
    __FILE__, __LINE__);

TEST(WavFileWriter, AKilledRenderLeavesTheOlderFileAsItWas)
{
    std::string folder = threadedTempFolder();
    std::string path = folder + "/out.wav";
    {
        std::ofstream old(path);
        old << "older";
    }
    childwait::Launch launch = childwait::again("KilledWavRender");
    launch.set.push_back({ "BRISEL_KILLED_RENDER", path });
    const pid_t child = childwait::spawn(launch);
    ASSERT_GT(child, 0);
    // The child starts a program first.
    bool writing = threadedWaitFor([&] { return threadedEntries(folder) == 2; }, 60000);
    // SIGKILL cannot be caught, so neither stop() nor a destructor runs in the child. It is sent
    // before the wait's result is checked, so a timeout leaves no child running.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the render had begun";
    // Shows that the child was still rendering and had not exited by itself, say on a failed
    // assertion.
    EXPECT_TRUE(WIFSIGNALED(status));
    std::vector<uint8_t> b = threadedRead(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), "older");
    // The killed render can leave its temporary behind, and rmdir would refuse a folder that is
    // not empty.
    std::string command = "rm -rf " + folder;
    EXPECT_EQ(childwait::shell(command), 0);
}

TEST(AlsaDevice, PlaysPeriodsIntoTheNullPcm)
{
    AlsaPcmInfo info;
    if (!AlsaDevice::available() || !AlsaDevice::query("null", info))
        GTEST_SKIP() << "ALSA's null PCM cannot be opened here";
    AlsaDevice d(info);
    ThreadedCalls calls;
    d.addIOProc(&threadedTestProc, &calls);
    uint32_t frames = 256;
    ASSERT_EQ(d.setProperty(Scope::Output, prop::kBufferFrames, 4, &frames), kNoError);
    ASSERT_EQ(d.start(), kNoError);
    ASSERT_TRUE(threadedWaitFor([&] { return d.periodsWritten() >= 4; }));
    d.stop();
    // A cycle fills a period before it is written, so there are at least as many cycles as
    // periods.
    EXPECT_GE(calls.cycles.load(), 4);
    EXPECT_EQ(d.xrunCount(), 0u);
    d.removeIOProc(&threadedTestProc, &calls);
}

// Capture runs only while its stream is in use; then each cycle reads before
// it plays.
TEST(AlsaDevice, CapturesFromTheNullPcmWhileItsStreamIsUsed)
{
    AlsaPcmInfo info;
    if (!AlsaDevice::available() || !AlsaDevice::query("null", info))
        GTEST_SKIP() << "ALSA's null PCM cannot be opened here";
    // Without capture channels the test would have no input to look for.
    ASSERT_GT(info.captureChannels, 0u);
    AlsaDevice d(info);
    struct Inputs
    {
        std::atomic<int32_t> withInput { 0 };
        std::atomic<int32_t> cycles { 0 };
    } seen;
    auto proc = [](Device&, const TimeStamp&, const BufferList* input, const TimeStamp*, BufferList*,
                   const TimeStamp*, void* client) -> int32_t {
        auto* s = static_cast<Inputs*>(client);
        if (input && input->count)
            s->withInput.fetch_add(1);
        s->cycles.fetch_add(1);
        return 0;
    };
    d.addIOProc(proc, &seen);
    ASSERT_EQ(d.start(), kNoError);
    ASSERT_TRUE(threadedWaitFor([&] { return d.periodsWritten() >= 4; }));
    d.stop();
    // Equal counts mean that no cycle ran without input, the first included. Both are read after
    // stop(), when they no longer change.
    EXPECT_EQ(seen.withInput.load(), seen.cycles.load());
    d.removeIOProc(proc, &seen);
}

// snd-aloop's card: what its device 0 plays, its device 1 captures.
TEST(AlsaDevice, ALoopbackCardCarriesWhatOneSidePlaysToTheOther)
{
    AlsaPcmInfo out, in;
    if (!AlsaDevice::available() || !AlsaDevice::query("hw:Loopback,0", out) ||
        !AlsaDevice::query("hw:Loopback,1", in))
        GTEST_SKIP() << "no snd-aloop card here (the kernel module snd-aloop is not loaded)";
    // Each device keeps one direction, so the player does not capture and the recorder does not
    // play.
    out.captureChannels = 0;
    in.playbackChannels = 0;
    ASSERT_GT(in.captureChannels, 0u);
    AlsaDevice player(out);
    AlsaDevice recorder(in);
    ThreadedCalls calls;
    struct Heard
    {
        std::atomic<float> peak { 0.0f };
    } heard;
    auto record = [](Device&, const TimeStamp&, const BufferList* input, const TimeStamp*, BufferList*,
                     const TimeStamp*, void* client) -> int32_t {
        auto* h = static_cast<Heard*>(client);
        if (input && input->count) {
            const auto* data = static_cast<const float*>(input->buffers[0].data);
            for (uint32_t i = 0; i < input->buffers[0].bytes / 4; ++i)
                if (data[i] > h->peak.load())
                    h->peak.store(data[i]);
        }
        return 0;
    };
    player.addIOProc(&threadedTestProc, &calls);
    recorder.addIOProc(record, &heard);
    ASSERT_EQ(player.start(), kNoError);
    ASSERT_EQ(recorder.start(), kNoError);
    // Cycle 0 peaks at 0.5 and cycle 1 at 1.5, so a peak above 1.0 needs samples from the second
    // cycle or later; silence cannot pass.
    EXPECT_TRUE(threadedWaitFor([&] { return heard.peak.load() > 1.0f; }));
    recorder.stop();
    player.stop();
    recorder.removeIOProc(record, &heard);
    player.removeIOProc(&threadedTestProc, &calls);
}
