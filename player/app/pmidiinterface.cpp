/*
 * Links the player's event graph to MIDI ports and shows each port with its 16 channels as nodes
 * of the device. Socket names follow the outside world: an in socket is a PMidiOutput because it
 * feeds events into the graph, an out socket a PMidiInput because it takes them from it. Either
 * kind opens once it is both active and connected, whichever comes first. Incoming
 * system-exclusive bytes are gathered into one event and sent on when complete. Outgoing events
 * enter through receiveEvent(), which transmits those with a negative time at once and queues the
 * others until processQueue() finds them due.
 */
#include "player/app/pmidiinterface.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "player/app/pmidievent.h"
#include "player/devices/pportregistry.h"

#include <cmath>
#include <vector>

CM_IMPLEMENT_CLASS(PMidiInterface, PDevice)
CM_IMPLEMENT_CLASS(PMidiInSocket, PMidiOutput)
CM_IMPLEMENT_CLASS(PMidiOutSocket, PMidiInput)
CM_IMPLEMENT_CLASS_ABSTRACT(PMidiParameterNode, PDeviceNode)
CM_IMPLEMENT_CLASS(PMidiPortNode, PMidiParameterNode)
CM_IMPLEMENT_CLASS(PMidiChannelNode, PMidiParameterNode)

namespace {

constexpr int32_t kMidiChannels = 16;
// Later than any note-off still pending when a flush sends it.
constexpr double kFlushDelay = 0.1;

// Built by the first channelName() call and shared by all channel nodes; null means not built.
FTypes::String* gChannelNames = nullptr;

bool startMidiInterface()
{
    return true;
}

bool freeMidiChannelNames()
{
    PMidiChannelNode::freeChannelNames();
    return true;
}

FInitializer midiInterfaceStartup(startMidiInterface, "PMidiInterface");
FTerminator midiInterfaceShutdown(startMidiInterface, "PMidiInterface");
FTerminator midiChannelNamesShutdown(freeMidiChannelNames, "PMidiChannelNode");

// Compares what identifies a port, not its address, so two objects for the same port match. The
// direction is part of it because an input and an output of one owner may share a name.
bool samePort(const PPort* a, const PPort* b)
{
    return a && b && a->getName().compare(b->getName(), 0) == 0 && a->getOwner() == b->getOwner()
           && a->isOutput() == b->isOutput();
}

} // namespace

PMidiParameterNode::PMidiParameterNode(const char* name)
    : PDeviceNode(name, name)
{
}

PDevice* PMidiParameterNode::getDevice()
{
    // A channel node asks its port node, which asks the device above it. A node outside a tree has
    // no parent and yields null.
    auto* parent = cmCast<PDeviceNode>(getParent());
    return parent ? parent->getDevice() : nullptr;
}

PMidiPortNode::PMidiPortNode(PPort* port)
    : PMidiParameterNode(port ? port->getName().text() : nullptr)
    , port(port)
{
    // Channels count from 0 here and in the events; only the displayed names start at 1.
    for (int32_t c = 0; c < kMidiChannels; ++c)
        addChild(new PMidiChannelNode(c));
}

bool PMidiPortNode::isInputPort() const
{
    return port && !port->isOutput();
}

void PMidiPortNode::onChanged(int32_t message)
{
    // The channel nodes have no port of their own and take their direction from this node, so they
    // are told as well, with kChanged whatever the message was.
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* channel = cmCast<PMidiChannelNode>(getChild(i)))
            channel->changed(kChanged);
    PMidiParameterNode::onChanged(message);
}

PMidiChannelNode::PMidiChannelNode(int32_t channel)
    : PMidiParameterNode(channelName(channel))
    , channel(channel)
{
}

bool PMidiChannelNode::isInputPort() const
{
    auto* parent = cmCast<PMidiPortNode>(getParent());
    return parent && parent->isInputPort();
}

