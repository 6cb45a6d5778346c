/*
 * Checks what the sampler tells its open editor, and in which order. A recording editor turns the
 * calls it receives into lines of text, apart from two plain queries, and a sampler subclass hands
 * that recorder out only while editorOpen is set. The tests drive the sampler through its methods
 * and compare the recorded lines, often clearing them first so that earlier calls do not count.
 * Changes made on another thread, or sent as direct quick controls, are posted and reach the
 * recorder only when serviceEngine runs. Answers the sampler wants from the editor come from
 * fields that a test sets beforehand.
 */
#include "plugin_test_support.h"

#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace plugintest {

namespace {

// Writes down every call, one line each, with the answers the test chose.
class RecordingEditor : public IVsEditor
{
public:
    explicit RecordingEditor(VstSampler* sampler)
        : sampler(sampler)
    {
    }

    // The reported channel is read while the call runs, because the sampler sets it back to -1
    // afterwards and a later look would miss it.
    void notify(int32_t code) override
    {
        // A program notification is about the reported channel, when one is.
        if (code == kNotifyProgramChanged && sampler->getReportedChannel() >= 0)
            add("notify 1001 channel " + std::to_string(sampler->getReportedChannel()));
        else
            add("notify " + std::to_string(code));
    }
    // Values go through number(), so a test can compare whole lines as text: 0.5f on index 0 gives
    // "parameter 0 0.5".
    void parameterChanged(int32_t index, float value) override { add("parameter " + std::to_string(index) + " " + number(value)); }
    void targetChanged(int32_t target, float value) override { add("target " + std::to_string(target) + " " + number(value)); }
    void notePlayed(int32_t, int32_t, int32_t, bool) override { add("notePlayed"); }
    void showKey(int32_t, int32_t, int32_t, bool) override { add("showKey"); }
    void showPitchBend(int32_t, float) override { add("showPitchBend"); }
    void showModWheel(int32_t, float) override { add("showModWheel"); }
    void showPedal(int32_t, int32_t, bool) override { add("showPedal"); }
    void releaseAllKeys() override { add("releaseAllKeys"); }
    void learnController(int32_t, int32_t, float) override { add("learnController"); }
    void instrumentOpened(bool firstOpen) override { add(std::string("opened ") + (firstOpen ? "first" : "again")); }
    // Returns the state from before the call, so a caller can hand it back to end its own
    // suspension. If updates were already suspended, that second call is another "suspend on" and
    // the outer suspension survives.
    bool suspendUpdates(bool on) override
    {
        add(std::string("suspend ") + (on ? "on" : "off"));
        const bool was = suspended;
        suspended = on;
        return was;
    }
    // An empty path may give a null text, which must not reach std::string. The line then keeps
    // its separators: "fileLoaded " with a trailing space, or "fileLoaded  strict" with two
    // spaces.
    bool fileLoaded(const VstPath& path, bool strict) override
    {
        const char* text = path.getCString();
        add(std::string("fileLoaded ") + (text ? text : "") + (strict ? " strict" : ""));
        return fileLoadedAnswer;
    }
    int32_t askOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround) override
    {
        add("askOutputs " + std::to_string(mono) + " " + std::to_string(stereo) + " " + std::to_string(surround));
        return outputsAnswer;
    }
    // This query and getHostMode leave no line, so the sampler may ask them at any time without
    // upsetting an exact comparison.
    int32_t getStoredState() override { return storedState; }
    void setStoredState(int32_t state) override { add("setStoredState " + std::to_string(state)); }
    // The call carries no size, so the line takes the sampler's value at this very moment. That
    // shows whether the size had been brought into range before the editor was told.
    void setVoiceBufferSize() override { add("setVoiceBufferSize " + std::to_string(sampler->getVoiceBufferSize())); }
    void refreshStatus() override { add("refreshStatus"); }
    int32_t getHostMode() override { return hostMode; }

