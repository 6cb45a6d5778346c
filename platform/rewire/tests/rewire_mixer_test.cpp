// The library's connection against the test mixer, whose own thread reads
// the socket, and requests handed over through the named semaphores.
#include "platform/rewire/rewirepanellib.h"
#include "platform/rewire/rewiretestmixer.h"
#include "rewire_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace platform::rewire;

namespace {

// Milliseconds, and an upper limit only: the waits return as soon as their condition holds, so a
// generous value costs time only when something fails.
constexpr int64_t kPatience = 10000;

// Reads one message of channel 0 within the time; empty when none came.
std::vector<uint8_t> mixerTestRead(RWPComHandle handle)
{
    // 10000 / 5 = 2000 rounds with a sleep of 5 ms each, so the limit is about ten seconds.
    for (int i = 0; i < kPatience / 5; ++i) {
        uint16_t size = 0;
        RWPComBytesAvailableImp(handle, 0, &size);
        if (size > 0) {
            std::vector<uint8_t> bytes(size);
            uint16_t got = 0;
            if (RWPComReadImp(handle, 0, &got, bytes.data(), size) != kRWResultOk)
                return {};
            // Keeps only the bytes the read delivered.
            bytes.resize(got);
            return bytes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

} // namespace

TEST(ReWireTestMixer, ARunningMixerAcceptsItsDevicesSignatureOnly)
{
    ReWireTestPlace place;
    ReWireTestMixer mixer;
    ASSERT_TRUE(mixer.start({ "QNDX", place.ipcName, 2, 64, 16 }));
    // The mode is read from the socket file itself, which exists once start has returned.
    struct stat st {};
    ASSERT_EQ(stat(mixer.socketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    bool running = false;
    EXPECT_EQ(RWIsReWireMixerAppRunningImp(&running), kRWResultOk);
    EXPECT_TRUE(running);
    RWPComHandle handle = nullptr;
    // The mixer answers 0 to this greeting and closes the candidate, so the next connect with the
    // right signature starts afresh.
    EXPECT_NE(RWPComConnectImp("XXXX", &handle), kRWResultOk);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(RWPComConnectImp("QNDX", &handle), kRWResultOk);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(mixer.waitConnected(kPatience));
    EXPECT_EQ(RWPComCheckConnectionImp(handle), kRWResultConnected);
    RWPComDisconnectImp(handle);
}

TEST(ReWireTestMixer, MessagesTravelBothWaysAndAClosedConnectionIsSeen)
{
    ReWireTestPlace place;
    ReWireTestMixer mixer;
    ASSERT_TRUE(mixer.start({ "QNDX", place.ipcName, 2, 64, 16 }));
    RWPComHandle handle = nullptr;
    ASSERT_EQ(RWPComConnectImp("QNDX", &handle), kRWResultOk);
    ASSERT_TRUE(mixer.waitConnected(kPatience));
    // A message without payload is just its header, and the size in the third word counts the
    // header itself: 12.
    const uint32_t ready[3] = { kMessageSignature, kPanelReady, 12 };
    ASSERT_EQ(RWPComSendImp(handle, 0, 12, ready), kRWResultOk);
    ReWireTestMixer::Message got;
    // The mixer's thread records the message some time after the send returns, so the test waits
    // instead of looking once.
    ASSERT_TRUE(mixer.waitFor(kPanelReady, kPatience, 1, &got));
    EXPECT_EQ(got.signature, kMessageSignature);
    EXPECT_EQ(got.size, 12u);

    ASSERT_TRUE(mixer.sendAudioInfo(512, 48000.0f));
    const std::vector<uint8_t> info = mixerTestRead(handle);
    // 12 bytes of header and 8 of payload: the code is at byte 4, the block size at 12 and the
    // sample rate at 16.
    ASSERT_EQ(info.size(), 20u);
    uint32_t code = 0;
    int32_t block = 0;
    float rate = 0;
    std::memcpy(&code, info.data() + 4, 4);
    std::memcpy(&block, info.data() + 12, 4);
    std::memcpy(&rate, info.data() + 16, 4);
    EXPECT_EQ(code, kAudioInfo);
    EXPECT_EQ(block, 512);
    EXPECT_EQ(rate, 48000.0f);
    // The code's bytes read 'AInf' from the most significant end.
    EXPECT_EQ(kAudioInfo, 0x41496E66u);

    // A message that arrived before the mixer went is still read.
    ASSERT_TRUE(mixer.send(kQuit));
    // The quit message was sent before the close, so it is already waiting on the panel's side.
    // The connection counts as connected until that message is read, and only then as gone.
    mixer.dropConnection();
    EXPECT_EQ(RWPComCheckConnectionImp(handle), kRWResultConnected);
    const std::vector<uint8_t> quit = mixerTestRead(handle);
    ASSERT_EQ(quit.size(), 12u);
    EXPECT_EQ(RWPComCheckConnectionImp(handle), kRWResultConnectionGone);
    EXPECT_NE(RWPComSendImp(handle, 0, 12, ready), kRWResultOk);
    RWPComDisconnectImp(handle);
}

TEST(ReWireTestMixer, ARequestIsServedBetweenTheTwoSignals)
{
    ReWireTestPlace place;
    ReWireTestMixer mixer;
    ASSERT_TRUE(mixer.start({ "QNDX", place.ipcName, 3, 32, 16 }));
    ReWireSharedMemory panel;
    ASSERT_TRUE(panel.open(place.ipcName, 3, 32, 16));
    // The panel's side of one request: channel 1 filled and marked served.
    std::thread server([&panel] {
        // The panel touches the shared buffers only between the start signal and its own stop
        // signal; outside that span they belong to the mixer.
        if (!panel.startSignal()->waitFor(kPatience))
            return;
        ReWireRequestView view;
        if (readReWireRequest(panel.controlBytes(), 128, panel.audioLength(), panel.eventLength(), 32, 1024, view)
            == ReWireRequestCheck::Ok) {
            // Writes the event count as the sample value, so the 2.0 found in the right buffer
            // also proves that both events came across.
            for (int32_t i = 0; i < view.frameCount; ++i)
                panel.channel(1)[i] = float(view.eventCount);
            panel.write32(kServedChannelsOffset, 1u << 1);
        }
        // Posted even when the header is refused, so the mixer does not sit out its whole time
        // limit.
        panel.stopSignal()->post();
    });
    ReWireMixerRequest request;
    request.request(0);
    request.request(1);
    request.frameCount = 8;
    ReWireMixerEvent events[2];
    request.events = events;
    request.eventCount = 2;
    // The value -1 is one the panel never writes, so a buffer that was not copied can be told from
    // one that was.
    std::vector<float> left(8, -1.0f);
    std::vector<float> right(8, -1.0f);
    float* buffers[2] = { left.data(), right.data() };
    uint32_t served[8] = {};
    const bool done = mixer.request(request, kPatience, buffers, 2, served);
    // Joined before the first assertion after the request, because a failing ASSERT returns from
    // the test and destroying a thread that is still joinable ends the process.
    server.join();
    ASSERT_TRUE(done);
    // Only bit 1 is set, for channel 1; channel 0 was requested but not marked as served.
    EXPECT_EQ(served[0], 2u);
    EXPECT_EQ(left[0], -1.0f) << "not served, not copied";
    EXPECT_EQ(right[7], 2.0f);
}
