// The WAV file writer where its file cannot be had: targets it refuses before
// it starts, a write that fails half-way, the limit of a WAV file's sizes,
// and what killed renders left beside the target.
#include "platform/audio/nulldevice.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform::audio;

namespace {

// Fills every output sample with the value the client holds.
int32_t wavTestLevelProc(Device&, const TimeStamp&, const BufferList*, const TimeStamp*, BufferList* output,
                         const TimeStamp*, void* client)
{
    const float level = *static_cast<const float*>(client);
    if (output)
        for (uint32_t b = 0; b < output->count; ++b) {
            auto* out = static_cast<float*>(output->buffers[b].data);
            for (uint32_t i = 0; i < output->buffers[b].bytes / 4; ++i)
                out[i] = i % 3 == 0 ? -level : level / 2;
        }
    return 0;
}

// Writes each frame's number into both of its samples.
int32_t wavTestCountingProc(Device&, const TimeStamp& now, const BufferList*, const TimeStamp*, BufferList* output,
                            const TimeStamp*, void*)
{
    if (output && output->count > 0) {
        auto* out = static_cast<float*>(output->buffers[0].data);
        for (uint32_t i = 0; i < output->buffers[0].bytes / 4; ++i)
            out[i] = float(now.sampleTime + double(i / 2));
    }
    return 0;
}

class WavWriterFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wavwriterXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string folder;
};

} // namespace

// Each refused before anything runs, with the reason, and nothing made.
TEST_F(WavWriterFolder, TargetsThatCannotTakeTheFileAreRefusedBeforeTheStart)
{
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder + "/pipe.wav").c_str(), 0600), 0);
    const struct
    {
        std::string target;
        uint64_t frames;
        std::string failure;
    } cases[] = {
        { folder + "/none/out.wav", 100, "cannot be written (its folder " + folder + "/none does not exist)" },
        { folder + "/sub", 100, "is a folder" },
        { folder + "/pipe.wav", 100, "is not a regular file" },
        { "/proc/out.wav", 100, "cannot be written (" },
        // 2^29 + 44,100 frames of stereo float: past what 32-bit sizes count.
        { folder + "/long.wav", (uint64_t(1) << 29) + 44100,
          "is longer than a WAV file can hold (536915012 frames, at most 536870905)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        WavFileWriter d(c.target, c.frames);
        float level = 0.5f;
        d.addIOProc(&wavTestLevelProc, &level);
        EXPECT_FALSE(d.open());
        EXPECT_TRUE(d.failed());
        EXPECT_EQ(d.getFailure().rfind(c.failure, 0), 0u) << d.getFailure();
        EXPECT_NE(d.start(), kNoError);
        EXPECT_FALSE(d.waitFinished(1000));
        d.stop();
    }
    EXPECT_EQ(names(), (std::vector<std::string> { "pipe.wav", "sub" }));
}

TEST(WavWriterSizes, TheLongestFileStillFitsTheHeadersSizes)
{
    const uint64_t frames = WavFileWriter::maxFrames(2);
    EXPECT_LE(58 - 8 + frames * 8, uint64_t(UINT32_MAX));
    EXPECT_GT(58 - 8 + (frames + 1) * 8, uint64_t(UINT32_MAX));
    EXPECT_EQ(WavFileWriter::maxFrames(0), 0u);
}

// The render of the test below, in a process of its own: a file-size limit
// stands in for a full disk.
[[maybe_unused]] const bool gFailingWavWriteRole = childwait::registerRole(
    "FailingWavWrite",
    [] {
        const char* target = getenv("BRISEL_FAILING_WRITE");
        ASSERT_NE(target, nullptr);
        signal(SIGXFSZ, SIG_IGN);
        rlimit small { 64 * 1024, 64 * 1024 };
        setrlimit(RLIMIT_FSIZE, &small);
        WavFileWriter d(target, 44100 * 10);
        float level = 0.5f;
        d.addIOProc(&wavTestLevelProc, &level);
        ASSERT_EQ(d.start(), kNoError);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!d.failed() && !d.finished() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(d.failed());
        EXPECT_EQ(d.getFailure(), "cannot be written (File too large)");
        d.stop();
    },
    __FILE__, __LINE__);

// A write that fails half-way (a file-size limit stands in for a full disk)
// ends the render with the reason; neither the target nor the temporary stays.
TEST_F(WavWriterFolder, AWriteThatFailsEndsTheRenderAndLeavesNoFile)
{
    const std::string target = folder + "/out.wav";
    childwait::Launch launch = childwait::again("FailingWavWrite");
    launch.set.push_back({ "BRISEL_FAILING_WRITE", target });
    const childwait::Scratch said;
    launch.out = said.path;
    EXPECT_EQ(childwait::run(launch), 0) << said.text();
    EXPECT_TRUE(names().empty());
}

