// The zones of program files as browser nodes: their sample information,
// preview, context menu and import into a program.
#include "sampler/browser/vstfilenodes.h"

#include "browser_test_support.h"
#include "sample_page_root.h"
#include "sampler/browser/importpageaccess.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The page's controller as the nodes see it: only its sampler.
// 16-bit frames, each frame's value distinct; optionally with a sampler chunk
// (root key, fine tune, one forward loop whose last frame is loopLast).
std::vector<unsigned char> sampleNodeWave(uint16_t channels, uint32_t rate, uint32_t frames, bool withSmpl,
    uint32_t root = 60, uint32_t loopFirst = 0, uint32_t loopLast = 0)
{
    AudioBytes data;
    // The channels are interleaved and each value is frame * 7 + channel, so frame 2 of the second
    // channel holds 15.
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c)
            data.le16(uint16_t(f * 7 + c));
    // Bytes in one frame: 4 for stereo. At 48000 Hz this makes the 192000 bytes per second written
    // into the format chunk.
    const uint16_t align = uint16_t(channels * 2);
    AudioBytes body;
    body.tag("WAVE");
    body.tag("fmt ").le32(16).le16(1).le16(channels).le32(rate).le32(rate * align).le16(align).le16(16);
    // 1000 stereo frames give 4000 bytes. With 16-bit samples the size is always even, so the
    // chunk never needs a padding byte.
    body.tag("data").le32(uint32_t(data.b.size()));
    body.b.insert(body.b.end(), data.b.begin(), data.b.end());
    if (withSmpl) {
        // A quarter of a semitone sharp.
        body.tag("smpl").le32(36 + 24).le32(0).le32(0).le32(1000000000u / rate).le32(root).le32(0x40000000u);
        // Closes the chunk's fixed part of 36 bytes; the 1 is the number of loops. The loop that
        // follows takes another 24 bytes, which gives the size 36 + 24 written above.
        body.le32(0).le32(0).le32(1).le32(0);
        // In this chunk the loop's end is the last frame played, so loopLast is written as it is,
        // without adding one.
        body.le32(0).le32(0).le32(loopFirst).le32(loopLast).le32(0).le32(0);
    }
    AudioBytes riff;
    // The size counts everything after itself: the WAVE tag and all chunks, but not the 8 bytes of
    // this header. 1000 stereo frames without the sampler chunk give 4 + 24 + 8 + 4000 = 4036.
    riff.tag("RIFF").le32(uint32_t(body.b.size()));
    riff.b.insert(riff.b.end(), body.b.begin(), body.b.end());
    return riff.b;
}

class SampleNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
        browsertest::attachSamplePage(sampler.get(), page, root);
    }
    // The nodes are let go first, while the page and the sampler whose pool their zones came from
    // still exist. The audition is stopped before the sampler itself is destroyed.
    void TearDown() override
    {
        for (int32_t i = 0; i < listed.getCount(); ++i)
            listed.at(i)->decRef();
        if (file)
            file->release();
        browsertest::detachSamplePage(page, root);
        sampler->auditionStop();
        sampler.reset();
    }

    std::string wave(const char* name, const std::vector<unsigned char>& bytes)
    {
        // Built from the byte range, because wave data contains zero bytes and a C string would
        // end at the first of them.
        return tree.file(name, std::string(bytes.begin(), bytes.end()));
    }

    // Returns the zone so that a test can set its range, root key or loop. This has to happen
    // before saveAndList, since the nodes read the saved file and not this zone.
    VstSample* addZone(VstSamplerPatch* program, const char* name, const std::string& samplePath)
    {
        VstSample* zone = sampler->getSamplePool()->newSample(program);
        zone->setName(name);
        VstPath file(samplePath.c_str());
        zone->setSamplePath(&file);
        zone->position = program->getSampleCount();
        program->addSample(zone);
        return zone;
    }

    // The program of slot 1 saved as a file, and that file's zone nodes under
    // the page's root.
    void saveAndList()
    {
        // Meant to be called once in a test, after the zones are set up: `file` and `listed` hold
        // one program's nodes, and TearDown releases just those.
        const std::string path = tree.path("prog.fxp");
        ASSERT_TRUE(sampler->saveProgramFile(VstPath(path.c_str()), sampler->getProgramSlot(1)));
        file = new VstProgramNode(root, new FNPath(path.c_str(), FPath::kFile));
        file->getSubNodes(listed);
    }
    // Finds the first listed zone of that name, or null. Nodes that are not zones are passed over
    // by the cast.
    VstSampleNode* listedZone(const char* name)
    {
        for (int32_t i = 0; i < listed.getCount(); ++i)
            if (auto* node = cmCast<VstSampleNode>(listed.at(i)); node && std::string(node->getName()) == name)
                return node;
        return nullptr;
    }

    browsertest::TempTree tree;
    std::unique_ptr<VstSampler> sampler;
    browsertest::SamplePage* page = nullptr;
    RootNode* root = nullptr;
    VstProgramNode* file = nullptr;
    CmLinkedList listed;
};

