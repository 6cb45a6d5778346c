/*
 * Plays solo and mute changes through a PSoloManager and compares the state of the channels after
 * each step. The manager derives mutes from the running solo: a channel is muted when others are
 * soloed, unless it feeds a soloed one, is grouped with it or is exempt. Mutes set by the user
 * before a solo are kept aside and return when it ends. Channels carry their own flags and links,
 * so some of these survive leaving the manager. Each channel must be registered before it takes
 * part and unregistered before it is destroyed.
 */
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "player/devices/psolomanager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A channel that logs what its owner was asked.
class TestChannel : public PSoloHandler
{
public:
    explicit TestChannel(const char* name)
        : name(name)
    {
    }
    // Returning the requested state means this owner goes along with both muting and unmuting.
    bool applyMute(bool mute) override
    {
        ++muteCalls;
        return mute;
    }
    std::string name;
    int32_t muteCalls = 0;
};

// Three channels are registered from the start. The other two are left out for tests that add a
// source or a latecomer during a solo.
class Solo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is evaluated before the loop variable comes into scope, so &c in it is the
        // member and not the pointer of the same name.
        for (TestChannel* c : { &a, &b, &c })
            manager.registerChannel(c);
    }
    void TearDown() override
    {
        // The list includes channels that a test may never have registered, so unregistering those
        // has to be harmless.
        for (TestChannel* c : { &a, &b, &c, &s, &d })
            manager.unregisterChannel(c);
    }
    // "S" soloed, "M" muted, "-" neither, per channel.
    std::string states(std::initializer_list<TestChannel*> list) const
    {
        // An "X" stands for soloed and muted at once, a state that no test here expects.
        std::string text;
        for (TestChannel* c : list)
            text += c->isSoloed() ? (c->isMuted() ? "X" : "S") : (c->isMuted() ? "M" : "-");
        return text;
    }
    // Declared before the channels and so destroyed after them, which is why TearDown unregisters
    // them first.
    PSoloManager manager;
    TestChannel a { "A" }, b { "B" }, c { "C" }, s { "S" }, d { "D" };
};

TEST_F(Solo, SoloingMutesTheOthersAndAddingOrLeavingFollowsTheMode)
{
    EXPECT_TRUE(manager.setSolo(&a, true, 0));
    EXPECT_EQ(states({ &a, &b, &c }), "SMM");
    EXPECT_EQ(manager.getSoloCount(), 1);
    EXPECT_TRUE(manager.isAnySolo());
    EXPECT_TRUE(manager.isAnyMuted());

    manager.setSolo(&b, true, PSoloManager::kNormal);
    EXPECT_EQ(states({ &a, &b, &c }), "SSM");
    // Another solo is still running, so the channel that leaves it becomes muted instead of
    // audible.
    manager.setSolo(&a, false, PSoloManager::kNormal);
    EXPECT_EQ(states({ &a, &b, &c }), "MSM");
    EXPECT_EQ(manager.getSoloCount(), 1);

    // Exclusive solo un-solos the others first.
    manager.setSolo(&c, true, PSoloManager::kExclusive);
    EXPECT_EQ(states({ &a, &b, &c }), "MMS");
    EXPECT_EQ(manager.getSoloCount(), 1);
}

TEST_F(Solo, EndingTheSoloRestoresTheMutesTheUserHadSet)
{
    manager.setMute(&c, true);
    EXPECT_EQ(states({ &a, &b, &c }), "--M");
    manager.setSolo(&a, true, 0);
    manager.setSolo(&b, true, 0);
    // Here the mute of the third channel has two causes, the user and the solo. Ending the solo
    // removes only the second.
    EXPECT_EQ(states({ &a, &b, &c }), "SSM");
    manager.deactivateAllSolo();
    EXPECT_EQ(states({ &a, &b, &c }), "--M");
    EXPECT_EQ(manager.getSoloCount(), 0);
    EXPECT_FALSE(manager.isAnySolo());

    // Unmuting everything does nothing while a solo runs, and then clears every mute.
    manager.setSolo(&a, true, 0);
    manager.unmuteAll();
    EXPECT_EQ(states({ &a, &b, &c }), "SMM");
    manager.deactivateAllSolo();
    manager.unmuteAll();
    EXPECT_EQ(states({ &a, &b, &c }), "---");
    EXPECT_FALSE(manager.isAnyMuted());
}

