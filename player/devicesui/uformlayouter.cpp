/*
 * Lays out form controls row by row inside an area, using a cursor that the placing methods
 * advance. Each add method sizes a rectangle at the cursor, creates the control there and passes
 * it to finish, which puts it into the view if there is one. Alignment decides what x means and
 * which way it moves. Labels and buttons leave the cursor in the row so that more can follow,
 * while text edits, frames, lists and separators move it down.
 */
#include "player/devicesui/uformlayouter.h"

#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/views/uscheme.h"
#include "player/devicesui/useparator.h"

CM_IMPLEMENT_CLASS(UFormLayouter, CmObject)

UFormLayouter::UFormLayouter(UView* v)
    : view(v)
{
    if (view)
        area = FTypes::Rect(0, 0, view->getWidth(), view->getHeight());
    // Must follow the area, since the cursor starts from its corner.
    reset();
}

// Uses the view's scheme, or the current one when there is no view. Without a scheme every metric
// is 0, so spacing and row height collapse to nothing.
int32_t UFormLayouter::metric(int32_t index) const
{
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    return scheme ? scheme->getMetric(index) : 0;
}

void UFormLayouter::reset()
{
    spacing = metric(kMetricSpacing);
    x = area.left + spacing;
    y = area.top + spacing;
    rowHeight = metric(kMetricRowHeight);
    alignment = kLeft;
}

// x is the next left edge for kLeft, the next right edge for kRight and the middle for the other
// two. In an area from 0 to 300 with spacing 10 that is 10, 290 and 150.
void UFormLayouter::resetX()
{
    switch (alignment) {
    case kCentred:
    case kSpread:
        x = area.left + (area.right - area.left) / 2;
        break;
    case kLeft:
        x = area.left + spacing;
        break;
    case kRight:
        x = area.right - spacing;
        break;
    default:
        break;
    }
}

// Moves x but not y, so one row can take controls from the left and then, after a switch, from the
// right.
void UFormLayouter::setAlignment(int16_t mode)
{
    alignment = mode;
    resetX();
}

// The step uses the current rowHeight, which addLabel, addButton and addTextEdit set. After a
// button it is therefore the button height.
void UFormLayouter::nextRow()
{
    y += spacing + rowHeight;
    resetX();
}

void UFormLayouter::previousRow()
{
    y -= spacing + rowHeight;
    resetX();
}

void UFormLayouter::halfRowDown()
{
    y += (spacing + rowHeight) / 2;
    resetX();
}

void UFormLayouter::halfRowUp()
{
    y -= (spacing + rowHeight) / 2;
    resetX();
}

// Moves by exactly n, without adding spacing.
void UFormLayouter::moveDown(int32_t n)
{
    y += n;
    resetX();
}

void UFormLayouter::moveUp(int32_t n)
{
    y -= n;
    resetX();
}

// Remembers the old y for getRemainingArea. With h = -1 the current rowHeight counts, and
// addButton changes that only later, so pass the height for a row of buttons. For a bottom of 200,
// spacing 10 and h = 20, y becomes 170. x is not reset.
void UFormLayouter::moveToBottom(int32_t h)
{
    savedY = y;
    y = area.bottom - spacing - (h == -1 ? rowHeight : h);
}

void UFormLayouter::moveToTop()
{
    y = area.top + spacing;
}

// With x = 10, w = 50 and spacing 10, kLeft gives 10 to 60 and moves x to 70; kRight mirrors this.
// The centred modes leave x alone, so a second call in the row returns the same place; placeRects
// is the way to centre several.
FTypes::Rect UFormLayouter::placeRect(int32_t w)
{
    FTypes::Rect r(0, y, 0, y + rowHeight);
    switch (alignment) {
    case kLeft:
        r.left = x;
        r.right = x + w;
        x += w + spacing;
        break;
    case kRight:
        r.left = x - w;
        r.right = x;
        x -= w + spacing;
        break;
    default:
        r.left = x - w / 2;
        r.right = x + w / 2;
        break;
    }
    return r;
}

// Leaves x at the far edge without spacing, so the row is used up. In the centred modes the result
// is a default rectangle.
FTypes::Rect UFormLayouter::fillRestOfRow()
{
    FTypes::Rect r;
    if (alignment == kLeft) {
        r = FTypes::Rect(x, y, area.right - spacing, y + rowHeight);
        x = r.right;
    } else if (alignment == kRight) {
        r = FTypes::Rect(area.left + spacing, y, x, y + rowHeight);
        x = r.left;
    }
    return r;
}

// After moveToBottom this is the gap between the saved y and the bottom row, so y must still be at
// that row. With savedY = 40, y = 170 and spacing 10 it runs from 40 to 160.
FTypes::Rect UFormLayouter::getRemainingArea() const
{
    if (savedY < 0)
        return FTypes::Rect(area.left + spacing, y, area.right - spacing, area.bottom - spacing);
    return FTypes::Rect(area.left + spacing, savedY, area.right - spacing, y - spacing);
}

// Expects x at the start of a row. The height from placeRect is replaced by h, and y moves by h
// and not by rowHeight.
FTypes::Rect UFormLayouter::placeFullWidth(int32_t h)
{
    FTypes::Rect r = placeRect(area.right - area.left - 2 * spacing);
    r.bottom = r.top + h;
    y += h + spacing;
    resetX();
    return r;
}

