/*
 * Describes one node in a nesting of rows and columns, tied to its parent by name instead of by
 * pointer.
 */
#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>
#include <vector>

class UCustomGroupView;
class UWindowController;

// A row or column of the extended form, nested in its parent group.
class UCustomSettingsGroup : public CmObject
{
public:
    enum : uint16_t { kVertical = 0x1 };

    UCustomSettingsGroup() = default;
    UCustomSettingsGroup(const char* name, const char* parentName, uint16_t style, int32_t attachment);
    UCustomSettingsGroup(const UCustomSettingsGroup& other) = default;

    const char* getName() const { return name.text(); }
    bool isVertical() const { return style & kVertical; }

    CM_DECLARE_CLASS(UCustomSettingsGroup, CmObject)

public:
    FString name;
    FString parentName;
    int32_t attachment = 0;
    uint16_t style = 0;
    // Null at first. The default copy constructor copies the pointer, so a copied group refers to
    // the same view.
    UCustomGroupView* groupView = nullptr;
};
