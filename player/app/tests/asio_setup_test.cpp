/*
 * Drives AsioSetup against scripted devices, so that opening, starting, switching outputs and
 * resetting can be checked without hardware. The devices are added and installed before a setup is
 * built, since the setup finds its driver in the installed list. A call to device->cycle() plays
 * one buffer switch, which reaches the processor's process(). The processor fetches the setup
 * through the global instance and writes into its output buffers, and the test then reads the
 * result from the device. Locals are declared as devices, processor, setup, so the setup is
 * destroyed while the other two still exist.
 */
#include "asiotesthost.h"
#include "player/app/asiosetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::audio::ScriptedDevice;

namespace {

struct SetupTestProcessor : IAsioSetupProcessor
{
    void prepare(int32_t size, double rate) override
    {
        prepared.push_back(size);
        lastRate = rate;
    }
    void driverChanged(bool failed) override { changes.push_back(failed); }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void process() override
    {
        ++processed;
        AsioSetup* setup = AsioSetup::getInstance();
        // Asks for four channels whatever is active: an inactive or absent one gives a null buffer
        // and is skipped. The constant tells the channels apart, 0.25 on output 0 up to 1.0 on
        // output 3.
        for (int32_t c = 0; c < 4; ++c)
            if (float* out = setup->getOutputBuffer(c))
                for (int32_t i = 0; i < setup->getBufferSize(); ++i)
                    out[i] = 0.25f * float(c + 1);
    }
    // Keeps one entry per call, so a test sees a repeated prepare as well as a wrong size.
    std::vector<int32_t> prepared;
    double lastRate = 0;
    // Holds the failed flag of each driverChanged call, so a reopening that worked leaves false.
    std::vector<bool> changes;
    int32_t starts = 0, stops = 0, processed = 0;
};

ScriptedDevice::Script setupScript(const char* name, uint32_t outputs)
{
    ScriptedDevice::Script s;
    s.name = name;
    s.outputs = outputs;
    s.frames = 64;
    return s;
}

} // namespace

TEST(AsioSetup, OpensTheDriverPreparesTheProcessorAndRunsItPerBuffer)
{
    AsioTestDevices devices;
    ScriptedDevice::Script s = setupScript("Quad", 4);
    s.rate = 0;
    ScriptedDevice* device = devices.add(s);
    devices.install();
    // Lives outside the inner block, so its counters can still be read after the setup has been
    // destroyed.
    SetupTestProcessor processor;
    {
        AsioSetup setup(&processor, true);
        ASSERT_TRUE(setup.isOpen());
        EXPECT_EQ(setup.getSampleRate(), 44100) << "a rate of 0 is set to 44100";
        EXPECT_EQ(processor.lastRate, 44100);
        EXPECT_EQ(processor.prepared, std::vector<int32_t>({ 256 }));
        EXPECT_EQ(setup.getOutputCount(), 4);
        ASSERT_TRUE(setup.start());
        EXPECT_EQ(processor.starts, 1);
        device->cycle();
        EXPECT_EQ(processor.processed, 1);
        // Samples are interleaved: with four outputs, indexes 0 to 3 are the first frame.
        const float* out = device->lastOutput();
        EXPECT_EQ(out[0], 0.25f);
        EXPECT_EQ(out[1], 0.5f);
        EXPECT_EQ(out[2], 0.0f) << "outputs 2 and 3 are not active";
        char name[32];
        // Channel indexes count from 0 but the names from 1, so index 3 is "Quad 4" and index 4 is
        // past the end.
        EXPECT_TRUE(setup.getOutputName(name, 3));
        EXPECT_STREQ(name, "Quad 4");
        EXPECT_FALSE(setup.getOutputName(name, 4));
    }
    EXPECT_EQ(AsioSetup::getInstance(), nullptr);
    EXPECT_EQ(processor.stops, 2) << "every close stops, also the one before the first open";
}

TEST(AsioSetup, OutputsSwitchInPairsAndOnlyInsideTheDriver)
{
    AsioTestDevices devices;
    ScriptedDevice* device = devices.add(setupScript("Quad", 4));
    devices.install();
    SetupTestProcessor processor;
    AsioSetup setup(&processor, true);
    ASSERT_TRUE(setup.start());
    // Naming the odd channel 3 switches both 2 and 3. The running setup is stopped for the change
    // and started again, which takes starts from 1 to 2.
    EXPECT_TRUE(setup.setOutputPairActive(3, true));
    EXPECT_TRUE(setup.isOutputActive(2));
    EXPECT_TRUE(setup.isOutputActive(3));
    EXPECT_TRUE(setup.isStarted()) << "started again";
    EXPECT_EQ(processor.starts, 2);
    // The answer is true even for a pair beyond the four outputs, so a caller learns from
    // isOutputActive whether the pair is really on.
    EXPECT_TRUE(setup.setOutputPairActive(4, true));
    EXPECT_FALSE(setup.isOutputActive(4));
    EXPECT_EQ(processor.starts, 2) << "nothing changed";
    device->cycle();
    EXPECT_EQ(device->lastOutput()[3], 1.0f);
    EXPECT_NE(setup.getOutputBuffer(3), nullptr);
    EXPECT_EQ(setup.getOutputBuffer(4), nullptr);
    EXPECT_EQ(setup.getOutputBuffer(128), nullptr);
    EXPECT_EQ(setup.getOutputBuffer(-1), nullptr);
}

