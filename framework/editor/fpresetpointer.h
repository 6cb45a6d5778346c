#pragma once
#include "framework/base/cmlinkedlist.h"

#include <cstdint>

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

// Every pointer with a target, in the order they got one; never owns them.
class FPresetPointerList : public CmLinkedList
{
    CM_DECLARE_CLASS(FPresetPointerList, CmLinkedList)
public:
    FPresetPointerList() = default;
    FPresetPointerList(const FPresetPointerList& other);
    void update(CmObject* sender, int32_t message) override;

    // Whether a pointer other than the one given has the target.
    bool hasOtherPointerTo(const CmObject* target, const FPresetPointer* except) const;
};

// The global list; made on first use, gone at shut-down.
FPresetPointerList* getPresetPointerList();

// Several presettable objects as one: the live form points at the live
// objects, the copy form holds copies of them.
class FMultiPreset : public CmObject
{
    CM_DECLARE_CLASS(FMultiPreset, CmObject)
public:
    FMultiPreset();
    // The copy form of the other's objects.
    FMultiPreset(const FMultiPreset& other);

    bool isCopy() const { return copy; }
    int32_t getEntryCount() const { return entries.getCount(); }
    // The copy itself, or the live pointer's target.
    CmObject* getEntryObject(int32_t index) const;
    FPresetPointer* getEntryPointer(int32_t index) const;
    // Live form only; takes over the caller's reference to the object.
    bool addTargetEntry(CmObject* object);

    bool isEqual(const CmObject* other) const override;
    void update(CmObject* sender, int32_t message) override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    void addLoaded(CmObject* object);

    CmLinkedList entries;
    bool copy = false;
};

// Replaces old by new in every pointer; tells their owners except the
// initiator.
void replacePresetObject(CmObject* oldObject, CmObject* newObject, CmObject* initiator);
void applyMultiPreset(FMultiPreset* live, CmObject* source, CmObject* initiator);
void applyPresetToPointer(FPresetPointer* pointer, CmObject* object, CmObject* initiator);
