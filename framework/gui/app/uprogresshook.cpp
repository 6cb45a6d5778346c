#include "framework/gui/app/uprogresshook.h"

#include "framework/gui/values/uvalue.h"

UProgressHook::UProgressHook()
    : cancelValue(new UValue)
{
}

UProgressHook::~UProgressHook()
{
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
