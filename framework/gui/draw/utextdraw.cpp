/*
 * Draws and measures 8-bit text on a physical draw device. Both jobs pass through prepareText,
 * which settles clip, font layout and shadow, and convertText, which turns the text into UTF-8 in
 * one shared buffer. Fonts measured without a device borrow a small offscreen that is made on
 * first use and dropped by the terminator. The buffer, the encoding and that offscreen are shared
 * without a lock, so calls must not overlap on several threads.
 */
#include "framework/core/fstartup.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ufont.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "platform/fonts/fonts.h"
#include "platform/gfx/canvas.h"
#include "platform/text/systemstring.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The encoding of 8-bit texts, fixed when the first text is converted.
bool gTextEncodingChosen = false;
platform::text::Encoding gTextEncoding = platform::text::Encoding::MacRoman;
// One buffer for every conversion, so that text drawing stops allocating once it is big enough.
std::string gTextBuffer;

// The measuring bitmap and its offscreen, made with the first text measured
// (a program that draws nothing opens no drawing library) and released in
// this order at exit.
struct TextMeasuring
{
    UBitmap* bitmap = nullptr;
    UOffscreen* offscreen = nullptr;
    ~TextMeasuring()
    {
        if (offscreen)
            offscreen->release();
        if (bitmap)
            bitmap->release();
    }
};

TextMeasuring gTextMeasuring;

// The measuring offscreen and its bitmap go; the encoding is chosen again
// with the next text.
bool textDrawShutdown()
{
    if (gTextMeasuring.offscreen)
        gTextMeasuring.offscreen->release();
    if (gTextMeasuring.bitmap)
        gTextMeasuring.bitmap->release();
    // Cleared so that the destructor of gTextMeasuring does not release the pair a second time,
    // and so that a later measurement makes a new one.
    gTextMeasuring.offscreen = nullptr;
    gTextMeasuring.bitmap = nullptr;
    gTextEncodingChosen = false;
    return true;
}

const FTerminator gTextDrawTerminator(&textDrawShutdown, "UDrawDevice");

} // namespace

bool UPhysicalDrawDevice::convertText(const char* text, std::string& out)
{
    if (!gTextEncodingChosen) {
        gTextEncodingChosen = true;
        gTextEncoding = LanguageSupport::getSystemLanguage() == 3 ? platform::text::Encoding::ShiftJISX0213
                                                                   : platform::text::Encoding::MacRoman;
    }
    // Emptied before the check, so a null or empty text leaves no remains of the previous one in
    // the shared buffer. The false result makes callers draw nothing or answer a width of 0.
    out.clear();
    if (!text || !*text)
        return false;
    return platform::text::convertBytes(text, std::strlen(text), gTextEncoding, platform::text::Encoding::UTF8, out);
}

bool UPhysicalDrawDevice::prepareText()
{
    if (!applyClip())
        return false;
    // The layout is kept until the font changes; one that came back null is asked for again at the
    // next call.
    if (fontChanged || !textLayout) {
        textLayout = font.getTextLayout();
        fontChanged = false;
    }
    // Without a context there is nothing to cast a shadow on, but the call still succeeds so that
    // text can be measured.
    if (context)
        state->shadow = shadow;
    return true;
}

void UPhysicalDrawDevice::drawString(const char* text, const FTypes::Point& p)
{
    if (!text || !prepareText())
        return;
    // Variant 1 clears a box behind the text first, one pixel taller than the font at both ends:
    // with p.y 20, ascent 9 and descent 3 it runs from 10 to 24.
    if (font.getVariant() == 1) {
        UTextMetrics m;
        getFontMetrics(m);
        int32_t width = getStringWidth(text);
        eraseRect(FTypes::Rect(p.x, p.y - m.ascent - 1, p.x + width, p.y + m.descent + 1));
        // The box took the shadow off; the text casts it again.
        prepareText();
    }
    if (!convertText(text, gTextBuffer) || !textLayout || !context)
        return;
    bool cast = beginCast();
    // Text is smoothed whatever the state says; the state's own setting is put back afterwards for
    // the shapes that follow.
    context->setAntialias(true);
    context->drawText(*textLayout, gTextBuffer.data(), gTextBuffer.size(), p.x, p.y);
    context->setAntialias(state->antialias);
    endCast(cast);
}

