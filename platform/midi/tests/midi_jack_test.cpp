// JACK MIDI against a server of the test's own on the dummy driver, with a
// client of ours (the peer) whose ports are the endpoints.
#include "platform/midi/midisystem.h"
#include "platform/sys/clock.h"
// The program's one unit that counts allocations and lock waits.
#include "platform/sys/tests/renderprobe.h"

#ifdef BRISEL_HAVE_JACK
#include "platform/sys/tests/jacktestserver.h"

#include <jack/midiport.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace platform::midi;

#ifdef BRISEL_HAVE_JACK

namespace {

template <class F>
bool jackMidiWaitFor(F done, int64_t ms = 10000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A JACK client with a MIDI output that plays one note-on at frame 100 of
// a cycle when asked, and a MIDI input whose events it notes with the time
// of their frame.
class MidiPeer
{
public:
    explicit MidiPeer(const char* name)
    {
        jack_status_t status {};
        client = jack_client_open(name, JackNoStartServer, &status);
        if (!client)
            return;
        out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, &MidiPeer::process, this);
        jack_activate(client);
    }
    ~MidiPeer()
    {
        if (client)
            jack_client_close(client);
    }
    bool ok() const { return client && in && out; }
    std::string name() const { return jack_get_client_name(client); }
    jack_client_t* handle() const { return client; }

    // Plays the note in the next cycle; answers the time of its frame in
    // nanoseconds, on JACK's clock.
    int64_t playNote()
    {
        played.store(-1);
        ask.store(true);
        jackMidiWaitFor([&] { return played.load() >= 0; });
        return played.load();
    }
    std::vector<int64_t> heardTimes()
    {
        const size_t count = heardCount();
        std::vector<int64_t> times;
        for (size_t i = 0; i < count; ++i)
            times.push_back(heard[i].load(std::memory_order_relaxed));
        return times;
    }
    size_t heardCount() { return heardUsed.load(std::memory_order_acquire); }

private:
    // Frames become times inside the cycle, from that cycle's own timing:
    // converted later, from a later cycle's estimate, a frame 200 ms back
    // can be off by more than a millisecond on a loaded machine.
    static int process(jack_nframes_t frames, void* self)
    {
        auto* peer = static_cast<MidiPeer*>(self);
        void* outBuffer = jack_port_get_buffer(peer->out, frames);
        jack_midi_clear_buffer(outBuffer);
        const jack_nframes_t first = jack_last_frame_time(peer->client);
        if (peer->ask.exchange(false)) {
            const jack_midi_data_t note[3] = { 0x90, 60, 100 };
            jack_midi_event_write(outBuffer, 100, note, 3);
            peer->played.store(int64_t(jack_frames_to_time(peer->client, first + 100)) * 1000);
        }
        void* inBuffer = jack_port_get_buffer(peer->in, frames);
        const uint32_t count = jack_midi_get_event_count(inBuffer);
        // No lock: a reader holding one would make the cycle drop events.
        size_t used = peer->heardUsed.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < count && used < kHeard; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, inBuffer, i) == 0)
                peer->heard[used++].store(int64_t(jack_frames_to_time(peer->client, first + event.time)) * 1000,
                                          std::memory_order_relaxed);
        }
        peer->heardUsed.store(used, std::memory_order_release);
        return 0;
    }

    static constexpr size_t kHeard = 64;
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    std::atomic<bool> ask { false };
    std::atomic<int64_t> played { -1 };
    std::atomic<int64_t> heard[kHeard] {};
    std::atomic<size_t> heardUsed { 0 };
};

class Collector : public PacketReceiver, public SetupListener
{
public:
    void receivePackets(const PacketList& list, void* refCon) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (int32_t i = 0; i < list.count(); ++i) {
            Packet p = list.at(i);
            times.push_back(p.time);
            bytes.insert(bytes.end(), p.data, p.data + p.length);
            refCons.push_back(refCon);
        }
    }
    void setupChanged() override { changes.fetch_add(1); }
    size_t count()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return times.size();
    }

    std::mutex mutex;
    std::vector<int64_t> times;
    std::vector<uint8_t> bytes;
    std::vector<void*> refCons;
    std::atomic<int32_t> changes { 0 };
};

const EndpointEntry* findEntry(const std::vector<EndpointEntry>& list, const std::string& display)
{
    for (const EndpointEntry& e : list)
        if (e.displayName == display)
            return &e;
    return nullptr;
}

class JackMidi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!JackTestServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        ASSERT_TRUE(server.start()) << "jackd -d dummy did not start";
        system = openJackMidi();
        ASSERT_NE(system, nullptr);
    }

    // Waits until a source (or a destination) of that name is listed and
    // gives its reference; false if none is within the time.
    bool waitForEndpoint(bool source, const std::string& display, EndpointRef& ref, int64_t ms = 10000)
    {
        return jackMidiWaitFor(
            [&] {
                const std::vector<EndpointEntry> list = source ? system->getSources() : system->getDestinations();
                const EndpointEntry* e = findEntry(list, display);
                if (e)
                    ref = e->endpoint;
                return e != nullptr;
            },
            ms);
    }

    JackTestServer server;
    std::unique_ptr<MidiSystem> system;
};

} // namespace

