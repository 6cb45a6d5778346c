// JACK MIDI as a MIDI system: the MIDI ports of the other JACK clients are
// the endpoints (unique id from the port's full name, so it lasts across
// runs), each client of ours is a JACK client with one port of its own per
// connected source and per destination it sends to. The process callback
// only copies: what arrives goes through a ring to the client's receive
// thread, which delivers it; what is sent waits in the destination's ring
// until the cycle its time falls in. A server that goes away is waited for
// and joined again. The only file that includes JACK's MIDI headers.
#include "platform/midi/midisystem.h"
#include "platform/sys/clock.h"
#include "platform/sys/jackclients.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <set>
#include <thread>
#include <vector>

namespace platform::midi {

namespace {

// Ports of ours per client, each way.
constexpr uint32_t kJackSlots = 64;
// What the process callback hands to the receive thread per client, and
// what waits to be sent per destination.
constexpr size_t kJackRingBytes = 1 << 16;
// The longest message that crosses in one piece.
constexpr uint32_t kJackMaxMessage = 4096;
// After a lost server or a failed attempt the receive thread lets this second pass before it calls
// attach again.
constexpr int64_t kJackRetryNanos = 1000000000;
// The longest the receive thread sleeps when nobody posts, a tenth of a second, so that closing
// and rejoining get their turn without any traffic.
constexpr int64_t kJackWaitNanos = 100000000;
// Unique ids of JACK ports have this bit; the sequencer's never reach it.
constexpr int32_t kJackIdBit = 0x40000000;
// Below the server's own threads, above the rest of the program.
constexpr int kJackReceivePriority = 5;
// What a test runs as each cycle begins (setJackMidiCycleHook).
std::atomic<void (*)()> jackCycleHook { nullptr };

// Stands in the received ring directly before its length bytes of MIDI. Slot and generation let
// deliver find the receiver and turn away what was recorded before the slot was closed.
struct JackInRecord
{
    int64_t time;
    uint32_t slot;
    uint32_t generation;
    uint32_t length;
};

// Stands in a slot's pending ring directly before its length bytes; process peeks at the time to
// decide whether the message belongs to this cycle.
struct JackOutRecord
{
    int64_t time;
    uint32_t length;
};

void jackMidiQuiet(const char*) {}

void jackMidiSilence()
{
    // The initialiser of a local static runs once even with several threads here; the two
    // functions it sets hold for the whole process.
    static const bool once = [] {
        jack_set_error_function(&jackMidiQuiet);
        jack_set_info_function(&jackMidiQuiet);
        return true;
    }();
    (void)once;
}

// FNV-1a over the name, cut to the 30 bits below kJackIdBit, so the id lies between 0x40000000 and
// 0x7FFFFFFF and stays positive. Connections in this code go by EndpointRef, not by this id.
int32_t jackUniqueID(const std::string& fullName)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : fullName) {
        h ^= c;
        h *= 16777619u;
    }
    return kJackIdBit | int32_t(h & 0x3FFFFFFF);
}

// "client:port" as users read it: the port's name after its client's.
std::string jackDisplayName(const std::string& fullName)
{
    const size_t colon = fullName.find(':');
    if (colon == std::string::npos)
        return fullName;
    const std::string client = fullName.substr(0, colon);
    const std::string port = fullName.substr(colon + 1);
    // "synth:midi_in" becomes "synth midi_in", while "synth:synth out" becomes "synth out", as the
    // port already begins with its client's name.
    return port.compare(0, client.size(), client) == 0 ? port : client + " " + port;
}

std::string jackClientOf(const std::string& fullName)
{
    return fullName.substr(0, fullName.find(':'));
}

class JackMidiSystem;
class JackMidiClient;