    // The calls whose line starts with the prefix.
    std::vector<std::string> only(const std::string& prefix) const
    {
        // A line shorter than the prefix compares unequal, so it is left out. The prefix "set"
        // picks up both setStoredState and setVoiceBufferSize, in the order they came.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    // Not owned: in WithEditor this points at the very object that contains the recorder.
    VstSampler* sampler;
    std::vector<std::string> calls;
    bool suspended = false;
    // True stands for an editor that agrees with the loaded file; restoring a state then sends a
    // further program and sample notification.
    bool fileLoadedAnswer = true;
    // What askOutputConfiguration answers. An answer of 1 makes reading the global settings return
    // false, while 0 and 2 let it return true.
    int32_t outputsAnswer = 0;
    int32_t storedState = 0;
    // The default is a mode under which canConfigureOutputs still answers true.
    int32_t hostMode = 2;

private:
    // %g keeps six significant digits and drops trailing zeros, so 0.3f, which as a double is
    // about 0.30000001, is written as "0.3".
    static std::string number(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
    void add(const std::string& line) { calls.push_back(line); }
};

using Calls = std::vector<std::string>;

// An instrument whose editor can be opened and closed; a named host file
// stands for the song's file of a saved state.
template <class Base>
class WithEditor : public Base
{
public:
    // The template needs a base that takes these three constructor arguments; it is used with both
    // VstSampler and Brisel.
    WithEditor()
        : Base(nullptr, 1, 3920)
    {
    }
    // Closing the editor only hides the recorder, so its lines can still be read. While Base is
    // being constructed or destroyed, a virtual call resolves to Base's own version, so the
    // recorder is not handed out before it exists or after it is gone.
    IVsEditor* getEditor() override { return editorOpen ? &recorder : nullptr; }
    bool getChunkFile(char* path) override
    {
        // An empty name means there is no host file. Otherwise the text is cut to kMaxText, so the
        // caller's buffer must hold that many characters.
        if (chunkFile.empty())
            return false;
        std::snprintf(path, VstPath::kMaxText, "%s", chunkFile.c_str());
        return true;
    }

    // The recorder's constructor only stores this pointer, so passing it while the object is still
    // being built does no harm.
    RecordingEditor recorder { this };
    bool editorOpen = false;
    std::string chunkFile;
};

using EditorSampler = WithEditor<VstSampler>;

class EditorFixture : public ::testing::Test
{
protected:
    // The editor is opened last. Had it been open during open() and the first serviceEngine,
    // start-up notifications would stand at the head of the lists that tests compare exactly.
    void SetUp() override
    {
        sampler = std::make_unique<EditorSampler>();
        sampler->open();
        sampler->serviceEngine(); // what the voice engine posted while it was made
        sampler->editorOpen = true;
    }

    // Returns a reference, because tests clear the list through it; clearing a copy would leave
    // the old lines in place.
    Calls& calls() { return sampler->recorder.calls; }

    VstSample* addZone(VstSamplerPatch* program, const char* name)
    {
        // The position is taken before the zone is added, so it equals the index the zone is about
        // to get: 0 in an empty program.
        VstSample* zone = sampler->getSamplePool()->newSample(program);
        zone->position = program->getSampleCount();
        zone->setName(name);
        program->addSample(zone);
        return zone;
    }

    // Returns the global settings as raw bytes, so tests can check or patch single fields by
    // offset. The stream must be set to big endian before writing, as editorGet32 and editorPut32
    // count on that order, and rewound before it is read back.
    std::vector<uint8_t> globals()
    {
        VstMemoryStream s;
        s.setBigEndian(true);
        EXPECT_TRUE(sampler->writeGlobals(s));
        std::vector<uint8_t> out(size_t(s.getSize()));
        s.rewind();
        s.read(out.data(), int64_t(out.size()));
        return out;
    }

    // Passes on the sampler's own result. False does not mean that nothing was read: an outputs
    // answer of 1 gives false although the rest of the settings are taken over.
    bool readGlobals(const std::vector<uint8_t>& b)
    {
        VstMemoryStream s(static_cast<const void*>(b.data()), int64_t(b.size()));
        s.setBigEndian(true);
        return sampler->readGlobals(s, false);
    }

    std::string path(const char* name) const { return bundle.home.path() + "/" + name; }

    // Declared before the sampler, so it is destroyed after it and the home folder lasts as long
    // as the sampler does.
    Bundle bundle;
    std::unique_ptr<EditorSampler> sampler;
};

// Reads four bytes, highest first. The bytes are widened to uint32_t before shifting, since a byte
// of 128 or more shifted by 24 would not fit an int. The caller must make sure that at + 3 lies
// inside the vector.
int32_t editorGet32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// The counterpart of editorGet32: shifts of 24, 16, 8 and 0 put the highest byte first. 4112 is
// 0x1010 and becomes the bytes 00 00 10 10.
void editorPut32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

} // namespace

TEST_F(EditorFixture, SuspendAndResumeEachTellTheEditor)
{
    sampler->suspend();
    sampler->resume();
    EXPECT_EQ(calls(), (Calls { "notify 1005", "notify 1005" }));
}

// Goes through the calls that other tests see reported, now with getEditor returning null. They
// must still work, and questions the editor would answer fall back to defaults: a stored state of
// 0 and outputs that may be configured.
TEST_F(EditorFixture, AClosedEditorHearsNothing)
{
    sampler->editorOpen = false;
    VstSamplerPatch* program = sampler->getProgramSlot(0);
    VstSample* zone = addZone(program, "a");
    sampler->suspend();
    sampler->resume();
    sampler->setParameter(0, 0.5f);
    sampler->setFocusChannel(4);
    sampler->setFocusChannel(0);
    sampler->setChannelProgram(3, 9, false, false);
    sampler->changeCurrentSample(zone);
    sampler->setSampleSelected(zone, !zone->isSelected(), true);
    sampler->rebindAllChannels();
    sampler->refreshEditorStatus();
    // Off the main thread the change is posted rather than told. The serviceEngine call further
    // down takes it out of the queue while the editor is still closed.
    std::thread render([this] { sampler->setParameter(1, 0.25f); });
    render.join();
    const std::vector<uint8_t> chunk = globals();
    EXPECT_EQ(editorGet32(chunk, 276), 0);
    EXPECT_TRUE(readGlobals(chunk));
    sampler->serviceEngine();
    EXPECT_TRUE(sampler->canConfigureOutputs());
    EXPECT_TRUE(calls().empty());
    // A change posted while the editor was closed is not told later.
    sampler->editorOpen = true;
    sampler->serviceEngine();
    EXPECT_TRUE(calls().empty());
}

TEST_F(EditorFixture, ChangingTheFocusChannelSuspendsUpdatesAndTellsProgramSampleAndChannel)
{
    VstSample* zone = addZone(sampler->getProgramSlot(3), "a");
    // The zone is unselected, yet the focus change makes it the current sample, and the expected
    // list holds no 1004 line, the one a selection change sends.
    zone->setSelected(false);
    sampler->setFocusChannel(3);
    EXPECT_EQ(sampler->getCurrentSample(), zone);
    // The editor redraws once: what happened while updates were suspended
    // comes between the two suspend calls; the channel comes last.
    EXPECT_EQ(calls(), (Calls { "suspend on", "notify 1001", "notify 1000", "suspend off", "notify 1002" }));
    calls().clear();
    // Neither the channel that already has the focus nor a number outside 0 to 15 does anything,
    // not even a pair of suspend calls.
    sampler->setFocusChannel(3);
    sampler->setFocusChannel(16);
    sampler->setFocusChannel(-1);
    EXPECT_TRUE(calls().empty());
}

TEST_F(EditorFixture, AFocusPatchWithoutSamplesAlsoTellsThatThereIsNoSample)
{
    sampler->setFocusPatch(sampler->getProgramSlot(0)); // already the focus: nothing
    EXPECT_TRUE(calls().empty());
    sampler->recorder.suspended = true; // someone else suspended them: they stay so
    VstSamplerPatch* folder = sampler->getProgramSlot(0)->newFolder();
    sampler->setFocusPatch(folder);
    EXPECT_EQ(sampler->getCurrentSample(), nullptr);
    // Moving the focus patch ends without the 1002 line that a change of the focus channel adds.
    EXPECT_EQ(calls(), (Calls { "suspend on", "notify 1001", "notify 1000", "suspend on" }));
    EXPECT_TRUE(sampler->recorder.suspended);
}

TEST_F(EditorFixture, AnotherChannelsProgramIsToldWithThatChannelReported)
{
    sampler->setChannelProgram(3, 10, false, false);
    EXPECT_EQ(calls(), (Calls { "notify 1001 channel 3" }));
    // The channel is reported only for the length of the call. If it stayed at 3, later program
    // notifications would be recorded as belonging to channel 3.
    EXPECT_EQ(sampler->getReportedChannel(), -1);
}

TEST_F(EditorFixture, RebindingTellsTheChannelThenTheProgram)
{
    sampler->rebindAllChannels();
    // Only the last two lines are compared, so others may come before them. This check keeps end()
    // - 2 from pointing before the start of the list.
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(Calls(calls().end() - 2, calls().end()), (Calls { "notify 1002", "notify 1001" }));
}

TEST_F(EditorFixture, ANewCurrentSampleIsToldOnce)
{
    VstSample* a = addZone(sampler->getProgramSlot(0), "a");
    EXPECT_TRUE(sampler->changeCurrentSample(a));
    // The result says whether the current sample really changed. Setting the same zone again gives
    // false and no line, while going to null counts as a change, so three calls leave two lines.
    EXPECT_FALSE(sampler->changeCurrentSample(a));
    EXPECT_TRUE(sampler->changeCurrentSample(nullptr));
    EXPECT_EQ(calls(), (Calls { "notify 1000", "notify 1000" }));
}

TEST_F(EditorFixture, ASelectionChangeIsToldWhenAskedAndReal)
{
    VstSample* a = addZone(sampler->getProgramSlot(0), "a");
    // A known starting state: without it the first row of the table might not be a change at all.
    a->setSelected(false);
    struct Case
    {
        bool selected;
        bool notify;
        bool told;
    };
    // The rows build on each other because they share one zone: row one selects it silently, row
    // two unselects it, row three finds it already unselected and row four selects it again.
    // Reordering them changes what is expected.
    const Case cases[] = {
        { true, false, false }, // not asked to tell
        { false, true, true },
        { false, true, false }, // no change
        { true, true, true },
    };
    for (const Case& c : cases) {
        calls().clear();
        sampler->setSampleSelected(a, c.selected, c.notify);
        EXPECT_EQ(calls(), c.told ? Calls { "notify 1004" } : Calls {}) << c.selected << c.notify;
    }
    // The zone model's own selection edits reach the editor the same way.
    calls().clear();
    sampler->getProgramSlot(0)->selectSamplesInRange(0, 127, 0, 127, false);
    EXPECT_EQ(calls(), (Calls { "notify 1004" }));
}

TEST_F(EditorFixture, HostParametersAreShownAfterTheSnap)
{
    struct Case
    {
        int32_t index;
        float value;
        const char* told; // nullptr: ignored
    };
    const int32_t last = VstSampler::kParameterCount - 1;
    // The table stores only a pointer into this string, so the string must be a named variable
    // that outlives the loop.
    const std::string lastLine = "parameter " + std::to_string(last) + " 0.25";
    // The editor gets the value the sampler kept, not the one passed in: index 1 turns 0.499 into
    // 0.5, while index 2 leaves 0.3 alone. 128 + 237 * 3 + 7 is 846. Valid indices run from 0 to
    // kParameterCount - 1, and the two rows just outside are ignored.
    const Case cases[] = {
        { 0, 0.5f, "parameter 0 0.5" },
        { 1, 0.499f, "parameter 1 0.5" },
        { 2, 0.3f, "parameter 2 0.3" },
        { 128 + 237 * 3 + 7, 0.75f, "parameter 846 0.75" },
        { last, 0.25f, lastLine.c_str() },
        { VstSampler::kParameterCount, 0.25f, nullptr },
        { -1, 0.25f, nullptr },
    };
    for (const Case& c : cases) {
        calls().clear();
        sampler->setParameter(c.index, c.value);
        EXPECT_EQ(calls(), c.told ? Calls { c.told } : Calls {}) << c.index;
    }
}

TEST_F(EditorFixture, AParameterSetOnAnotherThreadReachesTheEditorOnlyThroughService)
{
    std::thread automation([this] { sampler->setParameter(0, 0.25f); });
    // Joining first means the change has surely been posted, so the empty list shows that it is
    // waiting and not merely late.
    automation.join();
    EXPECT_TRUE(calls().empty());
    sampler->serviceEngine();
    EXPECT_EQ(calls(), (Calls { "parameter 0 0.25" }));
    calls().clear();
    // A second service finds nothing, as a posted change is delivered once.
    sampler->serviceEngine();
    EXPECT_TRUE(calls().empty());
}

class EditorQuickControls : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The programs of channels 0 and 2 get the same zone and targets. Channel 0 has the focus,
        // so any difference in what the editor hears comes from the focus alone.
        for (int32_t c : { 0, 2 }) {
            VstSamplerPatch* program = sampler->getProgramSlot(c);
            VstSample* zone = addZone(program, "q");
            zone->controllers[0] = 3; // no default assignment moves anything with it
            VsUserParamSet* set = program->getQuickControls(true);
            // Control 10000 + n moves the target in place n. Target 7 on channel 0 is shown as
            // parameter 128 + 7 = 135, targets 404 and 413 are shown under their own numbers, and
            // 300 shows nothing.
            set->setTarget(0, 7);
            set->setTarget(1, 404);
            set->setTarget(2, 413);
            set->setTarget(3, 300);
        }
        // Drops whatever the set-up itself may have told the editor.
        calls().clear();
    }
};

