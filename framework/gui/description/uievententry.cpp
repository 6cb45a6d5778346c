/*
 * Keeps one view's handlers in slots indexed by event and tracks which one is running, so that
 * starting one stops another.
 */
#include "framework/gui/description/uievententry.h"

UIEventEntry::~UIEventEntry()
{
    for (UIEventHandler*& handler : handlers)
        if (handler) {
            handler->setEntry(nullptr);
            handler->release();
            handler = nullptr;
        }
}

UIEventHandler* UIEventEntry::getHandler(int32_t index) const
{
    return index >= 0 && index < kUIEventCount ? handlers[index] : nullptr;
}

void UIEventEntry::setHandler(int32_t index, UIEventHandler* handler)
{
    // The reference was handed over, so a refused handler is released here.
    if (index < 0 || index >= kUIEventCount) {
        if (handler)
            handler->release();
        return;
    }
    // The running mark is dropped before the release, so that active does not point at a handler
    // the entry no longer holds.
    if (UIEventHandler* old = handlers[index]) {
        if (active == old)
            active = nullptr;
        old->setEntry(nullptr);
        old->release();
    }
    handlers[index] = handler;
    if (handler)
        handler->setEntry(this);
}

void UIEventEntry::activate(UIEventHandler* handler)
{
    // The mark stays set: stop(false) only asks, and detach clears it later.
    if (!handler) {
        if (active)
            active->stop(false);
        return;
    }
    if (active && active != handler)
        active->stop(true);
    active = handler;
    handler->start();
}
