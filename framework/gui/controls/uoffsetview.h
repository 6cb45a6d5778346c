#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class FViewNode;
class IController;

// Moves all its subviews together by the normalised position of one value
// per axis: at 0 the block's left (top) edge is at the view's, at 1 its right
// (bottom) edge. The control's own value plays no part.
class UOffsetView : public UControl
{
public:
    enum : int32_t {
        kInvertX = 0x1,
        kInvertY = 0x2,
    };

    UOffsetView();
    // Each given value gets a reference and the view as a dependent.
    UOffsetView(const FTypes::Rect& frame, UValue* xValue, UValue* yValue, int32_t style);
    // Shares the values, each with a reference of its own.
    UOffsetView(const UOffsetView& other);
    ~UOffsetView() override;

    UValue* getXValue() const { return xValue; }
    UValue* getYValue() const { return yValue; }
    void layout();

    void update(CmObject* sender, int32_t message) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    // The custom control class "uoffsetview" of skins.
    static UView* createFromNode(FViewNode* node, IController* controller);
    static bool registerControlClass();

    CM_DECLARE_CLASS(UOffsetView, UControl)

private:
    UValue* xValue = nullptr;
    UValue* yValue = nullptr;
    int32_t style = 0;
};
