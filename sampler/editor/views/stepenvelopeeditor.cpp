/*
 * Shows the steps of an envelope as bars and turns mouse drags into step values between 0 and 1.
 * draw composes background, snap grid, bars and ramp line in an offscreen context and, when there
 * are steps, copies the picture to the context it was given. mouse runs its own loop while the
 * primary button is held and sends its edits through writeStep, which clamps and then snaps,
 * before it marks the view dirty and tells the listener. The envelope is borrowed and may be null,
 * while the offscreen context is owned and lives from attached to removed.
 */
#include "sampler/editor/views/stepenvelopeeditor.h"

#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/voicedata/stepenvelope.h"

#include <algorithm>
#include <cmath>

using editorviews::clampTo;
namespace mouse = editorviews::mouse;

StepEnvelopeEditor::StepEnvelopeEditor(const URect& size, CControlListener* listener, int32_t tag,
                                       CBitmap* background)
    : CControl(size, listener, tag, background)
{
}

StepEnvelopeEditor::~StepEnvelopeEditor() { delete offscreen; }

bool StepEnvelopeEditor::attached(CView* parent)
{
    // The check keeps a second attach from leaking the context that is already there.
    if (!offscreen)
        offscreen = new COffscreenContext(this, size.getWidth(), size.getHeight(), colorBlack);
    CControl::attached(parent);
    return true;
}

bool StepEnvelopeEditor::removed(CView* parent)
{
    delete offscreen;
    // Cleared so that the destructor does not delete it twice and a later attach makes a new one.
    offscreen = nullptr;
    CControl::removed(parent);
    return true;
}

void StepEnvelopeEditor::setEnvelope(StepEnvelope* e)
{
    // Just the pointer is kept, so the envelope has to outlive its use here or be replaced by null
    // first.
    envelope = e;
    editorviews::markDirty(this);
}

void StepEnvelopeEditor::setSnap(bool state)
{
    if (state == snap)
        return;
    // Stored steps keep their values when snap is switched on; rounding happens as steps are
    // written.
    snap = state;
    editorviews::markDirty(this);
}

void StepEnvelopeEditor::setColors(const CColor& grid, const CColor& bars)
{
    gridColor = grid;
    barColor = bars;
    editorviews::markDirty(this);
}

bool StepEnvelopeEditor::unipolar() const { return envelope && (envelope->getMode() & StepEnvelope::kUnipolar); }

void StepEnvelopeEditor::snapStep(int32_t index)
{
    if (!envelope)
        return;
    double* v = envelope->getStep(index);
    if (!v)
        return;
    // Rounds to the nearest multiple of q. A value of 0.3 becomes 4/12 when unipolar (3.6 + 0.5
    // cut to 4) and 7/24 when bipolar (7.2 + 0.5 cut to 7).
    const double q = unipolar() ? 1.0 / 12 : 1.0 / 24;
    *v = q * std::trunc(*v / q + 0.5);
}

int32_t StepEnvelopeEditor::stepStart(int32_t i) const
{
    const int32_t n = envelope ? envelope->getCount() : 0;
    if (n <= 0)
        return 0;
    const int32_t w = size.getWidth();
    const int32_t bw = w / n;
    const int32_t rem = w - n * bw;
    // The pixels left over by the division go one each to the first steps, so the bars meet and
    // the last one ends at the right edge. With a width of 100 and 16 steps, bw is 6 and rem is 4:
    // step 3 starts at 21, step 4 at 28, and index 16 gives 100.
    return i * bw + std::min(i, rem);
}

int32_t StepEnvelopeEditor::baseRow() const { return unipolar() ? size.getHeight() : size.getHeight() / 2 - 1; }

int32_t StepEnvelopeEditor::valueRow(double v) const
{
    const int32_t h = size.getHeight();
    if (unipolar())
        return int32_t(std::trunc((1 - v) * h));
    const double E = h * 0.5 - 1;
    // At a height of 100 the base row is 49 and E is 49, so 0.5 lands on row 49 and 1.0 on row 0;
    // values below 0.5 give rows under the base.
    return baseRow() - int32_t(std::trunc((2 * v - 1) * E + 0.5));
}

void StepEnvelopeEditor::writeStep(int32_t index, double v)
{
    // The envelope is not checked here, so callers need one; mouse returns early without it.
    double* step = envelope->getStep(index);
    if (!step)
        return;
    *step = clampTo(v, 0.0, 1.0);
    if (snap)
        snapStep(index);
}

void StepEnvelopeEditor::drawGrid(CDrawContext* c)
{
    if (!envelope)
        return;
    const int32_t w = size.getWidth();
    const int32_t h = size.getHeight();
    c->setLineWidth(1);
    c->setLineStyle(1);
    c->setFrameColor(gridColor);
    auto line = [&](int32_t y) {
        c->moveTo(UPoint(0, y));
        c->lineTo(UPoint(w, y));
    };
    if (unipolar()) {
        for (int32_t i = 0; i <= 12; ++i)
            line(int32_t(std::trunc(i * h / 12.0 + 0.5)));
    } else {
        const double g = (h - 2) / 24.0;
        // Stops at 11 because the twelfth line of this half is the middle row, which the next loop
        // draws with i = 0.
        for (int32_t i = 0; i < 12; ++i)
            line(int32_t(std::trunc(i * g + 0.5)));
        for (int32_t i = 0; i <= 12; ++i)
            line(h / 2 - 1 + int32_t(std::trunc(i * g + 0.5)));
    }
    c->setLineStyle(0);
}

