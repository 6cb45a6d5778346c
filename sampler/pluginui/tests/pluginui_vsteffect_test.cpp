// The instrument behind our VST 2 entry, driven through its effect
// record by a host of the test's own.
#include "pluginui_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "sampler/pluginui/vstsamplereditor.h"
#include "platform/bundle/image.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/editoridlepump.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/streaming/tests/streamingheldback.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace pluginuitest {

namespace {

// What the test's host answers for the process level, and the window sizes
// the plug-in asked for.
int32_t gVstEffectLevel = 0;
std::vector<std::pair<int32_t, int32_t>> gVstEffectSizes;
// Automation and gestures as the host got them: opcode, index, value.
std::vector<std::tuple<int32_t, int32_t, float>> gVstEffectEdits;

intptr_t vstEffectHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    if (opcode == audioMasterSizeWindow) {
        gVstEffectSizes.emplace_back(index, int32_t(value));
        return 1;
    }
    if (opcode == 0 || opcode == 43 || opcode == 44) // automate, begin edit, end edit
        gVstEffectEdits.emplace_back(opcode, index, opt);
    return opcode == audioMasterGetCurrentProcessLevel ? gVstEffectLevel : 0;
}

class VstEffectEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pluginUIHeadless();
        effect = BriselVstPluginMain(&vstEffectHost);
        ASSERT_NE(effect, nullptr);
        instrument = briselVstInstrument(effect);
        ASSERT_NE(instrument, nullptr);
    }
    void TearDown() override
    {
        if (effect)
            dispatch(effClose);
        pluginUIPump();
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // A zone of program 1 over a three-second tone, its audio loaded: its
    // start is still being read when this returns.
    VstSample* addToneZone()
    {
        std::vector<unsigned char> data;
        for (int32_t f = 0; f < 3 * 44100; ++f) {
            const auto v = uint16_t(int16_t(std::lround(8000 * std::sin(f * 0.05))));
            data.push_back(uint8_t(v & 0xFF));
            data.push_back(uint8_t(v >> 8));
        }
        const std::string path = folder.file("tone.wav");
        filesWriteBytes(path, audioWave(1, 1, 44100, 16, data));
        VstSamplerPatch* program = instrument->getProgramSlot(0);
        VstSample* zone = instrument->getSamplePool()->newSample(program);
        zone->position = program->getSampleCount();
        program->addSample(zone);
        VstPath where(path.c_str());
        zone->setSamplePath(&where);
        EXPECT_TRUE(zone->loadAudio(false));
        return zone;
    }

    AEffect* effect = nullptr;
    VstSampler* instrument = nullptr;
    FilesTempFolder folder;
};

} // namespace

// A host that renders offline gets processing only once the start of every
// sample is in memory; a real-time host does not wait.
TEST_F(VstEffectEntry, AnOfflineHostResumesOnlyOnceEverySamplesStartIsCached)
{
    for (const int32_t level : { kVstProcessLevelOffline, kVstProcessLevelRealtime }) {
        SCOPED_TRACE(level);
        gVstEffectLevel = level;
        VstSample* zone = addToneZone();
        SampleAudioFileNewDs* stream = zone->getStream();
        ASSERT_NE(stream, nullptr);
        dispatch(effMainsChanged, 0, 1);
        EXPECT_EQ(instrument->getRenderPace(), level == kVstProcessLevelOffline ? RenderPace::Offline : RenderPace::RealTime);
        if (level == kVstProcessLevelOffline) {
            EXPECT_TRUE(instrument->getSamplePool()->isPreloadCached());
            std::vector<float> page(size_t(stream->getFramesPerPage()) * 2);
            int32_t held = 0;
            for (int32_t p = 0; p < stream->getPageCount(); ++p)
                if (stream->isPageLocked(p)) {
                    ++held;
                    EXPECT_GT(stream->readFramesFromCache(p, page.data(), int32_t(page.size()), 0), 0) << p;
                }
            EXPECT_GT(held, 0);
        }
        dispatch(effMainsChanged, 0, 0);
    }
    gVstEffectLevel = 0;
}

