#pragma once
#include <cstdint>

class VstSample;
class VstSampleParameters;

// A zone's conditional trigger rule: up to four play-ifs joined by three
// operators in one of five groupings. Copied from the zone when a note
// reaches it; evaluated on the render thread.
struct VsTriggerRule
{
    enum : uint8_t {
        kOff = 0,
        kNoteOn = 1,
        kNoteOff = 2,
        kPedalOn = 3,
        kPedalOff = 4,
        kCondition1 = 5, // ..7
    };
    enum : uint8_t { kAnd = 0, kOr = 1, kAndNot = 2 };
    enum : uint8_t { kKeyboardRange = 121, kKeySwitch = 122, kSecondStrike = 123 };
    enum : int32_t { kTriggerNoteOn = 1, kTriggerNoteOff = 2 };

    uint8_t playIf[4] = { kNoteOn, kOff, kOff, kOff };
    uint8_t op[3] = {};
    uint8_t grouping = 0;
    uint8_t controller[3] = {};
    float low[3] = {};
    float high[3] = { 1.0f, 1.0f, 1.0f };
    bool muted = false;

    static VsTriggerRule fromZone(const VstSampleParameters& zone, bool muted);
    static VsTriggerRule fromZone(const VstSample& zone);
};

// What a rule reads of the program slot the note arrived on.
struct VsTriggerSlotState
{
    const int8_t* controllerValues = nullptr; // 128 stored controller values
    const uint8_t* keyVelocity = nullptr; // 128 entries, 0 while a key is up
    int32_t alternationValue = 0; // the slot's key-switch value
};

// A normalised 0..1 value as a key or controller value 0..127.
int32_t vsTriggerDenormalize(float v);

// True when the zone plays. `trigger` is 1 for a note-on, 2 for a note-off;
// `legato` tells that a voice of the slot already sounds the key.
// `retrigger` is set when a "Second Strike" condition asks that the sounding
// voice be released.
// True when a zone of this rule may look at the voices that hold its key:
// it may play at a note-off (which takes the held voice's level and
// position) or asks for a second strike. Only a rule that plays at note-on
// alone, whatever the controllers, answers false.
bool vsTriggerRuleWatchesHeldVoices(const VsTriggerRule& rule);

bool vsCheckTriggerRule(const VsTriggerRule& rule, const VsTriggerSlotState& slot, int32_t key, int32_t trigger,
                        bool legato, bool& retrigger);
