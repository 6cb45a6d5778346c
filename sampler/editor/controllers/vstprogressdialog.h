#pragma once
#include "framework/core/iprogresshook.h"

#include <cstdint>

class UProgressDialog;
class UScheme;

// The progress of the editor's long file work: a bar with a status line and,
// for multi-step work, a step bar with its own line. The cancel flag belongs
// to the caller, who checks it (or isCancelled) between steps.
class IProgressVST
{
public:
    virtual ~IProgressVST() = default;
    virtual void setMin(int32_t n) = 0;
    virtual void setMax(int32_t n) = 0;
    virtual void setValue(int32_t n) = 0;
    virtual int32_t getStep() = 0;
    virtual void setStatusText(const char* text) = 0;
    virtual void setStepMin(int32_t) {}
    virtual void setStepMax(int32_t) {}
    virtual void setStep(int32_t) {}
    virtual void setStepText(const char*) {}
    virtual bool isCancelled() = 0;
    // Shows the window once the range is set.
    virtual void show() {}
};

// IProgressVST over the toolkit's progress dialogs: a multi-step dialog (with
// the time estimate for style 1) or a single one with the caller's style.
// The scheme in force is put back and the windows refreshed when it goes.
// Main thread.
class VstProgressDialog : public IProgressVST
{
public:
    VstProgressDialog(const char* title, bool* cancelFlag, int32_t style, bool multiStep);
    ~VstProgressDialog() override;
    VstProgressDialog(const VstProgressDialog&) = delete;
    VstProgressDialog& operator=(const VstProgressDialog&) = delete;

    void setMin(int32_t n) override;
    void setMax(int32_t n) override;
    void setValue(int32_t n) override;
    int32_t getStep() override { return step; }
    void setStatusText(const char* text) override;
    void setStepMin(int32_t n) override;
    void setStepMax(int32_t n) override;
    void setStep(int32_t n) override;
    void setStepText(const char* text) override;
    // True without a dialog.
    bool isCancelled() override;
    void show() override;

    UProgressDialog* getDialog() const { return dialog; }

private:
    UProgressDialog* dialog = nullptr;
    UScheme* savedScheme = nullptr;
    int32_t step = 0;
    bool multiStep = false;
};

// The copy hook over the dialog's progress, for the callers of this header.
#include "sampler/editor/controllers/vstprogresscopyhook.h"
