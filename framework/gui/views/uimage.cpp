/*
 * Shows one bitmap out of a list of counted frames and reports mouse events to an optional
 * listener. The shown bitmap is a plain pointer into that list and adds no reference, so the list
 * is what keeps it alive. Changing the choice only invalidates the view; the drawing itself
 * happens later in the background pass. A factory at the end picks the view class for a type
 * value.
 */
#include "framework/gui/views/uimage.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/files/fpath.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uanimatedimage.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/ucustomimage.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/ufilmstripanimation.h"
#include "framework/gui/views/urepeatedimage.h"
#include "framework/gui/views/uscaledbitmap.h"
#include "framework/gui/views/uscaledimage.h"
#include "framework/gui/views/utiledborderimage.h"
#include "framework/gui/views/utiledmarginimage.h"

#include <algorithm>

UImage::UImage()
    : UView(FTypes::Rect(0, 0, 0, 0))
{
}

UImage::UImage(const FTypes::Rect& frameRect, UBitmap* bitmap)
    : UView(frameRect)
{
    if (!bitmap)
        return;
    bitmap->incRef();
    FTypes::Rect r = frameRect;
    // A missing size is filled in from the bitmap: an empty frame at (10, 10) with a 32 by 16
    // bitmap becomes (10, 10, 42, 26).
    if (r.getWidth() <= 0)
        r.right = r.left + bitmap->getWidth();
    if (r.getHeight() <= 0)
        r.bottom = r.top + bitmap->getHeight();
    frame = URect(r);
    resetBounds();
    frames.push_back(bitmap);
    current = bitmap;
}

UImage::UImage(const FTypes::Rect& frameRect, int32_t firstResource, int16_t count, const FPath* module)
    : UView(frameRect)
{
    // The reference from creation passes straight to the list, so no incRef() is needed here.
    for (int32_t i = 0; i < count; i++)
        frames.push_back(new UBitmapResource(firstResource + i, module));
    current = frames.empty() ? nullptr : frames.front();
}

UImage::UImage(const UImage& other)
    : UView(other)
    , current(other.current)
    , frames(other.frames)
    , listener(other.listener)
    , drawMode(other.drawMode)
{
    for (UBitmap* b : frames)
        b->incRef();
}

UImage::~UImage()
{
    for (UBitmap* b : frames)
        b->release();
}

bool UImage::addFrame(UBitmap* bitmap)
{
    if (!bitmap)
        return false;
    bitmap->incRef();
    frames.push_back(bitmap);
    // With nothing shown, the first frame of the list appears, which need not be the one just
    // added.
    if (!current) {
        current = frames.front();
        invalidate();
    }
    return true;
}

bool UImage::addFrameResource(int32_t number, const FPath* module)
{
    auto* bitmap = new UBitmapResource(number, module);
    addFrame(bitmap);
    // addFrame() has taken its own reference, so the one from creation is given up.
    bitmap->release();
    return true;
}

bool UImage::selectFrame(int16_t index)
{
    // An index outside the list selects no bitmap and so shows nothing; the answer is still true.
    UBitmap* chosen = index >= 0 && size_t(index) < frames.size() ? frames[size_t(index)] : nullptr;
    if (chosen != current) {
        current = chosen;
        invalidate();
    }
    return true;
}

bool UImage::setBitmap(UBitmap* bitmap)
{
    if (current) {
        // Relies on the current bitmap being in the list, since erasing end() is undefined. The
        // replacement goes to the back: with three frames and the first one current, it gets index
        // 2 and the others move to 0 and 1.
        frames.erase(std::find(frames.begin(), frames.end(), current));
        current->release();
        current = nullptr;
    }
    if (bitmap) {
        bitmap->incRef();
        frames.push_back(bitmap);
        current = bitmap;
    }
    invalidate();
    return true;
}

bool UImage::drawBackground(const FTypes::Rect& update)
{
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    FTypes::Rect r(0, 0, current->getWidth(), current->getHeight());
    // The same rectangle serves as source and target, so the bitmap is not scaled. For a 100 by 50
    // bitmap and an update of (80, 20, 200, 200), just (80, 20, 100, 50) is drawn.
    if (r.bound(update) && !r.isEmpty())
        port.drawBitmapPart(current, r, r, drawMode);
    return true;
}

void UImage::notify(const char* name, const FTypes::Point& p)
{
    if (!listener)
        return;
    FMessage message(name);
    message.setObject("Where", new UPoint(p.x, p.y), 1);
    message.setObject("View", this, 0);
    listener->receiveMessage(&message);
}

bool UImage::onMouseDown(const FTypes::Point& p)
{
    // What the listener answers is ignored; the result comes from the base class.
    notify("MouseDown", p);
    return UView::onMouseDown(p);
}

bool UImage::onMouseUp(const FTypes::Point& p)
{
    notify("MouseUp", p);
    return UView::onMouseUp(p);
}

bool UImage::onMouseMove(const FTypes::Point& p)
{
    notify("MouseMove", p);
    return UView::onMouseMove(p);
}

UImage* createImageView(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type)
{
    // Only the low byte chooses the class. Type 0x101 makes a scaled image that is given 0x100,
    // while 0x102 makes a repeated image that is given the whole 0x102.
    switch (type & 0xFF) {
    case 1:
        return new UScaledImage(frame, bitmap, type & ~0xFF);
    case 2:
    case 4:
    case 6:
        return new URepeatedImage(frame, bitmap, type);
    case 8:
        return new UAnimatedImage(frame, bitmap, 1, nullptr, 17);
    case 16:
    case 17:
        return bitmap ? new UCustomImage(frame, bitmap, type, nullptr) : nullptr;
    case 32:
        return new UTiledMarginImage(frame, bitmap, type, URect(18, 18, 18, 18));
    case 64:
        return new UTiledBorderImage(frame, bitmap, type, URect(18, 18, 18, 18));
    default:
        return new UImage(frame, bitmap);
    }
}
