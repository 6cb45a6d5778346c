#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

class StepEnvelope;

// The steps of a step envelope as a row of bars, painted with the mouse: a
// drag sets the step under the pointer, Option draws a ramp across steps,
// Shift sets every step (Option alone the mirror step too), Command the
// neutral middle.
class StepEnvelopeEditor : public CControl, public IStepEditorView
{
public:
    StepEnvelopeEditor(const URect& size, CControlListener* listener, int32_t tag, CBitmap* background);
    ~StepEnvelopeEditor() override;
    StepEnvelopeEditor(const StepEnvelopeEditor&) = delete;
    StepEnvelopeEditor& operator=(const StepEnvelopeEditor&) = delete;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    void setEnvelope(StepEnvelope* e);
    StepEnvelope* getEnvelope() const { return envelope; }
    bool getSnap() const override { return snap; }
    void setSnap(bool state) override;
    void snapStep(int32_t index);
    void drawGrid(CDrawContext* context);

    // IStepEditorView.
    void setStepEnvelope(StepEnvelope* e) override { setEnvelope(e); }
    void setColors(const CColor& grid, const CColor& bars) override;

    // Column span [start, end) of step i and the row of a value, in the
    // view's own coordinates.
    int32_t stepStart(int32_t i) const;
    int32_t valueRow(double v) const;
    int32_t baseRow() const;
    bool isRamping() const { return ramp; }

private:
    bool unipolar() const;
    // Writes a value into a step when it exists, snapped when snap is on.
    void writeStep(int32_t index, double v);
    void drawInto(CDrawContext* c);

    StepEnvelope* envelope = nullptr;
    COffscreenContext* offscreen = nullptr;
    CColor barColor { 127, 127, 127, 255 };
    CColor gridColor { 255, 255, 255, 255 };
    int32_t anchorStep = -1;
    int32_t currentStep = -1;
    bool snap = false;
    bool ramp = false;
};
