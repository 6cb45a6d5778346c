#include "framework/core/geditmodifiers.h"

#include "framework/core/ftypesstring.h"
#include "framework/xml/fattributevalue.h"

CM_IMPLEMENT_CLASS(GEditModifiers, CmObject)
CM_IMPLEMENT_CLASS(GEditModifierPool, CmObject)

GEditModifierPool gEditModifierPool;

GEditModifiers::GEditModifiers(const char* setName)
    : name(setName ? setName : "")
{
}

GEditModifiers::GEditModifiers(const GEditModifiers& other)
    : CmObject(other)
    , name(other.name)
    , actions(other.actions)
{
}

int64_t GEditModifiers::getModifiers(const char* action) const
{
    FStringIDAttribute* a = action ? actions.find(action) : nullptr;
    return a ? a->getInt64() : 0;
}

bool GEditModifiers::setModifiers(const char* action, int64_t modifiers)
{
    return actions.setInt(action ? action : "", modifiers);
}

const char* GEditModifiers::getActionName(int32_t position) const
{
    FStringIDAttribute* a = actions.at(position);
    return a ? a->getName().text() : nullptr;
}

int64_t GEditModifiers::getModifiersAt(int32_t position) const
{
    FStringIDAttribute* a = actions.at(position);
    return a ? a->getInt64() : 0;
}

bool GEditModifiers::setModifiersAt(int32_t position, int64_t modifiers)
{
    FStringIDAttribute* a = actions.at(position);
    if (!a)
        return false;
    a->setInt64(modifiers);
    return true;
}

GEditModifierPool::GEditModifierPool()
{
    sets.ownership = CmContainer::kTakesOver;
}

GEditModifierPool::GEditModifierPool(const GEditModifierPool& other)
    : CmObject(other)
{
    sets.copyFrom(other.sets);
}

GEditModifiers* GEditModifierPool::findModifiers(const char* name) const
{
    for (int32_t i = 0; i < sets.getCount(); i++) {
        auto* set = static_cast<GEditModifiers*>(sets.at(i));
        if (FTypes::String(set->getName()).compare(name ? name : "", 0) == 0)
            return set;
    }
    return nullptr;
}

void GEditModifierPool::addModifiers(GEditModifiers* set)
{
    if (set && !sets.add(set))
        set->decRef();
}

GEditModifiers* GEditModifierPool::at(int32_t position) const
{
    return static_cast<GEditModifiers*>(sets.at(position));
}
