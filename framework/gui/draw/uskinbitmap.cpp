#include "framework/gui/draw/uskinbitmap.h"

#include "framework/gui/draw/uresource.h"

#include <algorithm>

namespace {

USkinServices* skinServicesInstalled = nullptr;

} // namespace

USkinServices* USkinServices::get()
{
    return skinServicesInstalled;
}

void USkinServices::set(USkinServices* services)
{
    skinServicesInstalled = services;
}

USkinBitmap::USkinBitmap(const char* name)
    : name(name ? name : "")
{
    skinChanged();
}

USkinBitmap::USkinBitmap(const USkinBitmap& other)
    : UBitmap(other)
    , ISkinDependent(false)
    , skinBitmap(other.skinBitmap)
    , name(other.name)
{
    if (skinBitmap)
        skinBitmap->addRef();
}

USkinBitmap::~USkinBitmap()
{
    if (skinBitmap)
        skinBitmap->release();
    skinBitmap = nullptr;
}

void USkinBitmap::skinChanged()
{
    if (skinBitmap)
        skinBitmap->release();
    skinBitmap = nullptr;
    USkinServices* services = USkinServices::get();
    if (!services || !services->hasBuilder())
        return;
    skinBitmap = services->findSkinBitmap(name.c_str());
    if (skinBitmap)
        skinBitmap->addRef();
}

void* USkinBitmap::getNative()
{
    return skinBitmap ? skinBitmap->getNative() : nullptr;
}

URect& USkinBitmap::getRect(URect& out)
{
    if (skinBitmap)
        return skinBitmap->getRect(out);
    out = URect(0, 0, 0, 0);
    return out;
}

int32_t USkinBitmap::getWidth()
{
    return skinBitmap ? skinBitmap->getWidth() : 0;
}

int32_t USkinBitmap::getHeight()
{
    return skinBitmap ? skinBitmap->getHeight() : 0;
}

int32_t USkinBitmap::getDepth()
{
    return skinBitmap ? skinBitmap->getDepth() : 0;
}

void USkinBitmap::setTransparentColor(const UColor& color)
{
    if (skinBitmap)
        skinBitmap->setTransparentColor(color);
}

void USkinBitmap::clearTransparentColor()
{
    if (skinBitmap)
        skinBitmap->clearTransparentColor();
}

bool USkinBitmap::hasTransparentColor() const
{
    return skinBitmap && skinBitmap->hasTransparentColor();
}

UColor* USkinBitmap::getTransparentColor() const
{
    return skinBitmap ? skinBitmap->getTransparentColor() : nullptr;
}

bool USkinBitmap::allocate()
{
    return skinBitmap && skinBitmap->allocate();
}

bool USkinBitmap::copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return skinBitmap && skinBitmap->copyFromBitmap(source, sourceRect, destRect, mode);
}

bool USkinBitmap::copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return skinBitmap && skinBitmap->copyFromDevice(device, sourceRect, destRect, mode);
}

UBitmap* USkinBitmap::createSection(const URect& area)
{
    return skinBitmap ? skinBitmap->createSection(area) : nullptr;
}

bool USkinBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    // Without a skin bitmap nothing is drawn, not even the placeholder frame.
    return skinBitmap && skinBitmap->drawTo(device, sourceRect, destRect, mode);
}

bool USkinBitmap::markChangedAt(const UPoint& where)
{
    UPoint copy = where;
    return skinBitmap && skinBitmap->markChangedAt(copy);
}
