/*
 * Checks the ASIO driver functions against scripted audio devices instead of hardware. The usual
 * path is to fill and install a device list, open a driver by its list name, create buffers
 * through a test host, start, and then call the device's cycle() by hand, which runs the host's
 * buffer switch. The host counts switches and messages, and the device keeps its last output, so
 * both ends of the path can be compared. The driver's state is reached through global functions
 * and outlives a single step, so loops that open several drivers or create buffers repeatedly
 * close or dispose between cases, or build new devices for the next one.
 */
#include "asiotesthost.h"
#include "framework/core/fdefaults.h"
#include "player/app/asiodriver.h"
#include "player/app/halaudiodevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::audio::ScriptedDevice;
using platform::audio::Scope;
namespace prop = platform::audio::prop;

namespace {

ScriptedDevice::Script driverScript(const char* name, uint32_t outputs = 2, uint32_t inputs = 0)
{
    ScriptedDevice::Script s;
    s.name = name;
    s.outputs = outputs;
    s.inputs = inputs;
    return s;
}

// Walks the indices from 0 until one is refused, so the driver's own answer marks the end of the
// list. The 32 bytes hold 31 characters and the terminator.
std::vector<std::string> driverNames()
{
    std::vector<std::string> names;
    char name[32];
    for (int32_t i = 0; asioGetDriverName(i, name, 32) == 0; ++i)
        names.emplace_back(name);
    return names;
}

} // namespace

// Numbers follow the order of adding and go to names that occur more than once, so "Desk" stays
// bare. The built-in transport replaces "Card" altogether. The long name comes out at exactly 31
// characters: 24 of its text, three dots and the four of "(12)".
TEST(AsioDriverList, EqualNamesAreNumberedBuiltInsRenamedAndLongNamesKeepTheirNumber)
{
    AsioTestDevices devices;
    devices.add(driverScript("Mic"));
    devices.add(driverScript("Desk"));
    devices.add(driverScript("Mic"));
    devices.add(driverScript("Mic"));
    ScriptedDevice::Script builtIn = driverScript("Card");
    builtIn.transport = platform::audio::kTransportBuiltIn;
    devices.add(builtIn);
    devices.add(driverScript("A rather long device name for a test (12)"));
    devices.install();
    std::vector<std::string> expected = { "Mic (1)",         "Desk", "Mic (2)", "Mic (3)", "Built-in Audio",
                                          "A rather long device nam...(12)" };
    EXPECT_EQ(driverNames(), expected);
    EXPECT_EQ(asioGetDriverCount(), 6);
}

TEST(AsioDriverList, ListNamesOfLongNames)
{
    // A name of 31 characters still fits whole. A longer one with a number in brackets keeps that
    // number behind dots (24 + 3 + 4 = 31), and one without a number is cut at 31, even if that
    // leaves a space at the end. The last case keeps its 22 trailing digits and shortens the text
    // before them to 9 characters, without dots: 9 + 22 = 31.
    struct Case
    {
        const char* full;
        const char* list;
    } cases[] = {
        { "Short", "Short" },
        { "0123456789012345678901234567890", "0123456789012345678901234567890" },
        { "A forty character device name ends (12)", "A forty character device...(12)" },
        { "A name of more than thirty-one characters", "A name of more than thirty-one " },
        { "Head 1234567890123456789012", "Head 1234567890123456789012" },
        { "Head and more text 1234567890123456789012", "Head and 1234567890123456789012" },
    };
    for (const Case& c : cases) {
        char list[32];
        HALDeviceList::makeListName(c.full, list);
        EXPECT_STREQ(list, c.list) << c.full;
        EXPECT_LE(strlen(list), 31u);
    }
}

