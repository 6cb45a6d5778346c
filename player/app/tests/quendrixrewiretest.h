/*
 * A fixture starts the player inside the test process without real audio hardware. SetUp builds a
 * throwaway bundle folder with the sine module as its plug-in and a description file, but starts
 * neither mixer nor application. A test calls startMixer() and start() as its case needs, then
 * feeds the engine its timer messages through pollUntil() and measures the mixer's memory with
 * peak(). Process-wide settings are changed on the way, so TearDown releases the application first
 * and then puts them back.
 */
#pragma once
// The application's start-up over the sine test instrument and a device
// description laid out beside it, with the test mixer (its socket thread in
// this process) when a test starts it.
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/views/upanel.h"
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

// Sum of the milliseconds the engine asked to sleep. The sleeper installed in SetUp only adds to
// it, so waits cost no real time and a test can check their length.
int32_t gRewireAppWaited = 0;

class QuendrixRewireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment comes first because its home folder is the root of the bundle path built
        // below.
        environment = std::make_unique<AppTestEnvironment>();
        place = std::make_unique<ReWireTestPlace>();
        platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
        contents = environment->home + "/Player.app/Contents";
        // copy_file does not create parent folders, so the plug-in's folder has to exist before
        // the copy.
        std::filesystem::create_directories(contents + "/plugin.vst/Contents/Linux");
        std::filesystem::copy_file(std::string(brisel_binary_dir())
                                       + "/deliverables/player/modules/quendrix_sine_module.so",
                                   contents + "/plugin.vst/Contents/Linux/plugin.so");
        platform::bundle::setContentsFolderOverride(contents);
        // TearDown does not delete the manager, so one is made only when none is there yet.
        if (!gCommandManager)
            new GCommandManager;
        // Every test is a first start in normal mode.
        if (FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(QuendrixApplication::kGroup) : nullptr) {
            group->remove(QuendrixApplication::kHybridRewireKey);
            group->remove(QuendrixApplication::kFirstStartKey);
        }
        gRewireAppWaited = 0;
        QuendrixRewireEngine::setSleeper([](int32_t ms) { gRewireAppWaited += ms; });
        // The sine's two stereo pairs as four channels.
        ReWireDeviceDesc desc;
        // The device name and signature match those startMixer() uses; otherwise the engine and
        // the mixer would not be set up for the same device.
        desc.init(place->ipcName.c_str(), "QTST");
        // init() fills this field with the device name, so the file name has to be set after it.
        copyReWireText(desc.deviceDLLName, "PlayerReWire.rwdef");
        desc.setOutputs(2, 0, 0, "Sine");
        ASSERT_TRUE(desc.writeFile(contents + "/PlayerReWire.rwdef"));
    }

    void TearDown() override
    {
        // A test may end without calling start(), which leaves the pointer null.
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
        // The name is the device name plus "IPC", the same form init() derives for deviceIPCName,
        // and the 4 channels are the two stereo pairs of the description.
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
        // Needs start() to have run; a plug-in without an editor window gives an empty title.
        UWindow* window = app->getHost()->getEditorWindow(app->getPlug());
        return window ? window->getWindowTitle() : "";
    }

    // The 20 ms poll, run until the mixer has `count` messages of the code.
    bool pollUntil(uint32_t code, int32_t count = 1)
    {
        QuendrixRewireEngine* engine = QuendrixRewireEngine::getInstance();
        // Without an engine the loop is skipped and the result is false. Otherwise at most 2000
        // timer messages are delivered by hand, each followed by a short wait for the mixer, so a
        // missing message fails the test instead of hanging it.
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
        // The absolute value lets negative peaks count, and a channel without memory gives 0, the
        // same as silence.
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

inline bool rewireTitleEndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending. For "abc" and "bc" the comparison starts at 1 and covers 2 characters.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace
