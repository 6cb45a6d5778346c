/*
 * Runs the player's audio over scripted devices with a sine test instrument and checks what
 * reaches the device, the settings and the error text. A test adds devices, installs the list,
 * writes any stored settings and then starts, because the start takes driver and routes from them.
 * After that it drives the device by hand with cycle() and compares lastOutput() with the
 * instrument's own buffers, while Idle messages let the audio object follow up driver events.
 * Audio object, driver setup and settings pool are globals, so the fixture clears its settings
 * groups before and after each test.
 */
#include "asiotesthost.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixsetup.h"
#include "player/app/vstplugrouting.h"
#include "platform/sys/fpmode.h"
#include "quendrixtestplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using platform::audio::ScriptedDevice;

namespace {

// Routes are stored under the driver's name, one PortN entry for instrument output N, so a test
// that wants stored routes has to call its device "Quad".
constexpr const char* kAudioTestGroup = "VstPlugRouting\\plugin.vst\\Quad";

ScriptedDevice::Script audioScript(const char* name, uint32_t outputs)
{
    ScriptedDevice::Script s;
    s.name = name;
    s.outputs = outputs;
    return s;
}

// What the null device's line says may go into the setting.
constexpr const char* kNullDeviceValues = " to \"JACK\" for a JACK server, \"ALSA Default\", or an ALSA device as "
                                          "\"CARD: DEVICE\", the names aplay -l gives in brackets)\n";

class QuendrixAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(gDefaultPool, nullptr);
        ASSERT_NE(sine.plug, nullptr);
        gDefaultPool->removeDefaults(kAudioTestGroup, 0);
        gDefaultPool->removeDefaults(QuendrixAudio::kGroup, 0);
    }
    void TearDown() override
    {
        // The stop comes before the cleaning because it stores the driver in use; the other way
        // round that entry would be left for the next test.
        stopPlayerAudio();
        gDefaultPool->removeDefaults(kAudioTestGroup, 0);
        gDefaultPool->removeDefaults(QuendrixAudio::kGroup, 0);
    }
    // Returns what the start wrote to err. Whether it started and its alert go to the members,
    // where each call overwrites the result of the one before.
    std::string startCapturingErr(bool windowed = true)
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* err = open_memstream(&text, &size);
        QuendrixAudioStart start = startPlayerAudio(sine.plug, err, windowed);
        // A memory stream guarantees text and size only once it is flushed or closed, so the close
        // must come before the read. The buffer is the caller's to free, after the copy into out.
        fclose(err);
        started = start.started;
        alert = start.alert;
        std::string out = text ? text : "";
        free(text);
        return out;
    }

    QuendrixTestPlug sine;
    AsioTestDevices devices;
    bool started = false;
    std::string alert;
};

} // namespace

TEST_F(QuendrixAudioTest, BothStereoPairsGoToTheFirstTwoOutputsAndAreSummed)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    QuendrixTestNote note;
    // At this level outputs 2 and 3 carry the same signal as 0 and 1, so the default routes 0, 1,
    // 0, 1 give each of the two channels double one output.
    sine.setSecondPairLevel(1.0f);
    EXPECT_EQ(startCapturingErr(), "") << "a scripted device is not the null device";
    ASSERT_TRUE(started);
    QuendrixAudio* audio = QuendrixAudio::getInstance();
    ASSERT_NE(audio, nullptr);
    VstPlugRouting* routing = audio->getRouting();
    ASSERT_EQ(routing->getCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(routing->getRoute(i), i % 2) << i;
    EXPECT_GT(note.clears.load(), 0) << "the note table is cleared at the start";
    EXPECT_FALSE(sine.plug->isSuspended());
    EXPECT_EQ(sine.state->blockSize, 256);
    ASSERT_TRUE(device->cycle());
    ASSERT_TRUE(device->cycle());
    // A frame is four floats, one per device output, so channel c of frame i is at i * 4 + c. The
    // instrument's buffers still hold the block just played and can be compared with it.
    const float* out = device->lastOutput();
    float* const* plugOut = audio->getOutputBuffers();
    float peak = 0;
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_FLOAT_EQ(out[i * 4], 2 * plugOut[0][i]) << i;
        EXPECT_FLOAT_EQ(out[i * 4 + 1], 2 * plugOut[1][i]) << i;
        EXPECT_EQ(out[i * 4 + 2], 0.0f) << "outputs 2 and 3 are not active";
        peak = std::max(peak, std::fabs(out[i * 4]));
    }
    // Also rules out that the comparisons above passed on silence.
    EXPECT_GT(peak, 0.9f) << "the note sounds at twice its level";
    EXPECT_FALSE(AsioSetup::getInstance()->isOutputActive(2));
}

namespace {

// What the instrument writes in the routing test below, output by output.
float gRoutedBlocks[4][256];

// Takes the place of the instrument's replacing process call and overwrites all four outputs. A
// row holds 256 samples, so frames must not be larger.
void routedBlocksProcess(AEffect*, float**, float** outputs, int32_t frames)
{
    for (int32_t o = 0; o < 4; ++o)
        std::memcpy(outputs[o], gRoutedBlocks[o], sizeof(float) * size_t(frames));
}

// Comparing with == would take -0 for +0. Their bits differ, 0x80000000 against 0, and that sign
// is what the routing tests look for.
uint32_t routedBits(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The channel each of the four outputs goes to, and per block which outputs
// hold only +0; the other outputs cycle through the rows below.
struct RoutedCase
{
    int32_t routes[4];
    bool zero[4];
};

// Each channel's bits are those of the plain sums of its outputs in output
// order, with blocks of +0 and -0 among them: a block of +0 changes only -0
// (and, flushed, what underflows) to +0.
// Without a restart the routes change as the preferences change a route to
// an active channel, while the audio runs.
void expectPlainSumsOfRoutedBlocks(ScriptedDevice* device, VstPlugRouting* routing, const RoutedCase& c,
                                   bool restart = true)
{
    // Frame i takes row i % 4, and column o is output o. With outputs 0, 1 and 2 on one channel
    // and output 2 zeroed, the second row gives -2.0e-38 + 1.5e-38 = -0.5e-38, too small for a
    // normal float and flushed to -0; adding the +0 of output 2 then gives +0. A player that
    // simply left out the zero block would end at -0 and fail.
    static const float kRows[][4] = {
        { -0.0f, -0.0f, -0.0f, -0.0f },          // -0 + +0 is +0
        { -2.0e-38f, 1.5e-38f, 1.5e-38f, -0.0f }, // underflows to -0 after the +0
        { 0.25f, 0.5f, 0.5f, -0.75f },
        { -0.0f, 0.0f, 0.0f, 1.0f },
    };
    for (int32_t o = 0; o < 4; ++o)
        routing->setRoute(o, c.routes[o]);
    // Without this call the routes set above have to reach the next buffer by themselves, so such
    // a case must keep to channels that are already active.
    if (restart)
        QuendrixAudio::getInstance()->applyRouting();
    for (int32_t o = 0; o < 4; ++o)
        for (int32_t i = 0; i < 256; ++i)
            gRoutedBlocks[o][i] = c.zero[o] ? 0.0f : kRows[i % 4][o];
    // A failed ASSERT leaves this helper but not the test, so the caller's loop still goes on to
    // its next case.
    ASSERT_TRUE(device->cycle());
    const float* out = device->lastOutput();
    // The expected sums must underflow as the player's do. Without flushing, -0.5e-38 would stay a
    // denormal number and the second row would not match.
    platform::sys::FlushToZeroGuard flush;
    for (int32_t channel = 0; channel < 2; ++channel) {
        for (int32_t i = 0; i < 256; ++i) {
            bool first = true;
            // volatile makes each addition happen at run time, under the flush mode and in output
            // order, so the compiler cannot work it out beforehand.
            volatile float sum = 0.0f;
            for (int32_t o = 0; o < 4; ++o) {
                if (c.routes[o] != channel)
                    continue;
                // The first output is copied and not added to 0.0f: 0.0f + -0.0f is +0, which
                // would lose the sign of a lone -0.
                sum = first ? gRoutedBlocks[o][i] : sum + gRoutedBlocks[o][i];
                first = false;
            }
            ASSERT_EQ(routedBits(out[i * 4 + channel]), routedBits(sum))
                << "routes " << c.routes[0] << c.routes[1] << c.routes[2] << c.routes[3] << " +0 " << int(c.zero[0])
                << int(c.zero[1]) << int(c.zero[2]) << int(c.zero[3]) << " channel " << channel << " frame " << i;
        }
    }
}

// Outputs 0, 1 and 2 summed into channel 0 with output 3 alone on channel 1,
// and the default pairs (0, 1, 0, 1), whose later outputs 2 and 3 feed two
// channels: later outputs all +0, some of them, or none.
const RoutedCase kRoutedCases[] = {
    { { 0, 0, 0, 1 }, { false, true, true, false } },
    { { 0, 0, 0, 1 }, { false, true, false, false } },
    { { 0, 0, 0, 1 }, { false, false, true, false } },
    { { 0, 1, 0, 1 }, { false, false, true, true } },
    { { 0, 1, 0, 1 }, { false, false, false, true } },
    { { 0, 1, 0, 1 }, { false, false, true, false } },
    { { 0, 1, 0, 1 }, { false, false, false, false } },
    { { 0, 1, 0, 1 }, { true, true, true, true } },
};

} // namespace

// The cases above, the instrument's outputs as they are.
TEST_F(QuendrixAudioTest, BlocksOfZeroAreSummedAsThePlainSumsWouldHaveTheirBits)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    QuendrixTestNote note;
    startCapturingErr();
    ASSERT_TRUE(started);
    VstPlugRouting* routing = QuendrixAudio::getInstance()->getRouting();
    sine.plug->getEffect()->processReplacing = &routedBlocksProcess;
    for (const RoutedCase& c : kRoutedCases)
        expectPlainSumsOfRoutedBlocks(device, routing, c);
}

