/*
 * Draws a whole sample as a small strip of peaks, with a box over the part that is currently
 * visible, and lets the pointer move, resize, redraw or zoom that box. The range lives in
 * visibleLeft and visibleRight, in frames; framesPerColumn, set by computePeaks, converts between
 * frames and pixels for drawing and hit testing alike. A drag or wheel turn changes the two
 * members first, then sends them to the page through two bound values, and changes of those values
 * come back through update. Zone, loops and the widest allowed span arrive separately through
 * setWaveState.
 */
#include "sampler/editor/views/vswaveoverview.h"

#include "framework/core/fcontroller.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/files/audiofile.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <algorithm>
#include <utility>

using editorviews::clampTo;
namespace mouse = editorviews::mouse;

namespace {

constexpr int32_t kStripHandleWidth = 6;

const CColor kStripLoop1 { 0, 0, 90, 255 };
const CColor kStripLoop2 { 0, 90, 0, 255 };
const CColor kStripOutside { 80, 80, 80, 255 };
const CColor kStripDark { 17, 17, 17, 255 };
const CColor kStripWave { 120, 215, 250, 255 };
const CColor kStripMarker { 255, 0, 0, 255 };

} // namespace

VsWaveOverview::VsWaveOverview(const URect& rect, IController* controller, CBitmap* bitmap)
    : CControl(rect, nullptr, 0, bitmap)
    , page(controller)
{
    // The secondary button asks the page for its context menu.
    setFlag(kSecondaryClicks, true);
    setDirty(true);
    // Either value may be null, so every sender tests its pointer before use.
    leftValue = editorviews::watchValue(page, "waveVisibleLeft", this);
    rightValue = editorviews::watchValue(page, "waveVisibleRight", this);
    computePeaks();
}

VsWaveOverview::~VsWaveOverview()
{
    // Passing null for both gives up the audio and the reader held since setAudioFile.
    editorviews::holdAudio(audio, reader, nullptr, nullptr);
    editorviews::unwatch(leftValue, this);
    editorviews::unwatch(rightValue, this);
}

void VsWaveOverview::update(CmObject* sender, int32_t message)
{
    // The null test matters when a value is unbound: a null sender would then equal the null
    // member and be dereferenced below.
    if (!sender || (sender != leftValue && sender != rightValue))
        return;
    UValue*& slot = sender == leftValue ? leftValue : rightValue;
    // A value that is going away is only unbound, not read; the last known range stays in the
    // member.
    if (message == kDestroyed) {
        editorviews::unwatch(slot, this);
        return;
    }
    (sender == leftValue ? visibleLeft : visibleRight) = slot->getValue();
    editorviews::markDirty(this);
}

// The reader is taken over only together with a different audio; a call with the same audio just
// requests a redraw. Without audio the range and zone drop to zero, so draw and mouse find no box
// to work with.
void VsWaveOverview::setAudioFile(AudioFile* newAudio, AudioFile* newReader)
{
    if (newAudio != audio) {
        editorviews::holdAudio(audio, reader, newAudio, newReader);
        peaksValid = false;
        computePeaks();
    }
    if (!audio) {
        visibleLeft = visibleRight = 0;
        zoneStart = zoneEnd = 0;
    }
    editorviews::markDirty(this);
}

int64_t VsWaveOverview::frameCount() const { return audio ? audio->getFrames() : 0; }

