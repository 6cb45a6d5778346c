/*
 * Answers the wheel query with -1 and hands every other message, null included, to the base view.
 */
#include "framework/gui/views/uinvisibleview.h"

#include "framework/core/fmessage.h"

int32_t UInvisibleView::receiveMessage(FMessage* message)
{
    if (message && message->isName("WantsWheel"))
        return -1;
    return UView::receiveMessage(message);
}
