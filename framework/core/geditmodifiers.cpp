/*
 * Keeps named sets of actions with their modifier bits, and turns those bits into stored text and
 * back. The pool passes storing and loading on to each set it holds, and each set handles its own
 * actions. Loading walks the sets and actions already present, not the stored list, so a module
 * has to register its set with defaults before stored keys can reach it. The preference switch and
 * maker are shared by the whole program and matter only when the main pool receives its first set.
 */
#include "framework/core/geditmodifiers.h"

#include "framework/core/ftypesstring.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fattributevalue.h"

#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(GEditModifiers, CmObject)
CM_IMPLEMENT_CLASS(GEditModifierPool, CmObject)

GEditModifierPool gEditModifierPool;

namespace {

bool gEditModifierPreferenceOn = false;
GEditModifierPool::PreferenceMaker gEditModifierPreferenceMaker = nullptr;

} // namespace

const char* modifierText(int32_t modifiers)
{
    // The result points into this buffer, so a caller that needs two texts at once must copy the
    // first.
    static std::string text;
    text.clear();
    static constexpr struct
    {
        int32_t bit;
        // The order of this table, not the bit values, sets the order of the text: 6 (Option 2 and
        // Command 4) gives "Command+Option".
        const char* name;
    } names[] = { { GEditModifiers::kShift, "Shift" },
                  { GEditModifiers::kCommand, "Command" },
                  { GEditModifiers::kOption, "Option" },
                  { GEditModifiers::kControl, "Control" } };
    for (const auto& entry : names)
        if (modifiers & entry.bit) {
            if (!text.empty())
                text += "+";
            text += entry.name;
        }
    return text.c_str();
}

// Looks for substrings, so order and separators do not matter and "none" gives 0. The alternative
// key names are accepted but not written back: "Ctrl+Alt" gives 4 | 2 = 6, which modifierText
// writes as "Command+Option".
int32_t parseModifierText(const char* text)
{
    if (!text)
        return 0;
    int32_t modifiers = 0;
    if (std::strstr(text, "Shift"))
        modifiers |= GEditModifiers::kShift;
    if (std::strstr(text, "Alt") || std::strstr(text, "Option"))
        modifiers |= GEditModifiers::kOption;
    if (std::strstr(text, "Ctrl") || std::strstr(text, "Command"))
        modifiers |= GEditModifiers::kCommand;
    if (std::strstr(text, "Meta") || std::strstr(text, "Control"))
        modifiers |= GEditModifiers::kControl;
    return modifiers;
}

void cloneOrderedArray(FAttributeSet& destination, const FAttributeSet& source)
{
    destination.copy(&source);
}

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
    // An action that is held with no keys also gives 0, so the result cannot tell it from a
    // missing one.
    return a ? a->getInt64() : 0;
}

bool GEditModifiers::setModifiers(const char* action, int64_t modifiers)
{
    // A null action is stored under the empty name.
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

// Unlike setModifiers this never creates an action; a position without one gives false.
bool GEditModifiers::setModifiersAt(int32_t position, int64_t modifiers)
{
    FStringIDAttribute* a = actions.at(position);
    if (!a)
        return false;
    a->setInt64(modifiers);
    return true;
}

bool GEditModifiers::storeAttributes(FAttributes& list) const
{
    for (int32_t i = 0; i < actions.getCount(); ++i) {
        FStringIDAttribute* a = actions.at(i);
        auto bits = int32_t(a->getInt64());
        // "none" is written rather than left out, so that loading sets the action to 0 instead of
        // keeping its default keys.
        list.setString(a->getName().text(), bits ? modifierText(bits) : "none", true);
    }
    return true;
}

bool GEditModifiers::loadAttributes(FAttributes& list)
{
    for (int32_t i = 0; i < actions.getCount(); ++i) {
        FStringIDAttribute* a = actions.at(i);
        if (const char* text = list.getString(a->getName().text()))
            a->setInt64(parseModifierText(text));
    }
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
        // A null name is compared as the empty text, so it finds a set created without a name.
        if (FTypes::String(set->getName()).compare(name ? name : "", 0) == 0)
            return set;
    }
    return nullptr;
}

// The maker runs before the set is added, so it does not yet find that set in the pool.
void GEditModifierPool::addModifiers(GEditModifiers* set)
{
    if (!set)
        return;
    // Only the very first set of the main pool may register the page.
    if (this == &gEditModifierPool && sets.getCount() == 0 && gEditModifierPreferenceOn &&
        gEditModifierPreferenceMaker)
        gEditModifierPreferenceMaker();
    // When the array refuses the set, the reference handed over is dropped here, so the caller has
    // nothing to release in either case.
    if (!sets.add(set))
        set->decRef();
}

bool GEditModifierPool::storeAttributes(FAttributes& list) const
{
    for (int32_t i = 0; i < sets.getCount(); ++i) {
        auto* set = static_cast<GEditModifiers*>(sets.at(i));
        list.storeObject(set->getName(), set);
    }
    return true;
}

bool GEditModifierPool::loadAttributes(FAttributes& list)
{
    for (int32_t i = 0; i < sets.getCount(); ++i) {
        auto* set = static_cast<GEditModifiers*>(sets.at(i));
        list.loadObject(set->getName(), set);
    }
    return true;
}

// Has to be on before the main pool gets its first set; turning it on later registers nothing
// while the pool holds sets.
void GEditModifierPool::enablePreference(bool on)
{
    gEditModifierPreferenceOn = on;
}

bool GEditModifierPool::isPreferenceEnabled()
{
    return gEditModifierPreferenceOn;
}

void GEditModifierPool::setPreferenceMaker(PreferenceMaker maker)
{
    gEditModifierPreferenceMaker = maker;
}

GEditModifiers* GEditModifierPool::at(int32_t position) const
{
    return static_cast<GEditModifiers*>(sets.at(position));
}
