/*
 * Passes a file selector's messages on to the custom view that stands in its dialog. The window
 * made last from a view registers itself as the current one, so that getCurrent can find it, and
 * unregisters when destroyed. It keeps a reference to the view for its whole life.
 */
#include "framework/gui/app/uaddedwindow.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ufileselectorshared.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

CM_IMPLEMENT_CLASS(UAddedWindow, UWindow)

namespace {

UAddedWindow* gSelectorAddedWindow = nullptr;

} // namespace

UAddedWindow::UAddedWindow(UView* view)
    : UWindow(view ? FTypes::Rect(view->getFrame()) : FTypes::Rect(), "AddedWindow", 0)
    , hosted(view)
{
    if (hosted) {
        hosted->incRef();
        hosted->setAttachment(int16_t(kAttachMask));
    }
    // This is a bare pointer without a reference; the destructor has to clear it.
    gSelectorAddedWindow = this;
    state |= kUpdatesDeferred;
    style |= kNoErase;
}

// A copy takes its own reference to the view, since each destructor releases one, but it does not
// become the current window.
UAddedWindow::UAddedWindow(const UAddedWindow& other)
    : UWindow(other)
    , hosted(other.hosted)
{
    if (hosted)
        hosted->incRef();
}

UAddedWindow::~UAddedWindow()
{
    // Only the registered window clears the entry, so destroying an older one leaves a newer one
    // in place.
    if (gSelectorAddedWindow == this)
        gSelectorAddedWindow = nullptr;
    if (hosted)
        hosted->release();
}

UAddedWindow* UAddedWindow::getCurrent()
{
    return gSelectorAddedWindow;
}

bool UAddedWindow::show()
{
    // The view is shown by the dialog it stands in; this window has no platform window of its own.
    if (!getPlatformWindow())
        return false;
    return UWindow::show();
}

UScheme* UAddedWindow::getScheme() const
{
    return fileselector::selectorScheme();
}

int32_t UAddedWindow::receiveMessage(FMessage* message)
{
    // The selector's scheme is made current before the view sees the message, so whatever the view
    // does in answer runs under it.
    if (UScheme* scheme = getScheme())
        UScheme::setCurrent(scheme);
    if (hosted && hosted->receiveMessage(message) == 1)
        return 1;
    return UWindow::receiveMessage(message);
}
