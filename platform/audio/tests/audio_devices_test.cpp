/*
 * Checks the device model through ScriptedDevice, where the test itself runs the cycles, and then
 * the system's list of devices. A test sets up a script, registers a callback or listener with a
 * pointer to its own record, acts on the device and reads what was recorded. The list test works
 * on the one shared System, so it takes its listener off and empties the list at the end.
 */
#include "platform/audio/alsadevice.h"
#include "platform/audio/scripteddevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace platform::audio;

namespace {

// Serves as the client pointer of both the I/O callback and the listener. Plain fields are enough,
// because cycle() runs the callback on the test's own thread.
struct AudioCalls
{
    int32_t cycles = 0;
    uint32_t outputBuffers = 0;
    std::vector<std::pair<Scope, uint32_t>> heard;
};

int32_t audioTestProc(Device&, const TimeStamp&, const BufferList*, const TimeStamp*, BufferList* output,
                      const TimeStamp*, void* client)
{
    auto* calls = static_cast<AudioCalls*>(client);
    ++calls->cycles;
    calls->outputBuffers = output ? output->count : 0;
    // Fills the first buffer alone. Its byte count covers all interleaved channels, so bytes / 4
    // is the number of floats, not of frames.
    if (output)
        for (uint32_t i = 0; i < output->buffers[0].bytes / 4; ++i)
            static_cast<float*>(output->buffers[0].data)[i] = 0.25f;
    return 0;
}

int32_t audioTestListener(Device&, Scope scope, uint32_t property, void* client)
{
    static_cast<AudioCalls*>(client)->heard.emplace_back(scope, property);
    return 0;
}

uint32_t readU32(Device& d, Scope s, uint32_t p)
{
    // size passes the room in and comes back changed by the call, so it is set anew for each read.
    uint32_t v = 0, size = 4;
    EXPECT_EQ(d.getProperty(s, p, size, &v), kNoError);
    return v;
}

} // namespace

TEST(AudioDevice, PropertiesAnswerTheirValuesAndRefuseShortRoomAndReadOnlyWrites)
{
    ScriptedDevice::Script script;
    script.name = "Desk";
    script.inputs = 1;
    script.outputs = 4;
    ScriptedDevice d(script);
    char name[64];
    uint32_t size = sizeof name;
    ASSERT_EQ(d.getProperty(Scope::Global, prop::kName, size, name), kNoError);
    EXPECT_STREQ(name, "Desk");
    // Two bytes cannot hold "Desk"; the read has to fail instead of cutting the name short.
    size = 2;
    EXPECT_EQ(d.getProperty(Scope::Global, prop::kName, size, name), kBadSize);
    EXPECT_EQ(d.getProperty(Scope::Global, fourCharCode("zzzz"), size, name), kUnknownProperty);
    uint32_t alive = 0;
    EXPECT_EQ(d.setProperty(Scope::Global, prop::kAlive, 4, &alive), kNotWritable);

    BufferList layout;
    size = sizeof layout;
    ASSERT_EQ(d.getProperty(Scope::Output, prop::kStreamConfiguration, size, &layout), kNoError);
    EXPECT_EQ(layout.count, 1u);
    EXPECT_EQ(layout.buffers[0].channels, 4u);
    // The script's default 512 frames times 4 channels times 4 bytes a float: 8192 bytes.
    EXPECT_EQ(layout.buffers[0].bytes, 512u * 4 * 4);
    StreamFormat format;
    size = sizeof format;
    ASSERT_EQ(d.getProperty(Scope::Input, prop::kPhysicalFormat, size, &format), kNoError);
    EXPECT_EQ(format.channelsPerFrame, 1u);
    EXPECT_EQ(format.formatId, kFormatLinearPcm);
}

TEST(AudioDevice, BufferSizeWritesStayInTheRangeReachBothSidesAndAreHeard)
{
    ScriptedDevice::Script script;
    script.inputs = 2;
    ScriptedDevice d(script);
    AudioCalls calls;
    d.addListener(&audioTestListener, &calls);
    // The script's range is 32 to 4096, so 31 and 4097 lie just outside and 4096 on the edge. A
    // refused write must leave the earlier 256 in place.
    struct Case
    {
        uint32_t frames;
        int32_t answer;
        uint32_t after;
    } cases[] = { { 256, kNoError, 256 }, { 31, kIllegalOperation, 256 }, { 4097, kIllegalOperation, 256 },
                  { 4096, kNoError, 4096 } };
    for (const Case& c : cases) {
        EXPECT_EQ(d.setProperty(Scope::Input, prop::kBufferFrames, 4, &c.frames), c.answer) << c.frames;
        EXPECT_EQ(readU32(d, Scope::Output, prop::kBufferFrames), c.after) << c.frames;
    }
    // Four writes, two accepted: one notice for each accepted write, under the scope that was
    // written, and none for a refused one.
    ASSERT_EQ(calls.heard.size(), 2u);
    EXPECT_EQ(calls.heard[0], std::make_pair(Scope::Input, prop::kBufferFrames));
    BufferList layout;
    uint32_t size = sizeof layout;
    d.getProperty(Scope::Output, prop::kStreamConfiguration, size, &layout);
    EXPECT_EQ(layout.buffers[0].bytes, 4096u * 2 * 4);
    d.removeListener(&audioTestListener, &calls);
}

