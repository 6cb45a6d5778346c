// The ALSA sequencer as a MIDI system: its ports that can be subscribed to
// are the endpoints (unique id = client × 256 + port), each client of ours is
// a sequencer client with a receive thread, events travel as raw bytes
// through alsa-lib's MIDI event coder. The only file that includes ALSA.
#include "platform/midi/midisystem.h"
#include "platform/sys/clock.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::midi {

namespace {

// Holds the largest system-exclusive message the coders pass whole.
constexpr size_t kCoderBytes = 65536;
// One decoded event; a longer system-exclusive event is delivered in pieces.
constexpr size_t kDecodeBytes = 4096;

// References start at 1, as 0 stands for no endpoint in the ports below. Client 128, port 0 gives
// 128 × 256 + 0 + 1 = 32769; the port keeps its low eight bits.
EndpointRef refOf(int client, int port)
{
    return (EndpointRef(uint32_t(client)) << 8 | uint32_t(port & 0xFF)) + 1;
}

// Undoes refOf: 32769 less 1 is 32768, whose upper part is client 128 and whose low byte is port
// 0. A reference of 0 names no port, so callers rule it out before they come here.
void addressOf(EndpointRef ref, int& client, int& port)
{
    client = int((ref - 1) >> 8);
    port = int((ref - 1) & 0xFF);
}

class AlsaSystem;

// One sequencer port subscribed to the ports of other clients. The client's receive thread finds
// it by port number and calls deliver, which looks the sender up in sources for the refCon to hand
// on. The sequencer handle is borrowed from the client, so the port has to go first.
class AlsaInputPort : public InputPort
{
public:
    AlsaInputPort(snd_seq_t* seq, int port, PacketReceiver* receiver)
        : seq(seq)
        , port(port)
        , receiver(receiver)
    {
    }
    // Drops each subscription before the port itself. AlsaClient::Input has already taken the port
    // out of the client's table, so no new delivery starts here.
    ~AlsaInputPort() override
    {
        std::lock_guard<std::recursive_mutex> hold(mutex);
        for (const auto& c : sources) {
            int client, p;
            addressOf(c.first, client, p);
            snd_seq_disconnect_from(seq, port, client, p);
        }
        sources.clear();
        snd_seq_delete_simple_port(seq, port);
    }

    // Returns -2 for a null or already connected source and ALSA's own negative code when the
    // subscription fails. The mutex is held until the refCon is stored, so an event that comes
    // right after the subscription waits in deliver and then finds its source.
    int32_t connectSource(EndpointRef source, void* refCon) override
    {
        std::lock_guard<std::recursive_mutex> hold(mutex);
        if (!source || sources.count(source))
            return -2;
        int client, p;
        addressOf(source, client, p);
        int err = snd_seq_connect_from(seq, port, client, p);
        if (err < 0)
            return err;
        sources[source] = refCon;
        return 0;
    }

    // Waits on the mutex for a delivery that runs on another thread. Events of this source that
    // are still queued afterwards find no entry in deliver and are dropped.
    int32_t disconnectSource(EndpointRef source) override
    {
        std::lock_guard<std::recursive_mutex> hold(mutex);
        auto it = sources.find(source);
        if (it == sources.end())
            return -1;
        int client, p;
        addressOf(source, client, p);
        snd_seq_disconnect_from(seq, port, client, p);
        sources.erase(it);
        return 0;
    }

    // On the client's receive thread.
    void deliver(EndpointRef source, const PacketList& list)
    {
        std::lock_guard<std::recursive_mutex> hold(mutex);
        auto it = sources.find(source);
        if (it != sources.end() && receiver)
            receiver->receivePackets(list, it->second);
    }

    int getPort() const { return port; }

private:
    snd_seq_t* seq;
    int port;
    PacketReceiver* receiver;
    // Recursive, so that a receiver called from deliver can connect or disconnect sources on the
    // same thread without deadlock.
    std::recursive_mutex mutex;
    std::map<EndpointRef, void*> sources;
};

class AlsaOutputPort : public OutputPort
{
public:
    AlsaOutputPort(snd_seq_t* seq, int port, int queue, platform::sys::Clock& clock)
        : seq(seq)
        , port(port)
        , queue(queue)
        , clock(clock)
    {
        if (snd_midi_event_new(kCoderBytes, &encoder) < 0)
            encoder = nullptr;
        else
            snd_midi_event_no_status(encoder, 1);
    }
    ~AlsaOutputPort() override
    {
        if (encoder)
            snd_midi_event_free(encoder);
        snd_seq_delete_simple_port(seq, port);
    }