// A host that does not say its level may render as fast as it goes, and
// its first blocks are not ahead of the clock, so they wait for nothing:
// resuming waits until every sample's start is cached, and a note at the
// first frame sounds from there though the streaming threads were held
// back while the zone loaded.
TEST_F(VstEffectEntry, ANoteAtTheFirstFrameSoundsWhereTheHostDoesNotSayItsLevel)
{
    gVstEffectLevel = kVstProcessLevelUnknown;
    StreamingHeldBack holder(std::chrono::milliseconds(200));
    addToneZone();
    instrument->patchChanged(instrument->getProgramSlot(0), true);
    constexpr int32_t kFrames = 512;
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, kFrames);
    dispatch(effMainsChanged, 0, 1);
    VstMidiEvent note {};
    note.type = kVstMidiType;
    note.byteSize = int32_t(sizeof(VstMidiEvent));
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    alignas(VstEvents) char list[vstEventsSize(1)] = {};
    auto* events = reinterpret_cast<VstEvents*>(list);
    events->numEvents = 1;
    vstEventRecords(events)[0] = reinterpret_cast<VstEvent*>(&note);
    dispatch(effProcessEvents, 0, 0, events);
    std::vector<std::vector<float>> buffers(size_t(effect->numOutputs), std::vector<float>(kFrames));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    effect->processReplacing(effect, nullptr, outputs.data(), kFrames);
    holder.join();
    // Silence is not quite 0: the voices keep a tiny offset against denormals.
    const auto sound = std::find_if(buffers[0].begin(), buffers[0].end(), [](float s) { return std::fabs(s) > 1e-4f; });
    EXPECT_LE(sound - buffers[0].begin(), 4) << "the first block's sound begins at frame " << (sound - buffers[0].begin());
    dispatch(effMainsChanged, 0, 0);
}

// The host's vendor requests: the default bank is saved where the
// instrument loads it from, help is offered only with a manual, the about
// box and unknown requests are left to the host.
TEST_F(VstEffectEntry, VendorRequestsForTheDefaultBankHelpAndAbout)
{
    const std::string contents = folder.file("Brisel.vst/Contents");
    std::filesystem::create_directories(contents);
    platform::bundle::setContentsFolderOverride(contents);
    const int32_t kvCA = vstFourCC("kvCA");
    auto ask = [&](const char(&code)[5], float option = 0) {
        return dispatch(effVendorSpecific, kvCA, vstFourCC(code), nullptr, option);
    };
    EXPECT_EQ(ask("?ADB"), 1);
    EXPECT_EQ(ask("?Hel"), 0);
    EXPECT_EQ(ask("?Abo"), 0);
    EXPECT_EQ(ask("SAbo", 1), 0);
    EXPECT_EQ(ask("Whee", 1), 0); // no editor open
    EXPECT_EQ(ask("?Xyz"), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, vstFourCC("kvCB"), vstFourCC("?ADB")), 0);

    EXPECT_EQ(ask("SADB", 1), 1);
    const std::string bank = contents + "/" + VstSampler::kDefaultBankName;
    ASSERT_TRUE(std::filesystem::exists(bank));
    // The instrument's own bank file, which it takes back as its default bank.
    const std::string copy = folder.file("copy.fxb");
    ASSERT_TRUE(instrument->saveBankFile(VstPath(copy.c_str()), nullptr));
    EXPECT_EQ(filesReadBytes(bank), filesReadBytes(copy));
    EXPECT_TRUE(instrument->loadDefaultBank());

    std::filesystem::create_directories(contents + "/documentation");
    std::ofstream(contents + "/documentation/Brisel.pdf") << "%PDF-1.4\n";
    EXPECT_EQ(ask("?Hel"), 1);
    platform::bundle::setContentsFolderOverride("");
}

