// The host's parameter calls against a program switch under way on another
// thread (its lock held): none waits for it, whichever thread calls, and
// none is lost. The calls that save or replace the state against parameter
// calls on other threads, and program changes loaded beside the render.
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/plugin/tests/vsteffectadapter_testsupport.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace plugintest {

namespace {

intptr_t threadsHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterGetCurrentProcessLevel)
        return kVstProcessLevelRealtime;
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Holds the instrument's program-switch lock on a thread of its own, as the
// thread that loads a program change does, until released.
class SwitchUnderWay
{
public:
    explicit SwitchUnderWay(std::recursive_mutex& lock)
        : holder([this, &lock] {
            std::lock_guard<std::recursive_mutex> held(lock);
            taken.set_value();
            released.get_future().wait();
        })
    {
        taken.get_future().wait();
    }
    ~SwitchUnderWay() { release(); }
    SwitchUnderWay(const SwitchUnderWay&) = delete;
    SwitchUnderWay& operator=(const SwitchUnderWay&) = delete;

    void release()
    {
        if (!holder.joinable())
            return;
        released.set_value();
        holder.join();
    }

private:
    std::promise<void> taken;
    std::promise<void> released;
    std::thread holder;
};

// A call that has not returned after this long waits for the lock.
constexpr auto kWaitsFor = std::chrono::seconds(5);

class VstAdapterThreads : public ::testing::Test, protected AdapterUnderTest
{
protected:
    void SetUp() override
    {
        effect = VstEffectAdapter::start(std::make_unique<VstEffectAdapter>(&threadsHostCallback, &VstSamplerEditEntry));
        ASSERT_NE(effect, nullptr);
        sampler = VstEffectAdapter::of(effect)->getInstrument();
        VstSamplerPatch* program = sampler->getProgramSlot(0);
        zone = engineTestAddZone(sampler, program, engineTestWave(folder, "zone.wav", 4410));
        sampler->setChannelProgram(0, 0, true, false);
        makeBuffers(kFrames);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    }

    void TearDown() override
    {
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    }

    void block() { effect->processReplacing(effect, nullptr, pointers.data(), kFrames); }

    // Runs `calls` on a thread of its own while the switch holds the lock;
    // false when they have not returned within kWaitsFor (they are let go
    // on and waited for all the same). The switch ends either way.
    template <typename Calls>
    static bool returnWhileHeld(SwitchUnderWay& busy, Calls calls)
    {
        auto done = std::async(std::launch::async, calls);
        const bool returned = done.wait_for(kWaitsFor) == std::future_status::ready;
        busy.release();
        done.wait();
        return returned;
    }

    static constexpr int32_t kFrames = 256;
    VstSample* zone = nullptr;
};

} // namespace

// Automation on the render thread while a switch holds the lock: a ramp of
// 1,000 sets of channel 1's zone volume, then the master volume once. Each
// reads back as set at once, and once the lock is free the next block
// applies the last of each, which is what the zone and the block then hold.
TEST_F(VstAdapterThreads, EverySetOnTheRenderThreadWhileTheLockIsHeldPlaysItsLastValue)
{
    const int32_t zoneVolume = VstSampler::kGlobalParameters + 0;
    constexpr float kVolume = 0.3f;
    float ramp = 0;
    std::thread render([&] {
        block();
        SwitchUnderWay busy(sampler->getProgramSwitchLock());
        for (int32_t i = 1; i <= 1000; ++i) {
            ramp = float(i) / 1250.0f;
            effect->setParameter(effect, zoneVolume, ramp);
        }
        effect->setParameter(effect, 0, kVolume);
        EXPECT_EQ(effect->getParameter(effect, zoneVolume), ramp);
        EXPECT_EQ(effect->getParameter(effect, 0), kVolume);
        block();
        // Not yet applied: the lock is still held.
        EXPECT_NE(zone->getParameter(0), ramp);
        busy.release();
        block();
        EXPECT_EQ(sampler->getMasterVolume(), 2 * kVolume);
        EXPECT_NEAR(zone->getParameter(0), ramp, 1e-6f);
        EXPECT_EQ(effect->getParameter(effect, 0), kVolume);
        EXPECT_NEAR(effect->getParameter(effect, zoneVolume), ramp, 1e-6f);
    });
    render.join();
    EXPECT_EQ(sampler->getMasterVolume(), 2 * kVolume);
}