TEST_F(Solo, SourcesFollowTheSoloAndTheChannelThatBeganItTakesItBack)
{
    manager.registerChannel(&s);
    a.addSource(&s);
    ASSERT_NE(s.getDestinations(), nullptr);
    manager.setSolo(&a, true, 0);
    EXPECT_EQ(states({ &a, &s, &b, &c }), "SSMM");
    // The source pulled in counts as a solo of its own, and it leaves again together with the
    // channel that brought it in.
    EXPECT_EQ(manager.getSoloCount(), 2);
    manager.setSolo(&a, false, 0);
    EXPECT_EQ(states({ &a, &s, &b, &c }), "----");
    EXPECT_EQ(manager.getSoloCount(), 0);
}

TEST_F(Solo, ASourceTheUserMutedIsNotPulledIntoTheSolo)
{
    manager.registerChannel(&s);
    a.addSource(&s);
    manager.setMute(&s, true);
    manager.setSolo(&a, true, 0);
    EXPECT_EQ(states({ &a, &s }), "SM");

    // A group member of the origin comes along even when muted.
    manager.deactivateAllSolo();
    a.removeSource(&s);
    // Removing the last link drops the whole list, so the getter gives null rather than an empty
    // list.
    EXPECT_EQ(s.getDestinations(), nullptr);
    a.joinGroup(&s);
    EXPECT_TRUE(s.isGroupedWith(&a));
    manager.setSolo(&a, true, 0);
    EXPECT_TRUE(s.isSoloed());
}

// Under a solo, muting a soloed channel takes it out of the solo, and unmuting a muted one brings
// it in: SSM becomes SMM, then SMS.
TEST_F(Solo, MutingUnderSoloMovesTheChannelOutOfOrIntoTheSolo)
{
    manager.setSolo(&a, true, 0);
    manager.setSolo(&b, true, 0);
    manager.setMute(&b, true);
    EXPECT_EQ(states({ &a, &b, &c }), "SMM");
    manager.setMute(&c, false);
    EXPECT_EQ(states({ &a, &b, &c }), "SMS");
}

TEST_F(Solo, SoloDefeatKeepsAChannelAudibleUntilItIsRemoved)
{
    manager.setSolo(&b, true, PSoloManager::kDefeat);
    EXPECT_TRUE(b.isSoloDefeat());
    manager.setSolo(&a, true, 0);
    // The exempt channel is neither soloed nor muted. Once the exemption ends while the solo runs,
    // it is muted at once.
    EXPECT_EQ(states({ &a, &b, &c }), "S-M");
    manager.setSolo(&b, false, PSoloManager::kDefeat);
    EXPECT_FALSE(b.isSoloDefeat());
    EXPECT_EQ(states({ &a, &b, &c }), "SMM");
    EXPECT_EQ(manager.getSoloCount(), 1);
}

TEST_F(Solo, AChannelRegisteredDuringASoloIsMutedAtOnce)
{
    manager.setSolo(&a, true, 0);
    manager.registerChannel(&d);
    EXPECT_TRUE(d.isMuted());
    manager.deactivateAllSolo();
    EXPECT_FALSE(d.isMuted());

    // A soloed channel that leaves keeps its solo for its return.
    manager.setSolo(&d, true, 0);
    EXPECT_TRUE(manager.unregisterChannel(&d));
    EXPECT_TRUE(d.isSoloed());
    // The flag stays with the channel but no longer counts for the manager. Registering it again
    // revives the solo, which mutes the three others.
    EXPECT_EQ(manager.getSoloCount(), 0);
    manager.registerChannel(&d);
    EXPECT_EQ(states({ &a, &b, &c, &d }), "MMMS");
}

