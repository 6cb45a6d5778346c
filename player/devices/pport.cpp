/*
 * Links the ports of nodes to one another and passes events, messages and cancellations across
 * those links. A connection is stored in both ports' lists: connect and disconnect change both
 * sides, while addConnection and removeConnection change just one. Calls to peers go through a
 * Reader on the connection list. Changes of user name or visibility made through the setters are
 * reported to the port registry when there is one. Saved settings cover user name and visibility;
 * the archive form keeps the port's name but restores no connections.
 */
#include "player/devices/pport.h"

#include "framework/base/cmarray.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstringresult.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"
#include "player/devices/fnode.h"
#include "player/devices/pdevice.h"
#include "player/devices/pevent.h"
#include "player/devices/pportid.h"
#include "player/devices/pportregistry.h"

#include <strings.h>

CM_IMPLEMENT_CLASS_ABSTRACT(PPort, CmObject)
CM_IMPLEMENT_CLASS(PInput, PPort)
CM_IMPLEMENT_CLASS(POutput, PPort)
CM_IMPLEMENT_CLASS(PMultiInput, PInput)
CM_IMPLEMENT_CLASS(PMultiOutput, POutput)

namespace {

// Runtime IDs are never reused within a run.
std::atomic<int32_t> gNextRuntimeID { 1 };

bool sameTextIgnoringCase(const char* a, const char* b)
{
    // A null on either side is no match, not even against another null.
    return a && b && strcasecmp(a, b) == 0;
}

void tellRegistry(PPort* port, int32_t code)
{
    if (gPortRegistry)
        gPortRegistry->notify(port, code);
}

} // namespace

PPort::PPort(FNode* ownerNode, const char* text)
    : owner(ownerNode)
    , name(text)
{
}

// The connections are not copied, so the copy starts unlinked. It does carry the same runtime ID,
// which assignRuntimeID leaves alone once it is set.
PPort::PPort(const PPort& other)
    : CmObject(other)
    , owner(other.owner)
    , flags(other.getFlags())
    , name(other.name)
    , userName(other.userName)
    , runtimeID(other.runtimeID)
{
}

PPort::~PPort() = default;

int32_t PPort::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IPort::iid) {
        // The reference is counted on the port, which contains the face.
        addRef();
        *obj = static_cast<IPort*>(&face);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void PPort::setFlag(uint32_t bit, bool on)
{
    // Each change touches one bit atomically, so threads setting different flags do not undo each
    // other. The relaxed order gives no guarantee about other data written around it.
    if (on)
        flags.fetch_or(bit, std::memory_order_relaxed);
    else
        flags.fetch_and(~bit, std::memory_order_relaxed);
}

bool PPort::isType(const char* type) const
{
    return sameTextIgnoringCase(type, getType());
}

bool PPort::isSubtype(const char* subtype) const
{
    return sameTextIgnoringCase(subtype, getSubtype());
}

bool PPort::getDeviceName(FTypes::String& text) const
{
    if (!owner || !owner->isKindOf("FNode")) {
        text = "";
        return false;
    }
    text = owner->getName();
    return !text.isEmpty();
}

bool PPort::getID(FTypes::String& id) const
{
    FString device;
    // The result is ignored on purpose of the flow: without a node the device text is empty, and
    // makePortID decides whether that yields an ID.
    getDeviceName(device);
    return makePortID(id, device, getName(), isOutput());
}

bool PPort::getID(IStringResult* result) const
{
    FString id;
    if (!result || !getID(id))
        return false;
    result->setText(id);
    return true;
}

void PPort::setUserName(const char* text)
{
    // Null counts as empty here, so clearing a name that is already empty sends no notice.
    if (userName.compare(text ? text : "", 0) == 0)
        return;
    userName = text;
    tellRegistry(this, PPortRegistry::kPortNameChanged);
}

void PPort::getDisplayName(FTypes::String& text) const
{
    if (!getUserName().isEmpty())
        text = getUserName();
    else
        text = getSystemName();
}

void PPort::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    // The flag stores the opposite of the argument, so a port with no flags set is visible.
    setFlag(kHidden, !visible);
    tellRegistry(this, PPortRegistry::kPortVisibilityChanged);
}

