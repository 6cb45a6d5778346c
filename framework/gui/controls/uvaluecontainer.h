#pragma once
#include "framework/base/cmarray.h"
#include "framework/core/fcontroller.h"

#include <cstdint>

class CmLinkedList;
class UValue;

// Named values offered to views as their controller: values and their names
// in two parallel arrays that own their items. No CmObject and no count:
// classes that need one derive from CmObject too. Main thread.
class UValueContainer : public IController
{
public:
    UValueContainer();
    UValueContainer(const UValueContainer&) = delete;
    UValueContainer& operator=(const UValueContainer&) = delete;
    ~UValueContainer() override;

    // Takes over the caller's reference to the value; with a target the value
    // tells it of edits under the tag. Answers the value.
    UValue* addValue(UValue* value, CmObject* target, int32_t tag, const char* name);

    // The first value held under exactly that name; an empty name finds nothing.
    CmObject* findValue(const char* name) override;
    virtual UValue* findValueByTag(int32_t tag);

    int32_t getCount() const { return values.getCount(); }

protected:
    CmArray values;
    CmArray names;
};

// Controllers registered under names. Each entry keeps its controller
// attached while it lives. Main thread.
class FControllerList : public IController
{
public:
    FControllerList();
    FControllerList(const FControllerList&) = delete;
    FControllerList& operator=(const FControllerList&) = delete;
    ~FControllerList() override;

    // Attaches the controller (when not null) and keeps it under the name.
    // The caller keeps its own hold. Answers the controller.
    IController* addController(const char* name, IController* controller);
    // Drops the first entry holding the controller, which detaches it.
    void removeController(IController* controller);
    // The controller of the first entry of that name (global case rule), or null.
    IController* findController(const char* name) override;

    CmObject* findValue(const char* /*name*/) override { return nullptr; }

private:
    CmLinkedList* entries;
};
