/*
 * Connects MIDI sources, destinations and client ports inside one process. An injected packet list
 * goes from a source through its connections to each port's receiver; a sent one goes from an
 * output port, by a lookup of the reference, to a destination. The system's mutex guards the
 * endpoint and listener lists, while each source has its own mutex for its connections. Receivers
 * run with the source's mutex held and may call the system, so the system's mutex is released
 * before a source's mutex is taken or a listener is called.
 */
#include "platform/midi/virtualmidi.h"

#include <algorithm>

namespace platform::midi {

namespace {

// The caller holds the system's mutex, because both the list and the endpoint names can change
// under it.
template <class T>
std::vector<EndpointEntry> entriesOf(const std::vector<std::shared_ptr<T>>& list)
{
    std::vector<EndpointEntry> entries;
    for (const auto& e : list)
        entries.push_back(EndpointEntry { e->getRef(), e->getName(), e->getUniqueID() });
    return entries;
}

} // namespace

VirtualEndpoint::VirtualEndpoint(std::string name, int32_t uniqueID)
    : name(std::move(name))
    , uniqueID(uniqueID)
{
}

// The lock is held for the whole loop, so a port that is being destroyed or disconnected on
// another thread waits until delivery ends.
void VirtualSource::inject(const PacketList& list)
{
    std::lock_guard<std::recursive_mutex> hold(mutex);
    // A receiver that disconnects itself shortens the list under our feet.
    for (size_t i = 0; i < connections.size(); ++i) {
        // A copy, because the receiver may erase this element during the call.
        Connection c = connections[i];
        c.port->deliver(list, c.refCon);
        // If another port now stands at this index, the list has moved down and the index must be
        // visited again. With ports A, B, C, when A disconnects itself at index 0, B moves to 0; i
        // wraps below zero and the loop's increment brings it back to 0, so B is not skipped.
        if (i < connections.size() && connections[i].port != c.port)
            --i;
    }
}

void VirtualSource::inject(int64_t time, std::initializer_list<uint8_t> bytes)
{
    PacketList list;
    list.add(time, bytes.begin(), uint32_t(bytes.size()));
    inject(list);
}

int32_t VirtualSource::countConnections() const
{
    std::lock_guard<std::recursive_mutex> hold(mutex);
    return int32_t(connections.size());
}

// Appends to what is captured already, packet by packet; the lists of successive calls run
// together into one.
void VirtualDestination::receive(const PacketList& list)
{
    std::lock_guard<std::mutex> hold(mutex);
    for (int32_t i = 0; i < list.count(); ++i) {
        Packet p = list.at(i);
        captured.add(p.time, p.data, p.length);
    }
}

PacketList VirtualDestination::getCaptured() const
{
    std::lock_guard<std::mutex> hold(mutex);
    // The returned object is built before the lock is released, so a concurrent receive cannot
    // change the list halfway through.
    return captured;
}

void VirtualDestination::clearCaptured()
{
    std::lock_guard<std::mutex> hold(mutex);
    captured.clear();
}

// A client: its listener and its ports.
class VirtualClient : public Client
{
public:
    VirtualClient(VirtualMidiSystem& system, SetupListener* listener)
        : system(system)
        , listener(listener)
    {
    }
    // Takes the listener off the system's list, which holds it as a plain pointer.
    ~VirtualClient() override
    {
        if (listener)
            system.removeListener(listener);
    }

    std::unique_ptr<InputPort> createInputPort(const std::string&, PacketReceiver* receiver) override
    {
        return std::make_unique<VirtualInputPort>(system, receiver);
    }

