/*
 * Adds a step to the progress value, summing in 64 bits.
 */
#include "framework/core/iprogresshook.h"

void IProgressHook::addValue(int32_t n)
{
    setValue(int32_t(int64_t(getValue()) + n));
}
