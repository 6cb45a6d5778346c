/*
 * The constructor adopts the caller's message reference without adding one, a copy adds its own,
 * and each destructor returns one; a null message is allowed.
 */
#include "framework/core/fpostedmessage.h"

#include "framework/core/fmessage.h"

FPostedMessage::FPostedMessage(FMessage* message, FUnknown* target)
    : message(message)
    , target(target)
{
}

FPostedMessage::FPostedMessage(const FPostedMessage& other)
    : CmObject(other)
    , message(other.message)
    , target(other.target)
{
    if (message)
        message->incRef();
}

FPostedMessage::~FPostedMessage()
{
    if (message)
        message->release();
}