// Fills the two halves of the peaks array, upward peaks first and downward peaks from kPeakHalf
// on, and sets the scale used by columnX and partAt. On any failure peaksValid stays false and
// columnCount zero, and draw tries again the next time it runs.
bool VsWaveOverview::computePeaks()
{
    peaksValid = false;
    columnCount = 0;
    const int64_t frames = frameCount();
    const int32_t channels = audio ? audio->getChannels() : 0;
    const int32_t width = size.getWidth();
    if (frames < 1 || channels < 1 || width < 1)
        return false;
    // Each half stores the channels one after another, count bytes apiece, so count times channels
    // must fit into kPeakHalf. With 2 channels and 400 columns, the second channel starts at index
    // 400 of each half. There are also never more columns than frames.
    int64_t count = std::min<int64_t>({ width, kPeakHalf, kPeakHalf / channels });
    count = std::min(count, frames);
    if (count < 1)
        return false;
    framesPerColumn = double(frames) / double(std::min<int32_t>(width, kPeakHalf));
    // The reader is asked first; the audio itself serves when there is no reader or it fails.
    bool ok = reader && reader->getPeaks(peaks + kPeakHalf, peaks, int32_t(count), -1);
    if (!ok)
        ok = audio->getPeaks(peaks + kPeakHalf, peaks, int32_t(count), -1);
    if (ok) {
        columnCount = int32_t(count);
        peaksValid = true;
    }
    return peaksValid;
}

// Turns a frame into an x in the same coordinates as size. At 100 frames per column, frame 12050
// lies 120 pixels right of size.left.
int32_t VsWaveOverview::columnX(int64_t frame) const
{
    return size.left + int32_t(double(frame) / framesPerColumn);
}

// Takes x relative to the view's left edge, unlike columnX, which includes size.left. At 100
// frames per column a range of 1000 to 5000 gives a box from 10 to 50: 10 to 15 is the left
// handle, 44 to 49 the right one, and 16 to 43 the inside. In a narrow box the left handle wins,
// since it is tested first.
VsWaveOverview::Part VsWaveOverview::partAt(int32_t x) const
{
    const int32_t boxLeft = int32_t(visibleLeft / framesPerColumn);
    // At least two pixels remain to grab, however short the range is.
    const int32_t boxRight = std::max(int32_t(visibleRight / framesPerColumn), boxLeft + 2);
    if (x < boxLeft || x >= boxRight)
        return kOutside;
    if (x < boxLeft + kStripHandleWidth)
        return kLeftHandle;
    if (x >= boxRight - kStripHandleWidth)
        return kRightHandle;
    return kInside;
}

// Paints in layers, each over the one before: loop bands, shading outside the zone, peaks, box
// frame, zone markers.
void VsWaveOverview::draw(CDrawContext* c)
{
    if (background)
        background->draw(c, size);
    else {
        c->setFillColor(backgroundColor);
        c->fillRect(size);
    }
    // Cleared before the early return, so a strip without peaks also counts as drawn.
    setDirty(false);
    if (!peaksValid && !computePeaks())
        return;
    const int32_t top = size.top;
    const int32_t bottom = size.bottom;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t start = loopSpans[i];
        // loopSpans holds both starts, then both ends, hence the offset of 2. A loop with a zero
        // at either end gets no band.
        const int32_t end = loopSpans[i + 2];
        if (start != 0 && end != 0) {
            c->setFillColor(i == 0 ? kStripLoop1 : kStripLoop2);
            c->fillRect(URect(columnX(start), top, columnX(end), bottom));
        }
    }
    // Both stay 0 for an empty range; no column then counts as inside and no frame is drawn.
    int32_t boxLeft = 0, boxRight = 0;
    if (visibleLeft < visibleRight) {
        boxLeft = columnX(visibleLeft);
        boxRight = std::min(columnX(visibleRight), size.right);
        c->setFillColor(kStripOutside);
        const int32_t before = std::min(columnX(zoneStart) + 1, size.right);
        if (before > size.left)
            c->fillRect(URect(size.left, top, before, bottom));
        const int32_t after = std::max(columnX(zoneEnd), size.left);
        if (after < size.right)
            c->fillRect(URect(after, top, size.right, bottom));
    }
    const int32_t channels = std::max<int32_t>(1, audio ? audio->getChannels() : 1);
    const int32_t height = size.getHeight();
    // Each channel gets its own lane with the zero line in the middle: 60 pixels and 2 channels
    // give half 15 and lane 30, so centres at 15 and 45 below the top.
    const int32_t half = height / (2 * channels);
    const int32_t lane = height / channels;
    for (int32_t j = 0; j < channels; ++j) {
        const int32_t centre = top + half + j * lane;
        c->setFrameColor(kStripDark);
        c->drawLine(size.left, centre, size.right, centre);
        const uint8_t* up = peaks + size_t(j) * size_t(columnCount);
        const uint8_t* down = peaks + kPeakHalf + size_t(j) * size_t(columnCount);
        // Starts false to match the dark colour just set for the centre line; the colour is then
        // switched only where a column crosses a box edge.
        bool inside = false;
        for (int32_t k = 0; k < columnCount; ++k) {
            const int32_t x = size.left + k;
            const bool nowInside = x >= boxLeft && x < boxRight;
            if (nowInside != inside) {
                inside = nowInside;
                c->setFrameColor(inside ? kStripWave : kStripDark);
            }
            // Scales a byte to half a lane: with half at 15, a peak of 255 reaches 15 pixels and
            // 128 reaches 7. The downward peaks are stored as positive sizes and negated here.
            const int32_t a = clampTo(up[k] * half / 255, -half, half);
            const int32_t b = clampTo(-down[k] * half / 255, -half, half);
            c->drawLine(x, centre - a, x, centre - b);
        }
    }
    if (boxLeft < boxRight) {
        URect box(boxLeft, top, boxRight, bottom);
        c->setFrameColor(boxOuter);
        c->drawRect(box);
        box = URect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
        c->setFrameColor(boxInner);
        c->drawRect(box);
    }
    c->setFrameColor(kStripMarker);
    c->drawLine(columnX(zoneStart), top, columnX(zoneStart), bottom);
    c->drawLine(columnX(zoneEnd), top, columnX(zoneEnd), bottom);
}

