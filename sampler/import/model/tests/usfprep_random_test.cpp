/*
 * Grows random program trees from fixed seeds, runs each one through the preparation steps and
 * compares what every zone answers before and after. A builder draws the tree and lets zones share
 * samples of one folder, so use counts can be checked against the voices that hold them. The
 * snapshot is taken after splitStereoPairs and removeEmptyLeaves, because those two change the set
 * of zones; flatten and splitByDimensions must then leave that set and its values alone. Link and
 * use-count checks run between the steps.
 */
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

// Random program trees run through the content browser's preparation order;
// the links, the zones' effective values and their dimensions must survive.
namespace {

using UsfPrepDim = std::tuple<int32_t, int32_t, int32_t>;

// Holds what a zone's getters answer, with the ancestors' share included, so it stays comparable
// after the nodes above the zone have changed.
struct UsfPrepZoneState
{
    int32_t tune, transpose, keyLow, keyHigh, velLow, velHigh;
    float volume;
    std::vector<UsfPrepDim> dims;
};

class UsfPrepBuilder
{
public:
    // The folder is held by reference and must outlive the builder.
    UsfPrepBuilder(uint32_t seed, UsfFolder& folder) : random(seed), folder(folder) {}

    // Both ends are inclusive, so pick(0, 3) == 0 holds for one draw in four; low must not exceed
    // high. Each draw advances the engine, so an added or reordered call changes the rest of the
    // tree for a given seed.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void settle(UsfProg& node)
    {
        if (pick(0, 3) == 0) {
            int low = pick(0, 100);
            // Drawing the upper end from low upwards keeps the node's own range in order.
            node.setKeyRange(low, pick(low, 127));
        }
        if (pick(0, 4) == 0) {
            int low = pick(0, 100);
            node.setVelocityRange(low, pick(low, 127));
        }
        if (pick(0, 2) == 0)
            node.setTune(pick(-50, 50));
        // Drawn apart from setTune, so it lands both on nodes with a tune of their own and on
        // nodes without one.
        if (pick(0, 4) == 0)
            node.addTune(pick(-5, 5));
        // Quarters from 0.25 to 2.0 are exact in binary. A path has at most six nodes, so the
        // product's numerator stays within 8^6 = 262144 and fits a float without rounding.
        if (pick(0, 3) == 0)
            node.setVolume(float(pick(1, 8)) / 4.0f);
        if (pick(0, 4) == 0)
            node.setTranspose(pick(-12, 12));
        if (pick(0, 3) == 0)
            node.setPan(float(pick(-4, 4)) / 4.0f);
        int dims = pick(0, 5) == 0 ? pick(1, 2) : 0;
        for (int i = 0; i < dims; ++i) {
            // One draw in four is a key switch; the other two types share the rest evenly.
            int type = pick(0, 3) == 0 ? kUsfCtlKeySwitch : pick(0, 1) == 0 ? kUsfCtlModWheel : kUsfCtlNoteTrigger;
            // With only two possible lows, nodes often draw equal dimensions, which gives the
            // split levels to share. A note trigger covers the single value 0 or 64, the other
            // types 0-63 or 64-127.
            int low = pick(0, 1) * 64;
            node.addDimension(type, low, type == kUsfCtlNoteTrigger ? low : low + 63);
        }
    }

    // Answers null in one call of four, which tells addSound to let the voice make the sample.
    // Otherwise it shares a sample of the folder or adds a new one.
    UsfSamp* sample(int frames)
    {
        UsfSamp* s;
        if (pick(0, 3) == 0) {
            s = nullptr; // made by the voice
        } else if (folder.getSampleCount() > 0 && pick(0, 2) == 0) {
            // The count test before this keeps the upper bound from becoming -1. A shared sample
            // returns at once and keeps its own length, whatever frames asks for.
            s = static_cast<UsfSamp*>(folder.getChild(pick(0, folder.getSampleCount() - 1)));
            return s;
        } else {
            s = folder.newSample("s");
        }
        if (s != nullptr) {
            s->channels = 1;
            s->sampleRate = 44100;
            s->setRange(frames, 0, 0);
        }
        return s;
    }

