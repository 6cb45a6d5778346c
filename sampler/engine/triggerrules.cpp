/*
 * Decides whether a zone plays at a note-on or note-off. fromZone copies the zone's settings into
 * a plain rule; vsCheckTriggerRule turns its four play-ifs into booleans from the trigger and the
 * slot's state, then joins them with the three operators in the order the grouping gives.
 * vsTriggerRuleWatchesHeldVoices runs the same check on an empty slot to classify a rule without a
 * real note. Nothing is kept between calls.
 */
#include "sampler/engine/triggerrules.h"

#include "sampler/model/vstsample.h"

#include <cmath>

VsTriggerRule VsTriggerRule::fromZone(const VstSampleParameters& zone, bool isMuted)
{
    VsTriggerRule r;
    for (int32_t i = 0; i < 4; ++i) r.playIf[i] = zone.triggerCondition[i];
    for (int32_t i = 0; i < 3; ++i) {
        r.op[i] = zone.triggerBool[i];
        r.controller[i] = zone.triggerController[i];
        r.low[i] = zone.triggerLow[i];
        r.high[i] = zone.triggerHigh[i];
    }
    r.grouping = zone.triggerLogic;
    r.muted = isMuted;
    return r;
}

VsTriggerRule VsTriggerRule::fromZone(const VstSample& zone)
{
    return fromZone(zone, zone.isMuted());
}

int32_t vsTriggerDenormalize(float v)
{
    if (!(v > 0.0f)) return 0; // negative or not a number
    if (v >= 1.0f) return 127;
    // Rounds up: 0.5 gives 63.5 + 0.99999, so 64. The addend stays below 1 so that a stored k/127
    // landing a hair above k still gives k.
    return int32_t(std::floor(double(v) * 127.0 + 0.99999));
}

namespace {

bool triggerRulesCombine(bool x, uint8_t op, bool y)
{
    if (op == VsTriggerRule::kAnd) return x && y;
    if (op == VsTriggerRule::kOr) return x || y;
    // Not symmetric: y is the side negated, so the argument order of the calls below matters.
    return x && !y;
}

// The operator whose neutral value a play-if that is off takes, by grouping
// and play-if 2..4: false beside "OR", true beside anything else.
constexpr uint8_t kTriggerRulesNeutralOp[5][3] = {
    { 0, 1, 2 },
    { 1, 1, 2 },
    { 1, 1, 2 },
    { 1, 2, 2 },
    { 0, 2, 2 },
};

} // namespace