const char* PMidiChannelNode::channelName(int32_t channel)
{
    if (channel < 0 || channel >= kMidiChannels)
        return nullptr;
    // The prefix is translated once, when the table is built. Channel 0 becomes the prefix
    // followed by 1, and channel 15 the prefix followed by 16.
    if (!gChannelNames) {
        gChannelNames = new FTypes::String[kMidiChannels];
        const char* prefix = translateLiteral("Channel ");
        for (int32_t c = 0; c < kMidiChannels; ++c)
            gChannelNames[c].printf("%s%d", prefix, c + 1);
    }
    // The text belongs to the table and is valid until freeChannelNames().
    return gChannelNames[channel].text();
}

void PMidiChannelNode::freeChannelNames()
{
    delete[] gChannelNames;
    // With the pointer cleared, a later channelName() builds the table again instead of reading
    // freed strings.
    gChannelNames = nullptr;
}

PMidiInSocket::PMidiInSocket()
{
    setFlag(kSocket, true);
}

PMidiInSocket::PMidiInSocket(FNode* owner, const char* name)
    : PMidiOutput(owner, name, "system")
{
    setFlag(kSocket, true);
}

// A partly received system-exclusive message is not carried over to the copy.
PMidiInSocket::PMidiInSocket(const PMidiInSocket& other)
    : PMidiOutput(other)
    , openState(other.openState)
    , active(other.active)
{
}

PMidiInSocket::~PMidiInSocket()
{
    dropPendingSysex();
}

void PMidiInSocket::dropPendingSysex()
{
    if (pendingSysex)
        pendingSysex->decRef();
    pendingSysex = nullptr;
}

bool PMidiInSocket::activate()
{
    if (active)
        return true;
    // Without a connection the socket becomes active but stays closed; addConnection() opens it
    // later.
    if (getConnectionCount() > 0)
        open();
    active = true;
    return true;
}

bool PMidiInSocket::deactivate()
{
    if (active) {
        if (openState)
            close();
        active = false;
    }
    return true;
}

bool PMidiInSocket::addConnection(PPort* peer)
{
    bool done = PMidiOutput::addConnection(peer);
    if (getConnectionCount() > 0 && !openState && active)
        open();
    return done;
}

bool PMidiInSocket::removeConnection(PPort* peer)
{
    PMidiOutput::removeConnection(peer);
    // Closes when the last connection goes, while the socket stays active, so a new connection
    // opens it again.
    if (getConnectionCount() == 0 && openState)
        close();
    return true;
}

bool PMidiInSocket::open()
{
    openState = true;
    return true;
}

bool PMidiInSocket::close()
{
    if (openState) {
        // The rest of a half-received message will not arrive through a closed socket, so its
        // start is discarded.
        dropPendingSysex();
        openState = false;
    }
    return true;
}

// Keeps its state between calls, so a message may arrive in pieces: F0 7E in one call and 01 F7 in
// the next give a single event of four bytes, stamped with the time of the call that brought F0.
void PMidiInSocket::collectSysex(double time, const uint8_t* bytes, int32_t count)
{
    for (int32_t i = 0; bytes && i < count; ++i) {
        uint8_t b = bytes[i];
        if (b == 0xF0) {
            // A new F0 before the F7 means the earlier message was cut off; it is dropped without
            // being sent.
            dropPendingSysex();
            pendingSysex = new PSysexEvent;
            pendingSysex->setTime(time);
            pendingSysex->appendByte(0xF0);
        } else if (b < 0x80) {
            // Data bytes outside a message belong to something else and are ignored. Status bytes
            // other than F0 and F7 match no branch, so a clock byte F8 in the middle neither
            // enters the message nor ends it.
            if (pendingSysex)
                pendingSysex->appendByte(b);
        } else if (b == 0xF7 && pendingSysex) {
            pendingSysex->appendByte(0xF7);
            PSysexEvent* done = pendingSysex;
            // Cleared before sending, so that a close() during the send cannot release the same
            // event a second time.
            pendingSysex = nullptr;
            sendEvent(done);
            done->decRef();
        }
    }
}

PMidiOutSocket::PMidiOutSocket()
{
    setFlag(kSocket, true);
}

