// The built program as a ReWire device: the test runs the test mixer (its
// socket thread in the test's process) and starts the player as a child
// on the headless backend with a private home.
#include "quendrix_program_support.h"

#include "platform/rewire/rewiretestmixer.h"
#include "platform/rewire/tests/rewire_test_support.h"
#include "platform/sys/tests/childwait.h"
#include "player/app/rewiredevicedesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::rewire;
namespace fs = std::filesystem;

namespace {

std::string rewireProgramText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// SetUp lays out a whole player bundle in a fresh folder, so a test only decides whether a mixer
// runs. One that wants the mixer starts it before spawn(): a player started without one goes on as
// a normal player. finish() then collects the exit status, and TearDown ends a child that a failed
// assertion left running.
class QuendrixRewireProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        place = std::make_unique<ReWireTestPlace>();
        root = place->folder;
        home = root / "home";
        contents = root / "Player.app" / "Contents";
        fs::create_directories(contents / "Linux");
        fs::create_directories(contents / "plugin.vst" / "Contents" / "Linux");
        quendrixtest::placeBinary(quendrixtest::builtProgram(), contents / "Linux" / "quendrix");
        quendrixtest::placeBinary(quendrixtest::moduleFile("quendrix_sine_module.so"),
                                  contents / "plugin.vst" / "Contents" / "Linux" / "plugin.so");
        std::ofstream(contents / "Info") << "Name = Player\nExecutable = quendrix\n";
        ReWireDeviceDesc desc;
        desc.init(place->ipcName.c_str(), "QPRG");
        // The name inside the description is the name the file is saved under; the registry test
        // later expects that file's full path.
        copyReWireText(desc.deviceDLLName, "PlayerReWire.rwdef");
        desc.setOutputs(2, 0, 0, "Sine");
        ASSERT_TRUE(desc.writeFile((contents / "PlayerReWire.rwdef").string()));
    }

    void TearDown() override
    {
        // The guard matters: kill with -1 would signal every process the user may signal. SIGKILL
        // cannot be held or handled, so the wait after it returns. The child goes before the mixer
        // and the folder it uses.
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        mixer.stop();
        place.reset();
    }

    void spawn()
    {
        // A signal mask passes through fork and exec, so a SIGTERM sent early can stay pending in
        // the child instead of ending it before it is ready to quit in order. The test's own mask
        // is put back once the child is started.
        sigset_t held;
        sigset_t previous;
        sigemptyset(&held);
        sigaddset(&held, SIGTERM);
        sigprocmask(SIG_BLOCK, &held, &previous);
        childwait::Launch launch;
        launch.argv = { (contents / "Linux" / "quendrix").string() };
        // Settings, data and cache all land below the test's folder, where the registry test looks
        // for them, and not in the user's home.
        launch.set = { { "HOME", home.string() }, { "XDG_CONFIG_HOME", (home / "config").string() },
                       { "XDG_DATA_HOME", (home / "data").string() }, { "XDG_CACHE_HOME", (home / "cache").string() },
                       { "BRISEL_UI", "headless" } };
        launch.out = "";
        launch.err = (root / "stderr.txt").string();
        child = childwait::spawn(launch);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    }

    // The child's exit status; -1 when it did not end in time.
    int finish()
    {
        int status = 0;
        const bool ended = childwait::waitFor(child, status, "quendrix for the mixer", childwait::kChildLimit,
                                              [&] { return rewireProgramText(root / "stderr.txt"); });
        // Cleared whether or not the child ended in time, so TearDown does not signal or wait for
        // this process id again.
        child = -1;
        return ended ? childwait::exitCode(status) : -1;
    }

    // The largest absolute sample of the channel's first frames; 0 when the channel has no memory,
    // which fails the loudness checks instead of crashing.
    float peak(int32_t c, int32_t frames)
    {
        const float* samples = mixer.memory().channel(c);
        float most = 0;
        for (int32_t i = 0; samples && i < frames; ++i)
            most = std::max(most, std::fabs(samples[i]));
        return most;
    }

    std::unique_ptr<ReWireTestPlace> place;
    fs::path root;
    fs::path home;
    fs::path contents;
    ReWireTestMixer mixer;
    pid_t child = -1;
};

} // namespace

