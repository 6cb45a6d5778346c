// Audio-file and sample-list nodes: preview zones from the page's sampler,
// the file's own loop in the information, the list's zones.
#include "sampler/browser/audiofilenodes.h"

#include "browser_test_support.h"
#include "groove_fixtures.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/wavefilehandler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs audio-file and sample-list nodes against a real VstSampler. The nodes reach the sampler
// through the root's "ImportController" object, which SetUp provides; a node without that root
// makes no preview zone. The tests write their files into a temp tree and build a node on them,
// and two of them compare the pool's zone count before and after to see what the node added or
// left behind. writeLoopedWave stores a root key and a loop in the file, so that the node's
// information can be checked against known numbers.
bool writeLoopedWave(const std::string& path, int32_t frames, int32_t root, int32_t loopStart, int32_t loopEnd)
{
    std::vector<int16_t> data(static_cast<size_t>(frames), 1000);
    AudioFile* f = groovetest::newMonoWave(path);
    AudioFileInstrument& info = *f->getInstrument();
    info.writeLoops = 1;
    info.rootKey = uint8_t(root);
    info.sustainLoopMode = 1;
    info.sustainLoopStart = loopStart;
    info.sustainLoopEnd = loopEnd;
    // The steps stop at the first failure: after a failed create or a short write nothing later in
    // the chain runs. The file object is released either way, and ok is true only when all three
    // succeeded.
    bool ok = f->create() && f->writeFrames(frames, data.data()) == frames && f->close();
    f->release();
    return ok;
}

class AudioNodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
        root = new RootNode(nullptr, "root");
        root->setObject("ImportController", sampler.get());
    }
    void TearDown() override
    {
        // The root still refers to the sampler as its "ImportController", so it is released before
        // the sampler is destroyed.
        root->release();
        sampler.reset();
    }
    plugintest::Bundle bundle;
    browsertest::TempTree tree;
    std::unique_ptr<VstSampler> sampler;
    RootNode* root = nullptr;
};

TEST_F(AudioNodes, APreviewStartsAtTheFractionAndTheInformationShowsTheFilesLoop)
{
    const std::string wave = tree.path("looped.wav");
    ASSERT_TRUE(writeLoopedWave(wave, 1000, 48, 100, 800));
    auto* node = new AudioFileNode(root, new FNPath(wave.c_str(), FPath::kFile));
    // Taken before the node is asked for anything, because both the information and the preview
    // may add the zone.
    const int32_t zonesBefore = sampler->getSamplePool()->getZoneCount();

    SampleInfo info;
    ASSERT_TRUE(node->getSampleInfo(info));
    EXPECT_EQ(info.rootKey, 48);
    EXPECT_EQ(info.loopMode, 1);
    EXPECT_EQ(info.loopStart, 100u);
    // The file was written with loop end 800, which is exclusive; the information names the last
    // frame inside the loop, 799. In the same way 1000 frames give 999 as the last frame.
    EXPECT_EQ(info.loopEnd, 799u);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.lastFrame, 999u);

    struct Case
    {
        float start;
        // The frame where play should begin: 0.5 of 1000 frames is 500. A fraction of 1.0 does not
        // begin at the end but plays from frame 0.
        double frame;
    } cases[] = {{0.5f, 500}, {1.0f, 0}, {0.0f, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(node->playPreview(sampler.get(), c.start, 1.0f, 0)) << c.start;
        // The length left to play: 999 - 500 = 499 for the middle start, and 999 for the two that
        // begin at frame 0.
        EXPECT_EQ(sampler->getAuditionLength(), 999 - int32_t(c.frame)) << c.start;
        EXPECT_EQ(node->getPreviewZone()->sampleStart, 0.0) << "the zone keeps its start";
        EXPECT_TRUE(sampler->isAuditionPlaying());
        sampler->auditionStop();
    }
    EXPECT_EQ(sampler->getSamplePool()->getZoneCount(), zonesBefore + 1) << "one preview zone, kept";
    node->releaseSample(sampler.get());
    // The zone stays in the pool between previews; releaseSample takes it out again.
    EXPECT_EQ(sampler->getSamplePool()->getZoneCount(), zonesBefore);
    node->release();
}

TEST_F(AudioNodes, WithoutAPageThereIsNoPreviewZone)
{
    const std::string wave = tree.path("plain.wav");
    ASSERT_TRUE(groovetest::writeWave(wave, 200));
    auto* node = new AudioFileNode(nullptr, new FNPath(wave.c_str(), FPath::kFile));
    SampleInfo info;
    EXPECT_FALSE(node->getSampleInfo(info));
    // Passing the sampler to the call is not enough: without the page's root the node has no zone
    // to audition.
    EXPECT_FALSE(node->playPreview(sampler.get(), 0.0f, 1.0f, 0));
    node->release();
}

TEST_F(AudioNodes, ASlicedLoopWithoutTheDecoderPreviewsNothingAndSaysNothing)
{
    // Empties the record of dialogs, so the check at the end speaks for this test alone.
    platform::dialogs::script::reset();
    const std::string loop = tree.file("beat.rx2", "CAT REX2 not decodable here");
    auto* node = new AudioFileNode(root, new FNPath(loop.c_str(), FPath::kFile));
    const int32_t zonesBefore = sampler->getSamplePool()->getZoneCount();
    EXPECT_FALSE(node->playPreview(sampler.get(), 0.0f, 1.0f, 0));
    SampleInfo info;
    EXPECT_FALSE(node->getSampleInfo(info));
    EXPECT_EQ(sampler->getSamplePool()->getZoneCount(), zonesBefore);
    EXPECT_TRUE(platform::dialogs::script::asked().empty());
    node->release();
}

TEST_F(AudioNodes, ASampleListShowsTheZonesItMakes)
{
    // The list names the folder "s" and then a.wav and b.wav without it, so the waves must lie in
    // that folder beside the list.
    tree.folder("s");
    ASSERT_TRUE(groovetest::writeWave(tree.path("s/a.wav"), 300));
    ASSERT_TRUE(groovetest::writeWave(tree.path("s/b.wav"), 300));
    const std::string list = tree.file("kit.txt",
        "vst samples,Kit,s,x,1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,2,0,0,61,B,b.wav,0,0,0,0,1,1,0,0,");
    auto* node = new KadriScriptNode(root, new FNPath(list.c_str(), FPath::kFile));
    CmLinkedList zones;
    node->getSubNodes(zones);
    ASSERT_EQ(zones.getCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        auto* zone = cmCast<VstSampleNode>(zones.at(i));
        ASSERT_NE(zone, nullptr);
        // Zones come in the order of the list: a.wav has index 0 and b.wav index 1.
        EXPECT_EQ(zone->getZoneIndex(), i);
        ASSERT_NE(zone->getZone(), nullptr);
    }
    for (int32_t i = zones.getCount(); i-- > 0;)
        static_cast<BrowserNode*>(zones.at(i))->release();
    zones.removeAll();
    node->release();
}

} // namespace