void UPhysicalDrawDevice::drawStringInRect(const char* text, const FTypes::Rect& r, int32_t flags, int32_t margin)
{
    if (!text)
        return;
    UTextMetrics m;
    getFontMetrics(m);
    int32_t width = getStringWidth(text);
    FTypes::Point p;
    // The low four bits choose the horizontal place, the next four the vertical one, and unknown
    // values centre. The margin counts only at the left and right.
    switch (flags & 0x0F) {
    case kAlignLeft:
        p.x = r.left + margin;
        break;
    case kAlignRight:
        p.x = r.right - width - margin;
        break;
    default:
        p.x = r.left + (r.right - r.left - width) / 2;
        break;
    }
    switch (flags & 0xF0) {
    case kAlignTop:
        p.y = r.top + m.ascent - m.descent + 1;
        break;
    case kAlignBottom:
        p.y = r.bottom;
        break;
    default:
        // p.y is the baseline, not the top: in a rectangle from 0 to 20 with ascent 9 and descent
        // 3 it becomes (20 - 12) / 2 + 9 = 13.
        p.y = r.top + (r.bottom - r.top - (m.ascent + m.descent)) / 2 + m.ascent;
        break;
    }
    drawString(text, p);
}

void UPhysicalDrawDevice::drawChar(char c, const FTypes::Point& p)
{
    const char text[2] = { c, 0 };
    drawString(text, p);
}

int32_t UPhysicalDrawDevice::getStringWidth(const char* text)
{
    // prepareText has to run first, since it renews the layout tested next.
    if (!prepareText() || !textLayout || !convertText(text, gTextBuffer))
        return 0;
    platform::fonts::LineExtent extent = platform::fonts::measureLine(*textLayout, gTextBuffer.data(),
                                                                      gTextBuffer.size());
    // Widths travel as 16-bit numbers: beyond 32767 pixels they wrap.
    return int16_t(extent.width);
}

void UPhysicalDrawDevice::getStringExtent(const char* text, FTypes::Rect& out)
{
    UTextMetrics m;
    getFontMetrics(m);
    out.set(0, 0, getStringWidth(text), m.height);
}

void UPhysicalDrawDevice::getFontMetrics(UTextMetrics& out)
{
    prepareText();
    const UFontMetrics* metrics = font.getMetrics();
    double size = font.getSize();
    // The font's metrics are fractions of its size, of either sign, and are cut to whole pixels:
    // 0.75 at size 13 gives 9. The height leaves the leading out.
    out.ascent = int32_t(std::fabs(metrics->ascent) * size);
    out.descent = int32_t(std::fabs(metrics->descent) * size);
    out.leading = int32_t(std::fabs(metrics->leading) * size);
    out.height = out.ascent + out.descent;
}

UOffscreen* UFont::getMeasuringOffscreen()
{
    // The pair serves every font, so each caller must set its own font before measuring; otherwise
    // the last one's would count.
    if (!gTextMeasuring.offscreen) {
        gTextMeasuring.bitmap = new UBitmap(UPoint(500, 100));
        gTextMeasuring.offscreen = new UOffscreen(gTextMeasuring.bitmap);
    }
    return gTextMeasuring.offscreen;
}

int32_t UFont::getStringWidth(const char* text) const
{
    // Tested before the offscreen is asked for, so a null text creates nothing.
    if (!text)
        return 0;
    UOffscreen* offscreen = getMeasuringOffscreen();
    offscreen->setFont(*this);
    return offscreen->getStringWidth(text);
}

void UFont::getTextMetrics(UTextMetrics& out) const
{
    UOffscreen* offscreen = getMeasuringOffscreen();
    offscreen->setFont(*this);
    offscreen->getFontMetrics(out);
}

void UFont::getStringExtent(const char* text, FTypes::Rect& out) const
{
    UOffscreen* offscreen = getMeasuringOffscreen();
    offscreen->setFont(*this);
    offscreen->getStringExtent(text, out);
}
