// Groove files in the browser: their slice nodes and their import into a
// program, from the browser and from the zone model's file import.
#include "sampler/browser/audiofilenodes.h"

#include "browser_test_support.h"
#include "groove_fixtures.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplergroove.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how groove files become slice nodes and then sampler zones, whether through the nodes'
// performImport, importGrooveFile or the patch's own importFile. The fixture writes one wave file
// and generates grooves whose markers lie 50 frames apart, so the expected keys and frame ranges
// follow from the slice index. Zones are copied out of a patch into plain values, which can be
// compared as whole lists. Nodes and paths are reference counted by hand, so the tests release
// what they create or receive.
struct ZoneView
{
    // Both ends are inclusive: a zone on a single key has keyLow equal to keyHigh, and full
    // velocity is 0 to 127.
    int32_t keyLow, keyHigh, velocityLow, velocityHigh;
    std::string name;
    double start, end;
    // Compares all members, the frame positions exactly, so two vectors of zones are equal only if
    // their order matches too.
    bool operator==(const ZoneView&) const = default;
};

// Keeps the patch's own order, which the tests that index into the result rely on.
std::vector<ZoneView> zonesOf(VstSamplerPatch* patch)
{
    std::vector<ZoneView> out;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* z = patch->getSample(i);
        char name[80] = {};
        z->getName(name);
        out.push_back({z->keyLow, z->keyHigh, z->velocityLow, z->velocityHigh, name, z->sampleStart, z->sampleEnd});
    }
    return out;
}

class GrooveBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::dialogs::script::reset();
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
        wave = tree.path("loop.wav");
        // The wave must reach past the last marker. The longest groove here has 201 markers, the
        // last at 200 * 50 = 10000. A failure in SetUp keeps the test body from running on a
        // missing wave.
        ASSERT_TRUE(groovetest::writeWave(wave, 20000));
    }
    void TearDown() override
    {
        // Destroys the sampler while the temporary files and the bundle still exist.
        sampler.reset();
        platform::dialogs::script::reset();
    }
    // Each groove refers to the fixture's wave. With baseKey left at -1 the tests expect the first
    // slice on key 36; a given key such as 48 takes its place.
    std::string groove(const std::string& name, int32_t markers, int32_t baseKey = -1)
    {
        return tree.file(name, groovetest::grooveOfSlices(markers, 50, wave, baseKey));
    }
    // The caller must release the returned node. It has no parent, which is enough for listing and
    // importing.
    ZeroXFileNode* node(const std::string& path)
    {
        return new ZeroXFileNode(nullptr, new FNPath(path.c_str(), FPath::kFile));
    }
    // Gives back the nodes getSubNodes put into the list, then empties it so that no released
    // pointer stays behind. Use it only on a list whose nodes the test owns, not on pending or
    // rest, which hold the same pointers again.
    static void releaseAll(CmLinkedList& list)
    {
        for (int32_t i = list.getCount(); i-- > 0;)
            static_cast<BrowserNode*>(list.at(i))->release();
        list.removeAll();
    }

    plugintest::Bundle bundle;
    browsertest::TempTree tree;
    std::string wave;
    std::unique_ptr<VstSampler> sampler;
};

