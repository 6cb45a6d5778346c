// A host that renders at the clock's pace never waits for the module's
// threads, however it cuts its periods into process calls: a program change
// the service thread cannot load yet (a host call holds the dispatch lock,
// as a slow editor redraw or a big chunk does) is heard once it can.
#include "pluginui_test_support.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/editoridlepump.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace pluginuitest {

namespace {

int64_t threadCpuNanos()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// How long the calling thread has waited to run while it could (the
// scheduler's run-queue delay), -1 where the system does not say.
int64_t threadRunQueueNanos()
{
    const std::string path = "/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/schedstat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    unsigned long long running = 0, waiting = 0;
    const bool read = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
    std::fclose(f);
    return read ? int64_t(waiting) : -1;
}

int64_t threadPreemptions()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// What a call spent neither running nor waiting to run (blocked): its wall
// time less its CPU time and its run-queue delay. Where the system keeps no
// run-queue delays, a call the scheduler preempted cannot be told and
// counts as not blocked.
class BlockedTime
{
public:
    void begin()
    {
        queued = threadRunQueueNanos();
        preempted = queued < 0 ? threadPreemptions() : 0;
        cpu = threadCpuNanos();
        began = std::chrono::steady_clock::now();
    }
    int64_t end() const
    {
        const int64_t wall = (std::chrono::steady_clock::now() - began).count();
        const int64_t ran = threadCpuNanos() - cpu;
        if (queued < 0)
            return threadPreemptions() == preempted ? wall - ran : 0;
        return wall - ran - (threadRunQueueNanos() - queued);
    }

private:
    int64_t queued = 0;
    int64_t preempted = 0;
    int64_t cpu = 0;
    std::chrono::steady_clock::time_point began;
};

constexpr int32_t kPeriod = 1024;
constexpr int32_t kCall = 64;
constexpr int32_t kCalls = kPeriod / kCall;
constexpr int32_t kChangePeriod = 8;
constexpr int32_t kPeriods = kChangePeriod + 24;
constexpr auto kHeld = std::chrono::milliseconds(40);

struct PacedRun
{
    // From the change on, in nanoseconds: the most time a call, and the
    // calls of a period together, were blocked.
    int64_t longestWait = 0;
    int64_t longestPeriodWait = 0;
    int32_t heardPeriod = -1;
    int32_t freedPeriod = -1;
};

// Channel 1 starts on an empty slot; slot 1 holds a tone. The host renders
// each period of kPeriod frames at its time on the clock as kCalls calls of
// kCall frames, one after another; a program change to slot 1 comes with
// the first call of period kChangePeriod while another thread holds the
// dispatch lock for kHeld, and a note with the first call of each period
// after it.
PacedRun renderPaced(FilesTempFolder& folder, intptr_t level)
{
    PacedRun run;
    pluginUIHeadless();
    processLevelAnswer() = level;
    AEffect* e = BriselVstPluginMain(&processLevelHost);
    EXPECT_NE(e, nullptr);
    if (!e)
        return run;
    VstSampler* instrument = briselVstInstrument(e);
    VstSamplerPatch* tone = instrument->getProgramSlot(1);
    plugintest::engineTestAddZone(instrument, tone, plugintest::engineTestWave(folder, "tone.wav", 44100));
    instrument->patchChanged(tone, true);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kPeriod, nullptr, 0);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);

    std::atomic<bool> take { false }, held { false };
    std::atomic<int64_t> freedAt { 0 };
    std::thread holder([&] {
        while (!take.load())
            std::this_thread::yield();
        std::lock_guard<std::recursive_mutex> lock(EditorIdlePump::dispatchLock());
        held = true;
        std::this_thread::sleep_for(kHeld);
        freedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    std::thread render([&] {
        std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kCall));
        std::vector<float*> outputs;
        for (auto& b : buffers)
            outputs.push_back(b.data());
        const auto periodTime = std::chrono::microseconds(int64_t(1e6 * kPeriod / 44100.0));
        const auto start = std::chrono::steady_clock::now();
        for (int32_t p = 0; p < kPeriods; ++p) {
            const auto periodStart = start + p * periodTime;
            std::this_thread::sleep_until(periodStart);
            if (run.freedPeriod < 0 && freedAt.load() != 0)
                run.freedPeriod = p;
            if (p == kChangePeriod) {
                take = true;
                while (!held.load())
                    std::this_thread::yield();
            }
            bool sounds = false;
            int64_t periodWait = 0;
            for (int32_t c = 0; c < kCalls; ++c) {
                VstMidiEvent event {};
                event.type = kVstMidiType;
                event.byteSize = int32_t(sizeof(VstMidiEvent));
                const bool change = p == kChangePeriod && c == 0;
                const bool note = p > kChangePeriod && c == 0;
                event.midiData[0] = char(change ? 0xC0 : 0x90);
                event.midiData[1] = char(change ? 1 : 40 + p);
                event.midiData[2] = char(change ? 0 : 100);
                alignas(VstEvents) char list[vstEventsSize(1)] = {};
                auto* events = reinterpret_cast<VstEvents*>(list);
                events->numEvents = change || note ? 1 : 0;
                vstEventRecords(events)[0] = reinterpret_cast<VstEvent*>(&event);
                e->dispatcher(e, effProcessEvents, 0, 0, events, 0);
                BlockedTime blocked;
                blocked.begin();
                e->processReplacing(e, nullptr, outputs.data(), kCall);
                const int64_t waited = blocked.end();
                if (p >= kChangePeriod) {
                    run.longestWait = std::max(run.longestWait, waited);
                    periodWait += std::max<int64_t>(waited, 0);
                }
                for (float s : buffers[0])
                    sounds = sounds || s != 0.0f;
            }
            run.longestPeriodWait = std::max(run.longestPeriodWait, periodWait);
            if (sounds && run.heardPeriod < 0)
                run.heardPeriod = p;
        }
    });
    render.join();
    holder.join();
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    pluginUIPump();
    return run;
}

} // namespace

// In real time (the host says so, level 2) and at the clock's pace where
// the host says nothing (level 0), a program change the thread cannot load
// for 40 ms keeps no process call waiting: each takes its own render's time
// and less than a millisecond more. The notes play the new program a few
// periods after the lock is free at most.
TEST(RenderPace, AHostAtTheClocksPaceNeverWaitsForAProgramChangeTheThreadCannotLoadYet)
{
    FilesTempFolder folder;
    for (const intptr_t level : { intptr_t(kVstProcessLevelRealtime), intptr_t(kVstProcessLevelUnknown) }) {
        SCOPED_TRACE(testing::Message() << "process level " << level);
        const PacedRun run = renderPaced(folder, level);
        EXPECT_LE(run.longestWait, 1000000) << "a call waited " << double(run.longestWait) * 1e-6 << " ms";
        EXPECT_LE(run.longestPeriodWait, 2000000)
            << "a period's calls waited " << double(run.longestPeriodWait) * 1e-6 << " ms";
        ASSERT_GE(run.freedPeriod, kChangePeriod);
        EXPECT_GT(run.heardPeriod, kChangePeriod);
        EXPECT_LE(run.heardPeriod, run.freedPeriod + 8) << "the lock was free from period " << run.freedPeriod;
    }
}

} // namespace pluginuitest