void PPort::setEnabled(bool enabled)
{
    setFlag(kDisabled, !enabled);
    // Peers are told on every call, even when the state did not change, unlike in setVisible.
    PPortConnections::Reader peers(connections);
    for (int32_t i = 0; i < peers.count(); ++i)
        peers.at(i)->onPeerEnabledChanged(this);
}

// Fails when the two are already connected. A port connected to itself is refused too: the second
// addConnection finds the entry made by the first, and that entry is then taken out again.
bool PPort::connect(PPort* peer)
{
    if (!peer || !addConnection(peer))
        return false;
    if (peer->addConnection(this))
        return true;
    // The peer refused, so this side's entry is removed; otherwise the link would exist in one
    // direction only.
    removeConnection(peer);
    return false;
}

bool PPort::disconnect(PPort* peer)
{
    if (!removeConnection(peer))
        return false;
    peer->removeConnection(this);
    return true;
}

bool PPort::disconnectAll()
{
    for (;;) {
        PPort* peer;
        {
            // The first peer is fetched afresh in each round, because every removal changes the
            // list. The inner block ends the Reader before removeConnection modifies what it
            // reads.
            PPortConnections::Reader peers(connections);
            peer = peers.at(0);
        }
        if (!peer)
            return true;
        // Only a list that could not be made fails; stop rather than spin.
        if (!removeConnection(peer))
            return false;
        peer->removeConnection(this);
    }
}

int32_t PPort::getConnectionCount() const
{
    return PPortConnections::Reader(connections).count();
}

PPort* PPort::getConnection(int32_t index) const
{
    return PPortConnections::Reader(connections).at(index);
}

bool PPort::isConnectedTo(const PPort* peer) const
{
    return PPortConnections::Reader(connections).contains(peer);
}

bool PPort::addConnection(PPort* peer)
{
    // The duplicate test comes before disconnectAll, so adding the present peer again does not
    // break the existing link.
    if (!peer || isConnectedTo(peer))
        return false;
    // A port without kMulti holds one peer at most, so the old link is cut on both sides before
    // the new one is added.
    if (!(getFlags() & kMulti))
        disconnectAll();
    if (!connections.add(peer))
        return false;
    deferChanged(kChanged);
    return true;
}

bool PPort::removeConnection(PPort* peer)
{
    if (!connections.remove(peer))
        return false;
    deferChanged(kChanged);
    return true;
}

void PPort::takeOverConnections(PPort* other)
{
    if (!other || other == this)
        return;
    // The peers are gathered first because disconnectAll empties the other port's list, and the
    // retaining array keeps them alive in between. If this port lacks kMulti, each successful
    // connect replaces the one before: of peers A, B and C, only C remains.
    CmArray peers;
    peers.ownership = CmContainer::kRetains;
    int32_t n = other->getConnectionCount();
    for (int32_t i = 0; i < n; ++i)
        peers.add(other->getConnection(i));
    other->disconnectAll();
    for (int32_t i = 0; i < peers.getCount(); ++i)
        connect(static_cast<PPort*>(peers.at(i)));
}

void PPort::cancelEventsOfConnections(FUnknown* source)
{
    PPortConnections::Reader peers(connections);
    for (int32_t i = 0; i < peers.count(); ++i)
        peers.at(i)->cancelEvents(source);
}

// Hands the cancellation through the device to its opposite side and removes no event itself.
// Arriving at an input, it goes to the peers of each output, where the same step repeats; it ends
// at a socket port, at an owner that is not a PDevice, or where nothing is connected.
void PPort::cancelEvents(FUnknown* source)
{
    if (getFlags() & kSocket)
        return;
    auto* device = cmCast<PDevice>(static_cast<CmObject*>(owner));
    if (!device)
        return;
    bool input = !isOutput();
    int32_t n = input ? device->countOutputs() : device->countInputs();
    for (int32_t i = 0; i < n; ++i) {
        PPort* p = input ? device->getOutput(i) : device->getInput(i);
        if (p)
            p->cancelEventsOfConnections(source);
    }
}

