/*
 * Turns reference texts into shared UValue objects and hands each out with one reference for the
 * caller. A lookup goes from findValue to getValue, which searches the list that the prefix
 * selects and has makeValue parse the text only when no entry matches. Global entries keep the
 * creation reference, while control-scoped ones give it away and are dropped in update when their
 * value announces its destruction.
 */
#include "framework/gui/values/uguivalues.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/uintvalue.h"

#include <cstring>

struct UGuiValues::GuiValueEntry
{
    // The whole text is the key, so "glob:bool" and "glob:bool:false" are two values although both
    // start off.
    FTypes::String text;
    // Only compared by address, and null for global values, which are shared by all controllers.
    IController* controller = nullptr;
    UValue* value = nullptr;
};

namespace {

int32_t uguiValuesInt32(const CmString& piece)
{
    // Read in 64 bits so that a number too large for int32_t is clamped: "3000000000" becomes
    // 2147483647.
    const int64_t n = piece.toInt64();
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return int32_t(n);
}

} // namespace

UGuiValues::UGuiValues() = default;

UGuiValues::~UGuiValues()
{
    for (auto& entry : globalEntries)
        entry->value->decRef();
    globalEntries.clear();
    // A view that outlives the registry must not tell it of its value's end.
    for (auto& entry : controlEntries)
        entry->value->removeDependent(this);
    controlEntries.clear();
}

UValue* UGuiValues::findValue(const char* text, IController* controller)
{
    static UGuiValues registry;
    return registry.getValue(text, controller);
}

UValue* UGuiValues::getValue(const char* text, IController* controller)
{
    if (!text)
        return nullptr;
    if (strncmp(text, "ctrl:", 5) == 0) {
        if (GuiValueEntry* found = findEntry(text, controller, controlEntries)) {
            found->value->incRef();
            return found->value;
        }
        GuiValueEntry* entry = addEntry(text, controller, controlEntries);
        if (!entry)
            return nullptr;
        // The creation reference passes to the caller; the registry only watches.
        entry->value->addDependent(this);
        return entry->value;
    }
    if (strncmp(text, "glob:", 5) == 0) {
        GuiValueEntry* entry = findEntry(text, nullptr, globalEntries);
        if (!entry)
            entry = addEntry(text, nullptr, globalEntries);
        if (!entry)
            return nullptr;
        // The entry keeps the creation reference, so the caller gets a second one and giving it
        // back does not end the value.
        entry->value->incRef();
        return entry->value;
    }
    return nullptr;
}

UGuiValues::GuiValueEntry* UGuiValues::findEntry(const char* text, IController* controller, Entries& entries)
{
    for (auto& entry : entries) {
        if (entry->controller == controller && entry->text.compare(text, 0) == 0)
            return entry.get();
    }
    return nullptr;
}

UGuiValues::GuiValueEntry* UGuiValues::addEntry(const char* text, IController* controller, Entries& entries)
{
    UValue* value = makeValue(text);
    if (!value)
        return nullptr;
    auto entry = std::make_unique<GuiValueEntry>();
    entry->text.assign(text);
    entry->controller = controller;
    entry->value = value;
    entries.push_back(std::move(entry));
    return entries.back().get();
}

UValue* UGuiValues::makeValue(const char* text)
{
    if (!text)
        return nullptr;
    CmLinkedList pieces;
    CmString::split(text, pieces, ':', true);
    const auto piece = [&pieces](int32_t i) { return static_cast<CmString*>(pieces.at(i)); };
    UValue* value = nullptr;
    const int32_t count = pieces.getCount();
    if (count >= 2 && (piece(0)->compare("ctrl", 0) == 0 || piece(0)->compare("glob", 0) == 0)) {
        if (piece(1)->compare("bool", 0) == 0) {
            value = new UValue;
            if (count >= 3 && piece(2)->compare("true", 0) == 0)
                value->setValue(1);
        } else if (piece(1)->compare("int", 0) == 0) {
            // The range is widened in text order and the start value comes last, because setValue
            // bounds it: for "int:0:127:64", 64 would be cut to 0 before setMax(127). Without a
            // start value "int:5:10" is raised to 5, while "int:-10:10" stays at 0.
            value = new UIntValue(0, 0);
            if (count >= 3)
                value->setMin(uguiValuesInt32(*piece(2)));
            if (count >= 4)
                value->setMax(uguiValuesInt32(*piece(3)));
            if (count >= 5)
                value->setValue(uguiValuesInt32(*piece(4)));
        }
    }
    pieces.removeAll();
    return value;
}

void UGuiValues::update(CmObject* sender, int32_t message)
{
    if (message != kDestroyed)
        return;
    for (auto it = controlEntries.begin(); it != controlEntries.end(); ++it) {
        if ((*it)->value == sender) {
            sender->removeDependent(this);
            // Erasing invalidates the iterator, so the search ends here; addEntry makes a new
            // value for each entry, so no second one can match.
            controlEntries.erase(it);
            return;
        }
    }
}
