#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>
#include <vector>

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