// One port of ours: connected to one source, or sending to one destination.
struct JackSlot
{
    // The process callback uses the port only while live.
    std::atomic<bool> live { false };
    // Bumped when the slot is let go: records made before are not delivered.
    std::atomic<uint32_t> generation { 0 };
    // Registered at the slot's first use, it stays until the client closes:
    // libjack walks a client's ports on its notification thread without a
    // lock, and an unregister meanwhile frees what it walks.
    std::atomic<jack_port_t*> port { nullptr };
    // Taken: held for an endpoint, also while the server is away.
    bool taken = false;
    // The other port's full name, kept while the server is away so that attach can connect to it
    // again by name.
    std::string peer;
    EndpointRef endpoint = 0;
    // The input or output port object that took the slot; it is compared as an identity and not
    // dereferenced.
    const void* owner = nullptr;
    PacketReceiver* receiver = nullptr;
    void* refCon = nullptr;
    // Output slots alone have one. sendOut writes it and process reads it, one writer and one
    // reader as the ring requires; it stays for the slot's next endpoint until the client is
    // destroyed.
    jack_ringbuffer_t* pending = nullptr;
};

class JackMidiInputPort : public InputPort
{
public:
    JackMidiInputPort(JackMidiClient& client, PacketReceiver* receiver)
        : client(client)
        , receiver(receiver)
    {
    }
    ~JackMidiInputPort() override;
    int32_t connectSource(EndpointRef source, void* refCon) override;
    int32_t disconnectSource(EndpointRef source) override;

private:
    JackMidiClient& client;
    PacketReceiver* receiver;
};

class JackMidiOutputPort : public OutputPort
{
public:
    explicit JackMidiOutputPort(JackMidiClient& client)
        : client(client)
    {
    }
    ~JackMidiOutputPort() override;
    int32_t send(EndpointRef destination, const PacketList& list) override;

private:
    JackMidiClient& client;
};

// Knows the clients and gives out endpoint references. Its mutex may be taken while a client's
// control is held, as attach and sendOut do, so no client's control may be taken while this mutex
// is held.
class JackMidiSystem : public MidiSystem
{
public:
    JackMidiSystem() = default;

    const char* getName() const override { return "JACK MIDI"; }
    // Directions are seen from the other client: its output port is a source for us, its input
    // port a destination.
    std::vector<EndpointEntry> getSources() override { return list(JackPortIsOutput); }
    std::vector<EndpointEntry> getDestinations() override { return list(JackPortIsInput); }
    std::unique_ptr<Client> createClient(const std::string& name, SetupListener* listener) override;

    // The full port name an endpoint stands for; "" when unknown.
    std::string nameOf(EndpointRef ref)
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (const auto& [name, r] : refs)
            if (r == ref)
                return name;
        return {};
    }
    void addClient(JackMidiClient* client)
    {
        std::lock_guard<std::mutex> hold(mutex);
        clients.push_back(client);
    }
    void removeClient(JackMidiClient* client)
    {
        std::lock_guard<std::mutex> hold(mutex);
        clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
    }
    void setOwnName(JackMidiClient* client, const std::string& name)
    {
        std::lock_guard<std::mutex> hold(mutex);
        own[client] = name;
    }

private:
    std::vector<EndpointEntry> list(unsigned long flags);
    // The caller holds the mutex. Numbers start at 1, which leaves 0 free for a slot without an
    // endpoint.
    EndpointRef refOf(const std::string& name)
    {
        auto it = refs.find(name);
        if (it != refs.end())
            return it->second;
        return refs[name] = nextRef++;
    }

    std::mutex mutex;
    std::vector<JackMidiClient*> clients;
    std::map<JackMidiClient*, std::string> own;
    // A port's reference lasts while the process runs, across servers.
    std::map<std::string, EndpointRef> refs;
    EndpointRef nextRef = 1;
};

