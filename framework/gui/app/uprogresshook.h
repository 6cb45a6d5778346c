#pragma once
#include "framework/core/iprogresshook.h"

#include <cstdint>

class UValue;

// A progress hook that reports to values of the value model: the progress
// value and the text value are made by subclasses (without them setting
// values and texts does nothing); the aborted state lives in a cancel value
// made here. Belongs to the thread that runs the operation.
class UProgressHook : public IProgressHook
{
public:
    UProgressHook();
    // Releases the cancel value.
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

    UValue* getProgressValue() const { return progressValue; }
    UValue* getTextValue() const { return textValue; }

protected:
    UValue* progressValue = nullptr;
    UValue* textValue = nullptr;
    UValue* cancelValue;
};
