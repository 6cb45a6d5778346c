#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

#include <cstdint>

class UProgressDialog;

// The progress service that components get from the host: plain calls with
// integer results, so a component shows a progress dialog without our
// toolkit. Results: 0 done, 1 not applicable, 4 refused, 5 no dialog.
class IProgress : public FUnknown
{
public:
    enum : int32_t {
        kDone = 0,
        kNotApplicable = 1,
        kRefused = 4,
        kNoDialog = 5,
    };
    // Kinds: 1 one bar with the remaining time, 2 items within steps, 3 busy.
    virtual int32_t start(int32_t kind, const char* title, bool* cancelFlag) = 0;
    virtual int32_t setMinimum(int32_t v) = 0;
    virtual int32_t setMaximum(int32_t v) = 0;
    virtual int32_t setValue(int32_t v) = 0;
    virtual int32_t setText(const char* text) = 0;
    virtual int32_t setItemMaximum(int32_t v) = 0;
    virtual int32_t advanceItem(int32_t delta) = 0;
    virtual int32_t setItemText(const char* text) = 0;
    virtual int32_t show() = 0;
    virtual int32_t finish() = 0;

    static constexpr FUID iid { 0xEC01E581, 0xCC4E4A06, 0xAFD4AD62, 0xBDBDBE15 };

protected:
    ~IProgress() = default;
};

// The host's IProgress: one dialog at a time, held but not shown until show.
// Main thread.
class UPlugProgress : public CmObject, public IProgress
{
public:
    UPlugProgress() = default;
    ~UPlugProgress() override;
    UPlugProgress(const UPlugProgress&) = delete;
    UPlugProgress& operator=(const UPlugProgress&) = delete;
    UPlugProgress* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    int32_t start(int32_t kind, const char* title, bool* cancelFlag) override;
    int32_t setMinimum(int32_t v) override;
    int32_t setMaximum(int32_t v) override;
    int32_t setValue(int32_t v) override;
    int32_t setText(const char* text) override;
    int32_t setItemMaximum(int32_t v) override;
    int32_t advanceItem(int32_t delta) override;
    int32_t setItemText(const char* text) override;
    int32_t show() override;
    int32_t finish() override;

    UProgressDialog* getDialog() const { return dialog; }
    bool isMultiStep() const { return multiStep; }

    // The host-class factory: a new object's IProgress face.
    static FUnknown* createInstance();

private:
    // "progressstepbar" when multi-step, else "progress".
    CmObject* barValue() const;

    UProgressDialog* dialog = nullptr;
    bool multiStep = false;
};