    // A packet with a time ahead of the clock waits on the client's queue
    // for that time; one of time 0, or late, goes at once.
    int32_t send(EndpointRef destination, const PacketList& list) override
    {
        if (!encoder || !destination)
            return -1;
        int client, p;
        addressOf(destination, client, p);
        for (int32_t i = 0; i < list.count(); ++i) {
            Packet packet = list.at(i);
            const int64_t ahead = packet.time > 0 ? packet.time - clock.nowNanos() : 0;
            // The encoder returns 1 when a byte completes an event: 90 3C 40 gives one event, at
            // the third byte. Its state outlasts the packet, so a message split over two packets
            // goes out with the time of the second.
            for (uint32_t k = 0; k < packet.length; ++k) {
                snd_seq_event_t ev;
                snd_seq_ev_clear(&ev);
                if (snd_midi_event_encode_byte(encoder, packet.data[k], &ev) != 1)
                    continue;
                snd_seq_ev_set_source(&ev, port);
                snd_seq_ev_set_dest(&ev, client, p);
                // The 1 makes the time relative to the queue's present, which is why the distance
                // is passed and not the packet's own time. An ahead of 1500000000 becomes 1 second
                // and 500000000 nanoseconds. Without a queue, timed packets go at once too.
                if (ahead > 0 && queue >= 0) {
                    snd_seq_real_time_t when;
                    when.tv_sec = unsigned(ahead / 1000000000);
                    when.tv_nsec = unsigned(ahead % 1000000000);
                    snd_seq_ev_schedule_real(&ev, queue, 1, &when);
                } else {
                    snd_seq_ev_set_direct(&ev);
                }
                snd_seq_event_output_direct(seq, &ev);
            }
        }
        return 0;
    }

private:
    snd_seq_t* seq;
    int port;
    int queue;
    platform::sys::Clock& clock;
    snd_midi_event_t* encoder = nullptr;
};

// Owns a sequencer handle, its timed queue, the decoder and the receive thread. run waits for
// events; handle either tells the listener of a changed setup or decodes for the input port
// addressed. Ports made here use the handle, so they must be destroyed before the client.
class AlsaClient : public Client
{
public:
    AlsaClient(AlsaSystem& system, snd_seq_t* seq, SetupListener* listener, platform::sys::Clock& clock);
    ~AlsaClient() override;

