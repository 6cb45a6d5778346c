/*
 * Keeps the bank reference and the state value for a preset's editor, leaving view, close and undo
 * to subclasses. Every constructor makes its own state value, and the destructor releases it and
 * gives up the bank.
 */
#include "player/devicesui/ppreseteditcontroller.h"

#include "framework/gui/values/uintvalue.h"
#include "player/devices/ppresetbank.h"

PPresetEditController::PPresetEditController()
    : stateValue(new UIntValue(0, 1))
{
}

PPresetEditController::PPresetEditController(PPresetBank* b, int32_t i)
    : bank(b)
    , index(i)
    , madeForPreset(1)
    , stateValue(new UIntValue(0, 1))
{
    if (bank)
        bank->incRef();
}

PPresetEditController::PPresetEditController(const PPresetEditController& other)
    : CmObject(other)
    , bank(other.bank)
    , index(other.index)
    , madeForPreset(other.madeForPreset)
    , editing(other.editing)
    , stateValue(new UIntValue(0, 1))
{
    if (bank)
        bank->incRef();
}

PPresetEditController::~PPresetEditController()
{
    if (stateValue)
        stateValue->release();
    if (bank)
        bank->decRef();
}

bool PPresetEditController::setEditing(bool on)
{
    // The undo runs first, while the state value is still set and editing still on; the reset is
    // announced afterwards.
    if (!on && stateValue && stateValue->getValue() != 0) {
        undo();
        stateValue->setValueNotify(0);
    }
    editing = on;
    return true;
}