TEST_F(EditorQuickControls, TheFocusChannelsQuickControlsAreShownAtOnceFromTheMainThread)
{
    struct Case
    {
        int32_t control;
        const char* told;
    };
    const Case cases[] = {
        { 10000, "parameter 135 0.5" },
        { 10001, "target 404 0.5" },
        { 10002, "target 413 0.5" },
        { 10003, nullptr }, // a target that does nothing
    };
    for (const Case& c : cases) {
        calls().clear();
        // With false as the last argument the change is told inside the call, with no
        // serviceEngine needed.
        sampler->setQuickControl(0, c.control, 0.5f, false);
        EXPECT_EQ(calls(), c.told ? Calls { c.told } : Calls {}) << c.control;
        // Another channel's quick control is not the editor's business.
        calls().clear();
        sampler->setQuickControl(2, c.control, 0.5f, false);
        EXPECT_TRUE(calls().empty()) << c.control;
    }
}

TEST_F(EditorQuickControls, ADirectQuickControlIsPostedForTheMainThread)
{
    // With true as the last argument the change is queued even though this is the main thread.
    // serviceEngine then tells the changes in the order they were made.
    sampler->setQuickControl(0, 10000, 1.0f, true);
    sampler->setQuickControl(0, 10001, 0.25f, true);
    sampler->setQuickControl(0, 10002, 0.75f, true);
    EXPECT_TRUE(calls().empty());
    sampler->serviceEngine();
    EXPECT_EQ(calls(), (Calls { "parameter 135 1", "target 404 0.25", "target 413 0.75" }));
}

