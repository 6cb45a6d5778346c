#include "framework/gui/app/udialog.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/utemplatebuilder.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/views/uscheme.h"

CM_IMPLEMENT_CLASS(UDialog, UWindow)

UDialog::UDialog(const FTypes::Rect& frame, uint32_t windowStyle, const char* title)
    : UWindow(frame, title, windowStyle | 0x40000)
{
    UDialog::createPlatformWindow();
    resetBounds();
    UWindow::resetBounds();
    if (gController)
        gController->addDialog(this);
    if (UScheme* dialogScheme = UScheme::getDialogScheme())
        UScheme::setCurrent(dialogScheme);
}

UDialog::~UDialog()
{
    removeAllViews();
}

UScheme* UDialog::getScheme() const
{
    UScheme* s = UScheme::getDialogScheme();
    return s ? s : UScheme::getCurrent();
}

bool UDialog::select()
{
    if (gDesktop && gController && gDesktop->getTopPlaneView() != this) {
        gDesktop->getTopPlane()->moveToTop(this);
        gController->setLastActiveWindow(this, true);
    }
    activate(true);
    return true;
}

bool UDialog::deselect()
{
    activate(false);
    return true;
}

int32_t UDialog::receiveMessage(FMessage* message)
{
    if (int32_t r = UWindow::receiveMessage(message))
        return r;
    if (!owner || owner->isKindOf("UDesktop") || message->isName("ContextMenu"))
        return 0;
    return owner->receiveMessage(message);
}

bool UDialog::createPlatformWindow()
{
    bool made = UWindow::createPlatformWindow();
    updateFrameFromPlatform();
    return made;
}
