#include "framework/gui/draw/uskinbitmapcollection.h"

#include "framework/gui/draw/uresource.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <algorithm>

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
