#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/iprogresshook.h"

#include <cstdint>
#include <string>

class UMultiStepProgressDialog;
class UProgressDialog;
class UValue;

// A progress hook that reports to values of the value model: the progress
// target holds range and position, the text target takes texts; without them
// these do nothing. The busy value holds the indeterminate state, the cancel
// value the aborted state. Targets are not owned. Belongs to the thread that
// runs the operation.
class UProgressHook : public IProgressHook
{
public:
    UProgressHook();
    // Releases the busy and cancel values.
    ~UProgressHook() override;

    // The text value takes the text.
    void setText(const char* text) override;
    // The progress value's range.
    void setMin(int32_t n) override;
    void setMax(int32_t n) override;
    void setValue(int32_t n) override;
    // The progress value; 0 without one.
    int32_t getValue() const override;
    void setAborted(bool state) override;
    bool isAborted() const override;
    virtual void setIndeterminate(bool state);
    virtual bool isIndeterminate() const;

    // The names the shell's callers use.
    void setMinimum(int32_t n) { setMin(n); }
    void setMaximum(int32_t n) { setMax(n); }
    void setProgress(int32_t n) { setValue(n); }
    int32_t getProgress() const { return getValue(); }
    void advance(int32_t delta) { addValue(delta); }
    // Quantities that do not fit in 31 bits are divided by the scale.
    void setScale(int32_t n) { setDivisor(n); }
    int32_t getScale() const { return int32_t(getDivisor()); }
    // The divisor 10, 100, ... that brings a total into 31 bits; 1 when it fits.
    static int32_t scaleFor(int64_t total);

    void setTarget(UValue* value) { progressValue = value; }
    void setTextValue(UValue* value) { textValue = value; }
    // Sets the shared cancel flag, so the work stops as if the user cancelled.
    void cancel();

    UValue* getProgressValue() const { return progressValue; }
    UValue* getTextValue() const { return textValue; }

protected:
    UValue* progressValue = nullptr;
    UValue* textValue = nullptr;
    UValue* cancelValue;
    UValue* busyValue;
};
