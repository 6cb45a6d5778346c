#pragma once
#include "framework/gui/app/uprogressdialog.h"

#include <cstdint>
#include <memory>

class UProgressBar;

// Two bars: the main bar for the current step, the step bar for the steps.
class UMultiStepProgressDialog : public UProgressDialog
{
public:
    UMultiStepProgressDialog(const char* title, bool* cancelFlag, int32_t flags);

    void setStepText(const char* text);
    void setStepProgress(int32_t v);
    void setStepMinimum(int32_t v);
    void setStepMaximum(int32_t v);
    int32_t getStepProgress();
    // (steps done + the current step's part) / steps, no steps counting as one.
    void updateEstimate() override;
    UProgressBar* getStepBar() const { return stepBar; }

    CM_DECLARE_CLASS_ABSTRACT(UMultiStepProgressDialog, UProgressDialog)

private:
    UProgressBar* stepBar = nullptr;
};
