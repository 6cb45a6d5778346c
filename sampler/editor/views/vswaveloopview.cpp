/*
 * Draws the visible stretch of a sample with its two loops, fade bands and markers, and lets the
 * mouse edit them. The page's named values are the shared state: update copies their changes into
 * plain members, draw works from those members, and the mouse methods send edits back to the
 * values. Drawing and zero-crossing snapping read the same sample buffers, which hold just the
 * visible frames and are refilled by draw when that range moves. The buffers are filled only
 * between attached and removed, and a cacheLength of 0 marks their contents as stale. A drag polls
 * the pointer in its own loop.
 */
#include "sampler/editor/views/vswaveloopview.h"

#include "framework/core/fcontroller.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/platformutils.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using editorviews::clampTo;
namespace mouse = editorviews::mouse;

namespace {

// The position in this table is the index into values, and update relies on its order: start, end
// and fade of the first loop, then the same three of the second. A name moved here has to move in
// the constants that index values too.
const char* const kLoopValueNames[VsWaveLoopView::kBoundCount] = {
    "waveVisibleLeft", "waveVisibleRight", "startOffset", "endOffset", "rangeStart", "startLoop1",
    "endLoop1",        "fadeLoop1",        "startLoop2",  "endLoop2",  "fadeLoop2",
};

// By index: 0 is the plain background and the fade cross, 1 the waveform and centre lines, 2 the
// edited loop, 3 the other loop, 4 and 5 the two halves of a fade band.
const CColor kLoopColors[6] = {
    { 0, 0, 0, 255 },        { 90, 197, 234, 220 },  { 38, 72, 124, 150 },
    { 37, 62, 77, 150 },     { 150, 167, 178, 150 }, { 90, 133, 160, 150 },
};
const CColor kLoopHandle { 38, 129, 165, 255 };
const CColor kLoopMarker { 153, 193, 255, 255 };
const CColor kLoopLabel { 0, 0, 0, 255 };
const CColor kLoopOutside { 110, 110, 110, 255 };
const CColor kLoopNotLoaded { 127, 127, 127, 255 };

} // namespace

VsWaveLoopView::VsWaveLoopView(const URect& rect, IController* controller, CBitmap* bitmap)
    : CControl(rect, nullptr, 0, bitmap)
    , trackRect(0, 0, 0, 0)
    , page(controller)
{
    setFlag(kSecondaryClicks, true);
    // Always a tip: the text is built on each request.
    setTooltip(" ");
    // A name for which no value comes back leaves a null slot, so each use of values has to test
    // for null.
    for (int32_t i = 0; i < kBoundCount; ++i)
        values[i] = editorviews::watchValue(page, kLoopValueNames[i], this);
    // Start from what the page holds now.
    for (UValue* v : values)
        if (v)
            update(v, kChanged);
}

// The view must stop watching before it goes, or a value that outlives it would still report
// changes to it.
VsWaveLoopView::~VsWaveLoopView()
{
    freeBuffers();
    editorviews::holdAudio(audio, reader, nullptr, nullptr);
    for (UValue*& v : values)
        editorviews::unwatch(v, this);
}

int64_t VsWaveLoopView::totalFrames() const { return audio ? audio->getFrames() : 0; }

bool VsWaveLoopView::hasAudio() const
{
    // A file that did not open counts as none.
    return audio && audio->getHandler() && audio->getFrames() > 0 && audio->getChannels() > 0;
}

void VsWaveLoopView::freeBuffers()
{
    for (auto& b : buffers)
        b = {};
}

// Fills one buffer per channel up to kMaxLanes and empties the rest. Off screen all of them end up
// empty, and the other methods take an empty first buffer as nothing to show. A buffer that
// already exists keeps its old samples, so the caller has to set cacheLength to 0 to force a new
// read.
void VsWaveLoopView::makeBuffers()
{
    const int32_t channels = hasAudio() ? std::min(audio->getChannels(), int32_t(kMaxLanes)) : 0;
    for (int32_t i = 0; i < kMaxLanes; ++i) {
        if (i < channels && onScreen) {
            if (buffers[i].empty())
                buffers[i].assign(size_t(kBufferFrames), 0.0f);
        } else {
            buffers[i] = {};
        }
    }
}

void VsWaveLoopView::setAudioFile(AudioFile* newAudio, AudioFile* newReader)
{
    // The reader is compared nowhere: a new reader passed with the same audio file is ignored.
    if (newAudio == audio)
        return;
    editorviews::holdAudio(audio, reader, newAudio, newReader);
    makeBuffers();
    cacheLength = 0;
    editorviews::markDirty(this);
}

void VsWaveLoopView::setChannel(int32_t index)
{
    // An index the file does not have becomes -1, which shows the channels as separate lanes. The
    // cache is dropped because with a single channel chosen, buffer 0 holds that channel instead
    // of the file's first.
    const int32_t channels = audio ? audio->getChannels() : 0;
    channel = index < 0 || index >= channels ? -1 : index;
    cacheLength = 0;
    editorviews::markDirty(this);
}

bool VsWaveLoopView::attached(CView* parent)
{
    const bool result = CControl::attached(parent);
    // Has to be set before setAudioFile below, as makeBuffers fills nothing while the view is off
    // screen.
    onScreen = true;
    // The buffers exist only while the view is shown.
    AudioFile* a = audio;
    // Setting the same file again would return early, so the file is taken out and put back. The
    // extra references keep both objects alive in between, when the view holds neither of them.
    AudioFile* r = reader;
    if (a)
        a->incRef();
    if (r)
        r->incRef();
    setAudioFile(nullptr, nullptr);
    setAudioFile(a, r);
    if (a)
        a->release();
    if (r)
        r->release();
    return result;
}

