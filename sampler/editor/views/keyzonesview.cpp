/*
 * Shows the focus program's zones on a plane with keys across and velocities upwards, and turns
 * mouse, wheel, keyboard and drop input into selections, range edits, scrolling and imports.
 * setNavigation derives the visible window (lowestKey, highestKey, bottomVelocity) and the
 * velocity scale, on which the coordinate conversions, the drawing and the hit test rest. mouse()
 * picks a gesture from the hit test and runs it as a loop until the button is released; a pass
 * reads the pointer, lets autoScroll shift the window and then applies the change. Edits copy the
 * program to the undo clipboard before the first change of a gesture and ask for a redraw
 * afterwards.
 */
#include "sampler/editor/views/keyzonesview.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/editor/views/keyzonesdragfeedback.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mouse = editorviews::mouse;

namespace {

constexpr int32_t kStripHeight = 512;

// The part of a zone that a drag holds. Velocity grows upwards, so the low right corner stands for
// the high key and the low velocity, the top left one for the low key and the high velocity. The
// two edge kinds leave open which end is meant; resizeZone settles that from the press point.
enum ZoneGesture : int32_t { kGestureMove, kGestureKeyEdge, kGestureVelocityEdge, kGestureLowRight, kGestureTopLeft };

// Command-Option-click on a zone splits the zones at its key; with Shift, at its velocity.
constexpr int32_t kSplitClick = kButtonPrimary | kButtonCommand | kButtonOption;

// One octave of key lanes, light for white keys and dark for black ones.
CBitmap* drawKeyStrip(int32_t band)
{
    // The three bands are octaves of 70, 140 and 280 pixels, matching the scales at which
    // pickStrip chooses each strip.
    const double scale = band == 0 ? 0.25 : band == 1 ? 0.5 : 1.0;
    const int32_t w = int32_t(280 * scale);
    COffscreenContext c(nullptr, w, kStripHeight, CColor { 48, 56, 64, 255 });
    for (int32_t lane = 0; lane < 12; ++lane) {
        const bool black = KeyPitch::isBlackKey(lane);
        c.setFillColor(black ? CColor { 30, 36, 42, 255 } : CColor { 48, 56, 64, 255 });
        c.fillRect(URect(int32_t(KeyPitch::laneEdge(lane) * scale), 0, int32_t(KeyPitch::laneEdge(lane + 1) * scale),
                         kStripHeight));
    }
    c.setFrameColor(CColor { 24, 28, 32, 255 });
    // The lines need a pass of their own after the fills: each lane's fill starts at the same x as
    // its line, so lines drawn first would be painted over.
    for (int32_t lane = 0; lane < 12; ++lane) {
        const int32_t x = int32_t(KeyPitch::laneEdge(lane) * scale);
        c.moveTo(UPoint(x, 0));
        c.lineTo(UPoint(x, kStripHeight));
    }
    return new CBitmap(c.getBitmap());
}

int32_t stripWidth(CBitmap* b)
{
    // A width of 0 stands for no strip or a strip without a picture. attached() takes it as the
    // sign to draw its own, and draw() uses it to keep its tiling loop from running.
    return b && b->getBitmap() ? b->getBitmap()->getWidth() : 0;
}

// Joins r into a listed rectangle it continues, drops it when one holds it.
bool joinRect(std::vector<CRect>& list, size_t skip, const CRect& r)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == skip)
            continue;
        CRect& o = list[i];
        if (r.left >= o.left && r.right <= o.right && r.top >= o.top && r.bottom <= o.bottom)
            return true;
        // Two rectangles are joined when their union is again a rectangle, which needs equal edges
        // on one axis and contact on the other. Rows 0..20 and 20..50 over the same columns become
        // 0..50; with different columns both stay in the list.
        if (r.left == o.left && r.right == o.right && r.top <= o.bottom && r.bottom >= o.top) {
            o.top = std::min(o.top, r.top);
            o.bottom = std::max(o.bottom, r.bottom);
            return true;
        }
        if (r.top == o.top && r.bottom == o.bottom && r.left <= o.right && r.right >= o.left) {
            o.left = std::min(o.left, r.left);
            o.right = std::max(o.right, r.right);
            return true;
        }
    }
    return false;
}

void addZoneRect(std::vector<CRect>& list, const CRect& r)
{
    // The largest size_t matches no index, so the new rectangle is tested against the whole list.
    if (!joinRect(list, size_t(-1), r))
        list.push_back(r);
}

void mergeZoneRects(std::vector<CRect>& list)
{
    // A join can make two listed rectangles neighbours that were apart before. With columns 0..10
    // and 20..30 listed, 10..20 joins the first, and the resulting 0..20 is joined to 20..30 only
    // here. Each round that finds a join removes one entry, so the loop ends.
    size_t before;
    do {
        before = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            // A copy, because the list is changed while the rectangle is compared; the entry is
            // erased once another one has taken in its area.
            const CRect r = list[i];
            if (joinRect(list, i, r)) {
                list.erase(list.begin() + std::ptrdiff_t(i));
                break;
            }
        }
    } while (list.size() != before);
}

void outline(CDrawContext* c, const CRect& r, const CColor& color)
{
    c->setFrameColor(color);
    c->drawRect(r);
}

} // namespace

KeyZonesView::KeyZonesView(const URect& size, VstSampler* s, int32_t flags)
    : CEditor(size, 0, s, nullptr)
    , displayFlags(flags)
    , scrollEdges(size)
{
    // Gives the view a usable window before anyone navigates it. The vertical offset 1.0 puts
    // velocity 0 at the foot, and the horizontal 0.25 asks for key 32, as offsets count in 128ths.
    setNavigation(NavigationState { 0.25, 1.0, 0.5, 1.0 });
    highestKey = std::min(127, xToLane(size.getWidth()));
    setFlag(kSecondaryClicks, true);
}

std::vector<std::string> KeyZonesView::verticalNameRows(const char* name, int32_t maxRows)
{
    std::vector<std::string> rows;
    for (size_t i = 0; name[i] && int32_t(rows.size()) < maxRows;) {
        size_t k = 1;
        // A UTF-8 lead byte takes up to three continuation bytes with it, so a character is never
        // cut in two. The terminating zero is no continuation byte, which stops the scan at the
        // end of the name. "A_é" gives the three rows "A", a blank and "é".
        if ((uint8_t(name[i]) & 0xC0) == 0xC0)
            while (k < 4 && (uint8_t(name[i + k]) & 0xC0) == 0x80)
                ++k;
        std::string one(name + i, k);
        if (k == 1 && std::strchr("_-()", one[0]))
            one = " ";
        rows.push_back(one);
        i += k;
    }
    return rows;
}

KeyZonesView::~KeyZonesView()
{
    // Covers a view destroyed while it still holds strips; removed() sets the pointers to null, so
    // nothing is released twice.
    for (CBitmap*& b : strips)
        if (b) {
            b->decRef();
            b = nullptr;
        }
}

VstSamplerPatch* KeyZonesView::focusProgram() const
{
    return sampler ? sampler->getFocusPatch() : nullptr;
}

bool KeyZonesView::attached(CView* parent)
{
    // Strips still held are kept, so attaching again without a removal in between does not load
    // them twice.
    for (int32_t i = 0; i < 3; ++i) {
        if (strips[i])
            continue;
        strips[i] = CBitmap::newFromResource(136 + i);
        // Our own strip stands in for a missing picture.
        if (strips[i] && stripWidth(strips[i]) <= 0) {
            strips[i]->decRef();
            strips[i] = nullptr;
        }
        if (!strips[i])
            strips[i] = drawKeyStrip(i);
    }
    // setNavigation has already run in the constructor, but the strips were null then, so the
    // choice has to be made again here.
    pickStrip();
    return CEditor::attached(parent);
}

bool KeyZonesView::removed(CView* parent)
{
    for (CBitmap*& b : strips)
        if (b) {
            b->decRef();
            b = nullptr;
        }
    // strip only borrows from the strips array. Left set, it would point at a released bitmap;
    // null makes draw() return early.
    strip = nullptr;
    // Our snapshot goes with the view.
    VstSamplerClipboard* board = undoClipboard();
    // The flag limits this to a clipboard that this view has put a copy into.
    if (undoSnapshotHeld && board)
        board->copyProgram(nullptr);
    undoSnapshotHeld = false;
    return CEditor::removed(parent);
}

bool KeyZonesView::setFrame(const FTypes::Rect& r, bool redraw)
{
    // Compared before the base call, which takes over the new frame; afterwards old and new size
    // could no longer be told apart.
    const bool resized = r.right - r.left != size.getWidth() || r.bottom - r.top != size.getHeight();
    const bool done = CEditor::setFrame(r, redraw);
    if (resized) {
        // The visible keys, the reach of the velocities and the compact scale depend on the size,
        // so the same state is applied again to derive them anew.
        NavigationState state;
        getNavigation(state);
        setNavigation(state);
    }
    return done;
}

void KeyZonesView::pickStrip()
{
    strip = strips[scale <= 0.25 ? 0 : scale <= 0.5 ? 1 : 2];
}

void KeyZonesView::setEditor(BriselEditor* e)
{
    editor = e;
    // A null editor leaves the clipboard pointer as it was, and undoClipboard goes on preferring
    // it to the sampler's own.
    if (e)
        clipboard = e->getClipboard();
}

void KeyZonesView::setPatternFill(bool on)
{
    patternFill = on;
    editorviews::markDirty(this);
}