TEST_F(SampleNodeTest, InformationTellsTheStreamsFormatAndTheZonesRangeAndLoop)
{
    // The file carries root key 60 and a loop over frames 100 to 199, while the zone is given 48
    // and 300 to 500. Each number reported below therefore shows which of the two it was taken
    // from.
    const std::string loopWave = wave("loop.wav", sampleNodeWave(2, 48000, 1000, true, 60, 100, 199));
    VstSample* zone = addZone(sampler->getProgramSlot(1), "pad", loopWave);
    zone->sampleStart = 10;
    zone->sampleEnd = 900;
    zone->rootKey = 48;
    zone->loops[0].mode = 1;
    zone->loops[0].start = 300;
    zone->loops[0].end = 500;
    saveAndList();
    VstSampleNode* node = listedZone("pad");
    ASSERT_NE(node, nullptr);

    ISampleNode* face = querySampleNode(node);
    ASSERT_NE(face, nullptr);
    SampleInfo info;
    info.channelChoice = 2; // the channel choice is the page's, not the node's
    ASSERT_TRUE(face->getSampleInfo(info));
    // querySampleNode hands out a reference of its own, which has to be given back; the node
    // itself stays held by `listed`.
    face->release();
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_FLOAT_EQ(info.sampleRate, 48000.0f);
    EXPECT_EQ(info.firstFrame, 10u);
    EXPECT_EQ(info.lastFrame, 900u) << "the zone's end is its last frame";
    EXPECT_EQ(info.loopMode, 1);
    EXPECT_EQ(info.loopStart, 300u);
    // The zone's loop end is the frame after the loop, so 500 is reported as last frame 499. The
    // zone's sample end already is a last frame, and 900 stays 900.
    EXPECT_EQ(info.loopEnd, 499u);
    EXPECT_EQ(info.rootKey, 48);
    EXPECT_EQ(info.tune, 0);
    EXPECT_EQ(info.channelChoice, 2);

    // The look loads the node's zone for a moment only.
    VstSample* listedZoneOfNode = node->getZone();
    ASSERT_NE(listedZoneOfNode, nullptr);
    EXPECT_FALSE(listedZoneOfNode->isLoaded());
    // Reading the format loads the audio and lets it go again. The mark left behind tells such a
    // zone from one whose file was not found.
    EXPECT_TRUE(listedZoneOfNode->isUnloadedOnRequest());
    EXPECT_FALSE(listedZoneOfNode->isMissing());
    EXPECT_EQ(browsertest::menuText(*node), "") << "a sample that is there offers no repair";

    // The file's own loop and tuning, as an audio file's node asks for them.
    SampleInfo fromFile;
    // With true as the last argument, root key, loop and tuning come from the file and override
    // the zone's; the play range does not.
    ASSERT_TRUE(fillSampleInfo(fromFile, listedZoneOfNode, true));
    EXPECT_EQ(fromFile.rootKey, 60);
    EXPECT_EQ(fromFile.loopMode, 1);
    EXPECT_EQ(fromFile.loopStart, 100u);
    EXPECT_EQ(fromFile.loopEnd, 199u);
    // The file's tuning is a fraction of a semitone in units of 2^32: 0x40000000 is a quarter,
    // which makes 25 cents.
    EXPECT_EQ(fromFile.tune, 25);
    EXPECT_EQ(fromFile.firstFrame, 10u) << "the play range stays the zone's";
    EXPECT_FALSE(fillSampleInfo(fromFile, nullptr, false));
}

