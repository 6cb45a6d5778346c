#include "platform/aukit/testhost/testhost.h"
#include "platform/sys/tests/childwait.h"
#include "platform/bundle/image.h"
#include "platform/ui/headless.h"
#include "framework/gui/views/uwindow.h"
#include "player/app/vstplughost.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/editor/controllers/briselfulleditor.h"
#include "sampler/engine/ivseditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

// The sampler through its VST 2 entry, hosted by the player's host in
// this process: its record, and its chunk-form program and bank files.

namespace {

// The one-tone bank the bank tool writes without a SoundFont, into a folder.
bool samplerTestToneBank(const std::string& folder)
{
    const std::string bank = folder + "/" + VstSampler::kDefaultBankName;
    childwait::Launch launch;
    launch.argv = { std::string(brisel_binary_dir()) + "/deliverables/plugin/brisel-bank", "-o", bank };
    launch.err = "";
    return childwait::run(launch) == 0;
}

class QuendrixSamplerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<platform::aukit::TemporaryHome>();
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        host = std::make_unique<VstPlugHost>();
        plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
        ASSERT_NE(plug, nullptr);
    }

    void TearDown() override
    {
        host.reset();
        platform::ui::setBackend(nullptr);
        home.reset();
    }

    std::vector<char> chunk(bool program)
    {
        void* data = nullptr;
        const intptr_t size = plug->dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        if (size <= 0 || !data)
            return {};
        return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
    }

    std::string file(const char* name) const { return home->path() + "/" + name; }

    std::unique_ptr<platform::aukit::TemporaryHome> home;
    std::unique_ptr<VstPlugHost> host;
    VstPlug* plug = nullptr;
};

TEST_F(QuendrixSamplerTest, TheEntryAnswersAnInstrumentWithChunksAndAnEditor)
{
    AEffect* effect = plug->getEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(briselVstInstrument(effect), nullptr);
    EXPECT_TRUE(effect->flags & effFlagsIsSynth);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_GT(plug->getNumOutputs(), 0);
    ERect* rect = nullptr;
    EXPECT_EQ(plug->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_GT(rect->right - rect->left, 0);
    EXPECT_GT(rect->bottom - rect->top, 0);
    // It asked for idle time from inside its entry, and gets it.
    EXPECT_TRUE(plug->getNeedsIdle());
}

TEST_F(QuendrixSamplerTest, ChunkProgramAndBankFilesReloadToIdenticalChunks)
{
    const std::vector<char> program = chunk(true);
    const std::vector<char> bank = chunk(false);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(bank.empty());
    ASSERT_EQ(plug->saveProgramTo(file("one.fxp")), 1);
    ASSERT_EQ(plug->saveBankTo(file("all.fxb")), 1);
    // The program file ends with its own place, the trailer that finds its
    // samples once both were moved; a bank keeps it inside its globals.
    const std::string place = file("one.fxp");
    std::string trailer = "Brrp";
    for (int shift = 24; shift >= 0; shift -= 8)
        trailer += char(((place.size() + 1) >> shift) & 0xFF);
    trailer += place + '\0';
    std::ifstream saved(file("one.fxp"), std::ios::binary);
    const std::string programFile((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(programFile.size(), 60 + program.size() + trailer.size());
    EXPECT_EQ(programFile.substr(60), std::string(program.begin(), program.end()) + trailer);
    EXPECT_EQ(std::filesystem::file_size(file("all.fxb")), 160 + bank.size());
    EXPECT_EQ(plug->loadProgramFrom(file("one.fxp")), 1);
    EXPECT_EQ(chunk(true), program);
    EXPECT_EQ(plug->loadBankFrom(file("all.fxb")), 1);
    EXPECT_EQ(chunk(false), bank);
}

// A program the player saved, moved with its samples to another folder
// tree: nothing lies beside it or in a folder named like it, yet it plays,
// found where its stored place says the samples are.
TEST_F(QuendrixSamplerTest, AProgramMovedWithItsSamplesFindsThemRelativeToItsPlace)
{
    VstSampler* instrument = briselVstInstrument(plug->getEffect());
    ASSERT_NE(instrument, nullptr);
    const std::string first = file("first");
    std::filesystem::create_directories(first + "/progs");
    std::filesystem::create_directories(first + "/sounds");
    ASSERT_TRUE(samplerTestToneBank(first + "/sounds"));
    const std::string tone = first + "/sounds/briseldef.wav";
    VstSamplerPatch* program = instrument->getChannelPatch(instrument->getFocusChannel());
    ASSERT_NE(program, nullptr);
    program->clearPatch(false);
    VstZoneRanges everything;
    int32_t count = 0;
    ASSERT_NE(program->importFile(VstPath(tone.c_str()), everything, false, count, false), nullptr);
    ASSERT_EQ(plug->saveProgramTo(first + "/progs/tone.fxp"), 1);

    const std::string moved = file("moved");
    std::filesystem::rename(first, moved);
    ASSERT_EQ(plug->loadProgramFrom(moved + "/progs/tone.fxp"), 1);
    program = instrument->getChannelPatch(instrument->getFocusChannel());
    VstPatchSampleIterator zones(program);
    VstSample* zone = zones.next();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->getSamplePath(), nullptr);
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), moved + "/sounds/briseldef.wav");
    EXPECT_TRUE(zone->isLoaded());
    EXPECT_EQ(zones.next(), nullptr);
}