    std::unique_ptr<OutputPort> createOutputPort(const std::string&) override
    {
        // Keeps no destination, just the system, and looks the reference up on each send. A
        // destination unplugged in between therefore gives -1.
        class Port : public OutputPort
        {
        public:
            explicit Port(VirtualMidiSystem& s)
                : system(s)
            {
            }
            int32_t send(EndpointRef destination, const PacketList& list) override
            {
                // The shared pointer keeps the destination alive during receive even if another
                // thread removes it from the system meanwhile.
                auto d = system.findDestination(destination);
                if (!d)
                    return -1;
                d->receive(list);
                return 0;
            }

        private:
            VirtualMidiSystem& system;
        };
        return std::make_unique<Port>(system);
    }

private:
    VirtualMidiSystem& system;
    SetupListener* listener;
};

VirtualMidiSystem::~VirtualMidiSystem() = default;

std::vector<EndpointEntry> VirtualMidiSystem::getSources()
{
    std::lock_guard<std::mutex> hold(mutex);
    return entriesOf(sources);
}

std::vector<EndpointEntry> VirtualMidiSystem::getDestinations()
{
    std::lock_guard<std::mutex> hold(mutex);
    return entriesOf(destinations);
}

std::unique_ptr<Client> VirtualMidiSystem::createClient(const std::string&, SetupListener* listener)
{
    std::lock_guard<std::mutex> hold(mutex);
    // Refusal comes before the listener is registered, so a refused client leaves nothing behind.
    if (refuseClients)
        return nullptr;
    if (listener)
        listeners.push_back(listener);
    return std::make_unique<VirtualClient>(*this, listener);
}

EndpointRef VirtualMidiSystem::addSource(std::shared_ptr<VirtualSource> source)
{
    // A non-zero reference means the source is in a system already; it is refused with 0, which is
    // never given out as the first reference is 1.
    if (!source || source->ref)
        return 0;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Sources and destinations draw from the same counter, so a reference identifies one
        // endpoint across both lists. A source added first gets 1, a destination added next gets
        // 2.
        source->ref = nextRef++;
        sources.push_back(source);
    }
    // Called after the lock is released: the mutex is not recursive, and a listener that asks for
    // the endpoints would lock it again.
    notify();
    return source->ref;
}

EndpointRef VirtualMidiSystem::addDestination(std::shared_ptr<VirtualDestination> destination)
{
    if (!destination || destination->ref)
        return 0;
    {
        std::lock_guard<std::mutex> hold(mutex);
        destination->ref = nextRef++;
        destinations.push_back(destination);
    }
    notify();
    return destination->ref;
}

// Works in two steps for a source: off the system's list first, so that no new lookup finds it,
// then its connections are cleared under its own mutex.
bool VirtualMidiSystem::removeEndpoint(EndpointRef ref)
{
    std::shared_ptr<VirtualSource> source;
    {
        std::lock_guard<std::mutex> hold(mutex);
        auto s = std::find_if(sources.begin(), sources.end(), [&](const auto& e) { return e->ref == ref; });
        auto d = std::find_if(destinations.begin(), destinations.end(), [&](const auto& e) { return e->ref == ref; });
        if (s != sources.end()) {
            // Keeps the source alive after the list gives up its share, as its mutex is still
            // needed below.
            source = *s;
            sources.erase(s);
        } else if (d != destinations.end()) {
            (*d)->ref = 0;
            destinations.erase(d);
        } else {
            return false;
        }
    }
    // The system's mutex is free again here. A receiver in the middle of a delivery holds the
    // source's mutex and may ask for the system's; holding both in the opposite order would
    // deadlock.
    if (source) {
        // Waits for a delivery in progress; the ports forget the source when
        // they next look it up.
        std::lock_guard<std::recursive_mutex> hold(source->mutex);
        source->connections.clear();
        // Zero lets the source be added again, under a new reference, and tells ports that their
        // entry for it is stale.
        source->ref = 0;
    }
    notify();
    return true;
}

bool VirtualMidiSystem::renameEndpoint(EndpointRef ref, const std::string& name)
{
    {
        std::lock_guard<std::mutex> hold(mutex);
        VirtualEndpoint* e = nullptr;
        for (auto& s : sources)
            if (s->ref == ref)
                e = s.get();
        for (auto& d : destinations)
            if (d->ref == ref)
                e = d.get();
        if (!e)
            return false;
        // Changed under the same mutex that getSources and getDestinations hold while they read
        // names.
        e->name = name;
    }
    notify();
    return true;
}

