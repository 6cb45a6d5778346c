/*
 * Connects the process's MIDI system to the player's port model. A start-up hook installs a MIDI
 * system where none is set and adds the device to the studio. activatePorts() then opens a client
 * with one input and one output port and makes a socket for each endpoint. Received packets run
 * from receivePackets() to the socket named by the refCon, through its parser, and leave as events
 * by deliver(); outgoing events become packets in transmit(). Sockets reach the shared ports
 * through their owner, so they carry data only while the device holds those ports. Endpoint
 * changes are posted as a message and end in syncEndpoints().
 */
#include "player/app/posxmidi.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "platform/midi/midigroup.h"
#include "platform/midi/virtualmidi.h"
#include "platform/sys/clock.h"
#include "player/app/pmidievent.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pstudio.h"

#include <memory>
#include <vector>

CM_IMPLEMENT_CLASS(POSXMidi, PMidiInterface)
CM_IMPLEMENT_CLASS(POSXMidiInSocket, PMidiInSocket)
CM_IMPLEMENT_CLASS(POSXMidiOutSocket, PMidiOutSocket)

using platform::midi::EndpointEntry;
using platform::midi::EndpointRef;
using platform::midi::PacketList;

// The first device constructed takes this pointer, and only that device clears it again.
POSXMidi* POSXMidi::instance = nullptr;

namespace {

// Posted to the device when the system's endpoints changed.
const char* const kSetupChangedMessage = "MIDI Setup Changed";
// An endpoint of this exact name becomes a port the registry does not list.
const char* const kTimeBaseName = "Time Base";
const char* const kFallbackClientName = "Korvelund MIDI Client";

// Seconds to whole nanoseconds: 0.5 becomes 500000000. Zero and negative times give 0, which
// transmit() uses for "send at once".
int64_t stampOf(double seconds)
{
    return seconds > 0 ? int64_t(seconds * 1e9) : 0;
}

// The inverse of stampOf() for received stamps: 1500000000 becomes 1.5 seconds.
double secondsOf(int64_t stamp)
{
    return double(stamp) / 1e9;
}

bool uidOfName(const FString& name, FUID& uid)
{
    // The decimal name is padded to 32 digits, the length of a 16-byte id in hexadecimal: "1234"
    // becomes 28 zeros followed by 1234. The digits are reinterpreted, not converted, so the id
    // shows the same digits as the name.
    FTypes::String digits;
    digits.printf("%032d", int32_t(atoi(name.text())));
    uid.fromString(digits.text());
    return true;
}

// The system a start-up without one installed uses: the ALSA sequencer where
// it opens beside JACK MIDI where it is built, else an empty virtual system.
// It stays until the process ends, since devices may let go of their clients
// late in the exit.
platform::midi::MidiSystem* gStartupMidiSystem = nullptr;

void ensureMidiSystem()
{
    // A system that is already installed is kept.
    if (platform::midi::currentMidiSystem())
        return;
    auto group = std::make_unique<platform::midi::MidiSystemGroup>();
    group->add(platform::midi::openAlsaSequencer(platform::sys::currentClock()));
    group->add(platform::midi::openJackMidi());
    if (group->count() > 0)
        gStartupMidiSystem = group.release();
    else
        gStartupMidiSystem = new platform::midi::VirtualMidiSystem;
    platform::midi::setCurrentMidiSystem(gStartupMidiSystem);
}

bool startOSXMidi()
{
    // This must come before the device, which looks up the current system when its ports are
    // activated.
    ensureMidiSystem();
    auto* device = new POSXMidi;
    if (gStudio && device->isAvailable() && gStudio->addDevice(device, 0x82))
        return true;
    // The studio did not take the device, so the reference from new is dropped here. The start-up
    // still reports success, and the player goes on without this device.
    device->decRef();
    return true;
}

bool stopOSXMidi()
{
    return true;
}

FInitializer osxMidiStartup(startOSXMidi, "POSXMidi");
FTerminator osxMidiShutdown(stopOSXMidi, "POSXMidi");

} // namespace

POSXMidiInSocket::POSXMidiInSocket(FNode* owner, const char* name, EndpointRef endpoint, const char* displayName)
    : PMidiInSocket(owner, name)
    , endpoint(endpoint)
    , displayName(displayName)
{
}

