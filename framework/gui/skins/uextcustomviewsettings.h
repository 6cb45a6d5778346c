#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucustomsettingsgroup.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/skins/uextcustomsettingsitem.h"

#include <cstdint>
#include <vector>

// The extended form: groups of items arranged in rows and columns, floating
// items in windows of their own, a visibility value per item, item names as
// condition terms, items as commands, and the customise menu in the
// window's context menu.
class UExtCustomViewSettings : public UCustomViewSettings
{
public:
    static constexpr const char* kVisiblePrefix = "customview.visible.";

    explicit UExtCustomViewSettings(const char* name = nullptr, const char* title = nullptr,
                                    const char* category = nullptr);
    UExtCustomViewSettings(const UExtCustomViewSettings& other);
    ~UExtCustomViewSettings() override;

    bool prepare() override;
    void clearView() override;
    void restoreState() override;
    void saveState() override;
    void buildItems() override;
    void setItemVisible(UCustomSettingsItem* item, bool visible) override;
    bool getItemKey(UCustomSettingsItem* item, UKeyCode& key) override;
    void updateValues() override;
    UMenu* buildContextMenu() override;

    CmObject* findValue(const char* name) override;
    bool checkCondition(const char* term) override;
    int32_t notify(FMessage* message) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    // Takes over the caller's reference.
    void addGroup(UCustomSettingsGroup* group) { groups.push_back(group); }
    UCustomSettingsGroup* findGroup(const char* name) const;
    int32_t countGroups() const { return int32_t(groups.size()); }
    UCustomSettingsGroup* getGroup(int32_t index) const { return groups[size_t(index)]; }
    const char* getCategory() const { return category.text(); }
    // The item whose command this is, first in the item list.
    UExtCustomSettingsItem* findCommandItem(const char* commandName) const;

    CM_DECLARE_CLASS(UExtCustomViewSettings, UCustomViewSettings)

public:
    FString category;
    std::vector<UCustomSettingsGroup*> groups;

private:
    void showFloating(UExtCustomSettingsItem* item, bool visible);
    void showInGroup(UExtCustomSettingsItem* item, bool visible);
    void hideDependents(UExtCustomSettingsItem* hidden);
    void releaseGroupViews();
    int32_t interpret(FMessage* message, bool perform);

    bool handlesCommands = false;
};
