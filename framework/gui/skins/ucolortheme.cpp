/*
 * Holds a theme's named colours, saves and restores them through the settings pool, and copies the
 * matching ones into a scheme. A theme owns one reference to each of its items, and lookups hand
 * out plain pointers. Lookup by name is the common path: loading goes through it to merge stored
 * values into existing items or append new ones. Static initialisers hook the saving of the
 * current theme into the settings pool and the choice of a theme into skin loading.
 */
#include "framework/gui/skins/ucolortheme.h"

#include "framework/core/fdefaults.h"
#include "framework/editor/fpresetpool.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UColorTheme, CmObject)

namespace {

constexpr const char* kSchemePrefix = "scheme.";

void selectSkinTheme(const char* skinName)
{
    gColorThemeManager.selectTheme(skinName);
}

// These constants exist for their initialisers: the comma expression registers the hook during
// static initialisation and then yields true.
[[maybe_unused]] const bool gThemeSaveHookSet = (addDefaultsSaveHook(&saveCurrentColorTheme), true);
[[maybe_unused]] const bool gThemeSkinHookSet = (UIWizard::setSkinLoadedHook(&selectSkinTheme), true);

} // namespace

UColorThemeManager gColorThemeManager;

UColorTheme::UColorTheme(const char* themeName)
    : name(themeName)
{
}

UColorTheme::UColorTheme(const UColorTheme& other)
    : CmObject(other)
    , name(other.name)
{
    // Items are cloned rather than shared, so editing a colour in one theme leaves the other
    // alone.
    for (UColorThemeItem* item : other.items)
        items.push_back(item->clone());
}

UColorTheme::~UColorTheme()
{
    for (UColorThemeItem* item : items)
        item->release();
}

UColorThemeItem* UColorTheme::getItem(int32_t index) const
{
    return index >= 0 && index < countItems() ? items[size_t(index)] : nullptr;
}

// The result belongs to the theme and carries no added reference. A caller that keeps it beyond
// removeItem or the theme's end must take its own.
UColorThemeItem* UColorTheme::findItem(const char* itemName, bool create)
{
    for (UColorThemeItem* item : items)
        if (item->name.compare(itemName, 0) == 0)
            return item;
    if (!create)
        return nullptr;
    // The reference from creation becomes the one the list holds, which removeItem or the
    // destructor gives back.
    auto* item = new UColorThemeItem(itemName);
    items.push_back(item);
    return item;
}

bool UColorTheme::removeItem(UColorThemeItem* item)
{
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end())
        return false;
    items.erase(it);
    // Drops the theme's reference, which may be the last, so the caller must not use the pointer
    // after a true result unless it holds its own.
    item->release();
    return true;
}

bool UColorTheme::getColor(const char* itemName, UColor& color) const
{
    for (UColorThemeItem* item : items)
        if (item->name.compare(itemName, 0) == 0) {
            item->toColor(color);
            return true;
        }
    // The colour passed in is left untouched here, which is why the overload below returns a
    // default-constructed UColor for an unknown name.
    return false;
}

UColor UColorTheme::getColor(const char* itemName) const
{
    UColor color;
    getColor(itemName, color);
    return color;
}

FPresetList* UColorTheme::getPresetList() const
{
    FString listName(name);
    listName.append("ColorTheme");
    // A theme named Dark looks for the list DarkColorTheme.
    return getPresetPool()->findList(listName.text(), 1);
}

FString UColorTheme::getSettingsSection() const
{
    FString section("UColorTheme\\");
    section.append(name.text());
    return section;
}

bool UColorTheme::storeAttributes(FAttributes& list) const
{
    for (UColorThemeItem* item : items) {
        auto* entry = new FAttributes;
        entry->setString("id", item->name, true);
        item->storeAttributes(*entry);
        list.appendSubAttributes("Items", entry);
    }
    return true;
}

bool UColorTheme::loadAttributes(FAttributes& list)
{
    // Everything is checked before the first item changes, so a damaged
    // state leaves the theme as it was.
    struct Entry
    {
        FString id;
        FAttributes* values;
    };
    std::vector<Entry> entries;
    bool sound = true;
    int32_t listed = list.getListCount("Items");
    list.resetList("Items");
    while (FAttributes* entry = list.getNextSubAttributes("Items")) {
        FString id;
        entry->getString("id", id);
        for (const char* channel : { "red", "green", "blue" }) {
            double v = 0;
            // A missing channel is accepted; one that is present but cannot be read as a number
            // rejects the whole state.
            if (entry->contains(channel) && !entry->getFloat(channel, v))
                sound = false;
        }
        entries.push_back({ id, entry });
    }
    // The walk ends at the first entry that yields no attributes. If five are listed and the walk
    // yields three, the state counts as damaged, while an empty list is sound and changes nothing.
    if (listed > 0 && int32_t(entries.size()) != listed)
        sound = false;
    // Entries without an id are skipped and do not make the load fail.
    if (sound)
        for (Entry& e : entries)
            if (!e.id.isEmpty())
                findItem(e.id.text(), true)->loadAttributes(*e.values);
    // The entries were kept for the second pass, so their references are given back here whether
    // or not they were applied.
    for (Entry& e : entries)
        e.values->release();
    return sound;
}

void UColorTheme::saveState()
{
    if (!gDefaultPool)
        return;
    auto* state = new FAttributes;
    storeAttributes(*state);
    gDefaultPool->setObject(getSettingsSection().text(), "State", state, 0);
}

void UColorTheme::loadState()
{
    if (!gDefaultPool)
        return;
    CmObject* state = gDefaultPool->getObject(getSettingsSection().text(), "State", nullptr, 0);
    // A stored object of another type is ignored. Since loading merges, items the state does not
    // name keep their colours.
    if (auto* list = cmCast<FAttributes>(state)) {
        list->resetIterators();
        loadAttributes(*list);
    }
}

void applyColorThemeToScheme(UColorTheme* theme, UScheme* scheme)
{
    if (!theme || !scheme)
        return;
    const size_t prefixLength = strlen(kSchemePrefix);
    for (UColorThemeItem* item : theme->items) {
        const char* itemName = item->getName();
        if (strncmp(itemName, kSchemePrefix, prefixLength) != 0)
            continue;
        // The rest of the name after the prefix is the colour key, so scheme.abc is looked up as
        // abc. Unknown keys are skipped, and the range check keeps setColor within the scheme's
        // colours.
        int32_t index = UScheme::findColorIndex(itemName + prefixLength);
        if (index < 0 || index >= UScheme::kColorCount)
            continue;
        UColor c;
        item->toColor(c);
        scheme->setColor(index, c);
    }
}
