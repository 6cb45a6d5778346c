/*
 * Checks how a trigger rule decides whether a zone plays at note-on or note-off. Rules come from a
 * zone or sample through fromZone, or by hand from triggerRulesMake, and vsCheckTriggerRule then
 * tests them against a slot state taken from the fixture. The cases cover the rounding of bounds,
 * how grouping and operators join the four play-ifs, and the kinds of condition. The last test
 * asks which rules need a key's held voices.
 */
#include "sampler/engine/triggerrules.h"
#include "sampler/model/vstsample.h"

#include <gtest/gtest.h>

namespace {

class TriggerRulesZone : public VstSampleParameters
{
public:
    SampleAudioFileNewDs* getStream() override { return nullptr; }
};

struct TriggerSlotFixture
{
    int8_t controllers[128] = {};
    uint8_t keys[128] = {};
    int32_t alternation = 0;

    VsTriggerSlotState state() const { return { controllers, keys, alternation }; }
};

// Trigger 1 is a note-on and 2 a note-off, always for key 60. The retrigger flag is dropped here,
// so the second-strike checks call vsCheckTriggerRule themselves.
bool triggerRulesPasses(const VsTriggerRule& r, const TriggerSlotFixture& s, int32_t trigger, bool legato = false)
{
    bool retrigger = true;
    bool result = vsCheckTriggerRule(r, s.state(), 60, trigger, legato, retrigger);
    return result;
}

// Values go in by position; each caller gives four play-ifs and three operators. Controller, low
// and high are not touched, so a rule with a condition needs them set afterwards.
VsTriggerRule triggerRulesMake(std::initializer_list<uint8_t> playIfs, std::initializer_list<uint8_t> ops, uint8_t grouping)
{
    VsTriggerRule r;
    int i = 0;
    for (uint8_t p : playIfs) r.playIf[i++] = p;
    i = 0;
    for (uint8_t o : ops) r.op[i++] = o;
    r.grouping = grouping;
    return r;
}

// kTrNot is AND NOT, an operator between two terms, so it goes among the ops and not the play-ifs.
constexpr uint8_t kTrOn = VsTriggerRule::kNoteOn, kTrNoteOff = VsTriggerRule::kNoteOff, kTrPedal = VsTriggerRule::kPedalOn,
                  kTrOff = VsTriggerRule::kOff, kTrAnd = VsTriggerRule::kAnd, kTrOr = VsTriggerRule::kOr,
                  kTrNot = VsTriggerRule::kAndNot;

} // namespace

TEST(TriggerRules, DenormalizeRoundsUpAndClamps)
{
    EXPECT_EQ(vsTriggerDenormalize(0.5f), 64);
    // A bound stored as n / 127 has to come back as n, here 64 and not 65; the condition tests
    // below write their bounds this way.
    EXPECT_EQ(vsTriggerDenormalize(64.0f / 127.0f), 64);
    EXPECT_EQ(vsTriggerDenormalize(0.0f), 0);
    EXPECT_EQ(vsTriggerDenormalize(1.0f), 127);
    EXPECT_EQ(vsTriggerDenormalize(7.0f), 127);
    EXPECT_EQ(vsTriggerDenormalize(-0.5f), 0);
}