TEST_F(SampleNodeTest, AMissingSampleTellsNothingOfItsFormatAndOffersItsRepair)
{
    addZone(sampler->getProgramSlot(1), "gone", tree.path("gone.wav"));
    saveAndList();
    VstSampleNode* node = listedZone("gone");
    ASSERT_NE(node, nullptr);

    SampleInfo info;
    // Values that the missing file could not have supplied. Finding them unchanged below shows
    // that a failed look sets the channels to 0 and leaves the other format fields alone.
    info.bitsPerSample = 24;
    info.sampleRate = 96000.0f;
    ASSERT_TRUE(node->getSampleInfo(info));
    EXPECT_EQ(info.channels, 0) << "nothing known";
    EXPECT_EQ(info.bitsPerSample, 24);
    EXPECT_FLOAT_EQ(info.sampleRate, 96000.0f);
    ASSERT_NE(node->getZone(), nullptr);
    EXPECT_TRUE(node->getZone()->isMissing()) << "the failed look leaves the zone marked missing";

    EXPECT_EQ(browsertest::menuText(*node), "Locate... 100|Search in Directories... 101|");

    // The commands need the sampler's editor; this sampler has none.
    FMessage locate("MenuSelect");
    locate.setInt("Tag", 100);
    // -1 says that the command is known but cannot be carried out, while the 0 below says that the
    // message is none of the node's.
    EXPECT_EQ(node->receiveMessage(&locate), -1);
    FMessage other("Other");
    EXPECT_EQ(node->receiveMessage(&other), 0);
    EXPECT_EQ(page->refreshes, 0);

    // No program above it: no zone, no information, no preview.
    VstSampleNode orphan(root, "orphan", 0);
    EXPECT_EQ(orphan.getZone(), nullptr);
    EXPECT_FALSE(orphan.getSampleInfo(info));
    EXPECT_FALSE(orphan.playPreview(sampler.get(), 0.0f, 1.0f, 0));
    EXPECT_EQ(browsertest::menuText(orphan), "");
    EXPECT_EQ(orphan.receiveMessage(&locate), -1);
}