// Empties the buffers but keeps audio and reader, from which attached sets the view up again.
bool VsWaveLoopView::removed(CView* parent)
{
    onScreen = false;
    freeBuffers();
    cacheLength = 0;
    return CControl::removed(parent);
}

void VsWaveLoopView::update(CmObject* sender, int32_t message)
{
    int32_t i = 0;
    // A null sender matches no slot; without the test it would match the first empty one, and the
    // code below would call through null.
    while (i < kBoundCount && (!sender || values[i] != sender))
        ++i;
    if (i == kBoundCount)
        return;
    // Returns before getValue below, since a value that is going away must not be read.
    if (message == kDestroyed) {
        editorviews::unwatch(values[i], this);
        return;
    }
    const int32_t v = values[i]->getValue();
    const int32_t range = values[kRangeStart] ? values[kRangeStart]->getValue() : 0;
    switch (i) {
    case kVisibleLeft: visibleStart = v; break;
    case kVisibleRight: visibleEnd = v; break;
    case kStartOffset:
        startOffset = v;
        // The range value is a distance from the start offset, so the marker moves along with the
        // start: with a range of 500, a start moved from 1000 to 1200 takes the marker from 1500
        // to 1700.
        rangeMarker = startOffset + range;
        break;
    case kEndOffset: endOffset = v; break;
    case kRangeStart:
        // The snapped distance is written back so that value and marker agree: with startOffset
        // 1000 and v 500, a crossing found at 1504 stores 504. Without samples in the buffer, as
        // during construction, the frame comes back unchanged.
        rangeMarker = snapToZeroCrossing(startOffset + v, true);
        values[kRangeStart]->setValue(rangeMarker - startOffset);
        break;
    default: {
        // The remaining values lie in groups of three per loop. The end of the second loop gives k
        // = 4, so it lands in loops[1][1].
        const int32_t k = i - kStartLoop1;
        loops[k / 3][k % 3] = v;
        break;
    }
    }
    editorviews::markDirty(this);
}

// Loads the frames from first up to but not including end into the buffers and sets the scale that
// drawing and hit testing use. An empty or reversed range changes nothing. A range longer than
// kBufferFrames is cut, and visibleEnd is set to the shortened end, so that draw finds cache and
// range equal the next time.
void VsWaveLoopView::refreshSampleCache(int32_t first, int32_t end)
{
    if (!hasAudio() || buffers[0].empty()) {
        visibleStart = visibleEnd = 0;
        return;
    }
    first = std::max(first, 0);
    int64_t length = int64_t(end) - first;
    if (length <= 0)
        return;
    length = std::min<int64_t>(length, kBufferFrames);
    framesPerPixel = double(length) / double(std::max<int32_t>(1, size.getWidth()));
    visibleStart = first;
    visibleEnd = int32_t(first + length);
    AudioFile* source = reader ? reader : audio;
    const int32_t channels = audio->getChannels();
    if (channel >= channels)
        channel = -1;
    // A single chosen channel always goes into buffer 0, whatever its number in the file.
    const int32_t count = channel >= 0 ? 1 : std::min(channels, int32_t(kMaxLanes));
    for (int32_t i = 0; i < count; ++i) {
        if (buffers[i].empty())
            continue;
        float* b = buffers[i].data();
        const int32_t fileChannel = channel >= 0 ? channel : i;
        const int64_t d = int64_t(first) - cacheStart;
        // Reuse needs the same span and some overlap. With a span of 1000 and a move from 5000 to
        // 5200, d is 200: 800 samples shift to the front and 200 are read from frame 6000. A stale
        // cache has length 0 and can't match, so it is read in full. With d at 0 the buffer is
        // already right.
        if (length == cacheLength && std::llabs(d) < length) {
            // A scroll by less than the span reads only what came into view.
            if (d > 0) {
                std::memmove(b, b + d, size_t(length - d) * sizeof(float));
                source->seekFrame(int64_t(cacheStart) + length);
                source->readFloatChannel(d, b + (length - d), fileChannel);
            } else if (d < 0) {
                std::memmove(b - d, b, size_t(length + d) * sizeof(float));
                source->seekFrame(first);
                source->readFloatChannel(-d, b, fileChannel);
            }
        } else {
            source->seekFrame(first);
            source->readFloatChannel(length, b, fileChannel);
        }
    }
    // Set only after the loop, because each lane measures its shift from the old start and length.
    cacheLength = int32_t(length);
    cacheStart = visibleStart;
    cacheEnd = visibleEnd;
}

