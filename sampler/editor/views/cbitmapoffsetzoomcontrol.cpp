/*
 * Paints an offset and zoom bar from numbered images of a reference-counted bitmap collection, on
 * top of COffsetZoomControl, which supplies the thumb and handle rectangles. Without a collection
 * or a draw device, painting falls back to the base class entirely. Otherwise the layers go down
 * back to front: track, thumb, handle, label.
 */
#include "sampler/editor/views/cbitmapoffsetzoomcontrol.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/editor/views/offsetzoomcontrol.h"

#include <algorithm>
#include <cstdio>

CBitmapOffsetZoomControl::CBitmapOffsetZoomControl(const URect& size, CControlListener* listener, int32_t tag,
                                                   UBitmapCollection* collection)
    : COffsetZoomControl(size, listener, tag, nullptr, nullptr, 2048)
    , collection(collection)
{
    // The reference taken here is given back in the destructor, so the collection stays valid for
    // as long as the bar holds the pointer.
    if (collection)
        collection->incRef();
}

CBitmapOffsetZoomControl::~CBitmapOffsetZoomControl()
{
    if (collection)
        collection->decRef();
}

namespace {

// The image repeated from the rectangle's left edge to its right, as tall as
// the rectangle.
void offsetZoomTile(UDrawDevice* device, UBitmap* image, const CRect& r)
{
    const int32_t iw = image->getWidth();
    const int32_t ih = image->getHeight();
    // An image of zero width would never advance x, and the loop below would not end.
    if (iw <= 0 || ih <= 0)
        return;
    for (int32_t x = r.left; x < r.right; x += iw) {
        // The last tile is cut to fit: a 250 wide rectangle with a 100 wide image gets parts of
        // 100, 100 and 50.
        const int32_t part = std::min(iw, r.right - x);
        device->drawBitmapPart(image, FTypes::Rect(0, 0, part, ih), FTypes::Rect(x, r.top, x + part, r.bottom), 4);
    }
}

} // namespace

void CBitmapOffsetZoomControl::draw(CDrawContext* c)
{
    UDrawDevice* device = c->device;
    if (!collection || !device) {
        COffsetZoomControl::draw(c);
        return;
    }
    if (UBitmap* track = collection->getAt(8))
        offsetZoomTile(device, track, size);
    else {
        c->setFillColor(colorBlack);
        c->fillRect(size);
    }
    const CRect thumb = getThumbRect();
    // The middle fills the whole thumb, so the ends must be drawn after it or they would be
    // covered.
    if (UBitmap* middle = collection->getAt(9))
        offsetZoomTile(device, middle, thumb);
    if (UBitmap* leftEnd = collection->getAt(10))
        device->drawBitmap(leftEnd, FTypes::Point(thumb.left, thumb.top), 4);
    if (UBitmap* rightEnd = collection->getAt(11))
        device->drawBitmap(rightEnd, FTypes::Point(thumb.right - rightEnd->getWidth(), thumb.top), 4);
    const CRect handle = getHandleRect();
    c->setFillColor(handleColor);
    c->fillRect(handle);
    c->setFrameColor(colorBlack);
    c->drawRect(handle);
    if (UScheme* scheme = getScheme())
        device->setFont(scheme->getFont(2));
    c->setFontColor(textColor);
    device->drawStringInRect("Zoom", handle, 0, 0);
    setDirty(false);
}