bool VsWaveOverview::onMouseMove(const FTypes::Point& p)
{
    if (!audio)
        return false;
    // The point still includes the view's offset, which partAt does not expect.
    const Part part = partAt(p.x - size.left);
    editorviews::setFrameCursor(this, part == kOutside ? mouse::kCursorArrow
                                      : part == kInside ? mouse::kCursorMove
                                                        : mouse::kCursorLeftRight);
    return true;
}

bool VsWaveOverview::onMouseLeave(const FTypes::Point&)
{
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
    return true;
}

// Sends only what changed, the right end before the left, so the right value is already current
// when the page reacts to the left one. If the right end goes from 5000 to 6000 and the left stays
// at 1000, the left value is not set but still notifies.
void VsWaveOverview::sendRange(int32_t left, int32_t right, int32_t oldLeft, int32_t oldRight)
{
    // The page follows the left value: a changed right end alone still
    // tells it through the left one.
    if (right != oldRight && rightValue) {
        rightValue->setValueNotify(right);
        if (leftValue) {
            if (left != oldLeft)
                leftValue->setValueNotify(left);
            else
                leftValue->notifyTarget();
        }
    } else if (left != oldLeft && leftValue) {
        leftValue->setValueNotify(left);
    }
}

// Picks the gesture from the part under the pointer. The drag methods loop until the primary
// button is released or trackStep ends them, so the cursor is reset only after the whole gesture.
// Shift bypasses handles and box and leads to dragNewRange.
void VsWaveOverview::mouse(CDrawContext* context, const UPoint& where)
{
    if (!audio || !peaksValid || visibleLeft >= visibleRight || !context)
        return;
    const int32_t buttons = context->getClickButtons();
    if (buttons & (kButtonSecondary | kButtonControl)) {
        editorviews::openContextMenu(page);
        return;
    }
    const UPoint p = editorviews::toLocal(this, where);
    const Part part = partAt(p.x);
    if ((part == kLeftHandle || part == kRightHandle) && !(buttons & kButtonShift))
        dragHandle(context, part);
    else if (part == kInside && !(buttons & kButtonShift))
        dragBox(context, p, buttons);
    else
        dragNewRange(context, p, buttons);
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
}

