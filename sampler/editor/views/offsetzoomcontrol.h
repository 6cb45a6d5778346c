#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

class UBitmapCollection;

// A horizontal scroll bar whose thumb position is the offset (the control's
// value, 0..1) and whose thumb width shows the zoom (0..1, 0 the widest
// thumb); a handle in the middle of the thumb is dragged up and down to zoom.
class COffsetZoomControl : public CControl, public IOffsetZoomControl
{
public:
    enum : int32_t { kNoZoomPercent = 0x800 };

    COffsetZoomControl(const URect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                       CBitmap* thumb, int32_t style);
    ~COffsetZoomControl() override;
    COffsetZoomControl(const COffsetZoomControl&) = delete;
    COffsetZoomControl& operator=(const COffsetZoomControl&) = delete;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;

    float getOffset() override { return getValue(); }
    void setOffset(float value, CDrawContext* context) override;
    float getZoom() override { return zoom; }
    void setZoom(float value, CDrawContext* context) override;
    void updateZoom(float value) override;
    void setColors(const CColor& thumb, const CColor& handle) override;

    // In the parent's coordinates, like the view rectangle.
    CRect getThumbRect() const;
    CRect getHandleRect() const;
    float getZoomStep() const { return zoomStep; }
    int32_t getStyle() const { return style; }
    const CColor& getThumbColor() const { return thumbColor; }
    const CColor& getHandleColor() const { return handleColor; }

protected:
    float zoom = 0.5f;
    float zoomStep = 0.03f;
    int32_t style;
    float thumbShare = 0.8f;
    CBitmap* thumbBitmap;
    CColor thumbColor { 127, 127, 127, 255 };
    CColor handleColor { 127, 127, 127, 255 };
    CColor textColor = colorBlack;
};

// The raised box of the bar's thumb and handle: filled with the colour (light
// grey without one), light top-left and dark bottom-right edges.
void drawBevelBox(CDrawContext* context, const CRect& rect, bool pressed, const CColor* color);

// The bitmap variant, for the callers of this header.
#include "sampler/editor/views/cbitmapoffsetzoomcontrol.h"