    std::unique_ptr<InputPort> createInputPort(const std::string& name, PacketReceiver* receiver) override
    {
        int port = snd_seq_create_simple_port(seq, name.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return nullptr;
        auto input = std::make_unique<Input>(*this, seq, port, receiver);
        std::lock_guard<std::recursive_mutex> hold(mutex);
        inputs[port] = input.get();
        return input;
    }

    std::unique_ptr<OutputPort> createOutputPort(const std::string& name) override
    {
        int port = snd_seq_create_simple_port(seq, name.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return nullptr;
        return std::make_unique<AlsaOutputPort>(seq, port, queue, clock);
    }

    int getClientID() const { return snd_seq_client_id(seq); }

private:
    // Leaves the client's table when it goes.
    class Input : public AlsaInputPort
    {
    public:
        Input(AlsaClient& client, snd_seq_t* seq, int port, PacketReceiver* receiver)
            : AlsaInputPort(seq, port, receiver)
            , client(client)
        {
        }
        // Taking the client's mutex waits out a delivery in handle, which works with the raw
        // pointer from the table. The lock is released before the base destructor takes the port's
        // own, so the two are not taken in the reverse of handle's order.
        ~Input() override
        {
            std::lock_guard<std::recursive_mutex> hold(client.mutex);
            client.inputs.erase(getPort());
        }

    private:
        AlsaClient& client;
    };

    void run();
    void handle(snd_seq_event_t* ev);

    AlsaSystem& system;
    snd_seq_t* seq;
    SetupListener* listener;
    platform::sys::Clock& clock;
    snd_midi_event_t* decoder = nullptr;
    // Where timed packets wait; -1 when the sequencer gave none.
    int queue = -1;
    // run polls the read end and the destructor writes to the other. Both stay -1 when the pipe
    // could not be made, and then there is no thread.
    int wake[2] = { -1, -1 };
    // Held while delivering, so that a port cannot go in the middle.
    std::recursive_mutex mutex;
    // Not owned; the key is the port number an event carries as its destination.
    std::map<int, AlsaInputPort*> inputs;
    std::thread thread;
};

class AlsaSystem : public MidiSystem
{
public:
    AlsaSystem(snd_seq_t* seq, platform::sys::Clock& clock)
        : seq(seq)
        , clock(clock)
    {
    }
    ~AlsaSystem() override { snd_seq_close(seq); }

    const char* getName() const override { return "ALSA Sequencer"; }
    std::vector<EndpointEntry> getSources() override { return list(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ); }
    std::vector<EndpointEntry> getDestinations() override
    {
        return list(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    }

    std::unique_ptr<Client> createClient(const std::string& name, SetupListener* listener) override
    {
        snd_seq_t* handle = nullptr;
        // Non-blocking, so that run's read loop ends when nothing is left instead of sleeping
        // inside alsa-lib, where the wake pipe could not reach it.
        if (snd_seq_open(&handle, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
            return nullptr;
        snd_seq_set_client_name(handle, name.empty() ? "MIDI Client" : name.c_str());
        auto client = std::make_unique<AlsaClient>(*this, handle, listener, clock);
        std::lock_guard<std::mutex> hold(mutex);
        own.insert(client->getClientID());
        return client;
    }

    void forget(int client)
    {
        std::lock_guard<std::mutex> hold(mutex);
        own.erase(client);
    }

private:
    // Keeps the ports that have all the bits of caps, leaving out our own clients, this system's
    // handle and the sequencer's system client. The set of own clients is copied so that the mutex
    // is not held during the queries.
    std::vector<EndpointEntry> list(unsigned int caps)
    {
        std::set<int> skip;
        {
            std::lock_guard<std::mutex> hold(mutex);
            skip = own;
        }
        skip.insert(snd_seq_client_id(seq));
        skip.insert(SND_SEQ_CLIENT_SYSTEM);
        std::vector<EndpointEntry> entries;
        snd_seq_client_info_t* cinfo;
        snd_seq_port_info_t* pinfo;
        snd_seq_client_info_alloca(&cinfo);
        snd_seq_port_info_alloca(&pinfo);
        snd_seq_client_info_set_client(cinfo, -1);
        while (snd_seq_query_next_client(seq, cinfo) >= 0) {
            int client = snd_seq_client_info_get_client(cinfo);
            if (skip.count(client))
                continue;
            std::string clientName = snd_seq_client_info_get_name(cinfo);
            snd_seq_port_info_set_client(pinfo, client);
            snd_seq_port_info_set_port(pinfo, -1);
            while (snd_seq_query_next_port(seq, pinfo) >= 0) {
                unsigned int c = snd_seq_port_info_get_capability(pinfo);
                if ((c & caps) != caps || (c & SND_SEQ_PORT_CAP_NO_EXPORT))
                    continue;
                int port = snd_seq_port_info_get_port(pinfo);
                std::string name = snd_seq_port_info_get_name(pinfo);
                // Client "Synth" with port "Out 1" is listed as "Synth Out 1"; a port already
                // named "Synth Out 1" begins with its client's name and stays as it is.
                if (name.empty())
                    name = clientName;
                else if (name.compare(0, clientName.size(), clientName) != 0)
                    name = clientName + " " + name;
                entries.push_back(EndpointEntry { refOf(client, port), name, client * 256 + port });
            }
        }
        return entries;
    }

    snd_seq_t* seq;
    platform::sys::Clock& clock;
    std::mutex mutex;
    std::set<int> own;
};

AlsaClient::AlsaClient(AlsaSystem& system, snd_seq_t* seq, SetupListener* listener, platform::sys::Clock& clock)
    : system(system)
    , seq(seq)
    , listener(listener)
    , clock(clock)
{
    if (snd_midi_event_new(kDecodeBytes, &decoder) < 0)
        decoder = nullptr;
    else
        snd_midi_event_no_status(decoder, 1);
    queue = snd_seq_alloc_named_queue(seq, "Timed output");
    // Starting the queue is itself an event and reaches the sequencer with the drain; on a queue
    // that does not run, scheduled events would wait for good. After a failure queue is -1 again
    // and send delivers directly.
    if (queue >= 0 && (snd_seq_start_queue(seq, queue, nullptr) < 0 || snd_seq_drain_output(seq) < 0)) {
        snd_seq_free_queue(seq, queue);
        queue = -1;
    }
    if (listener) {
        // The announcements of ports and clients coming and going.
        int port = snd_seq_create_simple_port(seq, "Announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                              SND_SEQ_PORT_TYPE_APPLICATION);
        if (port >= 0)
            snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    }
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0)
        thread = std::thread([this] { run(); });
}

// The thread is joined first because it uses the handle, decoder and pipe released below. forget
// comes before the close, as the client's number is read from the open handle.
AlsaClient::~AlsaClient()
{
    if (thread.joinable()) {
        char c = 1;
        while (write(wake[1], &c, 1) < 0 && errno == EINTR) {
        }
        thread.join();
    }
    if (wake[0] >= 0) {
        close(wake[0]);
        close(wake[1]);
    }
    system.forget(snd_seq_client_id(seq));
    if (queue >= 0)
        snd_seq_free_queue(seq, queue);
    if (decoder)
        snd_midi_event_free(decoder);
    snd_seq_close(seq);
}

// The wake pipe takes the extra last place in fds, so revents at index count is the order to stop.
// A poll error other than an interrupted call ends the thread too.
void AlsaClient::run()
{
    int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    std::vector<pollfd> fds(size_t(count) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), unsigned(count), POLLIN);
    fds[size_t(count)] = pollfd { wake[0], POLLIN, 0 };
    for (;;) {
        int r = poll(fds.data(), fds.size(), -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (fds[size_t(count)].revents & POLLIN))
            return;
        snd_seq_event_t* ev = nullptr;
        // One wake-up can stand for many events, so this reads until alsa-lib returns an error,
        // which is also how it says that none is left.
        while (snd_seq_event_input(seq, &ev) >= 0 && ev)
            handle(ev);
    }
}

void AlsaClient::handle(snd_seq_event_t* ev)
{
    switch (ev->type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
        if (listener)
            listener->setupChanged();
        return;
    default:
        break;
    }
    if (!decoder)
        return;
    std::lock_guard<std::recursive_mutex> hold(mutex);
    auto it = inputs.find(ev->dest.port);
    if (it == inputs.end())
        return;
    AlsaInputPort* port = it->second;
    unsigned char bytes[kDecodeBytes];
    // Each event is decoded without memory of the one before, so a channel message carries its own
    // status byte. An event that has no MIDI form gives a negative length and is dropped.
    snd_midi_event_reset_decode(decoder);
    long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
    if (n <= 0)
        return;
    PacketList list;
    list.add(clock.nowNanos(), bytes, uint32_t(n));
    port->deliver(refOf(ev->source.client, ev->source.port), list);
}

// A machine without a sequencer is an ordinary answer: alsa-lib does not
// tell it on stderr.
void alsaSeqQuiet(const char*, int, const char*, int, const char*, ...) {}

} // namespace

std::unique_ptr<MidiSystem> openAlsaSequencer(platform::sys::Clock& clock, std::string* error)
{
    // The handler holds for the whole process and is set before the open, since a failed open is
    // what would print.
    snd_lib_error_set_handler(&alsaSeqQuiet);
    snd_seq_t* seq = nullptr;
    int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (err < 0) {
        if (error)
            *error = std::string("cannot open the ALSA sequencer (") + snd_strerror(err) + ")";
        return nullptr;
    }
    snd_seq_set_client_name(seq, "Quendrix endpoint list");
    return std::make_unique<AlsaSystem>(seq, clock);
}

// Answers for the build and opens nothing; openAlsaSequencer can still return null.
bool hasAlsaSequencer()
{
    return true;
}

} // namespace platform::midi
