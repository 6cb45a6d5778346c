/*
 * Holds values whose state is text: one free string, and one integer value that picks an entry
 * from an owned list. Both treat a null text as the empty one. The list value keeps its integer
 * range in step with the number of entries, and text and value are converted by the offset from
 * the minimum.
 */
#include "framework/gui/controls/ustringvalue.h"

#include "framework/base/cmstring.h"

CM_IMPLEMENT_CLASS(UStringValue, UValue)
CM_IMPLEMENT_CLASS(UStringListValue, UIntDefValue)

UStringValue::UStringValue(const char* initial)
    : text(initial ? initial : "")
{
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

void UStringValue::fromString(const char* newText)
{
    setText(newText);
    notifyTarget();
}

UStringListValue::UStringListValue(const char* const* texts)
    : UIntDefValue(-1, -1, 0)
{
    // Replaces whatever flags the base constructor set.
    flags = kModeList | kEnabled;
    // Set before the first append, so that the list is the owner of each CmString it is given.
    strings.ownership = CmContainer::kTakesOver;
    for (; texts && *texts; ++texts)
        appendString(*texts);
}

UStringListValue::UStringListValue(const UStringListValue& other)
    : UIntDefValue(other)
    , IStringList()
{
    strings.ownership = CmContainer::kTakesOver;
    // Each entry is duplicated because both lists own theirs; shared entries would be deleted
    // twice.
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
        // The caller receives a counted reference. The cast matters, as the IStringList base lies
        // at another address than the object's start.
        incRef();
        *obj = static_cast<IStringList*>(this);
        return kResultOk;
    }
    return UIntDefValue::queryInterface(iid, obj);
}

void UStringListValue::appendString(const char* newText)
{
    strings.add(new CmString(newText ? newText : ""));
    setMin(0);
    // With three entries the range is 0 to 2.
    setMax(strings.getCount() - 1);
    changed(kChanged);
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

void UStringListValue::toString(FTypes::String& out) const
{
    // In an empty list value and minimum are both -1, so this asks for entry 0, gets null and
    // yields the empty text.
    const char* entry = value >= minimum ? getString(value - minimum) : nullptr;
    out.assign(entry ? entry : "");
}

void UStringListValue::fromString(const char* t)
{
    // A maximum of -1 marks the empty list; the loop would otherwise run once for index -1.
    if (maximum == -1)
        return;
    for (int32_t i = minimum; i <= maximum; ++i) {
        // List positions count from 0, so the minimum is taken off the value.
        auto* entry = static_cast<CmString*>(strings.at(i - minimum));
        if (entry && entry->compare(t ? t : "", 0) == 0) {
            setValueNotify(i);
            return;
        }
    }
}
