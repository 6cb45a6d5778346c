#include "framework/gui/app/udialoghook.h"

#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <climits>

UDialogHook::UDialogHook(const char* t, int32_t flags)
    : title(t ? t : "")
    , styleFlags(flags)
{
}

UDialogHook::UDialogHook(const char* t, const char* message, int32_t flags)
    : UDialogHook(t, flags)
{
    UDialogHook::createDialog();
    if (message)
        dialog->setStatusText(message);
}

UDialogHook::~UDialogHook()
{
    if (dialog)
        dialog->close();
}

UProgressDialog* UDialogHook::createDialog()
{
    dialog = new UProgressDialog(title.empty() ? nullptr : title.c_str(), nullptr, styleFlags);
    progressValue = dialog->getMainBar() ? dialog->getMainBar()->getValue() : nullptr;
    return dialog;
}

void UDialogHook::begin()
{
    if (nesting++ != 0)
        return;
    if (!dialog)
        createDialog();
    dialog->show();
}

void UDialogHook::end()
{
    if (--nesting != 0 || !dialog)
        return;
    canceledAtEnd = dialog->isCanceled();
    UProgressDialog* closing = dialog;
    dialog = nullptr;
    progressValue = nullptr;
    closing->close();
}

void UDialogHook::setText(const char* text)
{
    if (dialog)
        dialog->setStatusText(text);
}

void UDialogHook::setCancelFlag(bool* flag)
{
    if (dialog)
        dialog->setCancelFlag(flag);
    UProgressHook::setCancelFlag(flag);
}

void UDialogHook::setValue(int32_t n)
{
    if (dialog)
        dialog->setProgress(n);
}

void UDialogHook::addValue(int32_t n)
{
    if (dialog && progressValue)
        dialog->setProgress(int32_t(int64_t(progressValue->getValue()) + n));
}

void UDialogHook::setIndeterminate(bool state)
{
    UProgressHook::setIndeterminate(state);
    if (dialog && dialog->getMainBar()) {
        if (state)
            dialog->getMainBar()->addStyle(UNativeProgressBar::kIndeterminate);
        else
            dialog->getMainBar()->removeStyle(UNativeProgressBar::kIndeterminate);
    }
}
