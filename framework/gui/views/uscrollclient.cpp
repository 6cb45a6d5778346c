/*
 * Paints the ground behind a scrolled client and passes size, menu and redraw requests between the
 * client, the scroll view and the window. The client is the first subview, and the scroll view is
 * found by casting the parent, so either may be absent. When the scroll view is transparent no
 * ground is filled here, and a redraw goes through the window instead of straight to draw.
 */
#include "framework/gui/views/uscrollclient.h"

#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UScrollClient, UView)

UScrollClient::UScrollClient(const FTypes::Rect& frame, const UBrush& background, bool paintsAroundClient)
    : UView(frame, "clip")
    , background(background)
    , aroundClient(paintsAroundClient)
{
}

bool UScrollClient::draw(const FTypes::Rect& update)
{
    auto* scroll = cmCast<UScrollView>(parent);
    bool transparent = scroll && (scroll->getStyle() & UScrollView::kTransparent);
    UView* client = getFirstSubview();
    if (!transparent) {
        UDrawPort port(this);
        port.setBrush(background);
        // Filling only around the client avoids painting ground that the client then covers.
        // Without a client, or without the flag, the whole update rectangle is filled.
        if (aroundClient && client) {
            const URect& c = client->getFrame();
            // Left, top, right and bottom of the client; the corners belong to two strips. With an
            // update of 0 to 100 and a client from 10 to 60 on both axes, the left strip is 0 to
            // 10 wide and the right one 60 to 100.
            FTypes::Rect strips[4] = { FTypes::Rect(update.left, update.top, c.left, update.bottom),
                                       FTypes::Rect(update.left, update.top, update.right, c.top),
                                       FTypes::Rect(c.right, update.top, update.right, update.bottom),
                                       FTypes::Rect(update.left, c.bottom, update.right, update.bottom) };
            // The client may reach past the update rectangle or lie outside it, so each strip is
            // cut to the update; a side without ground to show ends up empty.
            for (FTypes::Rect& s : strips) {
                s.left = std::max(s.left, update.left);
                s.top = std::max(s.top, update.top);
                s.right = std::min(s.right, update.right);
                s.bottom = std::min(s.bottom, update.bottom);
                if (!s.isEmpty())
                    port.fillRect(s);
            }
        } else {
            port.fillRect(update);
        }
    }
    return UView::draw(update);
}

bool UScrollClient::setFrame(const FTypes::Rect& r, bool redraw)
{
    // A mere move sends nothing. The message goes out before the base call, so the client handles
    // it while this view still has its old frame.
    if ((r.getWidth() != frame.getWidth() || r.getHeight() != frame.getHeight()) && getFirstSubview()) {
        FMessage message("UpdateSize");
        getFirstSubview()->receiveMessage(&message);
    }
    return UView::setFrame(r, redraw);
}

bool UScrollClient::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    UView::setSubviewFrame(subview, r, redraw);
    // Runs after the frame change, since the client's new size can decide whether the bars are
    // needed.
    if (auto* scroll = cmCast<UScrollView>(parent))
        scroll->updateAutoBars();
    return true;
}

int32_t UScrollClient::receiveMessage(FMessage* message)
{
    // The client answers for the menu, with this view attached as "BaseView"; without a client the
    // message takes the normal way.
    if (message && message->isName("ContextMenu") && getFirstSubview()) {
        message->setObject("BaseView", this, 0);
        return getFirstSubview()->receiveMessage(message);
    }
    return UView::receiveMessage(message);
}

bool UScrollClient::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred())
        return invalidRect(r);
    if (!parent)
        return false;
    auto* scroll = cmCast<UScrollView>(parent);
    if (scroll && (scroll->getStyle() & UScrollView::kTransparent)) {
        UWindow* window = getWindow();
        if (!window)
            return invalidate();
        // The window is held deferred so that invalidate only records the area, then gets its
        // former state back. If a caller had already deferred it, the redraw is left to that
        // caller. The whole view is invalidated here, not just r.
        const bool deferred = window->isUpdateDeferred();
        window->setUpdateDeferred(true);
        invalidate();
        window->setUpdateDeferred(deferred);
        if (!deferred)
            window->redrawWindow(false);
        return true;
    }
    return draw(r);
}
