// A host that restores what it read writes every parameter back before it
// plays: with the shipped bank, whose programs keep their zones in folders,
// the song must sound as if nothing had been written.
#include "platform/vst2/vst2.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/tests/pluginui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace writeback {

namespace fs = std::filesystem;

constexpr int32_t kBlock = 512;
// 300 blocks of 512 frames make 153600 frames, about 3.5 seconds at 44100 Hz. The last chord
// starts in block 242 (2 + 15 * 16), so the note-on of every channel falls inside the render.
constexpr int32_t kBlocks = 300;

struct Render
{
    std::vector<float> left;
    std::vector<float> right;
};

// A chord on every channel, one channel after the other, each held a second.
std::vector<VstMidiEvent> eventsOfBlock(int32_t block)
{
    std::vector<VstMidiEvent> events;
    const auto add = [&](uint8_t status, uint8_t key, uint8_t velocity) {
        VstMidiEvent event {};
        event.type = kVstMidiType;
        event.byteSize = int32_t(sizeof(VstMidiEvent));
        event.deltaFrames = 100;
        event.midiData[0] = char(status);
        event.midiData[1] = char(key);
        event.midiData[2] = char(velocity);
        events.push_back(event);
    };
    for (uint8_t channel = 0; channel < 16; ++channel) {
        // Chords start 16 blocks apart and last 86 blocks (86 * 512 / 44100 is just under a
        // second), so up to six overlap: channel 5 starts in block 82, before channel 0 ends in
        // block 88.
        const int32_t on = 2 + channel * 16;
        if (block != on && block != on + 86)
            continue;
        // Channel 9, the drum channel of General MIDI, gets its keys ten lower: 38, 45 and 54.
        for (uint8_t key : { 48, 55, 64 })
            add(uint8_t((block == on ? 0x90 : 0x80) | channel), channel == 9 ? uint8_t(key - 10) : key, 100);
    }
    return events;
}

Render renderShippedBank(bool writeBackEveryParameter)
{
    Render out;
    pluginuitest::pluginUIHeadless();
    pluginuitest::processLevelAnswer() = kVstProcessLevelOffline;
    AEffect* e = BriselVstPluginMain(&pluginuitest::processLevelHost);
    // ASSERT needs a void function, so a plug-in that does not start gives an empty render here,
    // which the test's peak check then rejects.
    EXPECT_NE(e, nullptr);
    if (!e)
        return out;
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    // Done after the mains are on and before the first block. Each value is read just before it is
    // written, so a parameter that an earlier write changed goes back as changed.
    if (writeBackEveryParameter)
        for (int32_t i = 0; i < e->numParams; ++i)
            e->setParameter(e, i, e->getParameter(e, i));
    // The pointers are taken once buffers has its full size, so they stay valid. Every output is
    // rendered, but only the first two are kept.
    std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kBlock));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    for (int32_t b = 0; b < kBlocks; ++b) {
        pluginuitest::processBlock(e, eventsOfBlock(b), outputs.data(), kBlock);
        out.left.insert(out.left.end(), buffers[0].begin(), buffers[0].end());
        out.right.insert(out.right.end(), buffers[1].begin(), buffers[1].end());
        e->dispatcher(e, effIdle, 0, 0, nullptr, 0);
    }
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    pluginuitest::pluginUIPump();
    return out;
}

} // namespace writeback

using writeback::renderShippedBank;

TEST(ParameterWriteBack, EveryParameterWrittenBackAsReadLeavesTheShippedBanksRenderAsItWas)
{
    plugintest::Bundle bundle;
    const std::string contents = bundle.bundle + "/Contents";
    const std::string shipped = std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents";
    namespace fs = std::filesystem;
    if (!fs::exists(shipped + "/briseldef/TimGM6mb-copyright"))
        GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
    fs::copy_file(shipped + "/" + VstSampler::kDefaultBankName, contents + "/" + VstSampler::kDefaultBankName);
    fs::copy(shipped + "/briseldef", contents + "/briseldef");

    const writeback::Render played = renderShippedBank(false);
    double peak = 0;
    for (float v : played.left)
        peak = std::max(peak, std::fabs(double(v)));
    // Two silent renders would be equal too, so the first must be audible before the comparison
    // means anything.
    ASSERT_GT(peak, 0.01);
    // -1 stands for no difference. Another value is a position in frames, so 66150 is reported as
    // 1.5 s.
    const int64_t from = pluginuitest::firstDifference(renderShippedBank(true), played);
    EXPECT_EQ(from, -1) << "differs from " << double(from) / 44100.0 << " s on";
}
