#pragma once
#include "sampler/voicedata/presetobject.h"

#include <cstdint>

// A snapshot of the trigger rules of one zone or program: three controller
// conditions, four play-if selectors, three operators and a logic mode, each
// as an integer step of its parameter.
class VsPlexorPreset : public CPresetObject
{
public:
    struct Condition
    {
        int32_t cond = 0;
        int32_t min = 0;
        int32_t max = 127;
    };

    const char* getTypeName() const override { return "VsPlexorPreset"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    Condition conditions[3];
    int32_t playIf[4] = { 1, 0, 0, 0 };
    int32_t boolOp[3] = { 0, 0, 0 };
    int32_t logic = 0;
};

CPresetObject* createPlexorPreset(); // "Plexor"

// A number that begins the attribute's text goes into value; a missing
// attribute or other text leaves it.
void vsReadIntAttribute(const IPresetRestoreCallback& element, const char* name, int32_t& value);
void vsReadFloatAttribute(const IPresetRestoreCallback& element, const char* name, float& value);