TEST_F(EditorFixture, AControllerAssignmentOnTheFocusChannelIsShown)
{
    VsMidiControllerMap map;
    map.setDefaults(); // controller 20 moves "Volume"
    addZone(sampler->getProgramSlot(0), "a");
    addZone(sampler->getProgramSlot(3), "b");
    // The assignment succeeds on channel 3 as well, but that channel lacks the focus, so no line
    // appears. On channel 0 the controller's top value 127 becomes 1 at parameter 128, the first
    // one of that channel.
    ASSERT_TRUE(map.apply(*sampler, 3, 20, 127));
    EXPECT_TRUE(calls().empty());
    ASSERT_TRUE(map.apply(*sampler, 0, 20, 127));
    EXPECT_EQ(calls(), (Calls { "parameter 128 1" }));
}

TEST_F(EditorFixture, TheEditorsReWireDeviceModeForbidsOtherOutputs)
{
    EXPECT_TRUE(sampler->canConfigureOutputs());
    sampler->recorder.hostMode = IVsEditor::kHostModeRewireDevice;
    EXPECT_FALSE(sampler->canConfigureOutputs());
    // The recorder still holds the device mode, but with no editor open it is not asked, so
    // outputs are allowed again.
    sampler->editorOpen = false;
    EXPECT_TRUE(sampler->canConfigureOutputs());
}

