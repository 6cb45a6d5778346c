/*
 * Draws a mark beside a title and turns a click or the space key into a change of the bound value.
 * The base class does the tracking, the value change, the title and the width, and a subclass adds
 * its mark through drawMark and getMarkWidth, on which the title's position, the focus frame and
 * the width depend. The bits in boxFlags steer both sides: radio and push change what a click
 * does, own font and active change the look. Repainting usually goes through the window, so that
 * the background under the title is drawn first.
 */
#include "framework/gui/controls/ucheckbox.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/theme/theme.h"

CM_IMPLEMENT_CLASS(UCheckBoxBase, UControl)
CM_IMPLEMENT_CLASS(UCustomCheckBox, UCheckBoxBase)
CM_IMPLEMENT_CLASS(UCheckBox, UCustomCheckBox)
CM_IMPLEMENT_CLASS(UCustomRadioButton, UCheckBoxBase)
CM_IMPLEMENT_CLASS(URadioButton, UCustomRadioButton)

namespace {

constexpr uint8_t kCheckBoxSpaceKey = 7;

int32_t checkBoxThemeMetric(int32_t metric, int32_t fallback)
{
    // The fallback goes in first, so it remains the result when the theme leaves v untouched.
    int32_t v = fallback;
    platform::theme::getMetric(metric, v);
    return v;
}

// The scheme the boxes measure their titles with, whatever they draw with.
UScheme* checkBoxMeasuringScheme()
{
    UScheme* scheme = UScheme::getDialogScheme();
    return scheme ? scheme : UScheme::getCurrent();
}

// The theme's mark in the port's device coordinates.
void checkBoxDrawThemeMark(UCheckBoxBase& box, UDrawPort& port, int32_t kind, int32_t width, int32_t height)
{
    UPhysicalDrawDevice* device = port.getDevice();
    if (!device || !device->applyClip() || !device->getContext())
        return;
    const int32_t top = box.getMarkTop(height);
    FTypes::Rect r(0, top, width, top + height);
    // The theme draws straight into the device's context and not through the port, so the port's
    // transform has to be applied by hand.
    port.getTransform().map(r);
    platform::theme::Button b;
    b.kind = kind;
    const bool active = box.getBoxFlags() & UCheckBoxBase::kActive;
    // A disabled or deactivated box shows the inactive look even while it is pressed.
    if (box.isEnabled() && active)
        b.state = box.isHilited() ? platform::theme::kButtonPressed : platform::theme::kButtonActive;
    else
        b.state = platform::theme::kButtonInactive;
    b.on = box.getIntValue() != 0;
    b.adornment = box.hasFocus() ? platform::theme::kAdornmentFocus : 0;
    platform::theme::drawButton(*device->getContext(), b, r.left, r.top, r.getWidth(), r.getHeight());
}

} // namespace

UCheckBoxBase::UCheckBoxBase()
{
    setFocusable(true);
}

UCheckBoxBase::UCheckBoxBase(const FTypes::Rect& frame, UValue* v, const char* title)
    : UControl(frame, title, v)
{
    setFocusable(true);
    resetBounds();
    // In this constructor getMarkWidth is still the base's and returns 0, so the width has no room
    // for a mark; a subclass with a mark has to measure again once its own override is in force.
    sizeToFit(0, 0);
}

// The flag makes drawTitle and drawFocusFrame use this font. An enabled title then keeps the
// font's own colour, and the width is still measured with the scheme's font.
void UCheckBoxBase::setTitleFont(const UFont& font)
{
    titleFont = font;
    boxFlags |= kOwnFont;
}

// Only the right edge moves; both margins are ignored. With a mark of 14 and a title 50 wide the
// width is 14 + 26 + 50 = 90, and without a title 14 + 1 = 15.
void UCheckBoxBase::sizeToFit(int32_t, int32_t)
{
    const int32_t m = getMarkWidth();
    int32_t width = m + 1;
    if (getName()[0]) {
        UFont font(checkBoxMeasuringScheme()->getFont(1));
        width = m + 26 + font.getStringWidth(getName());
    }
    if (width == frame.getWidth())
        return;
    FTypes::Rect r(frame.left, frame.top, FTypes::coordinateSum(frame.left, width), frame.bottom);
    if (parent)
        parent->setSubviewFrame(this, r, isVisible());
    else
        setFrame(r, false);
}

bool UCheckBoxBase::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    drawMark(port);
    drawTitle(port);
    return true;
}

void UCheckBoxBase::drawTitle(UDrawPort& port)
{
    UScheme* scheme = getScheme();
    const bool own = boxFlags & kOwnFont;
    UFont font(own ? titleFont : scheme->getFont(1));
    if (isEnabled() && !own)
        font.setColor(scheme->getColor(20));
    port.setFont(font);
    UTextMetrics metrics;
    port.getFontMetrics(metrics);
    // Centres the line of text and gives its baseline: with height 20, ascent 10 and descent 3 it
    // is 10 + (20 - 13) / 2 = 13. The metrics are the port's, so the font must be set before they
    // are read.
    FTypes::Point origin(getMarkWidth() + 5, metrics.ascent + (getHeight() - metrics.ascent - metrics.descent) / 2);
    // The disabled colour applies to an own font too, unlike the enabled one.
    if (!isEnabled()) {
        font.setColor(scheme->getColor(21));
        port.setFont(font);
    }
    port.drawString(getName(), origin);
}