TEST(AsioDriver, BufferSizesComeFromTheDeviceRangeAndThePreference)
{
    ASSERT_NE(gDefaultPool, nullptr);
    FDefaultPool& pool = *gDefaultPool;
    AsioTestDevices devices;
    ScriptedDevice::Script s = driverScript("Wide");
    s.minFrames = 64;
    s.maxFrames = 4096;
    devices.add(s);
    ScriptedDevice::Script unreadable = driverScript("Unknown range");
    unreadable.unreadableFrameRange = true;
    devices.add(unreadable);
    devices.install();
    // The device's maximum of 4096 is capped at 2048. Without a stored size 256 is preferred; a
    // stored one is brought into the range, so 4096 becomes 2048 and 16 becomes 64. A device whose
    // range cannot be read gets 512 to 2048 and prefers 512.
    struct Case
    {
        const char* driver;
        int32_t stored; // 0: none
        int32_t minimum, maximum, preferred;
    } cases[] = {
        { "Wide", 0, 64, 2048, 256 },
        { "Wide", 4096, 64, 2048, 2048 },
        { "Wide", 16, 64, 2048, 64 },
        { "Unknown range", 0, 512, 2048, 512 },
    };
    for (const Case& c : cases) {
        // A stored value of 0 means no entry at all, so the size of the case before must go first:
        // the 16 of the third case would otherwise reach the fourth.
        pool.removeDefaults(kAsioBufferSizeGroup, 0);
        if (c.stored)
            pool.setInt(kAsioBufferSizeGroup, kAsioBufferSizeKey, c.stored);
        ASSERT_EQ(asioTestOpen(c.driver), kAsioOK) << c.driver;
        // Granularity starts at -1 so that the 0 expected below must have been written by the
        // call.
        int32_t lo = 0, hi = 0, preferred = 0, granularity = -1;
        ASSERT_EQ(asioGetBufferSize(&lo, &hi, &preferred, &granularity), kAsioOK);
        EXPECT_EQ(lo, c.minimum) << c.driver << " " << c.stored;
        EXPECT_EQ(hi, c.maximum);
        EXPECT_EQ(preferred, c.preferred);
        EXPECT_EQ(granularity, 0);
        asioCloseAllDevices();
    }
    pool.removeDefaults(kAsioBufferSizeGroup, 0);
}

TEST(AsioDriver, CreatingBuffersChecksSizeAndChannels)
{
    AsioTestDevices devices;
    devices.add(driverScript("Four", 4));
    devices.install();
    ASSERT_EQ(asioTestOpen("Four"), kAsioOK);
    AsioTestHost host;
    // The sizes 31 and 2049 lie just outside the accepted range, whose ends 32 and 2048 both pass.
    // Channels count from 0, so 3 is the last of the four outputs and 4 is refused.
    struct Case
    {
        int32_t size;
        int32_t channel;
        int32_t answer;
    } cases[] = {
        { 31, 0, kAsioInvalidParameter }, { 2049, 0, kAsioInvalidParameter }, { 64, 128, kAsioInvalidParameter },
        { 64, 4, kAsioInvalidParameter }, { 32, 3, kAsioOK },                { 2048, 0, kAsioOK },
    };
    for (const Case& c : cases) {
        AsioBufferInfo info;
        info.channelNum = c.channel;
        EXPECT_EQ(asioCreateBuffers(&info, 1, c.size, &host.callbacks), c.answer) << c.size << " " << c.channel;
        if (c.answer == kAsioOK) {
            EXPECT_NE(info.buffers[0], nullptr);
            // Both halves share one run of memory: the second begins exactly one buffer of floats
            // after the first, 32 floats on for a size of 32.
            EXPECT_EQ(static_cast<float*>(info.buffers[1]) - static_cast<float*>(info.buffers[0]), c.size);
            EXPECT_EQ(host.message(kAsioSupportsTimeInfo), 1) << "asked once per creation";
            // The host outlives the case, so its count goes back to 0 for the next creation to be
            // seen as 1 again.
            host.messages[kAsioSupportsTimeInfo].store(0);
            EXPECT_EQ(asioDisposeBuffers(), kAsioOK);
        }
    }
}

// A device that is present but dead gives a malfunction with a text, while a selected driver that
// has vanished gives kAsioNotPresent with an empty text. A caller can tell the two apart by the
// code.
TEST(AsioDriver, InitFailuresSayWhy)
{
    AsioTestDevices devices;
    ScriptedDevice::Script dead = driverScript("Dead");
    dead.alive = false;
    devices.add(dead);
    devices.add(driverScript("Gone"));
    devices.install();
    AsioDriverInfo info;
    EXPECT_EQ(asioTestOpen("Dead", &info), kAsioHWMalfunction);
    EXPECT_STREQ(info.errorMessage, "ASIO cannot detect hardware properties.");
    EXPECT_EQ(asioGetChannels(nullptr, nullptr), kAsioNotPresent) << "no device open";

    // The selected name leaves the list before the driver opens.
    char name[32];
    asioGetDriverName(1, name, 32);
    ASSERT_EQ(asioSelectDriver(1), 0);
    // Installing the list again without its second entry leaves the selection made above pointing
    // at a name that can no longer be found.
    devices.devices.erase(devices.devices.begin() + 1);
    devices.install();
    AsioDriverInfo none;
    EXPECT_EQ(asioInit(&none), kAsioNotPresent);
    EXPECT_STREQ(none.errorMessage, "");
    // An index past the end of the list answers -1, and the selected name reads empty afterwards.
    EXPECT_EQ(asioSelectDriver(7), -1);
    EXPECT_STREQ(asioSelectedDriverName(), "");
}

