/*
 * Checks what a voice group does when a voice is added at its limit: which older voice it fades,
 * by mode, and how its count and its oldest and newest entries follow. A faded voice stays in the
 * group as a marked entry until it is removed, so the count can pass the limit. The fixture keeps
 * voices and entries in the order they were added, and the tests index both by it.
 */
#include "voicertesthelpers.h"

#include "sampler/voicedata/voicegroup.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct VoiceGroupFixture
{
    explicit VoiceGroupFixture(int32_t limit, int32_t mode)
        : group(pool.get(), limit)
    {
        group.setMode(mode);
    }

    // Adds a voice with this key and level; answers it.
    RecordingVoice* add(int32_t key, double level)
    {
        voices.push_back(std::make_unique<RecordingVoice>());
        RecordingVoice* v = voices.back().get();
        v->key = uint8_t(key);
        v->level = level;
        entries.push_back(group.add(v));
        return v;
    }

    // Declared before the group, whose constructor takes the pool's address; members are
    // initialized in this order.
    std::unique_ptr<VoiceGroupPool> pool = std::make_unique<VoiceGroupPool>();
    VoiceGroup group;
    // Each voice has its own allocation, so the pointers held by the tests and the entries stay
    // good when the vector grows.
    std::vector<std::unique_ptr<RecordingVoice>> voices;
    std::vector<VoiceGroupEntry*> entries;
};

} // namespace

TEST(VoiceGroupAdd, FirstInFirstOutWithLimitTwo)
{
    VoiceGroupFixture f(2, VoiceGroup::kFirstInFirstOut);
    RecordingVoice* a = f.add(60, 1);
    RecordingVoice* b = f.add(61, 1);
    EXPECT_EQ(a->fades + b->fades, 0);
    f.add(62, 1);
    EXPECT_EQ(a->fades, 1);
    EXPECT_TRUE(f.entries[0]->marked);
    EXPECT_EQ(f.group.getCount(), 3); // the fading voice still counts
    // The oldest voice, a, is already marked, so it is passed over and b fades instead.
    f.add(63, 1);
    EXPECT_EQ(a->fades, 1);
    EXPECT_EQ(b->fades, 1);
    EXPECT_EQ(f.group.getNewest(), f.entries[3]);
    EXPECT_EQ(f.group.getOldest(), f.entries[0]);
    // Faded voices leave as they end.
    f.group.remove(f.entries[0]);
    f.group.remove(f.entries[1]);
    EXPECT_EQ(f.group.getCount(), 2);
    EXPECT_EQ(f.group.getOldest(), f.entries[2]);
}

TEST(VoiceGroupAdd, StealModesTakeTheVoiceTheyName)
{
    struct Member
    {
        int32_t key;
        double level;
    };
    // In the key split case with two low voices, 40 at 0.1 is the quietest of all, yet 71 at 0.4
    // fades as the quieter of the two high ones. With equal levels, "keep" means the choice: the
    // newer of the tied voices, index 2, is the one that fades.
    struct Case
    {
        const char* name;
        int32_t mode;
        std::vector<Member> oldestFirst;
        size_t faded; // index into oldestFirst
    } cases[] = {
        { "lowest amplitude", VoiceGroup::kLowestAmplitude, { { 60, 0.7 }, { 61, 0.2 }, { 62, 0.5 } }, 1 },
        { "oldest is quietest: falls back to the oldest", VoiceGroup::kLowestAmplitude,
          { { 60, 0.1 }, { 61, 0.2 }, { 62, 0.5 } }, 0 },
        { "equal levels keep the newer", VoiceGroup::kLowestAmplitude, { { 60, 0.9 }, { 61, 0.2 }, { 62, 0.2 } }, 2 },
        { "two low two high: quietest high though a low is quieter", VoiceGroup::kKeySplit,
          { { 40, 0.1 }, { 70, 0.6 }, { 41, 0.2 }, { 71, 0.4 } }, 3 },
        { "four low: quietest low", VoiceGroup::kKeySplit,
          { { 40, 0.5 }, { 41, 0.1 }, { 42, 0.3 }, { 43, 0.4 }, { 70, 0.2 } }, 1 },
        { "any other mode is first in first out", 7, { { 60, 0.9 }, { 61, 0.1 } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceGroupFixture f(int32_t(c.oldestFirst.size()), c.mode);
        for (const Member& m : c.oldestFirst) f.add(m.key, m.level);
        // The limit equals the number of members, so this one more voice forces a single steal.
        // Its level of 0 is the lowest, but the new voice must not be chosen itself.
        f.add(80, 0.0);
        for (size_t i = 0; i < c.oldestFirst.size(); ++i) EXPECT_EQ(f.voices[i]->fades, i == c.faded ? 1 : 0) << i;
        EXPECT_FALSE(f.entries.back()->marked);
    }
}

TEST(VoiceGroupAdd, AVoiceThatWillNotFadeLeavesTheGroupAtOnce)
{
    VoiceGroupFixture f(1, VoiceGroup::kFirstInFirstOut);
    RecordingVoice* a = f.add(60, 1);
    a->keepOnFade = false;
    f.add(61, 1);
    EXPECT_EQ(f.group.getCount(), 1);
    EXPECT_EQ(f.group.getOldest(), f.entries[1]);
    EXPECT_EQ(f.group.getNewest(), f.entries[1]);
}

TEST(VoiceGroupAdd, AllMarkedStealsNothingAndAUsedUpPoolAnswersNone)
{
    VoiceGroupFixture f(1, VoiceGroup::kFirstInFirstOut);
    RecordingVoice* a = f.add(60, 1);
    RecordingVoice* b = f.add(61, 1); // a fades
    // Only the mark is set, with no fade call, so b's count must still be 0 below.
    f.entries[1]->marked = true; // pretend b fades as well
    RecordingVoice* c = f.add(62, 1);
    EXPECT_EQ(a->fades, 1);
    EXPECT_EQ(b->fades, 0);
    EXPECT_EQ(c->fades, 0);
    EXPECT_EQ(f.group.getCount(), 3);

    // Shares the pool with the first group, whose three entries are why 3 is taken off below.
    VoiceGroup big(f.pool.get(), 1000);
    RecordingVoice v;
    int32_t taken = 0;
    while (big.add(&v)) ++taken;
    EXPECT_EQ(taken, VoiceGroupPool::kUsable - 3);
    EXPECT_EQ(big.getCount(), taken);
}
