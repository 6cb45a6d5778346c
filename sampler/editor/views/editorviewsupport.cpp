/*
 * Helpers for views that run their own mouse loops, watch page values and hold samples. Such a
 * loop alternates between reading the buttons and trackStep, which redraws and lets the event
 * layer move on; nextPass and waitWhileHeld are built on that step, and a false result tells the
 * loop to end. watchValue and unwatch form a pair around a dependent, and the references taken by
 * holdAudio are given back by a later call of it.
 */
#include "sampler/editor/views/editorviewsupport.h"

#include "framework/core/fcontroller.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/files/audiofile.h"

#include <algorithm>

namespace editorviews {

bool trackStep(CControl* control)
{
    control->runIdle();
    return gController ? gController->trackIdle() : true;
}

bool nextPass(CControl* control, CDrawContext* context, int32_t& buttons)
{
    // On false the buttons keep their old bits, so the caller has to look at the result before
    // using them.
    if (!trackStep(control))
        return false;
    buttons = context->getMouseButtons();
    return true;
}

void waitWhileHeld(CControl* control, CDrawContext* context, int32_t mask)
{
    while (context->getMouseButtons() & mask)
        if (!trackStep(control))
            break;
}

void wheelVisibleRange(int64_t& start, int64_t& end, int64_t total, float distance, bool opposite, bool fine)
{
    // With the range 1000 to 9000 of 10000 frames and a distance of 1, scrolling gives 3000 to
    // 10000, the end being capped; opposite gives 3000 to 7000, and opposite with fine 1200 to
    // 8800.
    int32_t startStep = int32_t(distance * 2000);
    int32_t endStep = opposite ? -startStep : startStep;
    if (fine) {
        startStep /= 10;
        endStep /= 10;
    }
    start += startStep;
    if (start < 0)
        start = 0;
    else if (start > total)
        start = total - 1;
    // The end is settled after the start, since its lower limit is one frame past the start's
    // final place.
    end = std::max(std::min<int64_t>(end + endStep, total), start + 1);
}

UPoint HandleDrag::follow(const UPoint& p, int32_t held, int32_t* cursor)
{
    UPoint next = p;
    int32_t shown = -1;
    const bool shift = held & kButtonShift;
    if (held & kButtonCommand) {
        shown = mouse::kCursorLeftRight;
        next.y = position.y;
        if (shift)
            next.x = anchor.x + (p.x - anchor.x) / 5;
    } else if (held & kButtonOption) {
        shown = mouse::kCursorUpDown;
        next.x = position.x;
        if (shift)
            next.y = anchor.y + (p.y - anchor.y) / 5;
    } else if (shift) {
        // Shift alone takes the anchor on the pass where it goes down. From an anchor at x 100, a
        // pointer at 150 puts the handle at 110.
        if (!shiftBefore)
            anchor = position;
        next.x = anchor.x + (p.x - anchor.x) / 5;
        next.y = anchor.y + (p.y - anchor.y) / 5;
        shown = mouse::kCursorMove;
    }
    shiftBefore = shift;
    if (cursor && shown >= 0)
        *cursor = shown;
    return next;
}

UValue* watchValue(IController* page, const char* name, CmObject* watcher)
{
    CmObject* found = page ? page->findValue(name) : nullptr;
    UValue* value = found && found->isKindOf("UValue") ? static_cast<UValue*>(found) : nullptr;
    if (value)
        value->addDependent(watcher);
    return value;
}

void unwatch(UValue*& value, CmObject* watcher)
{
    if (value)
        value->removeDependent(watcher);
    value = nullptr;
}

void openContextMenu(IController* page)
{
    CmObject* menu = page ? page->findValue("openContextMenu") : nullptr;
    if (menu && menu->isKindOf("UValue"))
        static_cast<UValue*>(menu)->setValueNotify(1);
}

void holdAudio(AudioFile*& audio, AudioFile*& reader, AudioFile* newAudio, AudioFile* newReader)
{
    // New references are taken before old ones are released: if the same object is passed again,
    // releasing it first could destroy it.
    if (newAudio)
        newAudio->incRef();
    if (newReader)
        newReader->incRef();
    if (audio)
        audio->release();
    if (reader)
        reader->release();
    audio = newAudio;
    reader = newReader;
}

void markDirty(CView* view)
{
    view->setDirty(true);
    if (!view->getFrameView())
        view->invalidate();
}

UPoint pointerIn(CView* view, CDrawContext* context)
{
    UPoint p;
    if (context)
        context->getMouseLocation(p);
    else
        view->getMouseLocation(nullptr, p);
    return toLocal(view, p);
}

void setFrameCursor(CView* view, int32_t kind)
{
    if (CFrame* frame = view->getFrameView())
        frame->setCursor(kind);
}

void refreshTooltip(CView* view)
{
    gToolTipCollection.notifyDisplays(view);
}

} // namespace editorviews