TEST(AsioDriver, InitReportsTheDeviceAndItsChannels)
{
    AsioTestDevices devices;
    devices.add(driverScript("Stereo In", 4, 2));
    devices.install();
    AsioDriverInfo info;
    ASSERT_EQ(asioTestOpen("Stereo In", &info), kAsioOK);
    EXPECT_EQ(info.asioVersion, 2);
    EXPECT_EQ(info.driverVersion, 1);
    EXPECT_STREQ(info.name, "Stereo In");
    EXPECT_STREQ(info.errorMessage, "No ASIO Driver Error");
    int32_t in = 0, out = 0;
    ASSERT_EQ(asioGetChannels(&in, &out), kAsioOK);
    EXPECT_EQ(in, 2);
    EXPECT_EQ(out, 4);
    // Names depend on how many channels a side has: the two inputs are called L and R, while the
    // four outputs are numbered from 1, so channel 3 is "Stereo In 4".
    struct Case
    {
        int32_t channel;
        bool isInput;
        int32_t answer;
        const char* name;
    } cases[] = {
        { 0, true, kAsioOK, "Stereo In L" },  { 1, true, kAsioOK, "Stereo In R" },
        { 3, false, kAsioOK, "Stereo In 4" }, { 4, false, kAsioInvalidParameter, "" },
        { 128, false, kAsioInvalidParameter, "" },
    };
    for (const Case& c : cases) {
        AsioChannelInfo ci;
        ci.channel = c.channel;
        ci.isInput = c.isInput;
        EXPECT_EQ(asioGetChannelInfo(&ci), c.answer) << c.channel;
        // The channel asked for is left as it was, even when the answer is a refusal.
        EXPECT_EQ(ci.channel, c.channel);
        if (c.answer == kAsioOK) {
            EXPECT_STREQ(ci.name, c.name);
            EXPECT_EQ(ci.type, kAsioSampleFloat32LSB);
            // No buffers have been created yet, so no channel is active.
            EXPECT_EQ(ci.isActive, 0);
        }
    }
    AsioClockSource sources[4];
    // The count works both ways: it goes in as the room in the array, 4, and comes back as the
    // number of sources, 1.
    int32_t count = 4;
    ASSERT_EQ(asioGetClockSources(sources, &count), kAsioOK);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(sources[0].name, "Internal");
    EXPECT_EQ(sources[0].isCurrentSource, 1);
    // A selector the driver supports is answered with kAsioSuccess here, not with the kAsioOK of
    // the other calls.
    EXPECT_EQ(asioFuture(kAsioFutureCanTimeInfo, nullptr), kAsioSuccess);
    EXPECT_EQ(asioFuture(12345, nullptr), kAsioNotPresent);
}

TEST(AsioDriver, AnInputOnlyDeviceJoinsTheOutputDeviceOfItsMakerAndName)
{
    AsioTestDevices devices;
    ScriptedDevice::Script in = driverScript("Card", 0, 2);
    in.transport = platform::audio::kTransportBuiltIn;
    ScriptedDevice::Script out = driverScript("Card", 2, 0);
    out.transport = platform::audio::kTransportBuiltIn;
    ScriptedDevice::Script stranger = driverScript("Card", 2, 0);
    stranger.transport = platform::audio::kTransportBuiltIn;
    stranger.manufacturer = "Someone else";
    // The device of another maker is added before the right one, so a match by name alone would
    // take it and the hardware check below, which expects index 2, would fail.
    devices.add(in);
    devices.add(stranger);
    devices.add(out);
    devices.install();
    ASSERT_EQ(asioTestOpen("Built-in Audio (1)"), kAsioOK);
    AsioDriverState& d = asioDriverState();
    ASSERT_EQ(d.deviceCount, 2);
    EXPECT_EQ(d.devices[1]->hardware(), devices.devices[2].get());
    EXPECT_FALSE(d.directProcessing.load()) << "two devices run in thread mode";
    int32_t ins = 0, outs = 0;
    asioGetChannels(&ins, &outs);
    // Each side is counted from its own device: two inputs from the first, two outputs from the
    // second.
    EXPECT_EQ(ins, 2);
    EXPECT_EQ(outs, 2);
    uint8_t direct = 0;
    EXPECT_EQ(asioFuture(int32_t(platform::audio::fourCharCode("HLTC")), &direct), kAsioNotPresent);
}