TEST_F(EditorFixture, TheEditorsStoredStateTravelsInTheGlobalSettings)
{
    // The four bytes all differ, so a wrong offset or byte order would show. In decimal, as the
    // recorder writes it, the value is 305419896.
    sampler->recorder.storedState = 0x12345678;
    std::vector<uint8_t> chunk = globals();
    EXPECT_EQ(editorGet32(chunk, 276), 0x12345678);
    editorPut32(chunk, 312, 4); // voice buffer size, held to 16..512
    ASSERT_TRUE(readGlobals(chunk));
    // The stored state comes back before the options; the buffer size after
    // it was held in range.
    EXPECT_EQ(sampler->recorder.only("set"), (Calls { "setStoredState 305419896", "setVoiceBufferSize 16" }));
    EXPECT_TRUE(sampler->recorder.only("askOutputs").empty()); // same outputs: no question
}

TEST_F(EditorFixture, OtherOutputsInTheGlobalSettingsAreAQuestionWhoseApplyEndsTheLoad)
{
    std::vector<uint8_t> chunk = globals();
    // The mono, stereo and surround counts lie one after the other, four bytes each. 2, 3 and 1
    // differ from the instance's own counts, which is what raises the question.
    editorPut32(chunk, 588, 2);
    editorPut32(chunk, 592, 3);
    editorPut32(chunk, 596, 1);
    struct Case
    {
        int32_t answer;
        bool result;
    };
    // Only answer 1 makes the read return false. The question comes again on each load, as no
    // answer changes the running instance's counts.
    for (const Case c : { Case { 0, true }, Case { 1, false }, Case { 2, true } }) {
        calls().clear();
        sampler->recorder.outputsAnswer = c.answer;
        EXPECT_EQ(readGlobals(chunk), c.result) << c.answer;
        EXPECT_EQ(sampler->recorder.only("askOutputs"), (Calls { "askOutputs 2 3 1" }));
    }
    // The outputs take effect only in a new instance.
    EXPECT_EQ(sampler->getOutputCount(2), 9);
    // The rest of the chunk is read all the same.
    sampler->setBankName("before");
    sampler->recorder.outputsAnswer = 1;
    EXPECT_FALSE(readGlobals(chunk));
    EXPECT_STREQ(sampler->getBankName(), "Brisel");
}

