/*
 * Takes entries from the pool and links them into groups, then drains the pool until it returns
 * null. The number of entries still handed out is the measure: one that was not given back would
 * lower it.
 */
#include "sampler/voicedata/voicegroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

TEST(VoiceGroupPool, HandsOut511EntriesThenNoneAndResetGivesThemBack)
{
    auto pool = std::make_unique<VoiceGroupPool>();
    EXPECT_EQ(pool->getSplitKey(), 60);
    EXPECT_EQ(pool->getKeepCount(), 3);
    std::set<VoiceGroupEntry*> seen;
    for (int32_t i = 0; i < 511; ++i) {
        VoiceGroupEntry* e = pool->takeEntry();
        ASSERT_NE(e, nullptr);
        // An entry comes out of the pool in its default state, so an earlier choice for stealing
        // cannot carry over.
        EXPECT_FALSE(e->marked);
        seen.insert(e);
    }
    EXPECT_EQ(seen.size(), 511u);
    EXPECT_EQ(pool->takeEntry(), nullptr);
    pool->resetFreeList();
    for (int32_t i = 0; i < 511; ++i) ASSERT_NE(pool->takeEntry(), nullptr);
    EXPECT_EQ(pool->takeEntry(), nullptr);
}

TEST(VoiceGroup, RemoveAndClearReturnEntriesToThePool)
{
    auto pool = std::make_unique<VoiceGroupPool>();
    VoiceGroup group(pool.get(), 16);
    EXPECT_EQ(group.getMode(), VoiceGroup::kFirstInFirstOut);
    EXPECT_EQ(group.getLimit(), 16);
    std::vector<VoiceGroupEntry*> e;
    for (int32_t i = 0; i < 3; ++i) {
        e.push_back(pool->takeEntry());
        group.linkNewest(e.back());
    }
    EXPECT_EQ(group.getNewest(), e[2]);
    EXPECT_EQ(group.getOldest(), e[0]);
    group.remove(e[0]);
    EXPECT_EQ(group.getOldest(), e[1]);
    group.remove(e[2]);
    EXPECT_EQ(group.getNewest(), e[1]);
    EXPECT_EQ(group.getCount(), 1);
    group.remove(nullptr);
    EXPECT_EQ(group.getCount(), 1);
    // Drain the pool: everything given back is handed out again.
    int32_t free = 0;
    while (pool->takeEntry()) ++free;
    // Three of the 511 entries were taken and two came back through remove, so one is still linked
    // and 510 are free.
    EXPECT_EQ(free, 510);
    pool->resetFreeList();
    VoiceGroup other(pool.get(), 2);
    // linkNewest does not look at the limit, so five entries fit into a group limited to 2.
    for (int32_t i = 0; i < 5; ++i) other.linkNewest(pool->takeEntry());
    other.clear();
    EXPECT_EQ(other.getCount(), 0);
    EXPECT_EQ(other.getNewest(), nullptr);
    free = 0;
    while (pool->takeEntry()) ++free;
    EXPECT_EQ(free, 511);
}
