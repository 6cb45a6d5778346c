#include "framework/gui/values/ustringvalue.h"

#include "framework/base/cmcontainer.h"
#include "framework/base/cmref.h"
#include "framework/base/cmstring.h"
#include "framework/base/fstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <memory>

CM_IMPLEMENT_CLASS(UStringValue, UValue)
CM_IMPLEMENT_CLASS(UStringListValue, UIntDefValue)
CM_IMPLEMENT_CLASS(URecentStringListValue, UStringListValue)

UStringValue::UStringValue(const char* initial)
    : text(initial ? initial : "")
{
}

bool UStringValue::load(FArchive& archive)
{
    FString read;
    if (!read.readFromArchive(archive))
        return false;
    text.assign(read.text());
    notifyTarget();
    changed(kChanged);
    return archive.getError() == 0;
}

bool UStringValue::store(FArchive& archive) const
{
    FString written(text.text());
    return written.writeToArchive(archive) && archive.getError() == 0;
}

bool UStringValue::storeAttributes(FAttributes& list) const
{
    list.setString("String", text.text(), true);
    return true;
}

bool UStringValue::loadAttributes(FAttributes& list)
{
    const char* s = list.getString("String");
    if (s)
        text.assign(s);
    changed(kChanged);
    return s != nullptr;
}

void UStringValue::setFrom(UValue* other)
{
    if (!other || !other->isKindOf("UStringValue"))
        return;
    setText(static_cast<UStringValue*>(other)->getString().text());
    notifyTarget();
}

void UStringValue::toString(FTypes::String& out) const
{
    out.assign(text);
}

void UStringValue::setText(const char* newText)
{
    if (text.compare(newText ? newText : "", 0) != 0) {
        text.assign(newText ? newText : "");
        changed(kChanged);
    }
}

void UStringValue::setTextNotify(const char* newText)
{
    setText(newText);
    notifyTarget();
}

void UStringValue::fromString(const char* newText)
{
    setTextNotify(newText);
}

UStringListValue::UStringListValue(const char* const* texts)
    : UIntDefValue(-1, -1, 0)
{
    flags = kModeList | kEnabled;
    strings.ownership = CmContainer::kTakesOver;
    addStrings(texts);
}

UStringListValue::UStringListValue(const UStringListValue& other)
    : UIntDefValue(other)
    , IStringList()
{
    strings.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.strings.getCount(); ++i)
        strings.add(new CmString(*static_cast<CmString*>(other.strings.at(i))));
}

UStringListValue::~UStringListValue()
{
    strings.removeAll();
}

int32_t UStringListValue::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IStringList::iid) {
        incRef();
        *obj = static_cast<IStringList*>(this);
        return kResultOk;
    }
    return UIntDefValue::queryInterface(iid, obj);
}

bool UStringListValue::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count) || count < 0)
        return false;
    bool ok = true;
    // Each text must be there: a short stream ends the loop at once, so a
    // huge count costs nothing.
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = new CmString;
        if (!entry->load(archive)) {
            entry->decRef();
            ok = false;
            break;
        }
        strings.add(entry);
    }
    setMax(strings.getCount() - 1);
    notifyTarget();
    changed(kChanged);
    return ok && archive.getError() == 0;
}

bool UStringListValue::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(strings.getCount()))
        return false;
    for (int32_t i = 0; i < strings.getCount(); ++i) {
        if (!strings.at(i)->store(archive))
            return false;
    }
    return archive.getError() == 0;
}

bool UStringListValue::storeAttributes(FAttributes& list) const
{
    UIntDefValue::storeAttributes(list);
    list.setObject("Strings", new CmLinkedList(strings), FAttributes::kOwned);
    return true;
}

bool UStringListValue::loadAttributes(FAttributes& list)
{
    UIntDefValue::loadAttributes(list);
    if (const CmRef<CmObject> held = CmRef<CmObject>::adopt(list.takeObject("Strings", "CmContainer"))) {
        auto* container = static_cast<CmContainer*>(held.get());
        strings.removeAll();
        // Only texts become entries: every entry is read as a CmString.
        for (int32_t i = 0; i < container->getCount(); ++i) {
            if (auto* s = cmCast<CmString>(container->at(i)))
                strings.add(new CmString(*s));
        }
    }
    return true;
}

void UStringListValue::afterAddition()
{
    setMin(0);
    setMax(strings.getCount() - 1);
    changed(kChanged);
}