TEST_F(EditorFixture, AnOldBankAsksForItsFixedOutputs)
{
    std::vector<uint8_t> chunk = globals();
    for (int32_t version : { 4112, 4111 }) {
        // The version number sits at byte 8. With 4112 the question names 4, 4 and 1 whatever
        // counts the chunk holds; with 4111 nothing is asked, so the prepared answer of 1 has no
        // effect and the read returns true.
        editorPut32(chunk, 8, version);
        calls().clear();
        sampler->recorder.outputsAnswer = 1;
        EXPECT_EQ(readGlobals(chunk), version != 4112) << version;
        EXPECT_EQ(sampler->recorder.only("askOutputs"), version == 4112 ? Calls { "askOutputs 4 4 1" } : Calls {});
    }
}

TEST_F(EditorFixture, TheDefaultBankAfterTheUsersOwnOutputsAsksNothing)
{
    std::vector<uint8_t> bankOutputs;
    {
        // A default bank made by an instance with other outputs.
        sampler->setOutputCounts(1, 2, 0);
        ASSERT_TRUE(sampler->saveDefaultBank());
        // Back to the usual counts, so that the saved bank now disagrees with the instance that
        // will load it.
        sampler->setOutputCounts(0, 9, 0);
    }
    // The answer stays 1 for both loads, so only the setting makes the difference: at 1 the
    // question is skipped and the load succeeds, at 0 it is asked and the load returns false.
    sampler->recorder.outputsAnswer = 1;
    VstSettingsGroup configuration("configuration");
    configuration.setInt("OutputsUserChange", 1);
    calls().clear();
    EXPECT_TRUE(sampler->loadDefaultBank());
    EXPECT_TRUE(sampler->recorder.only("askOutputs").empty());
    configuration.setInt("OutputsUserChange", 0);
    calls().clear();
    EXPECT_FALSE(sampler->loadDefaultBank());
    EXPECT_EQ(sampler->recorder.only("askOutputs"), (Calls { "askOutputs 1 2 0" }));
}