PMidiOutSocket::PMidiOutSocket(FNode* owner, const char* name)
    : PMidiInput(owner, name, "system", nullptr, 0)
{
    setFlag(kSocket, true);
}

PMidiOutSocket::PMidiOutSocket(const PMidiOutSocket& other)
    : PMidiInput(other)
    , openState(other.openState)
    , active(other.active)
    , lastSent(other.lastSent)
{
}

PMidiOutSocket::~PMidiOutSocket()
{
    FGuard hold(lock);
    pending.removeAll();
}

bool PMidiOutSocket::activate()
{
    if (active)
        return true;
    if (getConnectionCount() > 0)
        open();
    // Flushed note-offs are timed from lastSent, so a new activation must not go on from the times
    // of the previous one.
    lastSent = 0.0;
    active = true;
    return true;
}

bool PMidiOutSocket::deactivate()
{
    if (active) {
        if (openState)
            close();
        active = false;
    }
    return true;
}

bool PMidiOutSocket::addConnection(PPort* peer)
{
    bool done = PMidiInput::addConnection(peer);
    if (getConnectionCount() > 0 && !openState && active)
        open();
    return done;
}

bool PMidiOutSocket::removeConnection(PPort* peer)
{
    bool done = PMidiInput::removeConnection(peer);
    if (getConnectionCount() == 0 && openState)
        close();
    return done;
}

bool PMidiOutSocket::open()
{
    openState = true;
    return true;
}

bool PMidiOutSocket::close()
{
    // The queue is left alone; cancelEvents() and allNotesOff() are the calls that empty it early.
    openState = false;
    return true;
}

int32_t PMidiOutSocket::countPending() const
{
    FGuard hold(lock);
    return pending.getCount();
}

bool PMidiOutSocket::receiveEvent(PEvent* e)
{
    auto* event = e && (e->getFlags() & PMidiEvent::kMidiEventFlag) ? cmCast<PMidiEvent>(e) : nullptr;
    if (!event)
        return false;
    event->clearMark();
    // An immediate controller 123, All Notes Off, also clears the queue. This runs before the lock
    // is taken below, as allNotesOff() takes it itself, and the controller message is still
    // transmitted afterwards.
    if (event->getTime() < 0 && event->getStatus() == 0xB0 && event->getData1() == 123)
        allNotesOff();
    FGuard hold(lock);
    event->incRef();
    schedule(event);
    // Only a note-on with a length gets the generated note-off.
    if (event->getStatus() == 0x90 && event->getLength() > 0
        && !(event->getFlags() & PMidiEvent::kNoGeneratedOffFlag)) {
        // The clone brings the channel and key along, and setStatus() keeps the channel. It goes
        // straight into the queue, so its inherited length does not produce another note-off.
        PMidiEvent* off = event->clone();
        off->setStatus(0x80);
        off->setData2(event->getOffVelocity());
        off->setTime(event->getTime() >= 0 ? event->getEndTime() : event->getLength());
        pending.insertInTimeOrder(off);
        off->decRef();
    }
    event->decRef();
    return true;
}

// Expects the caller to hold the lock, as receiveEvent() does.
void PMidiOutSocket::schedule(PMidiEvent* event)
{
    double t = event->getTime();
    if (t >= 0 || std::isnan(t)) {
        // A clone is queued, so later changes to the sender's event do not alter what is waiting,
        // and one event object can be linked into the queues of several sockets.
        PMidiEvent* copy = event->clone();
        pending.insertInTimeOrder(copy);
        copy->decRef();
        return;
    }
    transmit(event);
    endTransmit();
}

double PMidiOutSocket::processQueue(double now)
{
    if (pending.getCount() == 0)
        return kNothingPending;
    FGuard hold(lock);
    while (PEvent* head = pending.getHead()) {
        double t = head->getTime();
        // The comparison is strict: with now = 5.0 an event at 4.9 goes out and one at 5.0 waits
        // for a later call. The queue is in time order, so the first event not yet due ends the
        // loop.
        if (!(now > t))
            break;
        lastSent = t;
        head->setTime(t);
        pending.removeFirst();
        if (auto* m = cmCast<PMidiEvent>(head))
            transmit(m);
        head->decRef();
    }
    endTransmit();
    // While events remain, the result is the time of the last one sent, not the time of the next
    // one due.
    return pending.getCount() > 0 ? lastSent : kNothingPending;
}

