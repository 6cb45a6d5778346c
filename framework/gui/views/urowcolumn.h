#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

// The rules that place a view's subviews in a row or a column: margins,
// spacings, a fixed step and the style bits. Every operation takes the view
// it lays out and does nothing while suspended.
class UViewLayouter
{
public:
    enum : int32_t {
        kHorizontal = 0x001,
        kVertical = 0x002,
        kNoAutoSize = 0x008,
        kWordWrap = 0x010,
        kClip = 0x020,
        kClipFirst = 0x040,
        kEqualSize = 0x100,
        kDistribute = 0x200,
        kTable = 0x400,
    };

    explicit UViewLayouter(int32_t style = 0);
    virtual ~UViewLayouter() = default;

    void setStyle(int32_t s) { style = s; }
    int32_t getStyle() const { return style; }
    // Margin and spacing alike on each axis.
    void setSpacing(int32_t x, int32_t y);
    void setMetrics(int32_t marginX, int32_t marginY, int32_t spacingX, int32_t spacingY);
    void setStep(int32_t s) { step = s; }
    int32_t getStep() const { return step; }
    void suspend(bool state) { suspended += state ? 1 : -1; }
    bool isSuspended() const { return suspended != 0; }

    void layout(UView* view);
    void onResized(UView* view, const FTypes::Rect& oldBounds);
    void sizeToFit(UView* view, int32_t marginRight, int32_t marginBottom);
    void clipSubviews(UView* view);
    void layoutWrapped(UView* view);
    void alignTable(UView* view);
    void sizeToFitWrapped(UView* view);

protected:
    int32_t marginX = 0;
    int32_t marginY = 0;
    int32_t spacingX = 0;
    int32_t spacingY = 0;
    int32_t step = -1;
    int32_t style = 0;
    int32_t suspended = 0;
};

// A view that lines its subviews up by its layout rules and lays them out
// again whenever their set or one of their frames changes.
class URowColumn : public UView, public UViewLayouter
{
public:
    URowColumn();
    URowColumn(const FTypes::Rect& frame, int32_t style);

    bool addView(UView* view) override;
    bool removeView(UView* view) override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;
    bool onAttach(UView* parent) override;

    // Adds the view just before the other one (on top without one).
    bool addViewBefore(UView* view, UView* other);
    bool insertViewAt(UView* view, int32_t index);
    void setSpacing(int32_t x, int32_t y);
    void setMetrics(int32_t marginX, int32_t marginY, int32_t spacingX, int32_t spacingY);

    CM_DECLARE_CLASS(URowColumn, UView)
};