// A copy refers to the same endpoint but starts with a fresh parser; a half-received message is
// not carried over by this constructor.
POSXMidiInSocket::POSXMidiInSocket(const POSXMidiInSocket& other)
    : PMidiInSocket(other)
    , MessageSink()
    , endpoint(other.endpoint)
    , displayName(other.displayName)
{
}

POSXMidiInSocket::~POSXMidiInSocket()
{
    close();
}

bool POSXMidiInSocket::getUID(FUID& uid) const
{
    return uidOfName(getName(), uid);
}

bool POSXMidiInSocket::open()
{
    // Opening twice must not connect the source twice, since close() disconnects it just once.
    if (openState)
        return true;
    auto* device = cmCast<POSXMidi>(getOwner());
    if (!device || !device->getInputPort())
        return false;
    // The socket itself is passed as the refCon that comes back in receivePackets(). A result of 0
    // means connected; after a failure openState stays false, so a later open() tries again.
    openState = device->getInputPort()->connectSource(endpoint, this) == 0;
    return openState;
}

bool POSXMidiInSocket::close()
{
    if (openState) {
        openState = false;
        auto* device = cmCast<POSXMidi>(getOwner());
        // When this returns, no delivery to the socket runs.
        if (device && device->getInputPort())
            device->getInputPort()->disconnectSource(endpoint);
        // Touched only after the disconnect, because the receive thread uses the parser and the
        // pending message until then. The reset keeps a message cut off by the close from running
        // into the first bytes after the next open().
        parser.reset();
        dropPendingSysex();
    }
    return true;
}

void POSXMidiInSocket::parsePackets(const PacketList& list)
{
    parser.parse(list, *this);
}

void POSXMidiInSocket::deliver(PMidiEvent* event)
{
    // The event is marked as parsed, sent to the connections, and then loses the reference it was
    // created with, so callers must not use it afterwards.
    event->setFlags(event->getFlags() | PMidiEvent::kParsedFlag);
    sendEvent(event);
    event->decRef();
}

void POSXMidiInSocket::shortMessage(int64_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    auto* event = new PMidiEvent(status, data1, data2);
    event->setTime(secondsOf(time));
    deliver(event);
}

void POSXMidiInSocket::sysexStart(int64_t time)
{
    // A start without a preceding end discards the unfinished message, so two messages are never
    // joined.
    dropPendingSysex();
    pendingSysex = new PSysexEvent;
    pendingSysex->setTime(secondsOf(time));
}

void POSXMidiInSocket::sysexByte(uint8_t byte)
{
    // Bytes that arrive with no message begun are ignored.
    if (pendingSysex)
        pendingSysex->appendByte(byte);
}

void POSXMidiInSocket::sysexEnd()
{
    // The member is cleared before delivery, which gives up the event's reference; otherwise the
    // next sysexStart() would drop the same event again.
    PSysexEvent* done = pendingSysex;
    pendingSysex = nullptr;
    if (done)
        deliver(done);
}

POSXMidiOutSocket::POSXMidiOutSocket(FNode* owner, const char* name, EndpointRef endpoint, const char* displayName)
    : PMidiOutSocket(owner, name)
    , endpoint(endpoint)
    , displayName(displayName)
{
}

POSXMidiOutSocket::POSXMidiOutSocket(const POSXMidiOutSocket& other)
    : PMidiOutSocket(other)
    , endpoint(other.endpoint)
    , sysexSent(other.sysexSent)
    , displayName(other.displayName)
{
}

bool POSXMidiOutSocket::getUID(FUID& uid) const
{
    return uidOfName(getName(), uid);
}

bool POSXMidiOutSocket::open()
{
    // Nothing is connected here: transmit() names the endpoint with each send, so opening is just
    // a flag.
    openState = true;
    return true;
}

bool POSXMidiOutSocket::close()
{
    openState = false;
    return true;
}

