#include "framework/gui/draw/uoffscreen.h"

#include "framework/base/cmlinkedlist.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/theme/theme.h"

int32_t UOffscreen::liveViewOffscreens = 0;

UOffscreen::UOffscreen(CmObject* viewOwner, const FTypes::Rect& windowRect)
    : rect(windowRect)
    , viewOffscreen(true)
    , ownState(new UDrawState)
{
    owner = viewOwner;
    state = ownState.get();
    liveViewOffscreens++;
}

UOffscreen::UOffscreen(UBitmap* target)
    : bitmap(target)
    , ownState(new UDrawState)
{
    state = ownState.get();
    if (!bitmap)
        return;
    // Held, so that an offscreen outliving its maker's reference never draws into freed memory.
    bitmap->addRef();
    bitmap->getRect(rect);
    uint8_t* pixels = nullptr;
    int32_t stride = 0;
    int32_t width = bitmap->getWidth(), height = bitmap->getHeight();
    if (auto* dib = cmCast<UDIBitmap>(bitmap)) {
        // Only 32-bit pixels are the canvas's format.
        if (dib->getDepth() == 32) {
            pixels = dib->getPixels();
            stride = UDIBitmap::getRowBytes(dib);
        }
    } else {
        pixels = static_cast<uint8_t*>(bitmap->getNative());
        stride = width * 4;
    }
    ownCanvas = platform::gfx::Canvas::create(pixels, width, height, stride);
    context = ownCanvas.get();
    if (context) {
        // The base state matches a reset record: no antialiasing.
        context->setAntialias(false);
        context->save();
    }
}

UOffscreen::UOffscreen(const UOffscreen& other)
    : UPhysicalDrawDevice(other)
    , rect(other.rect)
    , bitmap(other.bitmap)
    , viewOffscreen(other.viewOffscreen)
{
    if (bitmap)
        bitmap->addRef();
}

UOffscreen::~UOffscreen()
{
    // The copy that made the record stands for the offscreen; clones end nothing.
    if (viewOffscreen && ownState) {
        liveViewOffscreens--;
        if (liveViewOffscreens >= 1)
            return;
        if (owner)
            owner->update(this, kOwnerForgetDevice);
        return;
    }
    if (ownCanvas) {
        ownCanvas->flush();
        ownCanvas.reset();
        context = nullptr;
    }
    if (ownState && bitmap)
        bitmap->markChanged(0);
    if (bitmap)
        bitmap->release();
}

bool UOffscreen::copyToScreen(UPhysicalDrawDevice* screen, const FTypes::Rect& /*r*/, bool /*flag*/)
{
    return screen != nullptr;
}