TEST(AsioDriver, ARateChangeToTheCurrentRateChangesNothing)
{
    AsioTestDevices devices;
    ScriptedDevice* device = devices.add(driverScript("Desk"));
    devices.install();
    ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
    double rate = 0;
    asioGetSampleRate(&rate);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(asioSetSampleRate(44100), kAsioOK);
    EXPECT_EQ(asioCanSampleRate(48000), kAsioOK);
    // The scripted device offers 48000 but not 96000, and a rate it lacks is answered with
    // kAsioNoClock.
    EXPECT_EQ(asioCanSampleRate(96000), kAsioNoClock);
    ASSERT_EQ(asioSetSampleRate(48000), kAsioOK);
    platform::audio::StreamFormat f;
    uint32_t size = sizeof f;
    // The format is read from the device itself, so the check shows that the new rate reached the
    // hardware side and not merely the driver's own state.
    device->getProperty(Scope::Output, prop::kPhysicalFormat, size, &f);
    EXPECT_EQ(f.sampleRate, 48000);
}

TEST(AsioIOProc, DirectModeProcessesInTheCycleAndMuteSilencesTheOutput)
{
    AsioTestDevices devices;
    ScriptedDevice* device = devices.add(driverScript("Desk", 2, 2));
    devices.install();
    ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
    AsioTestHost host;
    ASSERT_EQ(host.createBuffers(2, 64), kAsioOK);
    ASSERT_EQ(asioStart(), kAsioOK);
    ASSERT_TRUE(device->cycle());
    EXPECT_EQ(host.switches.load(), 1);
    EXPECT_EQ(host.lastHalf.load(), 0);
    const float* out = device->lastOutput();
    // The output is interleaved: even indices are the first channel at 0.5, odd ones the second at
    // 1.5. Index 127 is the second channel of the last frame, 63 * 2 + 1.
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 1.5f);
    EXPECT_EQ(out[127], 1.5f);
    AsioSamples position;
    AsioTimeStamp stamp;
    asioGetSamplePosition(&position, &stamp);
    // The position advances by one buffer per cycle, 64 after the first and 128 after the second.
    EXPECT_EQ(asioDouble(position), 64);
    device->cycle();
    EXPECT_EQ(host.lastHalf.load(), 1) << "the halves alternate";
    asioGetSamplePosition(&position, &stamp);
    EXPECT_EQ(asioDouble(position), 128);
    // A mute counter above 0 silences the device's output but must not stop the host, whose count
    // of switches still rises from 2 to 3.
    asioDriverState().muteCounter.store(5);
    device->cycle();
    EXPECT_EQ(host.switches.load(), 3) << "the switch still runs";
    EXPECT_EQ(device->lastOutput()[0], 0.0f);
    asioDriverState().muteCounter.store(0);
    EXPECT_EQ(asioStop(), kAsioOK);
    // Once stopped, the device has no cycle left to run and answers false.
    EXPECT_FALSE(device->cycle());
}

TEST(AsioIOProc, ABufferListThatDoesNotMatchRaisesOneResetRequest)
{
    AsioTestDevices devices;
    ScriptedDevice::Script s = driverScript("Desk");
    // The device hands over one output buffer more than the driver expects. The mismatch recurs in
    // all three cycles, yet the host is asked to reset once, and its buffer switch keeps running.
    s.extraOutputBuffers = 1;
    ScriptedDevice* device = devices.add(s);
    devices.install();
    ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
    AsioTestHost host;
    ASSERT_EQ(host.createBuffers(2, 64), kAsioOK);
    ASSERT_EQ(asioStart(), kAsioOK);
    for (int i = 0; i < 3; ++i)
        device->cycle();
    EXPECT_EQ(host.message(kAsioResetRequest), 1);
    EXPECT_EQ(host.switches.load(), 3);
    EXPECT_EQ(device->lastOutput()[0], 0.0f) << "nothing copied for that side";
    asioStop();
}

