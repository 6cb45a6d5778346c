#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/views/uview.h"

#include <string>
#include <vector>

class UPresetListValue;
class UValue;

// The controller through which views built from a skin find a preset value,
// its store, remove and rename actions and the preset menu control.
class UPresetController : public CmObject, public IController
{
    CM_DECLARE_IDENTITY(UPresetController, CmObject)
public:
    // Takes over the creator's reference to the value.
    explicit UPresetController(UPresetListValue* value);
    UPresetController(const UPresetController& other);
    ~UPresetController() override;
    UPresetController* clone() const override { return new UPresetController(*this); }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    // "store preset", "remove preset", "rename preset" and "preset list".
    CmObject* findValue(const char* name) override;
    // A preset option menu for a node named "preset control".
    UView* createControl(FViewNode* node, CmObject* description) override;
    void update(CmObject* sender, int32_t message) override;

    UPresetListValue* getPresetValue() const { return presetValue; }

private:
    UValue* makeAction(UValue*& slot);

    UPresetListValue* presetValue = nullptr;
    UValue* storeValue = nullptr;
    UValue* removeValue = nullptr;
    UValue* renameValue = nullptr;
};
