/*
 * Creates the sound page's envelope editor, step editor and offset/zoom bar by name, keeps at most
 * one of each, and carries data between them and the focused zone. A zone's envelopes and sample
 * overview go out to the editors through refresh, while edits come back through valueChanged,
 * which hands them to the page. The envelope editor and the zoom bar are tied together whichever
 * is created first. Each view is held twice, as a control and as its interface, and viewEnded must
 * clear both before the view is gone.
 */
#include "sampler/editor/controllers/vssoundenvelopeviews.h"

#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kSoundViewsEnvelopeOptions = 13;

// Gives null when the page has no editor, the editor no sampler, or the sampler no current sample;
// page itself must not be null.
VstSample* soundViewsZone(VsSoundEditorController* page)
{
    BriselEditor* editor = page->getEditor();
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    return sampler ? sampler->getCurrentSample() : nullptr;
}

} // namespace

VsSoundEnvelopeViews::VsSoundEnvelopeViews(VsSoundEditorController* page)
    : page(page)
{
}

// The wave peaks belong to this object while the views can outlive it, so the envelope editor has
// to let go of them first. Views that have already ended are null here and are skipped.
VsSoundEnvelopeViews::~VsSoundEnvelopeViews()
{
    if (envelopeView) {
        envelopeFace->setWaveSource(nullptr);
        envelopeView->removeDependent(page);
    }
    if (stepView)
        stepView->removeDependent(page);
    if (zoomView)
        zoomView->removeDependent(page);
}

// Gives null for an unknown name, a failed creation, or a second view of a kind that still exists;
// viewEnded makes room for a new one.
UView* VsSoundEnvelopeViews::createControl(FViewNode* node, CmObject* description)
{
    if (!node)
        return nullptr;
    const char* name = node->getName();
    EditorViewRequest request;
    request.rect = node->getRect();
    request.listener = page;
    if (!std::strcmp(name, "mpeEditor")) {
        if (envelopeView)
            return nullptr;
        request.options = kSoundViewsEnvelopeOptions;
        IEnvelopeEditorView* face = nullptr;
        CControl* view = makeEditorView(name, request, face);
        if (!view)
            return nullptr;
        // Stored before the page refresh below, because refresh(zone) loads peaks and hands out
        // envelopes only when these pointers are set.
        envelopeView = view;
        envelopeFace = face;
        // The cache is kept when an editor ends, so a later editor reuses it.
        if (!wavePeaks)
            wavePeaks.reset(makeWavePeakCache());
        face->setWaveSource(wavePeaks.get());
        if (zoomFace)
            face->setZoomControl(zoomFace);
        face->setSkinColors(editorSchemeColor("envelopeTools", colorBlack),
                            editorSchemeColor("envelopeToolsBack", colorGrey),
                            editorSchemeColor("envelopeHilite", colorWhite));
        page->refresh();
        // Comes after the refresh so that the envelopes are in place when the page's last choice,
        // initially 1 for the amplifier, is selected again.
        face->selectEnvelope(page->getLastEnvelope());
        view->addDependent(page);
        return view;
    }
    if (!std::strcmp(name, "mpeOffsetZoom")) {
        if (zoomView)
            return nullptr;
        // The cast also gives null for a null description, so both cases fall back to the wizard's
        // current one.
        auto* skin = dynamic_cast<UIDescription*>(description);
        if (!skin)
            skin = UIWizard::getCurrentDescription();
        request.bitmaps = skin ? skin->getBitmapCollection("scrollbar") : nullptr;
        IOffsetZoomControl* face = nullptr;
        CControl* view = makeEditorView(name, request, face);
        if (!view)
            return nullptr;
        zoomView = view;
        zoomFace = face;
        face->setColors(editorSchemeColor("envelopeToolsBack", colorGrey),
                        editorSchemeColor("envelopeHilite", colorWhite));
        if (envelopeFace)
            envelopeFace->setZoomControl(face);
        view->addDependent(page);
        syncZoomControl();
        return view;
    }
    if (!std::strcmp(name, "stepEditor")) {
        if (stepView)
            return nullptr;
        IStepEditorView* face = nullptr;
        CControl* view = makeEditorView(name, request, face);
        if (!view)
            return nullptr;
        stepView = view;
        stepFace = face;
        face->setColors(editorSchemeColor("envelopeGrid", colorWhite),
                        editorSchemeColor("envelopeToolsBack", colorGrey));
        UValue* snap = page->findValueByTag(VsSoundEditorController::kTagStepSnap);
        face->setSnap(snap && snap->getValue() != 0);
        page->refresh();
        view->addDependent(page);
        return view;
    }
    return nullptr;
}

void VsSoundEnvelopeViews::viewEnded(CmObject* view)
{
    // The view is half gone: only what the page kept of it counts.
    if (view && view == envelopeView) {
        // The zoom bar is dropped along with the envelope editor. When the bar itself ends later
        // it matches nothing here, so the call does nothing.
        envelopeView = nullptr;
        envelopeFace = nullptr;
        if (zoomView)
            zoomView->removeDependent(page);
        zoomView = nullptr;
        zoomFace = nullptr;
    } else if (view && view == stepView) {
        stepView = nullptr;
        stepFace = nullptr;
    } else if (view && view == zoomView) {
        zoomView = nullptr;
        zoomFace = nullptr;
        if (envelopeFace)
            envelopeFace->setZoomControl(nullptr);
    }
}

// The envelope open in the editor wins, even over a null zone. Otherwise 1 picks the zone's
// amplifier envelope and any other index its filter envelope.
MultiPointEnvelope* VsSoundEnvelopeViews::currentEnvelope(VstSample* zone, int32_t lastEnvelope) const
{
    if (envelopeFace && envelopeFace->getEditedEnvelope())
        return envelopeFace->getEditedEnvelope();
    if (!zone)
        return nullptr;
    return lastEnvelope == 1 ? zone->getAmpEnvelope() : zone->getFilterEnvelope();
}

