#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "platform/vst2/testplugin/vst2sine.h"
#include "player/app/vstplughost.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {

// The sine's own dispatcher, answering the bank acceptance test with `vstplugBankAnswer`.
AEffectDispatcherProc vstplugSineDispatcher = nullptr;
intptr_t vstplugBankAnswer = 0;

intptr_t vstplugAnsweringDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (opcode == effBeginLoadBank)
        return vstplugBankAnswer;
    return vstplugSineDispatcher(effect, opcode, index, value, ptr, opt);
}

} // namespace

// A bank in parameter form of more programs than the effect has is taken
// when the effect accepts it outright, and refused when it leaves the
// decision to the host; a count the record has no room for is refused
// whatever the effect answers.
TEST_F(VstHost, ABankOfMoreProgramsThanTheEffectHasIsTakenOnlyWhenTheEffectAcceptsIt)
{
    VstPlug* plug = loadSine();
    AEffect* effect = plug->getEffect();
    Vst2SineState* state = vst2SineState(effect);
    effect->numPrograms = 3;
    FMemoryStream wide;
    ASSERT_TRUE(plug->writeBank(wide));
    effect->numPrograms = 2;
    vstplugSineDispatcher = effect->dispatcher;
    effect->dispatcher = vstplugAnsweringDispatcher;

    const struct
    {
        intptr_t answer;
        int32_t count;
        bool taken;
    } cases[] = {
        { 1, 3, true },
        { 0, 3, false },
        { -1, 3, false },
        { 1, 4, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << ", count " << c.count);
        vstplugBankAnswer = c.answer;
        state->parameters[0][0] = 0.9f;
        FMemoryStream bank;
        bank.writeRaw(wide.getData(), wide.getSize());
        bank.getData()[27] = char(c.count);
        bank.rewind();
        EXPECT_EQ(plug->readBank(bank), c.taken);
        EXPECT_FLOAT_EQ(state->parameters[0][0], c.taken ? 0.5f : 0.9f);
        EXPECT_EQ(bank.tell(), bank.getSize());
    }
    effect->dispatcher = vstplugSineDispatcher;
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

// The plug-in is told the file it reads or writes whole, or not at all: a
// path cut to fit would name another file.
TEST_F(VstHost, AFileThePlugInCannotBeToldWholeIsNeitherToldNorReadNorWritten)
{
    char text[kVstChunkFilePathSize] = {};
    const std::string longest = "/" + std::string(kVstChunkFilePathSize - 2, 'a');
    host.setCurrentFile(longest.c_str());
    EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterGetChunkFile, 0, 0, text, 0), 1);
    EXPECT_EQ(std::string(text), longest);
    std::memset(text, 0, sizeof text);
    host.setCurrentFile((longest + "b").c_str());
    EXPECT_EQ(VstPlugHost::masterCallback(nullptr, audioMasterGetChunkFile, 0, 0, text, 0), 0);
    EXPECT_STREQ(text, "");
    host.setCurrentFile(nullptr);

    char pattern[] = "/tmp/vstplug-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::string deep = folder;
    while (deep.size() < size_t(kVstChunkFilePathSize))
        deep += "/" + std::string(200, 'd');
    std::filesystem::create_directories(deep);
    VstPlug* plug = loadSine();
    for (const std::string& path : { deep + "/b.fxb", deep + "/p.fxp" }) {
        SCOPED_TRACE(path.substr(path.size() - 5));
        errno = 0;
        EXPECT_EQ(path.back() == 'b' ? plug->saveBankTo(path) : plug->saveProgramTo(path), -1);
        EXPECT_EQ(errno, ENAMETOOLONG);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(std::filesystem::is_empty(deep));
        EXPECT_EQ(VstPlug::pathFault(path),
                  "the path is too long: its full path has " + std::to_string(path.size())
                      + " characters; the instrument names a file by at most 1023 characters");
    }
    EXPECT_EQ(VstPlug::pathFault(longest), "");
    // Chosen in the File menu's dialogs: refused in an alert that says why.
    platform::dialogs::script::reset();
    platform::dialogs::script::answerFiles({ deep + "/b" });
    EXPECT_EQ(plug->saveBank(), 0);
    platform::dialogs::script::answerFiles({ deep + "/p.fxp" });
    EXPECT_EQ(plug->loadProgram(), 0);
    std::vector<std::string> alerts;
    for (const auto& asked : platform::dialogs::script::asked())
        if (asked.what == platform::dialogs::script::Asked::What::Alert)
            alerts.push_back(asked.alert.message);
    EXPECT_EQ(alerts, (std::vector<std::string> { "Cannot save: " + VstPlug::pathFault(deep + "/b.fxb") + "\n" + deep
                                                      + "/b.fxb",
                                                  "Cannot open: " + VstPlug::pathFault(deep + "/p.fxp") + "\n" + deep
                                                      + "/p.fxp" }));
    EXPECT_TRUE(std::filesystem::is_empty(deep));
    platform::dialogs::script::reset();
    std::filesystem::remove_all(folder);
}

// A FIFO where a bank is expected is refused at once: a reader would wait
// for a writer that never comes.
TEST_F(VstHost, ABankThatIsAFifoIsRefusedWithoutWaiting)
{
    char pattern[] = "/tmp/vstplug-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string fifo = std::string(pattern) + "/bank.fxb";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    VstPlug* plug = loadSine();
    auto load = std::async(std::launch::async, [&] {
        errno = 0;
        const int32_t answer = plug->loadBankFrom(fifo);
        return std::make_pair(answer, errno);
    });
    // Generous: only a read that waits for a writer takes this long.
    const bool ended = load.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) {
        // A writer ends the waiting read, so the test fails instead of hanging.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    const auto [answer, error] = load.get();
    EXPECT_TRUE(ended) << "the read waited for a writer";
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(error, EINVAL);
    std::filesystem::remove_all(pattern);
}

