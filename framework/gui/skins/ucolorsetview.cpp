/*
 * Lays out, paints and runs a pop-up row of colour swatches with a line of text below it. Entry 0
 * is the default colour and entry k is colour k-1 of the set, so there is one entry more than the
 * set has colours. The highlight is the shared state: the selector sets it by row, drawing frames
 * that swatch and names it, and the selection is read back from it. The static chooser creates the
 * view, runs it through UPopupSelector and turns the chosen row into a set index.
 */
#include "framework/gui/skins/ucolorsetview.h"

#include "framework/core/utranslator.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowshape.h"

namespace {

// Both texts are translated on the first call and kept in statics, so later calls return the same
// pointers.
const char* colorSetText(bool noChange)
{
    static const char* defaultText = translateLiteral("Default Color");
    static const char* noChangeText = translateLiteral("No Change");
    return noChange ? noChangeText : defaultText;
}

constexpr uint32_t kSwatchPopupStyle = 0x10000000;

} // namespace

// The set is held as a plain pointer without a reference, so it must outlive the view.
UColorSetView::UColorSetView(int32_t swatchWidth, int32_t swatchHeight, UColorSet* set, const UColor& defaultColor,
                             bool withText)
    : UView(FTypes::Rect(0, 0, 1, 1))
    , UPopupSelector(this)
    , set(set)
    , defaultColor(defaultColor)
{
    // With three colours and a swatch width of 22 the row is 4 * 22 = 88 wide and spans 2 to 90.
    // The frame starts at 2 as well, so adding 4 on the right makes the view 92 wide without text
    // and leaves a margin of 2 on both sides.
    swatchRect = URect(0, 0, swatchWidth * entryCount(), swatchHeight);
    swatchRect.offset(2, 2);
    URect frame = swatchRect;
    if (withText) {
        textRect = measureTexts();
        textRect.moveTo(FTypes::Point(swatchRect.left, swatchRect.bottom));
        textRect.offset(0, 4);
        frame.join(textRect);
    }
    frame.right += 4;
    frame.bottom += 4;
    setFrame(frame, false);
}

UColorSetView::~UColorSetView()
{
    if (shape)
        shape->release();
}

int32_t UColorSetView::entryCount() const
{
    return (set ? set->countColors() : 0) + 1;
}

// Joins the extents of both fixed texts and every colour name, so the text area need not change
// size as the highlight moves. The font index must stay the one draw uses, or the names may not
// fit.
URect UColorSetView::measureTexts() const
{
    UScheme* scheme = UScheme::getCurrent();
    const UFont& font = scheme->getFont(5);
    URect all;
    auto measure = [&](const char* text) {
        FTypes::Rect extent;
        font.getStringExtent(text, extent);
        all.join(extent);
    };
    measure(colorSetText(false));
    measure(colorSetText(true));
    for (int32_t i = 0; set && i < set->countColors(); i++)
        measure(set->getColorName(i));
    all.right += 16;
    all.bottom += 4;
    return all;
}

void UColorSetView::setHighlight(int32_t index)
{
    // The highlight is stored even while the view is hidden; redrawing is asked for only when it
    // is visible.
    highlight = index;
    if (isVisible()) {
        invalidate();
        if (UWindow* window = getWindow())
            window->redrawWindow(true);
    }
}

bool UColorSetView::draw(const FTypes::Rect&)
{
    UScheme* app = UScheme::getApplicationScheme();
    if (!app)
        app = UScheme::getCurrent();
    UDrawPort port(this);
    port.setBrush(app->getBrush(32));
    port.fillRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
    port.setPen(app->getPen(33));
    port.frameRect(swatchRect);
    const int32_t n = entryCount() - 1;
    // The row was built as a whole multiple of the entry count, so this division leaves no
    // remainder.
    const int32_t ew = swatchRect.getWidth() / (n + 1);
    for (int32_t i = 0; i <= n; i++) {
        FTypes::Rect r(swatchRect.left + i * ew, swatchRect.top, swatchRect.left + (i + 1) * ew, swatchRect.bottom);
        // Without a set n is 0 and the loop ends after the default entry, so set is not touched.
        UColor c = i == 0 ? defaultColor : set->getColor(i - 1);
        // The highlighted entry is filled whole first and its colour then painted 2 pixels further
        // in, which leaves a frame around it.
        if (i == highlight) {
            port.setBrush(UBrush(int32_t(0)));
            port.fillRect(r);
            r = FTypes::Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
        }
        port.setBrush(UBrush(c));
        port.fillRect(r);
    }
    if (!textRect.isEmpty()) {
        port.setBrush(app->getBrush(32));
        port.fillRect(textRect);
        port.setFont(getScheme()->getFont(5));
        // A highlight outside 0 to n reads as no change. The last case needs a highlight of at
        // least 1, which implies a set with colours.
        const char* text = highlight < 0 || highlight > n ? colorSetText(true)
            : highlight == 0                              ? colorSetText(false)
                                                          : set->getColorName(highlight - 1);
        port.drawStringInRect(text, textRect, 1, 8);
    }
    return true;
}

bool UColorSetView::hitTest(const FTypes::Point& p, int32_t& row, int32_t& column)
{
    if (p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
        return false;
    const int32_t ew = getWidth() / entryCount();
    // A view narrower than its entry count would otherwise cause a division by zero below.
    if (ew == 0)
        return false;
    row = p.x / ew;
    column = 0;
    return true;
}

bool UColorSetView::setHighlight(int32_t row, int32_t, bool on)
{
    // Switching a row off is ignored, so the last highlighted entry stays selected until another
    // replaces it.
    if (on)
        setHighlight(row);
    return true;
}

bool UColorSetView::getSelection(int32_t& row, int32_t& column)
{
    row = highlight;
    column = 0;
    return true;
}

IWindowShape* UColorSetView::getWindowShape()
{
    // Built on first use from the layout fixed in the constructor, then kept. The view owns the
    // shape and releases it in its destructor; the caller gets the pointer without an added
    // reference.
    if (!shape) {
        URect outer = swatchRect;
        outer.inset(-1);
        shape = new UWindowShape(outer);
        if (!textRect.isEmpty()) {
            auto* text = new UWindowShape(textRect);
            shape->combine(text, 0);
            text->release();
        }
    }
    return shape;
}

bool UColorSetView::choose(UColorSet* set, int32_t& index, const FTypes::Point& anchor, const UColor& defaultColor,
                           int32_t swatchWidth, int32_t swatchHeight)
{
    auto* view = new UColorSetView(swatchWidth, swatchHeight, set, defaultColor, true);
    view->highlight = index;
    int32_t row = index;
    int32_t column = 0;
    bool chosen = UPopupSelector::popup(view, anchor, row, column, kSwatchPopupStyle);
    // The incoming index is an entry number, the outgoing one is a set index: picking entry 3
    // gives 2 and picking entry 0 gives -1. When nothing is chosen index keeps its incoming value.
    if (chosen)
        index = row - 1;
    view->release();
    return chosen;
}

int32_t UColorSetView::chooseIndex(UColorSet* set, int32_t index, const FTypes::Point& anchor,
                                   const UColor& defaultColor, int32_t swatchWidth, int32_t swatchHeight)
{
    int32_t result = index;
    return choose(set, result, anchor, defaultColor, swatchWidth, swatchHeight) ? result : index;
}
