/*
 * Keeps a device's ports and channel nodes and ties them to the port registry, which may be absent
 * and is tested before each use. Ports enter through addInput and addOutput, and leave through
 * removeInput, removeOutput or the destructor; leaving runs through releasePort, which cuts
 * connections and registration while the port is still listed. Channels hang under one
 * intermediate child node that insertChannel creates on first need, and the channel methods work
 * through the channelsNode pointer to it. Other components reach the ports through the connector,
 * which forwards to the device.
 */
#include "player/devices/pdevice.h"

#include "player/devices/pport.h"
#include "player/devices/pportregistry.h"

#include <cstring>

CM_IMPLEMENT_CLASS(PDevice, PDeviceNode)

namespace {

constexpr const char* kDefaultCategory = "Device Class";
constexpr const char* kChannelsName = "Channels";

PPort* portAt(const CmArray& ports, int32_t index)
{
    return static_cast<PPort*>(ports.at(index));
}

} // namespace

PDevice::PDevice(const char* nodeName, const char* nodeTitle)
    : PDeviceNode(nodeName, nodeTitle, nullptr)
{
    // With kTakesOver the arrays keep the reference a port arrives with, so ports are added
    // without a decRef afterwards.
    inputs.ownership = CmContainer::kTakesOver;
    outputs.ownership = CmContainer::kTakesOver;
}

// Members missing from the initializer list take their defaults: the connector is bound to the new
// device, not to other, and channelsNode starts null.
PDevice::PDevice(const PDevice& other)
    : PDeviceNode(other)
    , category(other.category)
{
    inputs.ownership = CmContainer::kTakesOver;
    outputs.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.inputs.getCount(); ++i)
        if (PPort* p = portAt(other.inputs, i)) {
            PPort* copy = p->clone();
            // The registry has not been given the clone. A registered flag left over from the
            // original would make releasePort unregister a port that was never registered.
            copy->setFlag(PPort::kRegistered, false);
            copy->setOwner(this);
            inputs.add(copy);
        }
    for (int32_t i = 0; i < other.outputs.getCount(); ++i)
        if (PPort* p = portAt(other.outputs, i)) {
            PPort* copy = p->clone();
            copy->setFlag(PPort::kRegistered, false);
            copy->setOwner(this);
            outputs.add(copy);
        }
}

PDevice::~PDevice()
{
    // This has to happen in the destructor body, while the ports are still alive; the arrays are
    // destroyed only after it.
    for (CmArray* ports : { &inputs, &outputs })
        for (int32_t i = 0; i < ports->getCount(); ++i)
            if (PPort* p = portAt(*ports, i))
                releasePort(p);
    // The pointer is cleared first and FNode's removal is called directly, so neither override of
    // removeChild runs and no automation receiver is notified. The decRef drops the creation
    // reference that insertChannel gave to the tree.
    if (channelsNode && countChildren() > 0) {
        PDeviceNode* node = channelsNode;
        channelsNode = nullptr;
        if (FNode::removeChild(node))
            node->decRef();
    }
}

void PDevice::releasePort(PPort* port)
{
    // Connections go before the registration. The flag check leaves out ports that were added with
    // registerPort false.
    port->disconnectAll();
    if (port->isRegistered() && gPortRegistry)
        gPortRegistry->unregisterPort(port);
}

int32_t PDevice::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IConnector::iid) {
        // The reference is counted on the device, because the connector has no count of its own
        // and passes addRef and release on to it.
        addRef();
        *obj = static_cast<IConnector*>(&connector);
        return kResultOk;
    }
    return PDeviceNode::queryInterface(iid, obj);
}

bool PDevice::removeChild(FNode* node)
{
    // The channels node can also be removed through the general child interface; without this,
    // channelsNode would keep pointing at a node that has left the tree.
    if (node && node == channelsNode)
        channelsNode = nullptr;
    return PDeviceNode::removeChild(node);
}

CmObject* PDevice::createView(int32_t)
{
    // The set-up views of device classes come with the views that show them.
    return nullptr;
}

bool PDevice::activatePorts()
{
    for (int32_t i = 0; i < outputs.getCount(); ++i)
        portAt(outputs, i)->activate();
    for (int32_t i = 0; i < inputs.getCount(); ++i)
        portAt(inputs, i)->activate();
    return true;
}