// Puts the next part of a system-exclusive event into the list and moves sysexSent on. A 500-byte
// event gives slices of 230, 230 and 40 bytes; the fourth call finds nothing left, sets sysexSent
// back to 0 for the next event and returns false. The caller must therefore repeat until false, or
// the next event would start in its middle. An event of another class counts as empty.
bool POSXMidiOutSocket::fillSysexSlice(PMidiEvent* event, PacketList& list, int64_t time)
{
    auto* sysex = cmCast<PSysexEvent>(event);
    int32_t size = sysex ? sysex->getSize() : 0;
    int32_t remaining = size - int32_t(sysexSent);
    if (remaining < 1) {
        sysexSent = 0;
        return false;
    }
    uint32_t n = uint32_t(remaining) < platform::midi::kSysexSliceBytes ? uint32_t(remaining)
                                                                       : platform::midi::kSysexSliceBytes;
    list.clear();
    list.add(time, sysex->getData() + sysexSent, n);
    sysexSent += n;
    return true;
}

void POSXMidiOutSocket::transmit(PMidiEvent* event)
{
    auto* device = cmCast<POSXMidi>(getOwner());
    platform::midi::OutputPort* port = device ? device->getOutputPort() : nullptr;
    if (!event || !port)
        return;
    int64_t time = stampOf(event->getTime());
    PacketList list;
    if (event->getStatus() == 0xF0) {
        // Each slice is sent before the next call clears the list and fills it again.
        while (fillSysexSlice(event, list, time))
            port->send(endpoint, list);
        return;
    }
    uint8_t bytes[3];
    // From 0xF0 up the low four bits belong to the message type and hold no channel, so
    // getStatus() is used as it is; below that the raw status is taken.
    uint8_t status = event->getStatus() >= 0xF0 ? uint8_t(event->getStatus()) : event->getRawStatus();
    uint32_t n = platform::midi::shortMessageBytes(status, uint8_t(event->getData1()), uint8_t(event->getData2()),
                                                   bytes);
    // No bytes means the status has no short form to send.
    if (n == 0)
        return;
    list.add(time, bytes, n);
    port->send(endpoint, list);
}

POSXMidi::POSXMidi()
    : PMidiInterface(kName)
{
    setClassName("POSXMidi");
    if (!instance)
        instance = this;
}

POSXMidi::POSXMidi(const POSXMidi& other)
    : PMidiInterface(other)
    , PacketReceiver()
    , SetupListener()
    , available(other.available)
{
}

POSXMidi::~POSXMidi()
{
    // The ports and the client go first, then messages still queued for this device are cancelled,
    // so none is handled after it is gone.
    deactivatePorts();
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (instance == this)
        instance = nullptr;
}

bool POSXMidi::activatePorts()
{
    // A second call must not replace the client and ports that open sockets are using.
    if (opened)
        return true;
    platform::midi::MidiSystem* system = platform::midi::currentMidiSystem();
    const char* appName = gController ? gController->getApplicationName() : nullptr;
    client = system ? system->createClient(appName && *appName ? appName : kFallbackClientName, this) : nullptr;
    if (!client) {
        UAlert::show(translateLiteral("Could not connect to CoreMIDI. You should restart your System."));
        return false;
    }
    inputPort = client->createInputPort("Input", this);
    outputPort = client->createOutputPort("Output");
    // The sockets are made before the base class activates the ports, so that they are there to be
    // activated. Sockets left from an earlier activation are found again by createSocket() and not
    // doubled.
    for (const EndpointEntry& e : system->getSources())
        createSocket(e, true);
    for (const EndpointEntry& e : system->getDestinations())
        createSocket(e, false);
    PMidiInterface::activatePorts();
    opened = true;
    return true;
}

bool POSXMidi::deactivatePorts()
{
    // The base class goes first, while the input port still exists: a socket's close() needs it to
    // disconnect its source. The ports are then released before the client that made them.
    if (opened)
        PMidiInterface::deactivatePorts();
    opened = false;
    inputPort.reset();
    outputPort.reset();
    client.reset();
    return true;
}

int32_t POSXMidi::receiveMessage(FMessage* message)
{
    // A change message that was still queued when the device closed is taken but has no effect.
    if (message && message->isName(kSetupChangedMessage)) {
        if (opened)
            syncEndpoints();
        return 1;
    }
    return PMidiInterface::receiveMessage(message);
}

void POSXMidi::receivePackets(const PacketList& list, void* refCon)
{
    // The refCon is the pointer given to connectSource() in open(), and must have been exactly a
    // POSXMidiInSocket pointer for this cast to hold.
    if (auto* socket = static_cast<POSXMidiInSocket*>(refCon))
        socket->parsePackets(list);
}