TEST_F(QuendrixSamplerTest, ACutProgramFileLeavesTheSamplerAsItWas)
{
    const std::vector<char> before = chunk(true);
    ASSERT_EQ(plug->saveProgramTo(file("one.fxp")), 1);
    std::filesystem::resize_file(file("one.fxp"), 60 + before.size() / 2);
    plug->loadProgramFrom(file("one.fxp"));
    EXPECT_EQ(chunk(true), before);
    EXPECT_EQ(plug->loadProgramFrom(file("missing.fxp")), -1);
}

// The sampler's editor opens inside the player's editor window: its child
// window lives in the player's window, at the top left, at the editor's size.
TEST_F(QuendrixSamplerTest, TheEditorOpensInThePlayersWindow)
{
    ERect* rect = nullptr;
    ASSERT_EQ(plug->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;
    ASSERT_TRUE(host->openEditor(plug));
    UWindow* window = host->getEditorWindow(plug);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getFrame(), FTypes::Rect(20, 50, 20 + width, 50 + height));
    auto& ui = static_cast<platform::ui::HeadlessBackend&>(platform::ui::backend());
    const uint64_t native = ui.getNativeId(window->getPlatformWindow());
    int32_t children = 0;
    for (uint64_t w : ui.getStacking()) {
        platform::ui::HeadlessBackend::WindowRecord r;
        if (!ui.getWindowRecord(w, r) || r.desc.foreignParent != native)
            continue;
        ++children;
        EXPECT_EQ(r.frame.x, 0);
        EXPECT_EQ(r.frame.y, 0);
        EXPECT_EQ(r.frame.width, width);
        EXPECT_EQ(r.frame.height, height);
    }
    EXPECT_EQ(children, 1);
    host->closeEditor(plug);
    EXPECT_EQ(host->getEditorWindow(plug), nullptr);
}

// The engine's own readers take the files the player writes.
TEST_F(QuendrixSamplerTest, TheEnginesReadersAcceptThePlayersFiles)
{
    VstSampler* instrument = briselVstInstrument(plug->getEffect());
    ASSERT_NE(instrument, nullptr);
    ASSERT_EQ(plug->saveProgramTo(file("one.fxp")), 1);
    ASSERT_EQ(plug->saveBankTo(file("all.fxb")), 1);
    EXPECT_TRUE(instrument->loadProgramFile(VstPath(file("one.fxp").c_str()), instrument->getProgramSlot(0), false));
    EXPECT_TRUE(instrument->loadBankFile(VstPath(file("all.fxb").c_str()), nullptr));
}