// Three kinds of thread meet here. Callers change slots under control, JACK's process callback
// reads them through atomics without locking, and the receive thread delivers, closes a lost
// connection and joins again. Input and output ports keep a reference to the client, so they must
// be destroyed before it.
class JackMidiClient : public Client
{
public:
    JackMidiClient(JackMidiSystem& system, std::string name, SetupListener* listener)
        : system(system)
        , name(std::move(name))
        , listener(listener)
    {
        received = jack_ringbuffer_create(kJackRingBytes);
        sem_init(&wake, 0, 0);
        {
            // Without a server attach fails and the client still comes to life with a null handle;
            // the receive thread started below goes on trying.
            std::lock_guard<std::recursive_mutex> hold(control);
            attach();
        }
        system.addClient(this);
        thread = std::thread([this] { run(); });
    }

    ~JackMidiClient() override
    {
        // The receive thread ends first, as it too attaches and detaches. The rings are freed
        // after detach has closed the JACK client, when no process callback can be using them.
        quit.store(true);
        sem_post(&wake);
        if (thread.joinable())
            thread.join();
        system.removeClient(this);
        {
            std::lock_guard<std::recursive_mutex> hold(control);
            detach();
        }
        for (JackSlot& s : out)
            if (s.pending)
                jack_ringbuffer_free(s.pending);
        jack_ringbuffer_free(received);
        sem_destroy(&wake);
    }

    std::unique_ptr<InputPort> createInputPort(const std::string&, PacketReceiver* receiver) override
    {
        return std::make_unique<JackMidiInputPort>(*this, receiver);
    }
    std::unique_ptr<OutputPort> createOutputPort(const std::string&) override
    {
        return std::make_unique<JackMidiOutputPort>(*this);
    }

    int32_t connectIn(const void* owner, PacketReceiver* receiver, EndpointRef source, void* refCon);
    int32_t disconnectIn(const void* owner, EndpointRef source);
    void disconnectAll(const void* owner, bool inputs);
    int32_t sendOut(const void* owner, EndpointRef destination, const PacketList& list);

    // The system lists with our connection to the server; false without one.
    template <class F>
    bool withHandle(F use)
    {
        // Held while use runs, so that the receive thread cannot detach and close the handle in
        // the middle.
        std::lock_guard<std::recursive_mutex> hold(control);
        jack_client_t* h = handle.load();
        if (!h)
            return false;
        use(h);
        return true;
    }

private:
    static int onProcess(jack_nframes_t frames, void* self)
    {
        if (void (*hook)() = jackCycleHook.load(std::memory_order_acquire))
            hook();
        static_cast<JackMidiClient*>(self)->process(frames);
        return 0;
    }
    static int onRate(jack_nframes_t rate, void* self)
    {
        static_cast<JackMidiClient*>(self)->rate.store(rate);
        return 0;
    }
    // As a signal handler would: flags and a wake-up.
    static void onShutdown(jack_status_t, const char*, void* self)
    {
        auto* client = static_cast<JackMidiClient*>(self);
        client->running.store(false);
        // The exchange makes a loss count once even if JACK reports it again; detach clears the
        // flag and answers with noteClosed.
        if (!client->lost.exchange(true))
            platform::sys::jackclients::noteLoss();
        client->serverGone.store(true);
        sem_post(&client->wake);
    }
    static void onPortRegistered(jack_port_id_t id, int, void* self)
    {
        auto* client = static_cast<JackMidiClient*>(self);
        jack_client_t* h = client->handle.load();
        jack_port_t* port = h ? jack_port_by_id(h, id) : nullptr;
        // Slots register ports of their own as connections are made; without this test each of
        // those would tell the listener of a changed setup.
        if (port && jack_port_is_mine(h, port))
            return;
        client->tell();
    }
    static void onPortRenamed(jack_port_id_t, const char*, const char*, void* self)
    {
        static_cast<JackMidiClient*>(self)->tell();
    }

    void tell()
    {
        if (listener)
            listener->setupChanged();
    }

    bool attach();
    void detach();
    bool openSlot(JackSlot& slot, bool input, uint32_t index);
    void closeSlot(JackSlot& slot);
    void waitIdle();
    void process(jack_nframes_t frames);
    void deliver();
    void run();