bool UCheckBoxBase::activate(bool state)
{
    if (state)
        boxFlags |= kActive;
    else
        boxFlags &= ~kActive;
    invalidate();
    return UControl::activate(state);
}

// A hidden box needs nothing and a deferred one is only marked invalid. Otherwise the window
// updates at once, which is how the pressed look appears while onMouseDown is still looping.
bool UCheckBoxBase::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    // Never outside the window's update: the title's background comes first.
    if (UWindow* window = getWindow()) {
        invalidRect(r);
        window->redrawWindow(false);
    }
    return true;
}

void UCheckBoxBase::clicked()
{
    const int32_t minimum = value->getMin();
    const int32_t maximum = value->getMax();
    // A radio box that is already on ignores the click and sends no notice; nothing here turns
    // other boxes off.
    if ((boxFlags & kRadio) && value->getValue() != minimum)
        return;
    if (boxFlags & kPush) {
        value->setValueNotify(maximum);
        value->setValueNotify(minimum);
    } else {
        // Anything but the minimum counts as on: in a range of 0 to 100 a value of 40 goes to 0,
        // not to 100.
        value->setValueNotify(value->getValue() == minimum ? maximum : minimum);
    }
}

bool UCheckBoxBase::onMouseDown(const FTypes::Point&)
{
    if (!isEnabled())
        return true;
    // Tracking and the value's notices run other code that may drop the box, so it holds a
    // reference on itself until the last member access.
    incRef();
    const FTypes::Rect r(0, 0, getWidth(), getHeight());
    setFlag(kHilited, true);
    redrawRect(r);
    // If the button is already up, the loop never runs and the press still counts as a click.
    bool inside = true;
    UWindowServices& services = UWindowServices::get();
    // Remembers the flags last painted, so the box is redrawn only when the pointer crosses its
    // edge and not on each pass.
    uint32_t drawn = flags;
    while (getMouseButtons()) {
        FTypes::Point p;
        getMousePosition(p);
        inside = containsPoint(p);
        setFlag(kHilited, inside);
        if (flags != drawn) {
            redrawRect(r);
            drawn = flags;
        }
        if (!services.trackIdle())
            break;
    }
    // The highlight goes before the value changes, so redraws set off by the notice already show
    // the released mark.
    setFlag(kHilited, false);
    if (inside)
        clicked();
    redrawRect(r);
    decRef();
    return true;
}

bool UCheckBoxBase::onKeyDown(const UKeyCode& key)
{
    if (!value || key.virtualKey != kCheckBoxSpaceKey)
        return false;
    if (!isEnabled())
        return true;
    // Space toggles a box only in a modal dialog.
    UWindow* window = getWindow();
    if (!window || !window->isKindOf("UModalDialog"))
        return false;
    const int32_t minimum = value->getMin();
    if ((boxFlags & kRadio) && value->getValue() != minimum)
        return true;
    value->setValueNotify(value->getValue() == minimum ? value->getMax() : minimum);
    return true;
}

void UCheckBoxBase::onFocus()
{
    invalidate();
}

// Repaints at once where possible, because drawFocusFrame only draws the frame and never erases
// it.
void UCheckBoxBase::onBlur()
{
    invalidate();
    if (UWindow* window = getWindow())
        if (!isUpdateDeferred())
            window->redrawWindow(false);
}

void UCheckBoxBase::drawFocusFrame(bool focused)
{
    if (!isEnabled() || !focused)
        return;
    UDrawPort port(this);
    port.setFont((boxFlags & kOwnFont) ? titleFont : getScheme()->getFont(1));
    FTypes::Rect text;
    port.getStringExtent(getName(), text);
    FTypes::Rect r(0, 0, text.getWidth(), text.getHeight());
    // Uses the same left offset as drawTitle; the two must change together or the frame slips off
    // the text.
    r.offset(getMarkWidth() + 5, (getBounds().getHeight() - text.getHeight()) / 2);
    UPen pen(0);
    pen.style = UPen::kStyleFocus;
    pen.antialias = true;
    port.setPen(pen);
    port.moveTo(FTypes::Point(r.left, r.top));
    port.lineTo(FTypes::Point(r.right, r.top));
    port.lineTo(FTypes::Point(r.right, r.bottom));
    port.lineTo(FTypes::Point(r.left, r.bottom));
    port.lineTo(FTypes::Point(r.left, r.top));
}

UCustomCheckBox::UCustomCheckBox(const FTypes::Rect& frame, UValue* v, const char* title)
    : UCheckBoxBase(frame, v, title)
{
}

int32_t UCustomCheckBox::getMarkWidth() const
{
    return checkBoxThemeMetric(platform::theme::kMetricCheckBoxWidth, 14);
}

