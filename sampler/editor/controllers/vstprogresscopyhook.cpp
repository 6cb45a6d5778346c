/*
 * Each call goes to the progress only when there is one. The last value is also kept here, so
 * getValue answers even without a progress.
 */
#include "sampler/editor/controllers/vstprogresscopyhook.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/views/uscheme.h"
#include "sampler/editor/controllers/vstprogressdialog.h"

bool VstProgressCopyHook::isCanceled() const
{
    // A cancel from either side counts, and the null test keeps the hook usable without a
    // progress.
    return IProgressHook::isCanceled() || (progress && progress->isCancelled());
}

void VstProgressCopyHook::setText(const char* text)
{
    if (progress)
        progress->setStatusText(text);
}

void VstProgressCopyHook::setMin(int32_t n)
{
    if (progress)
        progress->setMin(n);
}

void VstProgressCopyHook::setMax(int32_t n)
{
    if (progress)
        progress->setMax(n);
}

void VstProgressCopyHook::setValue(int32_t n)
{
    value = n;
    if (progress)
        progress->setValue(n);
}