TEST_F(EditorFixture, AProgramFileLoadsWithUpdatesSuspendedAndIsToldToTheEditor)
{
    addZone(sampler->getProgramSlot(0), "a");
    const std::string file = path("one.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(file.c_str()), sampler->getProgramSlot(0)));
    calls().clear();
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(file.c_str()), sampler->getProgramSlot(5), false));
    // Makes sure that front() and end() - 2 exist. The lines in between are left unchecked, as
    // only the frame around the load matters here.
    ASSERT_GE(calls().size(), 3u);
    EXPECT_EQ(calls().front(), "suspend on");
    EXPECT_EQ(Calls(calls().end() - 2, calls().end()), (Calls { "fileLoaded " + file + " strict", "suspend off" }));
    EXPECT_STREQ(sampler->getCurrentFilePath().getCString(), file.c_str());

    // A refused file is not told; the suspension is undone all the same.
    const std::string bad = path("bad.fxp");
    // The opening mark is right, so the file is refused for what follows it.
    std::ofstream(bad, std::ios::binary) << "CcnK....XXXX";
    calls().clear();
    EXPECT_FALSE(sampler->loadProgramFile(VstPath(bad.c_str()), sampler->getProgramSlot(5), false));
    EXPECT_EQ(calls(), (Calls { "suspend on", "suspend off" }));

    // Without an editor the program loads too.
    sampler->editorOpen = false;
    EXPECT_TRUE(sampler->loadProgramFile(VstPath(file.c_str()), sampler->getProgramSlot(6), false));
}

TEST_F(EditorFixture, ABankFileIsToldAfterItsPrograms)
{
    addZone(sampler->getProgramSlot(1), "a");
    const std::string file = path("set.fxb");
    ASSERT_TRUE(sampler->saveBankFile(VstPath(file.c_str()), nullptr));
    calls().clear();
    ASSERT_TRUE(sampler->loadBankFile(VstPath(file.c_str()), nullptr));
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back(), "fileLoaded " + file + " strict");
    EXPECT_EQ(sampler->recorder.only("fileLoaded").size(), 1u);

    // Into a folder as well.
    calls().clear();
    // Loading into a folder tells the file and nothing else, not even a suspension.
    ASSERT_TRUE(sampler->loadBankFile(VstPath(file.c_str()), sampler->getProgramSlot(7)));
    EXPECT_EQ(calls(), (Calls { "fileLoaded " + file + " strict" }));

    std::vector<uint8_t> bytes(200, 0);
    std::memcpy(bytes.data(), "CcnK", 4);
    std::memcpy(bytes.data() + 8, "FPCh", 4); // a program file is no bank
    const std::string bad = path("bad.fxb");
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Unlike a refused program file, a refused bank file does not leave even the pair of suspend
    // lines.
    calls().clear();
    EXPECT_FALSE(sampler->loadBankFile(VstPath(bad.c_str()), nullptr));
    EXPECT_TRUE(calls().empty());
}

TEST_F(EditorFixture, ARestoredStateTellsTheProgramTheFileAndAgainWhenTheEditorAgrees)
{
    addZone(sampler->getProgramSlot(0), "a");
    void* data = nullptr;
    const int32_t programSize = sampler->getChunk(&data, true);
    ASSERT_GT(programSize, 0);
    // Copied at once, because the chunk's memory belongs to the sampler and the next getChunk call
    // may replace it.
    const std::vector<uint8_t> program(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + programSize);
    const int32_t bankSize = sampler->getChunk(&data, false);
    ASSERT_GT(bankSize, 0);
    std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bankSize);

    struct Case
    {
        bool isProgram;
        bool answer;
        const char* file;
        Calls tail;
    };
    const std::string song = path("song.fxb");
    // Each tail holds the last lines of a load. When the editor agrees, 1001 and 1000 come once
    // more before updates resume; when it declines, they do not. Only banks are told as strict,
    // and without a host file the path is empty.
    const Case cases[] = {
        { true, true, "", { "notify 1001", "fileLoaded ", "notify 1001", "notify 1000", "suspend off" } },
        { true, false, "", { "notify 1001", "fileLoaded ", "suspend off" } },
        { false, true, song.c_str(),
            { "notify 1001", "fileLoaded " + song + " strict", "notify 1001", "notify 1000", "suspend off" } },
        { false, false, "", { "notify 1001", "fileLoaded  strict", "suspend off" } },
    };
    for (const Case& c : cases) {
        sampler->chunkFile = c.file;
        sampler->recorder.fileLoadedAnswer = c.answer;
        calls().clear();
        // setChunk takes a pointer to writable bytes, so each case gets its own copy and cannot
        // spoil the next one.
        std::vector<uint8_t> bytes = c.isProgram ? program : bank;
        EXPECT_EQ(sampler->setChunk(bytes.data(), int32_t(bytes.size()), c.isProgram), 1);
        // One more than the tail, so that the leading "suspend on" is a line of its own.
        ASSERT_GE(calls().size(), c.tail.size() + 1);
        EXPECT_EQ(calls().front(), "suspend on");
        EXPECT_EQ(Calls(calls().end() - std::ptrdiff_t(c.tail.size()), calls().end()), c.tail)
            << c.isProgram << c.answer;
        EXPECT_EQ(sampler->recorder.only("fileLoaded").size(), 1u);
        EXPECT_STREQ(sampler->getCurrentFilePath().isEmpty() ? "" : sampler->getCurrentFilePath().getCString(), c.file);
    }

    // A refused bank changes nothing, so nothing is told.
    sampler->chunkFile.clear();
    bank[0] = 'X';
    calls().clear();
    sampler->setChunk(bank.data(), int32_t(bank.size()), false);
    EXPECT_EQ(calls(), (Calls { "suspend on", "suspend off" }));
}