void KeyZonesView::setNavigation(const NavigationState& state)
{
    // Kept from before the base call, which may change lowestKey, so that the test at the end can
    // tell whether the window moved.
    const int32_t oldHighest = highestKey, oldLowest = lowestKey, oldBottom = bottomVelocity;
    KeyPitch::setNavigation(state, size.getWidth(), !(displayFlags & kCompact));
    yOffset = state.yOffset;
    yZoom = state.yZoom;
    highestKey = std::min(127, xToLane(size.getWidth()));
    pickStrip();
    const double height = size.getHeight();
    // The compact view fits all 128 velocities into its height at yZoom 1. The full view goes from
    // 25 pixels a velocity at yZoom 0 down to 2.95 at yZoom 1.
    pixelsPerVelocity = (displayFlags & kCompact) ? height * 0.0078125 * yZoom : (1.0 - 0.882 * yZoom) * 25.0;
    // A view without height or a large yZoom can bring the scale to 0 or below, and the next line
    // divides by it.
    if (pixelsPerVelocity <= 0.0)
        pixelsPerVelocity = 0.0078125;
    velocitiesPerPixel = 1.0 / pixelsPerVelocity;
    // The highest bottom velocity that still fills the view: 256 pixels at 2.95 a velocity show 86
    // whole velocities, so the bottom may rise to 128 - 86 = 42.
    const int32_t reach = std::max(0, 128 - int32_t(std::trunc(height * velocitiesPerPixel)));
    // Offsets 0.1 to 1.0 run from velocity 127 down to 0, so a smaller offset shows higher
    // velocities. autoScroll holds the inverse of this formula; the two have to change together.
    const int32_t byOffset = 127 - int32_t(std::trunc((yOffset - 0.1) / 0.9 * 127.0 + 0.5));
    bottomVelocity = std::max(0, std::min(reach, byOffset));
    // autoScroll may call this several times in search of a step that moves the view; it sets
    // scrolling and asks for one redraw at its end.
    if (!scrolling && (highestKey != oldHighest || lowestKey != oldLowest || bottomVelocity != oldBottom))
        editorviews::markDirty(this);
}

void KeyZonesView::getNavigation(NavigationState& state) const
{
    state = NavigationState { offset, yOffset, zoom, yZoom };
}

double KeyZonesView::velocityToY(int32_t velocity) const
{
    // The lower edge of a velocity's row, in view coordinates; its upper edge is the lower edge of
    // the next velocity. With 256 pixels, 2.95 a velocity and bottom 0, velocity 20 lies at 256 -
    // 59 = 197.
    return size.getHeight() - (velocity - bottomVelocity) * pixelsPerVelocity;
}

int32_t KeyZonesView::yToVelocity(double y) const
{
    // The inverse of velocityToY, cut to a whole velocity: y = 196 in that example gives 60 / 2.95
    // = 20.3, so 20. The result is not limited, and points outside the velocities give values
    // below 0 or above 127, which callers have to clamp.
    return int32_t(std::trunc((size.getHeight() - y) * velocitiesPerPixel + bottomVelocity));
}

void KeyZonesView::zoneRect(const VstSample* zone, CRect& out) const
{
    // Ranges include both ends, hence the + 1 on the high key and velocity; without it a zone of
    // one key would have no width. Right and bottom name the last pixel inside the zone, while
    // rangeRect gives the first one outside.
    out = CRect(int32_t(laneToX(zone->keyLow)), int32_t(velocityToY(zone->velocityHigh + 1)),
                int32_t(laneToX(zone->keyHigh + 1)) - 1, int32_t(velocityToY(zone->velocityLow)) - 1);
}

void KeyZonesView::rangeRect(const VstKeyRange& range, CRect& out) const
{
    out = CRect(int32_t(laneToX(range.keyLow)), int32_t(velocityToY(range.velocityHigh + 1)),
                int32_t(laneToX(range.keyHigh + 1)), int32_t(velocityToY(range.velocityLow)));
}

void KeyZonesView::draw(CDrawContext* context)
{
    // Before the view is attached there is no strip, and nothing is drawn.
    if (!strip) {
        setDirty(false);
        return;
    }
    const int32_t left = size.left, top = size.top;
    const int32_t width = size.getWidth(), height = size.getHeight();
    if (displayFlags & kCompact) {
        context->setFillColor(CColor { 0, 0, 0, 255 });
        context->fillRect(size);
    } else {
        const int32_t W = stripWidth(strip);
        int32_t x = 0;
        // The first tile starts inside the strip, at the lowest visible key's place in its octave;
        // later tiles start at 0. With a strip of 140 pixels, a start of 50 and a width of 300,
        // the pieces are 90, 140 and 70.
        int32_t s = lowestKey % 12 ? int32_t(KeyPitch::keyEdge(lowestKey % 12) * scale) : 0;
        while (W > 0 && x < width) {
            const int32_t piece = std::min(W - s, width - x);
            strip->draw(context, URect(left + x, top, left + x + piece, top + height), UPoint(s, 0));
            x += piece;
            s = 0;
        }
    }
    drawGrid(context);
    context->setLineStyle(0);
    context->setFont(11);
    std::vector<CRect> covered;
    if (VstSamplerPatch* program = focusProgram()) {
        // Depth 0 means the focus program's own zones. The recursive passes count it up around
        // their children, and drawZone picks the frame colours by it.
        patchDepth = 0;
        std::vector<CRect> loaded, muted, unloaded;
        collectZoneRects(program, loaded, muted, unloaded);
        // Loaded zones are filled last, so they show where they overlap muted or unloaded ones.
        fillRects(context, muted, 1);
        fillRects(context, unloaded, 2);
        fillRects(context, loaded, 0);
        // Taken after the fills because those merge the lists in place. The rectangles are still
        // in view coordinates, as fillRects offsets copies.
        for (const std::vector<CRect>* list : { &loaded, &muted, &unloaded })
            covered.insert(covered.end(), list->begin(), list->end());
        overlapsDrawn = 0;
        drawOverlaps(context, program);
        // The overlaps have filed their ranges in the same list with a last field of 1, which is
        // also how a selected zone is filed. Left there, an overlap as large as a selected zone
        // would keep that zone from being drawn. The clear after the frames leaves the list empty
        // for the next drawing.
        facets.clear();
        drawZoneFrames(context, program);
        facets.clear();
    }
    // Last, so that the zones do not cover the numbers.
    if (!(displayFlags & kCompact))
        drawVelocityNumbers(context, covered);
    setDirty(false);
}

namespace {

CColor velocityShade(int32_t v)
{
    if (v > 96)
        return CColor { 115, 195, 231, 255 };
    if (v > 64)
        return CColor { 95, 175, 211, 255 };
    if (v > 32)
        return CColor { 75, 155, 191, 255 };
    return CColor { 55, 135, 171, 255 };
}

} // namespace

void KeyZonesView::drawGrid(CDrawContext* context)
{
    const int32_t left = size.left, top = size.top;
    const int32_t width = size.getWidth(), height = size.getHeight();
    context->setLineStyle((displayFlags & kCompact) ? 1 : 0);
    auto line = [&](double y, const CColor& color) {
        context->setFrameColor(color);
        context->moveTo(UPoint(left, top + int32_t(y)));
        context->lineTo(UPoint(left + width - 1, top + int32_t(y)));
    };
    // Below 6 pixels a velocity, lines stand 8 velocities apart, counted from the bottom of the
    // window and not from 0: with bottom velocity 42 they lie at 42, 50, 58 and so on.
    if (pixelsPerVelocity < 6.0) {
        double y = height - 1;
        for (int32_t v = bottomVelocity - 1; y >= 0 && v <= 127; v += 8, y -= 8 * pixelsPerVelocity)
            line(y, velocityShade(v));
    } else {
        double y = height - 1 - pixelsPerVelocity;
        // From 6 pixels on each velocity gets a line at its lower edge. The multiples of 8 are
        // tinted by velocity, the others are grey, and 127 is the last.
        for (int32_t v = bottomVelocity; y > 0; ++v, y -= pixelsPerVelocity) {
            const int32_t n = v + 1;
            line(y, n % 8 == 0 ? velocityShade(v) : CColor { 110, 110, 110, 255 });
            if (n >= 127)
                break;
        }
    }
}

void KeyZonesView::drawVelocityNumbers(CDrawContext* context, const std::vector<CRect>& covered)
{
    const int32_t left = size.left, top = size.top;
    const int32_t width = size.getWidth(), height = size.getHeight();
    struct Mark
    {
        int32_t y;
        int32_t n;
        CColor tick;
        bool number;
    };
    std::vector<Mark> marks;
    // The same start, step and limit of 6 pixels as in drawGrid, so that the ticks lie on the grid
    // lines. Changing one without the other would pull them apart.
    if (pixelsPerVelocity < 6.0) {
        double y = height - 1;
        // 128 is let in for its tick at the top edge of velocity 127, but gets no number.
        for (int32_t n = bottomVelocity; n <= 128 && y >= 0; n += 8, y -= 8 * pixelsPerVelocity)
            marks.push_back({ int32_t(y), n, CColor { 0, 0, 0, 255 }, n <= 127 });
    } else {
        double y = height - 1 - pixelsPerVelocity;
        for (int32_t n = bottomVelocity + 1; y > 0 && n <= 127; ++n, y -= pixelsPerVelocity)
            marks.push_back({ int32_t(y), n, n % 8 == 0 ? CColor { 255, 0, 0, 255 } : CColor { 0, 0, 0, 255 },
                              pixelsPerVelocity >= 25.0 || n % 8 == 0 });
    }
    auto box = [&](int32_t y) { return URect(width - 21, y - 13, width - 1, y + 7); };
    // A number over a zone stands on a plate of the dark lane: the zones'
    // fills (blue, grey, light blue) are too light under light text.
    context->setFillColor(CColor { 30, 36, 42, 255 });
    // The plates get a pass of their own before the ticks and numbers. At 10 pixels a velocity a
    // plate of 20 rows covers its neighbours' ticks too, and the second pass draws these over it
    // again.
    for (const Mark& m : marks) {
        if (!m.number)
            continue;
        const URect b = box(m.y);
        for (const CRect& z : covered)
            if (z.left < b.right && b.left < z.right && z.top < b.bottom && b.top < z.bottom) {
                context->fillRect(URect(left + b.left, top + b.top, left + b.right, top + b.bottom));
                break;
            }
    }
    context->setFontColor(CColor { 212, 233, 236, 255 });
    for (const Mark& m : marks) {
        context->setFrameColor(m.tick);
        context->moveTo(UPoint(left + width - 21, top + m.y));
        context->lineTo(UPoint(left + width - 1, top + m.y));
        if (m.number) {
            char text[12];
            std::snprintf(text, sizeof text, "%3d", int(m.n));
            const URect b = box(m.y);
            context->drawString(text, URect(left + b.left, top + b.top, left + b.right, top + b.bottom));
        }
    }
}

