/*
 * Draws the text of a value with a reference-counted bitmap font. draw opens a port on the view
 * and goes through drawText to drawTextOn, which takes any device, so a subclass can send the same
 * drawing to an offscreen bitmap. The unit is appended and, if the style asks for it, the middle
 * is cut out to fit the width before the font draws the string.
 */
#include "framework/gui/lists/ubitmaptextdisplay.h"

#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UBitmapTextDisplay, UTextDisplay)

UBitmapTextDisplay::UBitmapTextDisplay(const FTypes::Rect& r, int32_t s, UValue* v, UBitmapFont* f,
                                       const char* text, const char* title)
    : UTextDisplay(r, s, v, title, 0)
    , bitmapFont(f)
{
    if (bitmapFont)
        bitmapFont->incRef();
    // With no value passed in, value must already have been set by the base constructor. A
    // caller's own value keeps its content, and text is ignored.
    if (!v && text)
        value->fromString(text);
    resetBounds();
}

UBitmapTextDisplay::UBitmapTextDisplay(const UBitmapTextDisplay& other)
    : UTextDisplay(other)
    , bitmapFont(other.bitmapFont)
{
    if (bitmapFont)
        bitmapFont->incRef();
}

UBitmapTextDisplay::~UBitmapTextDisplay()
{
    if (bitmapFont)
        bitmapFont->decRef();
}

int32_t UBitmapTextDisplay::parseRotationWords(const char* text)
{
    int32_t bits = 0;
    if (!text)
        return 0;
    static constexpr struct
    {
        const char* word;
        int32_t bit;
    } words[] = { { "rotate-90", kRotate90 }, { "rotate-180", kRotate180 }, { "rotate-270", kRotate270 },
                  { "rotate-360", kRotate360 } };
    for (const auto& w : words) {
        const size_t n = std::strlen(w.word);
        // A digit right after the word rules the match out, so "rotate-900" doesn't set kRotate90.
        // The search then goes on one character further, and different words add up their bits.
        for (const char* p = std::strstr(text, w.word); p; p = std::strstr(p + 1, w.word))
            if (!std::isdigit(uint8_t(p[n])))
                bits |= w.bit;
    }
    return bits;
}

void UBitmapTextDisplay::setBitmapFont(UBitmapFont* f)
{
    // Besides saving a redraw, this keeps the decRef below from dropping the last reference to the
    // font about to be kept.
    if (f == bitmapFont)
        return;
    if (bitmapFont)
        bitmapFont->decRef();
    bitmapFont = f;
    if (bitmapFont)
        bitmapFont->incRef();
    changed(kChanged);
}

void UBitmapTextDisplay::getShownText(FTypes::String& text)
{
    getText(text);
    if ((!value || value->isEnabled() || !(style & kHideInactive)) && unit.length() > 0) {
        text.append(" ");
        text.append(unit);
    }
}

// Cuts characters from the middle, one more each pass, until the text with its dots is narrower
// than r. With 10 characters the first try keeps 9, 5 in front and 4 behind. Fewer than 8
// characters, or no fitting candidate down to 2 kept ones, leave the text as it was.
void UBitmapTextDisplay::shortenText(FTypes::String& text, const FTypes::Rect& r)
{
    if (!bitmapFont)
        return;
    const int32_t n = text.length();
    const int32_t width = r.right - r.left;
    if (n < 8 || bitmapFont->getStringWidth(text) <= width)
        return;
    for (int32_t keep = n - 1; keep >= 2; --keep) {
        const int32_t head = (keep + 1) / 2;
        const int32_t tail = keep - head;
        FTypes::String candidate(text.text(), head);
        candidate.append("...");
        candidate.append(text.text() + n - tail);
        if (bitmapFont->getStringWidth(candidate) < width) {
            text = candidate;
            return;
        }
    }
}

void UBitmapTextDisplay::drawTextOn(UDrawDevice& device, const FTypes::Rect& r)
{
    FTypes::String text;
    getText(text);
    if (ownLook & kOwnBrush) {
        device.setBrush(brush);
        device.fillRect(r);
    }
    if ((!value || value->isEnabled() || !(style & kHideInactive)) && unit.length() > 0) {
        text.append(" ");
        text.append(unit);
    }
    // Shortening comes after the unit is added, so the measured width includes it.
    if (style & kFitString)
        shortenText(text, r);
    if (bitmapFont)
        bitmapFont->drawString(text, &device, URect(r), justification, 4, 4);
}

void UBitmapTextDisplay::drawText(UDrawPort& port, const FTypes::Rect& r)
{
    drawTextOn(port, r);
}

bool UBitmapTextDisplay::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    drawText(port, FTypes::Rect(0, 0, getWidth(), getHeight()));
    return true;
}

bool UBitmapTextDisplay::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred())
        return invalidRect(r);
    return invalidate();
}

// Keeps the top left corner and moves the other two edges. The unit counts, as getShownText adds
// it under the same condition as the drawing.
void UBitmapTextDisplay::sizeToFit(int32_t extraWidth, int32_t extraHeight)
{
    if (!bitmapFont)
        return;
    FTypes::String text;
    getShownText(text);
    URect r = frame;
    r.right = r.left + bitmapFont->getStringWidth(text) + extraWidth;
    r.bottom = r.top + bitmapFont->getHeight() + extraHeight;
    setFrame(r, true);
}

void UBitmapTextDisplay::resetBounds()
{
    bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
}
