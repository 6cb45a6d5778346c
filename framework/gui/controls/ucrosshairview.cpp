/*
 * Joins a view with a mover: mouse events drive the cursor, and the view is drawn first so that
 * the cross-hair lies on top.
 */
#include "framework/gui/controls/ucrosshairview.h"

#include "framework/gui/controls/ucrosshaircursor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

UCrossHairView::UCrossHairView(const FTypes::Rect& frame)
    : UView(frame)
{
    // The mover's destructor releases this reference, and it runs before the view part is
    // destroyed.
    cursor = new UCrossHairCursor(this, 0);
}

bool UCrossHairView::draw(const FTypes::Rect& update)
{
    UView::draw(update);
    UCrossHairMover::draw(update);
    return true;
}

bool UCrossHairView::onMouseMove(const FTypes::Point& p)
{
    mouseMoved(p);
    return true;
}

bool UCrossHairView::onMouseEnter(const FTypes::Point& p)
{
    mouseEntered(p);
    return true;
}

bool UCrossHairView::onMouseLeave(const FTypes::Point&)
{
    mouseLeft();
    return true;
}
