#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

class IMessage;

// The one operation of a component that receives messages.
class IMessageReceiver : public FUnknown
{
public:
    virtual int32_t receiveMessage(IMessage* message) = 0;

    static constexpr FUID iid { 0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03 };

protected:
    ~IMessageReceiver() = default;
};

// The messenger as components see it; not counted.
class IMessenger : public FUnknown
{
public:
    // Posts the FMessage behind the interface (not unique) with the caller's
    // reference; anything else is ignored.
    virtual int32_t post(FUnknown* target, IMessage* message) = 0;
    // Cancels by that message's name, or everything for the target when the
    // message is null or not an FMessage.
    virtual int32_t cancel(FUnknown* target, IMessage* message) = 0;
    virtual bool hasPosted(FUnknown* target) = 0;

    static constexpr FUID iid { 0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D };

protected:
    ~IMessenger() = default;
};