void KeyZonesView::collectZoneRects(VstSamplerPatch* patch, std::vector<CRect>& loaded, std::vector<CRect>& muted,
                                    std::vector<CRect>& unloaded)
{
    // A hidden patch takes its children out with it, since the test comes before the recursion.
    if (!patch || patch->isHidden())
        return;
    ++patchDepth;
    for (int32_t c = patch->getChildCount() - 1; c >= 0; --c)
        collectZoneRects(patch->getChild(c), loaded, muted, unloaded);
    --patchDepth;
    const CRect bounds(0, 0, size.getWidth(), size.getHeight());
    for (int32_t i = patch->getSampleCount() - 1; i >= 0; --i) {
        VstSample* zone = patch->getSample(i);
        if (!zone)
            continue;
        // zoneRect ends on the last pixel inside; the added pixel makes the right and bottom edges
        // exclusive, so neighbouring zones touch and can be joined.
        CRect r;
        zoneRect(zone, r);
        r.right += 1;
        r.bottom += 1;
        // Clipping comes before joining. Two zones whose tops lie at -40 and -10 both begin at 0
        // afterwards, so zones that differ only outside the view can share an edge and merge.
        r = CRect(std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
                  std::min(r.bottom, bounds.bottom));
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        // Muted is asked first, so a muted zone counts as muted whether it is loaded or not.
        addZoneRect(zone->isMuted() ? muted : zone->isLoaded() ? loaded : unloaded, r);
    }
}

void KeyZonesView::fillRects(CDrawContext* context, std::vector<CRect>& list, int32_t kind)
{
    mergeZoneRects(list);
    const int32_t left = size.left, top = size.top;
    for (CRect r : list) {
        r.offset(left, top);
        // The kinds are 0 for loaded, 1 for muted and 2 for unloaded; the velocity bands apply to
        // loaded zones alone.
        if (kind == 1 || kind == 2 || !patternFill) {
            context->setFillColor(kind == 1 ? CColor { 127, 127, 127, 255 }
                                  : kind == 2 ? CColor { 60, 60, 60, 255 }
                                              : CColor { 28, 83, 156, 230 });
            context->fillRect(r);
            continue;
        }
        // Four velocity bands, cut at the rows of 96, 64 and 32.
        const int32_t cut[3] = { top + int32_t(velocityToY(96)), top + int32_t(velocityToY(64)),
                                 top + int32_t(velocityToY(32)) };
        const CColor shades[4] = { { 41, 113, 209, 230 }, { 28, 83, 156, 230 }, { 14, 41, 77, 230 }, { 7, 19, 35, 230 } };
        // Works from the top down. With cuts at rows 64, 128 and 192, a rectangle over rows
        // 100..200 skips the first shade and gets 100..128, 128..192 and 192..200 in the other
        // three.
        int32_t from = r.top;
        for (int32_t b = 0; b < 4 && from < r.bottom; ++b) {
            const int32_t to = b < 3 ? std::min(std::max(cut[b], from), r.bottom) : r.bottom;
            if (to > from) {
                context->setFillColor(shades[b]);
                context->fillRect(URect(r.left, from, r.right, to));
            }
            from = to;
        }
    }
}

bool KeyZonesView::takeFacet(const Facet& facet)
{
    // The first to ask for a range gets it, and later equals are refused. Zones stacked on the
    // same keys and velocities are thus drawn once and not over each other.
    if (std::find(facets.begin(), facets.end(), facet) != facets.end())
        return false;
    facets.push_back(facet);
    return true;
}

void KeyZonesView::drawOverlaps(CDrawContext* context, VstSamplerPatch* patch)
{
    if (!patch || patch->isHidden())
        return;
    ++patchDepth;
    for (int32_t c = patch->getChildCount() - 1; c >= 0; --c)
        drawOverlaps(context, patch->getChild(c));
    --patchDepth;
    // Large patches would cost a pass per pair.
    const int32_t count = patch->getSampleCount();
    // The children are done by now, so a large patch leaves out its own overlaps but not theirs.
    // Below the limit there are at most 99 * 98 / 2 = 4851 pairs to test.
    if (count >= 100)
        return;
    for (int32_t i = count - 1; i >= 0; --i) {
        VstSample* a = patch->getSample(i);
        if (!a || a->keyHigh < lowestKey - 1 || a->keyLow > highestKey)
            continue;
        // Starting below i meets each pair once. Zones are compared within their own patch, not
        // across patches.
        for (int32_t j = i - 1; j >= 0; --j) {
            VstSample* b = patch->getSample(j);
            if (b && a->overlaps(*b))
                drawOverlap(context, a, b);
        }
    }
}

void KeyZonesView::drawOverlap(CDrawContext* context, VstSample* a, VstSample* b)
{
    // The part both zones share: keys 40..60 and 50..70 with velocities 0..100 and 64..127 give
    // keys 50..60 and velocities 64..100.
    const Facet f { std::max(a->keyLow, b->keyLow), std::min(a->keyHigh, b->keyHigh),
                    std::max(a->velocityLow, b->velocityLow), std::min(a->velocityHigh, b->velocityHigh), 1 };
    if (f.keyHigh < lowestKey - 1 || f.keyLow > highestKey || f.velocityHigh < bottomVelocity)
        return;
    // Three zones on the same range make three pairs but one shared range. It is painted once,
    // since further coats of the translucent fill would change its shade.
    if (!takeFacet(f))
        return;
    ++overlapsDrawn;
    const int32_t left = size.left, top = size.top;
    const CRect r(left + int32_t(laneToX(f.keyLow)), top + int32_t(velocityToY(f.velocityHigh + 1)),
                  left + int32_t(laneToX(f.keyHigh + 1)), top + int32_t(velocityToY(f.velocityLow)));
    const bool muted = a->isMuted() || b->isMuted();
    auto shade = [&](CColor c) {
        // A muted zone in the pair shifts the shade towards red, for example from 8 to 14; a red
        // of 0 stays 0.
        if (muted)
            c.red = uint8_t(std::min(255, int32_t(c.red * 1.75)));
        return c;
    };
    if (!patternFill) {
        context->setFillColor(shade(CColor { 8, 63, 86, 230 }));
        context->fillRect(r);
    } else {
        const int32_t limits[4] = { 32, 64, 96, 128 };
        const CColor shades[4] = { { 0, 4, 15, 230 }, { 0, 21, 37, 230 }, { 8, 63, 86, 230 }, { 21, 89, 129, 230 } };
        // Works from the bottom up. With 2 pixels a velocity in 256 rows and bottom 0, velocities
        // 50..100 cover rows 54..156. The lowest band ends at 192, below them, and is skipped; the
        // others fill 128..156, 64..128 and 54..64.
        int32_t bottom = r.bottom;
        for (int32_t band = 0; band < 4; ++band) {
            const int32_t bandTop
                = std::max(r.top, top + int32_t(velocityToY(std::min(limits[band], f.velocityHigh + 1))));
            if (bandTop < bottom) {
                context->setFillColor(shade(shades[band]));
                context->fillRect(URect(r.left, bandTop, r.right, bottom));
            }
            bottom = std::min(bottom, bandTop);
        }
    }
    CRect cross = r;
    cross.left += 1;
    cross.top += 1;
    cross.right -= 1;
    cross.bottom -= 1;
    const bool key = a->hasKeyCrossFade() || b->hasKeyCrossFade();
    const bool velocity = a->hasVelocityCrossFade() || b->hasVelocityCrossFade();
    // A cross marks a crossfade in either zone; when there are both kinds, the key crossfade
    // decides its colour.
    if (key || velocity) {
        context->setFrameColor(key ? CColor { 180, 180, 180, 255 } : CColor { 235, 235, 235, 255 });
        context->moveTo(UPoint(cross.left, cross.top));
        context->lineTo(UPoint(cross.right, cross.bottom));
        context->moveTo(UPoint(cross.left, cross.bottom));
        context->lineTo(UPoint(cross.right, cross.top));
    }
}

void KeyZonesView::drawZoneFrames(CDrawContext* context, VstSamplerPatch* patch)
{
    if (!patch || patch->isHidden())
        return;
    ++patchDepth;
    // Children come first, so the frames of the patch itself lie on top of theirs.
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        drawZoneFrames(context, patch->getChild(c));
    --patchDepth;
    const bool simple = patch->getSampleCount() >= 100;
    for (int32_t i = patch->getSampleCount() - 1; i >= 0; --i)
        if (VstSample* zone = patch->getSample(i))
            drawZone(context, zone, simple);
}

