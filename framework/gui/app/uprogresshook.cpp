#include "framework/gui/app/uprogresshook.h"

#include "framework/gui/controls/uvalue.h"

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

void UProgressHook::addValue(int32_t n)
{
    setValue(int32_t(int64_t(getValue()) + n));
}

void UProgressHook::setAborted(bool state)
{
    cancelValue->setValue(state ? 1 : 0);
}

bool UProgressHook::isAborted() const
{
    return cancelValue->getValue() != 0;
}

UProgressProxyHook::UProgressProxyHook(UProgressHook* outer)
    : outer(outer)
{
}

UFileArchiveLocalHook::UFileArchiveLocalHook(UProgressHook* outer, int32_t base)
    : UProgressProxyHook(outer)
    , base(base)
{
}

void UFileArchiveLocalHook::setValue(int32_t n)
{
    outer->setValue(int32_t(int64_t(n) + base));
}

int32_t UFileArchiveLocalHook::getValue() const
{
    return int32_t(int64_t(outer->getValue()) - base);
}