void UStringListValue::addString(const char* newText)
{
    strings.add(new CmString(newText ? newText : ""));
    afterAddition();
}

void UStringListValue::addStringSorted(const char* newText)
{
    auto* entry = new CmString(newText ? newText : "");
    bool inserted = false;
    for (int32_t i = 0; i < strings.getCount(); ++i) {
        if (static_cast<CmString*>(strings.at(i))->compare(entry->text(), 0) > 0) {
            inserted = strings.insertAt(i, entry);
            break;
        }
    }
    if (!inserted)
        strings.add(entry);
    afterAddition();
}

void UStringListValue::addStrings(const char* const* texts)
{
    for (; texts && *texts; ++texts)
        addString(*texts);
}

bool UStringListValue::setString(int32_t index, const char* newText)
{
    if (index < 0 || index >= strings.getCount())
        return false;
    auto* entry = static_cast<CmString*>(strings.at(index));
    if (entry->compare(newText ? newText : "", 0) != 0) {
        strings.replaceAt(index, new CmString(newText ? newText : ""));
        changed(kChanged);
    }
    return true;
}

void UStringListValue::prependString(const char* newText)
{
    strings.prepend(new CmString(newText ? newText : ""));
    setMin(0);
    setMax(strings.getCount() - 1);
    // The chosen text stays chosen.
    ++value;
    changed(kChanged);
}

bool UStringListValue::insertString(int32_t index, const char* newText)
{
    auto* entry = new CmString(newText ? newText : "");
    const bool inserted = index >= 0 && index <= strings.getCount() && strings.insertAt(index, entry);
    if (!inserted)
        entry->decRef();
    afterAddition();
    return inserted;
}

void UStringListValue::removeAll()
{
    strings.removeAll();
    setMin(-1);
    setMax(-1);
    changed(kChanged);
}

bool UStringListValue::removeString(int32_t index)
{
    if (index < 0 || index >= strings.getCount())
        return false;
    strings.removeAt(index);
    setMax(strings.getCount() - 1);
    return true;
}

const char* UStringListValue::getString(int32_t index) const
{
    auto* entry = static_cast<CmString*>(strings.at(index));
    return entry ? entry->text() : nullptr;
}

int32_t UStringListValue::indexOf(const char* t) const
{
    for (int32_t i = 0; i < strings.getCount(); ++i) {
        if (static_cast<CmString*>(strings.at(i))->compare(t ? t : "", 0) == 0)
            return i;
    }
    return -1;
}

void UStringListValue::selectString(const char* t)
{
    if (maximum == -1)
        return;
    for (int32_t i = minimum; i <= maximum; ++i) {
        auto* entry = static_cast<CmString*>(strings.at(i - minimum));
        if (entry && entry->compare(t ? t : "", 0) == 0) {
            if (i != value)
                setValueNotify(i);
            return;
        }
    }
}

void UStringListValue::addStringsTo(CmContainer& container) const
{
    container.addAll(strings);
}

void UStringListValue::toString(FTypes::String& out) const
{
    const char* entry = value >= minimum ? getString(value - minimum) : nullptr;
    out.assign(entry ? entry : "");
}

void UStringListValue::fromString(const char* t)
{
    if (maximum == -1)
        return;
    for (int32_t i = minimum; i <= maximum; ++i) {
        auto* entry = static_cast<CmString*>(strings.at(i - minimum));
        if (entry && entry->compare(t ? t : "", 0) == 0) {
            setValueNotify(i);
            return;
        }
    }
}

URecentStringListValue::URecentStringListValue(int32_t maxRecent)
    : maxRecent(maxRecent)
{
}

void URecentStringListValue::addString(const char* newText)
{
    const int32_t found = indexOf(newText);
    if (found >= 0)
        removeString(found);
    if (getCount() == maxRecent)
        removeString(getCount() - 1);
    insertString(0, newText);
}

bool URecentStringListValue::storeAttributes(FAttributes& list) const
{
    UStringListValue::storeAttributes(list);
    list.setIntAttribute("Max Recent", maxRecent);
    return true;
}

bool URecentStringListValue::loadAttributes(FAttributes& list)
{
    UStringListValue::loadAttributes(list);
    int32_t n;
    if (list.getInt("Max Recent", n))
        maxRecent = n;
    return true;
}

void URecentStringListValue::setMaxRecent(int32_t n)
{
    while (strings.getCount() > 0 && strings.getCount() > n)
        strings.removeLast()->decRef();
    maxRecent = n;
}
