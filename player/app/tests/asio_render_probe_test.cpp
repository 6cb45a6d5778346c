// The player's render path (the I/O callback, the buffer switch, the host and
// the processor) neither allocates nor takes a lock. This program counts, on
// the thread that asks, every allocation and every wait on a mutex,
// read-write lock, condition or semaphore.
#include "asiotesthost.h"
#include "platform/sys/tests/renderprobe.h"
#include "platform/rewire/rewiresharedmemory.h"
#include "player/app/pmidievent.h"
#include "player/app/quendrixmidi.h"
#include "player/app/quendrixrewireengine.h"
#include "player/app/vstplugrouting.h"
#include "quendrixtestplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>

TEST(AsioRenderProbe, TheCountersSeeAllocationsAndLocks)
{
    std::mutex m;
    int* p = nullptr;
    {
        RenderProbeCount count;
        p = new int(3);
        std::lock_guard<std::mutex> hold(m);
        EXPECT_EQ(renderProbeAllocations, 1);
        EXPECT_EQ(renderProbeLocks, 1);
    }
    delete p;
}

namespace {

// The whole chain on the device's cycle: the sine instrument with a note,
// its outputs routed to `routes`, with or without the player's silence
// flags; the first channel's peak at least `peakAbove`.
void expectCyclesNeitherAllocateNorLock(const int32_t (&routes)[4], bool flags, float peakAbove)
{
    AsioTestDevices devices;
    platform::audio::ScriptedDevice::Script script;
    script.name = "Quad";
    script.outputs = 4;
    script.inputs = 2;
    platform::audio::ScriptedDevice* device = devices.add(script);
    devices.install();
    QuendrixTestPlug sine;
    ASSERT_NE(sine.plug, nullptr);
    sine.setSecondPairLevel(1.0f);
    std::optional<QuendrixKeptFlags> kept;
    if (flags)
        kept.emplace(sine.plug->getEffect());
    QuendrixTestNote note;
    ASSERT_TRUE(startPlayerAudio(sine.plug, nullptr).started);
    if (flags) {
        ASSERT_EQ(kept->count, 4);
    }
    // Whatever routing an earlier test stored.
    for (int32_t o = 0; o < 4; ++o)
        QuendrixAudio::getInstance()->getRouting()->setRoute(o, routes[o]);
    QuendrixAudio::getInstance()->applyRouting();
    device->cycle(); // the note arrives
    int64_t allocations = 0, locks = 0;
    for (int32_t cycle = 0; cycle < 16; ++cycle) {
        RenderProbeCount count;
        ASSERT_TRUE(device->cycle());
        allocations += renderProbeAllocations;
        locks += renderProbeLocks;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    float peak = 0;
    for (int32_t i = 0; i < 256; ++i)
        peak = std::max(peak, std::fabs(device->lastOutput()[i * 4]));
    EXPECT_GT(peak, peakAbove) << "the chain made sound";
    stopPlayerAudio();
}

} // namespace

// Its pairs summed onto one driver pair and one output routed to the second.
TEST(AsioRenderProbe, TheCycleNeitherAllocatesNorLocks)
{
    expectCyclesNeitherAllocateNorLock({ 0, 1, 3, 1 }, false, 0.4f);
}

// With an instrument that takes the player's silence flags: the flags set
// before each buffer and the routing by them. Both pairs sound on the first.
TEST(AsioRenderProbe, TheCycleWithSilenceFlagsNeitherAllocatesNorLocks)
{
    expectCyclesNeitherAllocateNorLock({ 0, 1, 0, 1 }, true, 0.9f);
}

// A ReWire request, mixer MIDI and the player's own queue included, on the
// thread that serves it.
TEST(AsioRenderProbe, AReWireRequestNeitherAllocatesNorLocks)
{
    const std::string name = "BriselProbe" + std::to_string(getpid());
    platform::rewire::ReWireSharedMemory device;
    ASSERT_TRUE(device.create(name, 4, 1024, 64));
    QuendrixTestPlug sine;
    ASSERT_NE(sine.plug, nullptr);
    QuendrixRewireEngine* engine = QuendrixRewireEngine::instance();
    ASSERT_TRUE(engine->getMemory().open(name, 4, 0, 0));
    engine->setPlugin(sine.plug);
    uint8_t format[8];
    const int32_t block = 256;
    const float rate = 44100.0f;
    std::memcpy(format, &block, 4);
    std::memcpy(format + 4, &rate, 4);
    engine->onAudioInfo(format);
    auto* midi = new QuendrixMidi;
    platform::rewire::ReWireMixerEvent events[3];
    for (int32_t i = 0; i < 3; ++i) {
        events[i].record.time = i * 50;
        events[i].record.status = 0x90;
        events[i].record.data1 = uint16_t(60 + i);
        events[i].record.data2 = 90;
    }
    platform::rewire::ReWireMixerRequest request;
    for (int32_t c = 0; c < 4; ++c)
        request.request(c);
    request.frameCount = 256;
    request.events = events;
    request.eventCount = 3;
    device.postRequest(request);
    engine->processBlock(engine->getMemory()); // notes start
    int64_t allocations = 0, locks = 0;
    for (int32_t round = 0; round < 8; ++round) {
        auto* own = new PMidiEvent(round % 2 ? 0x80 : 0x90, 69, 80);
        midi->onMidiEvent(0, own);
        own->decRef();
        device.postRequest(request);
        RenderProbeCount count;
        engine->processBlock(engine->getMemory());
        allocations += renderProbeAllocations;
        locks += renderProbeLocks;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(device.read32(platform::rewire::kServedChannelsOffset), 0xFu);
    EXPECT_GT(std::fabs(device.channel(0)[100]), 0.0f) << "the request made sound";
    midi->decRef();
    QuendrixRewireEngine::destroyInstance();
    device.close();
}
