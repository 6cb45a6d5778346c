#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"

#include <cstdint>

class PPresetBank;
class UValue;
class UView;

// The controller of one preset's editor view, made by its bank. Turning
// editing off while the state value is set undoes the edit.
class PPresetEditController : public CmObject
{
    CM_DECLARE_IDENTITY(PPresetEditController, CmObject)
public:
    PPresetEditController();
    PPresetEditController(PPresetBank* bank, int32_t index);
    PPresetEditController(const PPresetEditController& other);
    ~PPresetEditController() override;

    virtual UView* createView(const FTypes::Rect& rect) = 0;
    virtual void close() = 0;
    virtual void undo() = 0;
    virtual bool setEditing(bool on);
    virtual bool canUndo() { return false; }
    virtual void attach() { incRef(); }
    virtual void detach() { decRef(); }

    UValue* getStateValue() const { return stateValue; }
    bool isEditing() const { return editing; }
    int32_t getIndex() const { return index; }

protected:
    PPresetBank* bank = nullptr;
    int32_t index = -1;
    int32_t madeForPreset = 0;
    bool editing = false;
    UValue* stateValue = nullptr;
};