// With an instrument that flags its silent outputs, the player adds what
// the flags say sounds (and nothing else), to the same bits.
TEST_F(QuendrixAudioTest, AnInstrumentsSilenceFlagsRouteToTheSameBitsWithoutATest)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    QuendrixTestNote note;
    // Set up before the start, because the player asks the instrument for this arrangement while
    // it starts.
    QuendrixKeptFlags kept(sine.plug->getEffect(), &routedBlocksProcess);
    startCapturingErr();
    ASSERT_TRUE(started);
    EXPECT_EQ(kept.requests, 1);
    ASSERT_EQ(kept.count, 4);
    VstPlugRouting* routing = QuendrixAudio::getInstance()->getRouting();
    for (const RoutedCase& c : kRoutedCases)
        expectPlainSumsOfRoutedBlocks(device, routing, c);
    EXPECT_EQ(kept.unsetAtCall, 0) << "every buffer starts with every flag set";

    // A flag left set is believed: output 2's block is not added.
    kept.unflagged = 2;
    // The routes are still 0, 1, 0, 1 from the last case, so channel 0 would be 0.5 + 0.25 = 0.75
    // if output 2 were added. The 0.5 read at frame 10 shows that the flag alone decided.
    for (int32_t i = 0; i < 256; ++i) {
        gRoutedBlocks[0][i] = 0.5f;
        gRoutedBlocks[2][i] = 0.25f;
    }
    ASSERT_TRUE(device->cycle());
    EXPECT_EQ(device->lastOutput()[4 * 10], 0.5f);

    stopPlayerAudio();
    EXPECT_EQ(kept.count, 0) << "the buffers' end ends the arrangement";
    // One request at the start and one at the stop; the restarts between them, one per case, asked
    // for no new arrangement.
    EXPECT_EQ(kept.requests, 2);
}

