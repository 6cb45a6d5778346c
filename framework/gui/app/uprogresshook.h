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

// Shows a progress dialog while its outermost begin/end bracket is open; the
// main bar is the progress target. The owner reads wasCanceledAtEnd after the
// last end.
class UDialogHook : public UProgressHook
{
public:
    // Makes the dialog at once (not shown); a message becomes its status line.
    UDialogHook(const char* title, const char* message, int32_t styleFlags);
    // Closes a dialog it still holds, shown or not.
    ~UDialogHook() override;

    virtual UProgressDialog* createDialog();

    void begin() override;
    void end() override;
    void setText(const char* text) override;
    void setCancelFlag(bool* flag) override;
    void setValue(int32_t n) override;
    void addValue(int32_t n) override;
    void setIndeterminate(bool state) override;

    UProgressDialog* getDialog() const { return dialog; }
    bool wasCanceledAtEnd() const { return canceledAtEnd; }

protected:
    // Makes no dialog: for subclasses that make their own.
    UDialogHook(const char* title, int32_t styleFlags);

    UProgressDialog* dialog = nullptr;
    std::string title;
    int32_t styleFlags;
    bool canceledAtEnd = false;
};

// The overall steps of a multi-step dialog: texts go to the step line, range
// and position to the step bar.
class UMultiStepDialogHook : public UDialogHook
{
public:
    UMultiStepDialogHook(const char* title, const char* stepText, int32_t styleFlags);

    UProgressDialog* createDialog() override;

    void setText(const char* text) override;
    void setMin(int32_t n) override;
    void setMax(int32_t n) override;
    void setValue(int32_t n) override;
    int32_t getValue() const override;
    void addValue(int32_t n) override;

    UMultiStepProgressDialog* getMultiStepDialog() const;
};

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

// Turns a step counter and the progress of the current step into one total:
// (current step + the step value's position) / steps, in the total value's
// range of steps x 10000.
class UTotalProgressCalculator : public CmObject
{
public:
    UTotalProgressCalculator(UValue* stepValue, UValue* totalValue);
    ~UTotalProgressCalculator() override;
    UTotalProgressCalculator(const UTotalProgressCalculator&) = delete;
    UTotalProgressCalculator& operator=(const UTotalProgressCalculator&) = delete;

    void setValues(UValue* stepValue, UValue* totalValue);
    void setStepCounter(UValue* counter);
    void setStepCount(int32_t n);
    void setStep(int32_t i);
    void nextStep();
    void reset() { currentStep = 0; }
    void updateTarget();
    void update(CmObject* sender, int32_t message) override;

    int32_t getStepCount() const { return stepCount; }
    int32_t getCurrentStep() const { return currentStep; }

private:
    int32_t stepCount = 1;
    int32_t currentStep = 0;
    UValue* stepValue = nullptr;
    UValue* totalValue = nullptr;
    UValue* stepCounter = nullptr;
};