void KeyZonesView::drawZone(CDrawContext* context, VstSample* zone, bool simple)
{
    if (zone->keyHigh < lowestKey - 1 || zone->keyLow > highestKey || zone->velocityHigh < bottomVelocity)
        return;
    // The selected state is part of the entry, so a selected zone still gets its marks when an
    // unselected one with the same range was drawn before it.
    if (!takeFacet(Facet { zone->keyLow, zone->keyHigh, zone->velocityLow, zone->velocityHigh,
                           zone->isSelected() ? 1 : 0 }))
        return;
    CRect r;
    zoneRect(zone, r);
    // Tested in view coordinates, before the offset to the view's place is added.
    if (r.right < 0 || r.bottom < 0 || r.left >= size.getWidth() || r.top >= size.getHeight())
        return;
    r.offset(size.left, size.top);
    const bool compact = (displayFlags & kCompact) != 0;
    // The name keeps clear of the velocity numbers along the right edge.
    CRect named = r;
    if (!compact)
        named.right = std::min(named.right, size.right - 21);
    if (named.getWidth() > 15 && named.getHeight() > 10) {
        char name[256] = {};
        zone->getName(name);
        if (!name[0])
            std::strcpy(name, "?");
        context->setFontColor(patternFill ? CColor { 0, 0, 0, 255 } : CColor { 180, 180, 180, 255 });
        if (compact)
            context->setFont(12);
        URect label(named.left + 1, named.top, named.right + 1, named.bottom);
        const std::vector<std::string> rows = verticalNameRows(name, named.getHeight() / 9);
        // Counts the characters without the limit of the zone's height, because the choice of a
        // horizontal name depends on the whole length.
        const int32_t length = int32_t(verticalNameRows(name, 255).size());
        context->setFillColor(patternFill ? CColor { 115, 195, 236, 220 } : CColor { 28, 83, 156, 230 });
        // Reckons 6 pixels a character: in a zone 60 pixels wide, 10 characters (56) are written
        // across and 11 (62) go down a column.
        if (length * 6 - 4 < named.getWidth()) {
            context->drawString(name, label, 1, 0);
        } else {
            // Written down a narrow column, one character a row.
            const int32_t n = int32_t(rows.size());
            // Centres a column 10 pixels wide with rows of 9. Three rows are 28 pixels high and
            // start 14 above the middle; rows beyond the zone's height were already left out.
            const int32_t cx = (named.left + named.right) / 2 - 5;
            const int32_t cy = (named.top + named.bottom) / 2 - (n * 9 + 1) / 2;
            if (patternFill) {
                context->setFillColor(CColor { 115, 195, 236, 220 });
                context->fillRect(URect(cx, cy, cx + 10, cy + n * 9 + 1));
            }
            for (int32_t i = 0; i < n; ++i)
                context->drawString(rows[size_t(i)].c_str(), URect(cx, cy + i * 9, cx + 10, cy + i * 9 + 9));
        }
        context->setFont(11);
    }
    CRect frame = r;
    frame.left += 1;
    frame.top += 1;
    // Large patches and zones under 6 pixels either way get a frame of one colour instead of the
    // two-tone one.
    const bool plain = simple || frame.getWidth() < 6 || frame.getHeight() < 6;
    if (plain) {
        outline(context, frame, patchDepth == 0 ? CColor { 222, 222, 222, 255 } : CColor { 84, 152, 191, 255 });
    } else {
        context->setFrameColor(patchDepth == 0 ? CColor { 200, 200, 200, 255 } : CColor { 84, 152, 191, 255 });
        context->moveTo(UPoint(frame.left, frame.bottom));
        // The left and top sides are drawn light and the other two black, which makes the zone
        // look raised.
        context->lineTo(UPoint(frame.left, frame.top));
        context->lineTo(UPoint(frame.right, frame.top));
        context->setFrameColor(CColor { 0, 0, 0, 255 });
        context->lineTo(UPoint(frame.right, frame.bottom));
        context->lineTo(UPoint(frame.left, frame.bottom));
    }
    if (sampler && sampler->getCurrentSample() == zone)
        outline(context, CRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1),
                CColor { 9, 255, 187, 255 });
    if (zone->isSelected() && !compact) {
        const CColor orange { 255, 156, 19, 255 };
        outline(context, frame, patchDepth == 0 ? orange : CColor { 255, 0, 255, 255 });
        // The squares stand at the two corners where mouse() starts a corner resize. The rectangle
        // is widened to at least one square, so that even a very narrow zone shows its selection;
        // plain zones get the lower right one alone.
        const int32_t side = scale <= 0.25 ? 3 : scale <= 0.5 ? 6 : 7;
        const CRect z(r.left, r.top, std::max(r.right + 1, r.left + side), r.bottom + 1);
        context->setFillColor(orange);
        context->fillRect(URect(z.right - side, z.bottom - side, z.right, z.bottom));
        if (!plain)
            context->fillRect(URect(z.left, z.top, z.left + side, z.top + side));
    }
}

void KeyZonesView::redraw()
{
    editorviews::markDirty(this);
    invalidate();
}

VstSample* KeyZonesView::findZoneAt(VstSamplerPatch*& patch, int32_t key, int32_t velocity) const
{
    VstSamplerPatch* in = patch;
    if (!in)
        return nullptr;
    // A patch's own zones come before those of its children, and a lower index wins where zones
    // overlap.
    for (int32_t i = 0; i < in->getSampleCount(); ++i) {
        VstSample* z = in->getSample(i);
        if (z && z->keyLow <= key && key <= z->keyHigh && z->velocityLow <= velocity && velocity <= z->velocityHigh)
            return z;
    }
    for (int32_t c = 0; c < in->getChildCount(); ++c) {
        VstSamplerPatch* child = in->getChild(c);
        if (!child || child->isHidden())
            continue;
        // patch works both ways: the caller passes the patch to search and gets back the one that
        // holds the zone. The search runs on a copy, so without a hit the caller's pointer is
        // unchanged.
        VstSamplerPatch* found = child;
        if (VstSample* z = findZoneAt(found, key, velocity)) {
            patch = found;
            return z;
        }
    }
    return nullptr;
}

VstSamplerClipboard* KeyZonesView::undoClipboard() const
{
    if (clipboard)
        return clipboard;
    return sampler ? sampler->getClipboard() : nullptr;
}

void KeyZonesView::takeUndoSnapshot()
{
    // One copy a gesture: Undo puts the program back as it was before it.
    if (gestureSnapshot)
        return;
    // mouse() clears the flag at the press and at the end. The gestures call this right before a
    // real change, so a click that moves nothing leaves the earlier undo copy in place.
    gestureSnapshot = true;
    if (VstSamplerClipboard* board = undoClipboard()) {
        board->copyProgram(focusProgram());
        undoSnapshotHeld = true;
    }
}

void KeyZonesView::tellZoneChanged()
{
    if (editor)
        editor->changeCode(IVsEditor::kNotifySampleChanged);
}

void KeyZonesView::requestNavigation(const NavigationState& state)
{
    // The page's navigation keeps the scroll bars, the keyboard and the
    // program's stored area in step and hands the state back to us.
    auto* page = editor ? static_cast<VsKeyZonesController*>(
                              editor->findControllerObject("keyzones", "VsKeyZonesController"))
                        : nullptr;
    // A page that shows another view would not hand the state back here, so this view then
    // navigates itself. Either way the result may differ from the request, and callers have to
    // read the fields again.
    if (page && page->getKeyZonesView() == static_cast<IKeyZonesView*>(this))
        page->setKeyZoneNavigation(state);
    else
        setNavigation(state);
}

void KeyZonesView::setCursorKind(int32_t kind)
{
    cursorShown = kind;
    editorviews::setFrameCursor(this, kind);
}

void KeyZonesView::setZoneEdges(VstSample* zone, const VstKeyRange& next)
{
    // Through the zone's parameters, so that a host's automation sees them;
    // the edges move in an order that never turns a range over.
    auto write = [&](int32_t index, int32_t value) { zone->setParameter(index, normalizeFromInt(value, 0, 127)); };
    // Moving 10..20 to 30..40 writes the high key first; the low key first would leave 30..20 for
    // a moment. Moving down from 30..40 to 10..20 writes the low key first for the same reason.
    if (next.keyLow > zone->keyHigh) {
        write(VstSample::kParamKeyHigh, next.keyHigh);
        write(VstSample::kParamKeyLow, next.keyLow);
    } else {
        if (next.keyLow != zone->keyLow)
            write(VstSample::kParamKeyLow, next.keyLow);
        if (next.keyHigh != zone->keyHigh)
            write(VstSample::kParamKeyHigh, next.keyHigh);
    }
    if (next.velocityLow > zone->velocityHigh) {
        write(VstSample::kParamVelocityHigh, next.velocityHigh);
        write(VstSample::kParamVelocityLow, next.velocityLow);
    } else {
        if (next.velocityLow != zone->velocityLow)
            write(VstSample::kParamVelocityLow, next.velocityLow);
        if (next.velocityHigh != zone->velocityHigh)
            write(VstSample::kParamVelocityHigh, next.velocityHigh);
    }
}

namespace {

// The deltas limited so that every selected zone of the patch itself stays
// within 0..127; false when it has no selected zone or nothing is left to move.
bool limitToSelection(const VstSamplerPatch* patch, int32_t& dk, int32_t& dv)
{
    bool selected = false;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        const VstSample* z = patch->getSample(i);
        if (!z || !z->isSelected())
            continue;
        selected = true;
        // Each zone narrows the deltas further, so the group keeps its shape: with keys 10..20 and
        // 100..120 selected, a move by 10 becomes 7 for both. Zones lie within 0..127, so the
        // limits always include 0 and a later zone cannot widen what an earlier one allowed.
        dk = std::clamp(dk, -z->keyLow, 127 - z->keyHigh);
        dv = std::clamp(dv, -z->velocityLow, 127 - z->velocityHigh);
    }
    return selected && (dk != 0 || dv != 0);
}

} // namespace

