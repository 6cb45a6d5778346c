/*
 * Carries MIDI events from ports to receivers and merges many sources into one device.
 * PMidiInput::receiveEvent calls its receiver on the delivering thread, while PDecoupledMidiInput
 * queues a reference there and calls the receiver on a later idle pass. PMergedMidiInput is the
 * receiver of its own input port and passes each event on to its output port. Its connections are
 * the ports its registry query finds, less the excluded port IDs: activatePorts loads those IDs
 * before it connects, and followRegistry compares again when the registry reports a change.
 */
#include "player/app/pmidiport.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/xml/fattributes.h"
#include "player/app/pmidievent.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pstudio.h"

#include <vector>

CM_IMPLEMENT_CLASS(PMidiOutput, PMultiOutput)
CM_IMPLEMENT_CLASS(PMidiInput, PMultiInput)
CM_IMPLEMENT_CLASS(PMergedMidiInput, PDevice)

namespace {

// The controller resets of "Reset MIDI", per channel in this order.
struct MidiResetRow
{
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// resetMidi picks the rows of a reduced reset by data1 alone (121 and 123), so a new row with one
// of these values joins the reduced set whatever its status.
const MidiResetRow kMidiResetRows[] = {
    { 0xB0, 1, 0 },    // modulation
    { 0xB0, 2, 0 },    // breath
    { 0xB0, 64, 0 },   // sustain pedal
    { 0xB0, 121, 0 },  // reset all controllers
    { 0xB0, 123, 0 },  // all notes off
    { 0xD0, 0, 127 },  // channel pressure
    { 0xE0, 0, 64 },   // pitch bend centre
};

const char* const kPortIDsKey = "PortIDs";

// The device is added to the studio in every run; node flags 0x82 keep it
// out of the stored device list.
bool startMergedMidiInput()
{
    if (!gStudio)
        return true;
    auto* device = new PMergedMidiInput;
    // When the studio refuses the device, the reference from new is still held here and has to be
    // released.
    if (!gStudio->addDevice(device, 0x82))
        device->decRef();
    return true;
}

FInitializer mergedMidiInputStartup(startMergedMidiInput, "PMergedMidiInput");

} // namespace

PMidiOutput::PMidiOutput()
{
    assignRuntimeID();
}

PMidiOutput::PMidiOutput(FNode* owner, const char* name, const char* subtype)
    : PMultiOutput(owner, name)
    , subtype(subtype)
{
    assignRuntimeID();
}

// Assigns an ID as the other constructors do, so that a clone does not depend on the original's.
PMidiOutput::PMidiOutput(const PMidiOutput& other)
    : PMultiOutput(other)
    , subtype(other.subtype)
{
    assignRuntimeID();
}

int32_t PMidiOutput::receiveMessage(FMessage* message)
{
    return getOwner() && message ? getOwner()->receiveMessage(message) : 0;
}

PMidiInput::PMidiInput()
{
    assignRuntimeID();
}

PMidiInput::PMidiInput(FNode* owner, const char* name, const char* subtype, IMidiEventReceiver* receiver,
                       int32_t tag)
    : PMultiInput(owner, name)
    , receiver(receiver)
    , tag(tag)
    , subtype(subtype)
{
    assignRuntimeID();
}

PMidiInput::PMidiInput(const PMidiInput& other)
    : PMultiInput(other)
    , receiver(other.receiver)
    , tag(other.tag)
    , subtype(other.subtype)
{
    assignRuntimeID();
}

// Only "Reset MIDI" is answered here; any other message goes to the owner, and without an owner
// the answer is 0.
int32_t PMidiInput::receiveMessage(FMessage* message)
{
    if (message && message->isName("Reset MIDI")) {
        resetMidi(int32_t(message->getInt("Channel")), message->getInt("Reduced") != 0);
        return 1;
    }
    return getOwner() && message ? getOwner()->receiveMessage(message) : 0;
}

void PMidiInput::resetMidi(int32_t channel, bool reduced)
{
    // The message counts channels from 1, events from 0. Channel 3 gives first = last = 2; channel
    // 0 gives 0 to 15, which is 16 x 7 = 112 events, or 32 when reduced.
    int32_t first = channel == 0 ? 0 : channel - 1;
    int32_t last = channel == 0 ? 15 : channel - 1;
    for (int32_t c = first; c <= last; ++c) {
        for (const MidiResetRow& row : kMidiResetRows) {
            if (reduced && row.data1 != 121 && row.data1 != 123)
                continue;
            auto* event = new PMidiEvent;
            event->setTime(-1.0);
            event->setFlags(event->getFlags() | PMidiEvent::kResetFlag);
            event->setChannel(c);
            event->setStatus(row.status);
            event->setData1(row.data1);
            event->setData2(row.data2);
            event->setFlags(event->getFlags() | PMidiEvent::kResetDoneFlag);
            // The call is virtual: in PDecoupledMidiInput it queues the event with a reference of
            // its own, so the decRef below does not end an event that still waits.
            receiveEvent(event);
            event->decRef();
        }
    }
}

bool PMidiInput::receiveEvent(PEvent* event)
{
    if (receiver)
        if (auto* midi = cmCast<PMidiEvent>(event))
            receiver->onMidiEvent(tag, midi);
    return true;
}

PDecoupledMidiInput::PDecoupledMidiInput(FNode* owner, const char* name, IMidiEventReceiver* receiver, int32_t tag)
    : PMidiInput(owner, name, "proxy", receiver, tag)
{
    // idleHandler records that the registration took place, so the destructor removes only what
    // this object added.
    if (gController) {
        gController->addIdleHandler(this);
        idleHandler = true;
    }
}

PDecoupledMidiInput::PDecoupledMidiInput(const PDecoupledMidiInput& other)
    : PMidiInput(other)
{
}

PDecoupledMidiInput::~PDecoupledMidiInput()
{
    // Idle passes are ended before the queue is emptied. Events still waiting are released without
    // being delivered.
    if (idleHandler && gController)
        gController->removeIdleHandler(this);
    FGuard hold(lock);
    while (queue.getCount() > 0)
        queue.removeFirst()->decRef();
}

int32_t PDecoupledMidiInput::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        deliverQueued();
        return 1;
    }
    return PMidiInput::receiveMessage(message);
}

