#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/skins/ucolorthemeitem.h"
#include "framework/gui/skins/ucolorthememanager.h"

#include <cstdint>
#include <vector>

class FMessage;
class FPresetList;
class UMenu;
class UScheme;
class UWindow;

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

extern UColorThemeManager gColorThemeManager;

// The settings pool's save hook: stores the current theme.
void saveCurrentColorTheme();