bool KeyZonesView::selectionWouldMove(const VstSamplerPatch* patch, int32_t dk, int32_t dv) const
{
    if (!patch)
        return false;
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        if (selectionWouldMove(patch->getChild(c), dk, dv))
            return true;
    // A trial of moveSelectedZones with the same limits and the same walk over the children. The
    // deltas are passed by value, so nothing changes and the caller can skip the snapshot and the
    // notices.
    return limitToSelection(patch, dk, dv);
}

void KeyZonesView::moveSelectedZones(VstSamplerPatch* patch, int32_t dk, int32_t dv, bool transpose)
{
    if (!patch)
        return;
    // The children get the deltas before this patch limits them. Each patch limits its own
    // selection, so a group at the edge in one patch does not hold back another.
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        moveSelectedZones(patch->getChild(c), dk, dv, transpose);
    if (!limitToSelection(patch, dk, dv))
        return;
    bool currentMoved = false;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* z = patch->getSample(i);
        if (!z || !z->isSelected())
            continue;
        VstKeyRange range { z->keyLow, z->keyHigh, z->velocityLow, z->velocityHigh };
        if (dk)
            VsMappingKeyRange::advance(range, dk, VsMappingKeyRange::kChromatic);
        range.velocityLow = std::clamp(range.velocityLow + dv, 0, 127);
        range.velocityHigh = std::clamp(range.velocityHigh + dv, 0, 127);
        // The root key follows the zone and stops at 0 and 127. It is -1 when the caller wants no
        // transposing, as with Option held, or when the keys stay where they are.
        const int32_t root = transpose && dk ? std::clamp(z->rootKey + dk, 0, 127) : -1;
        z->setZoneRange(range, root);
        currentMoved |= sampler && z == sampler->getCurrentSample();
    }
    // Told once after the loop, and only if the current sample was among the moved zones.
    if (currentMoved)
        tellZoneChanged();
    redraw();
}

void KeyZonesView::moveSelectedEdges(VstSamplerPatch* patch, int32_t dlk, int32_t dhk, int32_t dlv, int32_t dhv)
{
    if (!patch)
        return;
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        moveSelectedEdges(patch->getChild(c), dlk, dhk, dlv, dhv);
    bool moved = false, currentMoved = false;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* z = patch->getSample(i);
        if (!z || !z->isSelected())
            continue;
        VstKeyRange range;
        // Here each zone stops by itself, unlike in a group move. The low end stops at the old
        // high end and the high end at the new low end: 40..50 with the low key moved by 15
        // becomes 50..50.
        range.keyLow = std::clamp(z->keyLow + dlk, 0, z->keyHigh);
        range.keyHigh = std::clamp(z->keyHigh + dhk, range.keyLow, 127);
        range.velocityLow = std::clamp(z->velocityLow + dlv, 0, z->velocityHigh);
        range.velocityHigh = std::clamp(z->velocityHigh + dhv, range.velocityLow, 127);
        // Zones already held at their limit are skipped, so their parameters are not written and
        // they cause no redraw.
        if (range.keyLow == z->keyLow && range.keyHigh == z->keyHigh && range.velocityLow == z->velocityLow
            && range.velocityHigh == z->velocityHigh)
            continue;
        setZoneEdges(z, range);
        moved = true;
        currentMoved |= sampler && z == sampler->getCurrentSample();
    }
    if (currentMoved)
        tellZoneChanged();
    if (moved)
        redraw();
}

void KeyZonesView::resetScrollEdges()
{
    // One pixel outside each side, so the pointer has to leave the view before a drag scrolls it.
    scrollEdges = CRect(-1, -1, size.getWidth() + 1, size.getHeight() + 1);
}

bool KeyZonesView::autoScroll(const UPoint& p)
{
    const int32_t width = size.getWidth(), height = size.getHeight();
    // Held at the end of the range the requests move nothing; such a pass is
    // no scroll and draws nothing, so that the tracking step can wait.
    const int32_t keyBefore = lowestKey, velocityBefore = bottomVelocity;
    scrolling = true;
    NavigationState state;
    getNavigation(state);
    // A horizontal step as a key offset; the navigation may round it, so the
    // step grows until the view moved.
    auto stepKeys = [&](int32_t step, bool left) {
        const int32_t from = lowestKey;
        for (int32_t s = step; s < step + 4; ++s) {
            // Tries up to four targets: from key 60 leftwards with step 1 it asks for 59, 58, 57
            // and 56 in turn, and stops at the first that moves the view or at either end of the
            // keys.
            const int32_t to = left ? std::max(0, from - s) : std::min(127, from + s);
            state.xOffset = to * 0.0078125;
            requestNavigation(state);
            if (lowestKey != from || to == 0 || to == 127)
                break;
        }
        highestKey = std::min(127, xToLane(width));
    };
    // The edge follows the pointer, so the view scrolls while the pointer stays or moves further
    // out. Drawing back from -20 to -15 pauses for one pass and sets the edge to -15; back inside
    // the view it returns to -1.
    if (p.x <= scrollEdges.left && lowestKey > 0) {
        scrollEdges.left = p.x;
        // The step grows with the distance: 80 pixels outside at scale 1 give 2 keys a pass, and
        // it is at least 1.
        stepKeys(std::max(1, int32_t((-p.x) * 0.025 * scale)), true);
    } else {
        scrollEdges.left = p.x >= 0 ? -1 : p.x;
    }
    // Read again because the navigation may have limited or rounded the last request; the next
    // axis has to start from where the view really is.
    getNavigation(state);
    if (p.x >= scrollEdges.right && lowestKey <= 126) {
        scrollEdges.right = p.x;
        stepKeys(std::max(1, int32_t((p.x - width) * 0.025 * scale)), false);
    } else {
        scrollEdges.right = std::max(p.x, width + 1);
    }
    getNavigation(state);
    // Asks for a bottom velocity; false when the page's navigation held the
    // request back at the end of its range, where a larger step fares no better.
    auto requestVelocity = [&](NavigationState& ask, int32_t want) {
        const double fromOffset = yOffset;
        const int32_t from = bottomVelocity;
        // The inverse of the formula in setNavigation: velocity 42 gives 85 / 127 * 0.9 + 0.1 =
        // 0.702, which is turned back into 42 there.
        ask.yOffset = (127.0 - want) / 127.0 * 0.9 + 0.1;
        requestNavigation(ask);
        return yOffset != fromOffset || bottomVelocity != from;
    };
    if (p.y <= scrollEdges.top && bottomVelocity <= 126) {
        scrollEdges.top = p.y;
        // Each try starts from the bottom velocity reached so far and asks for a larger step,
        // until a request is met in full, is refused or meets the end of the range.
        for (double s = std::max(1.0, (-p.y) * pixelsPerVelocity / 500.0); s <= 127.0; s += 1.0) {
            const int32_t want = std::min(127, bottomVelocity + int32_t(s));
            if (!requestVelocity(state, want) || bottomVelocity >= want || bottomVelocity > 126 || want == 127)
                break;
        }
    } else {
        scrollEdges.top = p.y >= 0 ? -1 : p.y;
    }
    getNavigation(state);
    if (p.y >= scrollEdges.bottom && bottomVelocity > 0) {
        scrollEdges.bottom = p.y;
        for (double s = std::max(1.0, (p.y - height) * pixelsPerVelocity / 500.0); s <= 127.0; s += 1.0) {
            const int32_t want = std::max(0, bottomVelocity - int32_t(s));
            if (!requestVelocity(state, want) || bottomVelocity <= want || bottomVelocity == 0 || want == 0)
                break;
        }
    } else {
        scrollEdges.bottom = std::max(p.y, height + 1);
    }
    scrolling = false;
    const bool moved = lowestKey != keyBefore || bottomVelocity != velocityBefore;
    if (moved)
        redraw();
    return moved;
}

int32_t KeyZonesView::trackEdgeScroll(CTrackCallback* callback, CDrawContext* context, const UPoint& where)
{
    auto tell = [&] {
        if (callback)
            callback->track(context);
    };
    if (!getMouseEnabled() || !focusProgram())
        return 0;
    constexpr int32_t kEdge = 10;
    // Away from the left and right margins there is nothing to scroll, so the callback runs once
    // and the call is done.
    if (where.x > size.left + kEdge && where.x < size.right - kEdge) {
        tell();
        return 1;
    }
    resetScrollEdges();
    UPoint last = where;
    while (context && (context->getMouseButtons() & kButtonPrimary)) {
        UPoint p;
        context->getMouseLocation(p);
        // One pixel inside the edges, where autoScroll moves neither axis. Setting one coordinate
        // outside then scrolls that axis alone, at its slowest step.
        UPoint step(scrollEdges.left + 1, scrollEdges.top + 1);
        if (p.x <= size.left + kEdge && lowestKey > 0)
            step.x = -1;
        else if (p.x >= size.right - kEdge)
            step.x = scrollEdges.right;
        else
            break;
        autoScroll(step);
        const bool going = editorviews::trackStep(this);
        // The callback hears of pointer moves during the scroll, and once more after the loop, so
        // it ends with the final window.
        if (p.x != last.x || p.y != last.y)
            tell();
        last = p;
        if (!going)
            break;
    }
    tell();
    return 1;
}

