#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "platform/vst2/testplugin/vst2sine.h"
#include "player/app/vstplughost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class VstHost : public ::testing::Test
{
protected:
    VstPlug* loadSine()
    {
        VstPlug* plug = host.loadPluginEntry("Sine", &vst2SineMain);
        EXPECT_NE(plug, nullptr);
        return plug;
    }
    static int32_t readInt(const FMemoryStream& stream, int64_t at)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(stream.getData()) + at;
        return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
    }
    VstPlugHost host;
};

} // namespace

TEST_F(VstHost, ThePlugInIsOpenedWithTheFixedSettingsAndGetsIdleItAskedForEarly)
{
    VstPlug* plug = loadSine();
    Vst2SineState* state = vst2SineState(plug->getEffect());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->opened, 1);
    EXPECT_EQ(state->sampleRate, 44100.0f);
    EXPECT_EQ(state->blockSize, 1024);
    EXPECT_TRUE(plug->isSuspended());
    EXPECT_TRUE(plug->getNeedsIdle()) << "asked from inside its entry";
    FMessage idle("Idle");
    EXPECT_EQ(plug->receiveMessage(&idle), 1);
    EXPECT_EQ(state->idleCalls, 1);
    plug->resume();
    plug->resume();
    EXPECT_EQ(state->mainsOn, 1);
    plug->suspend();
    EXPECT_EQ(state->mainsOn, 0);
    EXPECT_EQ(host.getLoadedCount(), 1);
    EXPECT_TRUE(host.closePlugin(plug));
    EXPECT_EQ(host.getLoadedCount(), 0);
    EXPECT_FALSE(host.closePlugin(plug));
}

TEST_F(VstHost, TheCallbackAnswersTheHostsQuestions)
{
    struct Case
    {
        const char* text;
        intptr_t plain;
        intptr_t rewire;
    };
    const Case cases[] = {
        { "", 1, 1 },
        { "receiveVstMidiEvent", 1, 1 },
        { "KorvelundRewireSlaveMode", 0, 1 },
        { "sendvstevents", 0, 0 },
    };
    for (const Case& c : cases) {
        host.setRewireMode(false);
        EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(c.text), 0), c.plain)
            << c.text;
        host.setRewireMode(true);
        EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(c.text), 0),
                  c.rewire)
            << c.text;
    }
    EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2400);
    char text[kVstChunkFilePathSize] = {};
    EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterGetChunkFile, 0, 0, text, 0), 0);
    host.setCurrentFile("/tmp/a.fxp");
    EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterGetChunkFile, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "/tmp/a.fxp");
    EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterGetProductString, 0, 0, text, 0), 1);
    EXPECT_EQ(strlen(text), 12u);
    auto* time = reinterpret_cast<VstTimeInfo*>(VstPlugHost::masterCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0));
    EXPECT_EQ(time, &host.getTimeInfo());
}

TEST_F(VstHost, TimeInfoKeepsRatesAndTemposTooLowAndFollowsTheBlocks)
{
    EXPECT_EQ(host.getTimeInfo().sampleRate, 48000);
    host.setTimeInfo(8000, 5, 3, 4);
    // The plug-in reads the time info on the audio thread: a change waits for the next block.
    EXPECT_EQ(host.getTimeInfo().timeSigNumerator, 4);
    host.updateTimeInfo(0, -1, -1, false);
    EXPECT_EQ(host.getTimeInfo().sampleRate, 48000);
    EXPECT_EQ(host.getTimeInfo().tempo, 120);
    EXPECT_EQ(host.getTimeInfo().timeSigNumerator, 3);
    host.setTimeInfo(44100, 90, 4, 4);
    host.updateTimeInfo(44100 * 3, -1, -1, true);
    const VstTimeInfo& t = host.getTimeInfo();
    EXPECT_DOUBLE_EQ(t.ppqPos, 4.5);
    EXPECT_DOUBLE_EQ(t.barStartPos, 4.0);
    EXPECT_EQ(t.flags & (kVstPpqPosValid | kVstBarsValid | kVstTransportPlaying | kVstNanosValid),
              kVstPpqPosValid | kVstBarsValid | kVstTransportPlaying);
}