void StepEnvelopeEditor::drawInto(CDrawContext* c)
{
    const int32_t w = size.getWidth();
    const int32_t h = size.getHeight();
    const int32_t n = envelope ? envelope->getCount() : 0;
    if (snap)
        drawGrid(c);
    c->setFillColor(barColor);
    const int32_t base = baseRow();
    for (int32_t i = 0; i < n; ++i) {
        const double* v = envelope->getStep(i);
        if (!v)
            continue;
        const int32_t top = valueRow(*v);
        // Corners in order: bipolar bars below the middle grow downwards.
        c->fillRect(URect(stepStart(i), std::min(top, base), stepStart(i + 1), std::max(top, base)));
    }
    c->setLineWidth(1);
    c->setLineStyle(snap ? 0 : 1);
    c->setFrameColor(gridColor);
    // A unipolar base equals the height, one row below the view, so the line is pulled up to the
    // last row.
    const int32_t lineRow = std::min(base, h - 1);
    c->moveTo(UPoint(0, lineRow));
    c->lineTo(UPoint(w, lineRow));
    c->setLineStyle(0);
    // Both indices survive from earlier drags, so they are tested against the present step count
    // before use.
    if (ramp && anchorStep >= 0 && anchorStep < n && currentStep >= 0 && currentStep < n) {
        const int32_t bw = w / n;
        const int32_t rem = w - n * bw;
        auto centre = [&](int32_t i) { return i * bw + bw / 2 + std::min(i, rem); };
        c->setLineWidth(1);
        c->setFrameColor(colorWhite);
        c->moveTo(UPoint(centre(anchorStep), valueRow(*envelope->getStep(anchorStep))));
        c->lineTo(UPoint(centre(currentStep), valueRow(*envelope->getStep(currentStep))));
    }
}

void StepEnvelopeEditor::draw(CDrawContext* given)
{
    COffscreenContext* own = nullptr;
    COffscreenContext* target = offscreen;
    // A temporary context serves while the view is not attached, and when the caller passes our
    // own context, which could not be both source and destination of the copy.
    if (!target || given == target) {
        own = new COffscreenContext(this, size.getWidth(), size.getHeight(), colorBlack);
        target = own;
    }
    if (background)
        background->draw(target, URect(0, 0, size.getWidth(), size.getHeight()), backgroundOffset);
    else {
        target->setFillColor(colorBlack);
        target->fillRect(URect(0, 0, size.getWidth(), size.getHeight()));
    }
    setDirty(false);
    if (envelope && envelope->getCount() > 0) {
        drawInto(target);
        target->copyFrom(given, size);
    } else if (!offscreen) {
        // Without steps nothing but the background, and only when there is
        // no picture of our own to keep.
        target->copyFrom(given, size);
    }
    delete own;
}

void StepEnvelopeEditor::mouse(CDrawContext* context, const UPoint& where)
{
    if (!envelope || envelope->getCount() <= 0)
        return;
    const int32_t n = envelope->getCount();
    const double w = size.getWidth();
    const double h = size.getHeight();
    const double sw = w / n;
    // The first pass with the press's own button: a quick click sets its step.
    const int32_t buttons = context->getClickButtons();
    if (buttons & kButtonOption) {
        ramp = true;
        UPoint p = editorviews::toLocal(this, where);
        const int32_t s0 = clampTo(int32_t(std::trunc(p.x / sw)), 0, n - 1);
        const double va = 1 - p.y / h;
        anchorStep = s0;
        int32_t previousStep = -1;
        double previousValue = -1;
        int32_t held = buttons;
        while (held & kButtonPrimary) {
            p = editorviews::pointerIn(this, context);
            const int32_t s = clampTo(int32_t(std::trunc(p.x / sw)), 0, n - 1);
            const double v = clampTo(1 - p.y / h, 0.0, 1.0);
            // A pointer held still writes, redraws and reports nothing; the starting values of -1
            // let the first pass through.
            if (s != previousStep || v != previousValue) {
                const int32_t a = std::min(s, s0), b = std::max(s, s0);
                // With the pointer still on the anchor step there is no ramp, and s - s0 would be
                // a division by zero.
                if (b > a)
                    for (int32_t k = a; k <= b; ++k) {
                        // Works in both directions, as the signs cancel. From step 2 at 0.2 to
                        // step 6 at 1.0, step 4 gets 0.2 + 0.8 * 2 / 4 = 0.6.
                        const double value = va + (v - va) * double(k - s0) / double(s - s0);
                        writeStep(k, value);
                        if (held & kButtonShift)
                            writeStep(n - 1 - k, value);
                    }
                currentStep = s;
                editorviews::markDirty(this);
                editorviews::tell(this);
                previousStep = s;
                previousValue = v;
            }
            if (!editorviews::nextPass(this, context, held))
                break;
        }
        ramp = false;
        editorviews::markDirty(this);
        return;
    }
    int32_t held = buttons;
    while (held & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x >= 0 && p.x < size.getWidth()) {
            const double v = (held & kButtonCommand) ? 0.5 : clampTo(1 - p.y / h, 0.0, 1.0);
            const int32_t d = int32_t(std::trunc(p.x / sw));
            const double* stored = envelope->getStep(d);
            if (stored && *stored != v) {
                if (held & kButtonShift)
                    for (int32_t k = 0; k < n; ++k)
                        writeStep(k, v);
                else if (held & kButtonOption) {
                    // Reached when Option comes down after the press, since a press with Option
                    // took the ramp branch.
                    writeStep(d, v);
                    writeStep(n - 1 - d, v);
                } else
                    writeStep(d, v);
                editorviews::markDirty(this);
                editorviews::tell(this);
            }
        }
        if (!editorviews::nextPass(this, context, held))
            break;
    }
}
