#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/ucolor.h"

class UDIBitmap;
class UColorThemeItem;

// A skin bitmap drawn in greys and tinted with one item of the current
// colour theme; tinted again whenever that item or the whole theme changes.
// Draws through its own 32-bit copy.
class UColorThemeBitmap : public UDelegatedBitmap, public IColorThemeDependent
{
public:
    // The source is retained; one of fewer than 32 bits is converted first.
    UColorThemeBitmap(UDIBitmap* source, const char* itemName);
    // Shares the tinted pixels and the source; not a theme dependent.
    UColorThemeBitmap(const UColorThemeBitmap& other);
    ~UColorThemeBitmap() override;

    const char* getItemName() const { return itemName.text(); }
    UDIBitmap* getSource() const { return source; }
    UDIBitmap* getTinted() const;

    void colorize(const UColorThemeItem* item);
    void colorThemeChanged(CmObject* theme, CmObject* item) override;

    CM_DECLARE_CLASS_UNREGISTERED(UColorThemeBitmap, UDelegatedBitmap)

    UDIBitmap* source = nullptr;
    FString itemName;
    bool registered = false;
};