bool PDecoupledMidiInput::receiveEvent(PEvent* event)
{
    auto* midi = cmCast<PMidiEvent>(event);
    if (!receiver || !midi)
        return true;
    // This reference belongs to the queue. deliverQueued gives it back after the receiver's call,
    // the destructor for events never delivered.
    midi->incRef();
    FGuard hold(lock);
    queue.add(midi);
    return true;
}

int32_t PDecoupledMidiInput::countQueued() const
{
    FGuard hold(lock);
    return queue.getCount();
}

// Moves the whole queue into a local list under the lock and calls the receiver after releasing
// it, so a delivering thread never waits for the receiver. An event that arrives during the calls
// stays queued for the next pass.
void PDecoupledMidiInput::deliverQueued()
{
    if (countQueued() == 0)
        return;
    std::vector<PMidiEvent*> taken;
    taken.reserve(20);
    {
        FGuard hold(lock);
        while (queue.getCount() > 0)
            taken.push_back(queue.removeFirst());
    }
    for (PMidiEvent* e : taken) {
        // Tested for each event, since a call may have changed the receiver; without one the event
        // is only released.
        if (receiver)
            receiver->onMidiEvent(tag, e);
        e->decRef();
    }
}

PMergedMidiInput::PMergedMidiInput()
    : PDevice(kName, translateLiteral(kName))
    , query(PPortQuery::kOutputs, "midi")
{
    setClassName("PMergedMidiInput");
    // The list owns its strings: they are made with new on appending and have no other holder.
    excluded.ownership = CmContainer::kTakesOver;
    // The device's own ports have the subtype "merged", not "system", which keeps its output from
    // being found as one of its own sources.
    query.acceptSubtype("system");
    query.visibility = PPortQuery::kAnyVisibility;
    query.connection = PPortQuery::kAnyConnection;
    addOutput(new PMidiOutput(this, kName, "merged"), true);
    addInput(new PMidiInput(this, kName, "merged", this, 0), false);
}

PMergedMidiInput::PMergedMidiInput(const PMergedMidiInput& other)
    : PDevice(other)
    , IMidiEventReceiver()
    , excluded(other.excluded)
    , query(other.query)
{
    excluded.ownership = CmContainer::kTakesOver;
    // The cloned input still names the original as its receiver.
    if (PMidiInput* input = getInputPort())
        input->setReceiver(this);
}

PMergedMidiInput::~PMergedMidiInput()
{
    if (following && gPortRegistry)
        gPortRegistry->removeDependent(this);
}

PMidiInput* PMergedMidiInput::getInputPort() const
{
    return cmCast<PMidiInput>(getInput(0));
}

PMidiOutput* PMergedMidiInput::getOutputPort() const
{
    return cmCast<PMidiOutput>(getOutput(0));
}