bool PDevice::deactivatePorts()
{
    for (int32_t i = 0; i < outputs.getCount(); ++i)
        portAt(outputs, i)->deactivate();
    for (int32_t i = 0; i < inputs.getCount(); ++i)
        portAt(inputs, i)->deactivate();
    return true;
}

bool PDevice::resetPorts()
{
    // A full off and on cycle; onActivated runs only once the ports are active again.
    deactivatePorts();
    activatePorts();
    onActivated();
    return true;
}

int32_t PDevice::countChannels() const
{
    // The child count tested here is the device's own: while the device has no children,
    // channelsNode is not followed.
    return channelsNode && countChildren() > 0 ? channelsNode->countChildren() : 0;
}

PDeviceNode* PDevice::getChannel(int32_t index) const
{
    if (!channelsNode || countChildren() == 0)
        return nullptr;
    return cmCast<PDeviceNode>(channelsNode->getChild(index));
}

int32_t PDevice::indexOfChannel(const FNode* node) const
{
    if (!channelsNode || countChildren() == 0)
        return -1;
    return channelsNode->indexOfChild(node);
}

bool PDevice::addChannel(PDeviceNode* node)
{
    return insertChannel(node, -1);
}

bool PDevice::insertChannel(PDeviceNode* node, int32_t index)
{
    // The first channel creates the grouping node. If the device refuses it, the creation
    // reference is dropped and channelsNode stays null, so a later call tries again.
    if (!channelsNode) {
        auto* channels = new PDeviceNode(kChannelsName, nullptr, this);
        if (!addChild(channels)) {
            channels->decRef();
            return false;
        }
        channelsNode = channels;
    }
    return channelsNode->insertChild(node, index);
}

bool PDevice::removeChannel(PDeviceNode* node)
{
    if (!channelsNode || countChildren() == 0)
        return false;
    return channelsNode->removeChild(node);
}

bool PDevice::removeChannelAt(int32_t index)
{
    // An index without a channel gives a null node and thus false.
    PDeviceNode* node = getChannel(index);
    return node && removeChannel(node);
}

PPort* PDevice::findPort(const char* deviceName, const char* portName, bool input) const
{
    // A null or empty device name matches any device. Below, a null port name is compared as an
    // empty string.
    if (deviceName && *deviceName && getName().compare(deviceName, 0) != 0)
        return nullptr;
    const CmArray& ports = input ? inputs : outputs;
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (PPort* p = portAt(ports, i); p && p->getName().compare(portName ? portName : "", 0) == 0)
            return p;
    return nullptr;
}

void PDevice::disconnectAll()
{
    for (int32_t i = 0; i < inputs.getCount(); ++i)
        portAt(inputs, i)->disconnectAll();
    for (int32_t i = 0; i < outputs.getCount(); ++i)
        portAt(outputs, i)->disconnectAll();
}

bool PDevice::addInput(PPort* port, bool registerPort)
{
    if (!port || !inputs.add(port))
        return false;
    // The port is registered only once it is in the list, so a port the array refuses never
    // reaches the registry.
    if (registerPort && gPortRegistry)
        gPortRegistry->registerPort(port);
    return true;
}

bool PDevice::addOutput(PPort* port, bool registerPort)
{
    if (!port || !outputs.add(port))
        return false;
    if (registerPort && gPortRegistry)
        gPortRegistry->registerPort(port);
    return true;
}

bool PDevice::removeInput(PPort* port)
{
    // The result is true for null or a port of another device as well, so it does not tell whether
    // something was removed.
    if (port && inputs.getIndexOfPointer(port) >= 0) {
        releasePort(port);
        inputs.remove(port);
    }
    return true;
}

bool PDevice::removeOutput(PPort* port)
{
    if (port && outputs.getIndexOfPointer(port) >= 0) {
        releasePort(port);
        outputs.remove(port);
    }
    return true;
}

