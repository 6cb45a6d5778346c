/*
 * Adds store, remove and rename rows to a preset value and forwards each to that value's own
 * method. Action indexes count from 0 without the separator row, so both switches must keep the
 * same order.
 */
#include "framework/editor/upresetcontrollerhook.h"

#include "framework/gui/draw/utranslator.h"

namespace {

ULiteral literalStorePreset("Store Preset");
ULiteral literalRemovePreset("Remove Preset");
ULiteral literalRenamePreset("Rename Preset");

} // namespace

int32_t UPresetControllerHook::queryInterface(const FUID& iid, void** obj)
{
    // The pointer handed out carries a reference that the caller gives back with release.
    if (iid == IPresetValueHook::iid) {
        addRef();
        *obj = static_cast<IPresetValueHook*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

const char* UPresetControllerHook::getActionTitle(int32_t index)
{
    switch (index) {
    case 0:
        return translateLiteral(literalStorePreset);
    case 1:
        return translateLiteral(literalRemovePreset);
    case 2:
        return translateLiteral(literalRenamePreset);
    default:
        return nullptr;
    }
}

bool UPresetControllerHook::performAction(int32_t index, void*, IPresetStorage*)
{
    if (!value)
        return false;
    switch (index) {
    case 0:
        value->storePreset(nullptr);
        break;
    case 1:
        value->removeCurrentPreset();
        break;
    case 2:
        value->renameCurrentPreset();
        break;
    default:
        break;
    }
    // True says only that there was a value to act on; a cancelled question or an unknown index
    // also ends here.
    return true;
}
