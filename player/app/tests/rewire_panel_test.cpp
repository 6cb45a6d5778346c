#include "player/app/rewirepanelapp.h"
#include "platform/bundle/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// The panel and the bridge's messages over a library of the test's own,
// whose answers each test sets.

using namespace ReWireFramework;
using namespace platform::rewire;

namespace {

struct FakeReWire
{
    bool mixerRunning = false;
    int32_t registerAnswer = 1;
    int32_t checkAnswer = 111;
    std::vector<std::string> calls;
    std::vector<std::string> registered;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::vector<uint8_t>> incoming;
};
FakeReWire* gFake = nullptr;
int32_t gFakeHandle = 0;

ReWireLibrary fakeReWireLibrary()
{
    ReWireLibrary l = linkedReWireLibrary();
    l.RWPOpenImp = [](int32_t version) {
        gFake->calls.push_back("open " + std::to_string(version));
        return int32_t(1);
    };
    l.RWPCloseImp = [] {
        gFake->calls.push_back("close");
        return int32_t(1);
    };
    l.RWIsReWireMixerAppRunningImp = [](bool* running) {
        *running = gFake->mixerRunning;
        return int32_t(1);
    };
    l.RWPIsCloseOKImp = [](bool* ok) {
        *ok = false;
        return int32_t(1);
    };
    l.RWPRegisterDeviceImp = [](const char* path) {
        gFake->registered.push_back(path);
        return gFake->registerAnswer;
    };
    l.RWPComConnectImp = [](const char*, RWPComHandle* handle) {
        *handle = reinterpret_cast<RWPComHandle>(&gFakeHandle);
        return int32_t(1);
    };
    l.RWPComCheckConnectionImp = [](RWPComHandle) { return gFake->checkAnswer; };
    l.RWPComDisconnectImp = [](RWPComHandle) { gFake->calls.push_back("disconnect"); };
    l.RWPComSendImp = [](RWPComHandle, uint16_t, uint16_t size, const void* bytes) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        gFake->sent.emplace_back(b, b + size);
        return int32_t(1);
    };
    l.RWPComBytesAvailableImp = [](RWPComHandle, uint16_t, uint16_t* size) {
        *size = gFake->incoming.empty() ? 0 : uint16_t(gFake->incoming.front().size());
        return int32_t(1);
    };
    l.RWPComReadImp = [](RWPComHandle, uint16_t, uint16_t* size, void* buffer, uint16_t capacity) {
        std::vector<uint8_t> next = gFake->incoming.front();
        gFake->incoming.erase(gFake->incoming.begin());
        if (next.size() > capacity)
            return int32_t(114);
        std::memcpy(buffer, next.data(), next.size());
        *size = uint16_t(next.size());
        return int32_t(1);
    };
    return l;
}

class TestPanel : public ReWireBridgePanelApp
{
public:
    void onNoMixer() override { events.push_back("no mixer"); }
    void onQuit(const uint8_t*, int32_t size) override { events.push_back("quit " + std::to_string(size)); }
    void reportError(const char* text) override { events.push_back(text); }
    void processRequest(ReWireSharedMemory&) override {}
    void startServing() override {}
    void stopServing() override {}
    std::vector<std::string> events;
};

std::vector<uint8_t> panelMessage(uint32_t signature, uint32_t code, uint32_t size, int32_t block = 0, float rate = 0)
{
    std::vector<uint8_t> m(size);
    const uint32_t header[3] = { signature, code, size };
    std::memcpy(m.data(), header, std::min<size_t>(12, size));
    if (size >= 20) {
        std::memcpy(m.data() + 12, &block, 4);
        std::memcpy(m.data() + 16, &rate, 4);
    }
    return m;
}

class ReWirePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gFake = &fake;
        library = fakeReWireLibrary();
        setReWireLibrarySource(&library);
    }
    void TearDown() override
    {
        panel.reset();
        closeReWireLibrary();
        resetReWireLibrarySource();
        gFake = nullptr;
    }

    FakeReWire fake;
    ReWireLibrary library;
    std::unique_ptr<TestPanel> panel = std::make_unique<TestPanel>();
};

} // namespace

TEST_F(ReWirePanelTest, WithoutALibraryOpenFailsWithItsText)
{
    setReWireLibrarySource(nullptr);
    EXPECT_TRUE(panel->isCloseOK()) << "before open";
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(panel->events, std::vector<std::string> { ReWirePanelApp::kOpenFailedText });
    EXPECT_FALSE(panel->isOpened());
    // A library that lacks one function is not taken either.
    library.RWPComDoesMessageFitImp = nullptr;
    setReWireLibrarySource(&library);
    EXPECT_EQ(openReWireLibrary(), kRWResultMissingFunction);
    EXPECT_EQ(boundReWireLibrary(), nullptr);
}

