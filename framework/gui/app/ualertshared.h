#pragma once
#include "framework/gui/app/ucontroller.h"
#include <cstdint>

// What the alerts share.
namespace alert {
// The wait cursor is off and the idle work suspended while an alert is up.
class UAlertRunScope
{
public:
    UAlertRunScope()
    {
        if (gController && gController->isWaitCursor()) {
            wait = true;
            gController->setWaitCursor(false);
        }
    }
    ~UAlertRunScope()
    {
        if (wait && gController)
            gController->setWaitCursor(true);
    }
    UAlertRunScope(const UAlertRunScope&) = delete;
    UAlertRunScope& operator=(const UAlertRunScope&) = delete;

private:
    bool wait = false;
};

} // namespace alert
