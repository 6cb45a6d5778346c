/*
 * Keeps a ready-made picture of the text and just copies it to the screen in draw. The picture is
 * created when the view is attached, and render fills it again when the value reports a change.
 * Text is first drawn upright into a temporary bitmap, then turned into the kept one, whose size
 * stays that of the view at creation.
 */
#include "framework/gui/lists/ubitmaprotatetextdisplay.h"

#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"

CM_IMPLEMENT_CLASS(UBitmapRotateTextDisplay, UBitmapTextDisplay)

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const FTypes::Rect& r, int32_t s, UValue* v, UBitmapFont* f,
                                                   const char* text, const char* title)
    : UBitmapTextDisplay(r, s, v, f, text, title)
{
}

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& other)
    : UBitmapTextDisplay(other)
    , image(other.image)
{
    // The copy shares the bitmap instead of rendering its own, so it takes a reference to match
    // the decRef in its destructor.
    if (image)
        image->incRef();
}

UBitmapRotateTextDisplay::~UBitmapRotateTextDisplay()
{
    if (image)
        image->decRef();
}

void UBitmapRotateTextDisplay::makeImage()
{
    if (!image) {
        image = new UDIBitmap(UPoint(getWidth(), getHeight()), 32);
        image->setOpacity((style & kOpaque) ? 255 : -1);
    }
    render();
}

void UBitmapRotateTextDisplay::render()
{
    if (!image)
        return;
    // A quarter turn swaps the sides: a view of 20 by 100 gets a work bitmap of 100 by 20, which
    // fills it once turned.
    const bool turned = style & (kRotate90 | kRotate270);
    const int32_t w = turned ? getHeight() : getWidth();
    const int32_t h = turned ? getWidth() : getHeight();
    if (w <= 0 || h <= 0)
        return;
    auto* work = new UDIBitmap(UPoint(w, h), 32);
    work->setOpacity((style & kOpaque) ? 255 : -1);
    {
        auto* offscreen = new UOffscreen(work);
        drawTextOn(*offscreen, FTypes::Rect(0, 0, w, h));
        offscreen->release();
    }
    // The tests run in this order, so the first set bit decides if a style carries several.
    if (style & kRotate90)
        image->rotate270From(work);
    else if (style & kRotate180)
        image->rotate180From(work);
    else if (style & kRotate270)
        image->rotate90From(work);
    else if (style & kRotate360)
        image->copyFromBitmap(work, URect(0, 0, w, h), URect(0, 0, w, h), 4);
    work->release();
}

bool UBitmapRotateTextDisplay::onAttach(UView* p)
{
    if (!image)
        makeImage();
    return UBitmapTextDisplay::onAttach(p);
}

void UBitmapRotateTextDisplay::update(CmObject* sender, int32_t message)
{
    if (sender == value && message == kChanged)
        render();
    UBitmapTextDisplay::update(sender, message);
}

bool UBitmapRotateTextDisplay::draw(const FTypes::Rect&)
{
    if (!image)
        return true;
    UDrawPort port(this);
    port.drawBitmap(image, FTypes::Point(0, 0), 4);
    return true;
}
