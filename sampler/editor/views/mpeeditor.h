#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>

class MultiPointEnvelope;

// How an envelope curve is drawn.
struct EnvelopeStyle
{
    int32_t lineWidth = 1;
    // 0 no handles; 1 rectangle with number; 3 small rectangle without
    // number; any other value ellipse with number.
    int32_t handleStyle = 1;
    bool shadow = true;
    // Segments coloured by attack, decay and release instead of the curve colour.
    bool phaseColors = false;
    CColor handleText = colorBlack;
    CColor handleFill { 50, 230, 230, 255 };
    CColor handleFrame { 255, 255, 0, 255 };
    CColor selectedFrame { 255, 0, 0, 255 };
    CColor curve { 0, 100, 200, 255 };
    CColor shadowColor { 150, 150, 250, 255 };
    CColor grid { 89, 149, 158, 255 };
    CColor attack { 255, 0, 0, 255 };
    CColor decay { 0, 255, 0, 255 };
    CColor release { 0, 0, 255, 255 };
    CColor loopBar { 0, 255, 0, 255 };
    CColor loopRegion { 38, 55, 65, 255 };
};

// The beat grid of a tempo-synced envelope: one grid step is a note of
// 1/division; one time unit holds base x division steps (x 1.5 for triplets).
struct EnvelopeGrid
{
    int32_t base = 5;
    int32_t minSpacing = 10;
    int32_t triplet = 0;
    int32_t stepsPerUnit = 1;
    int32_t division = 1;
    double labelScale = 1.0;

    int32_t stepsOf(int32_t d) const
    {
        const int32_t steps = base * d;
        return triplet ? int32_t(steps * 1.5 + 0.5) : steps;
    }
    // The finest division whose steps are at least the minimum spacing wide
    // at pixelsPerUnit; coarser than 1 the steps span several units.
    void fit(double pixelsPerUnit);
};

// A multi-point envelope as a curve of up to 32 points with its sustain
// point (the release part drawn after a gap), an optional loop and a time
// ruler or beat grid; points are dragged, inserted by double click, removed
// by double click or key, segments bent and the view scrolled and zoomed
// through a linked offset-and-zoom control. It changes the envelope in place
// and tells its listener with a change kind set.
class MPEEditor : public CControl, public IEnvelopeEditorView
{
public:
    enum : int32_t {
        kOptionRuler = 1,
        kOptionPhaseLines = 2,
        kOptionLevelScale = 4,
        kOptionMultiSelect = 8,
        kOptionFocusHandles = 16,
    };
    static constexpr int32_t kMaxPoints = 32;
    // Minus and the infinity sign, in the 8-bit (Mac Roman) texts drawn here.
    static constexpr const char* kMinusInfinity = "-\xB0";
    static constexpr int32_t kDoubleClickMs = 300;

    MPEEditor(const URect& size, CControlListener* listener, int32_t tag, MultiPointEnvelope* envelope,
              CBitmap* background, int32_t options);
    ~MPEEditor() override;
    MPEEditor(const MPEEditor&) = delete;
    MPEEditor& operator=(const MPEEditor&) = delete;

