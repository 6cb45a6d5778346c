#include "framework/gui/skins/ucolortheme.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/fpresetpool.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UColorThemeItem, CmObject)
CM_IMPLEMENT_CLASS(UColorTheme, CmObject)
CM_IMPLEMENT_CLASS(UColorThemeManager, CmObject)

namespace {

constexpr const char* kDefaultThemeName = "UColorTheme";
constexpr const char* kSchemePrefix = "scheme.";

uint16_t themeChannel16(float c)
{
    if (c < 0)
        return 0;
    if (c > 1)
        return 0xFF00;
    return uint16_t(int32_t(c * 255.0f) * 256);
}

UColorThemeManager::EditorHooks gEditorHooks;

void selectSkinTheme(const char* skinName)
{
    gColorThemeManager.selectTheme(skinName);
}

[[maybe_unused]] const bool gThemeSaveHookSet = (addDefaultsSaveHook(&saveCurrentColorTheme), true);
[[maybe_unused]] const bool gThemeSkinHookSet = (UIWizard::setSkinLoadedHook(&selectSkinTheme), true);

} // namespace

UColorThemeManager gColorThemeManager;

// ---- UColorThemeItem

UColorThemeItem::UColorThemeItem(const char* itemName)
    : name(itemName)
{
}

void UColorThemeItem::toColor(UColor& color) const
{
    color.set(themeChannel16(red), themeChannel16(green), themeChannel16(blue));
}

void UColorThemeItem::fromColor(const UColor& color)
{
    red = float(color.red >> 8) / 255.0f;
    green = float(color.green >> 8) / 255.0f;
    blue = float(color.blue >> 8) / 255.0f;
}

bool UColorThemeItem::storeAttributes(FAttributes& list) const
{
    list.setFloat("red", double(red));
    list.setFloat("green", double(green));
    list.setFloat("blue", double(blue));
    return true;
}

bool UColorThemeItem::loadAttributes(FAttributes& list)
{
    double v = 0;
    if (list.getFloat("red", v))
        red = float(v);
    if (list.getFloat("green", v))
        green = float(v);
    if (list.getFloat("blue", v))
        blue = float(v);
    return true;
}

// ---- UColorTheme

UColorTheme::UColorTheme(const char* themeName)
    : name(themeName)
{
}

UColorTheme::UColorTheme(const UColorTheme& other)
    : CmObject(other)
    , name(other.name)
{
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

UColorThemeItem* UColorTheme::findItem(const char* itemName, bool create)
{
    for (UColorThemeItem* item : items)
        if (item->name.compare(itemName, 0) == 0)
            return item;
    if (!create)
        return nullptr;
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
            if (entry->contains(channel) && !entry->getFloat(channel, v))
                sound = false;
        }
        entries.push_back({ id, entry });
    }
    if (listed > 0 && int32_t(entries.size()) != listed)
        sound = false;
    if (sound)
        for (Entry& e : entries)
            if (!e.id.isEmpty())
                findItem(e.id.text(), true)->loadAttributes(*e.values);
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
        int32_t index = UScheme::findColorIndex(itemName + prefixLength);
        if (index < 0 || index >= UScheme::kColorCount)
            continue;
        UColor c;
        item->toColor(c);
        scheme->setColor(index, c);
    }
}

// ---- UColorThemeManager

UColorThemeManager::UColorThemeManager() = default;

UColorThemeManager::UColorThemeManager(const UColorThemeManager& other)
    : CmObject(other)
    , IPresetStorage()
    , current(other.current)
    , dependents(other.dependents)
{
    for (UColorTheme* theme : other.themes)
        themes.push_back(theme->clone());
}

UColorThemeManager::~UColorThemeManager()
{
    for (UColorTheme* theme : themes)
        theme->release();
}

UColorTheme* UColorThemeManager::findTheme(const char* themeName, bool create)
{
    for (UColorTheme* theme : themes)
        if (theme->name.compare(themeName, 0) == 0)
            return theme;
    if (!create)
        return nullptr;
    auto* theme = new UColorTheme(themeName);
    themes.push_back(theme);
    return theme;
}

UColorTheme* UColorThemeManager::getCurrentTheme()
{
    if (!current)
        current = findTheme(kDefaultThemeName, true);
    return current;
}

