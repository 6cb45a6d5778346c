#include "player/devices/ppresetbank.h"

#include "framework/base/cmarray.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/uvalue.h"
#include "player/devices/pdevicenode.h"

#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(FAttribPreset, FAttributes)
CM_IMPLEMENT_CLASS_ABSTRACT(PPresetBank, FNode)

PPresetBank::PPresetBank(const char* name)
    : FNode(name)
{
}

PPresetBank::PPresetBank(const PPresetBank& other)
    : FNode(other)
    , changeFirst(other.changeFirst)
    , changeSecond(other.changeSecond)
{
}

PPresetBank::~PPresetBank()
{
    changed(kDestroyed);
}

bool PPresetBank::rename(const char* text)
{
    if (!canRename())
        return false;
    setBankName(text);
    return true;
}

bool PPresetBank::loadPreset(int32_t index, PDeviceNode* target)
{
    if (index < 0)
        return true;
    if (target)
        if (auto* choice = cmCast<UValue>(target->getPresetChoiceValue()))
            choice->setValue(globalIndexOfLocal(this, index));
    return true;
}

bool PPresetBank::beginPresetLoad(int32_t, PDeviceNode* target, FAttributes*)
{
    return target != nullptr;
}

bool PPresetBank::endPresetLoad(int32_t, PDeviceNode* target, FAttributes*)
{
    return target != nullptr;
}

bool PPresetBank::removePresets(CmContainer& presets)
{
    if (presets.isEmpty())
        return false;
    bool ok = true;
    CmIterator* it = presets.newIterator();
    while (!it->isDone()) {
        auto* preset = cmCast<FAttributes>(it->next());
        if (!preset)
            continue;
        int32_t index = findPreset(preset);
        if (index >= 0 && !removePreset(index))
            ok = false;
    }
    delete it;
    return ok;
}

PPresetBank* PPresetBank::getSubBank(int32_t index) const
{
    return cmCast<PPresetBank>(getChild(index));
}

int32_t countAllPresets(PPresetBank* bank)
{
    if (!bank)
        return 0;
    int32_t n = bank->countPresets();
    for (int32_t i = 0; i < bank->countChildren(); i++)
        if (auto* sub = cmCast<PPresetBank>(bank->getChild(i)))
            n += countAllPresets(sub);
    return n;
}

namespace {
PPresetBank* findBankOfGlobalStep(PPresetBank* bank, int32_t& global, int32_t& local)
{
    int32_t own = bank->countPresets();
    if (global < own) {
        local = global;
        return bank;
    }
    global -= own;
    for (int32_t i = 0; i < bank->countChildren(); i++)
        if (auto* sub = cmCast<PPresetBank>(bank->getChild(i)))
            if (PPresetBank* found = findBankOfGlobalStep(sub, global, local))
                return found;
    return nullptr;
}
} // namespace

PPresetBank* findBankOfGlobalIndex(PPresetBank* bank, int32_t global, int32_t& local)
{
    local = 0;
    if (!bank || global < 0)
        return nullptr;
    PPresetBank* found = findBankOfGlobalStep(bank, global, local);
    if (!found)
        local = 0;
    return found;
}

int32_t globalOffset(PPresetBank* bank)
{
    auto* parent = bank ? cmCast<PPresetBank>(bank->getParent()) : nullptr;
    if (!parent)
        return 0;
    int32_t offset = parent->countPresets();
    for (int32_t i = 0; i < parent->countChildren(); i++) {
        FNode* child = parent->getChild(i);
        if (child == bank)
            break;
        if (auto* sub = cmCast<PPresetBank>(child))
            offset += countAllPresets(sub);
    }
    return offset + globalOffset(parent);
}

int32_t globalIndexOfLocal(PPresetBank* bank, int32_t local)
{
    if (!bank || local < 0 || local >= bank->countPresets())
        return -1;
    return local + globalOffset(bank);
}

int32_t globalIndexOf(PPresetBank* bank, FAttributes* preset)
{
    if (!bank)
        return -1;
    int32_t index = bank->findPreset(preset);
    if (index >= 0)
        return index + globalOffset(bank);
    for (int32_t i = 0; i < bank->countChildren(); i++)
        if (auto* sub = cmCast<PPresetBank>(bank->getChild(i))) {
            int32_t found = globalIndexOf(sub, preset);
            if (found >= 0)
                return found;
        }
    return -1;
}

void announceChange(FNode* node, int32_t first, int32_t second)
{
    FNode* top = node;
    while (top && top->getParent())
        top = top->getParent();
    auto* bank = cmCast<PPresetBank>(top);
    if (!top)
        return;
    if (bank) {
        bank->changeFirst = first;
        bank->changeSecond = second;
    }
    top->changed(kChanged);
    if (bank) {
        bank->changeFirst = 0;
        bank->changeSecond = 0;
    }
}

void getChange(PPresetBank* bank, int32_t& first, int32_t& second)
{
    first = bank ? bank->getChangeFirst() : 0;
    second = bank ? bank->getChangeSecond() : 0;
}