    JackMidiSystem& system;
    std::string name;
    SetupListener* listener;
    // Slots, the handle and joining the server; never taken by the process
    // callback. Delivery is held while a receiver runs.
    std::recursive_mutex control;
    // Taken before control wherever both are held. A receiver runs under this lock and may call
    // sendOut, which takes control; the reverse order elsewhere could deadlock.
    std::recursive_mutex delivery;
    // Written under control; read by JACK's threads too.
    std::atomic<jack_client_t*> handle { nullptr };
    JackSlot in[kJackSlots];
    JackSlot out[kJackSlots];
    // Written by process and read by deliver on the receive thread, which keeps it to one writer
    // and one reader without a lock.
    jack_ringbuffer_t* received = nullptr;
    std::atomic<bool> running { false };
    std::atomic<bool> busy { false };
    std::atomic<bool> serverGone { false };
    // The open client lost its server and is not closed yet.
    std::atomic<bool> lost { false };
    std::atomic<uint32_t> rate { 48000 };
    std::atomic<bool> quit { false };
    sem_t wake;
    std::thread thread;
};

JackMidiInputPort::~JackMidiInputPort()
{
    client.disconnectAll(this, true);
}

int32_t JackMidiInputPort::connectSource(EndpointRef source, void* refCon)
{
    return client.connectIn(this, receiver, source, refCon);
}

int32_t JackMidiInputPort::disconnectSource(EndpointRef source)
{
    return client.disconnectIn(this, source);
}

JackMidiOutputPort::~JackMidiOutputPort()
{
    client.disconnectAll(this, false);
}

int32_t JackMidiOutputPort::send(EndpointRef destination, const PacketList& list)
{
    return client.sendOut(this, destination, list);
}

std::unique_ptr<Client> JackMidiSystem::createClient(const std::string& name, SetupListener* listener)
{
    return std::make_unique<JackMidiClient>(*this, (name.empty() ? std::string("MIDI Client") : name) + " MIDI",
                                            listener);
}

std::vector<EndpointEntry> JackMidiSystem::list(unsigned long flags)
{
    std::vector<JackMidiClient*> live;
    std::set<std::string> skip;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // The pointers are copied so that the mutex is released before withHandle takes a client's
        // control; attach takes the two in the other order.
        live = clients;
        for (const auto& [client, ownName] : own)
            skip.insert(ownName);
    }
    std::vector<std::string> names;
    for (JackMidiClient* client : live) {
        // One connected client is enough, since each sees all the ports of the server. With none
        // connected the list is empty.
        if (client->withHandle([&](jack_client_t* h) {
                const char** ports = jack_get_ports(h, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
                for (int i = 0; ports && ports[i]; ++i)
                    names.emplace_back(ports[i]);
                if (ports)
                    jack_free(ports);
            }))
            break;
    }
    std::vector<EndpointEntry> entries;
    std::lock_guard<std::mutex> hold(mutex);
    for (const std::string& port : names) {
        if (skip.count(jackClientOf(port)))
            continue;
        entries.push_back(EndpointEntry { refOf(port), jackDisplayName(port), jackUniqueID(port) });
    }
    return entries;
}

bool JackMidiClient::attach()
{
    if (!platform::sys::jackclients::mayOpen())
        return false;
    jackMidiSilence();
    jack_status_t status {};
    // With JackNoStartServer a missing server is a plain failure, and run can try again later
    // without launching one.
    jack_client_t* h = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!h)
        return false;
    rate.store(jack_get_sample_rate(h));
    // JACK accepts these callbacks only before jack_activate, so they are all set here.
    jack_set_process_callback(h, &JackMidiClient::onProcess, this);
    jack_set_sample_rate_callback(h, &JackMidiClient::onRate, this);
    jack_set_port_registration_callback(h, &JackMidiClient::onPortRegistered, this);
    jack_set_port_rename_callback(h, &JackMidiClient::onPortRenamed, this);
    jack_on_info_shutdown(h, &JackMidiClient::onShutdown, this);
    // Stored before activation, because process and onPortRegistered read the handle from JACK's
    // threads as soon as the client is active.
    handle.store(h);
    // JACK may change a name that is already in use, so the name it actually gave is recorded; the
    // lists leave out our ports by it.
    system.setOwnName(this, jack_get_client_name(h));
    if (jack_activate(h) != 0) {
        handle.store(nullptr);
        jack_client_close(h);
        return false;
    }
    serverGone.store(false);
    running.store(true);
    // What was connected before the server went comes back where it can.
    for (uint32_t i = 0; i < kJackSlots; ++i) {
        // detach cleared the ports but left taken and peer, which is enough to register and
        // connect afresh. A slot whose peer is not back stays taken without being live, and
        // sendOut returns -1 for it.
        if (in[i].taken && !in[i].port)
            openSlot(in[i], true, i);
        if (out[i].taken && !out[i].port)
            openSlot(out[i], false, i);
    }
    return true;
}

