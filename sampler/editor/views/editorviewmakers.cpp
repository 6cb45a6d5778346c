/*
 * Builds the editor's concrete views and the wave peak cache behind plain function pointers, so
 * that other code can ask for a view by name without knowing its class. Each view maker turns an
 * EditorViewRequest into a newly allocated control, and installEditorViews ties the makers to
 * their names. A static initialiser runs that registration at load. The macro copy of the key
 * zones is defined here too, since it adds editor notifications and follows the keyboard's
 * scrolling.
 */
#include "sampler/editor/views/editorviewmakers.h"

#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/views/keyboardview.h"
#include "sampler/editor/views/keyzonesview.h"
#include "sampler/editor/views/trackball.h"
#include "sampler/editor/views/multimpeeditor.h"
#include "sampler/editor/views/offsetzoomcontrol.h"
#include "sampler/editor/views/stepenvelopeeditor.h"
#include "sampler/editor/views/vslistview.h"
#include "sampler/editor/views/vswaveloopview.h"
#include "sampler/editor/views/vswaveoverview.h"
#include "sampler/editor/views/vswavexscaleview.h"
#include "sampler/editor/views/wavepeakcache.h"
#include "sampler/editor/views/xfadeeditor.h"

namespace {

CControl* makeEnvelopeEditorView(const EditorViewRequest& r)
{
    auto* editor = new WaveMultiMPEEditor(r.rect, r.listener, r.tag, 2, nullptr, r.options);
    // Without an envelope in the request the editor keeps the state its constructor gave it;
    // otherwise the envelope goes into the slot that is selected right after construction.
    if (r.envelope)
        editor->setEnvelopeAt(editor->getSelectedEnvelope(), r.envelope);
    return editor;
}

CControl* makeOffsetZoomView(const EditorViewRequest& r)
{
    // Bitmaps in the request choose the skinned bar. The plain one gets the same 2048 that the
    // skinned class passes to this base, so both start from equal settings.
    if (r.bitmaps)
        return new CBitmapOffsetZoomControl(r.rect, r.listener, r.tag, r.bitmaps);
    return new COffsetZoomControl(r.rect, r.listener, r.tag, nullptr, nullptr, 2048);
}

CControl* makeStepEditorView(const EditorViewRequest& r)
{
    auto* editor = new StepEnvelopeEditor(r.rect, r.listener, r.tag, nullptr);
    editor->setEnvelope(r.steps);
    return editor;
}

CControl* makeCurveEditorView(const EditorViewRequest& r)
{
    return new XFadeEditor(r.rect, r.listener, r.tag, r.curve, nullptr, r.options);
}

CControl* makeCurvePreviewView(const EditorViewRequest& r)
{
    // The read-only flag is added to the caller's options, so the other options still apply as
    // they do in the editable curve view.
    auto* preview = new XFadeEditor(r.rect, r.listener, r.tag, r.curve, nullptr, r.options | XFadeEditor::kReadOnly);
    preview->setMouseEnabled(false);
    return preview;
}

CControl* makeWaveLoopView(const EditorViewRequest& r) { return new VsWaveLoopView(r.rect, r.page, nullptr); }

CControl* makeWaveRulerView(const EditorViewRequest& r) { return new VsWaveXScaleView(r.rect, nullptr); }

CControl* makeWaveOverviewView(const EditorViewRequest& r)
{
    return new VsWaveOverview(r.rect, r.page, nullptr);
}

CControl* makeListView(const EditorViewRequest& r)
{
    return new VsListView(r.rect, r.listener, r.tag, r.sampler, 0, nullptr);
}

IWavePeakCache* makePeakCache() { return new WavePeakCache(); }
CControl* makeKeyboardView(const EditorViewRequest& r)
{
    // A request without an editor still gives a view, with a null sampler.
    return new KeyboardView(r.rect, r.editor, r.editor ? r.editor->getSampler() : nullptr);
}

CControl* makeTrackBallView(const EditorViewRequest& r)
{
    auto* ball = new CSmoothTrackBall(r.rect, r.listener, r.tag, nullptr, nullptr);
    ball->setAbsolute(true);
    ball->setSpringBack(true);
    return ball;
}

CControl* makeKeyZonesView(const EditorViewRequest& r)
{
    auto* view = new KeyZonesView(r.rect, r.editor ? r.editor->getSampler() : nullptr, 0);
    view->setEditor(r.editor);
    return view;
}

// The macro page's small copy: every key, every velocity, no input; it
// redraws when the current zone or program changes.
class KeyZonesMacroView : public KeyZonesView
{
public:
    // The editor is kept as a plain pointer, not owned, and may be null; each use of it in this
    // class is guarded.
    KeyZonesMacroView(const URect& size, BriselEditor* e)
        : KeyZonesView(size, e ? e->getSampler() : nullptr, kCompact)
        , owner(e)
    {
        setEditor(e);
        setMouseEnabled(false);
        // This is only the starting area. draw replaces it once the editor has a keyboard; until
        // then it stays in force.
        setNavigation(NavigationState { 0.0, 0.0, 0.1135, 1.0 });
        // Registering as a dependent is what brings the editor's notifications to update. The cast
        // names the same base there, so the sender comparison matches this registration.
        if (owner)
            static_cast<UPluginEditor*>(owner)->addDependent(this);
    }
    ~KeyZonesMacroView() override
    {
        // Undoes the constructor's registration, so the editor does not go on notifying a
        // destroyed view. The editor must still exist at this point.
        if (owner)
            static_cast<UPluginEditor*>(owner)->removeDependent(this);
    }
    KeyZonesMacroView(const KeyZonesMacroView&) = delete;
    KeyZonesMacroView& operator=(const KeyZonesMacroView&) = delete;

