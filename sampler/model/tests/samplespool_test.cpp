/*
 * Exercises the samples pool: rewriting file names for a search, sharing path objects by their
 * text, counting zones, and finding lost files again by folder search or relocation. The search
 * tests build a folder tree on disk and a patch tree with a zone whose file does not exist, then
 * look at the path the zone ends up with. Shared paths are reference counted, so the pool's path
 * count shows whether one is dropped too early or held too long.
 */
#include "framework/core/iprogresshook.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(SamplesPool, SwapExtensionRewritesNamesForSearches)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        const char* want;
    };
    // Mode 1 swaps .wav and .aif and leaves a bare name alone, mode 2 cuts the extension off, and
    // modes 3 and 4 set .aif or .wav, adding it to a bare name. Mode 7 changes nothing.
    const Case cases[] = {
        { "Kick.wav", 1, "Kick.aif" },
        { "Kick.aif", 1, "Kick.wav" },
        { "Pad.aiff", 1, "Pad.wav" },
        { "Pad.aiff", 2, "Pad" },
        { "Pad.aiff", 4, "Pad.wav" },
        { "Snare", 3, "Snare.aif" },
        { "Snare", 4, "Snare.wav" },
        { "Snare", 1, "Snare" },
        { "Hat.wav", 3, "Hat.aif" },
        { "Hat.wav", 7, "Hat.wav" },
    };
    for (const Case& c : cases) {
        // The name is rewritten in place and can grow, as "Snare" does to "Snare.aif", so the
        // buffer has the full path size and not just room for the text.
        char name[VstPath::kMaxText] = {};
        std::strcpy(name, c.name);
        VstSamplesPool::swapExtension(name, c.mode);
        EXPECT_STREQ(name, c.want) << c.name << " mode " << c.mode;
    }
}

TEST(SamplesPool, PathsAreSharedByTextAndGoWithTheLastRelease)
{
    ModelTestPool pool;
    VstPath a("/lib/kick.wav");
    VstPath b("/lib/kick.wav");
    // The arguments are two objects with equal text, yet both calls return the same pooled path,
    // now with two references. Each acquirePath needs its own releasePath: the first release
    // leaves the entry in the pool, the second removes it.
    VstPath* first = pool.acquirePath(&a, false);
    VstPath* second = pool.acquirePath(&b, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(pool.getPathCount(), 1);
    pool.releasePath(first);
    EXPECT_EQ(pool.getPathCount(), 1);
    pool.releasePath(second);
    EXPECT_EQ(pool.getPathCount(), 0);
    // The second argument decides what a null path gives: null itself, or a pooled empty path that
    // has to be released like any other.
    EXPECT_EQ(pool.acquirePath(nullptr, false), nullptr);
    VstPath* empty = pool.acquirePath(nullptr, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    pool.releasePath(empty);
    EXPECT_EQ(pool.getPathCount(), 0);
}

TEST(SamplesPool, ZonesAreCountedAndGetThePoolsSettings)
{
    ModelTestPool pool;
    // Rate and block size are set before the zone exists, so it can only have them from its
    // creation by the pool.
    pool.setSampleRate(96000);
    pool.setBlockSize(256);
    VstSample* zone = pool.newSample(nullptr);
    EXPECT_EQ(pool.getZoneCount(), 1);
    EXPECT_EQ(zone->hostSampleRate, 96000);
    EXPECT_EQ(zone->blockSize, 256);
    EXPECT_EQ(zone->getPool(), &pool);
    pool.deleteSample(zone);
    // Deleting null is allowed and leaves the zone count alone.
    pool.deleteSample(nullptr);
    EXPECT_EQ(pool.getZoneCount(), 0);
}

namespace {

// Builds a root patch with one program and one zone on a file that does not exist. The load in the
// constructor fails, which marks the zone as missing, the state the folder searches start from.
struct PoolSearchFixture : ::testing::Test
{
    PoolSearchFixture()
    {
        root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
        host.root = root;
        pool.setRootPatch(root);
        program = root->newFolder();
        zone = pool.newSample(program);
        program->addSample(zone);
        VstPath lost("/nowhere/at/all/loop.wav");
        zone->setSamplePath(&lost);
        zone->loadAudio(false);
    }
    // The root is released in the destructor's body, while the pool and the host are still alive;
    // members are destroyed only after it.
    ~PoolSearchFixture() override { root->release(); }
    // Makes folder/a/b/... (depth levels) and a file name at the bottom.
    std::string nest(int32_t depth, const char* name)
    {
        std::string dir = folder.path;
        for (int32_t i = 0; i < depth; ++i) {
            dir += "/d" + std::to_string(i);
            // The result is not looked at because the folder may exist already: a second call with
            // the same names shares its upper levels with the first.
            mkdir(dir.c_str(), 0700);
        }
        filesWriteBytes(dir + "/" + name, { 1, 2, 3 });
        return dir;
    }

    FilesTempFolder folder;
    // Has to stand before the pool, which is given its address. Members are built in this order
    // and destroyed in reverse, so the host outlives the pool.
    ModelTestHost host;
    ModelTestPool pool { &host };
    VstSamplerPatch* root = nullptr;
    VstSamplerPatch* program = nullptr;
    VstSample* zone = nullptr;
};

using PoolSearch = PoolSearchFixture;

} // namespace

TEST_F(PoolSearch, AFolderSearchFindsTheFileBelowAndGivesTheZoneItsPath)
{
    ASSERT_TRUE(zone->isMissing());
    const std::string dir = nest(3, "loop.aif");
    VstPath top(folder.path.c_str());
    // Mode 0 looks for loop.wav as it is, and the tree holds only loop.aif. Mode 1 in the next
    // search swaps the extension and so finds it.
    EXPECT_FALSE(pool.searchFrom(top, nullptr, 0, false, nullptr)) << "the name differs";
    EXPECT_TRUE(pool.searchFrom(top, nullptr, 1, false, nullptr));
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), dir + "/loop.aif");
    // The first open is the failed load in the fixture, the second the load after the file was
    // found. The search that found nothing opened nothing.
    EXPECT_EQ(pool.opens, 2) << "a zone that had been tried loads again";
}

