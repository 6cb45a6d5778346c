/*
 * Supplies the line tool's icon, title and cursor, and turns a press in a viewer into a
 * GLineManipulator, which does the tracking and committing. Without a viewer no manipulator is
 * made.
 */
#include "framework/editor/glinetool.h"

#include "framework/core/utranslator.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucursor.h"

GLineTool::GLineTool(GViewer* v)
    : GTool(v)
{
}

UBitmap* GLineTool::getIcon()
{
    return getSkinBitmap("bmLineIcon");
}

const char* GLineTool::getTitle()
{
    return translateLiteral("Line");
}

UCursor* GLineTool::getCursor(const UPoint&)
{
    return UCursor::get(1);
}

GManipulator* GLineTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    return viewer ? new GLineManipulator(viewer, where) : nullptr;
}
