/*
 * Passes an operation's progress on to UValue objects. Range, position and text go to targets lent
 * to the hook, and calls made while a target is unset are dropped. The aborted and indeterminate
 * states sit in two values the hook creates and releases itself.
 */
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

// Grows the divisor by tens until the quotient fits: 5,000,000,000 exceeds INT32_MAX, 500,000,000
// does not, so the result is 10. Zero and negative totals give 1.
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
