#pragma once
#include "platform/aukit/component.h"
#include "platform/aukit/kittypes.h"

#include <cstdint>

// The least a program needs to run a unit through its component entry:
// open, the sample rate, maximum frames and host callbacks, initialise,
// property calls, close. The unit's processing goes straight to the unit.
// Main thread.
namespace platform::aukit {

class UnitHost
{
public:
    UnitHost(ComponentEntry entry, const ComponentDescription& description);
    ~UnitHost(); // closes an open unit
    UnitHost(const UnitHost&) = delete;
    UnitHost& operator=(const UnitHost&) = delete;

    Status open();
    Status close();
    bool isOpen() const { return instance.storage != nullptr; }
    Status initialize();
    Status uninitialize();
    Status setSampleRate(double rate);
    Status setMaxFrames(uint32_t frames);
    Status setHostCallbacks(const HostCallbacks& callbacks);

    Status call(ComponentCall& c);
    Status getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable);
    // size: room in, bytes written out.
    Status getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size);
    Status setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size);

    MusicDevice* unit() const { return static_cast<MusicDevice*>(instance.storage); }
    ComponentInstance& componentInstance() { return instance; }

protected:
    ComponentEntry entry;
    ComponentInstance instance;
};

} // namespace platform::aukit
