#include "framework/editor/gdrawtool.h"

#include "framework/core/utranslator.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucursor.h"

GDrawTool::GDrawTool(GViewer* v)
    : GTool(v)
{
    toolFlags = kCrossHair;
}

UBitmap* GDrawTool::getIcon()
{
    return getSkinBitmap("bmDrawIcon");
}

const char* GDrawTool::getTitle()
{
    return translateLiteral("Draw");
}

UCursor* GDrawTool::getCursor(const UPoint&)
{
    return UCursor::get(11);
}

GManipulator* GDrawTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    if (!viewer)
        return nullptr;
    auto* manipulator = new GDirectManipulator(viewer, where, 0, 0);
    if (viewer->isCrossHairEnabled())
        manipulator->addHook(new GCrossHairCursorManipHook);
    return manipulator;
}