TEST_F(ReWirePanelTest, WithoutAMixerTheDeviceIsRegisteredAndTheLibraryStaysOpen)
{
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(panel->events, (std::vector<std::string> { "no mixer", ReWirePanelApp::kNoMixerText }));
    EXPECT_TRUE(panel->isOpened());
    EXPECT_EQ(fake.calls, std::vector<std::string> { "open 1000000" });
    EXPECT_EQ(openReWireLibrary(), kRWResultAlreadyBound);
    EXPECT_FALSE(panel->isCloseOK()) << "the library's answer once open";
    fake.mixerRunning = true;
    panel->events.clear();
    EXPECT_TRUE(panel->open());
    EXPECT_TRUE(panel->events.empty());
    panel->close();
    EXPECT_FALSE(panel->isOpened());
    EXPECT_EQ(fake.calls.back(), "close");
}

TEST_F(ReWirePanelTest, RegistrationTakesTheFileFromTheApplicationsFolderOnly)
{
    char pattern[] = "/tmp/rewire-panel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string contents = std::string(pattern) + "/Player.app/Contents";
    std::filesystem::create_directories(contents);
    std::ofstream(contents + "/Device.rwdef") << "x";
    platform::bundle::setContentsFolderOverride(contents);
    ASSERT_EQ(openReWireLibrary(), kRWResultOk);
    EXPECT_FALSE(panel->registerDevice("Missing.rwdef"));
    EXPECT_FALSE(panel->registerDevice("../Device.rwdef"));
    EXPECT_TRUE(fake.registered.empty());
    EXPECT_TRUE(panel->registerDevice("Device.rwdef"));
    EXPECT_EQ(fake.registered, std::vector<std::string> { contents + "/Device.rwdef" });
    fake.registerAnswer = 105;
    EXPECT_TRUE(panel->registerDevice("Device.rwdef")) << "already registered counts";
    fake.registerAnswer = 4;
    EXPECT_FALSE(panel->registerDevice("Device.rwdef"));
    platform::bundle::setContentsFolderOverride("");
    std::filesystem::remove_all(pattern);
}

TEST_F(ReWirePanelTest, MessagesReachTheirHandlersAndAudioInfoIsAnswered)
{
    fake.mixerRunning = true;
    ASSERT_TRUE(panel->open());
    ASSERT_TRUE(panel->connect("QNDX"));
    const uint32_t rmsg = kMessageSignature;
    fake.incoming = {
        panelMessage(fourCharCode("XMsg"), kQuit, 12), // not ours: ignored
        panelMessage(rmsg, kAudioInfo, 16), // the wrong size: ignored, not answered
        panelMessage(rmsg, kAudioInfo, 20, 512, 48000.0f),
        panelMessage(rmsg, fourCharCode("what"), 12),
        panelMessage(rmsg, kQuit, 12),
    };
    panel->idle();
    EXPECT_TRUE(fake.incoming.empty());
    EXPECT_EQ(panel->events, std::vector<std::string> { "quit 12" });
    EXPECT_EQ(panel->getBlockSize(), 512);
    EXPECT_EQ(panel->getSampleRate(), 48000.0f);
    ASSERT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.sent[0], panelMessage(rmsg, kPanelPrepared, 12));

    // The mixer has gone: nothing is read or sent, and the handle is dropped.
    fake.checkAnswer = 112;
    fake.incoming = { panelMessage(rmsg, kQuit, 12) };
    panel->idle();
    EXPECT_EQ(fake.incoming.size(), 1u);
    EXPECT_FALSE(panel->isConnected());
    EXPECT_FALSE(panel->sendCode(kPanelReady));
    EXPECT_EQ(fake.sent.size(), 1u);
}

TEST_F(ReWirePanelTest, SendTakesItsSizeFromTheHeaderAndNeedsALiveConnection)
{
    fake.mixerRunning = true;
    ASSERT_TRUE(panel->open());
    EXPECT_FALSE(panel->sendCode(kPanelReady)) << "not connected";
    ASSERT_TRUE(panel->connect("QNDX"));
    EXPECT_TRUE(panel->sendDriverMode(true));
    ASSERT_EQ(fake.sent.size(), 1u);
    ASSERT_EQ(fake.sent[0].size(), 16u);
    uint32_t flag = 0;
    std::memcpy(&flag, fake.sent[0].data() + 12, 4);
    EXPECT_EQ(flag, 1u);
    const uint32_t tooShort[3] = { kMessageSignature, kPanelReady, 8 };
    EXPECT_FALSE(panel->send(tooShort));
    fake.checkAnswer = 112;
    EXPECT_FALSE(panel->sendCode(kPanelReady));
    panel->close();
    EXPECT_EQ(fake.calls.back(), "close");
    EXPECT_EQ(fake.calls[fake.calls.size() - 2], "disconnect");
}
