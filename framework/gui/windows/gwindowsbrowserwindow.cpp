/*
 * Shows the browser view in a document window that remembers its place between uses. The
 * constructor reads position and size from the defaults group and shows the window; the destructor
 * writes them back to the same group. OK and cancel, forwarded by the view, only request a close.
 */
#include "framework/gui/windows/gwindowsbrowserwindow.h"

#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/windows/gwindowsbrowsershared.h"
#include "framework/gui/windows/gwindowsbrowserview.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(GWindowsBrowserWindow, UDocWindow)

GWindowsBrowserWindow::GWindowsBrowserWindow()
    : UDocWindow(FTypes::Rect(0, 0, 350, 350), 0x420F3, translateLiteral("Windows"))
{
    FTypes::Rect client(0, 0, getFrame().getWidth(), getFrame().getHeight());
    auto* view = new GWindowsBrowserView(client);
    // 0xF00 joins all four edge flags, so the view follows the window's size.
    view->setAttachment(0xF00);
    addView(view);
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(windowsbrowser::kBrowserGroup, 0, true) : nullptr;
    int32_t x = -1;
    // XPos alone decides: when it is -1 or can't be read, the stored size is ignored as well and
    // the window keeps 350 x 350.
    if (group && group->getInt("XPos", x) && x != -1) {
        int32_t y = 0;
        int32_t width = 350;
        int32_t height = 350;
        group->getInt("YPos", y);
        group->getInt("Width", width);
        group->getInt("Height", height);
        setPosition(FTypes::Point(x, y));
        setSize(FTypes::Point(width, height));
    } else {
        moveOnScreen();
    }
    int32_t m = windowsbrowser::browserMetric(this, 0, 8);
    int32_t B = int32_t(1.5 * windowsbrowser::browserMetric(this, 2, 82));
    int32_t H = windowsbrowser::browserMetric(this, 1, 26);
    // Left and top carry the smallest size, right and bottom the largest. With the fallback
    // metrics the minimum is 2 * 123 = 246 by 56 + 156 = 212.
    setSizeLimits(FTypes::Rect(2 * B, 7 * m + 6 * H, 1000, 1000));
    show();
}

GWindowsBrowserWindow::~GWindowsBrowserWindow()
{
    // The pool is checked again because it may be null when the window goes; the geometry is then
    // not stored.
    if (FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(windowsbrowser::kBrowserGroup, 0, true) : nullptr) {
        FTypes::Point size;
        getSize(size);
        FTypes::Point where;
        getPosition(where);
        group->setInt("Width", size.x);
        group->setInt("Height", size.y);
        group->setInt("XPos", where.x);
        group->setInt("YPos", where.y);
    }
}

GWindowsBrowserView* GWindowsBrowserWindow::getBrowserView() const
{
    return windowsbrowser::browserViewOf(this);
}

void GWindowsBrowserWindow::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    // Both tags just close: unlike the dialog, OK activates nothing here.
    if (value && message == 1 && (value->getTag() == 1 || value->getTag() == -1)) {
        requestClose();
        return;
    }
    UDocWindow::update(sender, message);
}
