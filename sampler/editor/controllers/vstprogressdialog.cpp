/*
 * Wraps a toolkit dialog that may be absent: the constructor chooses its class once, and multiStep
 * then guards each cast to the multi-step class. When the application is quitting no dialog is
 * made, the setters leave the window calls out, and isCancelled answers true so that the caller's
 * work ends.
 */
#include "sampler/editor/controllers/vstprogressdialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/views/uscheme.h"

VstProgressDialog::VstProgressDialog(const char* title, bool* cancelFlag, int32_t style, bool multi)
    : savedScheme(UScheme::getCurrent())
    , multiStep(multi)
{
    // A quitting application opens no more windows.
    if (gController && gController->isQuitting())
        return;
    // The multi-step dialog knows style 1 alone, and each other style becomes 0; the single dialog
    // gets the style as it is.
    if (multiStep)
        dialog = new UMultiStepProgressDialog(title, cancelFlag, style == 1 ? UProgressDialog::kShowTime : 0);
    else
        dialog = new UProgressDialog(title, cancelFlag, style);
}

VstProgressDialog::~VstProgressDialog()
{
    // The scheme was saved before the constructor could return early, so it is put back with or
    // without a dialog.
    UScheme::setCurrent(savedScheme);
    // Closing gives up the window's own reference.
    if (dialog)
        dialog->close();
    if (gController)
        gController->refreshWindows();
}

void VstProgressDialog::setMin(int32_t n)
{
    if (dialog)
        dialog->setProgressMinimum(n);
}

void VstProgressDialog::setMax(int32_t n)
{
    if (dialog)
        dialog->setProgressMaximum(n);
}

void VstProgressDialog::setValue(int32_t n)
{
    if (!dialog)
        return;
    dialog->setProgress(n);
    UProgressDialog::keepAlive();
}

void VstProgressDialog::setStatusText(const char* text)
{
    if (dialog)
        dialog->setStatusText(text ? text : "");
}

void VstProgressDialog::setStepMin(int32_t n)
{
    if (dialog && multiStep)
        static_cast<UMultiStepProgressDialog*>(dialog)->setStepMinimum(n);
}

void VstProgressDialog::setStepMax(int32_t n)
{
    if (dialog && multiStep)
        static_cast<UMultiStepProgressDialog*>(dialog)->setStepMaximum(n);
}

void VstProgressDialog::setStep(int32_t n)
{
    // The step is kept even when no dialog can show it, so getStep follows the last call.
    step = n;
    if (dialog && multiStep)
        static_cast<UMultiStepProgressDialog*>(dialog)->setStepProgress(n);
}

void VstProgressDialog::setStepText(const char* text)
{
    if (dialog && multiStep)
        static_cast<UMultiStepProgressDialog*>(dialog)->setStepText(text ? text : "");
}

bool VstProgressDialog::isCancelled()
{
    if (!dialog)
        return true;
    // The dialog may hold no flag, hence the null test.
    bool* flag = dialog->getCancelFlag();
    return dialog->isCanceled() || (flag && *flag);
}

void VstProgressDialog::show()
{
    if (dialog)
        dialog->show();
}
