#pragma once
#include "platform/midi/midisystem.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::midi {

class VirtualMidiSystem;
class VirtualInputPort;

// An endpoint of the virtual system; made by the caller, added to a system
// and removed from it (plugged and unplugged).
class VirtualEndpoint
{
public:
    VirtualEndpoint(std::string name, int32_t uniqueID);
    virtual ~VirtualEndpoint() = default;
    VirtualEndpoint(const VirtualEndpoint&) = delete;
    VirtualEndpoint& operator=(const VirtualEndpoint&) = delete;

    const std::string& getName() const { return name; }
    int32_t getUniqueID() const { return uniqueID; }
    // 0 while not in a system.
    EndpointRef getRef() const { return ref.load(); }

private:
    friend class VirtualMidiSystem;

    std::string name;
    int32_t uniqueID;
    std::atomic<EndpointRef> ref { 0 };
};

// A source whose packets the owner injects. Delivery runs on the injecting
// thread, synchronously, to every input port connected at that moment.
class VirtualSource : public VirtualEndpoint
{
public:
    using VirtualEndpoint::VirtualEndpoint;

    // Any thread.
    void inject(const PacketList& list);
    // One packet of the given bytes.
    void inject(int64_t time, std::initializer_list<uint8_t> bytes);
    int32_t countConnections() const;

private:
    friend class VirtualInputPort;
    friend class VirtualMidiSystem;

    struct Connection
    {
        VirtualInputPort* port;
        void* refCon;
    };

    // Held while delivering, so a disconnection waits for a delivery on
    // another thread; recursive, so a receiver may disconnect itself.
    mutable std::recursive_mutex mutex;
    std::vector<Connection> connections;
};

// A destination that keeps what it is sent, or hands it to a subclass.
class VirtualDestination : public VirtualEndpoint
{
public:
    using VirtualEndpoint::VirtualEndpoint;

    // Called by the sending port's thread.
    virtual void receive(const PacketList& list);
    // Every packet received so far, in order.
    PacketList getCaptured() const;
    void clearCaptured();

private:
    mutable std::mutex mutex;
    PacketList captured;
};

// The hardware-free system: endpoints that tests, FIFOs and files provide.
// Adding and removing endpoints tells every client's listener on the calling
// thread. Must outlive its clients and ports. Any thread.
class VirtualMidiSystem : public MidiSystem
{
public:
    VirtualMidiSystem() = default;
    ~VirtualMidiSystem() override;

    const char* getName() const override { return "Virtual MIDI"; }
    std::vector<EndpointEntry> getSources() override;
    std::vector<EndpointEntry> getDestinations() override;
    std::unique_ptr<Client> createClient(const std::string& name, SetupListener* listener) override;

    // The system shares ownership; answers the endpoint's reference.
    EndpointRef addSource(std::shared_ptr<VirtualSource> source);
    EndpointRef addDestination(std::shared_ptr<VirtualDestination> destination);
    // Unplugs: every port lets go of it first. False when not in the system.
    bool removeEndpoint(EndpointRef ref);
    // Renames an endpoint and tells the listeners.
    bool renameEndpoint(EndpointRef ref, const std::string& name);
    // When set, no client can be made (a system that cannot be reached).
    void setRefuseClients(bool refuse) { refuseClients = refuse; }

    std::shared_ptr<VirtualSource> findSource(EndpointRef ref) const;
    std::shared_ptr<VirtualDestination> findDestination(EndpointRef ref) const;

private:
    friend class VirtualClient;

    void notify();
    void removeListener(SetupListener* listener);

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<VirtualSource>> sources;
    std::vector<std::shared_ptr<VirtualDestination>> destinations;
    std::vector<SetupListener*> listeners;
    EndpointRef nextRef = 1;
    bool refuseClients = false;
};

// The input port of a virtual client; public for the sources that call it.
class VirtualInputPort : public InputPort
{
public:
    VirtualInputPort(VirtualMidiSystem& system, PacketReceiver* receiver);
    ~VirtualInputPort() override;

    int32_t connectSource(EndpointRef source, void* refCon) override;
    int32_t disconnectSource(EndpointRef source) override;
    void deliver(const PacketList& list, void* refCon);

private:
    VirtualMidiSystem& system;
    PacketReceiver* receiver;
    std::mutex mutex;
    // The sources this port is connected to, so that it can let go of them.
    std::vector<std::weak_ptr<VirtualSource>> connected;
};

} // namespace platform::midi
