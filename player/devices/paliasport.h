#pragma once
#include "player/devices/pport.h"

class PPortDescriptor;

// A stand-in for a port that is missing: it carries the missing port's name,
// type and direction from its descriptor and holds the connections until the
// real port is registered. Only the port registry makes them. Main thread.
class PAliasPort : public PPort
{
    CM_DECLARE_CLASS_UNREGISTERED(PAliasPort, PPort)
public:
    // Holds a reference on the descriptor.
    explicit PAliasPort(PPortDescriptor* descriptor);
    PAliasPort(const PAliasPort& other);
    ~PAliasPort() override;

    const char* getType() const override;
    const char* getSubtype() const override { return "alias"; }
    bool getID(FTypes::String& id) const override;
    using PPort::getID;
    bool getDeviceName(FTypes::String& name) const override;
    const FString& getSystemName() const override;
    void getDisplayName(FTypes::String& text) const override;
    // With its last connection gone the registry is asked to check it.
    bool removeConnection(PPort* peer) override;

    PPortDescriptor* getDescriptor() const { return descriptor; }

private:
    PPortDescriptor* descriptor;
};
