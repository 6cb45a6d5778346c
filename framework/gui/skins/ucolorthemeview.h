/*
 * Declares the view that holds the item table and the presets, and that follows theme changes as a
 * dependent.
 */
#pragma once
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/uview.h"

class UColorTheme;
class UColorThemeItem;
class UMatrixView;

// The table of a theme's items over a preset view of whole themes.
class UColorThemeView : public UView, public IColorThemeDependent
{
public:
    UColorThemeView(const FTypes::Rect& frame, UColorTheme* theme);
    UColorThemeView(const UColorThemeView& other);
    // Must take the view off the manager's dependents, which hold a bare pointer to it.
    ~UColorThemeView() override;
    UColorThemeView* clone() const override { return new UColorThemeView(*this); }

    void colorThemeChanged(CmObject* theme, CmObject* item) override;
    // Null unless the first subview is the table.
    UMatrixView* getTable() const;

    CM_DECLARE_IDENTITY(UColorThemeView, UView)
};