// A route changed while the audio runs takes effect at the next buffer.
TEST_F(QuendrixAudioTest, ARouteChangedWhileTheAudioRunsRoutesTheNextBuffer)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    QuendrixTestNote note;
    startCapturingErr();
    ASSERT_TRUE(started);
    VstPlugRouting* routing = QuendrixAudio::getInstance()->getRouting();
    sine.plug->getEffect()->processReplacing = &routedBlocksProcess;
    // This case restarts the audio and leaves channels 0 and 1 active, and the live cases move
    // outputs between those two. In the last of them channel 0 gets outputs 1 and 3, and channel 1
    // gets 0 and 2.
    expectPlainSumsOfRoutedBlocks(device, routing, { { 0, 1, 0, 1 }, { false, false, true, false } });
    const RoutedCase live[] = {
        { { 0, 1, 0, 0 }, { false, false, true, false } },
        { { 1, 1, 0, 0 }, { false, false, false, false } },
        { { 1, 0, 1, 0 }, { false, true, false, true } },
    };
    for (const RoutedCase& c : live)
        expectPlainSumsOfRoutedBlocks(device, routing, c, false);
}

// The driver has outputs 0 to 3, so Port0 = 7 becomes the default 0, Port2 = 3 is kept, and Port1,
// which is not stored, takes its default 1. The routes in use are written back, so after the stop
// the 7 has been replaced by 0.
TEST_F(QuendrixAudioTest, AStoredEntryPastTheDriversOutputsFallsBackAndChangesPersist)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    gDefaultPool->setInt(kAudioTestGroup, "Port0", 7);
    gDefaultPool->setInt(kAudioTestGroup, "Port2", 3);
    gDefaultPool->setString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey, "Quad");
    QuendrixTestNote note;
    sine.setSecondPairLevel(1.0f);
    startCapturingErr();
    ASSERT_TRUE(started);
    QuendrixAudio* audio = QuendrixAudio::getInstance();
    VstPlugRouting* routing = audio->getRouting();
    EXPECT_EQ(routing->getRoute(0), 0) << "7 on a 4-output driver";
    EXPECT_EQ(routing->getRoute(1), 1);
    EXPECT_EQ(routing->getRoute(2), 3);
    EXPECT_TRUE(AsioSetup::getInstance()->isOutputActive(2)) << "a pair is active when one of it is routed";
    EXPECT_TRUE(AsioSetup::getInstance()->isOutputActive(3));
    device->cycle();
    device->cycle();
    const float* out = device->lastOutput();
    float* const* plugOut = audio->getOutputBuffers();
    // Frame 10 stands for the block: output 2 has moved to channel 3, so channel 0 is no longer a
    // sum of two outputs.
    EXPECT_FLOAT_EQ(out[4 * 10 + 3], plugOut[2][10]);
    EXPECT_FLOAT_EQ(out[4 * 10 + 0], plugOut[0][10]) << "output 0 alone now";

    routing->setRoute(3, 2);
    audio->applyRouting();
    stopPlayerAudio();
    int32_t value = -1;
    EXPECT_TRUE(gDefaultPool->getInt(kAudioTestGroup, "Port3", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(gDefaultPool->getInt(kAudioTestGroup, "Port0", value));
    EXPECT_EQ(value, 0);
    EXPECT_STREQ(gDefaultPool->getString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey), "Quad");
}

// For an instrument without effFlagsCanReplacing a VST 2 host calls the older process entry, which
// adds to the buffers instead of overwriting them. Each cycle begins with 100.0 in every sample,
// so one that was not zeroed before the call would end near 100 and not within 0.5. Three cycles
// show that the zeroing is done per call, not once at the start.
TEST_F(QuendrixAudioTest, APlugInThatCannotReplaceGetsZeroedOutputsBeforeEachCall)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    QuendrixTestNote note;
    sine.plug->getEffect()->flags &= ~effFlagsCanReplacing;
    startCapturingErr();
    ASSERT_TRUE(started);
    float* const* plugOut = QuendrixAudio::getInstance()->getOutputBuffers();
    for (int32_t cycle = 0; cycle < 3; ++cycle) {
        for (int32_t o = 0; o < 4; ++o)
            for (int32_t i = 0; i < 256; ++i)
                plugOut[o][i] = 100.0f;
        device->cycle();
        for (int32_t o = 0; o < 4; ++o)
            for (int32_t i = 0; i < 256; ++i)
                ASSERT_LE(std::fabs(plugOut[o][i]), 0.5f) << cycle << " " << o << " " << i;
    }
}