TEST_F(PoolSearch, AFolderSearchReachesElevenLevelsBelowItsFolder)
{
    // The file lies in d0/d1/.../d10, the deepest level a search still looks into.
    const std::string dir = nest(11, "loop.wav");
    EXPECT_TRUE(pool.searchFrom(VstPath(folder.path.c_str()), nullptr, 0, false, nullptr));
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), dir + "/loop.wav");
}

TEST_F(PoolSearch, AFolderSearchStopsAtTheDepthLimit)
{
    // One level more, down to d11, puts the file out of reach, and the zone keeps its old path.
    nest(12, "loop.wav");
    VstPath top(folder.path.c_str());
    EXPECT_FALSE(pool.searchFrom(top, nullptr, 0, false, nullptr));
    EXPECT_STREQ(zone->getSamplePath()->getCString(), "/nowhere/at/all/loop.wav");
    const uint8_t cancel = 1;
    // This puts a loop.wav into d0, well within reach, so only the nonzero cancel byte can make
    // the next search fail.
    nest(1, "loop.wav");
    EXPECT_FALSE(pool.searchFrom(top, &cancel, 0, false, nullptr)) << "cancelled";
}

namespace {

// Counts the folders a search looks into (one step per searched zone and
// folder) and cancels once it has seen enough.
class PoolSearchCounter : public IProgressHook
{
public:
    explicit PoolSearchCounter(int32_t limit)
        : limit(limit)
    {
    }
    // Turns true as soon as the limit is reached, so a limit of 1 ends a search after one step,
    // while 1000 is far more than a tree of two folders needs.
    bool isCanceled() const override { return steps >= limit; }
    void addValue(int32_t n) override { steps += n; }

    const int32_t limit;
    int32_t steps = 0;
};

} // namespace

TEST_F(PoolSearch, FoldersThatLinksLeadBackToAreSearchedOnce)
{
    const std::string top = folder.path;
    const std::string sub = nest(1, "other.wav"); // top/d0
    // The links form cycles: three lead from the top back to itself, one from d0 to the top and
    // one from d0 to itself. A search that followed them by name would visit the same two folders
    // again and again down to the depth limit.
    for (const char* name : { "/back1", "/back2", "/back3" })
        ASSERT_EQ(symlink(top.c_str(), (top + name).c_str()), 0);
    ASSERT_EQ(symlink(top.c_str(), (sub + "/up").c_str()), 0);
    ASSERT_EQ(symlink(sub.c_str(), (sub + "/self").c_str()), 0);
    PoolSearchCounter counter(1000);
    EXPECT_FALSE(pool.searchFrom(VstPath(top.c_str()), nullptr, 0, false, &counter));
    EXPECT_EQ(counter.steps, 2) << "two folders";
    // Folders already seen are remembered for one search only; if they were kept longer, this
    // count would fall below 2.
    PoolSearchCounter again(1000);
    EXPECT_FALSE(pool.searchFrom(VstPath(top.c_str()), nullptr, 0, false, &again));
    EXPECT_EQ(again.steps, 2) << "a new search starts afresh";
}

TEST_F(PoolSearch, ACancelledSearchStopsAndFindsNothingMore)
{
    // The file is three levels down, so a search that stops after one step cannot have reached it.
    nest(3, "loop.wav");
    PoolSearchCounter counter(1);
    EXPECT_FALSE(pool.searchFrom(VstPath(folder.path.c_str()), nullptr, 0, false, &counter));
    EXPECT_EQ(counter.steps, 1);
    EXPECT_STREQ(zone->getSamplePath()->getCString(), "/nowhere/at/all/loop.wav");
}