void PMidiOutSocket::sendNoteOff(PMidiEvent* event)
{
    // Moves the note-off just behind the last event sent: with lastSent = 12.0 it gets 12.1,
    // however far ahead it was queued.
    event->setTime(lastSent + kFlushDelay);
    transmit(event);
}

void PMidiOutSocket::cancelEvents(FUnknown* source)
{
    FGuard hold(lock);
    std::vector<PEvent*> considered;
    // Collected first and removed afterwards, because unlinking an event during the walk would
    // disturb the chain that getNext() follows. A null source selects the whole queue.
    for (PEvent* e = pending.getHead(); e; e = static_cast<PEvent*>(e->getNext()))
        if (!source || e->getSource() == source)
            considered.push_back(e);
    for (PEvent* e : considered) {
        // Keeps the event alive after the list lets go of it, as it may still have to be
        // transmitted.
        e->incRef();
        pending.removeLink(e);
        auto* m = cmCast<PMidiEvent>(e);
        // The note-on may already be out, and dropping its note-off would leave the note sounding.
        // Other events are discarded unsent.
        if (m && m->getStatus() == 0x80)
            sendNoteOff(m);
        e->decRef();
    }
    endTransmit();
}

void PMidiOutSocket::allNotesOff()
{
    // Separates notes that are sounding from notes still waiting. A queued note-on has not been
    // sent, so it is dropped together with its note-off; a note-off left without a queued note-on
    // belongs to a sounding note and goes out now. For the queue off, on, off of one key, only the
    // first off is transmitted.
    FGuard hold(lock);
    std::vector<PMidiEvent*> events;
    for (PEvent* e = pending.getHead(); e; e = static_cast<PEvent*>(e->getNext()))
        events.push_back(static_cast<PMidiEvent*>(e));
    for (size_t i = 0; i < events.size(); ++i) {
        PMidiEvent* e = events[i];
        if (e->getStatus() == 0x90) {
            for (size_t k = i + 1; k < events.size(); ++k) {
                PMidiEvent* off = events[k];
                if (off->getStatus() == 0x80 && off->getChannel() == e->getChannel()
                    && off->getData1() == e->getData1()) {
                    // Any status other than 0x80 would do to keep the outer loop from sending it.
                    // The mark is set in time because the partner lies further on in the list, and
                    // removeAll() then drops it.
                    off->setStatus(0xFE);
                    break;
                }
            }
        } else if (e->getStatus() == 0x80) {
            e->incRef();
            pending.removeLink(e);
            sendNoteOff(e);
            e->decRef();
        }
    }
    pending.removeAll();
    endTransmit();
}

PMidiInterface::PMidiInterface(const char* name)
    : PDevice(name)
{
    setClassName("PMidiInterface");
}

PMidiInterface::PMidiInterface(const PMidiInterface& other)
    : PDevice(other)
    , useSystemTimestamp(other.useSystemTimestamp)
{
}

UValue* PMidiInterface::findValue(const char* name)
{
    if (name && FTypes::String(name).compare("useSystemTimestamp", 0) == 0)
        return &useSystemTimestamp;
    return PDevice::findValue(name);
}

bool PMidiInterface::addPortNode(PPort* port)
{
    return addChild(new PMidiPortNode(port));
}

bool PMidiInterface::removePortNode(PPort* port)
{
    // Channel -1 asks for the port's own node rather than one of its channels.
    PMidiParameterNode* node = findPortNode(port, -1);
    if (!node || !removeChild(node))
        return false;
    node->decRef();
    return true;
}

bool PMidiInterface::addInput(PPort* port, bool registerPort)
{
    // The node is added only once the base class has accepted the port.
    return PDevice::addInput(port, registerPort) && addPortNode(port);
}

