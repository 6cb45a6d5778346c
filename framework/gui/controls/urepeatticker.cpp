/*
 * Turns the messages of its own timer into calls of a callback for as long as the object lives.
 */
#include "framework/gui/controls/urepeatticker.h"

#include "framework/core/fmessage.h"
#include "framework/gui/views/utimer.h"

URepeatTicker::URepeatTicker(uint32_t intervalMs, std::function<void()> tick)
    : onTick(std::move(tick))
{
    timer = new UTimer(this, 0, intervalMs);
}

URepeatTicker::~URepeatTicker()
{
    // The member is cleared first, so it never points to a destroyed timer.
    UTimer* t = timer;
    timer = nullptr;
    destroyTimer(t);
}

int32_t URepeatTicker::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer") || message->getObject("Timer") != timer)
        return 0;
    if (onTick)
        onTick();
    return 1;
}