TEST_F(GrooveBrowser, AGrooveFileListsOneSliceBetweenEachTwoMarkers)
{
    // A slice needs a marker at each end, so n markers give n - 1 slices. Zero markers must give
    // 0, not -1.
    struct Case
    {
        int32_t markers, slices;
    } cases[] = {{5, 4}, {2, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        ZeroXFileNode* file = node(groove("g" + std::to_string(c.markers) + ".zgr", c.markers));
        CmLinkedList slices;
        file->getSubNodes(slices);
        ASSERT_EQ(slices.getCount(), c.slices) << c.markers;
        for (int32_t i = 0; i < slices.getCount(); ++i) {
            auto* slice = cmCast<ZeroXSliceNode>(slices.at(i));
            ASSERT_NE(slice, nullptr);
            EXPECT_EQ(slice->getSliceIndex(), i);
            EXPECT_EQ(std::string(slice->getName()), std::string("s") + std::to_string(i));
        }
        releaseAll(slices);
        file->release();
    }
}

TEST_F(GrooveBrowser, TenSlicesGoOntoConsecutiveKeysNamedAfterTheirMarkers)
{
    // Eleven markers bound ten slices. Slice 3, for example, lands on key 39 and plays frames 150
    // to 200.
    ZeroXFileNode* file = node(groove("ten.zgr", 11));
    CmLinkedList pending, rest;
    pending.add(file);
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(2);
    EXPECT_TRUE(file->performImport(pending, rest, options));
    std::vector<ZoneView> zones = zonesOf(sampler->getProgramSlot(2));
    // Stops the test on a wrong count, since the loop below indexes ten entries.
    ASSERT_EQ(zones.size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(zones[size_t(i)].keyLow, 36 + i);
        EXPECT_EQ(zones[size_t(i)].keyHigh, 36 + i);
        EXPECT_EQ(zones[size_t(i)].velocityLow, 0);
        EXPECT_EQ(zones[size_t(i)].velocityHigh, 127);
        EXPECT_EQ(zones[size_t(i)].name, std::string("s") + std::to_string(i));
        EXPECT_EQ(zones[size_t(i)].start, 50.0 * i);
        EXPECT_EQ(zones[size_t(i)].end, 50.0 * (i + 1));
    }
    // The program takes the file's name without its extension.
    char name[80] = {};
    sampler->getProgramSlot(2)->getName(name);
    EXPECT_STREQ(name, "ten");
    file->release();
}

TEST_F(GrooveBrowser, TwoHundredSlicesWrapAroundTheKeysInTwoVelocityLayers)
{
    FNPath* path = new FNPath(groove("many.zgr", 201).c_str(), FPath::kFile);
    // Start key 36 with the full velocity range. More than 128 slices don't fit on the keys once,
    // so this range is split into 0 to 63 and 64 to 127.
    VstZoneRanges range{36, 36, 0, 127};
    VstSamplerPatch* program = sampler->getProgramSlot(3);
    EXPECT_EQ(importGrooveFile(path, program, sampler.get(), range, false, nullptr), 200);
    path->release();
    std::vector<ZoneView> zones = zonesOf(program);
    ASSERT_EQ(zones.size(), 200u);
    int32_t lower = 0, upper = 0;
    for (const ZoneView& z : zones) {
        // Reads the slice index back from the zone name, "s137" giving 137, so the check doesn't
        // depend on the order of the zones.
        const int32_t slice = std::stoi(z.name.substr(1));
        if (slice < 128) {
            // Keys wrap past 127: slice 91 is on key 127 and slice 92 on key 0. Slice 128 starts
            // the upper layer on key 36 again, and slice 199 ends it on 107.
            EXPECT_EQ(z.keyLow, (36 + slice) % 128) << z.name;
            EXPECT_EQ(z.velocityLow, 0) << z.name;
            EXPECT_EQ(z.velocityHigh, 63) << z.name;
            ++lower;
        } else {
            EXPECT_EQ(z.keyLow, 36 + slice - 128) << z.name;
            EXPECT_EQ(z.velocityLow, 64) << z.name;
            EXPECT_EQ(z.velocityHigh, 127) << z.name;
            ++upper;
        }
    }
    EXPECT_EQ(lower, 128);
    EXPECT_EQ(upper, 72);
}

TEST_F(GrooveBrowser, ChosenSlicesKeepTheKeysOfTheirPlaces)
{
    ZeroXFileNode* file = node(groove("pick.zgr", 8, 48));
    CmLinkedList slices;
    file->getSubNodes(slices);
    ASSERT_EQ(slices.getCount(), 7);
    CmLinkedList pending, rest;
    // Slices 2 and 5 are left apart on purpose: keys packed together would give 48 and 49 instead
    // of 50 and 53. One call on slice 2 must import both slices and hand the file node on in rest.
    pending.add(slices.at(2));
    pending.add(slices.at(5));
    pending.add(file);
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(4);
    EXPECT_TRUE(cmCast<ZeroXSliceNode>(slices.at(2))->performImport(pending, rest, options));
    EXPECT_EQ(rest.getCount(), 1) << "the file node is passed on";
    std::vector<ZoneView> zones = zonesOf(sampler->getProgramSlot(4));
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].keyLow, 50) << "the file's base key 48, slice 2";
    EXPECT_EQ(zones[1].keyLow, 53);
    EXPECT_EQ(zones[0].name, "s2");
    releaseAll(slices);
    file->release();
}

