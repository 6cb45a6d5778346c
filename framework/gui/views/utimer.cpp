/*
 * Runs a timer on a platform timer of the windowing layer and enters it with the installed
 * service, which routes the ticks. Both constructors start a platform timer; the destructor
 * unregisters it before stopping it.
 */
#include "framework/gui/views/utimer.h"

#include "platform/ui/ui.h"

namespace {
UTimerService* gTimerService = nullptr;
} // namespace

UTimerService* UTimerService::get()
{
    return gTimerService;
}

void UTimerService::set(UTimerService* service)
{
    gTimerService = service;
}

UTimer::UTimer(CmObject* target, int32_t timerId, uint32_t intervalMs)
    : target(target)
    , timerId(timerId)
    , interval(intervalMs)
{
    install();
}

UTimer::UTimer(const UTimer& other)
    : CmObject(other)
    , target(other.target)
    , timerId(other.timerId)
    , interval(other.interval)
{
    install();
}

UTimer::~UTimer()
{
    if (platformTimer) {
        if (UTimerService* service = UTimerService::get())
            service->unregisterTimer(platformTimer);
        platform::ui::backend().stopTimer(platformTimer);
    }
}

void UTimer::install()
{
    platformTimer = platform::ui::backend().startTimer(interval);
    // Zero means that the platform gave no timer; then nothing is registered and the destructor
    // has nothing to undo.
    if (platformTimer)
        if (UTimerService* service = UTimerService::get())
            service->registerTimer(platformTimer, this);
}

void destroyTimer(UTimer* timer)
{
    if (UTimerService* service = UTimerService::get())
        service->destroyTimer(timer);
    else if (timer)
        timer->release();
}
