#include "framework/gui/app/udatapackage.h"

CM_IMPLEMENT_CLASS(UDataPackage, CmObject)

UDataPackage::UDataPackage()
    : items(0, 10)
{
    items.ownership = CmContainer::kRetains;
}

UDataPackage::UDataPackage(const UDataPackage& other)
    : CmObject(other)
    , items(0, 10)
{
    items.copyFrom(other.items);
}

UDataPackage::~UDataPackage() = default;

void UDataPackage::removeAll()
{
    items.removeAll();
}

bool UDataPackage::add(CmObject* object)
{
    return object && items.add(object);
}

int32_t UDataPackage::getCount() const
{
    return items.getCount();
}

CmObject* UDataPackage::getItem(int32_t position, const char* className) const
{
    if (position < 0 || position >= items.getCount())
        return nullptr;
    CmObject* item = items.at(position);
    if (!item || (className && !item->isKindOf(className)))
        return nullptr;
    return item;
}

bool UDataPackage::canConvert(int32_t position, const char* className) const
{
    return getItem(position, className) != nullptr;
}

CmObject* UDataPackage::getItemAs(int32_t position, const char* className) const
{
    CmObject* item = getItem(position, className);
    if (item)
        item->incRef();
    return item;
}

// Without the converter registry no path becomes another object, so every
// item stays where it is.
void UDataPackage::resolvePaths() {}