// The keys of a program the host asks for are those under its zones' ranges,
// however they fall on the bytes of the answer.
TEST_F(VstEffectEntry, AProgramsKeysAreTheKeysUnderItsZones)
{
    VstSamplerPatch* program = instrument->getProgramSlot(3);
    ASSERT_NE(program, nullptr);
    const int32_t ranges[][2] = { { -4, 2 }, { 5, 5 }, { 9, 30 }, { 40, 47 }, { 44, 50 }, { 63, 64 }, { 100, 140 } };
    for (const auto& r : ranges) {
        VstSample* zone = instrument->getSamplePool()->newSample(program);
        zone->position = program->getSampleCount();
        zone->keyLow = r[0];
        zone->keyHigh = r[1];
        program->addSample(zone);
    }
    uint8_t keys[16];
    std::memset(keys, 0xAA, sizeof keys);
    ASSERT_EQ(dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Keys"), keys, 3), 1);
    for (int32_t k = 0; k < 128; ++k) {
        bool under = false;
        for (const auto& r : ranges)
            under = under || (k >= r[0] && k <= r[1]);
        EXPECT_EQ(((keys[k >> 3] >> (k & 7)) & 1) != 0, under) << "key " << k;
    }
}

// The editor in a host window: a change of its size reaches the host at the
// next editor idle, once.
TEST_F(VstEffectEntry, TheEditorTellsTheHostOfItsNewSize)
{
    gVstEffectSizes.clear();
    const uint64_t host = pluginUIHostWindow();
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(host))), 1);
    auto* editor = dynamic_cast<VstSamplerEditor*>(instrument->getEditorObject());
    ASSERT_NE(editor, nullptr);
    dispatch(effEditIdle);
    EXPECT_TRUE(gVstEffectSizes.empty());
    editor->setContentSize(640, 480);
    dispatch(effEditIdle);
    dispatch(effEditIdle);
    EXPECT_EQ(gVstEffectSizes, (std::vector<std::pair<int32_t, int32_t>> { { 640, 480 } }));
    dispatch(effEditClose);
    gVstEffectSizes.clear();
}

// The host closes the editor from its idle callback while the editor's own
// loop runs inside an idle pass (a menu, a dialog; the host is ending): the
// loop ends, the editor closes once the pass returned, and the toolkit runs
// on afterwards.
AEffect* gVstClosingEffect = nullptr;
int32_t gVstClosingIdles = 0;

intptr_t vstClosingHost(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterIdle && effect == gVstClosingEffect && ++gVstClosingIdles == 3)
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    return 0;
}

// Runs a loop of the toolkit's own when its message arrives.
class VstLoopRunner : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("RunLoop"))
            return CmObject::receiveMessage(message);
        windowDuringLoop = true;
        while (passes < 200 && gController->processEvents()) {
            ++passes;
            windowDuringLoop = windowDuringLoop && editor && editor->getEditorWindow();
        }
        return 1;
    }
    VstSamplerEditor* editor = nullptr;
    int32_t passes = 0;
    bool windowDuringLoop = false;
};

TEST(VstEffectLoops, AHostClosingTheEditorFromInsideItsLoopEndsTheLoopAndClosesAfterIt)
{
    pluginUIHeadless();
    AEffect* effect = BriselVstPluginMain(&vstClosingHost);
    ASSERT_NE(effect, nullptr);
    auto send = [&](int32_t opcode, void* ptr = nullptr) { return effect->dispatcher(effect, opcode, 0, 0, ptr, 0); };
    const uint64_t host = pluginUIHostWindow();
    ASSERT_EQ(send(effEditOpen, reinterpret_cast<void*>(uintptr_t(host))), 1);
    auto* editor = dynamic_cast<VstSamplerEditor*>(briselVstInstrument(effect)->getEditorObject());
    ASSERT_NE(editor, nullptr);
    gVstClosingEffect = effect;
    gVstClosingIdles = 0;
    auto* runner = new VstLoopRunner;
    runner->editor = editor;
    FMessenger::getMain()->post(runner, new FMessage("RunLoop"), true);
    for (int32_t pass = 0; pass < 20 && runner->passes == 0; ++pass) {
        pluginUIHeadless().advance(20);
        send(effEditIdle);
    }
    EXPECT_EQ(gVstClosingIdles, 3) << "each pass of the loop idles the host";
    EXPECT_EQ(runner->passes, 2) << "the loop ended at the host's close";
    EXPECT_TRUE(runner->windowDuringLoop) << "the editor closed under its running loop";
    EXPECT_EQ(editor->getEditorWindow(), nullptr) << "closed once the pass returned";
    EXPECT_FALSE(gController->isQuitting()) << "the toolkit runs on";
    gVstClosingEffect = nullptr;
    runner->release();
    send(effClose);
    pluginUIPump();
}

