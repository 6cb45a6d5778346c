/*
 * Declares a hook that callers see as an IPresetValueHook while CmObject does the counting: addRef
 * and release forward to incRef and decRef, so both sides share one count.
 */
#pragma once
#include "framework/editor/upresetlistvalue.h"

// The ready hook over one preset value (not counted): "Store Preset",
// "Remove Preset" and "Rename Preset".
class UPresetControllerHook : public CmObject, public IPresetValueHook
{
    CM_DECLARE_CLASS_UNREGISTERED(UPresetControllerHook, CmObject)
public:
    explicit UPresetControllerHook(UPresetListValue* value = nullptr)
        : value(value)
    {
    }
    UPresetControllerHook(const UPresetControllerHook& other)
        : CmObject(other)
        , IPresetValueHook()
        , value(other.value)
    {
    }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    int32_t getActionCount() override { return 3; }
    const char* getActionTitle(int32_t index) override;
    bool performAction(int32_t index, void* context, IPresetStorage* storage) override;

private:
    // Must outlive the calls to performAction. A value that lists this hook holds a reference to
    // it, so counting back would form a cycle.
    UPresetListValue* value;
};