    void update(CmObject* sender, int32_t message) override
    {
        // Both the sender and the message have to match. These two notices end here with a redraw;
        // everything else goes on to the base class.
        if (owner && sender == static_cast<UPluginEditor*>(owner)
            && (message == IVsEditor::kNotifySampleChanged || message == IVsEditor::kNotifyProgramChanged)) {
            redrawZones();
            return;
        }
        KeyZonesView::update(sender, message);
    }

    // Every velocity, and the keys as the keyboard below shows them, wherever
    // it is scrolled: the view spans the keyboard's width.
    void draw(CDrawContext* context) override
    {
        // The keyboard is looked up at each draw, so one that is created later is picked up, and
        // without one the current area is kept.
        if (KeyboardViewBase* keyboard = owner ? owner->getKeyboard() : nullptr) {
            NavigationState wanted;
            keyboard->getNavigation(wanted);
            // The keyboard's zoom is converted to this view's scale before the comparison below;
            // comparing the raw value would mix two scales.
            wanted.xZoom = KeyPitch::bandScale(wanted.xZoom);
            wanted.yOffset = 0.0;
            wanted.yZoom = 1.0;
            NavigationState now;
            getNavigation(now);
            // The area is set only when it differs, and before the base class draws. If the
            // keyboard's xOffset moves from 0.2 to 0.3, this view still holds 0.2, takes 0.3 here
            // and shows it in the same paint.
            if (now.xOffset != wanted.xOffset || now.xZoom != wanted.xZoom || now.yOffset != 0.0 || now.yZoom != 1.0)
                setNavigation(wanted);
        }
        KeyZonesView::draw(context);
    }

private:
    BriselEditor* owner;
};

CControl* makeKeyZonesMacroView(const EditorViewRequest& r) { return new KeyZonesMacroView(r.rect, r.editor); }

// The makers are in place as soon as the layer is loaded.
const bool editorViewsInstalled = [] {
    // The flag's value carries no information; the lambda exists to run the registration while
    // statics are initialised.
    installEditorViews();
    return true;
}();

} // namespace

void installEditorViews()
{
    (void)editorViewsInstalled;
    // The strings are the lookup keys, so renaming one here also means changing whoever asks for
    // that view.
    registerEditorView("mpeEditor", &makeEnvelopeEditorView);
    registerEditorView("mpeOffsetZoom", &makeOffsetZoomView);
    registerEditorView("stepEditor", &makeStepEditorView);
    registerEditorView("XFadeEditor", &makeCurveEditorView);
    registerEditorView("XFadePreview", &makeCurvePreviewView);
    registerEditorView("waveloopview", &makeWaveLoopView);
    registerEditorView("wavexscaleview", &makeWaveRulerView);
    registerEditorView("overview", &makeWaveOverviewView);
    registerEditorView("listView", &makeListView);
    // The peak cache is not a CControl, so it has its own registration function and no name.
    registerWavePeakCache(&makePeakCache);
    registerEditorView("keyboard", &makeKeyboardView);
    registerEditorView("trackBall", &makeTrackBallView);
    registerEditorView("keyzones", &makeKeyZonesView);
    registerEditorView("macroKeyzones", &makeKeyZonesMacroView);
}