    // The widget's side.
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point&) override { return true; }
    bool onMouseLeave(const FTypes::Point& p) override;
    void getTooltip(FTypes::String& out, const FTypes::Point& p) override;

    virtual void setEnvelope(MultiPointEnvelope* e) { envelope = e; }
    virtual MultiPointEnvelope* getEnvelope() const { return envelope; }
    virtual void setZoom(double z);
    virtual double getZoom() const { return zoom; }
    virtual void setScroll(double s);
    virtual double getScroll() const { return scroll; }
    virtual double getScale();
    virtual int32_t getPointCount();
    virtual int32_t getSelectedPoint() const { return selectedPoint; }
    virtual void insertPoints(int32_t n);
    virtual EnvelopeStyle* getStyle() { return &style; }
    virtual CColor getSegmentColor(int32_t i);
    virtual bool isPointSelected(int32_t index);
    virtual void layoutHandles();
    virtual void drawPointInfo(CDrawContext* c);
    virtual void drawCurve(CDrawContext* c, bool drawHandles);
    virtual int32_t trackMouse(CDrawContext* context, const UPoint& where);
    virtual void drawBeatGrid(CDrawContext* c);
    virtual void drawGridLine(CDrawContext* c, int32_t x, int32_t k);
    virtual void drawPhaseLines(CDrawContext* c);
    virtual void drawTimeRuler(CDrawContext* c);
    virtual void drawLevelScale(CDrawContext* c);
    virtual void layoutLoopMarkers();
    virtual void drawLoopMarkers(CDrawContext* c);
    virtual void drawLoopRegion(CDrawContext* c);
    virtual bool trackLoopMarkers(CDrawContext* context, const UPoint& where);

    void setGridDivision(int32_t division);
    void refreshGrid();
    double getPixelsPerUnit();
    void setPixelsPerUnit(double p);
    int32_t getOriginX();
    int32_t getLeftMargin() const { return (options & kOptionLevelScale) ? 20 : margin; }
    int32_t getBottomMargin() const;
    void snapToGrid(int32_t a);
    void moveSegmentEnd(int32_t a, double d);

    const EnvelopeGrid& getGrid() const { return grid; }
    int32_t getOptions() const { return options; }
    int32_t getHoverPoint() const { return hoverPoint; }
    int32_t getSustainGap() const { return sustainGap; }
    int32_t getMargin() const { return margin; }
    const CRect& getHandleRect(int32_t i) const { return handles[i & 31]; }
    const CRect& getLoopMarker(int32_t end) const { return loopMarkers[end ? 1 : 0]; }
    bool getSelectionFlag(int32_t i) const { return selectionFlags[i & 31] != 0; }
    IOffsetZoomControl* getZoomControl() const { return zoomControl; }

    // IEnvelopeEditorView: one envelope here, the multi-envelope editors hold two.
    void setEnvelopeAt(int32_t index, MultiPointEnvelope* e) override;
    void selectEnvelope(int32_t) override {}
    int32_t getSelectedEnvelope() const override { return 0; }
    MultiPointEnvelope* getEditedEnvelope() const override { return envelope; }
    int32_t getChangeKind() const override { return changeKind; }
    bool getGestureEnd() const override { return gestureEnd != 0; }
    void clearGestureEnd() override { gestureEnd = 0; }
    void setZoomControl(IOffsetZoomControl* control) override { zoomControl = control; }
    void setEditorZoom(double z) override { setZoom(z); }
    void setEditorScroll(double s) override { setScroll(s); }
    double getEditorScale() override { return getScale(); }
    int32_t getEditorPointCount() override { return getPointCount(); }
    void fillPoints(int32_t count) override { insertPoints(count); }
    void setGridDenominator(int32_t division) override { setGridDivision(division); }
    int32_t getGridDenominator() const override { return grid.division; }
    void setTimeEditMode(int32_t mode) override { timeEditMode = mode; }
    int32_t getTimeEditMode() const override { return timeEditMode; }
    void setWaveSource(IWavePeakSource*) override {}
    void setSkinColors(const CColor& tools, const CColor& toolsBack, const CColor& hilite) override;

protected:
    // Time of point i (sum of the durations before it).
    double pointTime(int32_t i) const;
    int32_t plotHeight() const;
    // Level shown at a height (cube of the display value).
    double levelAt(int32_t y) const;
    double timeAt(int32_t x, int32_t index);
    void clearFlagsKeepSelected();
    void tellChange(int32_t kind);
    void endGesture();
    // The point drag of a click on handle i.
    void dragPoint(CDrawContext* context, int32_t i, const UPoint& where, int32_t buttons);
    void dragCurvature(CDrawContext* context, const UPoint& where, int32_t buttons);
    void dragZoom(CDrawContext* context, const UPoint& where);
    void insertAt(const UPoint& where);
    void setDuration(int32_t index, double duration);
    // Background and envelope into the target, in the view's own coordinates.
    void drawTo(CDrawContext* target);
    CColor envelopeBackground() const { return CColor { 25, 49, 75, 255 }; }

    double zoom = 0.55;
    double scroll = 0.0;
    int32_t options;
    int32_t sustainGap;
    int32_t selectedPoint = 0;
    int32_t hoverPoint = -1;
    uint32_t lastClickTime = 0;
    int32_t margin = 8;
    uint8_t gestureEnd = 0;
    EnvelopeStyle style;
    CRect handles[kMaxPoints];
    CRect loopMarkers[2];
    MultiPointEnvelope* envelope;
    COffscreenContext* offscreen = nullptr;
    IOffsetZoomControl* zoomControl = nullptr;
    int32_t timeEditMode = 0;
    int32_t changeKind = 0;
    EnvelopeGrid grid;
    uint8_t selectionFlags[kMaxPoints] = {};
    FTypes::String tooltipText;
};
