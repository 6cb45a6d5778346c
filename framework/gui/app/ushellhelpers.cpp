/*
 * Keeps two pieces of desktop state temporary: a window's request for attention and the wait
 * cursor. start raises the request and a 1000 ms timer, and either that timer's message or stop
 * takes it back. UWaitCursorScope compares the cursor state it found with the wanted one and
 * touches the cursor only where they differ.
 */
#include "framework/gui/app/ushellhelpers.h"

#include "platform/ui/ui.h"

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
    // Allocated once and never deleted, so it stays valid while other statics are destroyed at
    // exit.
    static StopNotification* instance = new StopNotification;
    return *instance;
}

void StopNotification::takeBack()
{
    if (stopNotificationRemover())
        stopNotificationRemover()();
    else if (window)
        platform::ui::backend().requestAttention(window, false);
    // Cleared so that a later stop does not take the same request back again.
    window = 0;
}

void StopNotification::start(uint64_t target)
{
    stop();
    window = target;
    platform::ui::backend().requestAttention(window, true);
    if (gController)
        timer = gController->createTimer(this, 0, 1000);
}

void StopNotification::stop()
{
    if (window)
        takeBack();
    if (timer && gController)
        gController->destroyTimer(timer);
    timer = nullptr;
}

int32_t StopNotification::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer"))
        return 0;
    takeBack();
    if (gController)
        if (auto* fired = cmCast<UTimer>(message->getObject("Timer"))) {
            // Forgotten before it is destroyed, or a later stop would destroy it a second time.
            if (fired == timer)
                timer = nullptr;
            gController->destroyTimer(fired);
        }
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