TEST_F(QuendrixRewireProgram, RendersForTheMixerAndQuitsWhenItSaysSo)
{
    ASSERT_TRUE(mixer.start({ "QPRG", place->ipcName + "IPC", 4, 16384, 1024 }));
    spawn();
    ASSERT_TRUE(mixer.waitConnected(60000));
    ASSERT_TRUE(mixer.waitFor(kPanelReady, 60000)) << "the instrument is attached";
    const uint32_t shortInfo[4] = { kMessageSignature, kAudioInfo, 16, 512 };
    ASSERT_TRUE(mixer.sendRaw(shortInfo, 16));
    ASSERT_TRUE(mixer.sendAudioInfo(512, 48000.0f));
    ReWireTestMixer::Message ready;
    ASSERT_TRUE(mixer.waitFor(kPanelPrepared, 60000, 1, &ready));
    EXPECT_EQ(ready.bytes.size(), 12u);

    ReWireNoteRequest a4(512, 69, 100);
    uint32_t served[8] = {};
    ASSERT_TRUE(mixer.request(a4.request, 60000, nullptr, 0, served));
    EXPECT_EQ(served[0], 3u);
    EXPECT_GT(peak(0, 512), 0.05f);
    EXPECT_GT(peak(1, 512), 0.05f);
    // Counted only after a request was served, so an answer to the short message would have shown
    // up here as a second one.
    EXPECT_EQ(mixer.countReceived(kPanelPrepared), 1) << "the 16-byte format went unanswered";

    ASSERT_TRUE(mixer.send(kQuit));
    EXPECT_EQ(finish(), 0);
    EXPECT_TRUE(mixer.waitFor(kPanelKilled, 10000));
    const std::string errors = rewireProgramText(root / "stderr.txt");
    EXPECT_EQ(errors.find("audio"), std::string::npos) << "no audio device was opened: " << errors;
}

TEST_F(QuendrixRewireProgram, WithoutAMixerItRegistersItsDeviceAndPlaysAsUsual)
{
    spawn();
    // The registration happens before the plug-in loads: wait for it, then quit.
    const fs::path registry = home / "data" / "ReWire" / "Devices";
    // Up to 6000 waits of 10 ms, about 60 s; the assertion after the loop tells a timeout from
    // success.
    for (int i = 0; i < 6000 && !fs::exists(registry); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(registry));
    kill(child, SIGTERM);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(rewireProgramText(registry), (contents / "PlayerReWire.rwdef").string() + "\n");
    // Normal mode got as far as the first start and saved it.
    std::string settings;
    // Every file is joined, so the check depends on no file name.
    for (const auto& entry : fs::recursive_directory_iterator(home / "config"))
        if (entry.is_regular_file())
            settings += rewireProgramText(entry.path());
    EXPECT_NE(settings.find("First Start"), std::string::npos);
}

TEST_F(QuendrixRewireProgram, TheSamplerPlaysItsDefaultBankForTheMixer)
{
    // The built bundle's instrument in place of the sine.
    fs::remove_all(contents / "plugin.vst");
    quendrixtest::placeBundle(quendrixtest::binaryDir() + "/Quendrix/Contents/plugin.vst", contents / "plugin.vst");
    // Replaces the description SetUp wrote, before the player starts and reads it.
    ReWireDeviceDesc desc;
    desc.init(place->ipcName.c_str(), "QPRG");
    copyReWireText(desc.deviceDLLName, "PlayerReWire.rwdef");
    desc.setOutputs(1, 0, 0, "Brisel");
    ASSERT_TRUE(desc.writeFile((contents / "PlayerReWire.rwdef").string()));
    ASSERT_TRUE(mixer.start({ "QPRG", place->ipcName + "IPC", 2, 16384, 1024 }));
    spawn();
    ASSERT_TRUE(mixer.waitFor(kPanelReady, 60000));
    ASSERT_TRUE(mixer.sendAudioInfo(512, 44100.0f));
    ASSERT_TRUE(mixer.waitFor(kPanelPrepared, 60000));
    // Middle C at the start of the first request; the bank's tone decays
    // over a second, so some of the next 40 blocks must sound.
    ReWireNoteRequest c4(512, 60, 110);
    ReWireMixerRequest& request = c4.request;
    request.playing = 1;
    float loudest = 0;
    for (int32_t block = 0; block < 40; ++block) {
        // The note goes out with block 0 only; repeated, it would be struck anew in each block and
        // the decay never heard.
        request.events = block == 0 ? &c4.note : nullptr;
        request.eventCount = block == 0 ? 1 : 0;
        // At 120 BPM a beat is 22050 frames and counts 15360 here. Block 1 gives 7864320 / 22050 =
        // 356, block 39 gives 13909. Multiplying first and starting from the block number keeps
        // rounding from adding up, and the largest product, 306708480, fits 32 bits.
        request.songPosition = block * 512 * 15360 / 22050; // 120 BPM at 44.1 kHz
        uint32_t served[8] = {};
        ASSERT_TRUE(mixer.request(request, 60000, nullptr, 0, served)) << block;
        EXPECT_EQ(served[0], 3u) << block;
        // 40 blocks are 20480 frames, about 0.46 s, so the loop ends within the tone's decay; a
        // single quiet block does not fail the test.
        loudest = std::max({ loudest, peak(0, 512), peak(1, 512) });
    }
    EXPECT_GT(loudest, 0.01f);
    ASSERT_TRUE(mixer.send(kQuit));
    EXPECT_EQ(finish(), 0);
}