// Looks outward from frame in both directions for the nearest sample of the other sign, in buffer
// 0 only, so with several lanes the first channel decides. At equal distance the later frame wins.
// Without a crossing, or when frame is outside the cached range or on its first frame, it returns
// frame unchanged.
int32_t VsWaveLoopView::snapToZeroCrossing(int32_t frame, bool afterCrossing) const
{
    // Only what the buffer holds is searched.
    if (!snapToZero || buffers[0].empty() || cacheLength <= 0 || frame <= cacheStart || frame >= cacheEnd)
        return frame;
    const float* b = buffers[0].data();
    const int32_t n = frame - cacheStart;
    if (n >= cacheLength || b[n] == 0.0f)
        return frame;
    const bool positive = b[n] > 0.0f;
    // Zero counts as positive here, so a search from a negative sample may stop on a zero, while
    // one from a positive sample goes on to a truly negative one.
    auto other = [positive](float v) { return positive ? v < 0.0f : v >= 0.0f; };
    for (int32_t k = 0; n + k < cacheLength || n - k >= 0; ++k) {
        if (n + k < cacheLength && other(b[n + k]))
            return cacheStart + n + k;
        // Going back, the hit is the last sample before the crossing, and afterCrossing adds one
        // to get the first sample behind it. For samples -0.2, -0.1, 0.3, 0.4, 0.5 from frame 100
        // on, frame 103 finds the -0.1 at 101 and returns 102 with afterCrossing, 101 without.
        if (n - k >= 0 && other(b[n - k]))
            return cacheStart + n - k + (afterCrossing ? 1 : 0);
    }
    return frame;
}

int32_t VsWaveLoopView::pixelOf(int64_t frame) const
{
    return size.left + int32_t(double(frame - visibleStart) / framesPerPixel);
}

namespace {

// A marker's box: as wide as the layout gives it, or as its text in the
// label font (font 12) with a pixel either side where that font is wider.
int32_t markerLabelWidth(int32_t kind, int32_t given)
{
    // Measured once per kind and then kept for all views; -1 means not measured yet. The texts are
    // indexed by kind, so their order has to match the marker constants.
    static int32_t measured[3] = { -1, -1, -1 };
    const char* texts[3] = { "Start", "End", "Range" };
    if (kind < 0 || kind > 2)
        return given;
    if (measured[kind] < 0) {
        UFont font;
        if (UFontDesc* face = UFontTable::get().findFont("Helvetica"))
            font.setFont(face->getFontId(), "Helvetica");
        font.setSize(9);
        measured[kind] = font.getStringWidth(texts[kind]) + 2;
    }
    return std::max(given, measured[kind]);
}

} // namespace

// Works out a marker's label box and, given a context, also draws its line and box. Without a
// context it serves as the hit test, so what is drawn and what can be grabbed come from the same
// geometry. It returns false, leaving rect alone, when the frame is out of view.
bool VsWaveLoopView::markerLabelRect(int32_t frame, CRect& rect, CDrawContext* c, int32_t kind) const
{
    if (frame < visibleStart || frame >= visibleEnd)
        return false;
    // The end marker stands behind its frame, hence the extra 1: the end frame itself still
    // belongs to the sound.
    const int32_t x = int32_t(double(int64_t(frame) + (kind == kMarkerEnd ? 1 : 0) - visibleStart) / framesPerPixel);
    const int32_t L = size.left, R = size.right, top = size.top, bottom = size.bottom;
    CRect box;
    bool lineLeft = true;
    if (kind == kMarkerStart) {
        const int32_t w = markerLabelWidth(kind, 20);
        // The label goes to the right of the line unless it would reach the right edge, where it
        // flips to the left.
        lineLeft = L + x + w < R - 1;
        box = lineLeft ? CRect(L + x, top, L + x + w, top + 10) : CRect(L + x - w, top, L + x, top + 10);
    } else if (kind == kMarkerEnd) {
        const int32_t w = markerLabelWidth(kind, 20);
        // The end label prefers the left side, so that it points into the sample. With w at 20, x
        // = 100 puts it at 80 to 100, while x = 10 leaves no room and puts it at 10 to 30.
        lineLeft = !(x - w - 2 > 1);
        box = lineLeft ? CRect(L + x, top, L + x + w, top + 10) : CRect(L + x - w, top, L + x, top + 10);
    } else {
        const int32_t w = markerLabelWidth(kind, 25);
        lineLeft = L + x + w - 5 < R - 1;
        box = lineLeft ? CRect(L + x, bottom - 10, L + x + w, bottom) : CRect(L + x - w, bottom - 10, L + x, bottom);
    }
    rect = box;
    if (!c)
        return true;
    c->setFrameColor(kLoopMarker);
    if (kind == kMarkerRange)
        c->setLineStyle(1);
    int32_t lx = lineLeft ? box.left : box.right;
    if (lx >= R)
        lx = R - 1;
    c->drawLine(lx, top, lx, bottom);
    // Restored here because the range marker changes the style and the box outline below uses the
    // same context.
    c->setLineStyle(0);
    CRect drawn = box;
    drawn.right = std::min(drawn.right + 1, R - 1);
    c->setFillColor(kLoopMarker);
    c->fillRect(drawn);
    c->drawRect(drawn);
    return true;
}

// Draws the centre line of each lane and a dimmer pair where a sample value of 0.5 lies at the
// current vertical zoom.
void VsWaveLoopView::drawGrid(CDrawContext* c, int32_t lanes)
{
    const float laneHeight = float(size.getHeight()) / float(lanes);
    const float half = laneHeight * 0.5f;
    const CColor dim { uint8_t(kLoopColors[1].red * 0.6), uint8_t(kLoopColors[1].green * 0.6),
                       uint8_t(kLoopColors[1].blue * 0.6), 255 };
    c->setLineStyle(1);
    for (int32_t i = 0; i < lanes; ++i) {
        const int32_t y = size.top + int32_t(i * laneHeight + half + 0.5f);
        c->setFrameColor(kLoopColors[1]);
        c->drawLine(size.left, y, size.right, y);
        const int32_t h = int32_t(verticalZoom * 0.5f * half + 0.5f);
        if (half > float(h)) {
            c->setFrameColor(dim);
            c->drawLine(size.left, y - h, size.right, y - h);
            c->drawLine(size.left, y + h, size.right, y + h);
        }
    }
    c->setLineStyle(0);
}

