#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

class FMessage;

// One queue entry: the message, whose reference belongs to the entry, and the
// target, which is not referenced.
class FPostedMessage : public CmObject
{
    CM_DECLARE_IDENTITY(FPostedMessage, CmObject)
public:
    FPostedMessage(FMessage* message, FUnknown* target);
    // The copy holds a reference of its own on the same message.
    FPostedMessage(const FPostedMessage& other);
    FPostedMessage* clone() const override { return new FPostedMessage(*this); }
    ~FPostedMessage() override;

    FMessage* message;
    FUnknown* target;
};
