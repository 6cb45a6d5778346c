/*
 * Passes drawing and mouse events on to the cursor it holds, does without one when there is none,
 * and releases its reference at the end.
 */
#include "framework/gui/controls/ucrosshairmover.h"

#include "framework/gui/controls/ucrosshaircursor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

UCrossHairMover::~UCrossHairMover()
{
    if (cursor)
        cursor->release();
}

bool UCrossHairMover::draw(const FTypes::Rect& update)
{
    if (cursor)
        cursor->draw(update);
    return true;
}

void UCrossHairMover::mouseMoved(const FTypes::Point& p)
{
    if (cursor)
        cursor->moveTo(transformPoint(p));
}

void UCrossHairMover::mouseEntered(const FTypes::Point& p)
{
    if (!cursor)
        return;
    // Moving while still hidden only stores the position, so show then paints in the right place.
    cursor->moveTo(transformPoint(p));
    cursor->show();
}

void UCrossHairMover::mouseLeft()
{
    if (cursor)
        cursor->hide();
}