// Moves one end and stops it one frame short of the other, so the ends cannot cross. With a range
// of 1000 to 5000, pulling the left handle to frame 6000 leaves it at 4999.
void VsWaveOverview::dragHandle(CDrawContext* context, Part handle)
{
    editorviews::setFrameCursor(this, mouse::kCursorLeftRight);
    const int64_t frames = frameCount();
    UPoint last = editorviews::pointerIn(this, context);
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != last.x || p.y != last.y) {
            last = p;
            const int32_t x = clampTo(p.x, 0, size.getWidth());
            const int32_t f = int32_t(x * framesPerColumn);
            // Kept from before the move, because sendRange decides by comparison which values to
            // send.
            const int32_t oldLeft = visibleLeft, oldRight = visibleRight;
            if (handle == kRightHandle)
                visibleRight = f <= visibleLeft ? visibleLeft + 1 : int32_t(std::min<int64_t>(f, frames));
            else
                visibleLeft = f < 0 ? 0 : (f >= visibleRight ? visibleRight - 1 : f);
            if (visibleLeft != oldLeft || visibleRight != oldRight) {
                editorviews::markDirty(this);
                sendRange(visibleLeft, visibleRight, oldLeft, oldRight);
            }
        }
        if (!editorviews::trackStep(this))
            break;
    }
}

// Moves the box sideways at constant span, and zooms it while the pointer moves vertically above
// or below the strip.
void VsWaveOverview::dragBox(CDrawContext* context, const UPoint& start, int32_t)
{
    editorviews::setFrameCursor(this, mouse::kCursorMove);
    const int64_t frames = frameCount();
    const int32_t width = size.getWidth();
    const int32_t height = size.getHeight();
    int32_t grab = start.x - int32_t(visibleLeft / framesPerColumn);
    UPoint last = start;
    int32_t buttons;
    while ((buttons = context->getMouseButtons()) & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != last.x || p.y != last.y) {
            const int32_t oldLeft = visibleLeft, oldRight = visibleRight;
            // When the pointer gets closer to the left edge than the grab distance, the distance
            // shrinks with it, so the box follows at once on the way back. With grab at 20 and the
            // pointer at 12, grab becomes 12 and the box sits at 0; moving to 30 then puts it at
            // 18.
            grab = std::max(0, std::min(grab, p.x));
            const int32_t pixel = clampTo(p.x - grab, 0, std::max(0, width - 1));
            const int32_t span = visibleRight - visibleLeft;
            int64_t left = int64_t(pixel * framesPerColumn);
            // The box stops at the last frame instead of getting shorter.
            if (left + span >= frames)
                left = frames - span;
            left = std::max<int64_t>(left, 0);
            visibleLeft = int32_t(left);
            visibleRight = int32_t(left + span);
            if ((p.y < 0 || p.y > height) && p.y != last.y) {
                // Step is added to the left end and taken from the right, so moving down narrows
                // the range and moving up widens it. At 100 frames per column, 10000 to 20000
                // becomes 10800 to 19200 or 9200 to 20800; Shift halves the step.
                int32_t step = int32_t((p.y < last.y ? -8.0 : 8.0) * framesPerColumn);
                if (buttons & kButtonShift)
                    step /= 2;
                // Reduces a step that would use up the range: a span of 1000 brings 800 down to
                // 499. If 100 is still too much, the test below skips the zoom.
                while (visibleLeft + step >= visibleRight - step && step > 100)
                    --step;
                if (visibleLeft + step < visibleRight - step) {
                    const int64_t wanted = int64_t(visibleRight) - visibleLeft - 2 * int64_t(step);
                    // A maximumSpan of 0 means no limit. With a span of 9000, a step of -800 and a
                    // limit of 10000, the step becomes -500 and the span lands on the limit.
                    if (maximumSpan > 0 && maximumSpan < wanted)
                        step = (span - maximumSpan) / 2;
                    visibleLeft = std::max(visibleLeft + step, 0);
                    visibleRight = int32_t(std::min<int64_t>(int64_t(visibleRight) - step, frames));
                    // The left edge has moved under a resting pointer, so the grab distance is
                    // corrected by the same number of columns; otherwise the next move would shift
                    // the box.
                    grab -= int32_t(step / framesPerColumn);
                }
            }
            last = p;
            if (visibleLeft != oldLeft || visibleRight != oldRight) {
                editorviews::markDirty(this);
                sendRange(visibleLeft, visibleRight, oldLeft, oldRight);
            }
        }
        if (!editorviews::trackStep(this))
            break;
    }
}