bool KeyZonesView::wheelStep(const UPoint& where, float distance)
{
    (void)where;
    if (!getMouseEnabled() || !focusProgram())
        return false;
    // The point rests inside both edges and x is then put one pixel outside, so a turn scrolls by
    // the smallest step. Without a context no buttons can be read, so this path moves sideways
    // only.
    UPoint p(scrollEdges.left + 1, scrollEdges.top + 1);
    p.x = distance > 0 ? -1 : size.getWidth() + 1;
    autoScroll(p);
    redraw();
    return true;
}

bool KeyZonesView::onWheel(CDrawContext* context, const UPoint& where, float distance)
{
    if (!context)
        return wheelStep(where, distance);
    if (!getMouseEnabled() || !focusProgram())
        return false;
    UPoint p(scrollEdges.left + 1, scrollEdges.top + 1);
    // With Command the wheel scrolls the velocities, and turning it up brings in higher ones;
    // otherwise it scrolls the keys, a positive distance towards the low ones.
    if (context->getMouseButtons() & kButtonCommand)
        p.y = distance >= 0 ? -1 : size.getHeight() + 1;
    else
        p.x = distance > 0 ? -1 : size.getWidth() + 1;
    autoScroll(p);
    redraw();
    return true;
}

int32_t KeyZonesView::onKeyDown(VstKeyCode& key)
{
    VstSamplerPatch* program = focusProgram();
    if (!getMouseEnabled() || !program)
        return 0;
    enum : uint8_t { kLeft = 11, kUp = 12, kRight = 13, kDown = 14 };
    const bool command = key.modifier == 8;
    if ((key.virt == kLeft || key.virt == kRight) && (key.modifier == 0 || command)) {
        UPoint p(scrollEdges.left + 1, scrollEdges.top + 1);
        // Left and Right scroll the keys; with Command, Left goes to lower velocities and Right to
        // higher ones. The modifier is compared as a whole, so other combinations end in the -1
        // for a key not handled.
        if (!command)
            p.x = key.virt == kLeft ? -1 : size.getWidth() + 1;
        else
            p.y = key.virt == kLeft ? size.getHeight() + 1 : -1;
        autoScroll(p);
        redraw();
        return 1;
    }
    if ((key.virt == kUp || key.virt == kDown) && (key.modifier == 0 || key.modifier == 1)) {
        stepZone(key.virt == kUp, key.modifier == 1);
        return 1;
    }
    return -1;
}

void KeyZonesView::stepZone(bool up, bool keepSelection)
{
    VstSamplerPatch* patch = focusProgram();
    VstSample* current = sampler->getCurrentSample();
    int32_t index = current ? patch->indexOfSample(current) : -1;
    // The current sample may belong to a child of the focus program; stepping then stays within
    // the patch that holds it.
    if (index < 0 && current && current->getPatch()) {
        patch = current->getPatch();
        index = patch->indexOfSample(current);
    }
    const int32_t count = patch->getSampleCount();
    if (count <= 0)
        return;
    // Wraps at both ends: of 5 zones, up from 0 goes to 4 and down from 4 to 0. Without a current
    // sample the index is -1, so up starts at the last zone and down at the first.
    index = up ? (index <= 0 ? count - 1 : index - 1) : (index + 1 >= count ? 0 : index + 1);
    VstSample* zone = patch->getSample(index);
    if (!zone)
        return;
    if (!keepSelection)
        patch->deselectAllSamples();
    sampler->setCurrentSample(zone);
    sampler->setSampleSelected(zone, true, true);
    tellZoneChanged();
    // Scrolls only when the zone touches or crosses a side of the view, so stepping among zones in
    // plain sight leaves the window still.
    if (zone->keyLow <= xToLane(0) || zone->keyHigh >= xToLane(size.getWidth() - 1))
        scrollToShow(patch, zone);
    redraw();
}

void KeyZonesView::centreOn(int32_t lowKey, int32_t highKey)
{
    NavigationState state;
    getNavigation(state);
    const double span = xToLane(size.getWidth() - 1) - xToLane(0);
    // Puts the middle of the range in the middle of the view: keys 60..64 with 40 keys in view
    // give 62 - 20 = 42, or 42 / 128. The offset stops at 0, and a range from key 0 goes straight
    // there.
    state.xOffset = lowKey == 0 ? 0.0 : std::max(0.0, ((lowKey + highKey) * 0.5 - span * 0.5) / 128.0);
    requestNavigation(state);
    redraw();
}

bool KeyZonesView::scrollToShowIn(VstSamplerPatch* patch, VstSample* zone)
{
    for (int32_t c = 0; c < patch->getChildCount(); ++c)
        if (VstSamplerPatch* child = patch->getChild(c))
            if (scrollToShowIn(child, zone))
                return true;
    // A negative index means that this patch does not hold the zone; the children were searched
    // before it.
    if (patch->indexOfSample(zone) < 0)
        return false;
    centreOn(zone->keyLow, zone->keyHigh);
    return true;
}

bool KeyZonesView::scrollToShow(VstSamplerPatch* patch, VstSample* zone)
{
    if (!patch)
        return false;
    if (!zone) {
        // Starting from the opposite ends lets any zone narrow them. Without zones they stay at
        // 127 and 0, the test below fails, and the last zone is tried instead.
        int32_t lowest = 127, highest = 0;
        for (int32_t i = 0; i < patch->getSampleCount(); ++i)
            if (VstSample* z = patch->getSample(i)) {
                lowest = std::min(lowest, z->keyLow);
                highest = std::max(highest, z->keyHigh);
            }
        if (lowest < 127 && highest > 0) {
            NavigationState state;
            getNavigation(state);
            const double span = xToLane(size.getWidth() - 1) - xToLane(0);
            state.xOffset = std::max(0.0, ((lowest + highest) / 2.0 - span / 2.0) / 128.0);
            requestNavigation(state);
            redraw();
            return true;
        }
        zone = patch->getSampleCount() > 0 ? patch->getSample(patch->getSampleCount() - 1) : nullptr;
        if (!zone)
            return false;
    }
    return scrollToShowIn(patch, zone);
}

void KeyZonesView::mouse(CDrawContext* context, const UPoint& where)
{
    VstSamplerPatch* program = focusProgram();
    if (!getMouseEnabled() || !program)
        return;
    const UPoint p = editorviews::toLocal(this, where);
    const int32_t buttons = context->getClickButtons();
    resetScrollEdges();
    gestureSnapshot = false;
    const bool secondary = (buttons & kButtonSecondary) != 0 || (buttons & kButtonControl) != 0;
    // The rightmost 13 pixels open the program's menu even where a zone lies under the pointer.
    if (secondary && p.x >= size.getWidth() - 13) {
        if (editor)
            editor->showProgramMenu(program);
        return;
    }
    const int32_t key = xToLane(p.x);
    // In a tall view the rows above velocity 127 count as 127: at 2.95 pixels a velocity and a
    // height of 400, y = 10 would give 132.
    const int32_t velocity = std::min(127, yToVelocity(p.y));
    VstSamplerPatch* patch = program;
    VstSample* zone = findZoneAt(patch, key, velocity);
    if (zone) {
        const bool command = (buttons & kButtonCommand) != 0;
        // Pressing an unselected zone clears the selection from the root patch down, beyond the
        // focus program if need be. A zone already selected keeps the group, so that the group can
        // be dragged.
        if (!zone->isSelected() && !command && !secondary)
            (sampler->getRootPatch() ? sampler->getRootPatch() : program)->deselectAllSamples();
        // Command-click toggles the zone, and the band that follows gives its new state to the
        // zones it covers, so a drag from a selected zone deselects. The two split combinations
        // also contain Command and have to be kept out.
        if (command && (buttons & kButtonPrimary) && buttons != kSplitClick && buttons != (kSplitClick | kButtonShift)) {
            const bool state = !zone->isSelected();
            sampler->setSampleSelected(zone, state, true);
            if (state)
                sampler->setCurrentSample(zone);
            redraw();
            rubberBand(context, zone, patch, p, state);
        } else if (secondary) {
            if (editor)
                editor->showSampleMenu(zone);
            return;
        } else {
            const bool wasSelected = zone->isSelected();
            sampler->setCurrentSample(zone);
            sampler->setSampleSelected(zone, true, true);
            if (!wasSelected)
                redraw();
            tellZoneChanged();
            editorviews::trackStep(this);
            if (context->isDoubleClick()) {
                if (editor)
                    editor->sampleCommand(zone, "Sample", "Rename");
                return;
            }
            // A locked view still allows selecting and renaming; splitting, resizing and moving
            // end here.
            if (locked)
                return;
            if (buttons == kSplitClick || buttons == (kSplitClick | kButtonShift)) {
                if (editor)
                    editor->splitZones(key, velocity, buttons == kSplitClick ? 0 : 2);
                redraw();
            } else {
                CRect r;
                zoneRect(zone, r);
                // The edges get narrower as the keys do, so that small zones keep a middle to be
                // moved by. The corners are tested before the edges, because a point in a corner
                // would pass an edge test as well. onMouseMove repeats these tests for the cursor.
                const int32_t h = scale <= 0.25 ? 2 : scale <= 0.5 ? 4 : 8;
                // Without the primary button, as with the middle one, the drag moves the zone
                // wherever it was pressed.
                if (!(buttons & kButtonPrimary))
                    moveZone(context, zone, p);
                else if (p.x >= r.right - 8 && p.y >= r.bottom - 8)
                    resizeZone(context, zone, kGestureLowRight, p, (buttons & kButtonShift) != 0);
                else if (p.x <= r.left + 8 && p.y <= r.top + 8)
                    resizeZone(context, zone, kGestureTopLeft, p, (buttons & kButtonShift) != 0);
                else if (p.x >= r.right - h || p.x <= r.left + h)
                    resizeZone(context, zone, kGestureKeyEdge, p, (buttons & kButtonShift) != 0);
                else if (p.y >= r.bottom - h || p.y <= r.top + h)
                    resizeZone(context, zone, kGestureVelocityEdge, p, (buttons & kButtonShift) != 0);
                else
                    moveZone(context, zone, p);
            }
        }
    } else if (secondary) {
        if (editor)
            editor->showProgramMenu(program);
        return;
    } else {
        if (program->deselectAllSamples()) {
            tellZoneChanged();
            redraw();
            editorviews::trackStep(this);
        }
        if (context->isDoubleClick()) {
            if (editor)
                editor->programCommand(program, "Program", "Rename");
            return;
        }
        rubberBand(context, nullptr, nullptr, p, true);
    }
    if (tipMode != kTipNone) {
        tipMode = kTipNone;
        redraw();
    }
    gestureSnapshot = false;
}

