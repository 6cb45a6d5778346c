#include "framework/gui/app/udragfeedback.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmstring.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>

namespace {
// The scheme's label font, background and frame.
constexpr int32_t kUDragFeedbackFont = 2;
constexpr int32_t kUDragFeedbackBrush = 30;
constexpr int32_t kUDragFeedbackPen = 31;
} // namespace

UStandardDragFeedback::UStandardDragFeedback()
{
    if (UScheme* scheme = UScheme::getCurrent()) {
        font = scheme->getFont(kUDragFeedbackFont);
        brush = scheme->getBrush(kUDragFeedbackBrush);
        pen = scheme->getPen(kUDragFeedbackPen);
    }
}

void UStandardDragFeedback::show(UDragPack* package, UView* target)
{
    if (!target)
        return;
    FTypes::Point where;
    target->getMousePosition(where);
    drawDecoration(package, target, where);
}

void UStandardDragFeedback::hide(UDragPack*, UView* target)
{
    if (target && !drawnArea.isEmpty())
        target->invalidRect(drawnArea);
    drawnArea.setEmpty();
}

void UStandardDragFeedback::move(UDragPack* package, UView* target, const FTypes::Point& global)
{
    if (!target)
        return;
    if (UWindow* window = target->getWindow()) {
        window->setUpdateDeferred(true);
        if (!drawnArea.isEmpty())
            target->invalidRect(drawnArea);
        window->setUpdateDeferred(false);
        window->redrawWindow(true);
    }
    // The point the drag read: the controller's own may be an event behind.
    FTypes::Point where = global;
    target->globalToLocal(where);
    drawnArea.setEmpty();
    drawDecoration(package, target, where);
    drawLabel(where, target);
}

void UStandardDragFeedback::drawLabel(const FTypes::Point& where, UView* view)
{
    if (text.isEmpty() || !view)
        return;
    UDrawPort port(view);
    port.setFont(font);
    port.setBrush(brush);
    port.setPen(pen);
    CmArray lines;
    CmString::split(text.text(), lines, '\n', true);
    UTextMetrics metrics;
    port.getFontMetrics(metrics);
    int32_t lineHeight = metrics.ascent + metrics.descent;
    FTypes::Point corner(std::max(0, where.x + offset.x),
                         std::max(0, where.y + offset.y - lineHeight * lines.getCount()));
    for (int32_t i = 0; i < lines.getCount(); ++i) {
        auto* line = static_cast<CmString*>(lines.at(i));
        FTypes::Rect box(0, 0, port.getStringWidth(line->text()), lineHeight);
        box.offset(corner.x, corner.y);
        port.fillRect(box);
        port.frameRect(box);
        port.drawStringInRect(line->text(), box, 1, 0);
        if (drawnArea.isEmpty())
            drawnArea = box;
        else
            drawnArea.join(box);
        corner.y += box.getHeight();
    }
}