void POSXMidi::setupChanged()
{
    // Any thread: the sockets change on the main thread.
    if (gMessenger)
        gMessenger->post(static_cast<CmObject*>(this), new FMessage(kSetupChangedMessage), true);
}

// Both the endpoint and the unique id must match, so an endpoint value that comes back with
// another id counts as a new port. The display name plays no part, which lets a renamed endpoint
// keep its socket.
PPort* POSXMidi::findSocket(EndpointRef endpoint, int32_t uniqueID, bool source) const
{
    FTypes::String name;
    name.printf("%d", uniqueID);
    // The directions cross over: a destination of the system is an input of this device, a source
    // is an output.
    if (!source) {
        for (int32_t i = 0; i < countInputs(); ++i)
            if (auto* s = cmCast<POSXMidiOutSocket>(getInput(i));
                s && s->getEndpoint() == endpoint && s->getName().compare(name, 0) == 0)
                return s;
    } else {
        for (int32_t i = 0; i < countOutputs(); ++i)
            if (auto* s = cmCast<POSXMidiInSocket>(getOutput(i));
                s && s->getEndpoint() == endpoint && s->getName().compare(name, 0) == 0)
                return s;
    }
    return nullptr;
}

PPort* POSXMidi::createSocket(const EndpointEntry& entry, bool source)
{
    // Null here means the endpoint already has its socket, not that creation failed.
    if (findSocket(entry.endpoint, entry.uniqueID, source))
        return nullptr;
    FTypes::String name;
    name.printf("%d", entry.uniqueID);
    bool listed = entry.displayName != kTimeBaseName;
    if (source) {
        auto* socket = new POSXMidiInSocket(this, name, entry.endpoint, entry.displayName.c_str());
        addOutput(socket, listed);
        return socket;
    }
    auto* socket = new POSXMidiOutSocket(this, name, entry.endpoint, entry.displayName.c_str());
    addInput(socket, listed);
    return socket;
}

void POSXMidi::syncEndpoints()
{
    platform::midi::MidiSystem* system = platform::midi::currentMidiSystem();
    if (!system)
        return;
    std::vector<PPort*> keptSources, keptDestinations;
    auto sync = [&](const EndpointEntry& e, bool source, std::vector<PPort*>& kept) {
        // A known endpoint keeps its socket and thus its connections, and just takes over the
        // current display name. A new one gets a socket, opened at once because the activation
        // that opens the others is already past.
        PPort* socket = findSocket(e.endpoint, e.uniqueID, source);
        if (socket) {
            if (source)
                static_cast<POSXMidiInSocket*>(socket)->setDisplayName(e.displayName.c_str());
            else
                static_cast<POSXMidiOutSocket*>(socket)->setDisplayName(e.displayName.c_str());
            if (gPortRegistry)
                gPortRegistry->notify(socket, PPortRegistry::kPortNameChanged);
        } else if ((socket = createSocket(e, source)) && opened) {
            if (source)
                static_cast<POSXMidiInSocket*>(socket)->open();
            else
                static_cast<POSXMidiOutSocket*>(socket)->open();
        }
        // Old and new sockets are both noted, so the removal below spares them.
        if (socket)
            kept.push_back(socket);
    };
    for (const EndpointEntry& e : system->getSources())
        sync(e, true, keptSources);
    for (const EndpointEntry& e : system->getDestinations())
        sync(e, false, keptDestinations);
    auto isKept = [](const std::vector<PPort*>& kept, PPort* p) {
        for (PPort* k : kept)
            if (k == p)
                return true;
        return false;
    };
    // Counting down keeps the remaining indices valid while entries are removed. Ports of other
    // classes are left alone, and a socket's connections are cut before it leaves the device.
    for (int32_t i = countInputs() - 1; i >= 0; --i)
        if (auto* s = cmCast<POSXMidiOutSocket>(getInput(i)); s && !isKept(keptDestinations, s)) {
            s->disconnectAll();
            removeInput(s);
        }
    for (int32_t i = countOutputs() - 1; i >= 0; --i)
        if (auto* s = cmCast<POSXMidiInSocket>(getOutput(i)); s && !isKept(keptSources, s)) {
            s->disconnectAll();
            removeOutput(s);
        }
}