TEST_F(PoolSearch, RelocatingSwapsTheDifferingHeadOfTheFolder)
{
    VstPath moved("/old/place/lib/drums/loop.wav");
    zone->setSamplePath(&moved);
    mkdir((folder.path + "/lib").c_str(), 0700);
    mkdir((folder.path + "/lib/drums").c_str(), 0700);
    filesWriteBytes(folder.file("lib/drums/loop.wav"), { 1 });
    // Both paths end in lib/drums/loop.wav, so the parts that differ are /old/place and the
    // temporary folder. The zone's path gets the second in place of the first.
    VstPath oldPath("/old/place/lib/drums/loop.wav");
    VstPath newPath((folder.path + "/lib/drums/loop.wav").c_str());
    EXPECT_TRUE(pool.relocateSamples(&oldPath, &newPath, nullptr, nullptr, 0, false, nullptr));
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), folder.path + "/lib/drums/loop.wav");
    EXPECT_FALSE(pool.searchInDatabase(0, true, nullptr));
}

// Zones that share a sample move together, each with its own notice; the old
// path leaves the pool once no zone holds it, and a zone whose file is not
// at the new place keeps its path.
TEST_F(PoolSearch, RelocatingMovesEveryZoneOfASharedSample)
{
    mkdir((folder.path + "/lib").c_str(), 0700);
    filesWriteBytes(folder.file("lib/kick.wav"), { 1 });
    VstPath kick("/old/lib/kick.wav");
    VstPath snare("/old/lib/snare.wav");
    std::vector<VstSample*> zones;
    // The snare sits between the kicks, so the zones that share a path are not neighbours: 0, 2
    // and 3 hold the kick, 1 the snare.
    for (const VstPath* path : { &kick, &snare, &kick, &kick }) {
        VstSample* z = pool.newSample(program);
        program->addSample(z);
        z->setSamplePath(path);
        zones.push_back(z);
    }
    ASSERT_EQ(zones[0]->getSamplePath(), zones[2]->getSamplePath());
    const int32_t pathsBefore = pool.getPathCount();
    // Setting up the zones may have sent notices of its own; from here on only those of the
    // relocation count.
    host.notices.clear();
    // No bank.fxb is ever written. The two paths serve to tell the old folder from the new one.
    VstPath oldPath("/old/lib/bank.fxb");
    VstPath newPath((folder.path + "/lib/bank.fxb").c_str());
    // False means that at least one zone was not found, not that nothing changed: the three kick
    // zones have moved all the same.
    EXPECT_FALSE(pool.relocateSamples(&oldPath, &newPath, nullptr, nullptr, 0, true, nullptr)) << "snare is not there";
    for (size_t i : { 0u, 2u, 3u })
        EXPECT_EQ(std::string(zones[i]->getSamplePath()->getCString()), folder.path + "/lib/kick.wav") << i;
    EXPECT_EQ(zones[0]->getSamplePath(), zones[3]->getSamplePath());
    EXPECT_STREQ(zones[1]->getSamplePath()->getCString(), "/old/lib/snare.wav");
    EXPECT_EQ(host.notices, std::vector<int32_t>(3, IVstSamplerHost::kNoticeBeforeAudioChange));
    EXPECT_EQ(pool.getPathCount(), pathsBefore) << "the new path in, the old one out";
    VstPath oldKick("/old/lib/kick.wav");
    // Acquiring the path shows who else holds it: if a zone still did, the count would come back
    // as 2 or more.
    VstPath* again = pool.acquirePath(&oldKick, false);
    EXPECT_EQ(again->getRefCount(), 1) << "no zone and no search holds the old path";
    pool.releasePath(again);
}

// Zones destroyed while their pool closes leave their shared paths to it: the
// pool frees each path once, however many zones held it (a leak or a second
// free shows under the sanitizers).
TEST(SamplesPool, AClosingPoolFreesThePathsItsZonesLeaveBehind)
{
    auto* pool = new ModelTestPool;
    VstPath kick("/lib/kick.wav");
    VstPath snare("/lib/snare.wav");
    std::vector<VstSample*> zones;
    for (const VstPath* path : { &kick, &kick, &snare }) {
        zones.push_back(pool->newSample(nullptr));
        zones.back()->setSamplePath(path);
    }
    ASSERT_EQ(pool->getPathCount(), 2);
    // The pool is still open, so this zone gives its reference back. The kick path stays because
    // zones[1] holds it too.
    pool->deleteSample(zones[0]);
    EXPECT_EQ(pool->getPathCount(), 2);
    // Has to come before the last zones go. From now on a deleted zone no longer releases its
    // path, so the count stays at 2 with no zone left, and the final release of the pool frees
    // both.
    pool->beginClose();
    EXPECT_TRUE(pool->isClosing());
    pool->deleteSample(zones[1]);
    pool->deleteSample(zones[2]);
    EXPECT_EQ(pool->getPathCount(), 2) << "left to the pool";
    pool->release();
}
