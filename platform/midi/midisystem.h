#pragma once
#include "platform/midi/midipackets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::sys {
class Clock;
}

namespace platform::midi {

// An endpoint of the system: a source (bytes come in) or a destination
// (bytes go out). The reference stays the same while the endpoint lives and
// is never reused for another one; 0 is none.
using EndpointRef = uint64_t;

// One entry of the system's endpoint lists.
struct EndpointEntry
{
    EndpointRef endpoint = 0;
    // The name users see: the port's own name, preceded by its device's name
    // and a blank unless it already begins with it.
    std::string displayName;
    // Stable across runs where the system allows: the ALSA sequencer's is
    // client × 256 + port.
    int32_t uniqueID = 0;
};

// Receives what the sources connected to an input port deliver, on the
// system's receive thread (for virtual sources, the thread that injects).
class PacketReceiver
{
public:
    virtual ~PacketReceiver() = default;
    // refCon: what the port was given when it connected this source.
    virtual void receivePackets(const PacketList& list, void* refCon) = 0;
};

// Told when endpoints come or go or are renamed. The virtual system tells on
// the thread that changes it, the ALSA sequencer on its receive thread:
// receivers that change GUI state post themselves a message.
class SetupListener
{
public:
    virtual ~SetupListener() = default;
    virtual void setupChanged() = 0;
};

// Connects sources to one receiver. Main thread, except that the receiver
// is called on the receive thread.
class InputPort
{
public:
    virtual ~InputPort() = default;
    // 0 when connected; a source connects once per port.
    virtual int32_t connectSource(EndpointRef source, void* refCon) = 0;
    // When it returns, no delivery from that source to this port runs or starts.
    virtual int32_t disconnectSource(EndpointRef source) = 0;
};

// Sends packet lists to destinations. One thread at a time.
class OutputPort
{
public:
    virtual ~OutputPort() = default;
    // 0 when sent.
    virtual int32_t send(EndpointRef destination, const PacketList& list) = 0;
};

// A program's connection to the system. Main thread.
class Client
{
public:
    virtual ~Client() = default;
    // Null when the system refuses.
    virtual std::unique_ptr<InputPort> createInputPort(const std::string& name, PacketReceiver* receiver) = 0;
    virtual std::unique_ptr<OutputPort> createOutputPort(const std::string& name) = 0;
};

// A MIDI system: its endpoints and its clients. Listing and client creation
// on the main thread.
class MidiSystem
{
public:
    virtual ~MidiSystem() = default;
    virtual const char* getName() const = 0;
    // In the system's order, each endpoint once.
    virtual std::vector<EndpointEntry> getSources() = 0;
    virtual std::vector<EndpointEntry> getDestinations() = 0;
    // Null when the system cannot be reached; the listener may be null and
    // must outlive the client.
    virtual std::unique_ptr<Client> createClient(const std::string& name, SetupListener* listener) = 0;
};

// The ALSA sequencer with its time stamps from the clock; null, with the
// reason in error, where it was not built or cannot be opened.
std::unique_ptr<MidiSystem> openAlsaSequencer(platform::sys::Clock& clock, std::string* error = nullptr);
// Whether this build holds the ALSA sequencer backend.
bool hasAlsaSequencer();
// JACK MIDI: the MIDI ports of the JACK server's clients. Its clients join a
// server when one runs, and again after it went away; null where it was not
// built. Times are the monotonic clock's, as JACK's are.
std::unique_ptr<MidiSystem> openJackMidi();
bool hasJackMidi();
// Called on JACK's process thread as each cycle of a client of ours begins,
// before the client's own work there, so that a test can count what the
// cycles do on that thread; null (the default) for none.
void setJackMidiCycleHook(void (*hook)());

// The process's system; null until one is installed. Not owned.
MidiSystem* currentMidiSystem();
// Answers the previous one.
MidiSystem* setCurrentMidiSystem(MidiSystem* system);

} // namespace platform::midi
