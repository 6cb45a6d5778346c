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
constexpr double kRate = 44100.0;
// What a host answers on a user thread of its own (its GUI's).
constexpr intptr_t kUserThreadLevel = 1;

// A host that renders periods of kPeriod frames, each as kCalls calls of
// kCall frames one after another.
struct PaceHost
{
    // What it answers for the process level on every thread, and on its
    // render thread where it answers by thread (-1: as on the others).
    intptr_t level = kVstProcessLevelUnknown;
    intptr_t renderLevel = -1;
    int32_t announced = kPeriod;
    // Each period at its time on its device's clock, which runs this much
    // faster than the steady clock; or as fast as it goes.
    bool atTheClock = true;
    double clock = 1.0;
    int32_t periods = kPeriods;
    // Program changes from changePeriod on, this many periods apart (0:
    // one), and a note in each of the 8 periods after the first, then every
    // this many periods.
    int32_t changePeriod = kChangePeriod;
    int32_t changeEvery = 0;
    int32_t noteEvery = 1;
};

struct PacedRun
{
    // From the first change on, in nanoseconds: the most time a call, and
    // the calls of a period together, were blocked.
    int64_t longestWait = 0;
    int64_t longestPeriodWait = 0;
    int32_t heardPeriod = -1;
    int32_t freedPeriod = -1;
    std::vector<float> left;
};

// Channel 1 starts on an empty slot; slots 1 and 2 hold a tone. A program
// change to slot 1, then 2, 1 and so on, comes with the first call of its
// period while another thread holds the dispatch lock for kHeld, and notes
// with the first calls of the periods after the first change.
PacedRun renderPaced(FilesTempFolder& folder, const PaceHost& host)
{
    PacedRun run;
    pluginUIHeadless();
    processLevelAnswer() = host.level;
    AEffect* e = BriselVstPluginMain(&processLevelHost);
    EXPECT_NE(e, nullptr);
    if (!e)
        return run;
    VstSampler* instrument = briselVstInstrument(e);
    const std::string wave = plugintest::engineTestWave(folder, "tone.wav", 44100);
    for (int32_t slot : { 1, 2 }) {
        VstSamplerPatch* tone = instrument->getProgramSlot(slot);
        plugintest::engineTestAddZone(instrument, tone, wave)->rootKey = slot == 1 ? 60 : 67;
        instrument->patchChanged(tone, true);
    }
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, float(kRate));
    e->dispatcher(e, effSetBlockSize, 0, host.announced, nullptr, 0);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);

    // Each change asks for the lock to be held once more.
    std::atomic<int32_t> asked { 0 }, held { 0 };
    std::atomic<bool> done { false };
    std::atomic<int64_t> freedAt { 0 };
    std::thread holder([&] {
        for (int32_t n = 1;; ++n) {
            while (asked.load() < n && !done.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (asked.load() < n)
                return;
            std::lock_guard<std::recursive_mutex> lock(EditorIdlePump::dispatchLock());
            held = n;
            std::this_thread::sleep_for(kHeld);
            if (n == 1)
                freedAt = std::chrono::steady_clock::now().time_since_epoch().count();
        }
    });
    std::thread render([&] {
        threadProcessLevelAnswer() = host.renderLevel;
        std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kCall));
        std::vector<float*> outputs;
        for (auto& b : buffers)
            outputs.push_back(b.data());
        const auto periodTime = std::chrono::nanoseconds(int64_t(1e9 * kPeriod / kRate / host.clock));
        const auto start = std::chrono::steady_clock::now();
        int32_t changes = 0;
        for (int32_t p = 0; p < host.periods; ++p) {
            if (host.atTheClock)
                std::this_thread::sleep_until(start + p * periodTime);
            if (run.freedPeriod < 0 && freedAt.load() != 0)
                run.freedPeriod = p;
            const int32_t sinceChange = p - host.changePeriod;
            const bool change = sinceChange == 0 || (host.changeEvery > 0 && sinceChange > 0 && sinceChange % host.changeEvery == 0);
            if (change) {
                asked = ++changes;
                while (held.load() < changes)
                    std::this_thread::yield();
            }
            bool sounds = false;
            int64_t periodWait = 0;
            for (int32_t c = 0; c < kCalls; ++c) {
                const bool changeHere = change && c == 0;
                const bool note = c == 0 && sinceChange > 0 && (sinceChange <= 8 || sinceChange % host.noteEvery == 0);
                VstMidiEvent event {};
                event.type = kVstMidiType;
                event.byteSize = int32_t(sizeof(VstMidiEvent));
                event.midiData[0] = char(changeHere ? 0xC0 : 0x90);
                event.midiData[1] = char(changeHere ? 2 - changes % 2 : 40 + p % 40);
                event.midiData[2] = char(changeHere ? 0 : 100);
                alignas(VstEvents) char list[vstEventsSize(1)] = {};
                auto* events = reinterpret_cast<VstEvents*>(list);
                events->numEvents = changeHere || note ? 1 : 0;
                vstEventRecords(events)[0] = reinterpret_cast<VstEvent*>(&event);
                e->dispatcher(e, effProcessEvents, 0, 0, events, 0);
                BlockedTime blocked;
                blocked.begin();
                e->processReplacing(e, nullptr, outputs.data(), kCall);
                const int64_t waited = blocked.end();
                if (sinceChange >= 0) {
                    run.longestWait = std::max(run.longestWait, waited);
                    periodWait += std::max<int64_t>(waited, 0);
                }
                for (float s : buffers[0])
                    sounds = sounds || s != 0.0f;
                run.left.insert(run.left.end(), buffers[0].begin(), buffers[0].end());
            }
            run.longestPeriodWait = std::max(run.longestPeriodWait, periodWait);
            if (sounds && run.heardPeriod < 0)
                run.heardPeriod = p;
        }
    });
    render.join();
    done = true;
    holder.join();
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    pluginUIPump();
    return run;
}