TEST(AsioIOProc, AStereoBufferWithoutItsRightChannelGetsOnlyItsLeft)
{
    AsioTestDevices devices;
    ScriptedDevice* device = devices.add(driverScript("Desk", 2, 2));
    devices.install();
    ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
    AsioTestHost host;
    // One channel is created on a stereo device. The host's 0.5 reaches the left samples, and the
    // right ones keep the device's 0 because no buffer stands behind them.
    ASSERT_EQ(host.createBuffers(1, 64), kAsioOK);
    ASSERT_EQ(asioStart(), kAsioOK);
    device->nextInput()[0] = 0.75f;
    device->nextInput()[1] = -0.25f;
    device->cycle();
    const float* out = device->lastOutput();
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.0f) << "left as the device put it";
    asioStop();
}

TEST(AsioIOProc, HardwareChangesAskForOneResetRequest)
{
    // Each case builds its own devices and host, so a request raised by one change cannot hide or
    // add to that of the next.
    struct Case
    {
        const char* what;
        uint32_t property;
    } cases[] = { { "buffer size", prop::kBufferFrames }, { "death", prop::kAlive }, { "streams", prop::kStreams } };
    for (const Case& c : cases) {
        AsioTestDevices devices;
        ScriptedDevice* device = devices.add(driverScript("Desk"));
        devices.install();
        ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
        AsioTestHost host;
        ASSERT_EQ(host.createBuffers(2, 64), kAsioOK);
        // 128 differs from the 64 frames in use; for the alive property, 0 means the device has
        // died.
        uint32_t value = c.property == prop::kBufferFrames ? 128 : 0;
        device->change(c.property == prop::kAlive ? Scope::Global : Scope::Output, c.property, &value, 4);
        // The same change is reported a second time on purpose: it must not lead to a second
        // request.
        device->change(c.property == prop::kAlive ? Scope::Global : Scope::Output, c.property, &value, 4);
        EXPECT_EQ(host.message(kAsioResetRequest), 1) << c.what;
        // An overload has a message of its own, which still arrives while a reset request is
        // outstanding.
        device->notify(Scope::Output, prop::kOverload);
        EXPECT_EQ(host.message(kAsioOverload), 1) << c.what;
    }
}

TEST(AsioIOProc, InterfacesThatNeedRepairHaveTheirInputsReorderedAndRepaired)
{
    AsioTestDevices devices;
    ScriptedDevice* four = devices.add(driverScript("TQ7 (1)", 2, 4));
    ScriptedDevice* three = devices.add(driverScript("TQ5 (1)", 2, 3));
    devices.install();
    struct Case
    {
        ScriptedDevice* device;
        const char* name;
        int32_t asioInput;
        // In the second case the expected -256 is 0xFFFFFF00. Scaled to 32 bits, 0.5 is
        // 0x3FFFFFFF, whose three FF bytes end up on top with 00 below them; divided by 2147483647
        // again, this is the tiny negative sample.
        float expected;
    } cases[] = {
        { four, "TQ7 (1)", 2, 0.5f }, // device input 0 is the third input
        { three, "TQ5 (1)", 0, float(-256.0 / 2147483647.0) }, // 0.5 with its bytes put back
    };
    for (const Case& c : cases) {
        ASSERT_EQ(asioTestOpen(c.name), kAsioOK) << c.name;
        EXPECT_TRUE(asioDriverState().modelRepair);
        AsioTestHost host;
        AsioBufferInfo infos[2];
        infos[0].isInput = 1;
        infos[0].channelNum = c.asioInput;
        infos[1].channelNum = 0;
        ASSERT_EQ(asioCreateBuffers(infos, 2, 64, &host.callbacks), kAsioOK);
        AsioChannelInfo ci;
        ci.channel = 1;
        ci.isInput = 1;
        asioGetChannelInfo(&ci);
        // The inputs of these devices go by letters, so input 1 is "B" where an ordinary stereo
        // input would be "R".
        EXPECT_STREQ(ci.name, (std::string(c.name) + " B").c_str());
        ASSERT_EQ(asioStart(), kAsioOK);
        c.device->nextInput()[0] = 0.5f;
        c.device->cycle();
        EXPECT_EQ(static_cast<float*>(infos[0].buffers[0])[0], c.expected) << c.name;
        asioStop();
        // The driver is closed before the next case opens the other device of the same list.
        asioCloseAllDevices();
    }
}