// Draws one column per pixel. j runs through the buffer and f through the file in step with it, so
// that the colour can change at the start and end offsets and the trace can stop at the end of the
// file.
void VsWaveLoopView::drawLanes(CDrawContext* c, int32_t lanes)
{
    const int32_t width = size.getWidth();
    const float laneHeight = float(size.getHeight()) / float(lanes);
    const float half = laneHeight * 0.5f;
    const float amplitude = half * verticalZoom;
    const int32_t limit = int32_t(half);
    const int64_t total = totalFrames();
    // Keeps an enlarged waveform inside its own lane instead of running into the next.
    auto clip = [limit](int32_t v) { return clampTo(v, -limit, limit); };
    for (int32_t lane = 0; lane < lanes; ++lane) {
        if (buffers[lane].empty())
            continue;
        const float* b = buffers[lane].data();
        const int32_t centre = int32_t(size.top + lane * laneHeight + half + 0.5f);
        bool grey = visibleStart < startOffset || visibleStart > endOffset;
        // Set for each lane anew, since the lane before may have ended in the other colour;
        // further down the colour is set only when it changes.
        c->setFrameColor(grey ? kLoopOutside : kLoopColors[1]);
        UPoint previous(size.left, centre);
        int32_t j = 0;
        int64_t f = visibleStart;
        for (int32_t t = 0; t < width; ++t) {
            const int32_t next = std::min(int32_t((t + 1) * framesPerPixel), cacheLength);
            float hi, lo;
            // With less than one frame per pixel, some columns have no new sample and repeat the
            // current one. At 0.25 frames per pixel, column 0 has next = 0 and shows b[0] without
            // moving on; column 3 reaches next = 1 and consumes it.
            if (j >= next) {
                const float v = b[std::min(j, cacheLength - 1)];
                hi = lo = v;
            } else {
                hi = -1.0f;
                lo = 1.0f;
                while (j < next) {
                    hi = std::max(hi, b[j]);
                    lo = std::min(lo, b[j]);
                    ++j;
                    if (++f >= total)
                        break;
                }
            }
            UPoint a, top;
            // From two frames per pixel on, a column spans the lowest to the highest sample it
            // covers. Below that it is a bar from the centre to whichever extreme lies farther
            // out.
            if (framesPerPixel >= 2) {
                a = UPoint(size.left + t, centre - clip(int32_t(lo * amplitude + 0.5f)));
                top = UPoint(size.left + t, centre - clip(int32_t(hi * amplitude + 0.5f)));
            } else {
                const float v = -lo > hi ? lo : hi;
                a = UPoint(size.left + t, centre);
                top = UPoint(size.left + t, centre - clip(int32_t(v * amplitude + 0.5f)));
            }
            if (grey && startOffset <= f && f < endOffset) {
                grey = false;
                c->setFrameColor(kLoopColors[1]);
            } else if (!grey && f >= endOffset) {
                grey = true;
                c->setFrameColor(kLoopOutside);
            }
            c->drawLine(a.x, a.y, top.x, top.y);
            // Neighbouring columns may not touch at this scale, so their tops are joined to keep
            // the trace unbroken.
            if (framesPerPixel < 6)
                c->drawLine(previous.x, previous.y, top.x, top.y);
            previous = top;
            if (f >= total)
                break;
        }
    }
}

