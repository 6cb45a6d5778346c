#include "framework/gui/draw/uskinbitmap.h"

#include "framework/gui/draw/uresource.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UBitmapCollection, CmObject)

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

// ---- ISkinDependent

ISkinDependent::ISkinDependent()
    : ISkinDependent(true)
{
}

ISkinDependent::ISkinDependent(bool registerNow)
{
    if (registerNow)
        if (USkinServices* services = USkinServices::get())
            services->addSkinDependent(this);
}

ISkinDependent::~ISkinDependent()
{
    if (USkinServices* services = USkinServices::get())
        services->removeSkinDependent(this);
}

// ---- USkinBitmap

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

// ---- UBitmapCollection

UBitmapCollection::UBitmapCollection(UBitmap* first)
{
    appendBitmap(first);
    current = getAt(0);
}

UBitmapCollection::UBitmapCollection(const int32_t* numbers, const FPath* module)
{
    for (const int32_t* n = numbers; n && *n; ++n)
        bitmaps.push_back(new UBitmapResource(*n, module));
    current = bitmaps.empty() ? nullptr : bitmaps.front();
}

UBitmapCollection::UBitmapCollection(int32_t first, int32_t count, const FPath* module)
{
    for (int32_t i = 0; i < count; ++i)
        bitmaps.push_back(new UBitmapResource(first + i, module));
    current = bitmaps.empty() ? nullptr : bitmaps.front();
}

UBitmapCollection::UBitmapCollection(const UBitmapCollection& other)
    : CmObject(other)
    , bitmaps(other.bitmaps)
    , current(other.current)
{
    for (UBitmap* b : bitmaps)
        b->addRef();
}

UBitmapCollection::~UBitmapCollection()
{
    for (UBitmap* b : bitmaps)
        b->release();
    bitmaps.clear();
    current = nullptr;
}

bool UBitmapCollection::appendBitmap(UBitmap* bitmap)
{
    if (bitmap)
        bitmaps.push_back(bitmap);
    return true;
}

bool UBitmapCollection::addResource(int32_t number, const FPath* module)
{
    bitmaps.push_back(new UBitmapResource(number, module));
    return true;
}

bool UBitmapCollection::select(int32_t index)
{
    current = getAt(index);
    return true;
}

int32_t UBitmapCollection::getCount() const
{
    return int32_t(bitmaps.size());
}

UBitmap* UBitmapCollection::getCurrent() const
{
    return current;
}

UBitmap* UBitmapCollection::getAt(int32_t index) const
{
    return index >= 0 && index < int32_t(bitmaps.size()) ? bitmaps[size_t(index)] : nullptr;
}

// ---- USkinBitmapCollection

USkinBitmapCollection::USkinBitmapCollection(const char* name)
    : name(name)
{
}

USkinBitmapCollection::USkinBitmapCollection(const USkinBitmapCollection& other)
    : UBitmapCollection(other)
    , ISkinDependent(false)
    , skinCollection(other.skinCollection)
    , name(other.name)
{
    if (skinCollection)
        skinCollection->addRef();
}

USkinBitmapCollection::~USkinBitmapCollection()
{
    if (skinCollection)
        skinCollection->release();
    skinCollection = nullptr;
}

void USkinBitmapCollection::skinChanged()
{
    USkinServices* services = USkinServices::get();
    if (!services || !services->hasBuilder() || !services->hasDescription())
        return;
    UBitmapCollection* fresh = services->findSkinBitmapCollection(name ? name : "");
    if (fresh)
        fresh->addRef();
    if (skinCollection)
        skinCollection->release();
    skinCollection = fresh;
}

bool USkinBitmapCollection::appendBitmap(UBitmap* bitmap)
{
    return skinCollection && skinCollection->appendBitmap(bitmap);
}

bool USkinBitmapCollection::addResource(int32_t number, const FPath* module)
{
    return skinCollection && skinCollection->addResource(number, module);
}

bool USkinBitmapCollection::select(int32_t index)
{
    return skinCollection && skinCollection->select(index);
}

int32_t USkinBitmapCollection::getCount() const
{
    return skinCollection ? skinCollection->getCount() : 0;
}

UBitmap* USkinBitmapCollection::getCurrent() const
{
    return skinCollection ? skinCollection->getCurrent() : nullptr;
}

UBitmap* USkinBitmapCollection::getAt(int32_t index) const
{
    return skinCollection ? skinCollection->getAt(index) : nullptr;
}
