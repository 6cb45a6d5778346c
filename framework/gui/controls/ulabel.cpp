/*
 * Draws a view's name as one line of text and, when asked, fits the frame to it. Changes of text
 * or font go through setName and setFont, which call sizeToFit only if kSizeToText is set; the
 * alignment bits then decide which edges stay put. UBlinkLabel adds a blink driven by idle calls:
 * setBlinking turns the calls on and off, and onIdle passes the clock to blinkAt, which shows or
 * hides the view.
 */
#include "framework/gui/controls/ulabel.h"

#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "platform/ui/ui.h"

CM_IMPLEMENT_CLASS(ULabel, UView)

ULabel::ULabel(const FTypes::Rect& r, const char* text, int32_t align, int32_t opts)
    : UView(r, text)
    , font(UScheme::getCurrent()->getFont(1))
    , alignment(align)
    , options(opts)
{
    font.setColor(UScheme::getCurrent()->getColor(20));
    if (options & kSizeToText)
        sizeToFit(0, 0);
}

void ULabel::setFont(const UFont& f)
{
    font = f;
    if (options & kSizeToText)
        sizeToFit(0, 0);
}

bool ULabel::draw(const FTypes::Rect&)
{
    FTypes::Rect r = getClientRect();
    r.left += 1;
    r.right -= 1;
    UDrawPort port(this);
    if (font.getVariant() == 1)
        if (UBrush* background = getBackground())
            port.setBrush(*background);
    port.setFont(font);
    port.drawStringInRect(getName(), r, alignment, 0);
    return true;
}

void ULabel::setName(const char* text)
{
    // A null text counts as empty. Setting the text already shown ends here, so repeated updates
    // cost neither a measurement nor a redraw.
    if (FTypes::String(getName()).compare(text ? text : "", 0) == 0)
        return;
    UView::setName(text);
    if (options & kSizeToText)
        sizeToFit(0, 0);
    invalidate();
}

void ULabel::sizeToFit(int32_t, int32_t)
{
    // An empty label keeps its frame, so a later text still has a position and edges to be aligned
    // to.
    if (!getName()[0])
        return;
    FTypes::Rect extent;
    font.getStringExtent(getName(), extent);
    // The two extra pixels match the inset of one pixel on each side in draw; without them a
    // fitted text would be wider than its drawing rectangle.
    const int32_t w = extent.getWidth() + 2;
    const int32_t h = extent.getHeight();
    const FTypes::Rect f = frame;
    if (w == f.getWidth() && h == f.getHeight())
        return;
    FTypes::Rect r = f;
    if (alignment & kLeft) {
        r.right = FTypes::coordinateSum(f.left, w);
    } else if (alignment & kRight) {
        r.left = FTypes::coordinateSum(f.right, -int64_t(w));
    } else {
        // With neither side bit the text stays centred: a frame from 10 to 110 and a width of 60
        // give left 10 + (100 - 60) / 2 = 30 and right 90. The 64-bit arithmetic keeps the
        // difference from overflowing.
        r.left = FTypes::coordinateSum(f.left, (int64_t(f.right) - f.left - w) / 2);
        r.right = FTypes::coordinateSum(r.left, w);
    }
    if (alignment & kTop) {
        r.bottom = FTypes::coordinateSum(f.top, h);
    } else if (alignment & kBottom) {
        r.top = FTypes::coordinateSum(f.bottom, -int64_t(h));
    } else {
        r.top = FTypes::clampCoordinate((int64_t(f.top) + f.bottom - h) / 2);
        r.bottom = FTypes::coordinateSum(r.top, h);
    }
    // Inside a parent the change goes through the parent, which is also told whether the label is
    // visible; a label without one sets its frame directly.
    if (parent)
        parent->setSubviewFrame(this, r, isVisible());
    else
        setFrame(r, false);
}

bool ULabel::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool widthChanged = oldBounds.getWidth() != bounds.getWidth();
    const bool heightChanged = oldBounds.getHeight() != bounds.getHeight();
    // Redraws only if the text moves within the frame. An alignment of exactly kTop or kBottom is
    // centred across, so a new width shifts it; exactly kLeft or kRight is centred in height. Zero
    // is centred both ways and redraws even at an unchanged size.
    if ((widthChanged && ((alignment & kRight) || alignment == kTop || alignment == kBottom))
        || (heightChanged && ((alignment & kBottom) || alignment == kLeft || alignment == kRight)) || alignment == 0)
        invalidate();
    return UView::onParentResized(oldBounds);
}

UBlinkLabel::UBlinkLabel(const FTypes::Rect& r, const char* text, int32_t align, int32_t opts)
    : ULabel(r, text, align, opts)
{
}

UBlinkLabel::~UBlinkLabel()
{
    if (blinking)
        setIdleEnabled(false);
}

void UBlinkLabel::setBlinking(bool state)
{
    // Idle calls are switched only on a real change of state, so each enabling is matched by one
    // disabling, here or in the destructor.
    if (state == blinking)
        return;
    blinking = state;
    setIdleEnabled(state);
    if (!state)
        show();
}

void UBlinkLabel::blinkAt(uint32_t ticks)
{
    // With a period of 500, remainders 0 to 250 hide the label and 251 to 499 show it. The phase
    // comes from the clock alone, so labels with the same period blink together.
    if (ticks % uint32_t(period) > uint32_t(period / 2))
        show();
    else
        hide();
}

void UBlinkLabel::onIdle(int64_t)
{
    if (blinking)
        blinkAt(platform::ui::backend().getTicks());
}