// Paints from back to front: background, the other loop, the edited loop with handles and fades,
// grid, waveform, markers. Changing the order would hide the waveform or the markers behind the
// loop areas.
void VsWaveLoopView::draw(CDrawContext* c)
{
    // Comes first, because everything below depends on framesPerPixel and on the visible range,
    // which the refresh may correct.
    if (visibleStart != cacheStart || visibleEnd != cacheEnd || cacheLength == 0)
        refreshSampleCache(visibleStart, visibleEnd);
    if (background)
        background->draw(c, size);
    else {
        c->setFillColor(kLoopColors[0]);
        c->fillRect(size);
        c->setFrameColor(kLoopColors[0]);
        c->drawRect(size);
    }
    if (!hasAudio() || buffers[0].empty() || cacheLength <= 0) {
        c->setFont(8);
        c->setFontColor(kLoopNotLoaded);
        c->drawString("Sample not Loaded !", size, 0, 0);
        setDirty(false);
        return;
    }
    const double ppf = 1.0 / framesPerPixel;
    const int32_t L = size.left, R = size.right, top = size.top, bottom = size.bottom;
    // Turns the frames a to b, both included, into left and right pixel edges. The 1 added to b
    // takes in the width of the last frame, and both edges are held within the view.
    auto spanOf = [&](int64_t a, int64_t b) {
        const int32_t x0 = clampTo(L + int32_t((a - visibleStart) * ppf), L, R);
        const int32_t x1 = clampTo(L + int32_t((b - visibleStart + 1) * ppf), L, R);
        return std::make_pair(x0, x1);
    };
    const int32_t* edited = loops[editedLoop == 0 ? 0 : 1];
    const int32_t* other = loops[editedLoop == 0 ? 1 : 0];
    if (other[1] > visibleStart && other[0] < visibleEnd) {
        const auto span = spanOf(other[0], other[1]);
        c->setFillColor(kLoopColors[3]);
        c->fillRect(URect(span.first, top, span.second, bottom));
    }
    const int32_t s = edited[0], e = edited[1], fade = edited[2];
    if (e > visibleStart && s < visibleEnd) {
        const auto span = spanOf(s, e);
        c->setFillColor(kLoopColors[2]);
        c->fillRect(URect(span.first, top, span.second, bottom));
        // The handles cover the first and last quarter of the loop in the lower half, the areas
        // that classify treats as start and end. For a loop from 1000 to 5000 they run from 1000
        // to 2000 and from 4000 to 5000.
        const int32_t q = (e - s) / 4;
        const int32_t middle = top + size.getHeight() / 2;
        c->setFillColor(kLoopHandle);
        const int32_t startHandle = std::min(L + int32_t((int64_t(s) + q - visibleStart) * ppf), R);
        if (startHandle > span.first)
            c->fillRect(URect(span.first, middle, startHandle, bottom));
        const int32_t endHandle = std::max(L + int32_t((int64_t(e) - q - visibleStart + 1) * ppf), L);
        if (span.second > endHandle)
            c->fillRect(URect(endHandle, middle, span.second, bottom));
        if (fade > 0) {
            const int32_t h = int32_t(fade * 0.5 * ppf);
            // Paints a fade band around pixel x, half the fade's length to either side, in two
            // colours that swap between loop start and loop end. The diagonal cross is drawn only
            // if neither half was cut at the view's edge, since its lines are not clipped here.
            auto side = [&](int32_t x, const CColor& before, const CColor& after) {
                bool clipped = false;
                const int32_t spans[2][2] = { { x - h, x }, { x, x + h } };
                for (int32_t k = 0; k < 2; ++k) {
                    const int32_t a = std::max(spans[k][0], L);
                    const int32_t b = std::min(spans[k][1], R);
                    clipped = clipped || a != spans[k][0] || b != spans[k][1];
                    if (a < b) {
                        c->setFillColor(k == 0 ? before : after);
                        c->fillRect(URect(a, top, b, bottom));
                    }
                }
                if (!clipped) {
                    c->setFrameColor(kLoopColors[0]);
                    c->drawLine(x - h, top, x + h, bottom);
                    c->drawLine(x - h, bottom, x + h, top);
                }
            };
            if (s - visibleStart > -(fade / 2))
                side(L + int32_t((int64_t(s) - visibleStart) * ppf), kLoopColors[4], kLoopColors[5]);
            side(L + int32_t((int64_t(e) - visibleStart + 1) * ppf), kLoopColors[5], kLoopColors[4]);
        }
    }
    const int32_t lanes = channel < 0 ? std::min(audio->getChannels(), int32_t(kMaxLanes)) : 1;
    drawGrid(c, lanes);
    drawLanes(c, lanes);
    const struct
    {
        int32_t frame;
        int32_t kind;
        const char* text;
    } markers[3] = { { rangeMarker, kMarkerRange, "Range" },
                     { startOffset, kMarkerStart, "Start" },
                     { endOffset, kMarkerEnd, "End" } };
    // The range marker comes first, so the start and end labels are painted over it where they
    // meet.
    for (const auto& m : markers) {
        CRect box;
        if (m.kind == kMarkerRange && m.frame < 0)
            continue;
        if (markerLabelRect(m.frame, box, c, m.kind)) {
            c->setFont(12);
            c->setFontColor(kLoopLabel);
            c->drawString(m.text, box, 0, 0);
        }
    }
    setDirty(false);
}

// Names the part of the edited loop at frame f. In a loop from 1000 to 5000 the quarters end at
// 2000 and 4000, so 4500 is the end in the lower half and the loop body in the upper. A click
// never answers kZoneOutside: 6000 in the lower half is outside for the cursor but the end for a
// plain press.
VsWaveLoopView::Zone VsWaveLoopView::classify(int32_t f, bool lowerHalf, bool forClick, int32_t buttons) const
{
    const int32_t* loop = loops[editedLoop == 0 ? 0 : 1];
    const int32_t s = loop[0], e = loop[1];
    // An empty loop has no parts; answering the start lets a press open a new loop, which mouse
    // then drags to either side.
    if (s == e)
        return kZoneStart;
    const int32_t q1 = s + (e - s) / 4;
    const int32_t q3 = s + 3 * (e - s) / 4;
    if (forClick) {
        const bool plain = !(buttons & (kButtonSecondary | kButtonControl));
        if (f > q3)
            return lowerHalf && plain ? kZoneEnd : kZoneLoop;
        if (f < q1 && lowerHalf && plain)
            return kZoneStart;
        return kZoneLoop;
    }
    if (q3 < f && f <= e)
        return lowerHalf ? kZoneEnd : kZoneLoop;
    if (f < s)
        return kZoneOutside;
    if (f < q1 && lowerHalf)
        return kZoneStart;
    return f <= e ? kZoneLoop : kZoneOutside;
}

UValue* VsWaveLoopView::loopValue(int32_t which) const
{
    // which is 0 for start, 1 for end and 2 for fade, so these three have to stay next to each
    // other for both loops.
    return values[(editedLoop == 0 ? kStartLoop1 : kStartLoop2) + which];
}

// Skips a missing value and one that already holds v, so no needless notification goes out. The
// loops array is not touched here; it changes when update hears of the new value.
void VsWaveLoopView::sendValue(int32_t which, int32_t v)
{
    UValue* value = loopValue(which);
    if (value && value->getValue() != v)
        value->setValueNotify(v);
}

