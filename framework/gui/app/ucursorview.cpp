/*
 * Holds one reference on a cursor for the life of the view and passes the cursor to the global
 * controller when the pointer enters.
 */
#include "framework/gui/app/ucursorview.h"

#include "framework/core/fstartup.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/draw/uresource.h"

#include <cstring>
#include <vector>

UCursorView::UCursorView(const FTypes::Rect& frameRect, UCursor* cursor, const char* name)
    : UView(frameRect, name)
    , cursor(cursor)
{
    if (cursor)
        cursor->incRef();
}

UCursorView::UCursorView(const UCursorView& other)
    : UView(other)
    , cursor(other.cursor)
{
    // The copy shares the cursor object, so it needs a reference to match the release in its
    // destructor.
    if (cursor)
        cursor->incRef();
}

UCursorView::~UCursorView()
{
    if (cursor)
        cursor->release();
}

bool UCursorView::onMouseEnter(const FTypes::Point&)
{
    if (!cursor || !gController)
        return false;
    // setCursor takes over a reference. Without this one, each entry of the pointer would use up
    // the view's own.
    cursor->incRef();
    return gController->setCursor(cursor, this);
}
