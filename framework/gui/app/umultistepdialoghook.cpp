/*
 * Directs the generic text, range and position calls of a dialog hook to the step line and step
 * bar of a multi-step progress dialog. The constructor makes the dialog; later calls reach it only
 * while the dialog pointer is set, and without one they do nothing and the position reads as 0.
 */
#include "framework/gui/app/umultistepdialoghook.h"

#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <climits>

UMultiStepDialogHook::UMultiStepDialogHook(const char* t, const char* stepText, int32_t flags)
    : UDialogHook(t, flags)
{
    UMultiStepDialogHook::createDialog();
    if (stepText)
        getMultiStepDialog()->setStepText(stepText);
}

UProgressDialog* UMultiStepDialogHook::createDialog()
{
    auto* multi = new UMultiStepProgressDialog(title.empty() ? nullptr : title.c_str(), nullptr, styleFlags);
    dialog = multi;
    // The hook's value is that of the step bar, not of the main bar; without a step bar it is null
    // and addValue does nothing.
    progressValue = multi->getStepBar() ? multi->getStepBar()->getValue() : nullptr;
    return dialog;
}

UMultiStepProgressDialog* UMultiStepDialogHook::getMultiStepDialog() const
{
    // The cast is unchecked and relies on createDialog above having made the dialog.
    return static_cast<UMultiStepProgressDialog*>(dialog);
}

void UMultiStepDialogHook::setText(const char* text)
{
    if (dialog)
        getMultiStepDialog()->setStepText(text);
}

void UMultiStepDialogHook::setMin(int32_t n)
{
    if (dialog)
        getMultiStepDialog()->setStepMinimum(n);
}

void UMultiStepDialogHook::setMax(int32_t n)
{
    if (dialog)
        getMultiStepDialog()->setStepMaximum(n);
}

void UMultiStepDialogHook::setValue(int32_t n)
{
    if (dialog)
        getMultiStepDialog()->setStepProgress(n);
}

int32_t UMultiStepDialogHook::getValue() const
{
    return dialog ? getMultiStepDialog()->getStepProgress() : 0;
}

void UMultiStepDialogHook::addValue(int32_t n)
{
    // The sum is formed in 64 bits, so the addition itself cannot overflow a 32-bit integer.
    if (dialog && progressValue)
        getMultiStepDialog()->setStepProgress(int32_t(int64_t(progressValue->getValue()) + n));
}
