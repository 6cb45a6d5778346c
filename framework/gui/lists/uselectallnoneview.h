#pragma once
#include "framework/gui/views/uview.h"

class CmBitSet;
class UMatrixView;

// An invisible view over a table that offers "Select All" and "Select None"
// in its context menu, over the table's selection or a bit set of the owner.
class USelectAllNoneView : public UView
{
    CM_DECLARE_IDENTITY(USelectAllNoneView, UView)
public:
    // Neither is owned; null bits: the table's own selection.
    USelectAllNoneView(UMatrixView* target, CmBitSet* bits = nullptr);
    USelectAllNoneView(const USelectAllNoneView& other) = default;
    USelectAllNoneView* clone() const override { return new USelectAllNoneView(*this); }

    bool draw(const FTypes::Rect&) override { return true; }
    int32_t receiveMessage(FMessage* message) override;

private:
    UMatrixView* target;
    CmBitSet* bits;
};

// Keeps its first subview centred, right or at the bottom; or in adjust
// mode lets the second subview take the room the first one leaves.
class UAlignView : public UView
{
    CM_DECLARE_IDENTITY(UAlignView, UView)
public:
    enum : int32_t {
        kHCenter = 0x1,
        kVCenter = 0x2,
        kRight = 0x4,
        kBottom = 0x8,
        kHAdjust = 0x10,
        kVAdjust = 0x20,
    };

    UAlignView(const FTypes::Rect& frame, int32_t alignFlags);
    UAlignView(const UAlignView& other) = default;
    UAlignView* clone() const override { return new UAlignView(*this); }

    bool addView(UView* view) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;
    void align();
    int32_t getAlignFlags() const { return alignFlags; }

private:
    int32_t alignFlags;
};
