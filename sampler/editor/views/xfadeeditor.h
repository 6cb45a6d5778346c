#pragma once
#include "sampler/pluginui/cview.h"

#include <string>

class XFadeEnvelope;

// A four-point cross-fade curve over positions 0..127: a rise from point 0 to
// point 1 with its own bend, a plateau to point 2 and a fall to point 3 with
// the other bend. Points are dragged, bends dragged between them.
class XFadeEditor : public CControl
{
public:
    enum : int32_t {
        kReadOnly = 1,
        kFixedEnds = 2,
        kNoLabels = 4,
    };

    XFadeEditor(const URect& size, CControlListener* listener, int32_t tag, XFadeEnvelope* curve,
                CBitmap* background, int32_t options);
    ~XFadeEditor() override;
    XFadeEditor(const XFadeEditor&) = delete;
    XFadeEditor& operator=(const XFadeEditor&) = delete;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    void setCurve(XFadeEnvelope* c) { curve = c; }
    XFadeEnvelope* getCurve() const { return curve; }
    int32_t getOptions() const { return options; }
    int32_t getSelectedPoint() const { return selectedPoint; }
    int32_t getHoverPoint() const { return hoverPoint; }
    int32_t getCurveHandle() const { return curveHandle; }
    // Handle rectangles in the view's own coordinates.
    void layout();
    const CRect& getHandle(int32_t i) const { return handles[i & 3]; }
    // What the value box shows for a bend: "10" at 1.0 and above, else one decimal.
    static std::string formatCurve(float curvature);
    // The value box's text: a point's position and level, or the dragged bend.
    std::string valueText() const;

private:
    void drawInto(CDrawContext* c);
    void dragCurve(CDrawContext* context, const UPoint& where, int32_t buttons, int32_t part);
    void dragPoint(CDrawContext* context, int32_t i, const UPoint& where, int32_t buttons);

    CRect handles[4];
    CColor lineColor { 90, 200, 234, 255 };
    CColor gridColor { 15, 70, 80, 255 };
    CColor selectedFrame = colorRed;
    CColor backgroundColor = colorBlack;
    int32_t font = 10;
    XFadeEnvelope* curve;
    COffscreenContext* offscreen = nullptr;
    int32_t options;
    int32_t margin = 5;
    int32_t curveHandle = -1;
    int32_t hoverPoint = -1;
    int32_t selectedPoint = 0;
    int32_t labelRow;
};
