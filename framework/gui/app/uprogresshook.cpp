#include "framework/gui/app/uprogresshook.h"

#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <climits>

UProgressHook::UProgressHook()
    : cancelValue(new UValue)
    , busyValue(new UValue)
{
}

UProgressHook::~UProgressHook()
{
    busyValue->release();
    cancelValue->release();
}

void UProgressHook::setText(const char* text)
{
    if (textValue)
        textValue->fromString(text);
}

void UProgressHook::setMin(int32_t n)
{
    if (progressValue)
        progressValue->setMin(n);
}

void UProgressHook::setMax(int32_t n)
{
    if (progressValue)
        progressValue->setMax(n);
}

void UProgressHook::setValue(int32_t n)
{
    if (progressValue)
        progressValue->setValue(n);
}

int32_t UProgressHook::getValue() const
{
    return progressValue ? progressValue->getValue() : 0;
}

void UProgressHook::setAborted(bool state)
{
    cancelValue->setValue(state ? 1 : 0);
}

bool UProgressHook::isAborted() const
{
    return cancelValue->getValue() != 0;
}

void UProgressHook::setIndeterminate(bool state)
{
    busyValue->setValue(state ? 1 : 0);
}

bool UProgressHook::isIndeterminate() const
{
    return busyValue->getValue() != 0;
}

int32_t UProgressHook::scaleFor(int64_t total)
{
    int64_t divisor = 1;
    while (total / divisor > INT32_MAX)
        divisor *= 10;
    return int32_t(divisor);
}

void UProgressHook::cancel()
{
    if (bool* flag = getCancelFlag())
        *flag = true;
}

// ---- The dialog hook ----

UDialogHook::UDialogHook(const char* t, int32_t flags)
    : title(t ? t : "")
    , styleFlags(flags)
{
}

UDialogHook::UDialogHook(const char* t, const char* message, int32_t flags)
    : UDialogHook(t, flags)
{
    UDialogHook::createDialog();
    if (message)
        dialog->setStatusText(message);
}

UDialogHook::~UDialogHook()
{
    if (dialog)
        dialog->close();
}

UProgressDialog* UDialogHook::createDialog()
{
    dialog = new UProgressDialog(title.empty() ? nullptr : title.c_str(), nullptr, styleFlags);
    progressValue = dialog->getMainBar() ? dialog->getMainBar()->getValue() : nullptr;
    return dialog;
}

void UDialogHook::begin()
{
    if (nesting++ != 0)
        return;
    if (!dialog)
        createDialog();
    dialog->show();
}

void UDialogHook::end()
{
    if (--nesting != 0 || !dialog)
        return;
    canceledAtEnd = dialog->isCanceled();
    UProgressDialog* closing = dialog;
    dialog = nullptr;
    progressValue = nullptr;
    closing->close();
}

void UDialogHook::setText(const char* text)
{
    if (dialog)
        dialog->setStatusText(text);
}

void UDialogHook::setCancelFlag(bool* flag)
{
    if (dialog)
        dialog->setCancelFlag(flag);
    UProgressHook::setCancelFlag(flag);
}

void UDialogHook::setValue(int32_t n)
{
    if (dialog)
        dialog->setProgress(n);
}

void UDialogHook::addValue(int32_t n)
{
    if (dialog && progressValue)
        dialog->setProgress(int32_t(int64_t(progressValue->getValue()) + n));
}

void UDialogHook::setIndeterminate(bool state)
{
    UProgressHook::setIndeterminate(state);
    if (dialog && dialog->getMainBar()) {
        if (state)
            dialog->getMainBar()->addStyle(UNativeProgressBar::kIndeterminate);
        else
            dialog->getMainBar()->removeStyle(UNativeProgressBar::kIndeterminate);
    }
}

// ---- Multi-step ----

UMultiStepDialogHook::UMultiStepDialogHook(const char* t, const char* stepText, int32_t flags)
    : UDialogHook(t, flags)
{
    UMultiStepDialogHook::createDialog();
    if (stepText)
        getMultiStepDialog()->setStepText(stepText);
}

UProgressDialog* UMultiStepDialogHook::createDialog()
{
    auto* multi = new UMultiStepProgressDialog(title.empty() ? nullptr : title.c_str(), nullptr, styleFlags);
    dialog = multi;
    progressValue = multi->getStepBar() ? multi->getStepBar()->getValue() : nullptr;
    return dialog;
}

UMultiStepProgressDialog* UMultiStepDialogHook::getMultiStepDialog() const
{
    return static_cast<UMultiStepProgressDialog*>(dialog);
}

void UMultiStepDialogHook::setText(const char* text)
{
    if (dialog)
        getMultiStepDialog()->setStepText(text);
}

void UMultiStepDialogHook::setMin(int32_t n)
{
    if (dialog)
        getMultiStepDialog()->setStepMinimum(n);
}

void UMultiStepDialogHook::setMax(int32_t n)
{
    if (dialog)
        getMultiStepDialog()->setStepMaximum(n);
}

void UMultiStepDialogHook::setValue(int32_t n)
{
    if (dialog)
        getMultiStepDialog()->setStepProgress(n);
}

int32_t UMultiStepDialogHook::getValue() const
{
    return dialog ? getMultiStepDialog()->getStepProgress() : 0;
}

void UMultiStepDialogHook::addValue(int32_t n)
{
    if (dialog && progressValue)
        getMultiStepDialog()->setStepProgress(int32_t(int64_t(progressValue->getValue()) + n));
}

UStepProgressHook::UStepProgressHook(UMultiStepDialogHook* owner)
    : dialog(owner ? owner->getMultiStepDialog() : nullptr)
{
    if (dialog && dialog->getMainBar())
        progressValue = dialog->getMainBar()->getValue();
    if (owner)
        cancelFlag = owner->getCancelFlag();
}

void UStepProgressHook::setText(const char* text)
{
    if (dialog)
        dialog->setStatusText(text);
}

void UStepProgressHook::setValue(int32_t n)
{
    UProgressHook::setValue(n);
    if (!dialog)
        return;
    dialog->updateEstimate();
    if (cancelFlag)
        *cancelFlag = dialog->isCanceled();
}

// ---- The total ----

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
    stepCount = n > 0 ? n : 1;
    if (totalValue)
        totalValue->setMax(stepCount * 10000);
    currentStep = 0;
}

void UTotalProgressCalculator::setStep(int32_t i)
{
    currentStep = std::min(i, stepCount - 1);
}

void UTotalProgressCalculator::nextStep()
{
    setStep(currentStep + 1);
}

void UTotalProgressCalculator::updateTarget()
{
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