void KeyZonesView::resizeZone(CDrawContext* context, VstSample* zone, int32_t part, const UPoint& press, bool shift)
{
    VstSamplerPatch* program = focusProgram();
    // Without Shift the zone is resized alone and the rest of its patch is deselected; with Shift
    // the selection stays and its edges move along.
    if (!shift && zone->getPatch())
        zone->getPatch()->deselectAllSamples();
    zone->setSelected(true);
    CRect r;
    zoneRect(zone, r);
    // Decides the end once, from the press, so it does not flip during the drag. In a zone under 8
    // pixels wide each press takes the high key.
    const bool lowKeyEnd = press.x < r.right - 8;
    const bool highVelocityEnd = press.y < r.bottom - 8;
    setCursorKind(part == kGestureKeyEdge ? mouse::kCursorLeftRight
            : part == kGestureVelocityEdge    ? mouse::kCursorUpDown
                                              : mouse::kCursorCorner);
    tipMode = kTipResize;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        // Scrolls before the pointer is converted, so key and velocity refer to the window as it
        // is now.
        autoScroll(p);
        const int32_t k = std::min(127, xToLane(p.x));
        const int32_t v = std::clamp(yToVelocity(p.y), 0, 127);
        VstKeyRange next { zone->keyLow, zone->keyHigh, zone->velocityLow, zone->velocityHigh };
        switch (part) {
        case kGestureKeyEdge:
            // The dragged end stops at the opposite one, so the zone keeps at least one key and
            // one velocity and its range does not turn over.
            if (lowKeyEnd)
                next.keyLow = std::min(k, zone->keyHigh);
            else
                next.keyHigh = std::max(k, zone->keyLow);
            break;
        case kGestureVelocityEdge:
            if (highVelocityEnd)
                next.velocityHigh = std::max(v, zone->velocityLow);
            else
                next.velocityLow = std::min(v, zone->velocityHigh);
            break;
        case kGestureLowRight:
            next.keyHigh = std::max(k, zone->keyLow);
            next.velocityLow = std::min(v, zone->velocityHigh);
            break;
        default:
            next.keyLow = std::min(k, zone->keyHigh);
            next.velocityHigh = std::max(v, zone->velocityLow);
            break;
        }
        if (next.keyLow != zone->keyLow || next.keyHigh != zone->keyHigh || next.velocityLow != zone->velocityLow
            || next.velocityHigh != zone->velocityHigh) {
            VsEditorUpdateLock lock(editor);
            takeUndoSnapshot();
            if (shift) {
                // The selection gets differences, not the held zone's new edges: dragging its high
                // key from 60 to 63 adds 3 to each selected zone. The walk reaches this zone too,
                // since it was selected above.
                moveSelectedEdges(program, next.keyLow - zone->keyLow, next.keyHigh - zone->keyHigh,
                                  next.velocityLow - zone->velocityLow, next.velocityHigh - zone->velocityHigh);
            } else {
                setZoneEdges(zone, next);
            }
            // Read back from the zone after the change. left and right carry keys, top and bottom
            // velocities, low ends first.
            tipRange = CRect(zone->keyLow, zone->velocityLow, zone->keyHigh, zone->velocityHigh);
            sampler->patchChanged(zone->getPatch(), false);
            if (!shift)
                tellZoneChanged();
            tipMode = kTipResize;
            redraw();
        }
        if (!editorviews::trackStep(this))
            break;
    }
    setCursorKind(mouse::kCursorArrow);
}

void KeyZonesView::moveZone(CDrawContext* context, VstSample* zone, const UPoint& press)
{
    const bool onlyWithShift = sampler->getOptionFlags() & VstSampler::kOptionMoveOnlyWithShift;
    if (onlyWithShift && !(context->getMouseButtons() & kButtonShift))
        return;
    VstSamplerPatch* program = focusProgram();
    CRect r;
    zoneRect(zone, r);
    const int32_t kw = zone->keyHigh - zone->keyLow;
    const int32_t vh = zone->velocityHigh - zone->velocityLow;
    // For a move, left and top keep the starting key and velocity, while right and bottom take the
    // place reached.
    tipRange = CRect(zone->keyLow, zone->velocityLow, 0, 0);
    setCursorKind(mouse::kCursorMove);
    bool fine = false;
    int32_t fineX = 0, fineY = 0;
    int32_t axis = 0; // 1 horizontal, 2 vertical while Command holds
    int32_t buttons = context->getMouseButtons();
    while (buttons & (kButtonPrimary | kButtonMiddle)) {
        const UPoint p = editorviews::pointerIn(this, context);
        autoScroll(p);
        // One pixel into the zone, because the corner was cut to whole pixels. At 2.95 pixels in
        // 256 rows a top velocity of 20 starts at 194.05; row 194 would read as 21, row 195 gives
        // 20.
        int32_t x = r.left + (p.x - press.x) + 1;
        int32_t y = r.top + (p.y - press.y) + 1;
        // Shift switches to fine movement from the point where it is first seen, and the drag
        // stays fine until its end. From fineX 200, a pointer travel to 240 counts as 210.
        if (!fine && (buttons & kButtonShift) && !onlyWithShift) {
            fine = true;
            fineX = x;
            fineY = y;
        }
        if (fine) {
            x = fineX + (x - fineX) / 4;
            y = fineY + (y - fineY) / 6;
        }
        x = std::min(x, int32_t(size.getWidth()));
        int32_t newLow = xToLane(x);
        // Keeps the zone's width at the top of the keyboard: a zone with kw = 12 whose low key
        // would be 120 is put at 115.
        if (newLow + kw > 127)
            newLow = 127 - kw;
        // Measured from where the zone is now, not from the press, so a pass after a move gives 0
        // until the pointer enters another key.
        int32_t dk = newLow - zone->keyLow;
        const int32_t v = std::min(127, yToVelocity(y));
        const int32_t newHigh = v < bottomVelocity ? bottomVelocity : std::max(v, vh);
        int32_t dv = newHigh - zone->velocityHigh;
        if (buttons & kButtonCommand) {
            // The first movement under Command picks the axis, with a tie going to the keys. The
            // axis then stays until Command is released.
            if (axis == 0 && (dk || dv)) {
                axis = std::abs(dv) > std::abs(dk) ? 2 : 1;
                setCursorKind(axis == 2 ? mouse::kCursorUpDown : mouse::kCursorLeftRight);
            }
            if (axis == 1)
                dv = 0;
            else if (axis == 2)
                dk = 0;
        } else {
            axis = 0;
        }
        // Held against the end of the range, the group stays as it is: no
        // snapshot, no notice, no redraw.
        if ((dk || dv) && selectionWouldMove(program, dk, dv)) {
            VsEditorUpdateLock lock(editor);
            takeUndoSnapshot();
            tipMode = kTipMove;
            sampler->setCurrentSample(zone);
            moveSelectedZones(program, dk, dv, !(buttons & kButtonOption));
            sampler->patchChanged(zone->getPatch(), false);
            // Taken from the zone after the move, since the limits of the group may have allowed
            // less than the pointer asked for.
            tipRange.right = zone->keyLow;
            tipRange.bottom = zone->velocityLow;
        }
        if (!editorviews::nextPass(this, context, buttons))
            break;
    }
    setCursorKind(mouse::kCursorArrow);
}

