/*
 * Listens to a step value and a step counter and writes their combined position to the total
 * value. The counter sets the step count and the current step; a change of the step value
 * recomputes the total through updateTarget(). References are held on all three values, but the
 * total is not listened to.
 */
#include "framework/gui/app/utotalprogresscalculator.h"

#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <climits>

UTotalProgressCalculator::UTotalProgressCalculator(UValue* step, UValue* total)
{
    setValues(step, total);
}

UTotalProgressCalculator::~UTotalProgressCalculator()
{
    setValues(nullptr, nullptr);
    setStepCounter(nullptr);
}

void UTotalProgressCalculator::setValues(UValue* step, UValue* total)
{
    // Taken before the old one is released, so that passing the value already held cannot drop its
    // last reference.
    if (step)
        step->incRef();
    if (stepValue) {
        stepValue->removeDependent(this);
        stepValue->release();
    }
    stepValue = step;
    if (stepValue)
        stepValue->addDependent(this);
    if (total)
        total->incRef();
    if (totalValue)
        totalValue->release();
    totalValue = total;
}

void UTotalProgressCalculator::setStepCounter(UValue* counter)
{
    if (counter)
        counter->incRef();
    if (stepCounter) {
        stepCounter->removeDependent(this);
        stepCounter->release();
    }
    stepCounter = counter;
    if (stepCounter) {
        stepCounter->addDependent(this);
        update(stepCounter, kChanged);
    }
}

void UTotalProgressCalculator::setStepCount(int32_t n)
{
    // At least 1, since updateTarget() divides by it.
    stepCount = n > 0 ? n : 1;
    if (totalValue)
        totalValue->setMax(stepCount * 10000);
    currentStep = 0;
}

void UTotalProgressCalculator::setStep(int32_t i)
{
    // A counter from 0 to 4 means four steps, 0 to 3, so its end value 4 stays on step 3. The
    // total is not rewritten until the step value next changes.
    currentStep = std::min(i, stepCount - 1);
}

void UTotalProgressCalculator::nextStep()
{
    setStep(currentStep + 1);
}

void UTotalProgressCalculator::updateTarget()
{
    // Step 1 of 4 at half way gives (1 + 0.5) / 4 = 0.375.
    if (totalValue && stepValue)
        totalValue->setNormalized((float(currentStep) + stepValue->getNormalized()) / float(stepCount));
}

void UTotalProgressCalculator::update(CmObject* sender, int32_t /*message*/)
{
    if (!sender)
        return;
    if (sender == stepValue) {
        updateTarget();
    } else if (sender == stepCounter) {
        int32_t range = stepCounter->getMax() - stepCounter->getMin();
        if (range != stepCount)
            setStepCount(range);
        int32_t step = stepCounter->getValue() - stepCounter->getMin();
        if (step != currentStep)
            setStep(step);
    }
}
