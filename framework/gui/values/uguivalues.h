#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <memory>
#include <vector>

class IController;
class UValue;

// The values a skin description names by a reference text instead of a
// controller's value: "ctrl:bool:true" is a two-state value that starts on,
// "glob:int:0:127:64" an integer value from 0 to 127 that starts at 64.
// "ctrl:" values exist once per text and controller and live as long as a
// view uses them; "glob:" values exist once per text and live until exit.
// Main thread; only the registry's creation is guarded.
class UGuiValues : public CmObject
{
public:
    UGuiValues();
    // Lets go of the global values and stops watching the control-scoped
    // ones (they belong to their views).
    ~UGuiValues() override;
    UGuiValues(const UGuiValues&) = delete;
    UGuiValues& operator=(const UGuiValues&) = delete;

    // The value of a reference text with one reference for the caller; null
    // for a text without "ctrl:" or "glob:" (case-sensitive) or one whose
    // value cannot be made. Builds the one registry on first use.
    static UValue* findValue(const char* text, IController* controller);
    UValue* getValue(const char* text, IController* controller);
    // A new value made from a reference text, or null.
    static UValue* makeValue(const char* text);
    // A control-scoped value that is destroyed leaves the registry.
    void update(CmObject* sender, int32_t message) override;

    int32_t countControlEntries() const { return int32_t(controlEntries.size()); }
    int32_t countGlobalEntries() const { return int32_t(globalEntries.size()); }

    struct GuiValueEntry;

private:
    using Entries = std::vector<std::unique_ptr<GuiValueEntry>>;
    GuiValueEntry* findEntry(const char* text, IController* controller, Entries& entries);
    // Null when the text makes no value; nothing is kept then.
    GuiValueEntry* addEntry(const char* text, IController* controller, Entries& entries);

    Entries controlEntries;
    Entries globalEntries;
};
