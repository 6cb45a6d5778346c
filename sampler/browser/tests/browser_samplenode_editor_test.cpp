// The zone nodes' repair commands, run by the sampler's open editor.
#include "sampler/browser/vstfilenodes.h"

#include "browser_test_support.h"
#include "sample_page_root.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/editor/controllers/tests/controllers_test_support.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the zone nodes against a sampler that can have its editor open, with dialogs answered from
// a script and a page that counts its refreshes. A test saves its program first, then opens the
// editor, then sends commands.
class SampleNodeRepair : public controllerstest::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        platform::dialogs::script::reset();
        VstSettingsGroup search("search");
        // These settings reach beyond the fixture. They keep the search to the plain file name and
        // without an extra question, which would use up a scripted answer; TearDown sets the first
        // one back to 0.
        search.setInt("DontAskForExtensionSwap", 1);
        search.setInt("SearchWithExtensionSwap", 0);
        browsertest::attachSamplePage(sampler, page, root);
    }
    void TearDown() override
    {
        // The zone nodes go before their file node, and that one before the page's root, which is
        // its parent. `file` is still null when a test stopped before saving.
        for (int32_t i = 0; i < listed.getCount(); ++i)
            listed.at(i)->decRef();
        if (file)
            file->release();
        browsertest::detachSamplePage(page, root);
        VstSettingsGroup search("search");
        search.setInt("DontAskForExtensionSwap", 0);
        platform::dialogs::script::reset();
        EditorFixture::TearDown();
    }

    // Slot 1 with zones on files that are not there, saved, its file node
    // listed under the page's root.
    void saveProgramWithLostZones(const std::vector<std::string>& names)
    {
        VstSamplerPatch* program = sampler->getProgramSlot(1);
        for (const std::string& name : names) {
            VstSample* zone = sampler->getSamplePool()->newSample(program);
            zone->setName(name.c_str());
            VstPath gone(folder.file(("old/" + name + ".wav").c_str()).c_str());
            zone->setSamplePath(&gone);
            // The position is the count before the zone is added, so the zones get 0, 1 and so on
            // in the order of the names.
            zone->position = program->getSampleCount();
            program->addSample(zone);
        }
        const std::string path = folder.file("lost.fxp");
        // A failed ASSERT leaves only this helper. The test then goes on with an empty list, gets
        // null from node() and stops at its own checks.
        ASSERT_TRUE(sampler->saveProgramFile(VstPath(path.c_str()), program));
        file = new VstProgramNode(root, new FNPath(path.c_str(), FPath::kFile));
        file->getSubNodes(listed);
    }
    VstSampleNode* node(const char* name)
    {
        for (int32_t i = 0; i < listed.getCount(); ++i)
            if (auto* n = cmCast<VstSampleNode>(listed.at(i)); n && std::string(n->getName()) == name)
                return n;
        return nullptr;
    }
    // Sends what the context menu would send. The result is 1 when the command was carried out and
    // 0 when the node does not know the tag.
    static int32_t run(VstSampleNode* node, int32_t tag)
    {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        return node->receiveMessage(&message);
    }

    browsertest::SamplePage* page = nullptr;
    RootNode* root = nullptr;
    VstProgramNode* file = nullptr;
    CmLinkedList listed;
};

TEST_F(SampleNodeRepair, LocateAndSearchRepairTheNodesZoneAndTellThePage)
{
    saveProgramWithLostZones({ "kick", "snare" });
    openEditor();
    VstSampleNode* kick = node("kick");
    VstSampleNode* snare = node("snare");
    ASSERT_NE(kick, nullptr);
    ASSERT_NE(snare, nullptr);

    // Reading the node's program with the editor open asks about its missing
    // samples: declined here.
    platform::dialogs::script::answerButton(2);
    // The node reads its program on the first call to getZone, so the question comes up here and
    // the answer has to be scripted before. Two samples are missing, but the question is asked
    // once for the whole program.
    VstSample* kickZone = kick->getZone();
    ASSERT_NE(kickZone, nullptr);
    ASSERT_EQ(platform::dialogs::script::asked().size(), 1u);
    EXPECT_NE(platform::dialogs::script::asked()[0].alert.message.find("could not be found"), std::string::npos);
    VstSamplesPool* pool = sampler->getSamplePool();
    EXPECT_EQ(pool->getScope(), nullptr) << "the pool's scope is back";
    SampleInfo info;
    // The call succeeds because the zone exists; zero channels is how it reports that the file
    // behind it could not be read.
    ASSERT_TRUE(kick->getSampleInfo(info));
    EXPECT_EQ(info.channels, 0);
    EXPECT_EQ(browsertest::menuText(*kick), "Locate... 100|Search in Directories... 101|");

    // Locate: the chosen file becomes the zone's.
    const std::string found = wave("found.wav", 300);
    // The dialog takes its answer from the script, so the file must be queued before the command
    // runs.
    platform::dialogs::script::answerFiles({ found });
    EXPECT_EQ(run(kick, VstSampleNode::kTagLocate), 1);
    // `kickZone` was fetched before the command, so this also shows that the zone is repaired in
    // place and not replaced by a new one.
    EXPECT_STREQ(kickZone->getSamplePath()->getCString(), found.c_str());
    EXPECT_EQ(page->refreshes, 1);
    EXPECT_EQ(pool->getScope(), nullptr);
    ASSERT_TRUE(kick->getSampleInfo(info));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(browsertest::menuText(*kick), "");
    // The node works on its own copy read from lost.fxp. Slot 1, from which that file was saved,
    // keeps its two zones and their old paths.
    EXPECT_EQ(sampler->getProgramSlot(1)->getSampleCount(), 2) << "the live program is not touched";
    EXPECT_STRNE(sampler->getProgramSlot(1)->getSample(0)->getSamplePath()->getCString(), found.c_str());

    // Search: a folder holding a file of the zone's name.
    std::filesystem::create_directories(folder.file("lib"));
    // The search goes by name: the lost zone pointed to old/snare.wav, and this file has the same
    // name in another folder.
    wave("lib/snare.wav", 200);
    platform::dialogs::script::answerFiles({ folder.file("lib") });
    EXPECT_EQ(run(snare, VstSampleNode::kTagSearch), 1);
    EXPECT_NE(std::string(snare->getZone()->getSamplePath()->getCString()).find("/lib/snare.wav"), std::string::npos);
    // The page's counter runs on from the first repair, so 2 means one refresh for each command.
    EXPECT_EQ(page->refreshes, 2);
    EXPECT_EQ(pool->getScope(), nullptr);

    EXPECT_EQ(run(snare, 7), 0);
}

} // namespace
