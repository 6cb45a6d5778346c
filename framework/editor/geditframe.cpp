/*
 * Connects a view to its unit: it registers as the unit's main view, activates the unit before
 * clicks and context-menu requests are handled, and finds the viewer below the mouse for the
 * controller's cursor updates. A frame without a unit behaves as a plain view.
 */
#include "framework/editor/geditframe.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gviewer.h"

GEditFrame::GEditFrame(const FTypes::Rect& rect, GEditUnitController* editUnit)
    : UView(rect)
    , unit(editUnit)
{
    if (unit)
        unit->setMainView(this);
}

GEditController* GEditFrame::getEditController() const
{
    return unit ? unit->getEditController() : nullptr;
}

bool GEditFrame::onMouseDown(const FTypes::Point& p)
{
    if (unit)
        unit->activate();
    return UView::onMouseDown(p);
}

int32_t GEditFrame::receiveMessage(FMessage* message)
{
    if (message->isName("ContextMenu") && unit)
        unit->activate();
    return UView::receiveMessage(message);
}

GViewer* GEditFrame::findViewerUnderMouse()
{
    if (!unit || !unit->getWindow())
        return nullptr;
    const CmLinkedList& viewers = unit->getViewers();
    for (int32_t i = 0; i < viewers.getCount(); ++i) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        FTypes::Rect visible;
        // Tests against the visible part, so a viewer scrolled out of sight is skipped. Right and
        // bottom edges are excluded: with a visible range of 0 to 100, x = 99 hits and 100
        // doesn't.
        if (!viewer->getVisibleRect(visible))
            continue;
        FTypes::Point mouse;
        viewer->getMousePosition(mouse);
        if (mouse.x >= visible.left && mouse.x < visible.right && mouse.y >= visible.top && mouse.y < visible.bottom)
            return viewer;
    }
    return nullptr;
}
