/*
 * Draws the table of a colour theme and turns clicks into changes of the theme. Rows below
 * countItems() have an item, and the row equal to countItems() has none and stands for adding one;
 * drawing and clicking both tell the two apart through getItem() and that index. A colour edit
 * comes back through update() while editing names the item being changed. Adding and removing
 * items ends in refreshRowCount(), which keeps the view's rows in step with the theme.
 */
#include "framework/gui/skins/uthemematrixdef.h"

#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/skins/ucolorselector.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemeeditorshared.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <climits>
#include <string>

UThemeMatrixDef::UThemeMatrixDef(UColorTheme* theme)
    : theme(theme)
{
}

const char* UThemeMatrixDef::getAddRowText()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid; a later change of the translated text is not picked up.
    static std::string text = std::string("<").append(colorthemeeditor::themeEditorText(colorthemeeditor::kAddText)).append("...>");
    return text.c_str();
}

void UThemeMatrixDef::refreshRowCount()
{
    // With 3 items the view gets 4 rows: 0 to 2 for the items and 3 for adding.
    if (view && theme)
        view->setRowCount(theme->countItems() + 1);
}

bool UThemeMatrixDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    if (!theme)
        return false;
    UColorThemeItem* item = theme->getItem(row);
    if (item && column == kSwatchColumn) {
        UColor c;
        item->toColor(c);
        port.setBrush(UBrush(c));
        port.fillRect(rect);
        return true;
    }
    // This also takes in the swatch cell of the add row, which has no item and stays empty.
    if (column != kNameColumn)
        return true;
    const int32_t placement = UDrawDevice::kAlignLeft;
    if (item) {
        port.drawStringInRect(item->getName(), rect, placement, 2);
        return true;
    }
    if (row == theme->countItems()) {
        UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
        UFont font(scheme->getFont(9));
        font.setColor(UColor(int32_t(7)));
        // The port's font is saved and put back, so the add row's font and colour do not carry
        // over to whatever is drawn next with this port.
        UFont before(port.getFont());
        port.setFont(font);
        port.drawStringInRect(getAddRowText(), rect, placement, 2);
        port.setFont(before);
    }
    return true;
}

bool UThemeMatrixDef::onCellClick(const FTypes::Rect&, int32_t column, int32_t row, bool)
{
    if (!theme)
        return true;
    UColorThemeItem* item = theme->getItem(row);
    if (item && column == kSwatchColumn)
        editColor(item);
    else if (item && column == kNameColumn)
        renameItem(item);
    else if (!item && column == kNameColumn && row == theme->countItems())
        addItem();
    return true;
}

void UThemeMatrixDef::editColor(UColorThemeItem* item)
{
    // Must be set before choose(), because update() passes notices to the base class while editing
    // is null. The starting colour is set before this object becomes a dependent, and the
    // registration is removed before the selector is released.
    editing = item;
    auto* selector = new UColorSelector(0);
    UColor c;
    item->toColor(c);
    selector->setColor(c);
    selector->addDependent(this);
    selector->choose();
    selector->removeDependent(this);
    selector->release();
    editing = nullptr;
}

void UThemeMatrixDef::update(CmObject* sender, int32_t message)
{
    auto* selector = cmCast<UColorSelector>(sender);
    if (!selector || !editing) {
        UMatrixDef::update(sender, message);
        return;
    }
    UColor now;
    editing->toColor(now);
    // A notice that brings no new colour ends here, so the theme is not applied again for it.
    if (selector->getColor().isEqual(now))
        return;
    editing->fromColor(selector->getColor());
    gColorThemeManager.applyTheme(theme, editing);
    if (view)
        view->redrawRow(view->getFocusRow());
}

void UThemeMatrixDef::renameItem(UColorThemeItem* item)
{
    std::string text;
    if (!UCommonDialog::askText(colorthemeeditor::themeEditorText(colorthemeeditor::kRenameText), colorthemeeditor::themeEditorText(colorthemeeditor::kNameText), item->getName(), text, false))
        return;
    // Confirming an empty name deletes the item, while cancelling has already returned above. The
    // return keeps the removed item from being renamed below.
    if (text.empty()) {
        theme->removeItem(item);
        refreshRowCount();
        return;
    }
    item->setName(text.c_str());
    if (view)
        view->invalidate();
}

void UThemeMatrixDef::addItem()
{
    auto* suggestions = new UStringListValue;
    for (int32_t i = 0; i < UScheme::kColorCount; i++) {
        std::string suggestion = std::string("scheme.") + UScheme::getColorName(i);
        suggestions->addString(suggestion.c_str());
    }
    std::string text;
    if (UCommonDialog::askTextWithList(colorthemeeditor::themeEditorText(colorthemeeditor::kAddText), colorthemeeditor::themeEditorText(colorthemeeditor::kNameText), "", text, suggestions)
        && !text.empty()) {
        // The row count is read from the theme again rather than raised by one, so it is right
        // whether or not this call added an item.
        theme->findItem(text.c_str(), true);
        refreshRowCount();
    }
    suggestions->release();
}