TEST_F(JackMidi, TheOtherClientsPortsAreTheEndpointsWithIdsThatLast)
{
    Collector collector;
    std::unique_ptr<Client> client = system->createClient("Brisel", &collector);
    ASSERT_NE(client, nullptr);
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    std::unique_ptr<InputPort> input = client->createInputPort("Input", &collector);
    const EndpointEntry* source = nullptr;
    std::vector<EndpointEntry> sources;
    ASSERT_TRUE(jackMidiWaitFor([&] {
        sources = system->getSources();
        source = findEntry(sources, "peer out");
        return source != nullptr;
    }));
    EXPECT_NE(source->uniqueID & 0x40000000, 0) << "apart from the sequencer's ids";
    EXPECT_NE(findEntry(system->getDestinations(), "peer in"), nullptr);
    EXPECT_EQ(findEntry(system->getSources(), "peer in"), nullptr);
    // Our own ports are no endpoints, also once one is made.
    ASSERT_EQ(input->connectSource(source->endpoint, nullptr), 0);
    for (const EndpointEntry& e : system->getDestinations())
        EXPECT_EQ(e.displayName.find("Brisel MIDI"), std::string::npos) << e.displayName;
    // A second system (the next run) gives the port the same id.
    std::unique_ptr<MidiSystem> again = openJackMidi();
    std::unique_ptr<Client> other = again->createClient("Other", nullptr);
    const EndpointEntry* same = nullptr;
    std::vector<EndpointEntry> later;
    ASSERT_TRUE(jackMidiWaitFor([&] {
        later = again->getSources();
        same = findEntry(later, "peer out");
        return same != nullptr;
    }));
    EXPECT_EQ(same->uniqueID, source->uniqueID);
    EXPECT_GT(collector.changes.load(), 0) << "a new client's ports are told";
}

