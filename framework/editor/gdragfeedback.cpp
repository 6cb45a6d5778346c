#include "framework/editor/gdragfeedback.h"

#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <memory>

GDragFeedback::GDragFeedback(GViewer* v, UDragPack* pack)
    : viewer(v)
{
    if (!viewer || !pack)
        return;
    if (pack->isSource(viewer)) {
        FTypes::Rect bounds;
        if (!viewer->getSelectionBounds(viewer->getSelection(), bounds))
            return;
        pack->setDragRect(bounds);
        viewer->getDragOffset(UPoint(bounds.left, bounds.top), pack, extent);
        const FTypes::Point& s = pack->getSourceStartPoint();
        position.x = bounds.left + extent.x;
        grabOffset.x = s.x - position.x;
        if (viewer->getViewerFlags() & GViewer::kFreeVertical) {
            position.y = bounds.top + extent.y;
            grabOffset.y = s.y - position.y;
        } else {
            UPoint snapped(s);
            viewer->snapPoint(snapped, pack);
            position.y = snapped.y;
            extent.y = snapped.y - bounds.top;
            grabOffset.y = s.y - snapped.y;
        }
        return;
    }
    FTypes::Rect r;
    if (viewer->getObjectRect(pack, r))
        extent = UPoint(r.getWidth(), r.getHeight());
}

UDrawPort* GDragFeedback::getOverlayPort(UView* view)
{
    return overlay.getPort(view ? view : viewer);
}

void GDragFeedback::eraseOverlay(const FTypes::Rect& r, bool update, UView* view)
{
    overlay.eraseRect(r, view, update);
}

void GDragFeedback::clipToVisible(URect& area)
{
    FTypes::Rect visible;
    if (viewer && viewer->getVisibleRect(visible))
        area.bound(visible);
}

void GDragFeedback::computePosition(UDragPack* pack, const FTypes::Point& global, UPoint& out)
{
    FTypes::Point p = global;
    viewer->globalToLocal(p);
    p.x -= grabOffset.x;
    if (viewer->getViewerFlags() & GViewer::kFreeVertical)
        p.y -= grabOffset.y;
    UPoint snapped(p);
    viewer->snapPoint(snapped, pack);
    const FTypes::Point& start = pack->getSourceStartPoint();
    if (pack->getFlags() & UDragPack::kHoldHorizontal)
        snapped.x = start.x - grabOffset.x;
    if (pack->getFlags() & UDragPack::kHoldVertical)
        snapped.y = start.y - grabOffset.y;
    out = snapped;
}

void GDragFeedback::drawFrame(UDragPack* pack, FTypes::Rect& out, bool draw)
{
    FTypes::Rect r;
    if (pack->isSource(viewer)) {
        const FTypes::Rect& dragged = pack->getDragRect();
        const int32_t left = position.x - extent.x;
        const int32_t top = std::max(0, position.y - extent.y);
        r = FTypes::Rect(left, top, left + dragged.getWidth(), top + dragged.getHeight());
    } else
        r = FTypes::Rect(position.x, position.y, position.x + extent.x, position.y + extent.y);
    out = r;
    if (!draw)
        return;
    UDrawPort* port = getOverlayPort(viewer);
    if (!port)
        return;
    UPen pen(0);
    pen.style = UPen::kStyleFocus;
    port->setPen(pen);
    port->moveTo(FTypes::Point(r.left, r.top));
    port->lineTo(FTypes::Point(r.right - 1, r.top));
    port->lineTo(FTypes::Point(r.right - 1, r.bottom - 1));
    port->lineTo(FTypes::Point(r.left, r.bottom - 1));
    port->lineTo(FTypes::Point(r.left, r.top));
    overlay.addDirty(port, r);
    port->release();
}