    // Of ten kinds, 0 gives no voice, 1 an empty voice, 2 to 5 one sample and 6 to 9 two samples,
    // so both soundless cases reach removeEmptyLeaves.
    void addSound(UsfProg& zone)
    {
        int kind = pick(0, 9);
        if (kind == 0)
            return; // no voice
        UsfVoice* voice = zone.makeVoice();
        if (kind == 1)
            return; // an empty voice
        int count = kind <= 5 ? 1 : 2;
        int frames = pick(1, 3) * 100;
        for (int i = 0; i < count; ++i) {
            // Half the draws ask for the common length, and a third of the others hit it by
            // chance, so two in three requests match. Both real stereo pairs and unequal
            // two-sample zones therefore turn up.
            UsfSamp* s = sample(pick(0, 1) == 0 ? frames : pick(1, 3) * 100);
            if (s == nullptr) {
                s = voice->newSample();
                s->channels = 1;
                s->sampleRate = 44100;
                s->setRange(frames, 0, 0);
            } else {
                voice->addSample(s);
            }
        }
    }

    // A child gets either a subtree or a sound, never both, so voices start out on leaves only, as
    // usfPrepCheckLinks demands. Below the program a subtree may draw zero children and remain as
    // a soundless leaf. Depth stops at five levels under the program.
    void grow(UsfProg& node, int depth)
    {
        int children = pick(depth == 0 ? 1 : 0, 4);
        for (int i = 0; i < children; ++i) {
            UsfProg* child = node.newChild(pick(0, 5) == 0 ? nullptr : "n");
            settle(*child);
            if (depth < 4 && pick(0, 2) == 0)
                grow(*child, depth + 1);
            else
                addSound(*child);
        }
    }

private:
    std::mt19937 random;
    UsfFolder& folder;
};

// Preorder step: first child, else the next sibling of the nearest node on the way up that has
// one. For a root with children A (holding a1) and B the order is root, A, a1, B, null. Stopping
// at root keeps the walk inside its subtree.
const UsfNode* usfPrepNext(const UsfNode* root, const UsfNode* n)
{
    if (n->getFirstChild() != nullptr)
        return n->getFirstChild();
    while (n != root) {
        if (n->getNext() != nullptr)
            return n->getNext();
        n = n->getParent();
    }
    return nullptr;
}

// A node's children are checked before the walk steps onto them, so the climb uses parent links
// already tested. A failed ASSERT leaves this function only, not the calling test.
void usfPrepCheckLinks(const UsfProg& program)
{
    for (const UsfNode* n = &program; n != nullptr; n = usfPrepNext(&program, n)) {
        const UsfNode* previous = nullptr;
        for (const UsfNode* c = n->getFirstChild(); c != nullptr; c = c->getNext()) {
            ASSERT_EQ(c->getParent(), n);
            ASSERT_EQ(c->getPrev(), previous);
            previous = c;
        }
        const auto* node = static_cast<const UsfProg*>(n);
        if (node->getVoice() != nullptr) {
            ASSERT_EQ(n->getFirstChild(), nullptr) << "a voice sits on an inner node";
        }
    }
}

void usfPrepCheckUseCounts(const UsfProg& program, const UsfFolder& folder)
{
    std::map<const UsfSamp*, int> held;
    for (const UsfNode* n = &program; n != nullptr; n = usfPrepNext(&program, n)) {
        const UsfVoice* voice = static_cast<const UsfProg*>(n)->getVoice();
        // Counts every slot, so a voice that holds the same sample twice counts for two.
        for (int i = 0; voice != nullptr && i < voice->getSampleCount(); ++i)
            ++held[voice->getSample(i)];
    }
    for (const UsfNode* s = folder.getFirstChild(); s != nullptr; s = s->getNext()) {
        const auto* sample = static_cast<const UsfSamp*>(s);
        // The map lookup yields 0 for a sample that no voice holds, so unused folder samples must
        // have a count of 0.
        ASSERT_EQ(sample->useCount, held[sample]);
    }
    // Covers held samples that are not children of the folder as well.
    for (const auto& [sample, count] : held)
        ASSERT_EQ(sample->useCount, count);
}

UsfPrepZoneState usfPrepRead(const UsfProg& zone)
{
    UsfPrepZoneState state {};
    state.tune = zone.getTune();
    state.transpose = zone.getTranspose();
    zone.getKeyRange(state.keyLow, state.keyHigh);
    zone.getVelocityRange(state.velLow, state.velHigh);
    state.volume = zone.getVolume();
    for (int32_t i = 0; i < zone.getDimCount(); ++i) {
        const UsfDim* d = zone.getDim(i);
        state.dims.emplace_back(d->type, d->low, d->high);
    }
    return state;
}

} // namespace

