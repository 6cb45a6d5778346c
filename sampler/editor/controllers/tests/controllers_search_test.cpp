/*
 * Runs the editor's search for missing samples over four zones whose files have moved into a
 * subfolder of the library, each under a slightly different name. The test editor records the
 * stages that the search passes through and can cancel before a given one. Folder and button
 * choices are scripted ahead of each search, and the zones' paths then show which stage found
 * what.
 */
#include "controllers_full_support.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace controllerstest {

namespace {

class SearchTestEditor : public FullTestEditor
{
public:
    using FullTestEditor::FullTestEditor;
    // Has the form that the editor factory expects, so the instrument makes this class as its
    // editor.
    static VstSamplerEditor* make(VstSampler* instrument) { return new SearchTestEditor(instrument); }

    // Stages count from 0, so -1 matches none and lets the search run to its end.
    int32_t cancelAt = -1;
    std::vector<std::string> stages;

    void searchStageStep(int32_t stage, const char* name, bool& cancel) override
    {
        // A cancelled stage is not recorded, so stages lists just those that were allowed to run.
        if (stage == cancelAt) {
            cancel = true;
            return;
        }
        stages.push_back(name);
    }
};

class MissingSamples : public FullEditorFixture
{
protected:
    // The factory has to be set before the base SetUp runs, and the constructor comes ahead of it.
    MissingSamples() { setPluginEditorFactory(&SearchTestEditor::make); }

    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
        sampler->setFocusPatch(p);
        // The library the files moved to, one level down.
        ::mkdir(folder.file("lib").c_str(), 0755);
        ::mkdir(folder.file("lib/drums").c_str(), 0755);
        for (const char* moved : { "kick.aif", "snare", "hat.aif", "tom.wav" }) {
            // The file is made in the test folder and then moved, so no copy stays at the top
            // level.
            const std::string made = wave(moved, 64);
            std::rename(made.c_str(), folder.file((std::string("lib/drums/") + moved).c_str()).c_str());
        }
        for (const char* lost : kLost)
            zones.push_back(lostZone(lost));
        VstSettingsGroup search("search");
        search.setInt("DontAskForExtensionSwap", 1);
        search.setInt("SearchWithExtensionSwap", 1);
    }

    void TearDown() override
    {
        // The settings are not part of the fixture, so they are set back for the tests that
        // follow.
        VstSettingsGroup search("search");
        search.setInt("DontAskForExtensionSwap", 0);
        search.setInt("SearchWithExtensionSwap", 0);
        FullEditorFixture::TearDown();
    }

    // Index for index with the moved files: kick.wav is now kick.aif, snare.wav lost its
    // extension, hat gained .aif and tom gained .wav. No name matches as it stands, so stage 0
    // finds nothing and stages 1 to 4 find one each, in this order.
    static constexpr const char* kLost[] = { "kick.wav", "snare.wav", "hat", "tom" };

    // A zone whose file is gone.
    VstSample* lostZone(const char* name)
    {
        VstSample* zone = addZone(64, 10, 20);
        lose(zone, name);
        return zone;
    }
    void lose(VstSample* zone, const char* name)
    {
        // The old audio goes first, then the path is changed; the load that follows finds no file
        // under "old", which leaves the zone missing.
        zone->unloadAudio(false);
        VstPath gone(folder.file((std::string("old/") + name).c_str()).c_str());
        zone->setSamplePath(&gone);
        zone->loadAudio(false);
    }

    SearchTestEditor* ed() { return static_cast<SearchTestEditor*>(full()); }

    // Which zones point into the library now.
    std::string found()
    {
        // One digit per zone in the order of kLost, so "1100" means that kick and snare were
        // found.
        std::string out;
        for (VstSample* zone : zones) {
            const std::string path = zone->getSamplePath()->getCString();
            out += path.find("/lib/drums/") != std::string::npos ? '1' : '0';
        }
        return out;
    }

    VstSamplerPatch* p = nullptr;
    std::vector<VstSample*> zones;
};

} // namespace

TEST_F(MissingSamples, EachStageFindsItsNamesAndCancelLeavesTheRest)
{
    // Stopped before stage n: what the stages before it found.
    const struct
    {
        int32_t cancelAt;
        const char* found;
    } cases[] = { { 1, "0000" }, { 2, "1000" }, { 3, "1100" }, { 4, "1110" }, { -1, "1111" } };
    for (const auto& c : cases) {
        // Each round loses all zones again, since the round before may have found some.
        for (size_t i = 0; i < zones.size(); ++i)
            lose(zones[i], kLost[i]);
        ed()->cancelAt = c.cancelAt;
        platform::dialogs::script::answerFiles({ folder.file("lib") });
        full()->interpretCommand("Global", "Search in Directories");
        EXPECT_EQ(found(), c.found) << "cancelled at " << c.cancelAt;
        // Only the full run, which finds every zone, clears the flag.
        EXPECT_EQ(sampler->getSamplePool()->getMissingSamplesFlag(), c.cancelAt != -1);
        platform::dialogs::script::reset();
    }
}

TEST_F(MissingSamples, FoundZonesLoadAndPlay)
{
    platform::dialogs::script::answerFiles({ folder.file("lib") });
    ASSERT_TRUE(full()->searchMissingSamples(zones[0], true));
    EXPECT_EQ(found(), "1111");
    EXPECT_EQ(ed()->stages.size(), 5u);
    for (VstSample* zone : zones)
        EXPECT_TRUE(zone->isLoaded()) << zone->getSamplePath()->getCString();
    // The zone found last plays its new file.
    zones[3]->keyLow = zones[3]->keyHigh = 70;
    waitForAudio(zones[3]);
    bind(0, 0);
    voices->beginBlock();
    voices->noteOn(0, 70, 100, 0, -1);
    double sum = 0.0;
    for (int32_t b = 0; b < 4; ++b) {
        render();
        for (float x : buffers[0])
            sum += std::fabs(x);
    }
    voices->killAllVoices();
    EXPECT_GT(sum, 0.0);
}

TEST_F(MissingSamples, WithoutTheSwapOnlyTheStandardSearchRuns)
{
    VstSettingsGroup("search").setInt("SearchWithExtensionSwap", 0);
    platform::dialogs::script::answerFiles({ folder.file("lib") });
    ASSERT_TRUE(full()->searchMissingSamples(nullptr, true));
    EXPECT_EQ(ed()->stages, (std::vector<std::string> { "Standard Search" }));
    EXPECT_EQ(found(), "0000");

    // Asked: "Standard search" also means stage 0 only.
    VstSettingsGroup("search").setInt("DontAskForExtensionSwap", 0);
    ed()->stages.clear();
    platform::dialogs::script::answerFiles({ folder.file("lib") });
    // Button 1 is the "Standard search" answer.
    platform::dialogs::script::answerButton(1);
    ASSERT_TRUE(full()->searchMissingSamples(nullptr, true));
    EXPECT_EQ(ed()->stages.size(), 1u);

    // No folder chosen: nothing searched.
    ed()->stages.clear();
    platform::dialogs::script::answerCancel();
    // Cancelling the folder choice still returns true, so the result alone does not tell whether a
    // search ran.
    EXPECT_TRUE(full()->searchMissingSamples(nullptr, true));
    EXPECT_TRUE(ed()->stages.empty());
}

} // namespace controllerstest
