#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>
#include <vector>

class FMessage;
class FPresetList;
class UMenu;
class UScheme;
class UWindow;

// A named colour of a theme, channels nominally 0 to 1. Items named
// "scheme." plus a standard colour key recolour the application scheme;
// the others tint the theme bitmaps that name them.
class UColorThemeItem : public CmObject
{
public:
    explicit UColorThemeItem(const char* name = nullptr);
    UColorThemeItem(const UColorThemeItem& other) = default;

    const char* getName() const { return name.text(); }
    void setName(const char* text) { name = text; }
    // 8 bits per channel in the high byte; a direct colour.
    void toColor(UColor& color) const;
    void fromColor(const UColor& color);

    bool storeAttributes(FAttributes& list) const override;
    // A missing channel keeps its value.
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(UColorThemeItem, CmObject)

public:
    FString name;
    float red = 0;
    float green = 0;
    float blue = 0;
};

// A named, user-edited list of colour items, kept in the settings under
// "UColorTheme\<name>", key "State", and as presets in "<name>ColorTheme".
class UColorTheme : public CmObject
{
public:
    explicit UColorTheme(const char* name = nullptr);
    UColorTheme(const UColorTheme& other);
    ~UColorTheme() override;

    const char* getName() const { return name.text(); }
    int32_t countItems() const { return int32_t(items.size()); }
    UColorThemeItem* getItem(int32_t index) const;
    // The first of that name; with create a new black item is appended.
    UColorThemeItem* findItem(const char* itemName, bool create);
    bool removeItem(UColorThemeItem* item);
    bool getColor(const char* itemName, UColor& color) const;
    UColor getColor(const char* itemName) const;
    // The own-file preset list of the theme; the pool keeps it.
    FPresetList* getPresetList() const;
    FString getSettingsSection() const;

    bool storeAttributes(FAttributes& list) const override;
    // A merge: named items take the stored colours, unknown ones are appended.
    bool loadAttributes(FAttributes& list) override;
    void saveState();
    void loadState();

    CM_DECLARE_CLASS(UColorTheme, CmObject)

public:
    FString name;
    std::vector<UColorThemeItem*> items;
};

// Every "scheme." item of the theme naming a standard colour key sets that
// colour of the scheme.
void applyColorThemeToScheme(UColorTheme* theme, UScheme* scheme);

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

extern UColorThemeManager gColorThemeManager;

// The settings pool's save hook: stores the current theme.
void saveCurrentColorTheme();