TEST(UsfPreparation, RandomTreesKeepLinksValuesAndDimensions)
{
    int withDims = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        // Adds the seed to each failure message, which is enough to rebuild the tree.
        SCOPED_TRACE(seed);
        UsfFolder folder;
        auto* program = new UsfProg;
        UsfPrepBuilder builder(seed, folder);
        builder.settle(*program);
        builder.grow(*program, 0);

        program->splitStereoPairs();
        program->removeEmptyLeaves();
        usfPrepCheckLinks(*program);
        usfPrepCheckUseCounts(*program, folder);

        // Keyed by node address, so the later steps have to move the zones, not replace them.
        std::map<const UsfProg*, UsfPrepZoneState> before;
        for (UsfNode* leaf = program->nextLeaf(nullptr); leaf != nullptr; leaf = program->nextLeaf(leaf)) {
            auto* zone = static_cast<UsfProg*>(leaf);
            const UsfVoice* voice = zone->getVoice();
            if (voice != nullptr && voice->getSampleCount() == 2) {
                ASSERT_TRUE(voice->isStereoPair());
            }
            if (voice != nullptr && leaf != program)
                before[zone] = usfPrepRead(*zone);
        }

        if (program->hasDims()) {
            ++withDims;
            program->flatten();
            usfPrepCheckLinks(*program);
            program->splitByDimensions();
            usfPrepCheckLinks(*program);
            usfPrepCheckUseCounts(*program, folder);

            for (const auto& [zone, state] : before) {
                // The dimensions now belong to the nodes above; the zone itself must own none and
                // only inherit them.
                ASSERT_FALSE(zone->isSet(UsfProg::kHasDims)) << "a zone kept a dimension";
                ASSERT_EQ(zone->getFirstChild(), nullptr);
                UsfPrepZoneState after = usfPrepRead(*zone);
                EXPECT_EQ(after.tune, state.tune);
                EXPECT_EQ(after.transpose, state.transpose);
                EXPECT_EQ(after.keyLow, state.keyLow);
                EXPECT_EQ(after.keyHigh, state.keyHigh);
                EXPECT_EQ(after.velLow, state.velLow);
                EXPECT_EQ(after.velHigh, state.velHigh);
                EXPECT_FLOAT_EQ(after.volume, state.volume);
                // The dimension nodes from the program down spell the zone's
                // dimensions in their order, the program's own included.
                std::vector<UsfPrepDim> path;
                for (const UsfNode* n = zone->getParent(); n != program; n = n->getParent()) {
                    // Lists answer a node's own entries first, so index 0 is the dimension this
                    // node stands for.
                    const UsfDim* d = static_cast<const UsfProg*>(n)->getDim(0);
                    path.insert(path.begin(), UsfPrepDim(d->type, d->low, d->high));
                }
                EXPECT_EQ(path, state.dims);
            }
        }
        int zones = 0;
        for (UsfNode* leaf = program->nextLeaf(nullptr); leaf != nullptr; leaf = program->nextLeaf(leaf))
            zones += static_cast<UsfProg*>(leaf)->getVoice() != nullptr && leaf != program ? 1 : 0;
        // Runs for trees without dimensions too: no zone may be lost or added since the snapshot.
        EXPECT_EQ(zones, int(before.size()));

        // Deleted before the folder goes out of scope, so the samples are still there to show that
        // each voice gave up its hold.
        delete program;
        for (const UsfNode* s = folder.getFirstChild(); s != nullptr; s = s->getNext())
            ASSERT_EQ(static_cast<const UsfSamp*>(s)->useCount, 0);
    }
    // Makes sure the dimension branch really ran often enough for the test to mean something.
    EXPECT_GT(withDims, 50);
}
