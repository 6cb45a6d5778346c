#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>
#include <vector>

class UCustomGroupView;
class UWindowController;

// An item of the extended form: its group, the view or floating window it
// has while shown, its command and key, and the value ("customview.visible."
// and its name) that shows and hides it.
class UExtCustomSettingsItem : public UCustomSettingsItem
{
public:
    static constexpr int32_t kVisibleTag = 10000;

    UExtCustomSettingsItem() = default;
    UExtCustomSettingsItem(const char* name, const char* title, uint16_t style, const char* condition,
                           const char* groupName, const char* command, const UKeyCode& key);
    UExtCustomSettingsItem(const UExtCustomSettingsItem& other);
    ~UExtCustomSettingsItem() override;

    bool isSizable() const { return flags & kSizable; }
    bool isFloating() const { return flags & kFloating; }
    UValue* getVisibleValue() const { return visibleValue; }

    CM_DECLARE_CLASS(UExtCustomSettingsItem, UCustomSettingsItem)

public:
    FString groupName;
    UView* itemView = nullptr;
    FString command;
    UKeyCode key;
    UValue* visibleValue = nullptr;
};