TEST_F(QuendrixAudioTest, WithoutASoundCardThePlayerSaysItPlaysToTheNullDevice)
{
    devices.add(audioScript("Null Audio Device", 2));
    devices.install();
    std::string err = startCapturingErr();
    ASSERT_TRUE(started);
    // rfind with position 0 can match at the beginning alone, so a result of 0 means "starts
    // with".
    EXPECT_EQ(err.rfind(std::string(QuendrixAudioStart::kNullDeviceLine) + " (choose another in the Preferences dialog", 0), 0u)
        << err;
    FMessage idle("Idle");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QuendrixAudio::getInstance()->receiveMessage(&idle), 1);
    FMessage other("Other");
    EXPECT_EQ(QuendrixAudio::getInstance()->receiveMessage(&other), 0);
    // The stop takes down the audio object and the driver setup and suspends the instrument, so
    // pointers got from getInstance() end here.
    stopPlayerAudio();
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr);
    EXPECT_EQ(AsioSetup::getInstance(), nullptr);
    EXPECT_TRUE(sine.plug->isSuspended());
}

// The null device taken because nothing else is there is said and not
// stored, so that the next start looks for a real device again; chosen (by
// the stored name or in the dialog) it is said and kept.
TEST_F(QuendrixAudioTest, TheNullDeviceIsAlwaysSaidAndStoredOnlyWhenChosen)
{
    // Stops before the path of the settings file, which is not compared; the check goes on at
    // "Defaults.xml".
    const std::string how = " (choose another in the Preferences dialog, or with no player running set \"ASIO Driver\" of "
                            "the group \"QuendrixAudio\" in ";
    const struct
    {
        const char* what;
        const char* stored; // before the start; null: none
        std::vector<const char*> drivers;
        bool chosenInDialog;
        std::string opening; // of the line; empty: no line
        const char* storedAfter;
    } cases[] = {
        { "first start, nothing else", nullptr, { "Null Audio Device" }, false, QuendrixAudioStart::kNullDeviceLine,
          nullptr },
        { "the stored device is gone", "JACK", { "Null Audio Device" }, false,
          "quendrix: the audio device \"JACK\" that the settings name was not found; playing to \"Null Audio "
          "Device\" until a start finds one",
          "JACK" },
        { "a stored card that is not there", "Bogus Card", { "Null Audio Device" }, false,
          "quendrix: the audio device \"Bogus Card\" that the settings name was not found; playing to \"Null Audio "
          "Device\" until a start finds one",
          "Bogus Card" },
        { "stored as chosen", "Null Audio Device", { "Quad", "Null Audio Device" }, false,
          QuendrixAudioStart::kNullDeviceChosenLine, "Null Audio Device" },
        { "chosen in the dialog", nullptr, { "Null Audio Device" }, true, QuendrixAudioStart::kNullDeviceLine,
          "Null Audio Device" },
        { "a real device", nullptr, { "Quad", "Null Audio Device" }, false, "", "Quad" },
    };
    // Each row is a whole start and stop with its own device list and settings, so the rows do not
    // depend on their order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devices.devices.clear();
        for (const char* name : c.drivers)
            devices.add(audioScript(name, 2));
        devices.install();
        gDefaultPool->removeDefaults(QuendrixAudio::kGroup, 0);
        if (c.stored)
            gDefaultPool->setString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey, c.stored);
        const std::string err = startCapturingErr();
        ASSERT_TRUE(started);
        if (!c.opening.empty()) {
            EXPECT_EQ(err.rfind(c.opening + how, 0), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find(std::string("Defaults.xml") + kNullDeviceValues), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        // The null device is the one entry of this row's list, so index 0 picks it. It is playing
        // already, but the pick makes it a choice that gets stored; the first row, the same start
        // without a pick, stores nothing.
        if (c.chosenInDialog) {
            ASSERT_NE(getQuendrixSetupAudio(), nullptr);
            EXPECT_TRUE(getQuendrixSetupAudio()->selectDriver(0));
        }
        stopPlayerAudio();
        const char* after = gDefaultPool->getString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey);
        if (c.storedAfter) {
            EXPECT_STREQ(after, c.storedAfter);
        } else {
            EXPECT_TRUE(!after || !*after) << after;
        }
    }
}

