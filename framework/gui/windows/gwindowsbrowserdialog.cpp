/*
 * Wraps the browser view in a modal dialog and turns its closing buttons into a close request. The
 * view forwards OK and cancel to its window, so they arrive in update here; with OK, the first
 * selected window is also sent an "Activate" message.
 */
#include "framework/gui/windows/gwindowsbrowserdialog.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/windows/gwindowsbrowsershared.h"
#include "framework/gui/windows/gwindowsbrowserview.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(GWindowsBrowserDialog, UModalDialog)

GWindowsBrowserDialog::GWindowsBrowserDialog()
    : UModalDialog(FTypes::Rect(0, 0, 450, 350), 0x2000, translateLiteral("Windows"))
{
    FTypes::Rect client(0, 0, getFrame().getWidth(), getFrame().getHeight());
    addView(new GWindowsBrowserView(client));
    sizeToFit(0, 0);
}

GWindowsBrowserView* GWindowsBrowserDialog::getBrowserView() const
{
    return windowsbrowser::browserViewOf(this);
}

void GWindowsBrowserDialog::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || message != 1 || (value->getTag() != 1 && value->getTag() != -1)) {
        // Anything but a change message from tag 1 or -1 belongs to the base dialog.
        UModalDialog::update(sender, message);
        return;
    }
    if (value->getTag() == 1)
        if (GWindowsBrowserView* view = getBrowserView()) {
            // Read before the close is requested, while the view and its selection are still
            // there. Tag -1 skips this and only closes.
            std::vector<UWindow*> selected = view->selectedWindows();
            if (!selected.empty() && gMessenger)
                gMessenger->post(static_cast<CmObject*>(selected.front()), new FMessage("Activate"));
        }
    requestClose();
}
