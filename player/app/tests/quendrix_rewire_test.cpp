// The application's start-up with a mixer running (the test mixer, its
// socket thread in this process) and without one, over the sine test
// instrument and a device description the test lays out beside it.
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/image.h"
#include "platform/rewire/rewirepanellib.h"
#include "platform/rewire/rewiretestmixer.h"
#include "platform/rewire/tests/rewire_test_support.h"
#include "player/app/pmidievent.h"
#include "player/app/quendrixapplication.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixmidi.h"
#include "player/app/quendrixrewireengine.h"
#include "player/app/rewiredevicedesc.h"
#include "player/app/vstplugeditorwind.h"
#include "player/app/vstplughost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace platform::rewire;

namespace {

int32_t gRewireAppWaited = 0;

class QuendrixRewireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        place = std::make_unique<ReWireTestPlace>();
        platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
        contents = environment->home + "/Player.app/Contents";
        std::filesystem::create_directories(contents + "/plugin.vst/Contents/Linux");
        std::filesystem::copy_file(std::string(brisel_binary_dir())
                                       + "/deliverables/player/modules/quendrix_sine_module.so",
                                   contents + "/plugin.vst/Contents/Linux/plugin.so");
        platform::bundle::setContentsFolderOverride(contents);
        if (!gCommandManager)
            new GCommandManager;
        if (FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(QuendrixApplication::kGroup) : nullptr)
            group->remove(QuendrixApplication::kHybridRewireKey);
        gRewireAppWaited = 0;
        QuendrixRewireEngine::setSleeper([](int32_t ms) { gRewireAppWaited += ms; });
        // The sine's two stereo pairs as four channels.
        ReWireDeviceDesc desc;
        desc.init(place->ipcName.c_str(), "QTST");
        copyReWireText(desc.deviceDLLName, "PlayerReWire.rwdef");
        desc.setOutputs(2, 0, 0, "Sine");
        ASSERT_TRUE(desc.writeFile(contents + "/PlayerReWire.rwdef"));
    }

    void TearDown() override
    {
        if (app)
            app->release();
        app = nullptr;
        mixer.stop();
        QuendrixRewireEngine::setSleeper(nullptr);
        getReWireDeviceDesc().init();
        if (FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(QuendrixApplication::kGroup) : nullptr)
            group->remove(QuendrixApplication::kHybridRewireKey);
        platform::bundle::setContentsFolderOverride("");
        platform::audio::System::instance().setDevices({});
        place.reset();
        environment.reset();
    }

    bool startMixer()
    {
        return mixer.start({ "QTST", place->ipcName + "IPC", 4, 16384, 1024 });
    }

    void start()
    {
        app = new QuendrixApplication("Test Standalone");
        gController->setMenuBar(app->createMenuBar());
        app->startup();
    }

    std::string title() const
    {
        UWindow* window = app->getHost()->getEditorWindow(app->getPlug());
        return window ? window->getWindowTitle() : "";
    }

    // The 20 ms poll, run until the mixer has `count` messages of the code.
    bool pollUntil(uint32_t code, int32_t count = 1)
    {
        QuendrixRewireEngine* engine = QuendrixRewireEngine::getInstance();
        for (int32_t i = 0; engine && i < 2000; ++i) {
            FMessage timer("Timer");
            engine->receiveMessage(&timer);
            if (mixer.waitFor(code, 5, count))
                return true;
        }
        return false;
    }

    // The loudest sample of channel c after a request.
    float peak(int32_t c, int32_t frames)
    {
        const float* samples = mixer.memory().channel(c);
        float most = 0;
        for (int32_t i = 0; samples && i < frames; ++i)
            most = std::max(most, std::fabs(samples[i]));
        return most;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    std::unique_ptr<ReWireTestPlace> place;
    ReWireTestMixer mixer;
    std::string contents;
    QuendrixApplication* app = nullptr;
};

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(QuendrixRewireTest, WithAMixerThePlayerRendersForItInsteadOfOpeningAudio)
{
    ASSERT_TRUE(startMixer());
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_TRUE(app->isRewireMode());
    EXPECT_FALSE(app->isAudioStarted());
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr) << "no audio driver";
    EXPECT_EQ(app->getMidi(), nullptr) << "the mixer brings the MIDI";
    EXPECT_TRUE(endsWith(title(), " (ReWire Slave Mode)")) << title();
    EXPECT_FALSE(gController->isQuitting());
    int32_t firstStart = 0;
    EXPECT_FALSE(gDefaultPool->getInt(QuendrixApplication::kGroup, QuendrixApplication::kFirstStartKey, firstStart))
        << "no first-start dialog";
    EXPECT_EQ(VstPlugHost::masterCallback(app->getPlug()->getEffect(), audioMasterCanDo, 0, 0,
                                          const_cast<char*>("KorvelundRewireSlaveMode"), 0),
              1);
    EXPECT_TRUE(mixer.waitFor(kPanelReady, 10000));

    // A 16-byte format is ignored; the 20-byte one is answered with 'pRdy'.
    const uint32_t shortInfo[4] = { kMessageSignature, kAudioInfo, 16, 512 };
    ASSERT_TRUE(mixer.sendRaw(shortInfo, 16));
    ASSERT_TRUE(mixer.sendAudioInfo(512, 48000.0f));
    ReWireTestMixer::Message ready;
    ASSERT_TRUE(pollUntil(kPanelPrepared));
    ASSERT_TRUE(mixer.waitFor(kPanelPrepared, 10, 1, &ready));
    EXPECT_EQ(ready.bytes.size(), 12u);
    EXPECT_EQ(ready.size, 12u);
    EXPECT_EQ(mixer.countReceived(kPanelPrepared), 1);
    EXPECT_EQ(app->getPlug()->getEffect()->numOutputs, 4);

    // Channels 0 and 1 with a note: sound in both, only they are served.
    ReWireMixerEvent note;
    note.record.status = 0x90;
    note.record.data1 = 69;
    note.record.data2 = 100;
    ReWireMixerRequest request;
    request.request(0);
    request.request(1);
    request.frameCount = 512;
    request.events = &note;
    request.eventCount = 1;
    uint32_t served[8] = {};
    ASSERT_TRUE(mixer.request(request, 10000, nullptr, 0, served));
    EXPECT_EQ(served[0], 3u);
    EXPECT_GT(peak(0, 512), 0.05f);
    EXPECT_GT(peak(1, 512), 0.05f);
    EXPECT_DOUBLE_EQ(app->getHost()->getTimeInfo().sampleRate, 48000.0);

    // The mixer's 'quit' ends the player.
    ASSERT_TRUE(mixer.send(kQuit));
    for (int32_t i = 0; i < 2000 && !gController->isQuitting(); ++i) {
        FMessage timer("Timer");
        QuendrixRewireEngine::getInstance()->receiveMessage(&timer);
        usleep(1000);
    }
    EXPECT_TRUE(gController->isQuitting());
    // At quit the device is told, and given its second.
    app->release();
    app = nullptr;
    EXPECT_TRUE(mixer.waitFor(kPanelKilled, 10000));
    EXPECT_EQ(gRewireAppWaited, 1000);
    EXPECT_EQ(QuendrixRewireEngine::getInstance(), nullptr);
}