bool PMidiInterface::addOutput(PPort* port, bool registerPort)
{
    return PDevice::addOutput(port, registerPort) && addPortNode(port);
}

bool PMidiInterface::removeInput(PPort* port)
{
    // The node goes first, because it is found through the port's name and owner, which must still
    // be intact. If no node matches, the port is not removed either.
    return removePortNode(port) && PDevice::removeInput(port);
}

bool PMidiInterface::removeOutput(PPort* port)
{
    return removePortNode(port) && PDevice::removeOutput(port);
}

PMidiParameterNode* PMidiInterface::findPortNode(const PPort* port, int32_t channel) const
{
    if (!port)
        return nullptr;
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* node = cmCast<PMidiPortNode>(getChild(i));
        if (!node || !samePort(node->getPort(), port))
            continue;
        // The unsigned cast folds both range checks into one: -1 becomes 4294967295 and, like 16,
        // selects the port node.
        if (uint32_t(channel) > 15)
            return node;
        if (PMidiChannelNode* c = getChannelNode(node, channel))
            return c;
    }
    return nullptr;
}

PMidiChannelNode* PMidiInterface::getChannelNode(const PMidiPortNode* node, int32_t channel) const
{
    for (int32_t i = 0; node && i < node->countChildren(); ++i)
        if (auto* c = cmCast<PMidiChannelNode>(node->getChild(i)); c && c->getMidiChannel() == channel)
            return c;
    return nullptr;
}

bool PMidiInterface::activatePorts()
{
    PDevice::activatePorts();
    // Runs after the base class, so an older name or visibility found here replaces what that call
    // set.
    applyOlderPortSettings();
    return true;
}

bool PMidiInterface::deactivatePorts()
{
    return PDevice::deactivatePorts();
}

void PMidiInterface::applyOlderPortSettings()
{
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(getName(), 0, false) : nullptr;
    if (!group)
        return;
    auto apply = [group](PPort* port, const char* nameKey, const char* flagsKey) {
        // A port named Synth has its name under "In Synth" and its flags under "In Flags Synth";
        // outputs use the "Out" forms.
        FTypes::String key, flagsName;
        key.printf("%s%s", nameKey, port->getName().text());
        flagsName.printf("%s%s", flagsKey, port->getName().text());
        if (group->findValue(key))
            port->setUserName(group->getString(key));
        int32_t flags = 0;
        // Bit 0 means hidden, so 1 hides the port while 0 or 2 shows it. Without an entry the
        // visibility stays as it is.
        if (group->getInt(flagsName, flags))
            port->setVisible(!(flags & 1));
        // Removing the entries makes this a one-time transfer; otherwise each activation would
        // undo later changes by the user.
        group->remove(key);
        group->remove(flagsName);
    };
    for (int32_t i = 0; i < countInputs(); ++i)
        apply(getInput(i), "In ", "In Flags ");
    for (int32_t i = 0; i < countOutputs(); ++i)
        apply(getOutput(i), "Out ", "Out Flags ");
}

int32_t PMidiInterface::receiveMessage(FMessage* message)
{
    if (message && (message->isName("ConnectMidiThru") || message->isName("DisconnectMidiThru"))) {
        // "Input" is the receiving end seen from the graph, hence the out socket, and "Output" the
        // in socket. A missing or wrongly typed object gives 0, the same answer as a failed
        // connection.
        auto* destination = cmCast<PMidiOutSocket>(message->getObject("Input"));
        auto* source = cmCast<PMidiInSocket>(message->getObject("Output"));
        if (!destination || !source)
            return 0;
        auto from = int32_t(message->getInt("SourceChannel"));
        auto to = int32_t(message->getInt("DestinationChannel"));
        bool done = message->isName("ConnectMidiThru") ? source->connectThru(destination, from, to)
                                                       : source->disconnectThru(destination, from, to);
        return done ? 1 : 0;
    }
    return PDevice::receiveMessage(message);
}