// The file a host saves its state to is the chunk's stored place: the
// program chunk ends with the trailer naming it ("Brrp", the text's length
// with its zero, the text), and without a file it has none.
TEST_F(EditorFixture, AChunkTheHostSavesToAFileEndsWithThatFilesPlace)
{
    addZone(sampler->getProgramSlot(0), "a");
    void* data = nullptr;
    sampler->chunkFile.clear();
    const int32_t bareSize = sampler->getChunk(&data, true);
    ASSERT_GT(bareSize, 0);
    // Built with an explicit length, since the chunk is binary and may contain zero bytes that
    // would end a plain C string.
    const std::string bare(static_cast<const char*>(data), size_t(bareSize));
    EXPECT_EQ(bare.find("Brrp"), std::string::npos);

    sampler->chunkFile = "/x/y.fxp";
    const int32_t namedSize = sampler->getChunk(&data, true);
    ASSERT_GT(namedSize, 0);
    const std::string named(static_cast<const char*>(data), size_t(namedSize));
    // The length must be given because the literal contains zeros and would otherwise stop after
    // "Brrp". It is 4 for the mark, 4 for the length field, 8 for the path and 1 for its zero, 17
    // in all; the field holds 8 + 1 = 9.
    EXPECT_EQ(named, bare + std::string("Brrp\0\0\0\x09/x/y.fxp\0", 17));
    EXPECT_STREQ(sampler->getCurrentFilePath().getCString(), "/x/y.fxp");

    // Asked again without a file: the stored place goes.
    sampler->chunkFile.clear();
    ASSERT_EQ(sampler->getChunk(&data, true), bareSize);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(bareSize)), bare);
    EXPECT_TRUE(sampler->getCurrentFilePath().isEmpty());
}

TEST_F(EditorFixture, StatusRefreshesReachTheEditor)
{
    sampler->refreshEditorStatus();
    EXPECT_EQ(calls(), (Calls { "refreshStatus" }));
}

TEST(EditorProduct, TheEditorHearsOfTheOpenBeforeTheDefaultBankLoads)
{
    Bundle bundle;
    {
        // This instance only leaves a default bank for the product to find, and is gone before the
        // product is made.
        VstSampler maker(nullptr, 1, 3920);
        maker.open();
        ASSERT_TRUE(maker.saveDefaultBank());
    }
    WithEditor<Brisel> product;
    // Set before open(), unlike in the fixture, because here the lines recorded during the opening
    // are what is tested.
    product.editorOpen = true;
    product.open();
    const Calls opened = product.recorder.only("opened");
    EXPECT_EQ(opened, (Calls { "opened first" }));
    const Calls& calls = product.recorder.calls;
    const auto at = std::find(calls.begin(), calls.end(), "opened first");
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    const auto loaded = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("fileLoaded", 0) == 0; });
    ASSERT_NE(loaded, calls.end());
    // This also covers a missing "opened first": its iterator would then be end(), which is not
    // before the loaded line.
    EXPECT_LT(at, loaded);
    // The engine is made suspended, and the editor hears so.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "notify 1005"), calls.end());
}

} // namespace plugintest