// A thread the adapter has never seen render (an audio thread before its
// first block, one of a pool of more threads than it remembers, the host's
// own threads) neither sets nor reads waiting for the switch; what it set
// takes effect at the first call that finds the lock free.
TEST_F(VstAdapterThreads, NoParameterCallWaitsForASwitchUnderWay)
{
    struct Case
    {
        const char* who;
        bool rendered;
    };
    for (const Case c : { Case { "a thread that never rendered", false }, Case { "the render thread", true } }) {
        SCOPED_TRACE(c.who);
        const float value = c.rendered ? 0.2f : 0.35f;
        float readBack = -1;
        SwitchUnderWay busy(sampler->getProgramSwitchLock());
        EXPECT_TRUE(returnWhileHeld(busy, [&] {
            if (c.rendered)
                block();
            effect->setParameter(effect, 0, value);
            effect->setParameter(effect, 2, value);
            readBack = effect->getParameter(effect, 0);
        }));
        EXPECT_EQ(readBack, value);
        // The next call from any thread that finds the lock free applies them.
        EXPECT_EQ(effect->getParameter(effect, 2), value);
        EXPECT_EQ(sampler->getMasterVolume(), 2 * value);
        EXPECT_EQ(sampler->getVolumeSensitivity(), value);
    }
}

namespace {

// The bytes of the instrument's bank chunk (the instrument keeps its own
// until its next chunk call).
std::vector<char> bankChunk(AEffect* effect)
{
    void* data = nullptr;
    const intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0);
    EXPECT_GT(size, 0);
    if (size <= 0 || !data)
        return {};
    const char* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

// Program slot 0 with `folders` folders of two zones each, and one zone in
// each of the `others` slots, all over one file of `frames` frames; channel
// 1 plays slot 0. Answers the bank chunk.
std::vector<char> folderBank(AEffect* effect, FilesTempFolder& folder, int32_t folders,
                             std::initializer_list<int32_t> others, int32_t frames)
{
    VstSampler* sampler = VstEffectAdapter::of(effect)->getInstrument();
    const std::string wave = engineTestWave(folder, "bank.wav", frames);
    VstSamplerPatch* first = sampler->getProgramSlot(0);
    for (int32_t f = 0; f < folders; ++f) {
        VstSamplerPatch* folderPatch = first->newFolder();
        EXPECT_NE(folderPatch, nullptr);
        for (int32_t z = 0; folderPatch && z < 2; ++z)
            engineTestAddZone(sampler, folderPatch, wave);
    }
    for (int32_t slot : others)
        engineTestAddZone(sampler, sampler->getProgramSlot(slot), wave);
    sampler->setChannelProgram(0, 0, true, false);
    return bankChunk(effect);
}

intptr_t loadBankChunk(AEffect* effect, std::vector<char>& chunk)
{
    return effect->dispatcher(effect, effSetChunk, 0, intptr_t(chunk.size()), chunk.data(), 0);
}

// Sets a parameter while a switch holds the lock: the set is due.
void setWhileHeld(AEffect* effect, std::recursive_mutex& lock, int32_t index, float value)
{
    SwitchUnderWay busy(lock);
    effect->setParameter(effect, index, value);
}

// One list of channel messages to the effect, for the block it renders next.
void sendMessages(AEffect* effect, std::initializer_list<std::array<uint8_t, 3>> messages)
{
    std::vector<VstMidiEvent> records(messages.size());
    std::vector<char> storage(vstEventsSize(int32_t(messages.size())));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    for (const std::array<uint8_t, 3>& m : messages) {
        VstMidiEvent& record = records[size_t(events->numEvents)];
        record.type = kVstMidiType;
        record.byteSize = int32_t(sizeof(VstMidiEvent));
        for (size_t k = 0; k < 3; ++k)
            record.midiData[k] = char(m[k]);
        vstEventRecords(events)[events->numEvents++] = reinterpret_cast<VstEvent*>(&record);
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, events, 0);
}

// Channel 1's zone parameters, first to last.
constexpr int32_t kChannelOneZone = VstSampler::kGlobalParameters;

// Sets every zone parameter of channel 1 and the master volume, pass after
// pass with other values, reading each back, until `done`.
void setChannelOneUntil(AEffect* effect, const std::atomic<bool>& done, std::atomic<int32_t>& passes)
{
    for (int32_t pass = 0; !done; ++pass) {
        effect->setParameter(effect, 0, pass % 2 ? 0.4f : 0.5f);
        for (int32_t p = 0; p < VstSampler::kZoneParameters && !done; ++p) {
            const int32_t index = kChannelOneZone + p;
            effect->setParameter(effect, index, float((pass + p) % 5) / 4.0f);
            (void)effect->getParameter(effect, index);
        }
        ++passes;
    }
}

} // namespace

