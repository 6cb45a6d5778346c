/*
 * Turns effect names into instances and carries parameter values between effects and presets. An
 * instance made here borrows its name from the registry entry, and that name later decides which
 * presets fit it. Matching takes a snapshot of the effect and compares it with the stored presets
 * of the same name.
 */
#include "sampler/voicedata/vseffectregistry.h"

#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/vseffectpreset.h"

#include <cstring>

VsEffectRegistry& VsEffectRegistry::global()
{
    static VsEffectRegistry registry;
    return registry;
}

// Duplicate names are not refused; createEffectByName then finds the one registered first.
bool VsEffectRegistry::registerEffect(const char* name, VsEffectCreator creator, int32_t factoryId, int32_t category)
{
    if (!creator || count >= kMaxEffects) return false;
    VsEffectRegistryEntry& e = entries[count];
    vsCopyText(e.name, int32_t(sizeof e.name), name);
    e.creator = creator;
    e.factoryId = factoryId;
    e.category = category;
    ++count;
    return true;
}

const char* VsEffectRegistry::getEffectName(int32_t index) const
{
    return (index >= 0 && index < count) ? entries[index].name : "";
}

int32_t VsEffectRegistry::getEffectCategory(int32_t index) const
{
    return (index >= 0 && index < count) ? entries[index].category : -1;
}

VsEffect* VsEffectRegistry::createEffectAt(int32_t index) const
{
    if (index < 0 || index >= count) return nullptr;
    VsEffect* effect = entries[index].creator(entries[index]);
    // The effect keeps a pointer into the entry, which stays valid because entries are neither
    // moved nor removed.
    if (effect) effect->setName(entries[index].name);
    return effect;
}

VsEffect* VsEffectRegistry::createEffectByName(const char* name) const
{
    if (!name || !name[0]) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (strcmp(entries[i].name, name) == 0) return createEffectAt(i);
    return nullptr;
}

void VsEffectRegistry::setPresetStore(IVsPresetStore* store, int32_t row)
{
    presetStore = store;
    presetRow = row;
}

bool VsEffectRegistry::applyPreset(VsEffect* effect, const VsEffectPreset& preset)
{
    if (!effect) return false;
    const char* name = effect->getName() ? effect->getName() : "";
    int32_t n = effect->getNumParameters();
    // Both checks come before the first setParameter, so a refused preset leaves the effect
    // untouched.
    if (strcmp(preset.getName(), name) != 0 || preset.getCount() != n) return false;
    for (int32_t i = 0; i < n; ++i) effect->setParameter(i, preset.getValue(i));
    // The listener is told once, after the last value is set, so it sees the complete preset.
    if (effect->getListener()) effect->getListener()->effectChanged(effect, 100);
    return true;
}

void VsEffectRegistry::storePreset(VsEffect* effect, VsEffectPreset& preset)
{
    if (!effect) return;
    preset.setName(effect->getName());
    int32_t n = effect->getNumParameters();
    preset.setCount(n);
    // The loop uses the preset's clamped count: an effect with 40 parameters stores the first 32.
    for (int32_t i = 0; i < preset.getCount(); ++i) preset.setValue(i, effect->getParameter(i));
}

// Answers a store position, not a list index, or -1 when no preset equals the current values.
int32_t VsEffectRegistry::findMatchingPreset(VsEffect* effect) const
{
    if (!effect || !effect->getName()) return -1;
    VsEffectPreset own;
    storePreset(effect, own);
    VsEffectPresetList list(effect->getName(), presetStore, presetRow);
    for (int32_t at = list.nextEntry(); at >= 0; at = list.nextEntry()) {
        auto* p = presetStore ? dynamic_cast<VsEffectPreset*>(presetStore->getPreset(presetRow, at)) : nullptr;
        if (!p) break;
        if (p->equals(own)) return at;
    }
    return -1;
}
