/*
 * Edits a small stack of envelopes in one view, with the selected one in front and the others
 * drawn behind it. The inherited envelope pointer is the shared state: drawing moves it from curve
 * to curve, getStyle compares it with the selected slot to pick the colours, and selection and
 * mouse handling set it back to that slot. A secondary click moves the selection on; other clicks
 * go to the base editor.
 */
#include "sampler/editor/views/multimpeeditor.h"

#include "framework/gui/draw/udrawdevice.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cmath>

// The count is clamped to 1..kMaxEnvelopes because it bounds the indexes into the fixed array; a
// request for 5 gives 2.
MultiMPEEditor::MultiMPEEditor(const URect& size, CControlListener* listener, int32_t tag, int32_t envelopeCount,
                               CBitmap* background, int32_t options)
    : MPEEditor(size, listener, tag, nullptr, background, options)
    , envelopeCount(std::clamp(envelopeCount, 1, int32_t(kMaxEnvelopes)))
{
    // A secondary click switches the envelope instead of opening a menu.
    setFlag(kSecondaryClicks, true);
    style.lineWidth = 2;
    style.handleStyle = 2;
    style.shadow = false;
    style.handleFill = CColor { 127, 127, 127, 255 };
    style.handleFrame = colorBlack;
    style.selectedFrame = colorWhite;
    const CColor dark { 80, 80, 80, 255 };
    backgroundStyle.lineWidth = 2;
    backgroundStyle.handleStyle = 0;
    backgroundStyle.shadow = false;
    backgroundStyle.handleText = colorBlack;
    backgroundStyle.handleFill = dark;
    backgroundStyle.curve = dark;
    backgroundStyle.shadowColor = dark;
    backgroundStyle.attack = dark;
    backgroundStyle.decay = dark;
    backgroundStyle.release = dark;
    backgroundStyle.handleFrame = colorBlack;
    backgroundStyle.selectedFrame = colorWhite;
}

// Null means either an index outside 0..envelopeCount - 1 or a slot that holds no envelope.
MultiPointEnvelope* MultiMPEEditor::getEnvelopeAt(int32_t index) const
{
    return index >= 0 && index < envelopeCount ? envelopes[index] : nullptr;
}

void MultiMPEEditor::setEnvelopeAt(int32_t index, MultiPointEnvelope* e)
{
    if (index < 0 || index >= envelopeCount)
        return;
    envelopes[index] = e;
    // The inherited pointer mirrors the selected slot, so it has to follow when that slot is
    // replaced, also by null.
    if (index == selected)
        envelope = e;
}

void MultiMPEEditor::selectEnvelope(int32_t index)
{
    if (index < 0 || index >= envelopeCount)
        return;
    if (index != selected) {
        selected = index;
        editorviews::markDirty(this);
        if (!envelope || selectedPoint > envelope->getCount())
            selectedPoint = 0;
        if (options & kOptionMultiSelect)
            clearFlagsKeepSelected();
    }
    // Reached even if the index was already selected, so each valid call refreshes the pointer and
    // notifies the parent. The pointer is set first, so a parent that asks for the selection while
    // being notified finds the new state.
    envelope = envelopes[selected];
    if (CView* parent = getParentView())
        parent->notify(this, "Select Envelope");
}

// Takes the largest count over the filled slots, not the selected envelope's own: counts of 3 and
// 7 give 7, and no envelopes give 0.
int32_t MultiMPEEditor::getPointCount()
{
    int32_t most = 0;
    for (int32_t i = 0; i < envelopeCount; ++i)
        if (envelopes[i])
            most = std::max(most, envelopes[i]->getCount());
    return most;
}

EnvelopeStyle* MultiMPEEditor::getStyle()
{
    return envelope && envelope == envelopes[selected] ? &style : &backgroundStyle;
}

void MultiMPEEditor::onBlur()
{
    // With kOptionFocusHandles the handles show only while the view has focus, so losing it
    // changes the picture.
    editorviews::markDirty(this);
    MPEEditor::onBlur();
}

void MultiMPEEditor::drawBackground(CDrawContext* c)
{
    if (background)
        background->draw(c, URect(0, 0, size.getWidth(), size.getHeight()), UPoint(size.left, size.top));
    else {
        c->setFillColor(colorBlack);
        c->fillRect(URect(0, 0, size.getWidth(), size.getHeight()));
    }
}

void MultiMPEEditor::draw(CDrawContext* given)
{
    COffscreenContext* own = nullptr;
    COffscreenContext* target = offscreen;
    // Without a separate offscreen to draw into, a temporary one is made; it is deleted after the
    // copy at the end.
    if (!target || given == target) {
        own = new COffscreenContext(this, size.getWidth(), size.getHeight(), colorBlack);
        target = own;
    }
    drawBackground(target);
    envelope = envelopes[selected];
    // A selected envelope that is null or empty leaves just the background, even if another slot
    // has points.
    if (envelope && envelope->getCount() > 0) {
        const int32_t mode = envelope->getMode();
        if (mode & MultiPointEnvelope::kLoop)
            drawLoopRegion(target);
        drawWave(target);
        // The pointer is moved to each unselected envelope so that getStyle returns the background
        // style for it. These curves come before the selected one, which therefore lies on top.
        for (int32_t i = envelopeCount - 1; i >= 0; --i) {
            if (i == selected || !envelopes[i] || envelopes[i]->getCount() == 0)
                continue;
            envelope = envelopes[i];
            drawCurve(target, false);
        }
        // Must be restored before the grid, ruler and handles, which belong to the selected
        // envelope.
        envelope = envelopes[selected];
        if (mode & MultiPointEnvelope::kSync)
            drawBeatGrid(target);
        else {
            if (options & kOptionRuler)
                drawTimeRuler(target);
            if (options & kOptionPhaseLines)
                drawPhaseLines(target);
        }
        bool handles = true;
        if (options & kOptionFocusHandles)
            handles = hasFocus();
        drawCurve(target, handles);
        if (mode & MultiPointEnvelope::kLoop)
            drawLoopMarkers(target);
        if (hoverPoint >= 0)
            drawPointInfo(target);
    }
    target->copyFrom(given, size);
    delete own;
    setDirty(false);
}

void MultiMPEEditor::mouse(CDrawContext* context, const UPoint& where)
{
    envelope = envelopes[selected];
    if (!envelope)
        return;
    if (envelope->getCount() == 0)
        envelope->insertPoint(-1);
    // The press's own button: a quick click is over before this looks.
    if (context->getClickButtons() & kButtonSecondary) {
        // Wraps round: with two envelopes 1 goes to 0 and 0 to 1. The selection changes before the
        // report, so a listener reads the new index.
        selectEnvelope((selected + 1) % envelopeCount);
        editorviews::tell(this);
        return;
    }
    MPEEditor::mouse(context, where);
}