void JackMidiClient::detach()
{
    // With running cleared and the current cycle over, no callback touches a port any more, so the
    // pointers can be dropped before the close that ends them.
    running.store(false);
    waitIdle();
    for (JackSlot* table : { in, out })
        for (uint32_t i = 0; i < kJackSlots; ++i) {
            table[i].live.store(false);
            table[i].port = nullptr;
        }
    if (jack_client_t* h = handle.load()) {
        // After a lost server the close waits for the time jackclients gives, with control held;
        // an ordinary close goes ahead at once.
        const bool wasLost = lost.exchange(false);
        if (wasLost)
            std::this_thread::sleep_for(std::chrono::nanoseconds(platform::sys::jackclients::untilMayClose()));
        jack_client_close(h);
        handle.store(nullptr);
        if (wasLost)
            platform::sys::jackclients::noteClosed();
    }
}

// Registers the slot's port if it has none, index 0 giving "in_1" or "out_1", then connects it to
// peer, source first as jack_connect expects. An existing connection counts as success. When
// connecting fails the port stays registered for a later use of the slot.
bool JackMidiClient::openSlot(JackSlot& slot, bool input, uint32_t index)
{
    jack_client_t* h = handle.load();
    if (!h)
        return false;
    if (!slot.port) {
        const std::string own = (input ? "in_" : "out_") + std::to_string(index + 1);
        jack_port_t* port =
            jack_port_register(h, own.c_str(), JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port)
            return false;
        slot.port = port;
    }
    const int connected = input ? jack_connect(h, slot.peer.c_str(), jack_port_name(slot.port))
                                : jack_connect(h, jack_port_name(slot.port), slot.peer.c_str());
    if (connected != 0 && connected != EEXIST)
        return false;
    // Last, as from here on process may use the port and, for an output, the pending ring.
    slot.live.store(true);
    return true;
}

// Both callers hold delivery and control. live is cleared before waitIdle so that no later cycle
// enters the slot; after it the pending ring has no reader and can be reset, which drops whatever
// was still to be sent.
void JackMidiClient::closeSlot(JackSlot& slot)
{
    slot.live.store(false);
    slot.generation.fetch_add(1);
    waitIdle();
    // The port stays for the slot's next endpoint; only its connections go.
    if (jack_client_t* h = handle.load(); h && slot.port)
        jack_port_disconnect(h, slot.port);
    slot.taken = false;
    slot.peer.clear();
    slot.endpoint = 0;
    slot.owner = nullptr;
    slot.receiver = nullptr;
    slot.refCon = nullptr;
    if (slot.pending)
        jack_ringbuffer_reset(slot.pending);
}

