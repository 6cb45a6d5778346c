// The file nodes over files the instrument itself wrote and loads.
#include "sampler/browser/vstfilenodes.h"

#include "browser_test_support.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/movedfilesearch.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Writes bank and program files with a real sampler, then reads them back through the browser's
// file nodes or the sampler itself and compares names, zone counts and sample paths. Every test
// starts with a freshly opened sampler, and its files go into the home folder of the bundle.
// Programs are renamed, or loaded into other slots, between save and load, so a match can only
// come from the file. The last test also runs a folder scan between saving and searching, because
// the search depends on what the scan recorded.
class SamplerFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
    }
    void TearDown() override { sampler.reset(); }
    std::string path(const char* name) const { return bundle.home.path() + "/" + name; }
    // The position is read before addSample, so it equals the index the new zone takes: 0 for the
    // first zone, 1 for the second. The sample path is only a name here; nothing is written under
    // /lib.
    void addZone(VstSamplerPatch* program, const char* name)
    {
        VstSample* zone = sampler->getSamplePool()->newSample(program);
        zone->setName(name);
        VstPath file((std::string("/lib/") + name + ".wav").c_str());
        zone->setSamplePath(&file);
        zone->position = program->getSampleCount();
        program->addSample(zone);
    }
    static std::string nameOf(VstSamplerPatch* p)
    {
        char name[80] = {};
        p->getName(name);
        return name;
    }

    plugintest::Bundle bundle;
    std::unique_ptr<VstSampler> sampler;
};

TEST_F(SamplerFilesTest, ABankTheInstrumentWroteListsItsProgramsAndLoadsBack)
{
    // Slot 2 leaves two untouched slots in front, so the bank lists 2 + 1 = 3 programs and this
    // one is the node at index 2.
    VstSamplerPatch* drums = sampler->getProgramSlot(2);
    drums->setName("Drums");
    addZone(drums, "kick");
    addZone(drums, "snare");
    const std::string file = path("bank.fxb");
    ASSERT_TRUE(sampler->saveBankFile(VstPath(file.c_str()), nullptr));

    auto* bank = new VstBankNode(nullptr, new FNPath(file.c_str(), FPath::kFile));
    CmLinkedList programs;
    bank->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 3) << "the bank keeps the programs up to the last one used";
    auto* third = cmCast<VstPatchProgramNode>(programs.at(2));
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->getName(), "Drums");
    CmLinkedList zones;
    third->getSubNodes(zones);
    ASSERT_EQ(zones.getCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        char name[80] = {};
        // The node's zone index leads back into the live program, which works because its zones
        // have not changed since the save.
        drums->zones[cmCast<VstSampleNode>(zones.at(i))->getZoneIndex()]->getName(name);
        EXPECT_STREQ(cmCast<BrowserNode>(zones.at(i))->getName(), name);
    }

    // Without this rename the last name check would pass even if the import loaded nothing.
    drums->setName("Changed");
    CmLinkedList pending, rest;
    pending.add(bank);
    ImportOptions options(sampler.get());
    EXPECT_TRUE(bank->performImport(pending, rest, options));
    EXPECT_EQ(rest.getCount(), 0);
    EXPECT_EQ(nameOf(sampler->getProgramSlot(2)), "Drums");
    // With nothing pending the import has no work and answers false.
    CmLinkedList none;
    EXPECT_FALSE(bank->performImport(none, rest, options));

    for (CmLinkedList* l : { &programs, &zones })
        for (int32_t i = 0; i < l->getCount(); ++i)
            l->at(i)->decRef();
    bank->release();
}

