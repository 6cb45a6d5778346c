// The JACK device against a server of the test's own on the dummy driver,
// with a client of ours on the other side of its ports.
#include "platform/audio/jackdevice.h"
#include "platform/sys/jackclients.h"
#include "platform/sys/tests/jacktestserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace platform::audio;

namespace {

// Bounded: the server's threads run in real time.
template <class F>
bool jackWaitFor(F done, int64_t ms = 10000)
{
    // The condition is tested before the deadline, so one that already holds succeeds even with no
    // time left. done() may run many times, which lets callers poll the system inside it.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The other side: one input port whose last sample it keeps, one output port
// that plays a constant.
class JackPeer
{
public:
    explicit JackPeer(const char* name)
    {
        jack_status_t status {};
        // JackNoStartServer makes the open fail when no server runs, instead of launching one. The
        // client then stays null and ok() tells the test.
        client = jack_client_open(name, JackNoStartServer, &status);
        if (!client)
            return;
        in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        // The ports exist and the callback is set before activation, because process() can run as
        // soon as the client is active and uses both ports without a check.
        jack_set_process_callback(client, &JackPeer::process, this);
        jack_activate(client);
    }
    ~JackPeer()
    {
        if (client)
            jack_client_close(client);
    }
    bool ok() const { return client && in && out; }
    // jack_connect takes the source first: here the device's output feeds our input, while play()
    // runs from our output to the device's input. An existing connection also counts as failure.
    bool listen(const std::string& port) { return jack_connect(client, port.c_str(), jack_port_name(in)) == 0; }
    bool play(const std::string& port) { return jack_connect(client, jack_port_name(out), port.c_str()) == 0; }
    float heard() const { return last.load(); }
    int64_t cycles() const { return count.load(); }
    jack_client_t* handle() const { return client; }

    // Set by the test's thread while process() reads it on JACK's thread, hence atomic, like last
    // and count below.
    std::atomic<float> playing { 0.0f };

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* peer = static_cast<JackPeer*>(self);
        const auto* input = static_cast<const float*>(jack_port_get_buffer(peer->in, frames));
        auto* output = static_cast<float*>(jack_port_get_buffer(peer->out, frames));
        // One sample stands for the whole block, since the device's callback writes a constant on
        // each channel.
        peer->last.store(input[frames - 1]);
        // Read once a cycle, so a change from the test cannot split a block between two values.
        const float v = peer->playing.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
            output[i] = v;
        peer->count.fetch_add(1);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    std::atomic<float> last { 0.0f };
    std::atomic<int64_t> count { 0 };
};

// Writes (channel + 1) / 100 on every output and keeps the first input.
struct JackCycles
{
    // Written by jackTestProc() on the device's I/O thread and read by the test while cycles run,
    // so the fields are atomic.
    std::atomic<int32_t> cycles { 0 };
    std::atomic<float> input { 0.0f };
    std::atomic<uint32_t> outputChannels { 0 };
};

int32_t jackTestProc(Device&, const TimeStamp&, const BufferList* input, const TimeStamp*, BufferList* output,
                     const TimeStamp*, void* client)
{
    auto* calls = static_cast<JackCycles*>(client);
    if (output && output->count) {
        auto* out = static_cast<float*>(output->buffers[0].data);
        const uint32_t channels = output->buffers[0].channels;
        // Bytes to floats to frames: 18432 bytes with 18 channels are 4608 floats, or 256 frames.
        const uint32_t frames = output->buffers[0].bytes / 4 / channels;
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < channels; ++c)
                out[f * channels + c] = float(c + 1) / 100.0f;
        calls->outputChannels.store(channels);
    }
    if (input && input->count)
        calls->input.store(static_cast<const float*>(input->buffers[0].data)[0]);
    // Counted last, so a test that sees the new count also sees the channels and input this cycle
    // stored.
    calls->cycles.fetch_add(1);
    return 0;
}

struct JackHeard
{
    // -1 means that no notice has come yet, so a 0 proves the device reported itself dead.
    std::atomic<int32_t> alive { -1 };
    std::atomic<int32_t> bufferFrames { 0 };
    std::atomic<int32_t> streams { 0 };
};

int32_t jackTestListener(Device& device, Scope scope, uint32_t property, void* client)
{
    auto* heard = static_cast<JackHeard*>(client);
    uint32_t value = 0, size = 4;
    if (property == prop::kAlive && device.getProperty(Scope::Global, property, size, &value) == kNoError)
        heard->alive.store(int32_t(value));
    // The frame count is read back under the scope the notice names, whereas the alive flag is
    // read under Global.
    if (property == prop::kBufferFrames && device.getProperty(scope, property, size, &value) == kNoError)
        heard->bufferFrames.store(int32_t(value));
    if (property == prop::kStreams)
        heard->streams.fetch_add(1);
    return 0;
}

class JackDeviceTest : public ::testing::Test
{
protected:
    // A skip or a failed assertion in here keeps the test body from running, so the bodies can
    // rely on a started server.
    void SetUp() override
    {
        if (!JackDevice::available())
            GTEST_SKIP() << "built without JACK";
        if (!JackTestServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        ASSERT_TRUE(server.start()) << "jackd -d dummy did not start";
    }

    // The fixture outlives the locals of a test body, so a JackPeer closes its client before this
    // object is destroyed.
    JackTestServer server;
};

} // namespace

TEST(JackDeviceAlone, NoServerNoDevice)
{
    if (!JackDevice::available())
        GTEST_SKIP() << "built without JACK";
    // libjack takes the server name from this variable when a client gives none, so a server that
    // does run on this machine is not found. The setting lasts for the rest of the process.
    setenv("JACK_DEFAULT_SERVER", "brisel-test-nobody-listens", 1);
    EXPECT_FALSE(JackDevice::serverAnswers());
    EXPECT_EQ(JackDevice::connect("Nobody"), nullptr);
}

TEST_F(JackDeviceTest, TakesTheServersRateAndSizeAndOffersEighteenOutputs)
{
    auto device = JackDevice::connect("BriselTest");
    ASSERT_NE(device, nullptr);
    StreamFormat format;
    uint32_t size = sizeof format;
    ASSERT_EQ(device->getProperty(Scope::Output, prop::kPhysicalFormat, size, &format), kNoError);
    EXPECT_EQ(format.sampleRate, double(JackTestServer::kRate));
    EXPECT_EQ(format.channelsPerFrame, JackDevice::kOutputs);
    size = sizeof format;
    ASSERT_EQ(device->getProperty(Scope::Input, prop::kPhysicalFormat, size, &format), kNoError);
    EXPECT_EQ(format.channelsPerFrame, JackDevice::kInputs);
    double range[2] = {};
    size = sizeof range;
    ASSERT_EQ(device->getProperty(Scope::Global, prop::kBufferFrameRange, size, range), kNoError);
    // Both ends equal the server's period, so the range holds a single size.
    EXPECT_EQ(range[0], double(JackTestServer::kPeriod));
    EXPECT_EQ(range[1], double(JackTestServer::kPeriod));
    uint32_t other = 512;
    EXPECT_NE(device->setProperty(Scope::Output, prop::kBufferFrames, 4, &other), kNoError)
        << "the server decides the size";
}

TEST_F(JackDeviceTest, EveryOutputIsAPortAndTheInputsArePortsToo)
{
    auto device = JackDevice::connect("BriselTest");
    ASSERT_NE(device, nullptr);
    JackCycles calls;
    ASSERT_EQ(device->addIOProc(&jackTestProc, &calls), kNoError);
    ASSERT_EQ(device->start(), kNoError);
    JackPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    // The last of the eighteen outputs carries its own channel.
    ASSERT_TRUE(peer.listen(device->portName(false, JackDevice::kOutputs - 1)));
    peer.playing.store(0.5f);
    ASSERT_TRUE(peer.play(device->portName(true, 0)));
    // The last output has index 17 and carries (17 + 1) / 100 = 0.18; a shifted or swapped channel
    // would give another value.
    EXPECT_TRUE(jackWaitFor([&] { return std::abs(peer.heard() - 0.18f) < 1e-6f; })) << peer.heard();
    // 0.5 is exact as a float and is passed on unscaled, so it can be compared with ==.
    EXPECT_TRUE(jackWaitFor([&] { return calls.input.load() == 0.5f; })) << calls.input.load();
    EXPECT_EQ(calls.outputChannels.load(), JackDevice::kOutputs);
    device->stop();
    // Stopped, the ports stay and play silence.
    EXPECT_TRUE(jackWaitFor([&] { return peer.heard() == 0.0f; }));
    // The name pattern "client:" picks this device's ports and leaves out the peer's. The result
    // ends with a null pointer and is itself null when nothing matches, which the loop allows for.
    const char** ports = jack_get_ports(peer.handle(), (device->getClientName() + ":").c_str(), nullptr, 0);
    int count = 0;
    for (int i = 0; ports && ports[i]; ++i)
        ++count;
    jack_free(ports);
    EXPECT_EQ(count, int(JackDevice::kOutputs + JackDevice::kInputs));
    // calls was declared after device and is destroyed first, so the callback that points to it is
    // taken off here.
    device->removeIOProc(&jackTestProc, &calls);
}

TEST_F(JackDeviceTest, ANewServerSizeIsToldAndTakenAtTheNextStart)
{
    auto device = JackDevice::connect("BriselTest");
    ASSERT_NE(device, nullptr);
    JackHeard heard;
    device->addListener(&jackTestListener, &heard);
    JackCycles calls;
    device->addIOProc(&jackTestProc, &calls);
    System::instance().setDevices({ device });
    ASSERT_EQ(device->start(), kNoError);
    // Waits for real cycles, so the change of size below meets a running device.
    ASSERT_TRUE(jackWaitFor([&] { return calls.cycles.load() > 2; }));
    JackPeer peer("resizer");
    ASSERT_TRUE(peer.ok());
    // The buffer size belongs to the whole server, so any client can change it; the peer does so
    // behind the device's back.
    ASSERT_EQ(jack_set_buffer_size(peer.handle(), 512), 0);
    // Until the device starts again its cycles are silence.
    ASSERT_TRUE(jackWaitFor([&] {
        System::instance().poll();
        return heard.bufferFrames.load() == 512;
    }));
    const int32_t before = calls.cycles.load();
    // Long enough for many periods to pass, so a callback that still ran would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls.cycles.load(), before) << "cycles of the old size do not run";
    device->stop();
    // The new size is readable while the device is stopped, before the start that takes it.
    uint32_t frames = 0, size = 4;
    ASSERT_EQ(device->getProperty(Scope::Output, prop::kBufferFrames, size, &frames), kNoError);
    EXPECT_EQ(frames, 512u);
    ASSERT_EQ(device->start(), kNoError);
    EXPECT_TRUE(jackWaitFor([&] { return calls.cycles.load() > before + 2; }));
    device->stop();
    device->removeListener(&jackTestListener, &heard);
    device->removeIOProc(&jackTestProc, &calls);
    System::instance().setDevices({});
}

TEST_F(JackDeviceTest, AServerThatGoesAwayMakesTheDeviceLostAndLeavesTheList)
{
    auto device = JackDevice::connect("BriselTest");
    ASSERT_NE(device, nullptr);
    JackHeard heard;
    device->addListener(&jackTestListener, &heard);
    JackCycles calls;
    device->addIOProc(&jackTestProc, &calls);
    ASSERT_EQ(device->start(), kNoError);
    System& system = System::instance();
    system.setDevices({ device });
    ASSERT_EQ(system.deviceIds().size(), 1u);
    ASSERT_TRUE(jackWaitFor([&] { return calls.cycles.load() > 2; }));
    server.stop();
    // The loss reaches the listener while the system is polled, so the poll belongs inside the
    // wait.
    ASSERT_TRUE(jackWaitFor([&] {
        system.poll();
        return heard.alive.load() == 0;
    }));
    EXPECT_TRUE(device->isLost());
    EXPECT_FALSE(device->isRunning());
    // Nobody replaced the list: the system itself dropped the lost device.
    EXPECT_TRUE(system.deviceIds().empty());
    EXPECT_NE(device->start(), kNoError);
    device->removeListener(&jackTestListener, &heard);
    device->removeIOProc(&jackTestProc, &calls);
    system.setDevices({});
}

TEST_F(JackDeviceTest, TheDefaultListFollowsTheServerAway)
{
    System& system = System::instance();
    // Set before the default list is built, because rebuild() passes this name on when it connects
    // to JACK.
    system.setClientName("BriselList");
    system.useDefaultDevices();
    // Takes an id from the current list, as find() gives null for one that has gone. The zeroed
    // text makes a failed read an empty name.
    auto name = [&](uint32_t id) {
        char text[64] = {};
        uint32_t size = sizeof text;
        system.find(id)->getProperty(Scope::Global, prop::kName, size, text);
        return std::string(text);
    };
    std::vector<uint32_t> ids = system.deviceIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(name(ids.front()), JackDevice::kName) << "a running server comes first";
    EXPECT_EQ(name(ids.back()), System::kNullDeviceName);
    const uint32_t jackId = ids.front();
    server.stop();
    ASSERT_TRUE(jackWaitFor([&] {
        system.poll();
        ids = system.deviceIds();
        // front() is valid even without JACK and sound cards, because rebuild() adds the null
        // device every time.
        return name(ids.front()) != JackDevice::kName;
    }));
    EXPECT_EQ(system.find(jackId), nullptr);
    // The lost client is let go before any other client of this process
    // opens (the server's start opens one).
    ASSERT_TRUE(jackWaitFor([&] {
        system.poll();
        return platform::sys::jackclients::mayOpen();
    }));
    // Back again, the watcher finds it: a new device of the same name.
    ASSERT_TRUE(server.start());
    // While JACK is wanted, watch() asks for the server once per wake and marks the list changed;
    // the poll then picks that up. This takes longer than a notice, so the wait is 20 seconds.
    EXPECT_TRUE(jackWaitFor(
        [&] {
            system.poll();
            ids = system.deviceIds();
            return name(ids.front()) == JackDevice::kName;
        },
        20000));
    // rebuild() passes over lost devices and gives a new one the next number, so the old id does
    // not come back.
    EXPECT_NE(ids.front(), jackId);
    system.setDevices({});
}

namespace {

constexpr int kJackLossRounds = 20;

// The rounds of the test below, in a process of their own: a close that
// deadlocks inside libjack ends in a kill with the stacks, not in a hung
// test program.
[[maybe_unused]] const bool gJackLossRoundsRole = childwait::registerRole(
    "JackLossRounds",
    [] {
        // A failed ASSERT returns from this lambda, so the remaining rounds are not run.
        System& system = System::instance();
        for (int round = 0; round < kJackLossRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // A new server each round, declared before the device so that it is destroyed after
            // the round's own reference to the device.
            JackTestServer server;
            ASSERT_TRUE(server.start());
            auto device = JackDevice::connect("BriselLoss");
            ASSERT_NE(device, nullptr);
            JackCycles calls;
            device->addIOProc(&jackTestProc, &calls);
            ASSERT_EQ(device->start(), kNoError);
            system.setDevices({ device });
            ASSERT_TRUE(jackWaitFor([&] { return calls.cycles.load() > 2; }));
            server.stop();
            // The lost client is let go: only then may the next one open.
            ASSERT_TRUE(jackWaitFor(
                [&] {
                    system.poll();
                    // Both conditions count: a device can already be lost while its client still
                    // waits to be closed, and the next round's connect() must not open one before
                    // that.
                    return device->isLost() && platform::sys::jackclients::mayOpen();
                },
                20000));
            // calls ends with the round, so the callback goes first.
            device->removeIOProc(&jackTestProc, &calls);
            system.setDevices({});
        }
    },
    __FILE__, __LINE__);

} // namespace

// A server that goes while our client runs, again and again: each lost client
// is closed, and the program never hangs in the close (libjack could deadlock
// when a client was closed at once after its server went).
TEST(JackServerLossLong, EachLostClientIsClosedWithoutHangingAndTheNextOneOpens)
{
    if (!JackDevice::available())
        GTEST_SKIP() << "built without JACK";
    if (!JackTestServer::installed())
        GTEST_SKIP() << "jackd is not installed";
    const childwait::Scratch said;
    // Must be the name registered above, which selects the rounds in the child process.
    childwait::Launch launch = childwait::again("JackLossRounds");
    launch.out = said.path;
    // 200 seconds for 20 rounds leave 10 seconds a round on average. The child's output is shown
    // when it does not end with 0.
    EXPECT_EQ(childwait::run(launch, std::chrono::seconds(200)), 0) << said.text();
}
