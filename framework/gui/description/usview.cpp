/*
 * Answers a script's reads and writes of the bound view by numeric id, where the ids follow the
 * rows of the property table. Calls answer 0 when handled and 1 when no view is bound or the id is
 * above 2.
 */
#include "framework/gui/description/usview.h"

#include "framework/gui/description/uscriptobjectsshared.h"
#include "framework/gui/views/uview.h"

namespace {
constexpr FScriptMethodInfo kNoMethods[] = { { 128, "", 0, 0 } };
constexpr FScriptPropertyInfo kViewProperties[] = { { 0, "title", 0 }, { 1, "width", 0 }, { 2, "height", 0 } };
} // namespace

const FScriptClassInfo USView::classInfo = { "View", nullptr, 3, kViewProperties, 1, kNoMethods };

int32_t USView::getProperty(uint8_t id, FVariant& value)
{
    if (!view || id > 2)
        return 1;
    if (id == 0)
        scriptobjects::setText(value, view->getName());
    else
        value = FVariant(int64_t(id == 1 ? view->getWidth() : view->getHeight()));
    return 0;
}

int32_t USView::setProperty(uint8_t id, const FVariant& value)
{
    if (!view || id > 2)
        return 1;
    // Ids 1 and 2 fall through: a width or height written is ignored, yet still answers 0.
    if (id == 0)
        view->setName((value.type & FVariant::kString) && value.string ? value.string : "");
    return 0;
}