TEST_F(GrooveBrowser, TheZoneModelsFileImportMakesTheBrowsersZones)
{
    const std::string path = groove("same.zgr", 6);
    ZeroXFileNode* file = node(path);
    CmLinkedList pending, rest;
    pending.add(file);
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(5);
    ASSERT_TRUE(file->performImport(pending, rest, options));
    file->release();

    // The same start key and velocities the browser import uses for a groove without a base key,
    // so both programs should match.
    VstZoneRanges ranges{36, 36, 0, 127};
    int32_t count = 0;
    sampler->getProgramSlot(6)->importFile(VstPath(path.c_str()), ranges, true, count, true);
    EXPECT_EQ(count, 5);
    std::vector<ZoneView> browser = zonesOf(sampler->getProgramSlot(5));
    // Without this count, two empty programs would also compare as equal.
    ASSERT_EQ(browser.size(), 5u);
    EXPECT_EQ(zonesOf(sampler->getProgramSlot(6)), browser);
}

TEST_F(GrooveBrowser, ASliceShowsItsOwnZoneOnItsKey)
{
    // This file node gets a parent, unlike those from node(), and the root carries the sampler
    // under "ImportController".
    auto* root = new RootNode(nullptr, "root");
    root->setObject("ImportController", sampler.get());
    auto* file = new ZeroXFileNode(root, new FNPath(groove("info.zgr", 4, 60).c_str(), FPath::kFile));
    CmLinkedList slices;
    file->getSubNodes(slices);
    ASSERT_EQ(slices.getCount(), 3);
    auto* slice = cmCast<ZeroXSliceNode>(slices.at(1));
    SampleInfo info;
    ASSERT_TRUE(slice->getSampleInfo(info));
    VstSample* zone = slice->getSliceZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->keyLow, 61) << "the base key 60 plus the slice's index";
    EXPECT_EQ(zone->rootKey, 61);
    EXPECT_EQ(zone->sampleStart, 50.0);
    EXPECT_EQ(zone->sampleEnd, 100.0);
    EXPECT_EQ(info.firstFrame, 50u);
    // A second call must return the same zone object, not build another.
    EXPECT_EQ(slice->getSliceZone(), zone) << "made once";
    EXPECT_TRUE(slice->playPreview(sampler.get(), 0.0f, 1.0f, 0));
    sampler->auditionStop();
    // Slices are released first, then their file node, then the root, so children go before their
    // parents.
    releaseAll(slices);
    file->release();
    root->release();
}

TEST_F(GrooveBrowser, AGrooveWithoutItsWaveFileMakesNoZone)
{
    // Only the path of gone.wav is formed and no such file is written. The three slices the four
    // markers describe therefore have no audio, and the import must report 0 and leave the program
    // empty.
    const std::string path = tree.file("lost.zgr", groovetest::grooveOfSlices(4, 50, tree.path("gone.wav")));
    FNPath* p = new FNPath(path.c_str(), FPath::kFile);
    VstZoneRanges range{36, 36, 0, 127};
    EXPECT_EQ(importGrooveFile(p, sampler->getProgramSlot(7), sampler.get(), range, false, nullptr), 0);
    p->release();
    EXPECT_EQ(sampler->getProgramSlot(7)->getSampleCount(), 0);
}

} // namespace