TEST(AudioDevice, ARateWrittenOnOneSideIsTheRateOfBoth)
{
    ScriptedDevice::Script script;
    script.inputs = 2;
    ScriptedDevice d(script);
    StreamFormat f = floatFormat(48000, 2);
    ASSERT_EQ(d.setProperty(Scope::Output, prop::kPhysicalFormat, sizeof f, &f), kNoError);
    StreamFormat in;
    uint32_t size = sizeof in;
    d.getProperty(Scope::Input, prop::kStreamFormat, size, &in);
    EXPECT_EQ(in.sampleRate, 48000);
    // The device has two outputs, so a format of six channels is refused even though its rate is
    // ordinary.
    StreamFormat wrongChannels = floatFormat(44100, 6);
    EXPECT_NE(d.setProperty(Scope::Output, prop::kPhysicalFormat, sizeof f, &wrongChannels), kNoError);
}

TEST(AudioDevice, CyclesRunTheCallbackOnlyWhileRunningAndNotWhenDead)
{
    ScriptedDevice::Script script;
    script.frames = 64;
    ScriptedDevice d(script);
    AudioCalls calls;
    EXPECT_NE(d.start(), kNoError) << "no callback yet";
    ASSERT_EQ(d.addIOProc(&audioTestProc, &calls), kNoError);
    // The same callback with the same client pointer cannot be added twice.
    EXPECT_NE(d.addIOProc(&audioTestProc, &calls), kNoError);
    EXPECT_FALSE(d.cycle());
    ASSERT_EQ(d.start(), kNoError);
    EXPECT_EQ(readU32(d, Scope::Output, prop::kRunning), 1u);
    EXPECT_TRUE(d.cycle());
    EXPECT_EQ(calls.cycles, 1);
    // 64 frames of 2 channels are 128 floats, so index 127 is the last one the callback wrote.
    EXPECT_EQ(d.lastOutput()[127], 0.25f);
    d.stop();
    EXPECT_FALSE(d.cycle());
    d.setAlive(false);
    // script.refuseStart is false here, so the refusal comes from the alive property and not from
    // startIO().
    EXPECT_EQ(d.start(), kDeviceFailed);
    EXPECT_EQ(d.removeIOProc(&audioTestProc, &calls), kNoError);
}

TEST(AudioDevice, AScriptCanHandOverMoreBuffersThanItReports)
{
    ScriptedDevice::Script script;
    script.extraOutputBuffers = 1;
    ScriptedDevice d(script);
    AudioCalls calls;
    d.addIOProc(&audioTestProc, &calls);
    ASSERT_EQ(d.start(), kNoError);
    d.cycle();
    EXPECT_EQ(calls.outputBuffers, 2u);
    d.stop();
}

TEST(AudioSystem, ReplacingTheListRenumbersAndTellsListeners)
{
    struct Heard
    {
        int32_t count = 0;
    } heard;
    // Captures nothing and reaches its counter through client; the same pair of listener and
    // pointer removes it again.
    auto listener = [](uint32_t property, void* client) {
        if (property == prop::kDeviceList)
            ++static_cast<Heard*>(client)->count;
    };
    System& system = System::instance();
    system.addListener(listener, &heard);
    system.setDevices({ std::make_shared<ScriptedDevice>(ScriptedDevice::Script()),
                        std::make_shared<ScriptedDevice>(ScriptedDevice::Script()) });
    std::vector<uint32_t> ids = system.deviceIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(system.find(ids[1]), nullptr);
    // Zero marks a device that has no number yet, so no listed device answers to it.
    EXPECT_EQ(system.find(0), nullptr);
    EXPECT_FALSE(system.hasHardware());
    // Two devices came in with one call, and the list is announced once.
    EXPECT_EQ(heard.count, 1);
    system.useDefaultDevices();
    ids = system.deviceIds();
    ASSERT_FALSE(ids.empty());
    char name[64];
    uint32_t size = sizeof name;
    system.find(ids.back())->getProperty(Scope::Global, prop::kName, size, name);
    EXPECT_STREQ(name, "Null Audio Device") << "the null device comes last";
    // heard lives on this stack, so the listener goes before the last change of the list could
    // call it.
    system.removeListener(listener, &heard);
    system.setDevices({});
}
