/*
 * Draws the separator through the view's scheme and asks for a full repaint after a frame change
 * with redraw; a view without a scheme gets just the base drawing.
 */
#include "player/devicesui/useparator.h"

#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

CM_IMPLEMENT_CLASS(USeparator, UView)

USeparator::USeparator(const FTypes::Rect& frame)
    : UView(frame)
{
}

bool USeparator::drawBackground(const FTypes::Rect&)
{
    UDrawPort port(this);
    // The line is drawn whole, in the view's own coordinates, whatever part the update covers.
    FTypes::Rect r(0, 0, getWidth(), getHeight());
    UView::draw(r);
    if (UScheme* scheme = getScheme())
        scheme->drawSeparator(port, r);
    return true;
}

bool USeparator::setFrame(const FTypes::Rect& r, bool redraw)
{
    bool changed = UView::setFrame(r, redraw);
    if (changed && redraw)
        invalidate();
    return changed;
}