TEST_F(SampleNodeTest, APreviewStartsWhereAskedAndLeavesTheZonesRangeAlone)
{
    // The length of exactly 1000 frames turns the start fractions below into easy frame numbers.
    const std::string mono = wave("mono.wav", sampleNodeWave(1, 44100, 1000, false));
    VstSample* zone = addZone(sampler->getProgramSlot(1), "mono", mono);
    zone->sampleStart = 10;
    zone->sampleEnd = 900;
    saveAndList();
    VstSampleNode* node = listedZone("mono");
    ASSERT_NE(node, nullptr);
    VstSample* listedZoneOfNode = node->getZone();
    ASSERT_NE(listedZoneOfNode, nullptr);

    struct Case
    {
        const char* what;
        float start;
        int32_t length;
    } cases[] = {
        { "from the sample's start", 0.0f, 900 },
        { "from the middle of the sample", 0.5f, 400 },
        { "past the zone's end: up to the file's end", 0.9375f, 63 },
        { "beyond the sample: from its start", 1.5f, 900 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the case before, so that the check for a playing audition can only be met by this
        // case's own preview.
        sampler->auditionStop();
        ASSERT_TRUE(node->playPreview(sampler.get(), c.start, 0.5f, 0));
        EXPECT_TRUE(sampler->isAuditionPlaying());
        EXPECT_EQ(sampler->getAuditionLength(), c.length);
        // The preview plays from another start than the zone's, but the zone must come out with
        // its own 10 and 900, as the node and later imports go on using it.
        EXPECT_DOUBLE_EQ(listedZoneOfNode->sampleStart, 10.0);
        EXPECT_DOUBLE_EQ(listedZoneOfNode->sampleEnd, 900.0);
        EXPECT_FALSE(listedZoneOfNode->isLoaded());
    }

    // A zone that was playing before stays loaded.
    ASSERT_TRUE(listedZoneOfNode->loadAudio(false));
    // The preview unloads the audio afterwards only if it had to load it. Here it was loaded
    // before, and taking it away would cut off whoever loaded it.
    EXPECT_TRUE(playZonePreview(listedZoneOfNode, sampler.get(), 0.0f, 1.0f, 0));
    EXPECT_TRUE(listedZoneOfNode->isLoaded());
    EXPECT_FALSE(playZonePreview(nullptr, sampler.get(), 0.0f, 1.0f, 0));
}

TEST_F(SampleNodeTest, ImportCopiesTheZonesIntoTheTargetSelectedAndPassesTheRestOn)
{
    const std::string a = wave("a.wav", sampleNodeWave(1, 44100, 300, false));
    const std::string b = wave("b.wav", sampleNodeWave(1, 44100, 300, false));
    VstSamplerPatch* source = sampler->getProgramSlot(1);
    addZone(source, "a", a)->setKeyRange(40, 41);
    addZone(source, "b", b)->setKeyRange(50, 51);
    saveAndList();
    VstSampleNode* nodeA = listedZone("a");
    VstSampleNode* nodeB = listedZone("b");
    ASSERT_NE(nodeA, nullptr);
    ASSERT_NE(nodeB, nullptr);
    // Previewed first: the copy must not keep the preview's marks.
    SampleInfo info;
    ASSERT_TRUE(nodeA->getSampleInfo(info));

    VstSamplerPatch* target = sampler->getProgramSlot(4);
    addZone(target, "kept", a);
    CmLinkedList pending, rest;
    // The order is mixed on purpose: b before a, with a file node between them. The copies must
    // follow this order and not that of the program.
    pending.add(nodeB);
    pending.add(file);
    pending.add(nodeA);
    ImportOptions options(sampler.get());
    options.targetPatch = target;
    // One node handles the whole list: it imports the other zone nodes along with itself and puts
    // what is no zone, here the file node, into `rest` for another importer.
    ASSERT_TRUE(nodeA->performImport(pending, rest, options));
    ASSERT_EQ(rest.getCount(), 1);
    EXPECT_EQ(rest.at(0), file);
    ASSERT_EQ(target->getSampleCount(), 3);
    const char* want[] = { "kept", "b", "a" };
    for (int32_t i = 0; i < 3; ++i) {
        char name[80] = {};
        target->getSample(i)->getName(name);
        EXPECT_STREQ(name, want[i]) << i;
    }
    // Starts at 1 because index 0 is the zone that was in the target before; only the copies have
    // to be selected.
    for (int32_t i = 1; i < 3; ++i) {
        VstSample* copy = target->getSample(i);
        EXPECT_TRUE(copy->isSelected());
        // nodeA's zone got this mark when its information was read above. A copy that kept it
        // would count as unloaded on request in the live program.
        EXPECT_FALSE(copy->isUnloadedOnRequest());
        EXPECT_EQ(copy->getPatch(), target);
        EXPECT_NE(copy, nodeA->getZone());
        EXPECT_NE(copy, nodeB->getZone());
    }
    EXPECT_EQ(target->getSample(2)->keyLow, 40);
    // The import copies: node and target hold separate zones, so changing or releasing one leaves
    // the other as it was.
    EXPECT_NE(nodeA->getZone()->getPatch(), target) << "the node keeps its own zone";
    EXPECT_EQ(source->getSampleCount(), 2);

    // Without a target nothing is imported.
    ImportOptions none;
    CmLinkedList rest2;
    EXPECT_FALSE(nodeA->performImport(pending, rest2, none));
}

// A file kind that the chunk walk does not read: "loading" it makes a child
// program and two zones on the given sample.
class MadeUpListNode : public VstFileNode
{
public:
    MadeUpListNode(BrowserNode* parent, FPath* path, std::string sample)
        : VstFileNode(parent, path)
        , sample(std::move(sample))
    {
    }
    // Called by getSubNodes when the file cannot be listed from its chunks. It records each call,
    // so that the test can see how often, from which path and under which pool scope it was
    // loaded.
    bool loadFileInto(const VstPath& file, VstSamplerPatch* program, VstSampler* sampler) override
    {
        ++loads;
        loadedFrom = file.getCString();
        scopeWhileLoading = sampler->getSamplePool()->getScope();
        program->newFolder()->setName("Sub");
        for (const char* name : { "one", "two" }) {
            VstSample* zone = sampler->getSamplePool()->newSample(program);
            zone->setName(name);
            VstPath p(sample.c_str());
            zone->setSamplePath(&p);
            // Loaded here so that the listing has audio to let go; the test checks afterwards that
            // neither zone is still loaded.
            zone->loadAudio(false);
            zone->position = program->getSampleCount();
            program->addSample(zone);
        }
        return true;
    }
    std::string sample;
    int32_t loads = 0;
    std::string loadedFrom;
    VstSamplerPatch* scopeWhileLoading = nullptr;
};

TEST_F(SampleNodeTest, AFileTheWalkCannotReadListsWhatItLoadsIntoAProgramOfItsOwn)
{
    const std::string a = wave("a.wav", sampleNodeWave(1, 44100, 300, false));
    const std::string listFile = tree.file("list.txt", "a.wav\n");
    auto* node = new MadeUpListNode(root, new FNPath(listFile.c_str(), FPath::kFile), a);
    CmLinkedList out;
    node->getSubNodes(out);
    EXPECT_EQ(node->loads, 1);
    EXPECT_EQ(node->loadedFrom, listFile);
    ASSERT_NE(node->peekLoadedProgram(), nullptr);
    // During the load the pool's scope is the very program being filled, and it is taken back
    // afterwards so that later work in the pool is not tied to it.
    EXPECT_EQ(node->scopeWhileLoading, node->peekLoadedProgram());
    EXPECT_EQ(sampler->getSamplePool()->getScope(), nullptr) << "the pool's scope is back";
    // One child program and two zones, with the child first. The zone at index i is therefore
    // found at i + 1 in the list.
    ASSERT_EQ(out.getCount(), 3);
    auto* sub = cmCast<VstPatchNode>(out.at(0));
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->getName(), "Sub");
    EXPECT_EQ(sub->peekLoadedProgram(), node->peekLoadedProgram()->getChild(0));
    for (int32_t i = 0; i < 2; ++i) {
        auto* zoneNode = cmCast<VstSampleNode>(out.at(i + 1));
        ASSERT_NE(zoneNode, nullptr);
        EXPECT_STREQ(zoneNode->getName(), i == 0 ? "one" : "two");
        VstSample* zone = zoneNode->getZone();
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone, node->peekLoadedProgram()->getSample(i));
        EXPECT_FALSE(zone->isLoaded()) << "the listing lets the audio go";
    }
    SampleInfo info;
    // The listing let the audio go, so the node has to read the file once more for its
    // information.
    EXPECT_TRUE(cmCast<VstSampleNode>(out.at(1))->getSampleInfo(info));
    EXPECT_EQ(info.channels, 1);

    // A new listing loads the file again into a program of its own.
    VstSamplerPatch* first = node->peekLoadedProgram();
    // Holds on to the first program while the second is made. Were it freed, the new one could get
    // the same address and the comparison below would fail for no reason.
    first->incRef();
    CmLinkedList again;
    node->getSubNodes(again);
    EXPECT_EQ(node->loads, 2);
    EXPECT_NE(node->peekLoadedProgram(), first);
    EXPECT_EQ(again.getCount(), 3);
    first->decRef();

    // Without the page nothing is loaded.
    root->setObject("ImportController", nullptr);
    CmLinkedList none;
    node->getSubNodes(none);
    EXPECT_EQ(none.getCount(), 0);
    EXPECT_EQ(node->loads, 2);
    for (CmLinkedList* l : { &out, &again })
        for (int32_t i = 0; i < l->getCount(); ++i)
            l->at(i)->decRef();
    node->release();
    // Puts the page back so that TearDown finds the root as SetUp left it.
    root->setObject("ImportController", page);
}

TEST_F(SampleNodeTest, AProgramFileLoadsIntoAGivenProgramThroughTheInstrument)
{
    const std::string a = wave("a.wav", sampleNodeWave(1, 44100, 300, false));
    VstSamplerPatch* slot = sampler->getProgramSlot(1);
    slot->setName("Saved");
    addZone(slot, "a", a);
    addZone(slot, "b", a);
    saveAndList();
    // A program outside the sampler's slots, held by this test alone and therefore released by the
    // decRef at the end.
    VstSamplerPatch* into = new VstSamplerPatch(sampler.get(), sampler->getSamplePool(), nullptr, nullptr);
    const std::string fxp = tree.path("prog.fxp");
    ASSERT_TRUE(file->loadFileInto(VstPath(fxp.c_str()), into, sampler.get()));
    EXPECT_EQ(into->getSampleCount(), 2);
    // Without a sampler the load is refused by its return value, although file and program are the
    // same as in the call that succeeded.
    EXPECT_FALSE(file->loadFileInto(VstPath(fxp.c_str()), into, nullptr));
    into->decRef();
}

} // namespace