// Private while it is written, the finished file is the user's as any file
// would be.
TEST_F(WavWriterFolder, TheFinishedFileHasTheUsersModeAndItsPeak)
{
    const std::string target = folder + "/out.wav";
    const mode_t mask = umask(022);
    WavFileWriter d(target, 1000);
    float level = 0.75f;
    d.addIOProc(&wavTestLevelProc, &level);
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.peak(), 0.0f);
    ASSERT_EQ(d.start(), kNoError);
    ASSERT_TRUE(d.waitFinished(10000));
    d.stop();
    umask(mask);
    EXPECT_EQ(d.peak(), 0.75f);
    EXPECT_FALSE(d.failed());
    EXPECT_EQ(names(), std::vector<std::string> { "out.wav" });
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Every frame reaches the file once and in order, the last ones too, however
// the writes are gathered, whatever the cycle's size, and on a file system
// that takes writes past its cache (this folder's, mostly) as on one that
// does not (a memory file system's).
TEST_F(WavWriterFolder, TheFileHoldsEveryFrameInOrder)
{
    std::vector<std::string> targets { folder + "/out.wav" };
    std::string shm;
    char pattern[] = "/dev/shm/wavwriterXXXXXX";
    if (std::filesystem::is_directory("/dev/shm") && mkdtemp(pattern)) {
        shm = pattern;
        targets.push_back(shm + "/out.wav");
    }
    constexpr uint64_t kFrames = 70001;
    for (const std::string& target : targets) {
        for (const uint32_t cycle : { 512u, 441u, 4096u }) {
            SCOPED_TRACE(target + " " + std::to_string(cycle));
            WavFileWriter d(target, kFrames);
            ASSERT_EQ(d.setProperty(Scope::Output, prop::kBufferFrames, sizeof cycle, &cycle), kNoError);
            d.addIOProc(&wavTestCountingProc, nullptr);
            ASSERT_EQ(d.start(), kNoError);
            ASSERT_TRUE(d.waitFinished(10000));
            d.stop();
            EXPECT_EQ(d.framesWritten(), kFrames);
            FILE* f = std::fopen(target.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            std::vector<uint8_t> bytes(58 + kFrames * 8 + 1);
            const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            ASSERT_EQ(got, 58 + kFrames * 8);
            uint64_t wrong = 0;
            for (uint64_t frame = 0; frame < kFrames; ++frame) {
                float pair[2];
                std::memcpy(pair, bytes.data() + 58 + frame * 8, sizeof pair);
                wrong += pair[0] != float(frame) || pair[1] != float(frame);
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
    if (!shm.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(shm, ignored);
    }
}

namespace {

// The write calls the calling thread has made so far, -1 where the system
// does not count them.
int64_t wavTestThreadWrites()
{
    FILE* f = std::fopen("/proc/thread-self/io", "r");
    if (!f)
        return -1;
    char line[128];
    int64_t writes = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "syscw: %" SCNd64, &writes) == 1)
            break;
    std::fclose(f);
    return writes;
}

struct WavTestCycleWrites
{
    std::atomic<int64_t> most { -1 };
};

// Counts each cycle and the write calls its thread has made by then.
int32_t wavTestWritesProc(Device& d, const TimeStamp& now, const BufferList* in, const TimeStamp* inTime,
                          BufferList* output, const TimeStamp* outTime, void* client)
{
    auto* seen = static_cast<WavTestCycleWrites*>(client);
    const int64_t writes = wavTestThreadWrites();
    if (writes > seen->most.load())
        seen->most.store(writes);
    return wavTestCountingProc(d, now, in, inTime, output, outTime, nullptr);
}

} // namespace

// The cycles never wait for the disk: their thread hands the bytes over and
// writes nothing itself until the last frame is in (the file's thread takes
// the writes), on a file system that takes direct writes as on one that
// does not.
TEST_F(WavWriterFolder, TheCyclesThreadMakesNoWriteUntilTheLastFrame)
{
    if (wavTestThreadWrites() < 0)
        GTEST_SKIP() << "the system counts no write calls per thread";
    std::vector<std::string> targets { folder + "/out.wav" };
    char pattern[] = "/dev/shm/wavwriterXXXXXX";
    std::string shm;
    if (std::filesystem::is_directory("/dev/shm") && mkdtemp(pattern)) {
        shm = pattern;
        targets.push_back(shm + "/out.wav");
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // Over four megabytes: many writes' worth.
        WavFileWriter d(target, 600000);
        WavTestCycleWrites seen;
        d.addIOProc(&wavTestWritesProc, &seen);
        ASSERT_EQ(d.start(), kNoError);
        ASSERT_TRUE(d.waitFinished(20000));
        d.stop();
        EXPECT_EQ(seen.most.load(), 0);
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(uint64_t(st.st_size), 58u + 600000u * 8u);
    }
    if (!shm.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(shm, ignored);
    }
}

// What killed renders left goes when the next render opens its file: only
// our hidden temporaries, old enough and held by no render.
TEST_F(WavWriterFolder, OpeningRemovesTheStaleTemporariesOfKilledRendersOnly)
{
    const struct
    {
        const char* name;
        int64_t age;
        bool locked;
        bool stays;
    } cases[] = {
        { ".wavwriter-MoW43y", 3600, false, false },
        { ".wavwriter-a1B2c3", 60, false, false },
        { ".wavwriter-Zz9yy8", 0, false, true },  // may have just been made
        { ".wavwriter-Lk5dd1", 3600, true, true }, // a render is writing it
        { ".wavwriter-a1B2c", 3600, false, true },
        { ".wavwriter-a1-2c3", 3600, false, true },
        { "wavwriter-a1B2c3", 3600, false, true },
        { "song.wav", 3600, false, true },
    };
    std::vector<int> held;
    const time_t now = time(nullptr);
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << c.name;
        if (c.locked) {
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        } else {
            ::close(fd);
        }
        const timespec times[2] = { { now - c.age, 0 }, { now - c.age, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << c.name;
    }
    WavFileWriter d(folder + "/out.wav", 100);
    ASSERT_TRUE(d.open());
    for (const auto& c : cases)
        EXPECT_EQ(access((folder + "/" + c.name).c_str(), F_OK) == 0, c.stays) << c.name;
    d.stop();
    for (int fd : held)
        ::close(fd);
}
