#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/views/uview.h"
#include "framework/xml/fattributes.h"

#include <cstdint>
#include <vector>

class IController;
class UIDescription;
struct UKeyCode;
class UMenu;
class UMenuItem;

// One item of a customisable view: the template that builds its view, its
// title and condition, and whether it is hidden, fixed or a variant.
class UCustomSettingsItem : public CmObject
{
public:
    enum : uint16_t {
        kFixed = 0x1,
        kHidden = 0x2,
        kVariant = 0x8,
        kSizable = 0x10,
        kFloating = 0x20,
    };

    UCustomSettingsItem() = default;
    UCustomSettingsItem(const char* name, const char* title, const char* condition, uint16_t style, int16_t group);
    UCustomSettingsItem(const UCustomSettingsItem& other) = default;

    const char* getName() const { return name.text(); }
    const char* getTitle() const { return title.text(); }
    bool isHidden() const { return flags & kHidden; }
    bool isFixed() const { return flags & kFixed; }
    void setHidden(bool hidden) { flags = hidden ? uint16_t(flags | kHidden) : uint16_t(flags & ~kHidden); }

    CM_DECLARE_CLASS(UCustomSettingsItem, CmObject)

public:
    FString name;
    FString alternative;
    FString title;
    FString condition;
    int16_t group = 0;
    int16_t declarationIndex = -1;
    uint16_t flags = 0;
    // The hidden flag as declared, for "Default".
    bool declaredHidden = false;
};