// The exclusions are loaded first because the loop filters by them. Sources already connected are
// skipped and following guards the registration, so a second call adds neither a second connection
// nor a second registration.
bool PMergedMidiInput::activatePorts()
{
    loadExclusions();
    PMidiInput* input = getInputPort();
    if (input && gPortRegistry) {
        CmArray sources;
        gPortRegistry->findPorts(query, sources);
        for (int32_t i = 0; i < sources.getCount(); ++i) {
            auto* source = static_cast<PPort*>(sources.at(i));
            if (!isExcluded(source) && !input->isConnectedTo(source))
                input->connect(source);
        }
    }
    if (gPortRegistry && !following) {
        gPortRegistry->addDependent(this);
        following = true;
    }
    return true;
}

bool PMergedMidiInput::deactivatePorts()
{
    if (PMidiInput* input = getInputPort())
        input->disconnectAll();
    if (following && gPortRegistry)
        gPortRegistry->removeDependent(this);
    following = false;
    return true;
}

bool PMergedMidiInput::resetPorts()
{
    // Must come first: activatePorts reloads the exclusions from the settings and would otherwise
    // replace the current list with an older one.
    saveSettings();
    deactivatePorts();
    activatePorts();
    return true;
}

void PMergedMidiInput::update(CmObject* sender, int32_t message)
{
    if (sender && sender == gPortRegistry)
        followRegistry();
    else
        PDevice::update(sender, message);
}

// Brings the connections in line with the registry: ports the query no longer finds are
// disconnected, then new ones that are not excluded are connected.
void PMergedMidiInput::followRegistry()
{
    PMidiInput* input = getInputPort();
    if (!input || !gPortRegistry)
        return;
    CmArray now;
    gPortRegistry->findPorts(query, now);
    // Collected beforehand because disconnect changes the connection list that the index runs
    // over.
    std::vector<PPort*> connected;
    for (int32_t i = 0; i < input->getConnectionCount(); ++i)
        connected.push_back(input->getConnection(i));
    for (PPort* p : connected)
        if (now.getIndexOfPointer(p) < 0)
            input->disconnect(p);
    for (int32_t i = 0; i < now.getCount(); ++i) {
        auto* p = static_cast<PPort*>(now.at(i));
        if (!input->isConnectedTo(p) && !isExcluded(p))
            input->connect(p);
    }
}

void PMergedMidiInput::onMidiEvent(int32_t, PMidiEvent* event)
{
    if (PMidiOutput* output = getOutputPort())
        output->sendEvent(event);
}

// Compares port IDs, not pointers, so an exclusion also holds for a port object made later with
// the same ID. A port without an ID counts as not excluded.
bool PMergedMidiInput::isExcluded(const PPort* port) const
{
    FString id;
    if (!port || !port->getID(id))
        return false;
    for (int32_t i = 0; i < excluded.getCount(); ++i)
        if (auto* text = static_cast<CmString*>(excluded.at(i)); text && id.compare(text->text(), 0) == 0)
            return true;
    return false;
}

void PMergedMidiInput::setExcluded(PPort* port, bool exclude)
{
    if (!port || isExcluded(port) == exclude)
        return;
    FString id;
    port->getID(id);
    PMidiInput* input = getInputPort();
    if (exclude) {
        excluded.append(new CmString(id));
        if (input)
            input->disconnect(port);
    } else {
        for (int32_t i = 0; i < excluded.getCount(); ++i) {
            auto* text = static_cast<CmString*>(excluded.at(i));
            if (text && id.compare(text->text(), 0) == 0) {
                excluded.removeAt(i);
                break;
            }
        }
        // The exclusion may have been lifted for a port the query does not cover; such a port is
        // not connected.
        if (input && query.matches(port))
            input->connect(port);
    }
    saveSettings();
}

// Writes the complete list each time. An empty list is stored too, so that lifting the last
// exclusion lasts.
void PMergedMidiInput::saveSettings()
{
    if (!gDefaultPool)
        return;
    auto* list = new FAttributes;
    for (int32_t i = 0; i < excluded.getCount(); ++i)
        if (auto* text = static_cast<CmString*>(excluded.at(i)))
            list->appendString(kPortIDsKey, text->text(), true);
    gDefaultPool->setObject(getName(), kExcludedKey, list, 0);
}

// Replaces the list in memory; without a settings pool or a stored entry it stays empty and no
// source is excluded.
void PMergedMidiInput::loadExclusions()
{
    excluded.removeAll();
    if (!gDefaultPool)
        return;
    auto* list = cmCast<FAttributes>(gDefaultPool->getObject(getName(), kExcludedKey, "FAttributes", 0));
    if (!list)
        return;
    // The list keeps its reading position, so it is reset before the loop and again after it for
    // the next reader.
    list->resetList(kPortIDsKey);
    FTypes::String text;
    while (list->getNextString(kPortIDsKey, text))
        excluded.append(new CmString(text));
    list->resetList(kPortIDsKey);
}
