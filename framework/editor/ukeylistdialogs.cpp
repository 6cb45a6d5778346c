/*
 * Holds what the key list and the command search have in common: metrics with fallbacks, the basic
 * set-up of a table, and the column layout kept in the settings. Layouts are copied both when read
 * and when stored, so a table can change its own without altering the stored one.
 */
#include "framework/editor/ukeylistdialogs.h"

#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/editor/ukeylistdialogsshared.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/uscheme.h"

#include <string>

namespace keylistdialogs {

int32_t keyListMetric(UScheme* scheme, int32_t index, int32_t fallback)
{
    // A missing scheme counts as 0, so it takes the fallback just like a metric of 0 or less.
    int32_t v = scheme ? scheme->getMetric(index) : 0;
    return v > 0 ? v : fallback;
}

void keyListSetUpTable(UMatrixView* table, UScheme* scheme, int32_t rows)
{
    int32_t rowHeight = keyListMetric(scheme, 7, 14);
    table->setRowHeight(rowHeight);
    table->setStepSize(0, rowHeight);
    table->setAttachment(int16_t(UView::kAttachMask));
    table->setRowCount(rows);
}

} // namespace keylistdialogs

UColumnList* KeyListColumns::newColumns()
{
    // Reading passes false and store() passes true, so only storing asks for the group to be
    // created.
    FDefaults* defaults = gDefaultPool ? gDefaultPool->getDefaults(kGroup, 0, false) : nullptr;
    // A stored object of another class fails the cast and leads to the default columns.
    if (auto* stored = defaults ? cmCast<UColumnList>(defaults->getObject(kKey, "UColumnList")) : nullptr)
        return new UColumnList(*stored);
    auto* columns = new UColumnList(7);
    columns->addColumn(100, translateLiteral("Keys"), 50);
    columns->addColumn(100, translateLiteral("Categories"), 50);
    columns->addColumn(150, translateLiteral("Commands"), 50);
    return columns;
}

void KeyListColumns::store(const UColumnList* columns)
{
    if (!columns || !gDefaultPool)
        return;
    if (FDefaults* defaults = gDefaultPool->getDefaults(kGroup, 0, true))
        defaults->setObject(kKey, new UColumnList(*columns));
}
