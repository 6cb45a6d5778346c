#pragma once
#include "framework/base/cmlinkedlist.h"

#include <cstdint>

class FPresetPointer;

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
