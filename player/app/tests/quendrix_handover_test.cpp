// A second start hands its files to the running application over the
// socket: the service's thread posts them to the main thread, which opens
// them and sends the answer back.
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/ucontroller.h"
#include "player/app/quendrixapplication.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixhandover.h"
#include "player/app/vstplughost.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/image.h"
#include "platform/launch/secondstart.h"
#include "platform/vst2/testplugin/vst2sine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

class QuendrixHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        runtime = environment->home + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
        const std::string contents = environment->home + "/Player.app/Contents";
        std::filesystem::create_directories(contents + "/plugin.vst/Contents/Linux");
        std::filesystem::copy_file(std::string(brisel_binary_dir()) + "/deliverables/player/modules/quendrix_sine_module.so",
                                   contents + "/plugin.vst/Contents/Linux/plugin.so");
        platform::bundle::setContentsFolderOverride(contents);
        if (!gCommandManager)
            new GCommandManager;
        QuendrixApplication::setSetupDialogOpener([](QuendrixApplication*) {});
        {
            VstPlugHost host;
            VstPlug* plug = host.loadPluginEntry("Sine", &vst2SineMain);
            ASSERT_NE(plug, nullptr);
            std::strcpy(vst2SineState(plug->getEffect())->programNames[1], "Handed Over");
            bank = environment->home + "/handed.fxb";
            ASSERT_EQ(plug->saveBankTo(bank), 1);
            host.closePlugin(plug);
        }
        app = new QuendrixApplication("Test Standalone");
        gController->setMenuBar(app->createMenuBar());
        app->startup();
        ASSERT_NE(app->getPlug(), nullptr);
        // The sine is not made to take a bank while it renders: what is tested
        // here is the way from the socket's thread to the main thread.
        stopPlayerAudio();
    }

    void TearDown() override
    {
        if (app)
            app->release();
        QuendrixApplication::setSetupDialogOpener(nullptr);
        platform::bundle::setContentsFolderOverride("");
        platform::audio::System::instance().setDevices({});
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        environment.reset();
    }

    // The second start on a thread of its own while this, the main thread,
    // delivers what it posts.
    bool handOver(const std::vector<std::string>& documents, std::string& answer, std::string& failure)
    {
        std::atomic<bool> done { false };
        bool handed = false;
        std::thread second([&] {
            platform::launch::SecondStart start("quendrix-test");
            if (start.claim() == platform::launch::SecondStart::Role::Second)
                handed = start.hand(documents, answer, failure);
            else
                failure = "no first instance";
            done.store(true);
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done.load() && std::chrono::steady_clock::now() < until) {
            FMessenger::getMain()->deliverPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        second.join();
        return handed;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    std::string runtime;
    std::string oldRuntime;
    bool hadRuntime = false;
    std::string bank;
    QuendrixApplication* app = nullptr;
};

} // namespace

TEST_F(QuendrixHandOverTest, ASecondStartsFilesAreOpenedByTheRunningPlayerAndAnswered)
{
    platform::launch::SecondStart first("quendrix-test");
    ASSERT_EQ(first.claim(), platform::launch::SecondStart::Role::First);
    {
        QuendrixHandOverService service(first, app, 20000);
        std::string answer, failure;
        ASSERT_TRUE(handOver({ bank }, answer, failure)) << failure;
        EXPECT_EQ(answer, "");
        EXPECT_STREQ(vst2SineState(app->getPlug()->getEffect())->programNames[1], "Handed Over");

        const std::string gone = environment->home + "/gone.fxb";
        ASSERT_TRUE(handOver({ gone }, answer, failure)) << failure;
        EXPECT_EQ(answer, "quendrix: " + gone + ": No such file or directory\n");
    }
    // Stopped with the service: the next start is a first again.
    platform::launch::SecondStart next("quendrix-test");
    EXPECT_EQ(next.claim(), platform::launch::SecondStart::Role::First);
}

// A main thread that does not come to the request in time (a modal alert,
// a long load) makes the second start hear that the player is busy, and
// when it comes to it later it leaves the files unopened.
TEST_F(QuendrixHandOverTest, APlayerThatDoesNotComeToTheFilesInTimeIsBusyAndLeavesThemUnopened)
{
    platform::launch::SecondStart::Timing timing;
    timing.takeMs = 600;
    platform::launch::SecondStart first("quendrix-test", timing);
    ASSERT_EQ(first.claim(), platform::launch::SecondStart::Role::First);
    QuendrixHandOverService service(first, app, 20000);
    bool handed = true;
    bool busy = false;
    std::string answer, failure;
    std::thread second([&] {
        platform::launch::SecondStart start("quendrix-test", timing);
        handed = start.claim() == platform::launch::SecondStart::Role::Second && start.hand({ bank }, answer, failure);
        busy = start.isBusy();
    });
    second.join();
    EXPECT_FALSE(handed);
    EXPECT_TRUE(busy) << failure;
    ASSERT_TRUE(FMessenger::getMain()->hasPosted(app));
    FMessenger::getMain()->deliverPosted();
    EXPECT_STRNE(vst2SineState(app->getPlug()->getEffect())->programNames[1], "Handed Over");

    // One that comes to them in time opens them, however long that takes.
    ASSERT_TRUE(handOver({ bank }, answer, failure)) << failure;
    EXPECT_STREQ(vst2SineState(app->getPlug()->getEffect())->programNames[1], "Handed Over");
}

// The service goes while the main thread never got to the request: the
// socket's thread does not wait for it, and the second start hears nothing.
TEST_F(QuendrixHandOverTest, StoppingTheServiceDoesNotWaitForAMainThreadThatNeverAnswers)
{
    platform::launch::SecondStart first("quendrix-test");
    ASSERT_EQ(first.claim(), platform::launch::SecondStart::Role::First);
    auto service = std::make_unique<QuendrixHandOverService>(first, app, 60000);
    std::atomic<bool> done { false };
    bool handed = true;
    std::string answer, failure;
    std::thread second([&] {
        platform::launch::SecondStart start("quendrix-test");
        handed = start.claim() == platform::launch::SecondStart::Role::Second && start.hand({ bank }, answer, failure);
        done.store(true);
    });
    // The request is posted, never delivered.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FMessenger::getMain()->hasPosted(app) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(FMessenger::getMain()->hasPosted(app));
    const auto started = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    second.join();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(handed);
    FMessenger::getMain()->cancelPosted(app);
}
