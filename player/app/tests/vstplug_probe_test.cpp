// The player's host against a plug-in that is not our instrument: the probe,
// a separate module in a "plugin.vst" bundle of the test's own, which writes
// down every call. The expected lines hold the published interface's own
// numbers (vst2probe.h gives the line forms).
#include "framework/files/fmemorystream.h"
#include "platform/aukit/testhost/testhost.h"
#include "platform/bundle/image.h"
#include "platform/vst2/testplugin/vst2probe.h"
#include "player/app/vstplughost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A four-character code as the interface carries it.
int64_t probeCode(const char* text)
{
    return (int64_t(uint8_t(text[0])) << 24) | (int64_t(uint8_t(text[1])) << 16) | (int64_t(uint8_t(text[2])) << 8)
        | int64_t(uint8_t(text[3]));
}

class VstHostProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.path().empty());
        contents = home.path() + "/Player.app/Contents";
        const std::string linux = contents + "/plugin.vst/Contents/Linux";
        std::filesystem::create_directories(linux);
        std::filesystem::copy_file(brisel_test_module("vst2probe"), linux + "/plugin.so");
        log = home.path() + "/probe.log";
        setenv(kVst2ProbeLogVariable, log.c_str(), 1);
        platform::bundle::setContentsFolderOverride(contents);
        host = std::make_unique<VstPlugHost>();
    }

    void TearDown() override
    {
        host.reset();
        platform::bundle::setContentsFolderOverride("");
        unsetenv(kVst2ProbeLogVariable);
    }

    // The lines written since the last call.
    std::vector<std::string> lines()
    {
        std::ifstream in(log);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        std::vector<std::string> fresh(all.begin() + std::min(seen, all.size()), all.end());
        seen = all.size();
        return fresh;
    }

    platform::aukit::TemporaryHome home;
    std::string contents;
    std::string log;
    size_t seen = 0;
    std::unique_ptr<VstPlugHost> host;
};

} // namespace

TEST_F(VstHostProbe, OpeningAPlugInOfItsBundleSpeaksThePublishedNumbers)
{
    ASSERT_EQ(host->getFoundCount(), 1);
    VstPlug* plug = host->loadPlugin(0);
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->getNumOutputs(), 4);
    EXPECT_TRUE(plug->canReplacing());
    EXPECT_EQ(lines(), (std::vector<std::string> {
                           "host 1 2400", // version, asked from inside the entry
                           "dispatch 0 0 0 0", // open
                           "host 37 1 sendVstEvents",
                           "host 37 1 sendVstMidiEvent",
                           "host 37 0 sizeWindow",
                           "host 32 1 Korvelund",
                           "host 33 1 Quendrix 1.0",
                           "host 34 1000",
                           "host 38 1",
                           "host 24 1",
                           "dispatch 10 0 0 44100", // sample rate
                           "dispatch 11 0 1024 0", // block size
                           "dispatch 51 0 0 0 receiveVstMidiEvent",
                       }));

    FString name;
    plug->getOutputName(2, name);
    EXPECT_STREQ(name.text(), "Probe 3+4");
    EXPECT_TRUE(plug->isOutputStereo(3));
    EXPECT_TRUE(host->closePlugin(plug));
    EXPECT_EQ(lines(), (std::vector<std::string> { "dispatch 34 2 0 0", "dispatch 34 3 0 0", "dispatch 1 0 0 0",
                                                   "counts 0 0 0" }));
}

// What the audio side sends a block: the events (25), the time it keeps
// (tempo, signature, position, bars and transport valid), then the
// replacing or the accumulating call; resuming asks the process level.
TEST_F(VstHostProbe, ABlockGetsItsEventsTimeAndProcessing)
{
    VstPlug* plug = host->loadPlugin(0);
    ASSERT_NE(plug, nullptr);
    lines();
    plug->resume();
    host->updateTimeInfo(2048, -1, -1, true);
    VstMidiEvent note;
    note.midiData[0] = char(0x91);
    note.midiData[1] = 64;
    note.midiData[2] = 99;
    note.deltaFrames = 17;
    std::vector<char> storage(vstEventsSize(1));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = 1;
    vstEventRecords(list)[0] = reinterpret_cast<VstEvent*>(&note);
    plug->dispatch(effProcessEvents, 0, 0, list);
    std::vector<std::vector<float>> buffers(4, std::vector<float>(256, 0.5f));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    plug->processReplacing(nullptr, outputs.data(), 256);
    plug->process(nullptr, outputs.data(), 128);
    plug->suspend();
    const int32_t flags = (1 << 10) | (1 << 13) | (1 << 9) | (1 << 11) | (1 << 1);
    EXPECT_EQ(lines(), (std::vector<std::string> {
                           "dispatch 12 0 1 0",
                           "host 23 0",
                           "dispatch 25 0 0 0",
                           "events 1 145 64 99 17",
                           "process 1 256 " + std::to_string(flags) + " 2048 120.0",
                           "process 0 128 " + std::to_string(flags) + " 2048 120.0",
                           "dispatch 12 0 0 0",
                       }));
    EXPECT_NE(buffers[0][100], 0.5f) << "the held note sounds, replacing what was there";
}

// The vendor requests, the wheel and the program chunk travel by their
// published opcodes: vendor-specific 50, get chunk 23, begin load program 76,
// set chunk 24.
TEST_F(VstHostProbe, VendorRequestsAndProgramChunksUseThePublishedOpcodes)
{
    VstPlug* plug = host->loadPlugin(0);
    ASSERT_NE(plug, nullptr);
    lines();
    EXPECT_TRUE(plug->sendWheel(3));
    const std::string file = home.path() + "/probe.fxp";
    ASSERT_EQ(plug->saveProgramTo(file), 1);
    ASSERT_EQ(plug->loadProgramFrom(file), 1);
    const std::vector<std::string> got = lines();
    const std::string wheel = "dispatch 50 " + std::to_string(probeCode("kvCA")) + " " + std::to_string(probeCode("Whee")) + " 3";
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), wheel);
    auto has = [&](const std::string& line) { return std::find(got.begin(), got.end(), line) != got.end(); };
    EXPECT_TRUE(has("dispatch 23 1 1 0")) << "the program chunk asked for";
    EXPECT_TRUE(has("dispatch 76 0 0 0")) << "the program offered before it is loaded";
    EXPECT_TRUE(has("dispatch 24 1 11 0")) << "the 11 bytes of the probe's chunk given back";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("FPCh"), std::string::npos);
    EXPECT_NE(bytes.find("probe chunk"), std::string::npos);
}