void UCustomCheckBox::drawMark(UDrawPort& port)
{
    checkBoxDrawThemeMark(*this, port, platform::theme::kButtonCheckBox, getMarkWidth(),
                          checkBoxThemeMetric(platform::theme::kMetricCheckBoxHeight, 14));
}

// Completes a default-constructed box. The width comes last because it depends on the title and
// the frame set before it.
void UCustomCheckBox::setupSchemeControl(const FTypes::Rect& r, int32_t, UValue* v, const char* title)
{
    setFrame(r, false);
    setValue(v);
    UView::setName(title);
    sizeToFit(0, 0);
}

UCheckBox::UCheckBox(const FTypes::Rect& frame, UValue* v, const char* title)
    : UCustomCheckBox(frame, v, title)
{
    // Measures again now that getMarkWidth gives the theme's width: with a mark of 14 and a title
    // 50 wide, the base constructor's 76 becomes 90.
    sizeToFit(0, 0);
}

UCustomRadioButton::UCustomRadioButton()
{
    boxFlags |= kRadio;
}

UCustomRadioButton::UCustomRadioButton(const FTypes::Rect& frame, UValue* v, const char* title)
    : UCheckBoxBase(frame, v, title)
{
    boxFlags |= kRadio;
}

int32_t UCustomRadioButton::getMarkWidth() const
{
    return checkBoxThemeMetric(platform::theme::kMetricRadioButtonWidth, 14);
}

void UCustomRadioButton::drawMark(UDrawPort& port)
{
    const int32_t side = getMarkWidth();
    // The mark is square, so the width metric serves as its height too.
    checkBoxDrawThemeMark(*this, port, platform::theme::kButtonRadio, side, side);
}

void UCustomRadioButton::setupSchemeControl(const FTypes::Rect& r, int32_t, UValue* v, const char* title)
{
    setFrame(r, false);
    setValue(v);
    UView::setName(title);
    sizeToFit(0, 0);
}

URadioButton::URadioButton(const FTypes::Rect& frame, UValue* v, const char* title)
    : UCustomRadioButton(frame, v, title)
{
    sizeToFit(0, 0);
}

UCrossBox::UCrossBox(const FTypes::Rect& frame, UValue* v, const char* title)
    : UCheckBoxBase(frame, v, title)
{
}

void UCrossBox::drawMark(UDrawPort& port)
{
    UScheme* scheme = getScheme();
    const int32_t top = getMarkTop(13);
    FTypes::Rect r(0, top, 13, top + 13);
    scheme->drawElement(port, r, (!isEnabled() || isHilited()) ? 8 : 7, nullptr);
    if (getIntValue() != getMin()) {
        r.inset(3);
        scheme->drawCross(port, r, scheme->getColor(13));
    }
}

UBitmapCheckBox::UBitmapCheckBox(const FTypes::Rect& frame, UValue* v, const char* title, UBitmap* b)
    : UCheckBoxBase(frame, v, title)
    , bitmap(b)
{
    if (bitmap)
        bitmap->incRef();
    sizeToFit(0, 0);
}

// Takes a reference of its own, since the destructor of each copy releases one.
UBitmapCheckBox::UBitmapCheckBox(const UBitmapCheckBox& other)
    : UCheckBoxBase(other)
    , bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->incRef();
}

UBitmapCheckBox::~UBitmapCheckBox()
{
    if (bitmap)
        bitmap->decRef();
}

int32_t UBitmapCheckBox::getMarkWidth() const
{
    return bitmap ? bitmap->getWidth() : 0;
}

// Disabled wins over pressed: on and pressed is 3 + 1 = 4, while on and disabled is 5 whether
// pressed or not.
int32_t UBitmapCheckBox::getImageIndex() const
{
    int32_t index = getIntValue() == getMin() ? 0 : 3;
    if (!isEnabled())
        index += 2;
    else if (isHilited())
        index += 1;
    return index;
}

void UBitmapCheckBox::drawMark(UDrawPort& port)
{
    if (!bitmap)
        return;
    // In a bitmap 84 high each image is 14 high, so index 4 is cut from rows 56 to 70. Rows beyond
    // a multiple of six are not shown.
    const int32_t h = bitmap->getHeight() / 6;
    const int32_t w = bitmap->getWidth();
    const int32_t top = getMarkTop(h);
    const int32_t index = getImageIndex();
    port.drawBitmapPart(bitmap, FTypes::Rect(0, index * h, w, (index + 1) * h), FTypes::Rect(0, top, w, top + h), 4);
}

bool UBitmapCheckBox::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    // Transparent pixels would let the previous image show through, so the window repaints the
    // background first; an opaque bitmap is drawn over directly.
    if (bitmap && bitmap->hasTransparentColor()) {
        invalidRect(r);
        if (UWindow* window = getWindow())
            window->redrawWindow(false);
        return true;
    }
    draw(r);
    return true;
}

UBitmapRadioButton::UBitmapRadioButton(const FTypes::Rect& frame, UValue* v, const char* title, UBitmap* b)
    : UBitmapCheckBox(frame, v, title, b)
{
    // The flag changes only how clicks and keys act; the images are chosen as for the check box.
    boxFlags |= kRadio;
    sizeToFit(0, 0);
}