TEST_F(VstHost, OutputsAreNamedCountedAndLabelled)
{
    VstPlug* plug = loadSine();
    FString text;
    plug->getOutputName(1, text);
    EXPECT_STREQ(text.text(), "Sine 2");
    plug->getOutputName(9, text);
    EXPECT_STREQ(text.text(), "Out 9");
    EXPECT_EQ(plug->getOutputChannelCount(0), 2);
    EXPECT_EQ(plug->getOutputChannelCount(9), 1);
    plug->getOutputChannelLabel(0, 1, text);
    EXPECT_STREQ(text.text(), "R");
    plug->getOutputChannelLabel(9, 0, text);
    EXPECT_STREQ(text.text(), "M");
}

TEST_F(VstHost, ProgramAndBankRecordsHaveTheirSizesAndRoundTrip)
{
    VstPlug* plug = loadSine();
    AEffect* effect = plug->getEffect();
    Vst2SineState* state = vst2SineState(effect);

    FMemoryStream program;
    ASSERT_TRUE(plug->writeProgram(program));
    EXPECT_EQ(program.getSize(), 56 + 3 * 4);
    EXPECT_EQ(readInt(program, 4), 60);

    // Without parameters the record is its header alone.
    effect->numParams = 0;
    FMemoryStream bare;
    plug->writeProgram(bare);
    EXPECT_EQ(bare.getSize(), 56);
    EXPECT_EQ(readInt(bare, 4), 48);
    effect->numParams = 3;

    FMemoryStream bank;
    ASSERT_TRUE(plug->writeBank(bank));
    EXPECT_EQ(bank.getSize(), 156 + 2 * 68);
    EXPECT_EQ(readInt(bank, 156 + 4), 60);

    state->parameters[0][0] = 0.9f;
    state->parameters[1][2] = 0.7f;
    strcpy(state->programNames[1], "Changed");
    bank.rewind();
    ASSERT_TRUE(plug->readBank(bank));
    EXPECT_FLOAT_EQ(state->parameters[0][0], 0.5f);
    EXPECT_FLOAT_EQ(state->parameters[1][2], 0.0f);
    EXPECT_STREQ(state->programNames[1], "Soft Sine");
    EXPECT_EQ(bank.tell(), bank.getSize());
}

TEST_F(VstHost, LongNamesAreCutAndForeignOrShortRecordsChangeNothing)
{
    VstPlug* plug = loadSine();
    Vst2SineState* state = vst2SineState(plug->getEffect());
    strcpy(state->programNames[0], "  Padded  ");
    FMemoryStream padded;
    plug->writeProgram(padded);
    EXPECT_STREQ(padded.getData() + 28, "Padded");
    strcpy(state->programNames[0], "A program name of 28+ chars!");
    FMemoryStream program;
    plug->writeProgram(program);
    EXPECT_EQ(std::string(program.getData() + 28), "A program name of 28+ chars");

    // Another plug-in's program is refused and passed over.
    FMemoryStream foreign;
    foreign.writeRaw(program.getData(), program.getSize());
    foreign.getData()[16] ^= 0x55;
    foreign.rewind();
    state->parameters[0][0] = 0.9f;
    EXPECT_FALSE(plug->readProgram(foreign));
    EXPECT_EQ(foreign.tell(), foreign.getSize());
    EXPECT_FLOAT_EQ(state->parameters[0][0], 0.9f);

    // A record cut short is refused before anything is applied.
    FMemoryStream cut;
    cut.writeRaw(program.getData(), program.getSize() - 5);
    cut.rewind();
    EXPECT_FALSE(plug->readProgram(cut));
    EXPECT_FLOAT_EQ(state->parameters[0][0], 0.9f);

    // A record of more parameters than the effect has is refused.
    FMemoryStream wide;
    wide.writeRaw(program.getData(), program.getSize());
    wide.getData()[27] = 9;
    wide.rewind();
    EXPECT_FALSE(plug->readProgram(wide));
}
