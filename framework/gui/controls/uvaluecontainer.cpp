/*
 * Keeps two registries that are searched by name, one of values and one of controllers.
 * UValueContainer holds the names in a second list parallel to the values, so both must grow
 * together and keep the same order. FControllerList wraps each controller in an entry that
 * attaches it when made and detaches it when destroyed. Searches run from the front and return the
 * first match.
 */
#include "framework/gui/controls/uvaluecontainer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/gui/controls/uvalue.h"

#include <cstring>

namespace {

// One registration of an FControllerList; attaches its controller for its life.
class FControllerEntry : public CmObject
{
public:
    FControllerEntry(const char* name, IController* controller)
        : name(name)
        , controller(controller)
    {
        if (controller)
            controller->attach();
    }
    // Goes through the main constructor so that the copy attaches too, matching the detach in its
    // own destructor.
    FControllerEntry(const FControllerEntry& other)
        : FControllerEntry(other.name.text(), other.controller)
    {
    }
    ~FControllerEntry() override
    {
        if (controller)
            controller->detach();
    }

    CM_DECLARE_CLASS_UNREGISTERED(FControllerEntry, CmObject)

public:
    FTypes::String name;
    IController* controller;
};

} // namespace

UValueContainer::UValueContainer()
    : values(10)
    , names(10)
{
    values.ownership = CmContainer::kTakesOver;
    names.ownership = CmContainer::kTakesOver;
}

UValueContainer::~UValueContainer()
{
    values.removeAll();
    names.removeAll();
}

// With a target, the value points to it without owning it; without one, only the tag changes and
// an earlier target stays.
UValue* UValueContainer::addValue(UValue* value, CmObject* target, int32_t tag, const char* name)
{
    if (!value)
        return nullptr;
    if (target)
        value->setTarget(target, tag);
    else
        value->setTag(tag);
    values.add(value);
    // A name is added for each value, since findValue uses one index for both lists.
    names.add(new CmString(name));
    return value;
}

CmObject* UValueContainer::findValue(const char* name)
{
    // Values with empty names are kept but can only be found by tag.
    if (!name || !name[0])
        return nullptr;
    for (int32_t i = 0; i < names.getCount(); i++) {
        auto* n = static_cast<CmString*>(names.at(i));
        if (!n->isEmpty() && strcmp(n->text(), name) == 0)
            return values.at(i);
    }
    return nullptr;
}

UValue* UValueContainer::findValueByTag(int32_t tag)
{
    for (int32_t i = 0; i < values.getCount(); i++) {
        auto* v = cmCast<UValue>(values.at(i));
        if (v && v->getTag() == tag)
            return v;
    }
    return nullptr;
}

FControllerList::FControllerList()
    : entries(new CmLinkedList)
{
    entries->ownership = CmContainer::kTakesOver;
}

FControllerList::~FControllerList()
{
    entries->decRef();
}

IController* FControllerList::addController(const char* name, IController* controller)
{
    entries->add(new FControllerEntry(name, controller));
    return controller;
}

void FControllerList::removeController(IController* controller)
{
    for (int32_t i = 0; i < entries->getCount(); i++) {
        if (static_cast<FControllerEntry*>(entries->at(i))->controller == controller) {
            // Removing the entry destroys it, and that detaches the controller. Only the first
            // match goes, so a controller added twice needs two removals.
            entries->removeAt(i);
            return;
        }
    }
}

IController* FControllerList::findController(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    for (int32_t i = 0; i < entries->getCount(); i++) {
        auto* e = static_cast<FControllerEntry*>(entries->at(i));
        if (e->name.compare(name, 0) == 0)
            return e->controller;
    }
    return nullptr;
}