// A host that sends no idle leaves the editor to the pump, whose pass runs
// the editor's own loop (a menu the user opened). The host's idle calls skip
// it, and any other call, a close among them, ends that loop and goes ahead
// rather than keep the host's thread waiting on the user.
class VstPumpedLoop : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("RunLoop"))
            return CmObject::receiveMessage(message);
        thread = std::this_thread::get_id();
        running = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool quit = false;
        while (!quit && std::chrono::steady_clock::now() < until)
            quit = !gController->processEvents();
        endedByQuit = quit;
        running = false;
        return 1;
    }
    std::atomic<std::thread::id> thread {};
    std::atomic<bool> running { false };
    std::atomic<bool> endedByQuit { false };
};

TEST(VstEffectLoops, AHostCallWhileThePumpsPassRunsALoopEndsTheLoopAndGoesAhead)
{
    pluginUIHeadless();
    AEffect* effect = BriselVstPluginMain(&vstClosingHost);
    ASSERT_NE(effect, nullptr);
    auto send = [&](int32_t opcode, void* ptr = nullptr) { return effect->dispatcher(effect, opcode, 0, 0, ptr, 0); };
    ASSERT_EQ(send(effEditOpen, reinterpret_cast<void*>(uintptr_t(pluginUIHostWindow()))), 1);
    auto* loop = new VstPumpedLoop;
    FMessenger::getMain()->post(loop, new FMessage("RunLoop"), true);
    // The clock the editor's idle goes by moves only when told to.
    for (int32_t i = 0; i < 1000 && !loop->running; ++i) {
        pluginUIHeadless().advance(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(loop->running) << "the pump never served the editor";
    EXPECT_NE(loop->thread.load(), std::this_thread::get_id());

    EXPECT_EQ(send(effEditIdle), 0);
    EXPECT_TRUE(loop->running) << "an idle call ended the pump's loop";
    EXPECT_GE(send(effGetProgram), 0);
    EXPECT_FALSE(loop->running) << "the host's call went ahead inside the loop";
    EXPECT_TRUE(loop->endedByQuit) << "the loop ran to its time limit";
    {
        std::lock_guard<std::recursive_mutex> host(EditorIdlePump::dispatchLock());
        EXPECT_FALSE(gController->isQuitting()) << "the toolkit runs on";
    }
    auto* editor = dynamic_cast<VstSamplerEditor*>(briselVstInstrument(effect)->getEditorObject());
    ASSERT_NE(editor, nullptr);
    send(effEditClose);
    EXPECT_EQ(editor->getEditorWindow(), nullptr);
    loop->release();
    send(effClose);
    pluginUIPump();
}

// A control moved in the editor reaches the host as automation inside the
// control's gesture: begin edit (43), automate (0), end edit (44).
TEST_F(VstEffectEntry, AControlsEditReachesTheHostAsAutomationInsideItsGesture)
{
    gVstEffectEdits.clear();
    auto* proxy = new VSTParameterProxy(instrument, 2);
    proxy->beginEdit();
    proxy->setNormalized(0.75f);
    proxy->endEdit();
    proxy->release();
    EXPECT_EQ(gVstEffectEdits, (std::vector<std::tuple<int32_t, int32_t, float>> {
                                   { 43, 2, 0.0f }, { 0, 2, 0.75f }, { 44, 2, 0.0f } }));
    gVstEffectEdits.clear();
}

// The embedding protocol as Linux hosts use it, by the numbers they send:
// the rectangle before the editor opens, the open in the host's window (an
// X11 window id on X11), a second open moving the editor, closes at any time.
TEST_F(VstEffectEntry, TheEditorIsSizedBeforeItOpensAndClosesAtAnyTime)
{
    EXPECT_EQ(effect->flags, 0x100 | 0x10 | 0x20 | 0x1);
    auto* editor = dynamic_cast<VstSamplerEditor*>(instrument->getEditorObject());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(dispatch(15), 0) << "a close before any open";
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(13, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_GT(rect->right - rect->left, 0);
    EXPECT_GT(rect->bottom - rect->top, 0);
    EXPECT_EQ(editor->getEditorWindow(), nullptr) << "the rectangle comes without opening the editor";

    const uint64_t first = pluginUIHostWindow();
    ASSERT_EQ(dispatch(14, 0, 0, reinterpret_cast<void*>(uintptr_t(first))), 1);
    EXPECT_NE(editor->getEditorWindow(), nullptr);
    EXPECT_EQ(dispatch(14, 0, 0, nullptr), 0) << "no window to open in";
    const uint64_t second = pluginUIHostWindow();
    ASSERT_EQ(dispatch(14, 0, 0, reinterpret_cast<void*>(uintptr_t(second))), 1);
    EXPECT_EQ(editor->getParentWindow(), reinterpret_cast<void*>(uintptr_t(second)));
    dispatch(19);
    dispatch(15);
    EXPECT_EQ(editor->getEditorWindow(), nullptr);
    dispatch(15);
    dispatch(19);
    pluginUIPump();
    // Closing the effect with its editor open closes the editor first.
    ASSERT_EQ(dispatch(14, 0, 0, reinterpret_cast<void*>(uintptr_t(second))), 1);
}

} // namespace pluginuitest

namespace pluginuitest {

// Hosts open a second instance while the first lives and close them in any
// order; the last one saves the settings.
TEST(VstEffectInstances, TwoInstancesCloseInEitherOrder)
{
    pluginUIHeadless();
    for (bool firstGoesFirst : { true, false }) {
        AEffect* first = BriselVstPluginMain(&vstEffectHost);
        ASSERT_NE(first, nullptr);
        AEffect* second = BriselVstPluginMain(&vstEffectHost);
        ASSERT_NE(second, nullptr);
        // The second takes the first's state, as a host restoring a session does.
        void* data = nullptr;
        const intptr_t size = first->dispatcher(first, effGetChunk, 0, 0, &data, 0);
        ASSERT_GT(size, 0);
        std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
        second->dispatcher(second, effSetChunk, 0, intptr_t(chunk.size()), chunk.data(), 0);
        for (AEffect* e : { first, second }) {
            e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
            std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(512));
            std::vector<float*> outputs;
            for (auto& b : buffers)
                outputs.push_back(b.data());
            e->processReplacing(e, nullptr, outputs.data(), 512);
            e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
        }
        AEffect* a = firstGoesFirst ? first : second;
        AEffect* b = firstGoesFirst ? second : first;
        a->dispatcher(a, effClose, 0, 0, nullptr, 0);
        pluginUIPump();
        b->dispatcher(b, effClose, 0, 0, nullptr, 0);
        pluginUIPump();
    }
}

} // namespace pluginuitest

namespace pluginuitest {

namespace {

// Takes the keys the editor passes on, and tells what it got.
class VstEffectKeys : public UEventReceiver
{
public:
    bool onKeyDown(const UKeyCode& key) override
    {
        downs.push_back(key);
        return takes;
    }
    bool onKeyUp(const UKeyCode& key) override
    {
        ups.push_back(key);
        return takes;
    }
    std::vector<UKeyCode> downs;
    std::vector<UKeyCode> ups;
    bool takes = true;
};

} // namespace

// A host that forwards the keys typed into its own window: character, key
// and the published modifier bits, whose Control is the toolkit's Command
// (the menus' key) and whose Command its Control. Taken or not, as the
// editor answers; nothing without an open editor.
TEST_F(VstEffectEntry, KeysAHostForwardsReachTheEditorWithTheirModifiers)
{
    VstEffectKeys keys;
    UController::setEventReceiver(&keys);
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0, nullptr, 0), 0) << "no editor open";
    EXPECT_TRUE(keys.downs.empty());

    ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(pluginUIHostWindow()))), 1);
    struct Case
    {
        int32_t character;
        intptr_t key;
        int32_t bits;
        uint8_t modifiers;
    };
    const Case cases[] = {
        { 'q', 0, MODIFIER_CONTROL, UKeyCode::kCommand },
        { 'q', 0, MODIFIER_COMMAND, UKeyCode::kControl },
        { 'A', 0, MODIFIER_SHIFT | MODIFIER_ALTERNATE, UKeyCode::kShift | UKeyCode::kOption },
        { 0, 40, 0, 0 },
    };
    for (const Case& c : cases) {
        keys.downs.clear();
        keys.ups.clear();
        EXPECT_EQ(dispatch(effEditKeyDown, c.character, c.key, nullptr, float(c.bits)), 1);
        EXPECT_EQ(dispatch(effEditKeyUp, c.character, c.key, nullptr, float(c.bits)), 1);
        ASSERT_EQ(keys.downs.size(), 1u);
        ASSERT_EQ(keys.ups.size(), 1u);
        EXPECT_EQ(keys.downs[0].character, c.character);
        EXPECT_EQ(keys.downs[0].virtualKey, c.key);
        EXPECT_EQ(keys.downs[0].modifiers, c.modifiers) << "bits " << c.bits;
        EXPECT_EQ(keys.ups[0].modifiers, c.modifiers);
    }
    keys.takes = false;
    EXPECT_EQ(dispatch(effEditKeyDown, 'x', 0, nullptr, 0), 0) << "a key the editor leaves is the host's";
    dispatch(effEditClose);
    UController::setEventReceiver(nullptr);
}

} // namespace pluginuitest