TEST_F(SamplerFilesTest, ProgramFilesTheInstrumentWroteLoadIntoTheCurrentSlotAndTheNextOnes)
{
    CmLinkedList pending;
    // File p1 gets one zone, p2 two and p3 three, so the zone count as well as the name shows
    // which file reached which slot.
    for (int i = 1; i <= 3; ++i) {
        VstSamplerPatch* slot = sampler->getProgramSlot(10 + i);
        slot->setName(("Saved " + std::to_string(i)).c_str());
        for (int z = 0; z < i; ++z)
            addZone(slot, (std::string("z") + std::to_string(z)).c_str());
        std::string name = "p";
        name += std::to_string(i);
        name += ".fxp";
        std::string file = path(name.c_str());
        ASSERT_TRUE(sampler->saveProgramFile(VstPath(file.c_str()), slot));
        pending.add(new VstProgramNode(nullptr, new FNPath(file.c_str(), FPath::kFile)));
    }
    // The first program node lists what the instrument wrote.
    CmLinkedList zones;
    cmCast<VstProgramNode>(pending.at(0))->getSubNodes(zones);
    ASSERT_EQ(zones.getCount(), 1);
    EXPECT_STREQ(cmCast<BrowserNode>(zones.at(0))->getName(), "z0");
    zones.at(0)->decRef();

    ImportOptions options(sampler.get());
    options.merge = false;
    options.targetPatch = sampler->getProgramSlot(0);
    CmLinkedList rest;
    // The first node imports the whole list: p1 goes to the target slot 0, p2 to slot 1 and p3 to
    // slot 2.
    EXPECT_TRUE(cmCast<VstPatchNode>(pending.at(0))->performImport(pending, rest, options));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nameOf(sampler->getProgramSlot(i)), "Saved " + std::to_string(i + 1));
        EXPECT_EQ(sampler->getProgramSlot(i)->zoneCount, i + 1);
    }
    platform::dialogs::script::reset();
    // Only two slots remain from here for three files. "Saved 1" and "Saved 2" fill them, the
    // third finds no slot, and the import answers false after one dialog.
    options.targetPatch = sampler->getProgramSlot(VstSampler::kProgramSlots - 2);
    EXPECT_FALSE(cmCast<VstPatchNode>(pending.at(0))->performImport(pending, rest, options));
    ASSERT_EQ(platform::dialogs::script::asked().size(), 1u);
    EXPECT_EQ(nameOf(sampler->getProgramSlot(VstSampler::kProgramSlots - 1)), "Saved 2");
    for (int32_t i = 0; i < pending.getCount(); ++i)
        pending.at(i)->decRef();
}

TEST_F(SamplerFilesTest, AProgramWhoseSampleMovedInTheScannedTreeFindsItByName)
{
    browsertest::registerTypes();
    AutoBrowseDB::setInstance(new AutoBrowseDB(path("autobrowse2.db")));
    MovedFileSearch::install();
    VstSamplerPatch* saved = sampler->getProgramSlot(5);
    saved->setName("Loops");
    addZone(saved, "loop");
    // This folder is never created, so the saved program refers to a sample that cannot be found
    // at its path.
    VstPath gone(path("old/place/loop.wav").c_str());
    saved->zones[0]->setSamplePath(&gone);
    std::filesystem::create_directories(path("progs"));
    const std::string program = path("progs/loops.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(program.c_str()), saved));
    // The sample now lies elsewhere in a folder the scan knows.
    std::filesystem::create_directories(path("library/moved/deep"));
    // Only the file name matches the saved path.
    std::ofstream(path("library/moved/deep/loop.wav"), std::ios::binary) << "RIFF";
    auto* scanner = new AutoBrowseController();
    FNPath library(path("library").c_str(), FPath::kFolder);
    scanner->addFolder(&library);
    scanner->scan();
    scanner->decRef();

    VstSamplerPatch* target = sampler->getProgramSlot(6);
    // Loading succeeds and keeps the zone although its sample is missing; the search is a separate
    // step afterwards.
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(program.c_str()), target, false));
    ASSERT_EQ(target->zoneCount, 1);
    EXPECT_TRUE(sampler->searchMissingSamples(VstPath(program.c_str()), 0));
    EXPECT_EQ(std::string(target->zones[0]->getSamplePath()->getCString()), path("library/moved/deep/loop.wav"));
    // The search hook is static and would outlast this test, so it is taken out before the
    // database goes.
    VstSamplesPool::setMovedSampleSearch(nullptr);
    AutoBrowseDB::destroyInstance();
}

} // namespace