// Each call takes its own render's time and less than a millisecond more.
void expectNoCallBlocked(const PacedRun& run)
{
    EXPECT_LE(run.longestWait, 1000000) << "a call waited " << double(run.longestWait) * 1e-6 << " ms";
    EXPECT_LE(run.longestPeriodWait, 2000000)
        << "a period's calls waited " << double(run.longestPeriodWait) * 1e-6 << " ms";
}

// No call waits, and the notes play the new program a few periods after
// the lock is free at most.
void expectNoCallWaited(const PacedRun& run)
{
    expectNoCallBlocked(run);
    ASSERT_GE(run.freedPeriod, kChangePeriod);
    EXPECT_GT(run.heardPeriod, kChangePeriod);
    EXPECT_LE(run.heardPeriod, run.freedPeriod + 8) << "the lock was free from period " << run.freedPeriod;
}

} // namespace

// In real time (the host says so, level 2) and at the clock's pace where
// the host says nothing or names a thread of its own (levels 0 and 1), a
// program change the thread cannot load for 40 ms keeps no process call
// waiting, whether the host announces its period or its calls as the block
// size.
TEST(RenderPace, AHostAtTheClocksPaceNeverWaitsForAProgramChangeTheThreadCannotLoadYet)
{
    FilesTempFolder folder;
    for (const intptr_t level : { intptr_t(kVstProcessLevelRealtime), intptr_t(kVstProcessLevelUnknown), kUserThreadLevel })
        for (const int32_t announced : { kPeriod, kCall }) {
            SCOPED_TRACE(testing::Message() << "process level " << level << ", " << announced << " frames announced");
            PaceHost host;
            host.level = level;
            host.announced = announced;
            expectNoCallWaited(renderPaced(folder, host));
        }
}

// A host whose device's clock runs 1 % fast against the system's (tens of
// parts per million are common): however long it plays, it is no further
// ahead of the steady clock than the last fraction of a second shows, and
// no program change keeps a call waiting.
TEST(RenderPaceLong, AHostWhoseClockRunsFastNeverWaitsHoweverLongItPlays)
{
    FilesTempFolder folder;
    struct Case
    {
        intptr_t level;
        double seconds;
    };
    for (const Case c : { Case { kVstProcessLevelUnknown, 60 }, Case { kUserThreadLevel, 20 } }) {
        SCOPED_TRACE(testing::Message() << "process level " << c.level);
        PaceHost host;
        host.level = c.level;
        host.clock = 1.01;
        host.periods = int32_t(c.seconds * kRate / kPeriod);
        host.changeEvery = 64;
        host.noteEvery = 16;
        expectNoCallWaited(renderPaced(folder, host));
    }
}

// A host that answers by thread: 1 on the thread that resumes the
// instrument (its GUI's), 2 on its audio thread. The render is real time:
// no call waits, whatever block size the host announces, at the clock's
// pace or ahead of it.
TEST(RenderPace, AHostThatSaysRealTimeOnItsAudioThreadOnlyNeverWaits)
{
    FilesTempFolder folder;
    for (const bool atTheClock : { true, false })
        for (const int32_t announced : { kPeriod, kCall }) {
            SCOPED_TRACE(testing::Message() << announced << " frames announced" << (atTheClock ? "" : ", ahead"));
            PaceHost host;
            host.level = kUserThreadLevel;
            host.renderLevel = kVstProcessLevelRealtime;
            host.announced = announced;
            host.atTheClock = atTheClock;
            const PacedRun run = renderPaced(folder, host);
            if (atTheClock)
                expectNoCallWaited(run);
            else
                expectNoCallBlocked(run);
        }
}

// A host that says it renders in real time never waits, even where it
// renders ahead of the clock, as one does that fills its buffers before its
// device starts or catches up after a stall.
TEST(RenderPace, AHostThatSaysRealTimeNeverWaitsAheadOfTheClock)
{
    FilesTempFolder folder;
    for (const int32_t announced : { kPeriod, kCall }) {
        SCOPED_TRACE(testing::Message() << announced << " frames announced");
        PaceHost host;
        host.level = kVstProcessLevelRealtime;
        host.announced = announced;
        host.atTheClock = false;
        expectNoCallBlocked(renderPaced(folder, host));
    }
}

// A host that answers 4 on the thread of its export only, and 1 where it
// resumes the instrument: the export, as fast as it goes, is the offline
// file from its first period on, where the program change whose lock is
// held 40 ms comes.
TEST(RenderPace, AnExportThatSaysOfflineOnItsRenderThreadOnlyRendersTheOfflineFile)
{
    FilesTempFolder folder;
    PaceHost offline;
    offline.level = kVstProcessLevelOffline;
    offline.atTheClock = false;
    offline.changePeriod = 0;
    const PacedRun file = renderPaced(folder, offline);
    ASSERT_EQ(file.heardPeriod, 1);
    PaceHost byThread = offline;
    byThread.level = kUserThreadLevel;
    byThread.renderLevel = kVstProcessLevelOffline;
    const PacedRun exported = renderPaced(folder, byThread);
    ASSERT_EQ(exported.left.size(), file.left.size());
    size_t differ = 0;
    for (size_t i = 0; i < file.left.size(); ++i)
        differ += exported.left[i] != file.left[i];
    EXPECT_EQ(differ, 0u) << "of " << file.left.size() << " frames; heard from period " << exported.heardPeriod;
}

} // namespace pluginuitest
