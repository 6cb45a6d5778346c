#include "sampler/pluginui/coffscreencontext.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <cstdio>

COffscreenContext::COffscreenContext(UView* owner, int32_t width, int32_t height, const CColor& background)
{
    (void)owner;
    bitmap = new UDIBitmap(UPoint(width, height), 32);
    device = new UOffscreen(bitmap);
    device->setBrush(UBrush(UColor::fromRGB(background.packedRGB())));
    device->fillRect(FTypes::Rect(0, 0, width, height));
}

COffscreenContext::~COffscreenContext()
{
    if (device)
        device->release();
    device = nullptr;
    if (bitmap)
        bitmap->decRef();
    bitmap = nullptr;
}

void COffscreenContext::copyFrom(CDrawContext* destination, const URect& destRect, const UPoint& offset)
{
    // The offscreen's drawing is complete in the bitmap once it goes.
    if (device)
        device->release();
    device = nullptr;
    if (destination && destination->device) {
        const FTypes::Rect source(offset.x, offset.y, offset.x + destRect.getWidth(), offset.y + destRect.getHeight());
        destination->device->drawBitmapPart(bitmap, source, destRect, 4);
    }
    device = new UOffscreen(bitmap);
}
