#pragma once
#include "framework/core/fmessage.h"

// A message that carries a copy of one object of its own, released with it.
// A copy of the message shares that object. One thread at a time.
class NMessage : public FMessage
{
    CM_DECLARE_CLASS(NMessage, FMessage)
public:
    NMessage() = default;
    // Keeps a clone of the object (none for null).
    NMessage(const char* name, const CmObject* object);
    NMessage(const NMessage& other);
    ~NMessage() override;

    CmObject* getCarried() const { return carried; }

private:
    CmObject* carried = nullptr;
};
