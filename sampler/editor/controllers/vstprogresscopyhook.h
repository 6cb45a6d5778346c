#pragma once
#include "framework/core/iprogresshook.h"
#include "sampler/editor/controllers/vstprogressdialog.h"

#include <cstdint>

class UProgressDialog;
class UScheme;

// The progress of a copy (IProgressHook, as the model's copies take it) shown
// in an IProgressVST: texts on the status line, the range and values on the
// bar, its cancel as the copy's cancel. Without a progress it shows nothing.
class VstProgressCopyHook : public IProgressHook
{
public:
    explicit VstProgressCopyHook(IProgressVST* progress)
        : progress(progress)
    {
    }

    bool isCanceled() const override;
    void setText(const char* text) override;
    void setMin(int32_t n) override;
    void setMax(int32_t n) override;
    void setValue(int32_t n) override;
    int32_t getValue() const override { return value; }

private:
    IProgressVST* progress;
    int32_t value = 0;
};