TEST_F(QuendrixRewireTest, HybridModeAddsThePlayersOwnMidiInput)
{
    ASSERT_TRUE(startMixer());
    gDefaultPool->setInt(QuendrixApplication::kGroup, QuendrixApplication::kHybridRewireKey, 1);
    start();
    ASSERT_TRUE(app->isRewireMode());
    EXPECT_TRUE(endsWith(title(), " (Hybrid ReWire Slave Mode)")) << title();
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr);
    ASSERT_NE(app->getMidi(), nullptr);
    ASSERT_TRUE(mixer.sendAudioInfo(256, 44100.0f));
    ASSERT_TRUE(pollUntil(kPanelPrepared));

    ReWireMixerRequest request;
    request.request(0);
    request.frameCount = 256;
    ASSERT_TRUE(mixer.request(request, 10000));
    EXPECT_EQ(peak(0, 256), 0.0f) << "no note yet";
    auto* note = new PMidiEvent(0x90, 69, 100);
    app->getMidi()->onMidiEvent(0, note);
    note->decRef();
    uint32_t served[8] = {};
    ASSERT_TRUE(mixer.request(request, 10000, nullptr, 0, served));
    EXPECT_EQ(served[0], 1u);
    EXPECT_GT(peak(0, 256), 0.05f) << "the player's own note, with no mixer events";
}

TEST_F(QuendrixRewireTest, WithoutAMixerTheDeviceIsRegisteredAndAudioStarts)
{
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_FALSE(app->isRewireMode());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_NE(QuendrixAudio::getInstance(), nullptr);
    EXPECT_EQ(title().find("ReWire"), std::string::npos) << title();
    EXPECT_EQ(QuendrixRewireEngine::getInstance(), nullptr) << "deleted in normal mode";
    EXPECT_EQ(gRewireAppWaited, 0) << "nobody to say goodbye to";
    std::ifstream list(rewireRegistryPath());
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, contents + "/PlayerReWire.rwdef");
}

TEST_F(QuendrixRewireTest, ASocketLeftByACrashedMixerLeavesNormalMode)
{
    const std::string path = rewireSocketPath();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
    start();
    EXPECT_FALSE(app->isRewireMode());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_EQ(title().find("ReWire"), std::string::npos);
}

TEST_F(QuendrixRewireTest, WithoutADescriptionAMixerDoesNotMakeADevice)
{
    std::filesystem::remove(contents + "/PlayerReWire.rwdef");
    ASSERT_TRUE(startMixer());
    start();
    EXPECT_FALSE(app->isRewireMode());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_FALSE(mixer.isConnected());
}