bool vsCheckTriggerRule(const VsTriggerRule& rule, const VsTriggerSlotState& slot, [[maybe_unused]] int32_t key,
                        int32_t trigger, bool legato, bool& retrigger)
{
    retrigger = false;
    if (rule.muted) return false;
    // Nearly every zone's rule: plays at a note-on, its other play-ifs off
    // and joined by AND, which leaves the note-on alone to decide.
    if (rule.playIf[0] == VsTriggerRule::kNoteOn && rule.playIf[1] == VsTriggerRule::kOff &&
        rule.playIf[2] == VsTriggerRule::kOff && rule.playIf[3] == VsTriggerRule::kOff &&
        rule.op[0] == VsTriggerRule::kAnd && rule.op[1] == VsTriggerRule::kAnd && rule.op[2] == VsTriggerRule::kAnd &&
        rule.grouping == 0)
        return trigger == VsTriggerRule::kTriggerNoteOn;
    // An unknown grouping falls back to 0, which keeps the index into the five-row table in range.
    const int32_t grouping = rule.grouping <= 4 ? rule.grouping : 0;
    // Any nonzero value counts as pedal down here, while Voicer::sustainPedal needs 64 or more.
    // Without stored values the pedal is up.
    const int32_t pedal = slot.controllerValues ? slot.controllerValues[64] : 0;
    bool c[4];
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t kind = rule.playIf[i];
        bool value = false;
        switch (kind) {
        case VsTriggerRule::kOff:
            value = i == 0 ? false : rule.op[kTriggerRulesNeutralOp[grouping][i - 1]] != VsTriggerRule::kOr;
            break;
        case VsTriggerRule::kNoteOn:
        case VsTriggerRule::kNoteOff:
            // The play-if kinds 1 and 2 equal the trigger codes, so they compare directly.
            value = trigger == kind;
            break;
        case VsTriggerRule::kPedalOn:
            value = pedal != 0;
            break;
        case VsTriggerRule::kPedalOff:
            value = pedal == 0;
            break;
        case 5:
        case 6:
        case 7: {
            const int32_t k = kind - VsTriggerRule::kCondition1;
            const int32_t n = rule.controller[k];
            const int32_t lo = vsTriggerDenormalize(rule.low[k]);
            const int32_t hi = vsTriggerDenormalize(rule.high[k]);
            if (n <= 120) {
                int32_t v = slot.controllerValues ? slot.controllerValues[n] : 0;
                value = lo <= v && v <= hi;
            } else if (n == VsTriggerRule::kKeyboardRange) {
                // Both bounds lie in 0..127, which keeps x inside the 128 entries. One held key is
                // enough; a low bound above the high one matches nothing.
                for (int32_t x = lo; x <= hi && !value; ++x) value = slot.keyVelocity && slot.keyVelocity[x] != 0;
            } else if (n == VsTriggerRule::kKeySwitch) {
                value = lo <= slot.alternationValue && slot.alternationValue <= hi;
            } else if (n == VsTriggerRule::kSecondStrike) {
                // Only the low bound counts: 0 asks for a key not yet sounding, anything above for
                // one that is.
                if (legato) {
                    value = lo > 0;
                    if (value) retrigger = true;
                } else {
                    value = lo == 0;
                }
            }
            break;
        }
        default:
            break;
        }
        c[i] = value;
    }

    const uint8_t op1 = rule.op[0], op2 = rule.op[1], op3 = rule.op[2];
    // The grouping decides what binds first. With note-on true, play-ifs 2 and 3 false, 4 true,
    // and operators OR, AND, AND, grouping 0 gives (true OR false) AND false, so no; grouping 1
    // gives (false AND false) OR true, so yes.
    switch (grouping) {
    case 1:
        return triggerRulesCombine(triggerRulesCombine(triggerRulesCombine(c[1], op2, c[2]), op1, c[0]), op3, c[3]);
    case 2:
        return triggerRulesCombine(triggerRulesCombine(triggerRulesCombine(c[1], op2, c[2]), op3, c[3]), op1, c[0]);
    case 3:
        return triggerRulesCombine(triggerRulesCombine(triggerRulesCombine(c[2], op3, c[3]), op2, c[1]), op1, c[0]);
    case 4: {
        bool g = triggerRulesCombine(c[2], op3, c[3]);
        bool h = triggerRulesCombine(c[1], op1, c[0]);
        return op2 == VsTriggerRule::kOr ? (g || h) : (g && h);
    }
    default:
        return triggerRulesCombine(triggerRulesCombine(triggerRulesCombine(c[0], op1, c[1]), op2, c[2]), op3, c[3]);
    }
}

bool vsTriggerRuleWatchesHeldVoices(const VsTriggerRule& rule)
{
    if (rule.playIf[0] != VsTriggerRule::kNoteOn)
        return true;
    for (int32_t i = 1; i < 4; ++i)
        if (rule.playIf[i] != VsTriggerRule::kOff)
            return true;
    // Play-ifs that are off take fixed values: the rule's answer at a
    // note-off depends on its operators and grouping alone.
    VsTriggerRule plain = rule;
    // A muted rule answers false to everything, which would hide what its operators do.
    plain.muted = false;
    bool retrigger = false;
    // Can be true: with grouping 1 and operators OR, AND, AND, the play-ifs that are off become
    // true, and (true AND true) OR false, AND true, plays at a note-off.
    return vsCheckTriggerRule(plain, VsTriggerSlotState {}, 0, VsTriggerRule::kTriggerNoteOff, false, retrigger);
}