void PPort::sendMessage(FMessage* message)
{
    PPortConnections::Reader peers(connections);
    for (int32_t i = 0; i < peers.count(); ++i)
        peers.at(i)->receiveMessage(message);
}

// All peers receive the same event object rather than copies, and an event can be linked into only
// one queue at a time.
void PPort::sendEvent(PEvent* event)
{
    PPortConnections::Reader peers(connections);
    for (int32_t i = 0; i < peers.count(); ++i)
        peers.at(i)->receiveEvent(event);
}

bool PPort::storeSettings(FAttributes& list) const
{
    // Only deviations are written: a user name that is empty or equals the name is left out, and
    // so is the flag of a visible port. loadSettings relies on this by treating absent entries as
    // no user name and visible.
    if (!userName.isEmpty() && userName.compare(name, 0) != 0)
        list.setString("UserName", userName, true);
    if (!isVisible())
        list.setIntAttribute("Hidden", 1);
    return true;
}

bool PPort::loadSettings(FAttributes& list)
{
    const char* text = list.getString("UserName");
    // The fields are set directly, so loading does not notify the registry.
    userName = text ? text : "";
    int64_t hidden = 0;
    list.readInt64("Hidden", hidden);
    setFlag(kHidden, hidden > 0);
    return true;
}

const char* PPort::getDeviceNameText() const
{
    if (!owner || !owner->isKindOf("FNode"))
        return nullptr;
    return owner->getName().text();
}

const char* PPort::getSystemNameText() const
{
    return getSystemName().text();
}

const char* PPort::getDisplayNameText() const
{
    // The returned pointer refers to displayText, which the next call overwrites, so a caller that
    // needs the text longer must copy it.
    getDisplayName(displayText);
    return displayText.text();
}

bool PPort::setUserNameText(const char* text)
{
    setUserName(text);
    return true;
}

bool PPort::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !name.writeToStream(*stream) || !stream->writeInt32(0))
        return false;
    int32_t n = getConnectionCount();
    if (!stream->writeInt32(n))
        return false;
    // Each connection is written as two empty texts, so a port with two connections stores its
    // name, 0, 2 and four empty texts. load must skip the same number to leave the stream at the
    // right place.
    FString empty;
    for (int32_t i = 0; i < n; ++i)
        if (!empty.writeToStream(*stream) || !empty.writeToStream(*stream))
            return false;
    return true;
}

bool PPort::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32_t reserved = 0, n = 0;
    // The name is replaced as soon as it is read, so it may have changed even when a later part
    // fails. A negative count is refused.
    if (!stream || !name.readFromStream(*stream) || !stream->readInt32(reserved) || !stream->readInt32(n) || n < 0)
        return false;
    FString ignored;
    for (int32_t i = 0; i < n; ++i)
        if (!ignored.readFromStream(*stream) || !ignored.readFromStream(*stream))
            return false;
    return true;
}

void PPort::assignRuntimeID()
{
    if (runtimeID == -1)
        runtimeID = gNextRuntimeID.fetch_add(1);
}

bool PPort::anyEnabled(const CmContainer& ports)
{
    int32_t n = ports.getCount();
    for (int32_t i = 0; i < n; ++i) {
        // Objects that are not ports are passed over, and an empty container gives false.
        auto* p = cmCast<PPort>(ports.at(i));
        if (p && p->isEnabled())
            return true;
    }
    return false;
}

PInput::PInput(FNode* ownerNode, const char* text)
    : PPort(ownerNode, text)
{
    setFlag(kInput, true);
}

POutput::POutput(FNode* ownerNode, const char* text)
    : PPort(ownerNode, text)
{
}

PMultiInput::PMultiInput(FNode* ownerNode, const char* text)
    : PInput(ownerNode, text)
{
    // With this flag addConnection keeps the existing peers instead of dropping them.
    setFlag(kMulti, true);
}

PMultiOutput::PMultiOutput(FNode* ownerNode, const char* text)
    : POutput(ownerNode, text)
{
    setFlag(kMulti, true);
}