// The shared pointer returned keeps the source usable after the lock is gone, even when it is
// unplugged right away.
std::shared_ptr<VirtualSource> VirtualMidiSystem::findSource(EndpointRef ref) const
{
    std::lock_guard<std::mutex> hold(mutex);
    for (const auto& s : sources)
        if (s->ref == ref)
            return s;
    return nullptr;
}

std::shared_ptr<VirtualDestination> VirtualMidiSystem::findDestination(EndpointRef ref) const
{
    std::lock_guard<std::mutex> hold(mutex);
    for (const auto& d : destinations)
        if (d->ref == ref)
            return d;
    return nullptr;
}

void VirtualMidiSystem::notify()
{
    std::vector<SetupListener*> copy;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Listeners are called from a copy, so that one may create or destroy a client during the
        // call without upsetting the loop or locking the mutex twice.
        copy = listeners;
    }
    for (SetupListener* l : copy)
        l->setupChanged();
}

void VirtualMidiSystem::removeListener(SetupListener* listener)
{
    std::lock_guard<std::mutex> hold(mutex);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

VirtualInputPort::VirtualInputPort(VirtualMidiSystem& system, PacketReceiver* receiver)
    : system(system)
    , receiver(receiver)
{
}

// Sources hold plain pointers to this port, so each connected one must drop them before the object
// goes.
VirtualInputPort::~VirtualInputPort()
{
    std::vector<std::weak_ptr<VirtualSource>> list;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // The list is taken out first so that the port's mutex is not held while waiting for a
        // source's mutex.
        list.swap(connected);
    }
    for (auto& w : list) {
        // A source that is gone already took its connections with it and is passed over.
        if (auto s = w.lock()) {
            std::lock_guard<std::recursive_mutex> hold(s->mutex);
            auto& c = s->connections;
            c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& x) { return x.port == this; }), c.end());
        }
    }
}

// Answers 0 on success, -1 for an unknown reference and -2 when this port is connected to the
// source already, even with a different refCon.
int32_t VirtualInputPort::connectSource(EndpointRef ref, void* refCon)
{
    auto source = system.findSource(ref);
    if (!source)
        return -1;
    {
        std::lock_guard<std::recursive_mutex> hold(source->mutex);
        for (const auto& c : source->connections)
            if (c.port == this)
                return -2;
        source->connections.push_back(VirtualSource::Connection { this, refCon });
    }
    std::lock_guard<std::mutex> hold(mutex);
    connected.push_back(source);
    return 0;
}

// Also clears out entries whose source was destroyed or unplugged, up to the match. With entries
// [unplugged, 3, 4] and ref 4, the first is erased, 3 is kept and 4 is taken.
int32_t VirtualInputPort::disconnectSource(EndpointRef ref)
{
    std::shared_ptr<VirtualSource> source;
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (auto it = connected.begin(); it != connected.end();) {
            auto s = it->lock();
            // Checked before the comparison, so passing 0 never matches an unplugged source and
            // gives -1.
            if (!s || s->getRef() == 0) {
                it = connected.erase(it);
                continue;
            }
            if (s->getRef() == ref) {
                source = s;
                connected.erase(it);
                break;
            }
            ++it;
        }
    }
    if (!source)
        return -1;
    // Waits for a delivery on another thread, but not when the receiver itself disconnects during
    // its own delivery, as the mutex is recursive.
    std::lock_guard<std::recursive_mutex> hold(source->mutex);
    auto& c = source->connections;
    c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& x) { return x.port == this; }), c.end());
    return 0;
}

// Called by the source with its mutex held. Without a receiver the packets are dropped.
void VirtualInputPort::deliver(const PacketList& list, void* refCon)
{
    if (receiver)
        receiver->receivePackets(list, refCon);
}

} // namespace platform::midi
