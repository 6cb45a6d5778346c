#include "framework/files/nmessage.h"

CM_IMPLEMENT_CLASS(NMessage, FMessage)

NMessage::NMessage(const char* name, const CmObject* object)
    : FMessage(name)
    , carried(object ? object->clone() : nullptr)
{
}

NMessage::NMessage(const NMessage& other)
    : FMessage(other)
    , carried(other.carried)
{
    if (carried)
        carried->addRef();
}

NMessage::~NMessage()
{
    if (carried)
        carried->release();
}