bool GDragFeedback::getLabelRect(FTypes::Rect& out)
{
    if (dropText.isEmpty())
        return false;
    UScheme* scheme = UScheme::getApplicationScheme();
    if (!scheme)
        scheme = UScheme::getCurrent();
    UFont font;
    if (scheme)
        font = scheme->getFont(5);
    FTypes::Rect r;
    font.getStringExtent(dropText.text(), r);
    r.left -= 5;
    r.right += 5;
    r.moveTo(FTypes::Point(mouse.x + 5, mouse.y - 3 - r.getHeight()));
    out = r;
    return true;
}

void GDragFeedback::drawLabel(UDragPack*, UView* view, bool draw)
{
    FTypes::Rect r;
    if (!getLabelRect(r))
        return;
    if (!view)
        view = viewer;
    if (!draw) {
        view->redrawRect(r);
        return;
    }
    UScheme* scheme = view->getScheme();
    UFont font;
    if (scheme)
        font = scheme->getFont(5);
    font.setVariant(0);
    font.setColor(UColor(0));
    UDrawPort* port = getOverlayPort(view);
    if (!port)
        return;
    port->setFont(font);
    port->setBrushColor(1);
    port->setPenColor(0);
    port->fillRect(r);
    port->frameRect(r);
    port->drawStringInRect(dropText.text(), r, 0, 0);
    overlay.addDirty(port, r);
    port->release();
}

void GDragFeedback::show(UDragPack* pack, UView*)
{
    if (!viewer || !pack)
        return;
    pack->updateMousePosition();
    computePosition(pack, pack->getCurrentPoint(), position);
    drawnArea = URect();
    FTypes::Rect frame;
    drawFrame(pack, frame, true);
    drawnArea = URect(frame);
    FTypes::Point m = pack->getCurrentPoint();
    viewer->globalToLocal(m);
    mouse = UPoint(m);
    if (viewer->getDropText(position, pack, dropText))
        drawLabel(pack, viewer, true);
    else
        dropText.assign("");
    if (feedbackFlags & kMoveCrossHair)
        viewer->showCrossHair(position, pack, false, false);
    FTypes::Rect label;
    if (getLabelRect(label))
        drawnArea.join(label);
    clipToVisible(drawnArea);
}

void GDragFeedback::move(UDragPack* pack, UView*, const FTypes::Point& global)
{
    if (!viewer || !pack)
        return;
    computePosition(pack, global, position);
    FTypes::Rect frame;
    drawFrame(pack, frame, false);
    URect area(drawnArea);
    if (area.isEmpty())
        area = URect(frame);
    else
        area.join(frame);
    FTypes::Point m = global;
    viewer->globalToLocal(m);
    mouse = UPoint(m);
    if (!viewer->getDropText(position, pack, dropText))
        dropText.assign("");
    FTypes::Rect label;
    if (getLabelRect(label))
        area.join(label);
    if (feedbackFlags & kMoveCrossHair)
        viewer->moveCrossHair(position, pack, false);
    clipToVisible(area);
    {
        // Erase and redraw reach the screen as one change. The direct modes
        // redraw the viewer's window at once while erasing, which a bracket
        // would hold back; their frame is presented once per event anyway.
        std::unique_ptr<UDrawPort> bracket;
        if (overlay.getMode() == UOverlayDrawing::kOverlayWindow && !area.isEmpty())
            bracket = std::make_unique<UDrawPort>(viewer, newViewOffscreen(viewer, area), &area, 0);
        eraseOverlay(area, true, viewer);
        drawFrame(pack, frame, true);
        drawnArea = URect(frame);
        drawLabel(pack, viewer, true);
        if (getLabelRect(label))
            drawnArea.join(label);
    }
    clipToVisible(drawnArea);
}

void GDragFeedback::hide(UDragPack*, UView* view)
{
    if (!viewer)
        return;
    eraseOverlay(drawnArea, UWindowServices::get().getMouseButtons() != 0, view ? view : viewer);
    if (feedbackFlags & kMoveCrossHair)
        viewer->hideCrossHair(false);
}