bool UColorThemeManager::removeTheme(const char* themeName)
{
    UColorTheme* theme = findTheme(themeName, false);
    if (!theme)
        return false;
    if (theme == current)
        current = nullptr;
    themes.erase(std::find(themes.begin(), themes.end(), theme));
    theme->release();
    return true;
}

void UColorThemeManager::selectTheme(const char* themeName)
{
    if (current)
        current->saveState();
    if (gEditorHooks.find)
        if (UWindow* editor = gEditorHooks.find())
            editor->close();
    if (!themeName || !themeName[0])
        themeName = kDefaultThemeName;
    current = findTheme(themeName, true);
    current->loadState();
}

void UColorThemeManager::applyTheme(UColorTheme* theme, UColorThemeItem* item)
{
    if (!theme)
        theme = getCurrentTheme();
    if (gController)
        gController->setWaitCursor(true);
    applyColorThemeToScheme(theme, UScheme::getApplicationScheme());
    // A dependent may leave the list while it is told.
    std::vector<DependentEntry> told = dependents;
    for (const DependentEntry& entry : told)
        if (std::any_of(dependents.begin(), dependents.end(),
                        [&](const DependentEntry& e) { return e.dependent == entry.dependent; }))
            entry.dependent->colorThemeChanged(theme, item);
    if (gController)
        gController->setWaitCursor(false);
}

void UColorThemeManager::openEditor()
{
    if (gEditorHooks.find)
        if (UWindow* editor = gEditorHooks.find()) {
            editor->bringToFront();
            return;
        }
    if (gEditorHooks.open)
        gEditorHooks.open();
}

void UColorThemeManager::setEditorHooks(const EditorHooks& hooks)
{
    gEditorHooks = hooks;
}

UMenu* UColorThemeManager::buildMenu()
{
    static const char* title = translateLiteral("Color Theme");
    static const char* edit = translateLiteral("Edit Theme...");
    auto* menu = new UMenu(title);
    menu->addItem(edit, kEditTag, this);
    FPresetList* list = getCurrentTheme()->getPresetList();
    if (list && getTotalPresetCount(list) > 0)
        buildPresetMenu(list, -1, this, menu, true);
    return menu;
}

void UColorThemeManager::addThemeDependent(IColorThemeDependent* dependent, int16_t priority)
{
    auto at = std::find_if(dependents.begin(), dependents.end(),
                           [priority](const DependentEntry& e) { return e.priority > priority; });
    dependents.insert(at, DependentEntry { dependent, priority });
}

void UColorThemeManager::removeThemeDependent(IColorThemeDependent* dependent)
{
    auto it = std::find_if(dependents.begin(), dependents.end(),
                           [dependent](const DependentEntry& e) { return e.dependent == dependent; });
    if (it != dependents.end())
        dependents.erase(it);
}

int32_t UColorThemeManager::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("MenuSelect"))
        return 0;
    int32_t tag = int32_t(message->getInt("Tag"));
    if (tag == kEditTag) {
        openEditor();
        return 1;
    }
    UColorTheme* theme = getCurrentTheme();
    FPresetList* list = theme->getPresetList();
    if (list && tag >= 0 && resolvePresetIndex(tag, list)) {
        CmObject* preset = list->getPresetObject(tag);
        if (auto* attributes = cmCast<FAttributes>(preset))
            loadPreset(theme, attributes);
        if (preset && list->getListKind() == FPresetList::kFolderList)
            preset->release();
    }
    return 1;
}

FAttributes* UColorThemeManager::storePreset(CmObject* object)
{
    auto* theme = cmCast<UColorTheme>(object);
    if (!theme)
        return nullptr;
    auto* list = new FAttributes;
    theme->storeAttributes(*list);
    return list;
}

bool UColorThemeManager::loadPreset(CmObject* object, FAttributes* attributes)
{
    auto* theme = cmCast<UColorTheme>(object);
    if (!theme || !attributes)
        return true;
    attributes->resetIterators();
    theme->loadAttributes(*attributes);
    if (theme == current)
        applyTheme(theme, nullptr);
    return true;
}

CmObject* UColorThemeManager::makePreset(void* context)
{
    return storePreset(static_cast<CmObject*>(context));
}

int32_t UColorThemeManager::applyPreset(void* context, CmObject* preset)
{
    loadPreset(static_cast<CmObject*>(context), cmCast<FAttributes>(preset));
    return 1;
}

void saveCurrentColorTheme()
{
    gColorThemeManager.getCurrentTheme()->saveState();
}