namespace pluginuitest {

namespace {

// A host of the test's own that says what it can do, names itself and takes
// files to edit; the opcodes it heard are kept.
struct VstAskedHost
{
    std::vector<std::string> canDo;
    std::vector<std::string> asked;
    std::vector<std::string> edited;
};
VstAskedHost* gVstAskedHost = nullptr;

intptr_t vstAskedHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    VstAskedHost* h = gVstAskedHost;
    if (!h)
        return 0;
    switch (opcode) {
    case audioMasterCanDo: {
        const std::string text = ptr ? static_cast<const char*>(ptr) : "";
        h->asked.push_back(text);
        return std::find(h->canDo.begin(), h->canDo.end(), text) != h->canDo.end() ? 1 : -1;
    }
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Asked Host");
        return 1;
    case audioMasterEditFile:
        h->edited.push_back(static_cast<const char*>(ptr));
        return 1;
    default:
        return 0;
    }
}

} // namespace

// The instrument asks the VST host itself: a ReWire host makes the editor a
// ReWire device's, and a "no" (-1) is no.
TEST(VstEffectHost, TheInstrumentAsksItsHostWhatItCanDo)
{
    pluginUIHeadless();
    struct Case
    {
        std::vector<std::string> canDo;
        int32_t hostMode;
        bool configurable;
    };
    for (const Case& c : { Case { {}, 0, true }, Case { { "KorvelundRewireSlaveMode" }, 3, false } }) {
        VstAskedHost asked;
        asked.canDo = c.canDo;
        gVstAskedHost = &asked;
        AEffect* effect = BriselVstPluginMain(&vstAskedHostCallback);
        ASSERT_NE(effect, nullptr);
        VstSampler* instrument = briselVstInstrument(effect);
        ASSERT_NE(instrument, nullptr);
        ASSERT_NE(instrument->getEditor(), nullptr);
        EXPECT_EQ(instrument->getEditor()->getHostMode(), c.hostMode);
        EXPECT_EQ(instrument->canConfigureOutputs(), c.configurable);
        EXPECT_NE(std::find(asked.asked.begin(), asked.asked.end(), "KorvelundRewireSlaveMode"), asked.asked.end());
        EXPECT_EQ(instrument->canHostDo("editFile"), -1);
        char name[64] = {};
        EXPECT_TRUE(instrument->getHostProductString(name));
        EXPECT_STREQ(name, "Asked Host");
        EXPECT_TRUE(instrument->editFileInHost("/tmp/a.wav"));
        EXPECT_EQ(asked.edited, std::vector<std::string> { "/tmp/a.wav" });
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
        pluginUIPump();
        gVstAskedHost = nullptr;
    }
}

} // namespace pluginuitest