bool VsWaveLoopView::onMouseMove(const FTypes::Point& p)
{
    if (!hasAudio() || !hasBuffers())
        return false;
    const UPoint where(p.x, p.y);
    const UPoint local = editorviews::toLocal(this, where);
    // The order is that of the marker constants, as the index is passed on as the kind. The boxes
    // are in the coordinates of size, so they are compared with where and not with local.
    const int32_t frames[3] = { startOffset, endOffset, rangeMarker };
    for (int32_t kind = 0; kind < 3; ++kind) {
        CRect box;
        if (markerLabelRect(frames[kind], box, nullptr, kind) && where.x >= box.left && where.x < box.right
            && where.y >= box.top && where.y < box.bottom) {
            editorviews::setFrameCursor(this, mouse::kCursorLeftRight);
            return true;
        }
    }
    // The cursor foretells what mouse would do with a press here, so a change to the zones or
    // modifiers there has to be repeated in this method.
    const int32_t f = std::max(0, visibleStart + int32_t(local.x * framesPerPixel));
    const bool lower = local.y > size.getHeight() / 2;
    const Zone zone = classify(f, lower, false, 0);
    const int32_t snapped = zone == kZoneStart ? snapToZeroCrossing(f, true) : f;
    const int32_t mods = gController ? gController->getKeyModifiers() : 0;
    const int32_t* loop = loops[editedLoop == 0 ? 0 : 1];
    const int32_t s = loop[0], e = loop[1];
    auto zoneCursor = [zone] {
        return zone == kZoneLoop      ? mouse::kCursorMove
               : zone == kZoneOutside ? mouse::kCursorArrow
                                      : mouse::kCursorLeftRight;
    };
    int32_t cursor;
    if (s == e)
        cursor = mouse::kCursorArrow;
    else if (mods & (UKeyCode::kOption | UKeyCode::kCommand))
        cursor = snapped == s + (e - s) / 2 ? zoneCursor() : mouse::kCursorLeftRight;
    else if (mods & UKeyCode::kShift)
        cursor = mouse::kCursorMove;
    else
        cursor = zoneCursor();
    editorviews::setFrameCursor(this, cursor);
    return true;
}

bool VsWaveLoopView::onMouseLeave(const FTypes::Point&)
{
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
    return true;
}

// Handles a press and the whole drag after it, returning only when the buttons are up or trackStep
// ends it. Markers come before loops, as their labels lie on top of them.
void VsWaveLoopView::mouse(CDrawContext* context, const UPoint& where)
{
    if (!hasAudio() || !hasBuffers() || !context || cacheLength <= 0)
        return;
    const int32_t buttons = context->getClickButtons();
    const int32_t frames[3] = { startOffset, endOffset, rangeMarker };
    for (int32_t kind = 0; kind < 3; ++kind) {
        CRect box;
        if (markerLabelRect(frames[kind], box, nullptr, kind) && where.x >= box.left && where.x < box.right
            && where.y >= box.top && where.y < box.bottom) {
            dragMarker(context, kind);
            return;
        }
    }
    const UPoint local = editorviews::toLocal(this, where);
    const int32_t f = std::max(0, visibleStart + int32_t(local.x * framesPerPixel));
    const int32_t* loop = loops[editedLoop == 0 ? 0 : 1];
    const int32_t s = loop[0], e = loop[1], fade = loop[2];
    const bool lower = local.y > size.getHeight() / 2;
    Zone zone = classify(f, lower, true, buttons);
    const int32_t S = snapToZeroCrossing(f, zone == kZoneStart);
    // For a secondary press on a loop that isn't empty, classify always answers the loop body, so
    // both cases lead to the menu.
    if (buttons & kButtonSecondary) {
        if (s == e || zone == kZoneLoop) {
            editorviews::openContextMenu(page);
            return;
        }
    }
    const int32_t middle = s + (e - s) / 2;
    // Takes the edge on the pointer's side of the middle, wherever the press was: in a loop from
    // 1000 to 5000, a press at 2500 picks the start and one at 3500 the end.
    if (buttons & (kButtonCommand | kButtonOption)) {
        if (S > middle)
            zone = kZoneEnd;
        else if (S < middle)
            zone = kZoneStart;
    } else if (buttons & (kButtonMiddle | kButtonShift)) {
        zone = kZoneLoop;
    }
    if (buttons == kButtonPrimary && s != e) {
        // Tests the snapped frame, so a press slightly outside that snaps onto an edge counts as
        // inside.
        const bool inside = S >= s && S <= e;
        if (!inside && !(zone == kZoneLoop && local.y >= size.getHeight() / 2))
            return;
    }
    // The loop is widened by half the fade and one frame at each side: 1000 to 5000 with a fade of
    // 200 holds frames 899 to 5101. A press beyond that without modifiers starts a new, empty loop
    // at S.
    const bool holds = s <= e && s - fade / 2 - 1 <= S && S <= e + fade / 2 + 1;
    if (!holds && !(buttons & (kButtonShift | kButtonCommand | kButtonOption))) {
        sendValue(0, S);
        sendValue(1, S);
    } else if (!(buttons & (kButtonCommand | kButtonOption))) {
        // The grabbed edge jumps to the pointer at once. With command or option it stays put until
        // the pointer moves.
        if (zone == kZoneStart)
            sendValue(0, S);
        else if (zone == kZoneEnd)
            sendValue(1, S);
    }
    editorviews::setFrameCursor(this, zone == kZoneLoop ? mouse::kCursorMove : mouse::kCursorLeftRight);
    editorviews::markDirty(this);
    editorviews::trackStep(this);

    trackRect = CRect(-1, -1, size.getWidth() + 1, size.getHeight() + 1);
    UValue* startValue = loopValue(0);
    UValue* endValue = loopValue(1);
    // Read again after the sends above, as the drag has to start from what the values hold now and
    // not from s and e.
    int32_t curStart = startValue ? startValue->getValue() : s;
    int32_t curEnd = endValue ? endValue->getValue() : e;
    const int32_t pressStart = curStart, pressEnd = curEnd;
    UPoint last = local;
    int32_t held;
    while ((held = context->getMouseButtons()) & (kButtonPrimary | kButtonMiddle | kButtonSecondary)) {
        UPoint p;
        context->getMouseLocation(p);
        // Turns p into view coordinates and may scroll, so it has to run before p is compared with
        // last and before g is taken from visibleStart.
        autoScroll(p);
        if (p.x != last.x || p.y != last.y) {
            last = p;
            const int32_t g = visibleStart + int32_t(p.x * framesPerPixel);
            int32_t newStart = curStart, newEnd = curEnd;
            if (held & (kButtonOption | kButtonSecondary)) {
                // The distance of the pointer outside the loop becomes the fade, and the edges
                // stay. For 1000 to 5000, a pointer at 5300 gives 300, and one inside gives 0. A
                // distance as long as the loop, or above 32767, leaves the fade as it was.
                if (curEnd - curStart > 4) {
                    const int32_t d = g > curEnd ? g - curEnd : (g < curStart ? curStart - g : 0);
                    if (d < curEnd - curStart && d <= 32767)
                        sendValue(2, std::max(d, 0));
                }
            } else if (zone == kZoneLoop) {
                // Measured from the press and not from the last step, so the shifts caused by
                // snapping don't add up. Each edge snaps for itself, so the length can vary a
                // little during the move.
                newStart = pressStart + (g - S);
                newEnd = pressEnd + (g - S);
                if (held != (kButtonPrimary | kButtonShift | kButtonCommand)) {
                    newEnd = snapToZeroCrossing(newEnd, false);
                    newStart = snapToZeroCrossing(newStart, true);
                }
            } else {
                const bool free = (held & kButtonShift) && (held & kButtonCommand);
                const int32_t v = free ? g : snapToZeroCrossing(g, zone == kZoneStart);
                if (zone == kZoneStart) {
                    // An edge dragged past the other swaps roles with it. After a press that made
                    // an empty loop at 3000, a pointer at 3500 switches to the end and gives 3000
                    // to 3500; a pointer at 2500 moves the start instead.
                    if (v <= curEnd)
                        newStart = v;
                    else {
                        zone = kZoneEnd;
                        newEnd = v;
                    }
                } else {
                    if (v >= curStart)
                        newEnd = v;
                    else {
                        zone = kZoneStart;
                        newStart = v;
                    }
                }
            }
            newStart = std::max(newStart, 0);
            if (newStart != curStart && startValue) {
                startValue->setValueNotify(newStart);
                curStart = startValue->getValue();
            }
            // The start is sent and read back first, so the end is held against the start the
            // value really took and the loop can't turn around.
            newEnd = std::max({ newEnd, 0, curStart });
            if (newEnd != curEnd && endValue) {
                endValue->setValueNotify(newEnd);
                curEnd = endValue->getValue();
            }
            editorviews::markDirty(this);
        }
        if (!editorviews::trackStep(this))
            break;
    }
    editorviews::setFrameCursor(this, mouse::kCursorArrow);
}

