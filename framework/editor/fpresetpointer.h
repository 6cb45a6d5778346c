#pragma once
#include "framework/base/cmlinkedlist.h"

#include <cstdint>

class FMultiPreset;

// Points at a presettable object. While it has a target it sits in the one
// global FPresetPointerList, which depends on the target and passes its
// change notices to the pointer's owner. Holds one reference to the target;
// the owner is not counted. Main thread only.
class FPresetPointer : public CmObject
{
    CM_DECLARE_CLASS(FPresetPointer, CmObject)
public:
    FPresetPointer() = default;
    FPresetPointer(CmObject* target, CmObject* owner);
    FPresetPointer(const FPresetPointer& other);
    ~FPresetPointer() override;

    CmObject* getTarget() const { return target; }
    CmObject* getOwner() const { return owner; }
    void setOwner(CmObject* o) { owner = o; }
    void setTarget(CmObject* object);

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    friend void replacePresetObject(CmObject*, CmObject*, CmObject*);
    CmObject* target = nullptr;
    CmObject* owner = nullptr;
};

// Replaces old by new in every pointer; tells their owners except the
// initiator.
void replacePresetObject(CmObject* oldObject, CmObject* newObject, CmObject* initiator);
void applyMultiPreset(FMultiPreset* live, CmObject* source, CmObject* initiator);
void applyPresetToPointer(FPresetPointer* pointer, CmObject* object, CmObject* initiator);