// Starts a new range at the click, or with Shift and the primary button alone moves the nearer end
// of the present one. For 1000 to 5000 at 100 frames per column the middle is column 30, so a
// click at 20 moves the left end.
void VsWaveOverview::dragNewRange(CDrawContext* context, const UPoint& start, int32_t buttons)
{
    editorviews::setFrameCursor(this, mouse::kCursorLeftRight);
    const int64_t frames = frameCount();
    const int32_t width = size.getWidth();
    bool followRight = true;
    if (buttons == (kButtonPrimary | kButtonShift)) {
        followRight = !((visibleLeft + visibleRight) / (2 * framesPerColumn) > start.x);
    } else {
        // Only the box moves until the pointer does.
        visibleLeft = std::max(0, int32_t((start.x - 2) * framesPerColumn));
        visibleRight = std::max(visibleLeft + 1, int32_t(start.x * framesPerColumn));
        editorviews::markDirty(this);
    }
    int32_t lastX = start.x;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        if (p.x != lastX) {
            lastX = p.x;
            const int32_t f = int32_t(std::min<int64_t>(int64_t(clampTo(p.x, 0, width) * framesPerColumn), frames));
            (followRight ? visibleRight : visibleLeft) = f;
            // When the dragged end passes the other, the two swap and the drag changes sides, so
            // the pointer keeps its end. From 4800 to 5000, dragging the right end to 4000 gives
            // 4000 to 4800 with the left end following.
            if (visibleLeft > visibleRight) {
                std::swap(visibleLeft, visibleRight);
                followRight = !followRight;
            }
            if (visibleLeft == visibleRight)
                visibleRight = visibleLeft + 1;
            editorviews::markDirty(this);
            // Compares with the bound values rather than the members: the starting box was set
            // without being sent, so an end that has not moved since may still be unknown to the
            // page.
            sendRange(visibleLeft, visibleRight, leftValue ? leftValue->getValue() : visibleLeft,
                      rightValue ? rightValue->getValue() : visibleRight);
        }
        if (!editorviews::trackStep(this))
            break;
    }
}

// Works on 64-bit copies of the range and writes them back. Both values are sent without
// comparison, the right one first as in sendRange.
bool VsWaveOverview::onWheel(CDrawContext* context, const UPoint&, float distance)
{
    if (!audio)
        return false;
    const int64_t frames = frameCount();
    const int32_t buttons = context ? context->getMouseButtons() : 0;
    int64_t left = int64_t(visibleLeft);
    int64_t right = int64_t(visibleRight);
    const bool opposite = (buttons & (kButtonCommand | kButtonSecondary)) != 0;
    editorviews::wheelVisibleRange(left, right, frames, distance, opposite, (buttons & kButtonShift) != 0);
    visibleLeft = int32_t(left);
    visibleRight = int32_t(right);
    editorviews::markDirty(this);
    if (rightValue)
        rightValue->setValueNotify(visibleRight);
    if (leftValue)
        leftValue->setValueNotify(visibleLeft);
    return true;
}

// Takes zone, loops and the zoom limit used by dragBox. The visible range is not taken from the
// state here; it comes through the two bound values.
void VsWaveOverview::setWaveState(const WavePageState& state)
{
    setZone(state.zoneStart, state.zoneEnd);
    setLoops(state.loopStart[0], state.loopEnd[0], state.loopStart[1], state.loopEnd[1]);
    maximumSpan = state.maximumSpan;
    editorviews::markDirty(this);
}
