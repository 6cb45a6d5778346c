/*
 * Starts a resize for the object under the press. createManipulator makes sure the object is
 * selected and hands its rectangle and the tool's edge bits to a GSizeManipulator, while getCursor
 * uses edgeAt to show which places respond to a single edge.
 */
#include "framework/editor/gsizetool.h"

#include "framework/core/utranslator.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucursor.h"

GSizeTool::GSizeTool(GViewer* v, int32_t e)
    : GTool(v)
    , edges(e)
{
    toolFlags = kSelecting;
}

UBitmap* GSizeTool::getIcon()
{
    return getSkinBitmap("bmTrimIcon");
}

const char* GSizeTool::getTitle()
{
    return translateLiteral("Size Objects");
}

int32_t GSizeTool::edgeAt(int32_t e, const FTypes::Rect& r, const UPoint& where)
{
    // A single edge is returned wherever the point lies.
    if (e == 1 || e == 2 || e == 4 || e == 8)
        return e;
    int32_t edge = 0;
    // With both opposite edges in the set, the half under the point decides, and the middle goes
    // to the far edge. For 100 to 200 and e of 5, x at 149 gives 1 and x at 150 gives 4.
    if ((e & 1) && (e & 4))
        edge |= where.x >= r.left + (r.right - r.left) / 2 ? 4 : 1;
    else
        edge |= e & (1 | 4);
    if ((e & 2) && (e & 8))
        edge |= where.y >= r.top + (r.bottom - r.top) / 2 ? 8 : 2;
    else
        edge |= e & (2 | 8);
    return edge;
}

UCursor* GSizeTool::getCursor(const UPoint& where)
{
    if (!view)
        return UCursor::get(0);
    CmObject* object = view->findObjectAt(where);
    FTypes::Rect r;
    if (!object || !view->getObjectRect(object, r))
        return UCursor::get(0);
    const int32_t edge = edgeAt(edges, r, where);
    // A corner such as 12 combines two bits and gets cursor 0.
    return UCursor::get(edge == 1 || edge == 2 || edge == 4 || edge == 8 ? 7 : 0);
}

GManipulator* GSizeTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    if (viewer)
        view = viewer;
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return nullptr;
    CmObject* object = view->findObjectAt(where);
    if (!object)
        return nullptr;
    // An object that is already selected keeps the whole selection as it is.
    if (!s->contains(object)) {
        s->enableNotify(false);
        view->selectionWillChange(s);
        s->removeAll();
        s->add(object);
        s->enableNotify(true);
        view->selectionChanged(s);
    }
    FTypes::Rect r;
    view->getObjectRect(object, r);
    // The view's own area becomes the limit of the drag.
    FTypes::Rect client(0, 0, view->getWidth(), view->getHeight());
    return new GSizeManipulator(view, where, edges, r, client, object);
}
