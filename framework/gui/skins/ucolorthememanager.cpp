/*
 * Owns the themes, keeps track of the current one and spreads colour changes. A preset picked from
 * the menu or the preset view ends in loadPreset, which fills the theme and, if it is the current
 * one, calls applyTheme; that recolours the scheme and then tells the dependents in priority
 * order. The editor window is reached through two hooks.
 */
#include "framework/gui/skins/ucolorthememanager.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/fpresetpool.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UColorThemeManager, CmObject)

namespace {

constexpr const char* kDefaultThemeName = "UColorTheme";

// Its members start as null constants, so this needs no run-time initialiser that could wipe hooks
// set earlier by another file's static initialisation.
UColorThemeManager::EditorHooks gEditorHooks;

} // namespace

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

// The list holds one reference to each theme, the one that came from new or clone.
UColorThemeManager::~UColorThemeManager()
{
    for (UColorTheme* theme : themes)
        theme->release();
}

// With create set the result is never null: an unknown name adds an empty theme to the list.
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
    // Cleared before the release, so that current does not dangle; the next getCurrentTheme falls
    // back to the default theme.
    if (theme == current)
        current = nullptr;
    themes.erase(std::find(themes.begin(), themes.end(), theme));
    theme->release();
    return true;
}

void UColorThemeManager::selectTheme(const char* themeName)
{
    // The old theme must be saved while current still points to it.
    if (current)
        current->saveState();
    // The editor's view was built for the old theme, so it goes before the switch.
    closeEditor();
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
    // The scheme comes first, so dependents that redraw when told already find the new colours.
    applyColorThemeToScheme(theme, UScheme::getApplicationScheme());
    // A dependent may leave the list while it is told.
    std::vector<DependentEntry> told = dependents;
    // Looks each entry up in the live list again, because one dependent's reaction may remove
    // another. Dependents added during the round are not told.
    for (const DependentEntry& entry : told)
        if (std::any_of(dependents.begin(), dependents.end(),
                        [&](const DependentEntry& e) { return e.dependent == entry.dependent; }))
            entry.dependent->colorThemeChanged(theme, item);
    if (gController)
        gController->setWaitCursor(false);
}

void UColorThemeManager::openEditor()
{
    // An open editor is brought to the front instead of opening a second one.
    if (gEditorHooks.find)
        if (UWindow* editor = gEditorHooks.find()) {
            editor->bringToFront();
            return;
        }
    if (gEditorHooks.open)
        gEditorHooks.open();
}

void UColorThemeManager::closeEditor()
{
    if (gEditorHooks.find)
        if (UWindow* editor = gEditorHooks.find())
            editor->close();
}

void UColorThemeManager::setEditorHooks(const EditorHooks& hooks)
{
    gEditorHooks = hooks;
}

UMenu* UColorThemeManager::buildMenu()
{
    // Both texts are fetched once, at the first call, and kept for later menus.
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
    // Stops at the first entry of higher priority: with 0, 0, 5 in the list, a new 0 goes in at
    // index 2, before the 5. The list keeps a bare pointer, so a dependent must be removed before
    // it is destroyed.
    auto at = std::find_if(dependents.begin(), dependents.end(),
                           [priority](const DependentEntry& e) { return e.priority > priority; });
    dependents.insert(at, DependentEntry { dependent, priority });
}

void UColorThemeManager::removeThemeDependent(IColorThemeDependent* dependent)
{
    // Takes out one entry per call, the first match; an unknown dependent is ignored.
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
    // The edit tag is handled before the preset lookup, which would otherwise take it for a preset
    // number.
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
        // A preset from a folder list has to be released by this caller; one from another kind of
        // list is not.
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
    // Reading starts from the front again, even if the list was partly read before.
    attributes->resetIterators();
    theme->loadAttributes(*attributes);
    // A theme that is not current is just filled; nothing on screen uses it yet.
    if (theme == current)
        applyTheme(theme, nullptr);
    return true;
}

CmObject* UColorThemeManager::makePreset(void* context)
{
    // The context must have been a CmObject pointer when it became void, as the cast back adjusts
    // no address.
    return storePreset(static_cast<CmObject*>(context));
}

int32_t UColorThemeManager::applyPreset(void* context, CmObject* preset)
{
    loadPreset(static_cast<CmObject*>(context), cmCast<FAttributes>(preset));
    return 1;
}

void saveCurrentColorTheme()
{
    // Creates the default theme if none was selected so far.
    gColorThemeManager.getCurrentTheme()->saveState();
}