void VsSoundEnvelopeViews::refresh(VstSample* zone)
{
    const VstPath* file = zone ? zone->getSamplePath() : nullptr;
    if (!wavePeaks) {
        overviewPath.reset();
    } else if (envelopeView && file && !file->isEmpty()) {
        // The first channel at 16 frames a column, read again only for another file.
        if (!overviewPath || !(*overviewPath == *file)) {
            wavePeaks->loadFile(file, 0, 16);
            // A copy of the path is kept, so the comparison doesn't depend on the zone staying
            // alive.
            overviewPath = std::make_unique<VstPath>(*file);
        }
    } else {
        // Without an editor or a file the peaks are dropped. Forgetting the path as well makes the
        // same file load again when it returns.
        wavePeaks->clear();
        overviewPath.reset();
    }
    if (envelopeFace) {
        // Slots 0 and 1 match the page's envelope indices. With no zone they are set to null, so
        // the editor doesn't keep envelopes of the previous one.
        envelopeFace->setEnvelopeAt(0, zone ? zone->getFilterEnvelope() : nullptr);
        envelopeFace->setEnvelopeAt(1, zone ? zone->getAmpEnvelope() : nullptr);
        markEnvelopeDirty();
    }
    if (stepFace) {
        stepFace->setStepEnvelope(zone ? zone->getStepEnvelope() : nullptr);
        markStepDirty();
    }
}

void VsSoundEnvelopeViews::markEnvelopeDirty()
{
    if (envelopeView) {
        envelopeView->setDirty(true);
        envelopeView->invalidate();
    }
}

void VsSoundEnvelopeViews::markStepDirty()
{
    if (stepView) {
        stepView->setDirty(true);
        stepView->invalidate();
    }
}

// Sets the bar from the editor's scale, the opposite direction to valueChanged.
void VsSoundEnvelopeViews::syncZoomControl()
{
    if (!zoomFace || !envelopeFace)
        return;
    const double n = envelopeFace->getEditorPointCount();
    const double r = envelopeFace->getEditorScale();
    // Keeps both divisions below valid: at least two points and a positive scale are needed.
    if (n - 1 - 0.01 <= 0 || r <= 0)
        return;
    // With 5 points and scale 1, c = cbrt(0.99 / 3.99), about 0.63, so the bar shows about 0.37.
    // Scale 1 / (n - 1), here 0.25, gives zoom 0, and scale 100 gives zoom 1.
    const double c = std::cbrt((1.0 / (n - 1 - 0.01)) * (1.0 / r - 0.01));
    zoomFace->updateZoom(float(1.0 - c));
}

// Returns true for a control that is one of these views, even when there is no zone and the change
// is dropped.
bool VsSoundEnvelopeViews::valueChanged(CControl* control)
{
    if (!control || (control != envelopeView && control != stepView && control != zoomView))
        return false;
    VstSample* zone = soundViewsZone(page);
    if (!zone)
        return true;
    if (control == stepView) {
        page->stepEnvelopeEdited();
        return true;
    }
    if (control == zoomView) {
        if (envelopeFace) {
            // The bar's zoom runs opposite to the editor's, hence the same 1 - c as in
            // syncZoomControl.
            envelopeFace->setEditorZoom(1.0 - zoomFace->getZoom());
            MultiPointEnvelope* e = envelopeFace->getEditedEnvelope();
            // The offset is a fraction of the envelope's length: 0.25 of a total duration of 8
            // scrolls to 2.
            envelopeFace->setEditorScroll(zoomFace->getOffset() * (e ? e->getTotalDuration() : 0.0));
        }
        return true;
    }
    const int32_t i = envelopeFace->getSelectedEnvelope() == 1 ? 1 : 0;
    page->setLastEnvelope(i);
    // The last notice of a click gesture repeats the one before it.
    if (envelopeFace->getGestureEnd()) {
        // Cleared at once, otherwise the next real edit would be taken for the end of a gesture
        // too.
        envelopeFace->clearGestureEnd();
        page->envelopeSettled(i);
    } else {
        // The kind is passed on unconverted, which is why the assertions below stop the build if
        // the two enums drift apart.
        page->envelopeEdited(i, envelopeFace->getChangeKind());
    }
    return true;
}

// The page's change kinds are the editor's.
static_assert(int32_t(IEnvelopeEditorView::kChangeGeneral) == VsSoundEditorController::kEnvelopeEdited);
static_assert(int32_t(IEnvelopeEditorView::kChangeDragBegins) == VsSoundEditorController::kEnvelopeEditBegins);
static_assert(int32_t(IEnvelopeEditorView::kChangeLoopStart) == VsSoundEditorController::kEnvelopeLoopStart);
static_assert(int32_t(IEnvelopeEditorView::kChangeLoopEnd) == VsSoundEditorController::kEnvelopeLoopEnd);
static_assert(int32_t(IEnvelopeEditorView::kChangeCurve) == VsSoundEditorController::kEnvelopeCurve);
static_assert(int32_t(IEnvelopeEditorView::kChangeTime1) == VsSoundEditorController::kEnvelopeAttack);
// For example, a kChangeTime2 notice must reach the page as 6, its decay kind.
static_assert(int32_t(IEnvelopeEditorView::kChangeTime2) == VsSoundEditorController::kEnvelopeDecay);
static_assert(int32_t(IEnvelopeEditorView::kChangeTimeLast) == VsSoundEditorController::kEnvelopeRelease);
static_assert(int32_t(IEnvelopeEditorView::kChangeSustainLevel) == VsSoundEditorController::kEnvelopeSustain);