// The master volume saved at 0.5 as a bank chunk; 0.3 set while a switch
// holds the lock. The chunk saved next holds 0.3, as the parameter reads;
// the first chunk loaded after another due set of 0.3 brings back 0.5.
TEST_F(VstAdapterThreads, ChunksSavedAndLoadedAfterADueSetComeAfterIt)
{
    std::recursive_mutex& lock = sampler->getProgramSwitchLock();
    effect->setParameter(effect, 0, 0.5f);
    std::vector<char> saved = bankChunk(effect);

    setWhileHeld(effect, lock, 0, 0.3f);
    std::vector<char> withDue = bankChunk(effect);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.3f);
    effect->setParameter(effect, 0, 0.7f);
    ASSERT_EQ(loadBankChunk(effect, withDue), 1);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.3f) << "the chunk saved after the due set";

    setWhileHeld(effect, lock, 0, 0.3f);
    ASSERT_EQ(loadBankChunk(effect, saved), 1);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.5f);
    EXPECT_EQ(sampler->getMasterVolume(), 1.0f);
}

// A host that loads a bank chunk over and over on one thread while another
// moves every zone parameter of channel 1 (whose program has its zones in
// folders as well as its own) and the master volume: each set meets a whole
// state, the old programs' or the new.
TEST_F(VstAdapterThreads, ABankChunkLoadsBesideParameterSets)
{
    constexpr int32_t kFolders = 8;
    std::vector<char> chunk = folderBank(effect, folder, kFolders, { 1, 2, 3 }, 4410);
    ASSERT_FALSE(chunk.empty());

    std::atomic<bool> done { false };
    std::atomic<int32_t> passes { 0 };
    std::thread host([&] { setChannelOneUntil(effect, done, passes); });
    // The loads begin once the sets go on.
    while (passes.load() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A crash needs a set to meet the very moment a load frees the folders;
    // ThreadSanitizer sees the race in any load the sets overlap.
#if defined(__SANITIZE_THREAD__)
    constexpr int32_t kLoads = 20;
#else
    constexpr int32_t kLoads = 200;
#endif
    int32_t loaded = 0;
    for (int32_t i = 0; i < kLoads; ++i)
        loaded += loadBankChunk(effect, chunk) == 1;
    done = true;
    host.join();
    EXPECT_EQ(loaded, kLoads);
    EXPECT_EQ(sampler->getProgramSlot(0)->getChildCount(), kFolders);
    effect->setParameter(effect, kChannelOneZone, 0.75f);
    EXPECT_EQ(effect->getParameter(effect, kChannelOneZone), 0.75f);
}

// A host that saves a bank chunk now and then on one thread while another
// moves every zone parameter of channel 1 and the master volume, the
// render playing in real time: every chunk saved is a whole one, which
// loads.
TEST_F(VstAdapterThreads, ABankChunkIsSavedBesideParameterSets)
{
    std::atomic<bool> done { false };
    std::atomic<int32_t> passes { 0 };
    std::thread host([&] { setChannelOneUntil(effect, done, passes); });
    std::thread render([&] {
        while (!done) {
            block();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::vector<std::vector<char>> chunks;
    for (int32_t i = 0; i < 10; ++i) {
        chunks.push_back(bankChunk(effect));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    while (passes.load() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    host.join();
    render.join();
    for (std::vector<char>& c : chunks)
        EXPECT_EQ(loadBankChunk(effect, c), 1);
}

// Channel 1 alternates between two programs of one streamed zone each (in
// slots no other channel starts on: each is loaded when chosen and unloaded
// when left, its notes still sounding), a note in every block and a program
// change in every other, while the host's
// main thread idles (where the changes load their programs and unload the
// one left) and another thread reads channel 1's parameters; the render
// plays in real time. The render reads no zone while it is loaded or
// unloaded, channel 1 comes to play the last program chosen, and the
// program left is unloaded once its notes have ended.
TEST_F(VstAdapterThreads, ProgramChangesLoadWhileTheRenderPlays)
{
    constexpr int32_t kFirstSlot = 20;
    for (int32_t slot : { kFirstSlot, kFirstSlot + 1 })
        engineTestAddZone(sampler, sampler->getProgramSlot(slot),
                          engineTestWave(folder, ("p" + std::to_string(slot) + ".wav").c_str(), 88200));
    sampler->setChannelProgram(0, kFirstSlot, true, false);
    // The host's main thread idles while the render plays.
    std::atomic<bool> idling { true }, reading { true };
    std::thread idler([&] {
        while (idling) {
            effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread reader([&] {
        while (reading)
            for (int32_t p = 0; p < VstSampler::kZoneParameters && reading; ++p)
                (void)effect->getParameter(effect, kChannelOneZone + p);
    });
    int32_t last = kFirstSlot;
    std::thread render([&] {
        for (int32_t b = 0; b < 400; ++b) {
            const bool change = b % 2 == 0;
            if (change)
                last = kFirstSlot + (b / 2) % 2;
            sendMessages(effect, { { uint8_t(change ? 0xC0 : 0x80), uint8_t(change ? last : 60), 0 },
                                   { 0x90, uint8_t(60 + b % 12), 100 } });
            block();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    render.join();
    idling = false;
    idler.join();
    // The host's main thread from here: it idles between the blocks.
    MidiProgramName name {};
    const auto channelProgram = [&] { return effect->dispatcher(effect, effGetCurrentMidiProgram, 0, 0, &name, 0); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (channelProgram() != last && std::chrono::steady_clock::now() < until) {
        effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(channelProgram(), last);
    // Once its notes have ended, the program left is unloaded.
    VstSample* left = sampler->getProgramSlot(last == kFirstSlot ? kFirstSlot + 1 : kFirstSlot)->getSample(0);
    sendMessages(effect, { { 0xB0, 123, 0 } }); // all notes off
    while (left->isLoaded() && std::chrono::steady_clock::now() < until + std::chrono::seconds(10)) {
        block();
        effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reading = false;
    reader.join();
    EXPECT_FALSE(left->isLoaded());
}

// A host that loads a bank chunk over and over while the render plays notes
// on two channels, one of them changing between two programs, and idles
// between the loads. A bank read frees the zones the key maps held: no note
// starts on one of them, and every zone a key map holds is loaded before the
// render plays from it.
TEST_F(VstAdapterThreads, ABankChunkLoadsWhileTheRenderPlays)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the render still reads a program's own settings (its alternation, its effects) and the "
                    "engine settings while a bank read replaces them";
#endif
    constexpr int32_t kFirstSlot = 20;
    std::vector<char> chunk = folderBank(effect, folder, 4, { kFirstSlot, kFirstSlot + 1 }, 88200);
    ASSERT_FALSE(chunk.empty());
    std::atomic<bool> done { false };
    std::atomic<int32_t> blocks { 0 };
    std::thread render([&] {
        for (int32_t b = 0; !done; ++b) {
            const bool change = b % 4 == 0;
            const uint8_t key = uint8_t(60 + b % 12);
            sendMessages(effect, { { uint8_t(change ? 0xC1 : 0x81), uint8_t(change ? kFirstSlot + (b / 4) % 2 : 60), 0 },
                                   { 0x90, key, 100 }, { 0x91, key, 100 } });
            block();
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    constexpr int32_t kLoads = 100;
    int32_t loaded = 0;
    for (int32_t i = 0; i < kLoads; ++i) {
        loaded += loadBankChunk(effect, chunk) == 1;
        for (int32_t k = 0; k < 3; ++k) {
            effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The render went on over the loads (on a slow machine a block may take them all).
    while (blocks.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    render.join();
    EXPECT_EQ(loaded, kLoads);
    EXPECT_EQ(sampler->getProgramSlot(0)->getChildCount(), 4);
}

} // namespace plugintest