// Fills a row without moving y. With kRight the first rectangle is the rightmost.
void UFormLayouter::placeRects(int32_t w, FTypes::Rect* rects, int32_t n)
{
    if (!rects || n <= 0)
        return;
    if (alignment == kLeft || alignment == kRight) {
        for (int32_t i = 0; i < n; i++)
            rects[i] = placeRect(w);
        return;
    }
    int32_t left = 0;
    int32_t step = 0;
    if (alignment == kSpread) {
        // Equal gaps, including both ends: a width of 300 with three of 50 gives (300 - 150) / 4 =
        // 37, so they start at 37, 124 and 211. The division's remainder ends up at the right.
        int32_t gap = (area.right - area.left - w * n) / (n + 1);
        left = area.left + gap;
        step = w + gap;
    } else {
        // Centres the group as a whole: for x = 150, w = 50, n = 3 and spacing 10, left is 150 -
        // 75 - 10 = 65 and the group ends at 235.
        left = x - w * n / 2 - (n - 1) * spacing / 2;
        step = w + spacing;
    }
    for (int32_t i = 0; i < n; i++)
        rects[i] = FTypes::Rect(left + i * step, y, left + i * step + w, y + rowHeight);
}

// Without a view the control is returned unattached, and equalizeWidths can add it to a parent
// later. An attachment of 0 keeps the control's own setting.
UView* UFormLayouter::finish(UView* control, int16_t attachment)
{
    if (!control)
        return nullptr;
    if (view)
        view->addView(control);
    if (attachment != 0)
        control->setAttachment(attachment);
    return control;
}

UView* UFormLayouter::addLabel(int32_t w, const char* text, int16_t attachment)
{
    // Has to be set before placeRect, which takes the height from it.
    rowHeight = metric(kMetricRowHeight);
    // A width of 0 or less means the text's own width, or the whole area if that cannot be
    // measured or is 0.
    if (w <= 0) {
        UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
        w = scheme ? scheme->getFont(1).getStringWidth(text ? text : "") : 0;
        if (w <= 0)
            w = area.right - area.left;
    }
    int32_t align = alignment == kLeft ? ULabel::kLeft : alignment == kRight ? ULabel::kRight : 0;
    return finish(new ULabel(placeRect(w), text, align, 0), attachment);
}

UView* UFormLayouter::addButton(int32_t w, const char* text, int16_t attachment, int32_t style)
{
    rowHeight = metric(kMetricButtonHeight);
    if (w <= 0)
        w = metric(kMetricButtonWidth);
    return finish(new UTextButton(placeRect(w), style, nullptr, text), attachment);
}

UView* UFormLayouter::addTextEdit(int32_t w, int32_t style, const char* text, const char* initial,
                                  int16_t attachment)
{
    rowHeight = metric(kMetricRowHeight);
    if (w <= 0)
        w = area.right - area.left - 2 * spacing;
    auto* edit = new UTextEdit(placeRect(w), style, initial ? initial : "", text, 0);
    // Moves on only after the rectangle is taken, so text edits stack one per row.
    nextRow();
    return finish(edit, attachment);
}

// Spans the area without side margins. From y = 100 with spacing 10 the line covers 105 to 110 and
// the next row starts at 120.
UView* UFormLayouter::addSeparator()
{
    y += spacing / 2;
    auto* line = new USeparator(FTypes::Rect(area.left, y, area.right, y + spacing / 2));
    y += spacing + spacing / 2;
    resetX();
    return finish(line, 0);
}

UView* UFormLayouter::addFrame(int32_t w, int32_t h, int32_t style, const char* title)
{
    if (w <= 0)
        w = area.right - area.left - 2 * spacing;
    FTypes::Rect r = placeRect(w);
    r.bottom = r.top + h;
    // The cursor ends up below the frame, so controls meant to sit inside it need y moved back up
    // first.
    y += h + spacing;
    resetX();
    return finish(new UFrame(r, style, title), 0);
}

UView* UFormLayouter::addStringList(int32_t w, int32_t h)
{
    if (w <= 0)
        w = area.right - area.left - 2 * spacing;
    FTypes::Rect r = placeRect(w);
    r.bottom = r.top + h;
    y += h + spacing;
    resetX();
    return finish(new UStringList(r, 0x80010), 0);
}

// The widest view must be known before any is resized, hence two passes. Views only grow, with
// their left edges fixed: widths 40 and 70 with a minimum of 60 both become 70. Null entries are
// skipped, and the result is the rightmost edge, or 0 for an empty list.
int32_t UFormLayouter::equalizeWidths(const std::vector<UView*>& views, UView* parent, int32_t minimum)
{
    int32_t m = minimum;
    for (UView* v : views)
        if (v && v->getFrame().getWidth() > m)
            m = v->getFrame().getWidth();
    int32_t rightmost = 0;
    for (UView* v : views) {
        if (!v)
            continue;
        FTypes::Rect f = v->getFrame();
        if (f.getWidth() != m) {
            f.right = f.left + m;
            v->setFrame(f, false);
        }
        if (parent)
            parent->addView(v);
        if (v->getFrame().right > rightmost)
            rightmost = v->getFrame().right;
    }
    return rightmost;
}
