/*
 * Extends an integer value with a view size, a line step, an optional position mapper and a timer
 * that paces repeated scrolling.
 */
#include "framework/gui/views/uscrollvalue.h"

#include "platform/ui/ui.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UScrollValue, UIntValue)

UScrollValue::UScrollValue()
    : UIntValue(0, 0)
{
}

void UScrollValue::setValue(int32_t position)
{
    // Setting the current position again skips the mapper.
    if (positionMapper && position != value)
        position = positionMapper->mapPosition(position, 0);
    UIntValue::setValue(position);
}

void UScrollValue::setViewSize(int32_t size)
{
    if (size == viewSize)
        return;
    viewSize = size;
    changed();
}

int32_t UScrollValue::getLineStep() const
{
    // With a mapper the step depends on where the value stands.
    if (positionMapper)
        return positionMapper->mapPosition(value, 2) - positionMapper->mapPosition(value, 1);
    return lineStep;
}

bool UScrollValue::checkRepeat(double speed)
{
    uint32_t now = platform::ui::backend().getTicks();
    // A due time further ahead than one interval means the clock jumped: due.
    if (now <= repeatDue && repeatDue - now <= repeatInterval)
        return false;
    // Milliseconds until the next repeat: speed 0 gives 500, 0.5 gives 275, 1 or more gives 50.
    repeatInterval = uint32_t(50 + 450 * (1 - std::clamp(speed, 0.0, 1.0)));
    repeatDue = now + repeatInterval;
    return true;
}
