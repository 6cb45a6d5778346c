#include "framework/gui/app/ushellhelpers.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/utimer.h"

CM_IMPLEMENT_CLASS(StopNotification, CmObject)

namespace {

std::function<void()>& stopNotificationRemover()
{
    static std::function<void()> remover;
    return remover;
}

} // namespace

void StopNotification::setRequestRemover(std::function<void()> remover)
{
    stopNotificationRemover() = std::move(remover);
}

StopNotification& StopNotification::get()
{
    static StopNotification* instance = new StopNotification;
    return *instance;
}

int32_t StopNotification::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer"))
        return 0;
    if (stopNotificationRemover())
        stopNotificationRemover()();
    if (gController)
        if (auto* timer = cmCast<UTimer>(message->getObject("Timer")))
            gController->destroyTimer(timer);
    return 1;
}

UWaitCursorScope::UWaitCursorScope(bool wantedState)
    : wanted(wantedState)
{
    if (!gController || !gController->isMainThread())
        return;
    remembered = gController->isWaitCursor();
    if (remembered != wanted)
        gController->setWaitCursor(wanted);
}

UWaitCursorScope::~UWaitCursorScope()
{
    if (!gController || !gController->isMainThread())
        return;
    if (remembered != wanted)
        gController->setWaitCursor(remembered);
}