// A player without a window has no Preferences dialog: its line names only
// the setting, and the values it takes.
TEST_F(QuendrixAudioTest, WithoutAWindowTheNullDeviceLineNamesTheSettingAndWhatGoesInIt)
{
    devices.add(audioScript("Null Audio Device", 2));
    devices.install();
    const std::string err = startCapturingErr(false);
    ASSERT_TRUE(started);
    const std::string opening = std::string(QuendrixAudioStart::kNullDeviceLine)
        + " (with no player running set \"ASIO Driver\" of the group \"QuendrixAudio\" in ";
    EXPECT_EQ(err.rfind(opening, 0), 0u) << err;
    const std::string tail = std::string("Defaults.xml") + kNullDeviceValues;
    // The sizes are unsigned: for a line shorter than tail the subtraction below would wrap and
    // substr would throw, so the test has to end here first.
    ASSERT_GE(err.size(), tail.size());
    EXPECT_EQ(err.substr(err.size() - tail.size()), tail) << err;
    EXPECT_EQ(err.find("Preferences"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// In the first half the list's one driver is dead: the start fails with the alert, writes nothing
// to err and leaves neither object behind, so the second half can start again without a stop.
// There the stored "Gone" is not in the list and its first driver is opened.
TEST_F(QuendrixAudioTest, AStoredDriverThatIsGoneGivesTheFirstAndADeadListGivesTheAlert)
{
    ScriptedDevice::Script dead = audioScript("Dead", 2);
    dead.alive = false;
    devices.add(dead);
    devices.install();
    EXPECT_EQ(startCapturingErr(), "");
    EXPECT_FALSE(started);
    EXPECT_EQ(alert, "Audio Engine could not be started !");
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr);
    EXPECT_EQ(AsioSetup::getInstance(), nullptr);

    devices.devices.clear();
    devices.add(audioScript("First", 2));
    devices.add(audioScript("Second", 2));
    devices.install();
    gDefaultPool->setString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey, "Gone");
    startCapturingErr();
    ASSERT_TRUE(started);
    char name[32];
    // Index -1 asks for the name of the driver in use.
    ASSERT_TRUE(AsioSetup::getInstance()->getDriverName(name, -1));
    EXPECT_STREQ(name, "First");
    // Written behind the player's back while "First" runs. The stop replaces it, which shows that
    // the entry is stored anew and did not just stay.
    gDefaultPool->setString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey, "Second");
    stopPlayerAudio();
    EXPECT_STREQ(gDefaultPool->getString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey), "First")
        << "the driver used last is stored";
}

// After the reset request and an Idle pass the driver must be running with route 0 still at 3,
// which the four outputs allow. driverChanged(true) goes further and puts route 0 back to its
// default, although 3 would still fit.
TEST_F(QuendrixAudioTest, AResetRequestReachesTheProcessorWhichRepairsTheRouting)
{
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.install();
    startCapturingErr();
    ASSERT_TRUE(started);
    QuendrixAudio* audio = QuendrixAudio::getInstance();
    audio->getRouting()->setRoute(0, 3);
    AsioSetup::onAsioMessage(kAsioResetRequest, 0, nullptr, nullptr);
    FMessage idle("Idle");
    audio->receiveMessage(&idle);
    EXPECT_EQ(audio->getRouting()->getRoute(0), 3) << "3 is still inside the driver";
    EXPECT_TRUE(AsioSetup::getInstance()->isStarted());
    EXPECT_TRUE(device->cycle());
    audio->driverChanged(true);
    EXPECT_EQ(audio->getRouting()->getRoute(0), 0);
}

