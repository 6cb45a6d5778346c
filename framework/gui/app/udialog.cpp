#include "framework/gui/app/udialog.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/views/uscheme.h"

CM_IMPLEMENT_CLASS(UDialog, UWindow)
CM_IMPLEMENT_CLASS(UDialogController, CmObject)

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

// ---- Dialog controller ----

UDialogController::UDialogController(const char* name, UScheme* s)
    : templateName(name)
    , scheme(s)
{
}

UDialogController::UDialogController(const UDialogController& other)
    : CmObject()
    , IController()
    , templateName(other.templateName)
    , dialog(other.dialog)
    , scheme(other.scheme)
{
}

CmObject* UDialogController::findValue(const char*, int32_t)
{
    return nullptr;
}

void UDialogController::closeDialog(CmObject*)
{
    if (dialog)
        dialog->close();
}

UControl* UDialogController::findControl(UView* view, int32_t tag)
{
    return UModalDialog::findControl(view, tag);
}

void UDialogController::createDialog(int32_t style, const char* title)
{
    if (!templateName) {
        dialog = nullptr;
        return;
    }
    UScheme* saved = UScheme::getCurrent();
    if (UScheme* dialogScheme = UScheme::getDialogScheme())
        UScheme::setCurrent(dialogScheme);
    // The template's views come from the skin builder; until it serves the
    // controller the dialog runs empty.
    const char* t = title && *title ? title : translateLiteral(templateName);
    dialog = new UModalDialog(FTypes::Rect(0, 0, 0, 0), style, t);
    dialog->setController(this);
    dialog->moveOnScreen();
    dialog->runModal();
    dialog->setController(nullptr);
    dialog->release();
    dialog = nullptr;
    UScheme::setCurrent(saved);
}
