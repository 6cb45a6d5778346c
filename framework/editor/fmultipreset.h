#pragma once
#include "framework/base/cmlinkedlist.h"

#include <cstdint>

class FPresetPointer;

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