// A cycle that saw a slot live may still be using its port.
void JackMidiClient::waitIdle()
{
    while (busy.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Returns -1 for an unknown source, no server or a refused connection, -2 when this port already
// has the source, and -3 when all 64 slots are taken. Another input port may connect the same
// source and gets a slot of its own.
int32_t JackMidiClient::connectIn(const void* owner, PacketReceiver* receiver, EndpointRef source, void* refCon)
{
    const std::string peer = system.nameOf(source);
    // The receive thread reads a slot's receiver under delivery.
    std::lock_guard<std::recursive_mutex> holdDelivery(delivery);
    std::lock_guard<std::recursive_mutex> hold(control);
    if (peer.empty() || !handle.load())
        return -1;
    for (const JackSlot& s : in)
        if (s.taken && s.owner == owner && s.endpoint == source)
            return -2;
    for (uint32_t i = 0; i < kJackSlots; ++i) {
        JackSlot& s = in[i];
        if (s.taken)
            continue;
        // Filled in before openSlot, which needs peer and makes the slot live. Events may arrive
        // at once, but deliver waits for the delivery lock until taken is set too; after a failure
        // the fields are emptied again.
        s.peer = peer;
        s.endpoint = source;
        s.owner = owner;
        s.receiver = receiver;
        s.refCon = refCon;
        if (!openSlot(s, true, i)) {
            s.peer.clear();
            s.endpoint = 0;
            s.owner = nullptr;
            s.receiver = nullptr;
            s.refCon = nullptr;
            return -1;
        }
        s.taken = true;
        return 0;
    }
    return -3;
}

int32_t JackMidiClient::disconnectIn(const void* owner, EndpointRef source)
{
    // No delivery runs once this is held; none of this slot starts after.
    std::lock_guard<std::recursive_mutex> holdDelivery(delivery);
    std::lock_guard<std::recursive_mutex> hold(control);
    for (JackSlot& s : in)
        if (s.taken && s.owner == owner && s.endpoint == source) {
            closeSlot(s);
            return 0;
        }
    return -1;
}

// Called by the port destructors. Once it returns no slot holds this owner or its receiver, and
// messages an output port still had waiting are gone.
void JackMidiClient::disconnectAll(const void* owner, bool inputs)
{
    std::lock_guard<std::recursive_mutex> holdDelivery(delivery);
    std::lock_guard<std::recursive_mutex> hold(control);
    for (JackSlot& s : inputs ? in : out)
        if (s.taken && s.owner == owner)
            closeSlot(s);
}

// The first send to a destination takes a slot and connects it; later ones find that slot again.
// Control is held throughout, which also keeps the pending ring to one writer at a time. Results
// are -1 when it cannot be reached, -3 with no free slot and -4 with a full ring, where packets
// earlier in the list stay queued.
int32_t JackMidiClient::sendOut(const void* owner, EndpointRef destination, const PacketList& list)
{
    std::lock_guard<std::recursive_mutex> hold(control);
    JackSlot* slot = nullptr;
    for (JackSlot& s : out)
        if (s.taken && s.owner == owner && s.endpoint == destination)
            slot = &s;
    if (!slot) {
        const std::string peer = system.nameOf(destination);
        if (peer.empty() || !handle.load())
            return -1;
        for (uint32_t i = 0; i < kJackSlots && !slot; ++i) {
            JackSlot& s = out[i];
            if (s.taken)
                continue;
            s.peer = peer;
            s.endpoint = destination;
            s.owner = owner;
            // The ring has to exist before openSlot makes the slot live, as process reads it
            // without a test for null.
            if (!s.pending)
                s.pending = jack_ringbuffer_create(kJackRingBytes);
            if (!s.pending || !openSlot(s, false, i)) {
                s.peer.clear();
                s.endpoint = 0;
                s.owner = nullptr;
                return -1;
            }
            s.taken = true;
            slot = &s;
        }
        if (!slot)
            return -3;
    }
    if (!slot->live.load())
        return -1;
    for (int32_t i = 0; i < list.count(); ++i) {
        const Packet p = list.at(i);
        if (p.length == 0 || p.length > kJackMaxMessage)
            continue;
        const JackOutRecord record { p.time, p.length };
        // Checks for the record and its bytes together, so that a record is never left in the ring
        // without its message.
        if (jack_ringbuffer_write_space(slot->pending) < sizeof record + p.length)
            return -4;
        jack_ringbuffer_write(slot->pending, reinterpret_cast<const char*>(&record), sizeof record);
        jack_ringbuffer_write(slot->pending, reinterpret_cast<const char*>(p.data), p.length);
    }
    return 0;
}

void JackMidiClient::process(jack_nframes_t frames)
{
    // Set before running and live are read, whereas detach and closeSlot clear those before they
    // read busy. In the default sequentially consistent order at least one side then sees the
    // other; a weaker order could let a port be used while it is being given up.
    busy.store(true);
    if (!running.load()) {
        busy.store(false);
        return;
    }
    jack_nframes_t cycleFrame = 0;
    jack_time_t cycleStart = 0, nextStart = 0;
    float period = 0;
    // JACK's clock is the monotonic one, as the MIDI clock.
    const int64_t start = jack_get_cycle_times(handle.load(std::memory_order_relaxed), &cycleFrame, &cycleStart, &nextStart, &period) == 0
                              ? int64_t(cycleStart) * 1000
                              : int64_t(jack_get_time()) * 1000;
    // At 48000 frames a second this is about 20833.3 nanoseconds. The lower bound of 1 keeps a
    // zero rate from dividing by zero.
    const double nanosPerFrame = 1e9 / double(std::max<uint32_t>(rate.load(std::memory_order_relaxed), 1));
    bool arrived = false;
    for (uint32_t i = 0; i < kJackSlots; ++i) {
        JackSlot& s = in[i];
        if (!s.live.load())
            continue;
        void* buffer = jack_port_get_buffer(s.port, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        const uint32_t generation = s.generation.load();
        for (uint32_t e = 0; e < count; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0 || event.size > kJackMaxMessage)
                continue;
            // An event's time is a frame offset within the cycle: frame 480 at 48000 is stamped 10
            // milliseconds after start.
            const JackInRecord record { start + int64_t(double(event.time) * nanosPerFrame), i, generation,
                                        uint32_t(event.size) };
            // The callback must not wait, so an event that finds the ring full is dropped whole.
            if (jack_ringbuffer_write_space(received) < sizeof record + event.size)
                continue;
            jack_ringbuffer_write(received, reinterpret_cast<const char*>(&record), sizeof record);
            jack_ringbuffer_write(received, reinterpret_cast<const char*>(event.buffer), event.size);
            arrived = true;
        }
    }
    for (JackSlot& s : out) {
        // An output port's buffer has to be cleared in each cycle, also when its slot is not live,
        // or what it held before could be sent on; hence port is tested here before live.
        jack_port_t* const port = s.port.load();
        if (!port)
            continue;
        void* buffer = jack_port_get_buffer(port, frames);
        jack_midi_clear_buffer(buffer);
        if (!s.live.load())
            continue;
        jack_nframes_t last = 0;
        JackOutRecord record;
        // Peeks, so that a message for a later cycle stays where it is. sendOut writes record and
        // bytes in two steps, so both must be there before anything is taken.
        while (jack_ringbuffer_peek(s.pending, reinterpret_cast<char*>(&record), sizeof record) == sizeof record &&
               jack_ringbuffer_read_space(s.pending) >= sizeof record + record.length) {
            // Time 0 is now; a late packet goes at the cycle's start.
            const double at = record.time > 0 ? double(record.time - start) / nanosPerFrame : 0.0;
            // With 1024 frames at 48000, a message 30 milliseconds ahead is at frame 1440 and
            // stays; in the next cycle it is at 416 and goes. The ring is read in order, so
            // messages behind a waiting one wait as well.
            if (at >= double(frames))
                break;
            // JACK takes events in ascending order of offset, so one that is due earlier than its
            // predecessor goes at the same frame. A late one has a negative at, raised to 0 before
            // the conversion to unsigned.
            const jack_nframes_t offset = std::max(last, jack_nframes_t(std::max(at, 0.0)));
            jack_ringbuffer_read_advance(s.pending, sizeof record);
            // Null when the port's buffer has no room left. The bytes are then skipped, so that
            // the ring stands at the next record again.
            jack_midi_data_t* room = jack_midi_event_reserve(buffer, offset, record.length);
            if (room)
                jack_ringbuffer_read(s.pending, reinterpret_cast<char*>(room), record.length);
            else
                jack_ringbuffer_read_advance(s.pending, record.length);
            last = offset;
        }
    }
    busy.store(false);
    if (arrived)
        sem_post(&wake);
}

// Empties the ring on the receive thread. process admits no event above kJackMaxMessage, so each
// message fits in bytes. The delivery lock is taken per message, which lets connectIn and
// disconnectIn in between two of them.
void JackMidiClient::deliver()
{
    uint8_t bytes[kJackMaxMessage];
    JackInRecord record;
    while (jack_ringbuffer_peek(received, reinterpret_cast<char*>(&record), sizeof record) == sizeof record &&
           jack_ringbuffer_read_space(received) >= sizeof record + record.length) {
        jack_ringbuffer_read_advance(received, sizeof record);
        jack_ringbuffer_read(received, reinterpret_cast<char*>(bytes), record.length);
        std::lock_guard<std::recursive_mutex> hold(delivery);
        JackSlot& s = in[record.slot % kJackSlots];
        // A record written at generation 4 is dropped once closeSlot has made it 5, even if the
        // slot already serves another source.
        if (!s.taken || s.generation.load() != record.generation || !s.receiver)
            continue;
        PacketList list;
        list.add(record.time, bytes, record.length);
        s.receiver->receivePackets(list, s.refCon);
    }
}

// Each round delivers what has come, then looks after the connection: it closes a client whose
// server went away or, without a handle, tries to join once nextTry has passed.
void JackMidiClient::run()
{
    sched_param param {};
    param.sched_priority = kJackReceivePriority;
    // Where the system allows it; else the thread keeps its ordinary priority.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    platform::sys::Clock& clock = platform::sys::systemClock();
    int64_t nextTry = 0;
    while (!quit.load()) {
        timespec until {};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += long(kJackWaitNanos);
        // sem_timedwait refuses a nanosecond part of a full second or more: 950000000 + 100000000
        // = 1050000000 becomes one second more and 50000000.
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        while (sem_timedwait(&wake, &until) != 0 && errno == EINTR) {
        }
        if (quit.load())
            break;
        deliver();
        // serverGone stays set while closing is not yet allowed, so the question comes up again in
        // the next round, at most a tenth of a second later unless the wait is interrupted.
        if (serverGone.load() && !platform::sys::jackclients::mayClose())
            continue;
        if (serverGone.exchange(false)) {
            {
                std::lock_guard<std::recursive_mutex> hold(control);
                detach();
            }
            nextTry = clock.nowNanos() + kJackRetryNanos;
            // Outside the block that holds control, so the listener runs without this client's
            // locks and can ask for the lists from any thread.
            tell();
            continue;
        }
        bool joined = false;
        {
            std::lock_guard<std::recursive_mutex> hold(control);
            // nextTry starts at 0, so a client created without a server makes its next attempt in
            // the thread's first round.
            if (!handle.load() && clock.nowNanos() >= nextTry) {
                joined = attach();
                nextTry = clock.nowNanos() + kJackRetryNanos;
            }
        }
        if (joined)
            tell();
    }
}

} // namespace

// Contacts no server and does not return null; the lists stay empty until a client has a
// connection.
std::unique_ptr<MidiSystem> openJackMidi()
{
    return std::make_unique<JackMidiSystem>();
}

// Answers for the build and says nothing of a running server.
bool hasJackMidi()
{
    return true;
}

void setJackMidiCycleHook(void (*hook)())
{
    // The release pairs with the acquire in onProcess, so what was written before the hook was set
    // is visible when it runs on JACK's process thread. Null turns it off.
    jackCycleHook.store(hook, std::memory_order_release);
}

} // namespace platform::midi
