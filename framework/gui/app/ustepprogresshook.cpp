/*
 * Reports one step's progress into a multi-step dialog that the owner hook already holds. setValue
 * first moves the main bar's value, then has the dialog refresh its estimate, and last copies the
 * dialog's cancelled state into the owner's flag.
 */
#include "framework/gui/app/ustepprogresshook.h"

#include "framework/gui/app/umultistepdialoghook.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <climits>

UStepProgressHook::UStepProgressHook(UMultiStepDialogHook* owner)
    : dialog(owner ? owner->getMultiStepDialog() : nullptr)
{
    if (dialog && dialog->getMainBar())
        progressValue = dialog->getMainBar()->getValue();
    if (owner)
        cancelFlag = owner->getCancelFlag();
}

void UStepProgressHook::setText(const char* text)
{
    if (dialog)
        dialog->setStatusText(text);
}

void UStepProgressHook::setValue(int32_t n)
{
    UProgressHook::setValue(n);
    if (!dialog)
        return;
    dialog->updateEstimate();
    if (cancelFlag)
        *cancelFlag = dialog->isCanceled();
}
