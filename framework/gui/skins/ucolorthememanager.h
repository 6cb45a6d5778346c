#pragma once
#include "framework/base/cmobject.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/skins/ucolorthemeitem.h"

#include <cstdint>
#include <vector>

class FMessage;
class UColorTheme;
class UMenu;
class UWindow;

// The module's themes, the current one, the dependents that follow colour
// changes, the presets of themes and the "Color Theme" menu.
class UColorThemeManager : public CmObject, public IPresetStorage
{
public:
    // The menu tag of "Edit Theme...".
    static constexpr int32_t kEditTag = 10000;

    UColorThemeManager();
    UColorThemeManager(const UColorThemeManager& other);
    ~UColorThemeManager() override;

    UColorTheme* findTheme(const char* themeName, bool create);
    // "UColorTheme" when none was selected yet.
    UColorTheme* getCurrentTheme();
    bool removeTheme(const char* themeName);
    int32_t countThemes() const { return int32_t(themes.size()); }
    UColorTheme* getTheme(int32_t index) const { return themes[size_t(index)]; }
    bool hasCurrentTheme() const { return current != nullptr; }
    // Saves the current theme, closes an open editor and makes the named
    // theme current with its stored state; nothing is applied yet.
    void selectTheme(const char* themeName);
    // Recolours the scheme and tells the dependents; null theme: the current one.
    void applyTheme(UColorTheme* theme, UColorThemeItem* item);
    void openEditor();
    // Closes the editor if open: it belongs to no other window, and an
    // editor of a plug-in must not outlive the plug-in's window.
    void closeEditor();
    UMenu* buildMenu();

    // After the dependents of equal or lower priority.
    void addThemeDependent(IColorThemeDependent* dependent, int16_t priority = 0);
    void removeThemeDependent(IColorThemeDependent* dependent);
    int32_t countThemeDependents() const { return int32_t(dependents.size()); }

    int32_t receiveMessage(FMessage* message) override;

    // A new attribute list of a theme for the caller; null for anything else.
    virtual FAttributes* storePreset(CmObject* object);
    virtual bool loadPreset(CmObject* object, FAttributes* attributes);
    // The preset value's face: the context is the theme.
    CmObject* makePreset(void* context) override;
    int32_t applyPreset(void* context, CmObject* preset) override;

    // What shows the editor and finds an open one; the editor's unit sets it.
    struct EditorHooks
    {
        UWindow* (*find)() = nullptr;
        void (*open)() = nullptr;
    };
    static void setEditorHooks(const EditorHooks& hooks);

    CM_DECLARE_CLASS(UColorThemeManager, CmObject)

    struct DependentEntry
    {
        IColorThemeDependent* dependent;
        int16_t priority;
    };
    std::vector<UColorTheme*> themes;
    UColorTheme* current = nullptr;
    std::vector<DependentEntry> dependents;
};
