#pragma once
#include "framework/gui/app/udialoghook.h"

#include <cstdint>

class UMultiStepProgressDialog;
class UProgressDialog;
class UValue;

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