// Drags one marker while the primary button is held. The limits keep the start below the end and
// the range marker between the two.
void VsWaveLoopView::dragMarker(CDrawContext* context, int32_t kind)
{
    const int32_t marker = kind == kMarkerStart ? startOffset : kind == kMarkerEnd ? endOffset : rangeMarker;
    const int32_t markerX = int32_t((marker - visibleStart) / framesPerPixel);
    UPoint p;
    context->getMouseLocation(p);
    // Keeps the distance between pointer and marker, so the marker doesn't jump to the pointer.
    // With the marker at pixel 100 and a press at 106, grab is 5 and x0 is 101; a pointer at 126
    // gives x = 121.
    const int32_t grab = (p.x - size.left - 1) - markerX;
    trackRect = CRect(-1, -1, size.getWidth() + 1, size.getHeight() + 1);
    autoScroll(p);
    const int32_t x0 = p.x - grab;
    int32_t last = marker;
    UValue* startValue = values[kStartOffset];
    UValue* endValue = values[kEndOffset];
    UValue* rangeValue = values[kRangeStart];
    while (context->getMouseButtons() & kButtonPrimary) {
        context->getMouseLocation(p);
        autoScroll(p);
        const int32_t x = p.x - grab;
        // A press without movement leaves the marker alone, even if it doesn't lie on a zero
        // crossing.
        if (x != x0) {
            const int32_t g = visibleStart + int32_t(x * framesPerPixel + 0.5);
            int32_t v = snapToZeroCrossing(g, kind != kMarkerEnd);
            // A marker can't leave the visible range in one step; to go farther, it follows as
            // autoScroll moves that range.
            if (v < 0)
                v = 0;
            else if (v < visibleStart)
                v = visibleStart;
            else if (v >= visibleEnd)
                v = visibleEnd - 1;
            if (kind == kMarkerStart && v >= endOffset)
                v = endOffset - 1;
            else if (kind == kMarkerEnd && v <= startOffset)
                v = startOffset + 1;
            else if (kind == kMarkerRange)
                v = clampTo(v, startOffset, endOffset);
            if (v != last) {
                last = v;
                if (kind == kMarkerStart) {
                    startOffset = v;
                    if (startValue)
                        startValue->setValueNotify(v);
                } else if (kind == kMarkerEnd) {
                    endOffset = v;
                    if (endValue)
                        endValue->setValueNotify(v);
                } else {
                    rangeMarker = v;
                    if (rangeValue) {
                        // The value holds the distance from the start offset, and it is read back
                        // because update may snap it once more.
                        rangeValue->setValueNotify(v - startOffset);
                        rangeMarker = startOffset + rangeValue->getValue();
                    }
                }
                editorviews::markDirty(this);
            }
        }
        if (!editorviews::trackStep(this))
            break;
    }
}

