#pragma once
#include "sampler/editor/controllers/vseditorviews.h"

#include <memory>

class CControl;
class CmObject;
class FViewNode;
class MultiPointEnvelope;
class UView;
class VsSoundEditorController;
class VstPath;
class VstSample;

// The sound page's custom views: the two-envelope editor over the zone's
// waveform ("mpeEditor"), its scroll-and-zoom bar ("mpeOffsetZoom") and the
// step envelope editor ("stepEditor"), made through the views' makers. It
// hands them the focused zone's envelopes and turns their edits into zone
// parameters. The page is the views' listener and dependent and passes
// their notices on. Main thread.
class VsSoundEnvelopeViews
{
public:
    explicit VsSoundEnvelopeViews(VsSoundEditorController* page);
    ~VsSoundEnvelopeViews();
    VsSoundEnvelopeViews(const VsSoundEnvelopeViews&) = delete;
    VsSoundEnvelopeViews& operator=(const VsSoundEnvelopeViews&) = delete;

    // Each view once per build; null for other names and second requests.
    UView* createControl(FViewNode* node, CmObject* description);
    // True when the control was one of ours.
    bool valueChanged(CControl* control);
    // A view ends (destruction notice): the page forgets it.
    void viewEnded(CmObject* view);
    // The views take the zone's envelopes and waveform.
    void refresh(VstSample* zone);
    void syncZoomControl();
    void markEnvelopeDirty();
    void markStepDirty();

    IEnvelopeEditorView* getEnvelopeEditor() const { return envelopeFace; }
    IStepEditorView* getStepEditor() const { return stepFace; }
    IOffsetZoomControl* getZoomControl() const { return zoomFace; }
    CControl* getEnvelopeView() const { return envelopeView; }
    CControl* getStepView() const { return stepView; }
    CControl* getZoomView() const { return zoomView; }
    // The zone's waveform behind the envelopes; null while the views layer
    // gives no peak cache.
    const IWavePeakSource* getWavePeaks() const { return wavePeaks.get(); }
    // The envelope the page's values act on: the editor's edited one, else
    // the zone's envelope of the last choice.
    MultiPointEnvelope* currentEnvelope(VstSample* zone, int32_t lastEnvelope) const;

private:
    VsSoundEditorController* page;
    CControl* envelopeView = nullptr;
    IEnvelopeEditorView* envelopeFace = nullptr;
    CControl* zoomView = nullptr;
    IOffsetZoomControl* zoomFace = nullptr;
    CControl* stepView = nullptr;
    IStepEditorView* stepFace = nullptr;
    std::unique_ptr<IWavePeakCache> wavePeaks;
    std::unique_ptr<VstPath> overviewPath;
};