void KeyZonesView::rubberBand(CDrawContext* context, VstSample* pressZone, VstSamplerPatch* pressPatch,
                              const UPoint& press, bool state)
{
    VstSamplerPatch* program = focusProgram();
    // The start is held as key and velocity, not as a pixel, so the range keeps growing from it
    // when the view scrolls.
    const int32_t ks = std::clamp(xToLane(press.x), 0, 127);
    const int32_t vs = std::clamp(yToVelocity(press.y), 0, 127);
    tipMode = kTipSelection;
    tipRange = CRect(ks, vs, ks, vs);
    // No key or velocity is -1, so the first pass always applies the range, even when the pointer
    // has not moved.
    int32_t lastK = -1, lastV = -1;
    // The band's outline, on the window's overlay, from the first change on.
    URubberBand* band = nullptr;
    while (context->getMouseButtons() & kButtonPrimary) {
        const UPoint p = editorviews::pointerIn(this, context);
        const int32_t lowestBefore = lowestKey;
        const bool scrolled = autoScroll(p);
        const int32_t k = std::clamp(xToLane(p.x), 0, 127);
        const int32_t v = std::clamp(yToVelocity(p.y), 0, 127);
        // A sideways scroll counts as a change too: the key under the pointer may be the same, but
        // the outline has to be placed anew.
        if (k != lastK || v != lastV || lowestKey != lowestBefore) {
            lastK = k;
            lastV = v;
            const int32_t kl = std::min(k, ks), kh = std::max(k, ks);
            const int32_t vl = std::min(v, vs), vh = std::max(v, vs);
            tipRange = CRect(kl, vl, kh, vh);
            {
                VsEditorUpdateLock lock(editor);
                // Ranges are exclusive at the top, as the patch takes them.
                if (!pressZone)
                    program->setSelectionToRange(kl, kh + 1, vl, vh + 1, state);
                else if (pressPatch)
                    pressPatch->selectSamplesInRange(kl, kh + 1, vl, vh + 1, state);
            }
            // Sent after the block above has closed, so the update lock is already released.
            tellZoneChanged();
            redraw();
            const int32_t w = size.getWidth() - 1, h = size.getHeight() - 1;
            // Limited to the view, because the start of the band may have been scrolled out of
            // sight.
            const FTypes::Rect outline(std::clamp(int32_t(laneToX(kl)), 0, w), std::clamp(int32_t(velocityToY(vh + 1)), 0, h),
                                       std::clamp(int32_t(laneToX(kh + 1)), 0, w), std::clamp(int32_t(velocityToY(vl)), 0, h));
            if (!band)
                band = new URubberBand(this, outline, FTypes::Point(p.x, p.y),
                                       URubberBand::kFlip | URubberBand::kBottom | URubberBand::kRight);
            band->setRect(outline, FTypes::Point(p.x, p.y), true);
        } else if (scrolled) {
            redraw();
        }
        if (!editorviews::trackStep(this))
            break;
    }
    if (band) {
        band->hide();
        band->release();
    }
    redraw();
    tipMode = kTipNone;
}

bool KeyZonesView::onMouseEnter(const FTypes::Point& p)
{
    (void)p;
    return true;
}

bool KeyZonesView::onMouseMove(const FTypes::Point& where)
{
    VstSamplerPatch* program = focusProgram();
    if (locked || !program)
        return true;
    int32_t m = 0;
    if (gController) {
        const int32_t k = gController->getKeyModifiers();
        // Turned into the button bits, so that the tests below use the same constants as mouse().
        m = ((k & UKeyCode::kShift) ? kButtonShift : 0) | ((k & UKeyCode::kOption) ? kButtonOption : 0)
            | ((k & UKeyCode::kCommand) ? kButtonCommand : 0) | ((k & UKeyCode::kControl) ? kButtonControl : 0);
    }
    VstSamplerPatch* patch = program;
    VstSample* zone = findZoneAt(patch, xToLane(where.x), std::min(127, yToVelocity(where.y)));
    int32_t kind = mouse::kCursorArrow;
    // Command without Option toggles or draws a band instead of editing, so it shows the arrow
    // even over a zone's edge.
    if ((m & kButtonCommand) && !(m & kButtonOption)) {
        kind = mouse::kCursorArrow;
    } else if (!zone) {
        // The next two cases announce the split click: sideways arrows for a split at the key,
        // upright ones with Shift for a split at the velocity.
        kind = mouse::kCursorArrow;
    } else if (m == (kButtonOption | kButtonCommand)) {
        kind = mouse::kCursorLeftRight;
    } else if (m == (kButtonShift | kButtonOption | kButtonCommand)) {
        kind = mouse::kCursorUpDown;
    } else {
        CRect r;
        zoneRect(zone, r);
        const int32_t h = scale <= 0.25 ? 2 : scale <= 0.5 ? 4 : 8;
        // The same corners and edges as in mouse(); both places have to change together, or the
        // cursor would promise another gesture than the press starts.
        if ((where.x >= r.right - 8 && where.y >= r.bottom - 8) || (where.x <= r.left + 8 && where.y <= r.top + 8))
            kind = mouse::kCursorCorner;
        else if (where.x >= r.right - h || where.x <= r.left + h)
            kind = mouse::kCursorLeftRight;
        else if (where.y < r.bottom - h && where.y > r.top + h)
            kind = mouse::kCursorMove;
        else
            kind = mouse::kCursorUpDown;
    }
    setCursorKind(kind);
    return true;
}

bool KeyZonesView::onMouseLeave(const FTypes::Point& p)
{
    (void)p;
    setCursorKind(mouse::kCursorArrow);
    return true;
}

void KeyZonesView::getTooltip(FTypes::String& out, const FTypes::Point& p)
{
    tooltipText.clear();
    if (p.x >= 0 && p.y >= 0 && p.x < size.getWidth() && p.y < size.getHeight()) {
        // During an import drag over this view the tip tells what the drop will do, whatever the
        // tip mode says.
        if (auto* feedback = editorviews::currentImportDrag<KeyZonesDragFeedback>(this)) {
            tooltipText = feedback->describe();
        } else {
            auto name = [](int32_t key) {
                char text[16] = {};
                getNoteName(std::clamp(key, 0, 127), text, sizeof text);
                return std::string(text);
            };
            const int32_t k = xToLane(p.x);
            const int32_t v = std::clamp(yToVelocity(p.y), 0, 127);
            char text[400];
            switch (tipMode) {
            case kTipResize:
                tooltipText = "Resize Sample(s)\n";
                break;
            case kTipMove:
                // The last pair is the distance moved: from key 60, velocity 0 to key 63, velocity
                // 0 it reads (3 0).
                std::snprintf(text, sizeof text,
                              "Move Sample(s)\nFrom Key: %s (%d), Vel.:%d\nTo     Key: %s (%d), Vel.: %d  (%d %d)",
                              name(tipRange.left).c_str(), int(tipRange.left), int(tipRange.top),
                              name(tipRange.right).c_str(), int(tipRange.right), int(tipRange.bottom),
                              int(tipRange.right - tipRange.left), int(tipRange.bottom - tipRange.top));
                tooltipText = text;
                break;
            case kTipSelection:
                std::snprintf(text, sizeof text, "Sample(s) Selection\nKey: [%s - %s] (%d - %d)\nVel.: [%d - %d]",
                              name(tipRange.left).c_str(), name(tipRange.right).c_str(), int(tipRange.left),
                              int(tipRange.right), int(tipRange.top), int(tipRange.bottom));
                tooltipText = text;
                break;
            default:
                if (VstSamplerPatch* program = focusProgram()) {
                    VstSamplerPatch* patch = program;
                    if (VstSample* zone = findZoneAt(patch, k, std::min(127, yToVelocity(p.y)))) {
                        char zoneName[128] = "?";
                        zone->getName(zoneName);
                        // getName may leave an empty string in place of the question mark, so it
                        // is put back.
                        if (!zoneName[0])
                            std::snprintf(zoneName, sizeof zoneName, "?");
                        char first[64] = {}, second[64] = {};
                        zone->getParameterDisplay(0, first);
                        zone->getParameterDisplay(1, second);
                        std::snprintf(text, sizeof text, "%s [%s-%s]\nKey:[%s-%s] R:%s Vel.:[%d-%d]\n", zoneName, first,
                                      second, name(zone->keyLow).c_str(), name(zone->keyHigh).c_str(),
                                      name(zone->rootKey).c_str(), int(zone->velocityLow), int(zone->velocityHigh));
                        tooltipText = text;
                    }
                }
                break;
            }
            // The resize and zone texts end with a line break, and the pointer's key and velocity
            // follow on a line of their own. The other two texts already name their keys.
            if (tipMode != kTipMove && tipMode != kTipSelection) {
                std::snprintf(text, sizeof text, "Key: %s (%d), Vel.:%d", name(k).c_str(), int(k), int(v));
                tooltipText += text;
            }
        }
    }
    out = tooltipText.c_str();
}

bool KeyZonesView::onDrop(void** paths, int32_t count, int32_t type, const UPoint& where)
{
    // A false return means that the type is not taken here. Past this test the drop counts as
    // handled, even if nothing gets imported.
    if (type != 0 && type != 1 && type != 1000 && type != 1001)
        return false;
    VstSamplerPatch* program = focusProgram();
    if (!getMouseEnabled() || !program || !paths || count <= 0)
        return true;
    const UPoint p = editorviews::toLocal(this, where);
    const int32_t key = std::clamp(xToLane(p.x), 0, 127);
    VstKeyRange range { key, key, 0, 127 };
    // Copied before the import so that Undo can take it back. No mouse gesture is running, so the
    // limit of one copy a gesture does not apply.
    if (VstSamplerClipboard* board = undoClipboard()) {
        board->copyProgram(program);
        undoSnapshotHeld = true;
    }
    std::vector<VstPath> files;
    files.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (paths[i])
            files.emplace_back(static_cast<const char*>(paths[i]));
    // The pointers are gathered after the vector is complete; taken while it was still being
    // filled, they would depend on its elements never moving.
    std::vector<const VstPath*> list;
    for (const VstPath& f : files)
        list.push_back(&f);
    if (!list.empty() && program->importFiles(list.data(), int32_t(list.size()), range, true, false)) {
        sampler->patchChanged(program, false);
        redraw();
    }
    return true;
}

bool KeyZonesView::onDragOver(const FTypes::Point& p, CmObject* drag)
{
    (void)p;
    return editorviews::acceptImportDrag<KeyZonesDragFeedback>(drag, sampler);
}

bool KeyZonesView::onDragLeave(const FTypes::Point& p, CmObject* drag)
{
    (void)p;
    (void)drag;
    // Drawing the drag set the tip mode to a move; without this the normal tip would go on showing
    // a move after the drag has left.
    tipMode = kTipNone;
    return true;
}

int32_t KeyZonesView::onDrop(const FTypes::Point& p, CmObject* drag)
{
    (void)p;
    tipMode = kTipNone;
    return editorviews::dropImport<KeyZonesDragFeedback>(this, drag, getMouseEnabled());
}
