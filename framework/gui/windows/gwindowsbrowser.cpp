/*
 * Opens the windows browser and holds the helpers its view, dialog and window share. Static
 * objects register the default geometry and hook the opener into the window manager seam, so the
 * seam can open the browser without knowing its classes. The application mode then decides between
 * a modal dialog and a separate window.
 */
#include "framework/gui/windows/gwindowsbrowser.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fstartup.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowmanagerseam.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/windows/gwindowsbrowsershared.h"

#include <algorithm>

namespace {

bool browserSetDefaults()
{
    if (gDefaultPool)
        if (FDefaults* group = gDefaultPool->getDefaults(windowsbrowser::kBrowserGroup, 0, true)) {
            group->setIntDefault("Width", 350);
            group->setIntDefault("Height", 350);
            // -1 marks a position that was never stored; the browser window tests XPos for it and
            // then places itself.
            group->setIntDefault("XPos", -1);
            group->setIntDefault("YPos", -1);
        }
    return true;
}
const FInitializer windowsBrowserInitializer(&browserSetDefaults, "GWindowsBrowser");

bool browserInstallOpener()
{
    UWindowManagerSeam::openWindowsBrowser = &openWindowsBrowser;
    return true;
}
[[maybe_unused]] const bool windowsBrowserOpenerInstalled = browserInstallOpener();

} // namespace

namespace windowsbrowser {

int32_t browserMetric(UView* view, int32_t index, int32_t fallback)
{
    // The view's own scheme goes first, then the application's; the fallback counts only when
    // neither exists.
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getApplicationScheme();
    return scheme ? scheme->getMetric(index) : fallback;
}

GWindowsBrowserView* browserViewOf(const UView* window)
{
    if (const auto* list = window ? window->getSubviews() : nullptr)
        for (UView* v : *list)
            if (auto* view = cmCast<GWindowsBrowserView>(v))
                return view;
    return nullptr;
}

} // namespace windowsbrowser

void openWindowsBrowser()
{
    if (UWindowServices::get().getApplicationMode() != 0) {
        // At most one browser window is wanted, so an open one is looked up by class name. A new
        // one shows itself in its constructor.
        if (UWindow* open = gDesktop ? gDesktop->findWindow("GWindowsBrowserWindow") : nullptr)
            open->bringToFront();
        else
            new GWindowsBrowserWindow;
        return;
    }
    auto* dialog = new GWindowsBrowserDialog;
    dialog->runModal();
    // Gives up the reference from the creation, once the modal loop has returned.
    dialog->release();
}
