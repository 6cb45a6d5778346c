// The instrument behind our VST 2-style entry, driven through its effect
// record by a host of the test's own.
#include "pluginui_test_support.h"

#include "platform/bundle/image.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "synthcommon/audiofilesupport/newdiskstreaming/sampleaudiofilenewds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace pluginuitest {

namespace {

// What the test's host answers for the process level, and the window sizes
// the plug-in asked for.
int32_t gVstEffectLevel = 0;
std::vector<std::pair<int32_t, int32_t>> gVstEffectSizes;

intptr_t vstEffectHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    if (opcode == audioMasterSizeWindow) {
        gVstEffectSizes.emplace_back(index, int32_t(value));
        return 1;
    }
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
        EXPECT_EQ(instrument->getCurrentProcessLevel(), level);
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
