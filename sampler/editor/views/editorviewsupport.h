#pragma once
#include "sampler/pluginui/cview.h"

#include <cstdint>

class AudioFile;
class IController;
class UValue;

// Helpers the editor's custom views share.
namespace editorviews {

// The frame cursors the views set.
namespace mouse {
enum : int32_t {
    kCursorArrow = 0,
    kCursorLeftRight = 5,
    kCursorUpDown = 6,
    kCursorCorner = 7,
    kCursorMove = 9,
};
} // namespace mouse

// One pass of a view's own mouse loop: the frame redraws what changed and the
// event layer takes its tracking step. False when the application quits.
bool trackStep(CControl* control);
// The end of a pass that reads its buttons once a pass: the step, then the
// buttons and modifiers held now. False when the application quits.
bool nextPass(CControl* control, CDrawContext* context, int32_t& buttons);
// Idle steps while any button or modifier of the mask is held.
void waitWhileHeld(CControl* control, CDrawContext* context, int32_t mask);
// Marks the view for the frame's next idle pass; outside a widget frame the
// toolkit is asked to redraw it.
void markDirty(CView* view);
// A point of the view's parent made relative to the view's top-left corner.
inline UPoint toLocal(const CView* view, const UPoint& p)
{
    return UPoint(p.x - view->getSize().left, p.y - view->getSize().top);
}
// A handle dragged with modifiers: Command keeps it on its row, Option in its
// column, Shift moves it a fifth of the pointer's way from where the handle
// stood when Shift went down.
struct HandleDrag
{
    explicit HandleDrag(const UPoint& start)
        : position(start)
        , anchor(start)
    {
    }
    // Where the pointer p takes the handle with the held bits; a given cursor
    // becomes the kind that shows the constraint, left alone without one.
    UPoint follow(const UPoint& p, int32_t held, int32_t* cursor = nullptr);

    // Where the handle stands: the caller sets it once a move is applied.
    UPoint position;
    UPoint anchor;
    bool shiftBefore = false;
};
// The page's value of that name with the watcher as its dependent, or null.
UValue* watchValue(IController* page, const char* name, CmObject* watcher);
// Ends watching the value and forgets it.
void unwatch(UValue*& value, CmObject* watcher);
// Asks the page for its context menu.
void openContextMenu(IController* page);
// A view's sample and its reader: the new ones get a reference each, the old
// ones are released.
void holdAudio(AudioFile*& audio, AudioFile*& reader, AudioFile* newAudio, AudioFile* newReader);
// The pointer in the view's own coordinates.
UPoint pointerIn(CView* view, CDrawContext* context);
// A cursor over the view's frame (0 the arrow); nothing outside a frame.
void setFrameCursor(CView* view, int32_t kind);
// Lets tooltip displays show the view's text again.
void refreshTooltip(CView* view);
inline void tell(CControl* control)
{
    if (control->getListener())
        control->getListener()->valueChanged(control);
}
template <typename T> T clampTo(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
// One wheel step over a waveform's visible range [start, end) of total
// frames: both edges move by 2000 frames a unit (a tenth when fine), the end
// against the start when opposite (zooming); the range stays at least one
// frame wide and inside the sample.
void wheelVisibleRange(int64_t& start, int64_t& end, int64_t total, float distance, bool opposite, bool fine);

} // namespace editorviews
