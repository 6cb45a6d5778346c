/*
 * Declares a fixed table of named effect creators and the link to the store that holds their
 * presets. Registration fills the table from the front, and creation looks an entry up by index or
 * name and passes it to its creator. A preset list built without a store takes the store and row
 * set here.
 */
#pragma once
#include <cstdint>

class VsEffect;
class VsEffectPreset;
class IVsPresetStore;

// Declared ahead because the creator type takes an entry and the entry holds a creator.
struct VsEffectRegistryEntry;
using VsEffectCreator = VsEffect* (*)(const VsEffectRegistryEntry& entry);

struct VsEffectRegistryEntry
{
    char name[129] = {}; // 128 characters and the end
    VsEffectCreator creator = nullptr;
    int32_t category = 0;
    int32_t factoryId = 0;
};

// The named effects that slots and chunks create. Filled on the main thread
// before any instance opens.
class VsEffectRegistry
{
public:
    static constexpr int32_t kMaxEffects = 100;

    static VsEffectRegistry& global();

    bool registerEffect(const char* name, VsEffectCreator creator, int32_t factoryId, int32_t category);
    int32_t getCount() const { return count; }
    const char* getEffectName(int32_t index) const;
    int32_t getEffectCategory(int32_t index) const;
    VsEffect* createEffectAt(int32_t index) const;
    VsEffect* createEffectByName(const char* name) const;
    void setPresetStore(IVsPresetStore* store, int32_t row);
    IVsPresetStore* getPresetStore() const { return presetStore; }
    int32_t getPresetRow() const { return presetRow; }

    static bool applyPreset(VsEffect* effect, const VsEffectPreset& preset);
    static void storePreset(VsEffect* effect, VsEffectPreset& preset);
    int32_t findMatchingPreset(VsEffect* effect) const;

private:
    int32_t count = 0;
    // An array inside the object, so the name pointers given to effects do not move.
    VsEffectRegistryEntry entries[kMaxEffects];
    IVsPresetStore* presetStore = nullptr;
    int32_t presetRow = -1;
};
