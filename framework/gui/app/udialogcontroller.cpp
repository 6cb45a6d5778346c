#include "framework/gui/app/udialogcontroller.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udialog.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/views/uscheme.h"

CM_IMPLEMENT_CLASS(UDialogController, CmObject)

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
    // The application scheme is current by default: restore that as no scheme, held by nobody.
    UScheme* saved = UScheme::getCurrent() == UScheme::getApplicationScheme() ? nullptr : UScheme::getCurrent();
    if (UScheme* dialogScheme = UScheme::getDialogScheme())
        UScheme::setCurrent(dialogScheme);
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UView* root = builder ? builder->buildTemplate(templateName, this) : nullptr;
    if (root && root->isKindOf("UBaseView"))
        static_cast<UBaseView*>(root)->setScheme(scheme);
    const char* t = title && *title ? title : translateLiteral(templateName);
    dialog = new UModalDialog(FTypes::Rect(0, 0, 0, 0), style, t);
    // The template names the dialog's stored state, whichever controller runs it.
    dialog->setDefaultsName(templateName, 0);
    dialog->setController(this);
    int32_t m = dialog->getScheme()->getMetric(0);
    if (root) {
        dialog->addView(root);
        dialog->setNoChildLayout(true);
        dialog->sizeToFit(m, m);
        dialog->setNoChildLayout(false);
        root->setAttachment(int16_t(UView::kAttachMask));
        if (style & UWindow::kSizable) {
            // The template's size is the smallest the dialog gets.
            FTypes::Rect limits;
            dialog->getSizeLimits(limits);
            limits.left = root->getWidth();
            limits.top = root->getHeight();
            dialog->setSizeLimits(limits);
        }
        UTemplateInfo info;
        bool standard = false;
        if (builder->getTemplateInfo(templateName, info)) {
            int32_t okTag = (info.buttons & 0x1) ? 1 : -2;
            int32_t cancelTag = (info.buttons & 0x2) ? -1 : -2;
            int32_t count = ((info.buttons & 0x1) ? 1 : 0) + ((info.buttons & 0x2) ? 1 : 0) + (info.help.isEmpty() ? 0 : 1);
            if (count > 0) {
                // Room for one row of buttons below the template.
                URect f = dialog->getFrame();
                f.bottom += dialog->getScheme()->getMetric(1) + 2 * m;
                int32_t width = count * dialog->getScheme()->getMetric(2) + (count + 1) * m;
                if (f.getWidth() < width)
                    f.right = f.left + width;
                dialog->setFrame(f, false);
            }
            if (okTag != -2) {
                dialog->addButtons(okTag, cancelTag);
                standard = true;
            }
            if (!info.help.isEmpty())
                dialog->addHelpButton(info.help.text());
        }
        int32_t tag = getDefaultButtonTag();
        if (!(standard && tag == 1) && tag >= 0)
            if (UControl* control = findControl(root, tag))
                dialog->setDefaultControl(control);
    }
    dialog->moveOnScreen();
    dialog->runModal();
    dialog->setController(nullptr);
    dialog->release();
    dialog = nullptr;
    UScheme::setCurrent(saved);
}