TEST(TriggerRules, DefaultZonePlaysOnNoteOnOnly)
{
    TriggerRulesZone zone;
    zone.setDefaults();
    VsTriggerRule r = VsTriggerRule::fromZone(zone, false);
    TriggerSlotFixture s;
    EXPECT_TRUE(triggerRulesPasses(r, s, 1));
    EXPECT_FALSE(triggerRulesPasses(r, s, 2));
    EXPECT_FALSE(triggerRulesPasses(VsTriggerRule::fromZone(zone, true), s, 1)); // muted
    VstSample sample(nullptr, 44100.0, 1024);
    EXPECT_TRUE(triggerRulesPasses(VsTriggerRule::fromZone(sample), s, 1));
    sample.setMuted(true);
    EXPECT_FALSE(triggerRulesPasses(VsTriggerRule::fromZone(sample), s, 1));
    // The off play-ifs count as true beside AND, which leaves note-off alone to decide.
    VsTriggerRule off = triggerRulesMake({ kTrNoteOff, kTrOff, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0);
    EXPECT_FALSE(triggerRulesPasses(off, s, 1));
    EXPECT_TRUE(triggerRulesPasses(off, s, 2));
}

// The groupings, each with "AND NOT" and off play-ifs, by the stated results.
TEST(TriggerRules, GroupingsAndNeutralOffValues)
{
    // With play-ifs note-on and pedal joined by AND NOT, grouping 0 at note-on with the pedal at 1
    // gives true and not true, so false. Grouping 3 turns the pair round: at note-off with the
    // pedal at 1 it gives pedal and not note-on, so true. Grouping 4 joins two pairs: (false and
    // false) or (true and true) is true in the OR row.
    struct Case
    {
        const char* name;
        VsTriggerRule rule;
        // Stored as it is in controller 64, the MIDI sustain pedal.
        int pedal;
        int trigger;
        bool result;
    } cases[] = {
        { "grouping 0: A and not B, pedal up", triggerRulesMake({ kTrOn, kTrPedal, kTrOff, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 0), 0, 1,
          true },
        { "grouping 0: A and not B, pedal down", triggerRulesMake({ kTrOn, kTrPedal, kTrOff, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 0), 1, 1,
          false },
        { "grouping 3: B and not A, pedal down", triggerRulesMake({ kTrOn, kTrPedal, kTrOff, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 3), 1, 1,
          false },
        { "grouping 3: B and not A on a note-off", triggerRulesMake({ kTrOn, kTrPedal, kTrOff, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 3), 1, 2,
          true },
        { "play-if 1 off never plays", triggerRulesMake({ kTrOff, kTrOn, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0), 0, 1, false },
        { "play-if 1 off, grouping 4", triggerRulesMake({ kTrOff, kTrOn, kTrOn, kTrOn }, { kTrAnd, kTrAnd, kTrAnd }, 4), 0, 1, false },
        { "off beside OR is false", triggerRulesMake({ kTrNoteOff, kTrOff, kTrOff, kTrOff }, { kTrOr, kTrOr, kTrOr }, 0), 0, 1, false },
        { "off beside AND is true", triggerRulesMake({ kTrOn, kTrOff, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 2), 0, 1, true },
        { "grouping 1 negates A alone", triggerRulesMake({ kTrPedal, kTrOn, kTrOn, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 1), 0, 1, true },
        { "grouping 4 with OR between the groups", triggerRulesMake({ kTrNoteOff, kTrNoteOff, kTrPedal, kTrOn }, { kTrAnd, kTrOr, kTrAnd }, 4),
          1, 1, true },
        { "grouping 4 AND NOT between the groups works as AND",
          triggerRulesMake({ kTrOn, kTrOn, kTrPedal, kTrOn }, { kTrAnd, kTrNot, kTrAnd }, 4), 1, 1, true },
        { "grouping above 4 counts as 0", triggerRulesMake({ kTrOn, kTrPedal, kTrOff, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 9), 0, 1, true },
        { "pedal value 1 counts as down", triggerRulesMake({ kTrPedal, kTrOff, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0), 1, 1,
          true },
        { "unknown kind is false", triggerRulesMake({ 9, kTrOff, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0), 0, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerSlotFixture s;
        s.controllers[64] = int8_t(c.pedal);
        EXPECT_EQ(triggerRulesPasses(c.rule, s, c.trigger), c.result);
    }
}

TEST(TriggerRules, ConditionsOnControllersKeysKeySwitchAndSecondStrike)
{
    TriggerSlotFixture s;
    // Play-if 5 is the condition with its settings at index 0 of controller, low and high. Joined
    // to note-on by AND, it alone decides the checks here. The same rule is altered step by step,
    // so settings not written again carry over.
    VsTriggerRule r = triggerRulesMake({ kTrOn, 5, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0);
    r.controller[0] = 1;
    // The low end is included: value 63 fails and 64 passes.
    r.low[0] = 64.0f / 127.0f;
    r.high[0] = 1.0f;
    s.controllers[1] = 63;
    EXPECT_FALSE(triggerRulesPasses(r, s, 1));
    s.controllers[1] = 64;
    EXPECT_TRUE(triggerRulesPasses(r, s, 1));

    // The range is now over held keys, 36 to 40. With no key down it fails, and key 40 alone is
    // enough, so the high end is included too.
    r.controller[0] = VsTriggerRule::kKeyboardRange;
    r.low[0] = 36.0f / 127.0f;
    r.high[0] = 40.0f / 127.0f;
    EXPECT_FALSE(triggerRulesPasses(r, s, 1));
    s.keys[40] = 1;
    EXPECT_TRUE(triggerRulesPasses(r, s, 1));

    r.controller[0] = VsTriggerRule::kKeySwitch;
    r.low[0] = r.high[0] = 24.0f / 127.0f;
    s.alternation = 23;
    EXPECT_FALSE(triggerRulesPasses(r, s, 1));
    s.alternation = 24;
    EXPECT_TRUE(triggerRulesPasses(r, s, 1));

    r.controller[0] = 124;
    EXPECT_FALSE(triggerRulesPasses(r, s, 1));

    r.controller[0] = VsTriggerRule::kSecondStrike;
    // One flag goes through all four calls. With low 0 the condition passes when the note is not
    // legato, and the flag is turned off. With low above 0 it passes only for legato, and the flag
    // ends true, so it has been written again and not just left alone.
    bool retrigger = true;
    r.low[0] = 0.0f;
    EXPECT_TRUE(vsCheckTriggerRule(r, s.state(), 60, 1, false, retrigger));
    EXPECT_FALSE(retrigger);
    EXPECT_FALSE(vsCheckTriggerRule(r, s.state(), 60, 1, true, retrigger));
    EXPECT_FALSE(retrigger);
    r.low[0] = 0.001f; // any stored low above 0
    EXPECT_FALSE(vsCheckTriggerRule(r, s.state(), 60, 1, false, retrigger));
    EXPECT_TRUE(vsCheckTriggerRule(r, s.state(), 60, 1, true, retrigger));
    EXPECT_TRUE(retrigger);
}

// Only a rule that plays at note-on alone leaves a key's held voices unwatched.
TEST(TriggerRules, RulesThatMayLookAtTheHeldVoices)
{
    TriggerRulesZone zone;
    zone.setDefaults();
    VsTriggerRule secondStrike = triggerRulesMake({ kTrOn, VsTriggerRule::kCondition1, kTrOff, kTrOff },
                                                  { kTrAnd, kTrAnd, kTrAnd }, 0);
    secondStrike.controller[0] = VsTriggerRule::kSecondStrike;
    VsTriggerRule muted = VsTriggerRule::fromZone(zone, true);
    struct Case
    {
        const char* name;
        VsTriggerRule rule;
        // A muted rule does not play at all, so it watches nothing. In the last row the off
        // play-ifs are neutral and note-on is negated, which makes the rule hold at note-off.
        bool watches;
    } cases[] = {
        { "the default rule", VsTriggerRule::fromZone(zone, false), false },
        { "the default rule, muted", muted, false },
        { "note-on with off play-ifs beside OR", triggerRulesMake({ kTrOn, kTrOff, kTrOff, kTrOff }, { kTrOr, kTrOr, kTrOr }, 0),
          false },
        { "a note-off rule", triggerRulesMake({ kTrNoteOff, kTrOff, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0), true },
        { "a pedal condition", triggerRulesMake({ kTrOn, kTrPedal, kTrOff, kTrOff }, { kTrAnd, kTrAnd, kTrAnd }, 0), true },
        { "a second strike", secondStrike, true },
        { "note-on negated in grouping 3 plays at note-off",
          triggerRulesMake({ kTrOn, kTrOff, kTrOff, kTrOff }, { kTrNot, kTrAnd, kTrAnd }, 3), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vsTriggerRuleWatchesHeldVoices(c.rule), c.watches);
    }
}
