#include "platform/aukit/testhost.h"
#include "platform/ui/headless.h"
#include "player/app/vstplughost.h"
#include "sampler/pluginui/briselvsteffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The sampler through its VST 2-style entry, hosted by the player's host in
// this process: its record, and its chunk-form program and bank files.

namespace {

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
    EXPECT_EQ(std::filesystem::file_size(file("one.fxp")), 60 + program.size());
    EXPECT_EQ(std::filesystem::file_size(file("all.fxb")), 160 + bank.size());
    EXPECT_EQ(plug->loadProgramFrom(file("one.fxp")), 1);
    EXPECT_EQ(chunk(true), program);
    EXPECT_EQ(plug->loadBankFrom(file("all.fxb")), 1);
    EXPECT_EQ(chunk(false), bank);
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

} // namespace