// Converts p to view coordinates and scrolls while the pointer is beyond the left or right edge.
// trackRect remembers how far out the pointer was: holding still or moving farther out scrolls on,
// while moving back pauses for that step. Callers reset trackRect before a drag.
void VsWaveLoopView::autoScroll(UPoint& p)
{
    p.x -= size.left;
    p.y -= size.top;
    // Taken before anything is sent, because the first notification may already change visibleEnd
    // and the span must stay the same.
    const int32_t span = visibleEnd - visibleStart;
    const int64_t total = totalFrames();
    auto send = [&](int64_t start) {
        if (values[kVisibleRight])
            values[kVisibleRight]->setValueNotify(int32_t(start + span));
        if (values[kVisibleLeft])
            values[kVisibleLeft]->setValueNotify(int32_t(start));
    };
    if (p.x <= trackRect.left && visibleStart != 0) {
        trackRect.left = p.x;
        // The speed grows with the distance from the edge: at 10 frames per pixel, a pointer 5
        // pixels outside moves the view by 50 frames, and by at least 1 when zoomed in far.
        const int32_t step = std::max(1, int32_t(-p.x * framesPerPixel));
        send(std::max(visibleStart - step, 0));
    } else {
        trackRect.left = p.x < 0 ? p.x : -1;
    }
    const int32_t width = size.getWidth();
    if (p.x >= trackRect.right) {
        trackRect.right = p.x;
        const int32_t step = std::max(1, int32_t((p.x - width) * framesPerPixel));
        int64_t start = int64_t(visibleStart) + step;
        // Stops at the end of the file: with 10000 frames and a span of 1000, a start of 9050
        // becomes 9000. A span longer than the file would give a negative start, which is raised
        // to 0.
        if (start + span > total)
            start = total - span;
        send(std::max<int64_t>(start, 0));
    } else {
        trackRect.right = std::max(p.x, width + 1);
    }
}

bool VsWaveLoopView::onWheel(CDrawContext* context, const UPoint&, float distance)
{
    if (!hasAudio() || !hasBuffers())
        return false;
    const int64_t total = totalFrames();
    const int32_t buttons = context ? context->getMouseButtons() : 0;
    // Worked on as copies, so both new limits are settled before the first notification can change
    // visibleStart or visibleEnd.
    int64_t start = int64_t(visibleStart);
    int64_t end = int64_t(visibleEnd);
    editorviews::wheelVisibleRange(start, end, total, distance, (buttons & (kButtonCommand | kButtonSecondary)) != 0,
        (buttons & kButtonShift) != 0);
    editorviews::markDirty(this);
    if (values[kVisibleLeft])
        values[kVisibleLeft]->setValueNotify(int32_t(start));
    if (values[kVisibleRight])
        values[kVisibleRight]->setValueNotify(int32_t(end));
    return true;
}

// Builds the tip from length, size, channels, rate and bit depth; 88200 frames at 44100 Hz begin
// with "2.00s". A rate of 0 shows 0.00s instead of dividing by it.
std::string VsWaveLoopView::tipText() const
{
    if (!hasAudio())
        return "No Sample";
    const int64_t frames = audio->getFrames();
    const float rate = audio->getSampleRate();
    char size[64];
    formatByteSize(size, sizeof size, double(frames) * double(audio->getFrameSize()));
    char text[256];
    int32_t n = std::snprintf(text, sizeof text, "%.2fs - %s\n", rate > 0 ? double(frames) / rate : 0.0, size);
    const int32_t channels = audio->getChannels();
    if (channels == 1)
        n += std::snprintf(text + n, sizeof text - size_t(n), "Mono");
    else if (channels == 2)
        n += std::snprintf(text + n, sizeof text - size_t(n), "Stereo");
    else
        n += std::snprintf(text + n, sizeof text - size_t(n), "%d Cha", int(channels));
    std::snprintf(text + n, sizeof text - size_t(n), " - %d Hz - %d bits", int(rate), int(audio->getBitsPerSample()));
    return text;
}

void VsWaveLoopView::getTooltip(FTypes::String& out, const FTypes::Point&)
{
    // Kept in a member, so the characters outlast this call.
    tip = tipText();
    out = tip.c_str();
}

void VsWaveLoopView::setWaveState(const WavePageState& state)
{
    setEditedLoop(state.editedLoop);
    const int32_t channels = audio ? audio->getChannels() : 0;
    // Brought to the same form as channel before comparing: on a stereo file a wanted channel of 5
    // counts as -1. Calling setChannel without a change would drop the cache and read the samples
    // again.
    const int32_t wanted = state.channel < 0 || state.channel >= channels ? -1 : state.channel;
    if (wanted != channel)
        setChannel(wanted);
    snapToZero = state.snapToZero;
    verticalZoom = state.verticalZoom;
    editorviews::markDirty(this);
}