TEST_F(JackMidi, WhatArrivesCarriesTheTimeOfItsFrame)
{
    Collector collector;
    std::unique_ptr<Client> client = system->createClient("Brisel", &collector);
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    std::unique_ptr<InputPort> input = client->createInputPort("Input", &collector);
    EndpointRef from = 0;
    ASSERT_TRUE(waitForEndpoint(true, "peer out", from));
    int marker = 0;
    ASSERT_EQ(input->connectSource(from, &marker), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t played = peer.playNote();
    ASSERT_TRUE(jackMidiWaitFor([&] { return collector.count() == 1; }));
    std::lock_guard<std::mutex> hold(collector.mutex);
    EXPECT_EQ(collector.bytes, (std::vector<uint8_t> { 0x90, 60, 100 }));
    EXPECT_EQ(collector.refCons[0], &marker);
    EXPECT_LE(std::llabs(collector.times[0] - played), 1000000) << "within a millisecond of its frame";
}

TEST_F(JackMidi, NothingIsDeliveredOnceASourceIsLetGo)
{
    Collector collector;
    std::unique_ptr<Client> client = system->createClient("Brisel", &collector);
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    std::unique_ptr<InputPort> input = client->createInputPort("Input", &collector);
    EndpointRef ref = 0;
    ASSERT_TRUE(waitForEndpoint(true, "peer out", ref));
    ASSERT_EQ(input->connectSource(ref, nullptr), 0);
    EXPECT_NE(input->connectSource(ref, nullptr), 0) << "a source connects once";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer.playNote();
    ASSERT_TRUE(jackMidiWaitFor([&] { return collector.count() == 1; }));
    ASSERT_EQ(input->disconnectSource(ref), 0);
    peer.playNote();
    peer.playNote();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(collector.count(), 1u);
}

TEST_F(JackMidi, SentPacketsLeaveInTheCycleTheirTimeFallsIn)
{
    std::unique_ptr<Client> client = system->createClient("Brisel", nullptr);
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    std::unique_ptr<OutputPort> output = client->createOutputPort("Output");
    EndpointRef ref = 0;
    ASSERT_TRUE(waitForEndpoint(false, "peer in", ref));
    // Far enough ahead that a server held up by a loaded machine is not late for the first.
    const int64_t start = platform::sys::systemClock().nowNanos() + 200000000;
    const int64_t offsets[] = { 0, 100000000, 200000000 };
    PacketList list;
    for (int64_t offset : offsets) {
        const uint8_t note[3] = { 0x90, 64, 90 };
        list.add(start + offset, note, 3);
    }
    ASSERT_EQ(output->send(ref, list), 0);
    ASSERT_TRUE(jackMidiWaitFor([&] { return peer.heardCount() == 3; }));
    const std::vector<int64_t> heard = peer.heardTimes();
    // Placed at their frame inside the cycle: a frame's length off at most.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LE(std::llabs(heard[i] - (start + offsets[i])), 1000000) << "packet " << i;
}

// A peer that goes makes the server tell our client of the change on
// libjack's own thread while we let its source go: the slot's port stays
// registered, so what that thread walks is never freed under it.
TEST_F(JackMidi, ASourceLetGoAsItsClientClosesKeepsTheSlotsPortForTheNext)
{
    Collector collector;
    std::unique_ptr<Client> client = system->createClient("Brisel", &collector);
    std::unique_ptr<InputPort> input = client->createInputPort("Input", &collector);
    for (int round = 0; round < 40; ++round) {
        auto peer = std::make_unique<MidiPeer>("peer");
        ASSERT_TRUE(peer->ok());
        EndpointRef ref = 0;
        ASSERT_TRUE(waitForEndpoint(true, peer->name() + " out", ref));
        ASSERT_EQ(input->connectSource(ref, nullptr), 0) << "round " << round;
        peer.reset();
        ASSERT_EQ(input->disconnectSource(ref), 0) << "round " << round;
    }
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    const char** own = jack_get_ports(peer.handle(), "^Brisel MIDI", JACK_DEFAULT_MIDI_TYPE, 0);
    size_t ports = 0;
    for (; own && own[ports]; ++ports) {
    }
    if (own)
        jack_free(own);
    EXPECT_EQ(ports, 1u) << "the slot's port is taken again, not made anew";
    EndpointRef from = 0;
    ASSERT_TRUE(waitForEndpoint(true, "peer out", from));
    ASSERT_EQ(input->connectSource(from, nullptr), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer.playNote();
    EXPECT_TRUE(jackMidiWaitFor([&] { return collector.count() == 1; }));
}

TEST_F(JackMidi, AClientJoinsAServerThatComesBack)
{
    Collector collector;
    std::unique_ptr<Client> client = system->createClient("Brisel", &collector);
    std::unique_ptr<InputPort> input = client->createInputPort("Input", &collector);
    {
        MidiPeer peer("peer");
        ASSERT_TRUE(peer.ok());
        ASSERT_TRUE(jackMidiWaitFor([&] { return findEntry(system->getSources(), "peer out") != nullptr; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int32_t before = collector.changes.load();
    server.stop();
    ASSERT_TRUE(jackMidiWaitFor([&] { return collector.changes.load() > before; })) << "the loss is told";
    EXPECT_TRUE(system->getSources().empty());
    ASSERT_TRUE(server.start());
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    EndpointRef from = 0;
    ASSERT_TRUE(waitForEndpoint(true, "peer out", from, 20000));
    ASSERT_EQ(input->connectSource(from, nullptr), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer.playNote();
    EXPECT_TRUE(jackMidiWaitFor([&] { return collector.count() == 1; }));
}

// The process callback allocates nothing and waits on no lock: counted on
// JACK's process thread from the start of one of our client's cycles to a
// later one's, while notes arrive from the peer and packets leave for it, so
// both halves of the callback and libjack's work between the cycles count.
namespace {

RenderProbeCycles jackCycles { 4, 50 };

void countJackCycles()
{
    jackCycles.cycle();
}

} // namespace

TEST_F(JackMidi, ItsCyclesAllocateNothingAndTakeNoLockWhileNotesComeAndGo)
{
    Collector collector;
    std::unique_ptr<Client> client = system->createClient("Brisel", &collector);
    MidiPeer peer("peer");
    ASSERT_TRUE(peer.ok());
    std::unique_ptr<InputPort> input = client->createInputPort("Input", &collector);
    std::unique_ptr<OutputPort> output = client->createOutputPort("Output");
    EndpointRef from = 0;
    EndpointRef to = 0;
    ASSERT_TRUE(waitForEndpoint(true, "peer out", from));
    ASSERT_TRUE(waitForEndpoint(false, "peer in", to));
    ASSERT_EQ(input->connectSource(from, nullptr), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    setJackMidiCycleHook(&countJackCycles);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!jackCycles.counted() && std::chrono::steady_clock::now() < until) {
        // Time 0 leaves in the next cycle.
        const uint8_t note[3] = { 0x90, 62, 80 };
        PacketList list;
        list.add(0, note, 3);
        ASSERT_EQ(output->send(to, list), 0);
        peer.playNote();
    }
    setJackMidiCycleHook(nullptr);
    ASSERT_TRUE(jackCycles.counted()) << "the cycles ran";
    EXPECT_EQ(jackCycles.allocations.load(), 0);
    EXPECT_EQ(jackCycles.locks.load(), 0);
    EXPECT_GT(collector.count(), 0u) << "notes arrived meanwhile";
    EXPECT_GT(peer.heardCount(), 0u) << "packets left meanwhile";
}

#endif
