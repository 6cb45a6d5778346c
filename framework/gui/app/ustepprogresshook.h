#pragma once
#include "framework/gui/app/uprogresshook.h"

#include <cstdint>

class UMultiStepDialogHook;
class UMultiStepProgressDialog;
class UProgressDialog;
class UValue;

// One step of an open multi-step dialog: the main bar and the status line.
// It never shows or closes the shared dialog and must not outlive it.
class UStepProgressHook : public UProgressHook
{
public:
    explicit UStepProgressHook(UMultiStepDialogHook* owner);

    void setText(const char* text) override;
    void setValue(int32_t n) override;

private:
    UMultiStepProgressDialog* dialog;
};
