/*
 * Keeps an ordered list of objects and hands them out by position, either as they are or converted
 * by the global converter. The lookups go through getItem, which checks the range and the class;
 * canConvert and getItemAs add the converter when the class does not fit. Without a global
 * converter only direct matches succeed.
 */
#include "framework/gui/app/udatapackage.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/uconverter.h"

CM_IMPLEMENT_CLASS(UDataPackage, CmObject)

UDataPackage::UDataPackage()
    : items(0, 10)
{
    // The array holds the references, which is why add and removeAll do no counting themselves.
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
    CmObject* item = getItem(position, nullptr);
    if (!item || !className)
        return false;
    return item->isKindOf(className) || (gConverter && gConverter->canConvert(item, className));
}

// Both branches leave the caller with one reference to release, whether the item is shared or
// newly made.
CmObject* UDataPackage::getItemAs(int32_t position, const char* className) const
{
    CmObject* item = getItem(position, nullptr);
    if (!item)
        return nullptr;
    if (!className || item->isKindOf(className)) {
        item->incRef();
        return item;
    }
    return gConverter ? gConverter->convert(item, className) : nullptr;
}

void UDataPackage::resolvePaths()
{
    if (!gConverter)
        return;
    for (int32_t i = 0; i < items.getCount(); ++i) {
        CmObject* item = items.at(i);
        if (!item || !item->isKindOf("FPath"))
            continue;
        // Asking for "CmObject" accepts a result of any class. A path that converts to nothing
        // stays in place, and since items are replaced one for one, positions do not shift.
        if (CmObject* made = gConverter->convert(item, "CmObject")) {
            items.replaceAt(i, made);
            made->release();
        }
    }
}

int32_t UDataPackage::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Get Text Item"))
        return CmObject::receiveMessage(message);
    if (!canConvert(0, "CmString"))
        return 0;
    CmObject* item = getItemAs(0, "CmString");
    auto* text = cmCast<CmString>(item);
    // canConvert only finds a filter; the conversion itself can still give null, which is sent as
    // an empty text.
    message->setString("Text", text ? text->text() : "");
    if (item)
        item->release();
    return 1;
}