TEST_F(Solo, RebuildAppliesTheFlagsAgainAndTheValuesEndSoloAndMutes)
{
    manager.setSolo(&a, true, 0);
    // These calls go past the manager and leave flags that contradict the solo: a soloed channel
    // muted and another one audible. The rebuild works the mutes out again from the solo.
    a.setMuted(true);
    b.setMuted(false);
    manager.rebuildMutes();
    EXPECT_EQ(states({ &a, &b, &c }), "SMM");

    // The muted indicator clicked by the user unmutes all; the solo one ends the solo.
    manager.getSoloValue().setValueNotify(0);
    EXPECT_EQ(states({ &a, &b, &c }), "---");
    manager.setMute(&b, true);
    manager.getMutedValue().setValueNotify(0);
    EXPECT_FALSE(b.isMuted());
}

// Groups and source links live in the channels alone, so no manager is needed. The third channel
// is on the heap so that it can go while both others still point to it.
TEST(SoloLinks, GroupsAndLinksUndoThemselvesWhenAChannelGoes)
{
    TestChannel a("A"), b("B");
    auto* c = new TestChannel("C");
    a.joinGroup(&b);
    a.joinGroup(c);
    EXPECT_EQ(b.getGroup(), a.getGroup());
    EXPECT_EQ(a.getGroup()->size(), 3u);
    a.addSource(c);
    c->addSource(&b);
    delete c;
    EXPECT_EQ(a.getGroup()->size(), 2u);
    EXPECT_EQ(a.getSources(), nullptr);
    EXPECT_EQ(b.getDestinations(), nullptr);
    a.leaveGroup(&b);
    // A group of one isn't kept: when the second of two members leaves, both lose it.
    EXPECT_EQ(a.getGroup(), nullptr);
    EXPECT_EQ(b.getGroup(), nullptr);
}

TEST(SoloCommands, EditCommandsAreAnsweredAndRunOnInterpret)
{
    PSoloManager manager;
    TestChannel a("A"), b("B");
    manager.registerChannel(&a);
    manager.registerChannel(&b);
    manager.setSolo(&a, true, 0);
    struct Case
    {
        const char* message;
        const char* category;
        const char* name;
        int32_t answer;
    };
    // Only a known command name in the "Edit" category, asked with "CanInterpret", is answered
    // with 1. Each other row changes one of these parts.
    const Case cases[] = {
        { "CanInterpret", "Edit", "Deactivate All Solo", 1 },
        { "CanInterpret", "Edit", "Cut", 0 },
        { "CanInterpret", "Devices", "Unmute All", 0 },
        { "Open", "Edit", "Unmute All", 0 },
    };
    for (const Case& c : cases) {
        FMessage message(c.message);
        message.setObject("Action", new GAction(c.category, c.name), 1);
        EXPECT_EQ(manager.receiveMessage(&message), c.answer) << c.name;
    }
    // Asking whether a command can run must not run it.
    EXPECT_TRUE(a.isSoloed());
    FMessage bare("Interpret");
    // Without an action the message can't be judged, which gives -1 instead of the 0 for a command
    // that isn't known.
    EXPECT_EQ(manager.receiveMessage(&bare), -1);

    FMessage interpret("Interpret");
    interpret.setObject("Action", new GAction("Edit", "Deactivate All Solo"), 1);
    EXPECT_EQ(manager.receiveMessage(&interpret), 1);
    EXPECT_FALSE(a.isSoloed());
    // Modifier 4 wins over 2 when both are held.
    EXPECT_EQ(PSoloManager::soloModeForModifiers(4 | 2), PSoloManager::kExclusive);
    EXPECT_EQ(PSoloManager::soloModeForModifiers(2), PSoloManager::kDefeat);
    EXPECT_EQ(PSoloManager::soloModeForModifiers(1), PSoloManager::kNormal);

    ISoloModeHandler* face = nullptr;
    ASSERT_EQ(manager.queryInterface(ISoloModeHandler::iid, reinterpret_cast<void**>(&face)), kResultOk);
    face->setSoloMode(2);
    EXPECT_EQ(manager.getSoloMode(), 2);
    // The channels are destroyed before the manager, so they are taken out of it first.
    manager.unregisterChannel(&a);
    manager.unregisterChannel(&b);
}

} // namespace