// A driver that goes away (its device lost, then gone from the list) is told
// to the user, its routing falls back while it is away, and when the list
// has it again it is opened by its name and its stored routing comes back.
TEST_F(QuendrixAudioTest, ALostDriverIsToldWaitedForAndReopenedWithItsRouting)
{
    // "Quad" has to be added first, since the erase further down removes the first entry. "Other"
    // is there to show that a working driver is not opened in place of the lost one.
    ScriptedDevice* device = devices.add(audioScript("Quad", 4));
    devices.add(audioScript("Other", 2));
    devices.install();
    gDefaultPool->setString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey, "Quad");
    gDefaultPool->setInt(kAudioTestGroup, "Port0", 2);
    gDefaultPool->setInt(kAudioTestGroup, "Port1", 3);
    startCapturingErr();
    ASSERT_TRUE(started);
    QuendrixAudio* audio = QuendrixAudio::getInstance();
    AsioSetup* setup = AsioSetup::getInstance();
    ASSERT_EQ(audio->getRouting()->getRoute(0), 2);
    FMessage idle("Idle");
    // The device fails for good: the list drops it at the next idle pass.
    device->markLost();
    audio->receiveMessage(&idle);
    audio->receiveMessage(&idle);
    EXPECT_STREQ(setup->getLostDriverName(), "Quad");
    EXPECT_FALSE(setup->isOpen()) << "no other driver is taken in its place";
    EXPECT_EQ(setup->getCurrentDriverIndex(), -1);
    EXPECT_EQ(audio->getRouting()->getRoute(0), 0) << "the defaults while it is away";
    // Quitting now keeps what was stored for it.
    audio->saveRouting();
    // The routes in use are the defaults at this point. Had saveRouting written them, Port0 would
    // be 0 and the driver would come back without its own routes.
    int32_t stored = -1;
    EXPECT_TRUE(gDefaultPool->getInt(kAudioTestGroup, "Port0", stored));
    EXPECT_EQ(stored, 2);
    // A device of the same name comes back.
    devices.devices.erase(devices.devices.begin());
    // The new "Quad" stands behind "Other", at index 1, so reopening by the old index would give
    // the wrong driver. One Idle message is enough to find it by name.
    ScriptedDevice* again = devices.add(audioScript("Quad", 4));
    devices.install();
    audio->receiveMessage(&idle);
    EXPECT_STREQ(setup->getLostDriverName(), "");
    ASSERT_TRUE(setup->isStarted());
    EXPECT_EQ(audio->getRouting()->getRoute(0), 2) << "its stored routing again";
    EXPECT_TRUE(again->cycle());
    char name[32];
    ASSERT_TRUE(setup->getDriverName(name, -1));
    EXPECT_STREQ(name, "Quad");
}

// In normal mode the preferences dialog reaches the driver and the routing.
TEST_F(QuendrixAudioTest, ThePreferencesSeeTheAudioSideWhileItRuns)
{
    devices.add(audioScript("Quad", 4));
    devices.add(audioScript("Other", 2));
    devices.install();
    // The link is null before the start and again after the stop, so a caller has to fetch it anew
    // for each run.
    EXPECT_EQ(getQuendrixSetupAudio(), nullptr);
    startCapturingErr();
    ASSERT_TRUE(started);
    IQuendrixSetupAudio* link = getQuendrixSetupAudio();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getDriverCount(), 2);
    FString text;
    link->getDriverName(1, text);
    EXPECT_STREQ(text.text(), "Other");
    EXPECT_EQ(link->getCurrentDriverIndex(), 0);
    EXPECT_EQ(link->getOutputCount(), 4);
    link->getOutputName(3, text);
    EXPECT_STREQ(text.text(), "Quad 4");
    // The link gives out the routing object of the running audio and not a copy, so both sides see
    // the same routes.
    EXPECT_EQ(link->getRoutingTable(), QuendrixAudio::getInstance()->getRouting());
    link->setRoute(1, 3);
    EXPECT_EQ(link->getRoute(1), 3);
    EXPECT_TRUE(link->selectDriver(1));
    EXPECT_EQ(link->getOutputCount(), 2);
    stopPlayerAudio();
    EXPECT_EQ(getQuendrixSetupAudio(), nullptr);
}