TEST(AsioSetup, SelectingTheCurrentDriverKeepsItAndAResetRequestReopensIt)
{
    AsioTestDevices devices;
    ScriptedDevice* first = devices.add(setupScript("One", 2));
    ScriptedDevice* second = devices.add(setupScript("Two", 2));
    devices.install();
    SetupTestProcessor processor;
    // With false nothing is opened, and the current index stays -1 until selectDriver.
    AsioSetup setup(&processor, false);
    EXPECT_EQ(setup.getCurrentDriverIndex(), -1);
    EXPECT_EQ(setup.findDriver("Two"), 1);
    // The whole name has to match; a prefix finds nothing.
    EXPECT_EQ(setup.findDriver("Tw"), -1);
    ASSERT_TRUE(setup.selectDriver(0));
    ASSERT_TRUE(setup.start());
    EXPECT_TRUE(setup.selectDriver(0));
    EXPECT_EQ(first->starts(), 1u) << "not closed";
    ASSERT_TRUE(setup.selectDriver(1));
    EXPECT_TRUE(setup.isStarted()) << "the new driver starts as the old one ran";
    EXPECT_EQ(second->starts(), 1u);
    char name[32];
    // Index -1 stands for the current driver, while 2 is past the end of the two-entry list.
    ASSERT_TRUE(setup.getDriverName(name, -1));
    EXPECT_STREQ(name, "Two");
    EXPECT_FALSE(setup.getDriverName(name, 2));

    // The message just raises a flag and answers 1. Closing and reopening wait for checkReset,
    // outside the driver's callback.
    EXPECT_EQ(AsioSetup::onAsioMessage(kAsioResetRequest, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(setup.isResetRequested());
    setup.checkReset();
    EXPECT_FALSE(setup.isResetRequested());
    // The single entry comes from the reset; the selectDriver calls before it reported no change
    // to the processor.
    EXPECT_EQ(processor.changes, std::vector<bool>({ false }));
    EXPECT_TRUE(setup.isStarted());
    EXPECT_EQ(second->starts(), 2u);
    setup.checkReset();
    EXPECT_EQ(processor.changes.size(), 1u) << "nothing asked";
}

TEST(AsioSetup, AnswersTheDriversMessages)
{
    // For kAsioSelectorSupported the value names the selector being asked about; for the other
    // selectors here it is 0. No AsioSetup exists in this test, so these answers must not depend
    // on an instance.
    struct Case
    {
        int32_t selector, value;
        intptr_t answer;
    } cases[] = { { kAsioSelectorSupported, kAsioEngineVersion, 1 }, { kAsioSelectorSupported, kAsioResetRequest, 1 },
                  { kAsioSelectorSupported, kAsioSupportsTimeInfo, 1 }, { kAsioSelectorSupported, kAsioOverload, 0 },
                  { kAsioEngineVersion, 0, 2 }, { kAsioSupportsTimeInfo, 0, 1 }, { kAsioResyncRequest, 0, 0 },
                  { kAsioOverload, 0, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(AsioSetup::onAsioMessage(c.selector, c.value, nullptr, nullptr), c.answer)
            << c.selector << " " << c.value;
}

TEST(AsioSetup, ChannelFormatsFollowTheSampleType)
{
    // For example, type 11 carries 24 significant bits in a 32-bit container, so its shift is 32 -
    // 24 = 8. No row has both swap and plain set, as swapping bytes is itself a conversion.
    struct Case
    {
        int32_t type, container, significant, shift;
        bool swap, plain;
        int32_t code;
    } cases[] = { { 19, 32, 32, 0, false, true, 20 }, { 3, 32, 32, 0, true, false, 12 },
                  { 0, 16, 16, 0, true, false, 7 },   { 25, 32, 24, 14, false, false, 18 },
                  { 11, 32, 24, 8, true, false, 8 },  { 20, 32, 32, 0, false, true, 0 },
                  { 4, 32, 32, 0, false, true, 0 } };
    for (const Case& c : cases) {
        // A fresh channel per row keeps a field that setChannelFormat leaves alone from passing on
        // the previous row's value.
        AsioSetup::Channel channel;
        AsioSetup::setChannelFormat(channel, c.type);
        EXPECT_EQ(channel.containerBits, c.container) << c.type;
        EXPECT_EQ(channel.significantBits, c.significant) << c.type;
        EXPECT_EQ(channel.shift, c.shift) << c.type;
        EXPECT_EQ(channel.byteSwap, c.swap) << c.type;
        EXPECT_EQ(channel.noConversion, c.plain) << c.type;
        EXPECT_EQ(channel.code, c.code) << c.type;
    }
}

TEST(AsioSetup, ADeviceThatCannotOpenLeavesTheSetupClosed)
{
    AsioTestDevices devices;
    ScriptedDevice::Script dead = setupScript("Dead", 2);
    // Has to be set before add, which builds the device from the script.
    dead.alive = false;
    devices.add(dead);
    devices.install();
    SetupTestProcessor processor;
    AsioSetup setup(&processor, true);
    EXPECT_FALSE(setup.isOpen());
    EXPECT_FALSE(setup.start());
    // A failed open never reaches prepare, so a processor cannot count on having been prepared.
    EXPECT_TRUE(processor.prepared.empty());
}
