/*
 * Clears the entry's running mark, but only while it still names this handler.
 */
#include "framework/gui/description/uieventhandler.h"

#include "framework/gui/description/uieventcollection.h"

void UIEventHandler::detach()
{
    if (entry && entry->getActive() == this)
        entry->setActive(nullptr);
}
