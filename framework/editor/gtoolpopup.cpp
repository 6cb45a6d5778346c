/*
 * Lays out a switch button for each tool that is not hidden and shows the grid at the mouse. The
 * constructor shows the window only when it has a bitmap and a controller, and open reads the
 * visibility to tell whether that worked. The buttons' values target the pop-up, so a click
 * arrives in update and goes on to the controller as a message, while a tool's own change is
 * passed on directly.
 */
#include "framework/editor/gtoolpopup.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gtool.h"
#include "framework/editor/gtoolbutton.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

int32_t GToolPopup::buttonsPerRow(int32_t shown)
{
    // Rounds up to fill two rows: 11 tools give 6 and 5, while 3 tools still count as a row of 4.
    return std::max(4, (shown + 1) / 2);
}

GToolPopup::GToolPopup(GEditController* c, bool right)
    : UPopupWindow(FTypes::Rect(0, 0, 1, 1), 0x10000200, nullptr)
    , controller(c)
    , rightClick(right)
{
    setCloseOnDeactivate(true);
    UBitmap* bitmap = GTool::getSkinBitmap("bmOnOffButtonToolBox");
    if (!bitmap || !controller)
        return;
    CmLinkedList tools;
    controller->collectTools(tools, true);
    int32_t shown = 0;
    for (int32_t i = 0; i < tools.getCount(); ++i)
        if (!(static_cast<GTool*>(tools.at(i))->toolFlags & GTool::kHidden))
            ++shown;
    FTypes::Rect frame(0, 0, bitmap->getWidth() - 1, (bitmap->getHeight() - 1) / 4);
    const int32_t perRow = buttonsPerRow(shown);
    int32_t inRow = 0;
    for (int32_t i = 0; i < tools.getCount(); ++i) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        if (tool->toolFlags & GTool::kHidden)
            continue;
        // This reference passes to the button, whose destructor gives it back.
        tool->incRef();
        auto* button = new GToolButton(frame, bitmap, tool, 0, nullptr);
        // The index counts hidden tools too: with tool 1 hidden, the second button carries 2, its
        // place in the collected list.
        button->getValue()->setTarget(this, i);
        addView(button);
        if (++inRow == perRow) {
            inRow = 0;
            frame.offset(-frame.left, frame.getHeight());
        } else
            frame.offset(frame.getWidth(), 0);
    }
    sizeToFit(0, 0);
    FTypes::Point mouse;
    UWindowServices& services = UWindowServices::get();
    services.getMousePosition(mouse);
    const int32_t half = (bitmap->getWidth() - 1) / 2;
    // Half a button width in both directions puts the mouse over the first button, unless the
    // screen edge pushes the window away.
    FTypes::Rect placed(mouse.x - half, mouse.y - half, mouse.x - half + getFrame().getWidth(),
                        mouse.y - half + getFrame().getHeight());
    placed.moveInside(services.getMainScreenRect());
    setPosition(FTypes::Point(placed.left, placed.top));
    if (gController)
        gController->setCursor(UController::kNoCursor, nullptr);
    show();
}

GToolPopup* GToolPopup::open(GEditController* c, bool right)
{
    auto* popup = new GToolPopup(c, right);
    if (popup->isVisible())
        return popup;
    popup->release();
    return nullptr;
}

void GToolPopup::update(CmObject* sender, int32_t message)
{
    if (!controller || message != kChanged)
        return;
    if (auto* v = cmCast<UValue>(sender)) {
        auto* select = new FMessage("Select Tool");
        select->setInt("Index", v->getTag());
        if (gMessenger)
            gMessenger->post(static_cast<CmObject*>(controller), select);
        else
            select->release();
        return;
    }
    if (cmCast<GTool>(sender))
        controller->update(sender, kChanged);
}

bool GToolPopup::onMouseUp(const FTypes::Point& where)
{
    if (!rightClick) {
        close();
        return true;
    }
    // The click may close the pop-up and drop the other references. The extra one keeps the object
    // alive until the count is read: 1 means nobody else holds it, so close must not be called
    // again.
    incRef();
    UView::onMouseDown(where);
    if (getRefCount() == 1) {
        decRef();
        return true;
    }
    decRef();
    close();
    return true;
}

void GToolPopup::hiliteAt(const FTypes::Point& where)
{
    // Setting every subview also clears the button the mouse has just left.
    if (const auto* subs = getSubviews())
        for (UView* v : *subs)
            v->setHilite(v->getFrame().pointInside(where));
}

bool GToolPopup::onMouseMove(const FTypes::Point& where)
{
    hiliteAt(where);
    return true;
}

bool GToolPopup::onMouseEnter(const FTypes::Point& where)
{
    hiliteAt(where);
    return true;
}

bool GToolPopup::onMouseLeave(const FTypes::Point&)
{
    if (const auto* subs = getSubviews())
        for (UView* v : *subs)
            v->setHilite(false);
    return true;
}