int32_t PDevice::connectPort(FUnknown* unknown)
{
    if (!unknown) {
        disconnectAll();
        return kResultOk;
    }
    PPort* port = cmCast<PPort>(unknown);
    if (!port)
        return kInvalidArgument;
    // The direction is mirrored: an output from outside goes to this device's first input, an
    // input to its first output. Other ports of the device are not considered.
    PPort* own = port->isOutput() ? getInput(0) : getOutput(0);
    if (!own)
        return kResultFailed;
    // The type is checked before disconnectAll, so a refused port leaves the existing connections
    // as they were.
    if (!own->isType(port->getType()))
        return kInvalidArgument;
    own->disconnectAll();
    own->connect(port);
    return kResultOk;
}

bool PDevice::isConnectedTo(FUnknown* unknown)
{
    PPort* port = cmCast<PPort>(unknown);
    if (!port)
        return false;
    // The same port is chosen as in connectPort, so a connection held by a second or later port is
    // not reported.
    PPort* own = port->isOutput() ? getInput(0) : getOutput(0);
    return own && own->isConnectedTo(port);
}

PPort* PDevice::portOfType(const CmArray& ports, int32_t index, const char* type)
{
    if (!type)
        return portAt(ports, index);
    for (int32_t i = 0; i < ports.getCount(); ++i) {
        PPort* p = portAt(ports, i);
        // The index is lowered only on a type match, because && stops before it otherwise. With
        // types midi, audio, midi and index 1 for midi, the first port lowers it to 0, audio is
        // skipped and the third port is returned.
        if (p && p->isType(type) && index-- == 0)
            return p;
    }
    return nullptr;
}

int32_t PDevice::countOfType(const CmArray& ports, const char* type)
{
    // Uses the same type test as portOfType, so the indexes from 0 to this count minus 1 are those
    // portOfType can find.
    if (!type)
        return ports.getCount();
    int32_t n = 0;
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (PPort* p = portAt(ports, i); p && p->isType(type))
            ++n;
    return n;
}

PPort* PDevice::getInput(int32_t index, const char* type) const
{
    return portOfType(inputs, index, type);
}

PPort* PDevice::getOutput(int32_t index, const char* type) const
{
    return portOfType(outputs, index, type);
}

int32_t PDevice::countInputs(const char* type) const
{
    return countOfType(inputs, type);
}

int32_t PDevice::countOutputs(const char* type) const
{
    return countOfType(outputs, type);
}

bool PDevice::collectInputConnections(int32_t index, CmContainer& container) const
{
    // False means there is no such input; an input without connections gives true and adds
    // nothing.
    PPort* p = getInput(index);
    if (!p)
        return false;
    for (int32_t i = 0; i < p->getConnectionCount(); ++i)
        container.add(p->getConnection(i));
    return true;
}

bool PDevice::collectOutputConnections(int32_t index, CmContainer& container) const
{
    PPort* p = getOutput(index);
    if (!p)
        return false;
    for (int32_t i = 0; i < p->getConnectionCount(); ++i)
        container.add(p->getConnection(i));
    return true;
}

PPort* PDevice::findInputByName(const char* text) const
{
    for (int32_t i = 0; i < inputs.getCount(); ++i)
        if (PPort* p = portAt(inputs, i); p && p->getName().compare(text ? text : "", 0) == 0)
            return p;
    return nullptr;
}

PPort* PDevice::findOutputByName(const char* text) const
{
    for (int32_t i = 0; i < outputs.getCount(); ++i)
        if (PPort* p = portAt(outputs, i); p && p->getName().compare(text ? text : "", 0) == 0)
            return p;
    return nullptr;
}

PDeviceNode* PDevice::findChannelByName(const char* text) const
{
    // Null text is compared as an empty string, so it finds the first channel with an empty name.
    for (int32_t i = 0; i < countChannels(); ++i)
        if (PDeviceNode* c = getChannel(i); c && c->getName().compare(text ? text : "", 0) == 0)
            return c;
    return nullptr;
}

const char* PDevice::getCategory() const
{
    return category.isEmpty() ? kDefaultCategory : category.text();
}

void PDevice::setCategory(const char* text)
{
    // The default text is stored as empty, so a category set to the default and one never set are
    // the same state.
    if (text && strcmp(text, kDefaultCategory) == 0)
        category = "";
    else
        category = text;
}
