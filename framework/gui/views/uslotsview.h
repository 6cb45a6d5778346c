#pragma once
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>

// The provider of a slots view's views.
class ISlotSource
{
public:
    virtual ~ISlotSource() = default;
    virtual int32_t getSlotCount(int32_t group) = 0;
    virtual bool isSlotEmpty(int32_t slot, int32_t group) = 0;
    // A new view for the slot (the caller's), or null.
    virtual UView* createSlotView(int32_t slot, int32_t group) = 0;
};

// A column of the views of a numbered set of slots: every slot up to the last
// used one, and one free slot after it.
class USlotsView : public URowColumn
{
public:
    USlotsView(const FTypes::Rect& frame, int32_t group, ISlotSource* source);

    // The slot changed: views are added or dropped so that one free slot follows the last used one.
    bool updateSlot(int32_t slot);
    // "Update Slot" with "Index".
    int32_t receiveMessage(FMessage* message) override;

    int32_t getGroup() const { return group; }

private:
    int32_t group;
    ISlotSource* source;
};