namespace {

// Bounded: a disk that never answers fails the test instead of hanging it.
bool waitForPreload(VstSampler* instrument)
{
    for (int32_t tries = 0; tries < 10000; ++tries) {
        if (instrument->getSamplePool()->isPreloadCached())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

// The same notes through our VST 2 entry and through the kit's host,
// each to a fresh instrument with the shipped default bank: the same samples.
TEST_F(QuendrixSamplerTest, TheEntryAndTheKitsHostGiveTheSameSamples)
{
    const std::string contents = file("Brisel.vst/Contents");
    std::filesystem::create_directories(contents);
    ASSERT_TRUE(samplerTestToneBank(contents));
    platform::bundle::setContentsFolderOverride(contents);

    constexpr int32_t kBlock = 512;
    constexpr int32_t kBlocks = 40;
    // Block, offset, status, key, velocity.
    const std::vector<std::array<int32_t, 5>> notes = {
        { 0, 100, 0x90, 60, 100 }, { 0, 300, 0x90, 67, 80 }, { 3, 50, 0x80, 60, 0 },
        { 5, 511, 0x90, 72, 127 }, { 9, 0, 0x80, 67, 0 },    { 12, 200, 0x80, 72, 0 },
    };

    VstSampler* viaEntry = briselVstInstrument(plug->getEffect());
    ASSERT_NE(viaEntry, nullptr);
    ASSERT_TRUE(viaEntry->loadDefaultBank());
    ASSERT_TRUE(waitForPreload(viaEntry));
    plug->resume();

    platform::aukit::ComponentDescription description;
    description.type = platform::aukit::fourCharCode("aumu");
    description.subtype = platform::aukit::fourCharCode("VsSr");
    description.manufacturer = platform::aukit::fourCharCode("Kvld");
    platform::aukit::TestHost kit(&BriselPluginEntry, description);
    ASSERT_EQ(kit.open(), 0);
    ASSERT_EQ(kit.setSampleRate(44100), 0);
    ASSERT_EQ(kit.setMaxFrames(1024), 0);
    ASSERT_EQ(kit.initialize(), 0);
    auto* viaKit = dynamic_cast<VstSampler*>(kit.unit());
    ASSERT_NE(viaKit, nullptr);
    ASSERT_TRUE(viaKit->loadDefaultBank());
    ASSERT_TRUE(waitForPreload(viaKit));

    const int32_t outputs = plug->getNumOutputs();
    ASSERT_GE(outputs, 2);
    std::vector<std::vector<float>> buffers;
    buffers.assign(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(kBlock)));
    std::vector<float*> out;
    for (auto& b : buffers)
        out.push_back(b.data());
    std::vector<VstMidiEvent> records(notes.size());
    std::vector<char> block(vstEventsSize(int32_t(notes.size())));
    auto* events = reinterpret_cast<VstEvents*>(block.data());
    float loudest = 0.0f;
    for (int32_t b = 0; b < kBlocks; ++b) {
        events->numEvents = 0;
        for (const auto& n : notes) {
            if (n[0] != b)
                continue;
            VstMidiEvent& r = records[size_t(events->numEvents)];
            r.deltaFrames = n[1];
            r.midiData[0] = char(n[2]);
            r.midiData[1] = char(n[3]);
            r.midiData[2] = char(n[4]);
            vstEventRecords(events)[events->numEvents++] = reinterpret_cast<VstEvent*>(&r);
            ASSERT_EQ(kit.sendMidi(uint8_t(n[2]), uint8_t(n[3]), uint8_t(n[4]), uint32_t(n[1])), 0);
        }
        if (events->numEvents > 0)
            plug->dispatch(effProcessEvents, 0, 0, events);
        plug->processReplacing(nullptr, out.data(), kBlock);
        ASSERT_EQ(kit.render(kBlock), 0);
        for (uint32_t c = 0; c < 2; ++c) {
            const std::vector<float>& expected = kit.output(0, c);
            for (int32_t f = 0; f < kBlock; ++f) {
                ASSERT_EQ(buffers[c][size_t(f)], expected[size_t(f)]) << "block " << b << " frame " << f;
                loudest = std::max(loudest, std::fabs(expected[size_t(f)]));
            }
        }
    }
    EXPECT_GT(loudest, 0.1f);
    plug->suspend();
    platform::bundle::setContentsFolderOverride("");
}

} // namespace

// The player's start-up as a render makes it: the full editor exists, its
// window is not open. A default bank whose sample cannot be found, and a bank
// wanting other outputs, load without a question; the missing sample waits
// for the editor's window in the pool's flag.
TEST(QuendrixSamplerStartUp, ABrokenDefaultBankLoadsWithoutAQuestionWhileNoEditorWindowIsOpen)
{
    auto home = std::make_unique<platform::aukit::TemporaryHome>();
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    const std::string contents = home->path() + "/Brisel.vst/Contents";
    std::filesystem::create_directories(contents);
    const std::string made = home->path() + "/made";
    std::filesystem::create_directories(made);
    ASSERT_TRUE(samplerTestToneBank(made));
    std::ifstream in(made + "/" + VstSampler::kDefaultBankName, std::ios::binary);
    std::string bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bank names a sample that is neither where it points nor beside it.
    const size_t at = bank.find("briseldef.wav");
    ASSERT_NE(at, std::string::npos);
    bank[at + 8] = 'x';
    std::ofstream(contents + "/" + VstSampler::kDefaultBankName, std::ios::binary) << bank;
    platform::bundle::setContentsFolderOverride(contents);
    platform::dialogs::script::reset();
    setPluginEditorFactory(&BriselFullEditor::make);

    auto host = std::make_unique<VstPlugHost>();
    VstPlug* plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
    ASSERT_NE(plug, nullptr);
    VstSampler* instrument = briselVstInstrument(plug->getEffect());
    ASSERT_NE(instrument, nullptr);
    IVsEditor* editor = instrument->getEditor();
    ASSERT_NE(dynamic_cast<BriselEditor*>(editor), nullptr);
    // As the first instance's start does (again, in case another test's came first).
    EXPECT_TRUE(instrument->loadDefaultBank());
    EXPECT_TRUE(instrument->getSamplePool()->getMissingSamplesFlag());
    EXPECT_EQ(editor->askOutputConfiguration(2, 3, 0), 0) << "the bank loads as it is";
    EXPECT_TRUE(platform::dialogs::script::asked().empty());

    host.reset();
    setPluginEditorFactory(nullptr);
    platform::bundle::setContentsFolderOverride("");
    platform::ui::setBackend(nullptr);
    platform::dialogs::script::reset();
}

// The player's host in ReWire mode answers "KorvelundRewireSlaveMode"; the
// instrument asks it, so its editor works as a ReWire device's (its output
// configuration is the mixer's).
TEST(QuendrixSamplerHost, InReWireModeTheEditorIsAReWireDevices)
{
    auto home = std::make_unique<platform::aukit::TemporaryHome>();
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    for (bool rewire : { false, true }) {
        auto host = std::make_unique<VstPlugHost>();
        host->setRewireMode(rewire);
        VstPlug* plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
        ASSERT_NE(plug, nullptr);
        VstSampler* instrument = briselVstInstrument(plug->getEffect());
        ASSERT_NE(instrument, nullptr);
        ASSERT_NE(instrument->getEditor(), nullptr);
        EXPECT_EQ(instrument->getEditor()->getHostMode(), rewire ? IVsEditor::kHostModeRewireDevice : 0) << rewire;
        EXPECT_EQ(instrument->canConfigureOutputs(), !rewire);
        EXPECT_EQ(instrument->canHostDo("editFile"), 0) << "the player edits no files";
    }
    platform::ui::setBackend(nullptr);
}
