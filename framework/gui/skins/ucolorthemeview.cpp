/*
 * Shows a theme's items in a table and whole-theme presets below it, and keeps the table in step
 * with the theme. The constructor builds both parts and then registers the view with
 * gColorThemeManager, whose applyTheme calls colorThemeChanged. The destructor takes the view off
 * that list again.
 */
#include "framework/gui/skins/ucolorthemeview.h"

#include "framework/core/utranslator.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/skins/ucolorselector.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemeeditor.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <climits>
#include <string>

UColorThemeView::UColorThemeView(const FTypes::Rect& frame, UColorTheme* theme)
    : UView(frame)
{
    const int32_t w = frame.right - frame.left;
    const int32_t h = frame.bottom - frame.top;
    UScheme* scheme = getScheme();
    const int32_t m = scheme->getMetric(0);

    auto* columns = new UColumnList(3);
    columns->addColumn(20, "", -1);
    columns->addColumn(w - 20, "", -1);
    // The preset view goes under the table, whole: with a button height of
    // 26 it is 54 high, more than the 52 that 60 below the table leave.
    const int32_t presetHeight =
        UPresetView::sizeFor(true, m, scheme->getMetric(1), scheme->getMetric(3)).getHeight();
    // Keeps at least 60 for the lower part. In a view 244 high with a margin of 10 and a preset
    // height of 54, 64 is set aside: the table ends at 180 and the presets fill 190 to 244.
    const int32_t tableBottom = h - std::max(60, presetHeight + m);
    auto* table = new UMatrixView(FTypes::Rect(0, 0, w, tableBottom), 0x6001A, new UThemeMatrixDef(theme), columns, 16, 0);
    table->setAttachment(kAttachLeft | kAttachTop | kAttachRight | kAttachBottom);
    // There is always one row more than the theme has items, so a missing or empty theme still
    // shows one row.
    table->setRowCount(theme ? theme->countItems() + 1 : 1);
    // The table goes in first, since getTable checks just the first subview.
    addView(table);

    auto* presets = new UPresetListValue(theme, theme ? theme->getPresetList() : nullptr, &gColorThemeManager);
    auto* presetView = new UPresetView(FTypes::Point(0, tableBottom + m), presets, true);
    presetView->setAttachment(kAttachBottom);
    addView(presetView);
    // Gives up the reference from new; from here the preset view keeps the value.
    presets->release();

    // Registered last, when the table that colorThemeChanged looks for is in place.
    gColorThemeManager.addThemeDependent(this, 0);
}

UColorThemeView::UColorThemeView(const UColorThemeView& other)
    : UView(other)
    , IColorThemeDependent()
{
    // A copy registers itself too, because the list holds single views and the destructor removes
    // this one.
    gColorThemeManager.addThemeDependent(this, 0);
}

UColorThemeView::~UColorThemeView()
{
    gColorThemeManager.removeThemeDependent(this);
}

UMatrixView* UColorThemeView::getTable() const
{
    UView* first = getFirstSubview();
    return first && first->isKindOf("UMatrixView") ? static_cast<UMatrixView*>(first) : nullptr;
}

void UColorThemeView::colorThemeChanged(CmObject* theme, CmObject* item)
{
    UMatrixView* table = getTable();
    auto* shown = cmCast<UColorTheme>(theme);
    if (!table || !shown)
        return;
    // The row count is set before the early return below, so it is right even when the redraw is
    // skipped.
    table->setRowCount(shown->countItems() + 1);
    auto* def = dynamic_cast<UThemeMatrixDef*>(table->getDefinition());
    // A change to the item being edited in this table skips the full redraw; a null item means the
    // whole theme changed and always redraws.
    if (item && def && def->getEditingItem() == item)
        return;
    table->invalidate();
    if (UWindow* window = getWindow())
        window->redrawWindow(true);
}