TEST(AsioDriver, ARateChangeWhileRunningRestartsAndResynchronises)
{
    AsioTestDevices devices;
    ScriptedDevice* device = devices.add(driverScript("Desk"));
    devices.install();
    ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
    AsioTestHost host;
    ASSERT_EQ(host.createBuffers(2, 64), kAsioOK);
    ASSERT_EQ(asioStart(), kAsioOK);
    ASSERT_EQ(asioSetSampleRate(48000), kAsioOK);
    EXPECT_EQ(host.message(kAsioResyncRequest), 1);
    EXPECT_TRUE(asioDriverState().started.load());
    // One start comes from asioStart and the second from the rate change, which leaves the driver
    // started without a further call from the host.
    EXPECT_EQ(device->starts(), 2u);
    // The duration is in nanoseconds and follows the new rate: 64 * 1e9 / 48000 is 1333333 once
    // the fraction is dropped.
    EXPECT_EQ(asioDriverState().bufferDuration, uint64_t(64 * 1e9 / 48000));
    EXPECT_TRUE(device->cycle());
    EXPECT_EQ(host.switches.load(), 1);
    asioStop();
}

TEST(AsioDriver, UsbDevicesGetTheDeepestFormatsTheBusCanCarry)
{
    using platform::audio::StreamFormat;
    // Turns the 32-bit float format into an integer one by clearing its flags and setting the bit
    // depth.
    auto pcm = [](uint32_t channels, uint32_t bits) {
        StreamFormat f = platform::audio::floatFormat(44100, channels);
        f.formatFlags = 0;
        f.bitsPerChannel = bits;
        return f;
    };
    // Counted by bits per channel at 44100 Hz, stereo at 24 bits needs about 2.1 Mbit/s. Eight
    // channels need 8.5 at 24 bits and 5.6 at 16, so they fall back to 16; 32 channels need 22.6
    // even at 16. The limit tested here thus lies between 5.6 and 8.5.
    struct Case
    {
        const char* what;
        uint32_t channels;
        int32_t startAnswer;
        uint32_t bits;
    } cases[] = {
        { "stereo carries 24 bits", 2, kAsioOK, 24 },
        { "eight channels only 16", 8, kAsioOK, 16 },
        { "32 channels not even 16", 32, kAsioHWMalfunction, 0 },
    };
    for (const Case& c : cases) {
        AsioTestDevices devices;
        ScriptedDevice::Script s = driverScript("Box", c.channels);
        s.transport = platform::audio::kTransportUsb;
        ScriptedDevice* device = devices.add(s);
        StreamFormat formats[2] = { pcm(c.channels, 24), pcm(c.channels, 16) };
        device->change(Scope::Output, prop::kPhysicalFormats, formats, sizeof formats);
        devices.install();
        ASSERT_EQ(asioTestOpen("Box"), kAsioOK) << c.what;
        AsioTestHost host;
        ASSERT_EQ(host.createBuffers(2, 64), kAsioOK) << c.what;
        // Too many channels for the bus show up at the start; opening the driver and creating
        // buffers succeed in all three cases.
        EXPECT_EQ(asioStart(), c.startAnswer) << c.what;
        StreamFormat now;
        uint32_t size = sizeof now;
        device->getProperty(Scope::Output, prop::kPhysicalFormat, size, &now);
        // With no start there is no chosen format to compare, which the 0 in the table marks.
        if (c.bits) {
            EXPECT_EQ(now.bitsPerChannel, c.bits) << c.what;
        }
        asioStop();
    }
}

TEST(AsioDriver, AUsbRateChangeAcross64kHzAsksForAReset)
{
    // The reset depends on crossing the boundary, not on the change itself. 48000 to 96000 crosses
    // it. 64000 to 48000 does not, so 64000 belongs to the lower side, and 48000 to 44100 stays
    // below throughout.
    struct Case
    {
        double from, to;
        int32_t resets;
    } cases[] = { { 48000, 96000, 1 }, { 64000, 48000, 0 }, { 48000, 44100, 0 } };
    for (const Case& c : cases) {
        AsioTestDevices devices;
        ScriptedDevice::Script s = driverScript("Box");
        s.transport = platform::audio::kTransportUsb;
        s.rate = c.from;
        devices.add(s);
        devices.install();
        ASSERT_EQ(asioTestOpen("Box"), kAsioOK);
        AsioTestHost host;
        ASSERT_EQ(host.createBuffers(2, 64), kAsioOK);
        EXPECT_EQ(asioSetSampleRate(c.to), kAsioOK);
        EXPECT_EQ(host.message(kAsioResetRequest), c.resets) << c.from << " to " << c.to;
    }
}
