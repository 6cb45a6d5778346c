#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

class UMultiStepProgressDialog;
class UProgressDialog;
class UValue;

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
