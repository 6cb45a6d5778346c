/*
 * Keeps the registered ports and finds one for a stored ID, even when its device is absent. A
 * resolving lookup goes from the exact ID over mappings and descriptors to an alias port, which
 * stands in and holds connections until a real port with that ID registers and takes them over.
 * Additions and removals end in notify, which tells port values and listeners. Settings of system
 * ports and the mappings are read from the setup file at start and written back by a save hook; in
 * between they live in memory, where a port's settings also go when it unregisters.
 */
#include "player/devices/pportregistry.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/fstringresult.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlobject.h"
#include "player/devices/paliasmapping.h"
#include "player/devices/paliasport.h"
#include "player/devices/pdevice.h"
#include "player/devices/pportvalue.h"

#include <cstring>

namespace {

constexpr const char* kCheckAliasPort = "CheckAliasPort";
constexpr const char* kSystemSubtype = "system";

PPortRegistry gRegistryInstance;

bool sameID(const FTypes::String& a, const char* b)
{
    return a.compare(b ? b : "", 0) == 0;
}

bool loadPortSetupAtStart()
{
    if (gPortRegistry)
        gPortRegistry->loadPortSetup();
    // The result of loading is not passed on, so a setup that cannot be read still answers true.
    return true;
}

void storePortSetupOnSave()
{
    if (gPortRegistry)
        gPortRegistry->storePortSetup();
}

FUnknown* makeRegistryInterface()
{
    return gPortRegistry ? gPortRegistry->getInterface() : nullptr;
}

void registerRegistryInterface()
{
    FHostClasses::registerClass(IPortRegistry::iid, &makeRegistryInterface);
}

// Settings and mappings are read before any device registers a port.
FPreInitializer gPortSetupLoader(&loadPortSetupAtStart, "PPortRegistry", 0);

} // namespace

// Null again once the instance is destroyed, so the hooks above test it before use.
PPortRegistry* gPortRegistry = &gRegistryInstance;

bool PPortIDMapping::storeAttributes(FAttributes& list) const
{
    list.setString("SourceID", sourceID, true);
    list.setString("DestID", destID, true);
    return true;
}

bool PPortIDMapping::loadAttributes(FAttributes& list)
{
    const char* source = list.getString("SourceID");
    const char* dest = list.getString("DestID");
    // Both IDs are checked before either member changes, so a failed load leaves the mapping as it
    // was.
    if (!source || !dest)
        return false;
    sourceID = source;
    destID = dest;
    return true;
}

PPortRegistry::PPortRegistry()
{
    // These three lists own their entries, so code that adds a new object to them does not release
    // it.
    aliasPorts.ownership = CmContainer::kTakesOver;
    mappings.ownership = CmContainer::kTakesOver;
    portSettings.ownership = CmContainer::kTakesOver;
    addDefaultsSaveHook(&storePortSetupOnSave);
    addStartupRegistration(&registerRegistryInterface);
}

PPortRegistry::~PPortRegistry()
{
    // A posted alias check names this object as its receiver and must not be delivered after its
    // end.
    if (gMessenger)
        gMessenger->cancelPosted(this);
    if (descriptors)
        descriptors->decRef();
    if (gPortRegistry == this)
        gPortRegistry = nullptr;
}

int32_t PPortRegistry::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IPortRegistry::iid) {
        *obj = static_cast<IPortRegistry*>(&face);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool PPortRegistry::registerPort(PPort* port)
{
    if (!port || ports.getIndexOfPointer(port) >= 0)
        return false;
    port->setFlag(PPort::kRegistered, true);
    port->assignRuntimeID();
    FString id;
    if (port->getID(id)) {
        // An alias that stood in for this ID hands its connections to the real port before anybody
        // is told of the new port.
        if (PAliasPort* alias = findAliasPort(id); alias && alias != port)
            port->takeOverConnections(alias);
        // Settings are applied before the port is listed and announced, so those who are told
        // already see the stored name and visibility.
        if (port->isSubtype(kSystemSubtype))
            if (FAttributes* entry = findSettings(id))
                port->loadSettings(*entry);
    }
    ports.add(port);
    notify(port, kPortsChanged);
    return true;
}

bool PPortRegistry::unregisterPort(PPort* port)
{
    if (!port || !port->isRegistered())
        return false;
    // With the flag cleared, a second call stops at the test above and neither stores nor
    // announces again.
    port->setFlag(PPort::kRegistered, false);
    ports.remove(port);
    // This is the last chance to collect the settings, as storePortSetup visits only ports that
    // are still listed.
    if (port->isSubtype(kSystemSubtype))
        storePortSettings(port);
    notify(port, kPortsChanged);
    return true;
}

FAttributes* PPortRegistry::findSettings(const char* id) const
{
    for (int32_t i = 0; i < portSettings.getCount(); ++i) {
        auto* entry = static_cast<FAttributes*>(portSettings.at(i));
        const char* entryID = entry ? entry->getString("ID") : nullptr;
        if (entryID && FString(entryID).compare(id, 0) == 0)
            return entry;
    }
    return nullptr;
}

void PPortRegistry::storePortSettings(PPort* port)
{
    FString id;
    if (!port->getID(id))
        return;
    FAttributes* entry = findSettings(id);
    if (!entry) {
        entry = new FAttributes;
        portSettings.add(entry);
    }
    // Emptied and written anew, so a value the port no longer stores, such as "Hidden" after it
    // was shown again, does not linger. The ID must go back in because findSettings searches by
    // it.
    entry->removeAll();
    entry->setString("ID", id, true);
    port->storeSettings(*entry);
}

void PPortRegistry::notify(PPort* port, int32_t code)
{
    // Port values hear of it before the listeners do.
    PPortValue::portsChanged(port, code);
    deferChanged(code);
    for (int32_t i = 0; i < listeners.getCount(); ++i)
        listeners.at(i)->portRegistryChanged(port, code);
}

PPort* PPortRegistry::findPortByRuntimeID(int32_t id) const
{
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (PPort* p = getPortAt(i); p && p->getRuntimeID() == id)
            return p;
    return nullptr;
}

PPort* PPortRegistry::portOfValue(const UValue* value) const
{
    // The value carries a runtime ID, not an index into the ports. Assigned IDs start at 1, so 0
    // finds nothing.
    return value ? findPortByRuntimeID(value->getValue()) : nullptr;
}

// Adds to the container without emptying it, so the answer also counts what it held before.
bool PPortRegistry::findPorts(const PPortQuery& query, CmContainer& container) const
{
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (PPort* p = getPortAt(i); p && query.matches(p))
            container.add(p);
    return container.getCount() > 0;
}

// Without resolve only an exact ID counts and nothing is created. With it, an unknown port that
// has a descriptor can be answered by a new alias, which is announced before this call returns.
PPort* PPortRegistry::findPort(const char* id, bool resolve)
{
    if (!id)
        return nullptr;
    FString portID;
    for (int32_t i = 0; i < ports.getCount(); ++i) {
        PPort* p = getPortAt(i);
        if (p && p->getID(portID) && sameID(portID, id))
            return p;
    }
    if (!resolve)
        return nullptr;
    for (int32_t i = 0; i < mappings.getCount(); ++i) {
        auto* m = static_cast<PPortIDMapping*>(mappings.at(i));
        if (!sameID(m->sourceID, id))
            continue;
        // Resolve is off here, so a mapping is followed for one step and two mappings that point
        // at each other cannot recurse. The first mapping of the source decides; when its target
        // is missing, the search goes on with the descriptors.
        PPort* mapped = findPort(m->destID, false);
        if (mapped)
            return mapped;
        break;
    }
    PPortDescriptor* d = descriptors ? descriptors->findDescriptor(id) : nullptr;
    if (!d)
        return nullptr;
    // The least connected of the matching ports wins, and the earlier one on a tie: with 2, 0 and
    // 0 connections the second is taken.
    PPort* best = nullptr;
    for (int32_t i = 0; i < ports.getCount(); ++i) {
        PPort* p = getPortAt(i);
        if (p && d->matches(p) && (!best || p->getConnectionCount() < best->getConnectionCount()))
            best = p;
    }
    return best ? best : createAliasPort(d);
}

PAliasPort* PPortRegistry::findAliasPort(const char* id) const
{
    for (int32_t i = 0; i < aliasPorts.getCount(); ++i) {
        auto* alias = static_cast<PAliasPort*>(aliasPorts.at(i));
        if (sameID(alias->getDescriptor()->id, id))
            return alias;
    }
    return nullptr;
}

PAliasPort* PPortRegistry::createAliasPort(PPortDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    auto* alias = new PAliasPort(descriptor);
    // registerPort does not run for an alias, so the flag and the runtime ID are set here, before
    // the alias is announced.
    alias->setFlag(PPort::kRegistered, true);
    alias->assignRuntimeID();
    ports.add(alias);
    // The alias stands in both lists: ports lets lookups find it like a real port, while
    // aliasPorts owns it and tells removeAliasIfUnused that it may go.
    aliasPorts.add(alias);
    notify(alias, kPortsChanged);
    return alias;
}

bool PPortRegistry::removeAliasIfUnused(PPort* port)
{
    // Null, real ports and aliases that still have connections are refused, so callers need not
    // sort them out first.
    if (!port || aliasPorts.getIndexOfPointer(port) < 0 || port->getConnectionCount() > 0)
        return false;
    // Those told of the removal still look at the port.
    port->incRef();
    ports.remove(port);
    port->setFlag(PPort::kRegistered, false);
    aliasPorts.remove(port);
    notify(port, kPortsChanged);
    port->decRef();
    return true;
}

// The alias is judged when the message arrives, not now: one that has been connected again by then
// stays.
void PPortRegistry::postCheckAliasPort(PPort* port)
{
    if (!port || !gMessenger)
        return;
    auto* message = new FMessage(kCheckAliasPort);
    message->setObject("Port", port, 2);
    gMessenger->post(this, message);
}

int32_t PPortRegistry::receiveMessage(FMessage* message)
{
    if (!message || !message->isName(kCheckAliasPort))
        return 0;
    if (auto* port = cmCast<PPort>(message->getObject("Port")))
        removeAliasIfUnused(port);
    return 1;
}

void PPortRegistry::addMapping(const char* sourceID, const char* destID)
{
    for (int32_t i = 0; i < mappings.getCount(); ++i) {
        auto* m = static_cast<PPortIDMapping*>(mappings.at(i));
        // Only an equal pair is a duplicate. A source may have several targets, of which findPort
        // follows the first.
        if (sameID(m->sourceID, sourceID) && sameID(m->destID, destID))
            return;
    }
    mappings.add(new PPortIDMapping(sourceID, destID));
}

bool PPortRegistry::loadDescriptors(FAttributes& list)
{
    clearDescriptors();
    int32_t n = list.getListCount("PortDescriptors");
    for (int32_t i = 0; i < n; ++i) {
        auto* d = new PPortDescriptor;
        // The first entry that fails ends the loading, and those read before it stay. The list is
        // made with the first good entry, so it remains null when there is none.
        if (!list.loadNextSubAttributes("PortDescriptors", d)) {
            d->decRef();
            break;
        }
        if (!descriptors)
            descriptors = new PPortDescriptorList;
        descriptors->add(d);
    }
    return true;
}

bool PPortRegistry::storeDescriptors(FAttributes& list) const
{
    for (int32_t i = 0; i < ports.getCount(); ++i) {
        PPort* p = getPortAt(i);
        // Unconnected and merged ports get no descriptor, so a later lookup that relies on the
        // stored data finds them by exact ID or mapping only.
        if (!p || p->getConnectionCount() == 0 || p->isSubtype("merged"))
            continue;
        auto* d = new PPortDescriptor;
        d->fillFromPort(p);
        // A port without device name or name has an empty ID and is left out.
        if (isValidPortID(d->id))
            list.appendStoredObject("PortDescriptors", d, true);
        d->decRef();
    }
    return true;
}

void PPortRegistry::clearDescriptors()
{
    if (descriptors)
        descriptors->decRef();
    descriptors = nullptr;
}

bool PPortRegistry::loadPortSetup()
{
    auto* list = new FAttributes;
    // Read into a list of its own first: a file cut short changes nothing.
    if (!loadSettingsAttributes(kSetupFile, kSetupRoot, *list)) {
        releaseArchiveRecords(list);
        return false;
    }
    portSettings.removeAll();
    // An entry arrives with a reference. portSettings takes it over here, while the mappings loop
    // drops it once the texts are copied.
    while (FAttributes* entry = list->getNextSubAttributes("Settings"))
        portSettings.add(entry);
    mappings.removeAll();
    while (FAttributes* entry = list->getNextSubAttributes("Mappings")) {
        auto* m = new PPortIDMapping;
        if (m->loadAttributes(*entry))
            mappings.add(m);
        else
            m->decRef();
        entry->decRef();
    }
    releaseArchiveRecords(list);
    return true;
}

bool PPortRegistry::storePortSetup()
{
    // Registered ports may have changed since their settings were last collected, so they are
    // refreshed first. Entries of absent ports stay as they are and are written again.
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (PPort* p = getPortAt(i); p && p->isSubtype(kSystemSubtype))
            storePortSettings(p);
    auto* list = new FAttributes;
    for (int32_t i = 0; i < portSettings.getCount(); ++i) {
        auto* entry = static_cast<FAttributes*>(portSettings.at(i));
        // An entry that holds nothing but its ID keeps nothing.
        if (entry->getMemberCount() > (entry->contains("ID") ? 1 : 0)) {
            // The new list takes over a reference, so one is added for it and portSettings keeps
            // its own.
            entry->incRef();
            list->appendSubAttributes("Settings", entry);
        }
    }
    for (int32_t i = 0; i < mappings.getCount(); ++i)
        list->appendStoredObject("Mappings", mappings.at(i), false);
    bool done;
    // With nothing to keep, the file is removed; one that does not exist counts as success.
    if (list->getMemberCount() == 0)
        done = !settingsFileExists(kSetupFile) || removeSettingsFile(kSetupFile);
    else
        done = saveSettingsAttributes(kSetupFile, kSetupRoot, *list, false);
    list->decRef();
    return done;
}

void PPortRegistry::forgetPortSetup()
{
    // Clears memory only. The file stays until storePortSetup runs, which collects the settings of
    // the registered system ports anew.
    portSettings.removeAll();
    mappings.removeAll();
}

bool PPortRegistry::addListener(IPortRegistryNotification* listener)
{
    return listener && listeners.add(listener);
}

bool PPortRegistry::removeListener(IPortRegistryNotification* listener)
{
    return listeners.remove(listener);
}

bool PPortRegistry::hasPortsOfDevice(const char* name) const
{
    FString device;
    for (int32_t i = 0; i < ports.getCount(); ++i)
        if (PPort* p = getPortAt(i); p && p->getDeviceName(device) && sameID(device, name))
            return true;
    return false;
}

void PPortRegistry::portAddressOf(PPort* port, PPortAddress& address) const
{
    if (!port)
        return;
    // The first registered peer gives the address. Without one, the caller's address stays
    // unchanged.
    for (int32_t i = 0; i < port->getConnectionCount(); ++i) {
        PPort* peer = port->getConnection(i);
        if (!peer || !peer->isRegistered())
            continue;
        FString device;
        peer->getDeviceName(device);
        address = PPortAddress(device, peer->getName());
        return;
    }
}

PPort* PPortRegistry::findDevicePort(const PPortAddress& address, bool input)
{
    FNode* root = deviceTree ? deviceTree->getRoot() : nullptr;
    if (!root)
        return nullptr;
    // A backslash makes the device text a path from the root. Only the device found there is
    // asked, and a miss is final. A plain name is instead tried on the devices directly below the
    // root until one has the port.
    if (strchr(address.first, '\\')) {
        auto* device = cmCast<PDevice>(root->findByPath(address.first, false));
        if (device)
            return device->findPort(nullptr, address.second, input);
        return nullptr;
    }
    for (int32_t i = 0; i < root->countChildren(); ++i)
        if (auto* device = cmCast<PDevice>(root->getChild(i)))
            if (PPort* p = device->findPort(address.first, address.second, input))
                return p;
    return nullptr;
}

bool PPortRegistry::connectToAddress(PPort* port, const PPortAddress& address, bool allowAlias)
{
    if (!port)
        return false;
    FString id;
    if (address.kind != PPortAddress::kDeviceAndPort || !makePortID(id, address.first, address.second, !port->isOutput()))
        return true;
    // Resolving can itself return an alias when a descriptor is known; allowAlias governs only the
    // one made below.
    PPort* peer = findPort(id, true);
    if (!peer)
        peer = findDevicePort(address, port->isOutput());
    if (!peer) {
        if (!allowAlias)
            return false;
        auto* d = new PPortDescriptor;
        d->id = id;
        // The alias takes this port's type, which matches later compares when a real port is
        // sought for it.
        d->type = port->getType();
        peer = createAliasPort(d);
        d->decRef();
        if (!peer)
            return false;
    }
    port->connect(peer);
    return true;
}

PAliasPort* PPortRegistry::aliasFor(PPort* port, bool moveConnections)
{
    if (!port)
        return nullptr;
    FString id;
    port->getID(id);
    PAliasPort* alias = findAliasPort(id);
    if (!alias) {
        auto* d = new PPortDescriptor;
        // The alias is described by what the port tells now, so a like port can be matched to it
        // after this one is gone.
        d->fillFromPort(port);
        alias = createAliasPort(d);
        d->decRef();
    }
    if (alias && moveConnections)
        alias->takeOverConnections(port);
    return alias;
}

void PPortRegistry::removeDeviceAliases(PDevice* device)
{
    if (!device)
        return;
    // Runs backwards because a removal shortens the list; the entries still to come keep their
    // index.
    for (int32_t i = aliasPorts.getCount() - 1; i >= 0; --i) {
        auto* alias = static_cast<PAliasPort*>(aliasPorts.at(i));
        FString deviceName;
        if (splitPortDeviceName(alias->getDescriptor()->id, deviceName) && sameID(deviceName, device->getName())) {
            // Removal takes away the reference that aliasPorts holds, so this one keeps the alias
            // valid up to the end of the step.
            alias->incRef();
            alias->disconnectAll();
            removeAliasIfUnused(alias);
            alias->decRef();
        }
    }
}

void PPortRegistry::resolveMissingPorts(bool interactive, const char* type)
{
    if (aliasPorts.getCount() == 0)
        return;
    CmArray missing(0, 10);
    // The array holds references of its own, so an alias that leaves the registry during the work
    // below stays valid.
    missing.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < aliasPorts.getCount(); ++i) {
        auto* alias = static_cast<PAliasPort*>(aliasPorts.at(i));
        if (!type || alias->isType(type))
            missing.add(alias);
    }
    // The dialog takes the place of the automatic matching below; just one of the two runs.
    if (interactive) {
        auto* controller = new PAliasPortController(missing);
        controller->runDialog();
        controller->release();
        return;
    }
    for (int32_t i = missing.getCount() - 1; i >= 0; --i) {
        auto* alias = static_cast<PAliasPort*>(missing.at(i));
        // The alias's own descriptor, not one filled from the alias: that
        // would carry the subtype "alias", which no real port has.
        PPortDescriptor d(*alias->getDescriptor());
        for (int32_t j = 0; j < ports.getCount(); ++j) {
            PPort* p = getPortAt(j);
            if (p && !p->isSubtype("alias") && d.matches(p))
                p->takeOverConnections(alias);
        }
    }
}

void PPortRegistry::storePortList(const CmContainer& container, const char* group, const char* key) const
{
    if (!gDefaultPool)
        return;
    auto* list = new FAttributes;
    FString id;
    // Objects that are no ports and ports without an ID are skipped, as loadPortList finds ports
    // by their ID.
    for (int32_t i = 0; i < container.getCount(); ++i)
        if (auto* p = cmCast<PPort>(container.at(i)); p && p->getID(id))
            list->appendString("Ports", id, true);
    gDefaultPool->setObject(group, key, list, 0);
}

bool PPortRegistry::loadPortList(CmContainer& container, const char* group, const char* key)
{
    CmObject* stored = gDefaultPool ? gDefaultPool->getObject(group, key, nullptr, 0) : nullptr;
    // The lookup does not resolve, so a stored ID whose port is absent is passed over and makes no
    // alias. Hidden ports are left out too.
    auto addVisible = [&](const char* id) {
        PPort* p = findPort(id, false);
        if (p && p->isVisible())
            container.add(p);
    };
    if (auto* list = cmCast<FAttributes>(stored)) {
        // Reading moves through the stored list entry by entry, so it is set back to the start
        // first.
        list->resetList("Ports");
        FString id;
        while (list->getNextString("Ports", id))
            addVisible(id);
    } else if (auto* pairs = cmCast<CmContainer>(stored)) {
        FString id;
        // This form holds device and port names in turn: five entries give pairs at 0 and 2, and
        // the odd last one is ignored. The flag is false, so the IDs name inputs, with the letter
        // O.
        for (int32_t i = 0; i + 1 < pairs->getCount(); i += 2) {
            auto* device = cmCast<CmString>(pairs->at(i));
            auto* port = cmCast<CmString>(pairs->at(i + 1));
            if (device && port && makePortID(id, *device, *port, false))
                addVisible(id);
        }
    }
    return container.getCount() > 0;
}

IPort* PPortRegistry::Face::getPort(int32_t index)
{
    PPort* p = registry.getPortAt(index);
    return p ? p->getPortFace() : nullptr;
}

IPort* PPortRegistry::Face::findPort(const char* id)
{
    // Without resolving, so a lookup through the interface makes no alias.
    PPort* p = registry.findPort(id, false);
    return p ? p->getPortFace() : nullptr;
}

int32_t PPortRegistry::Face::unregisterPort(FUnknown* object)
{
    PPort* port = cmCast<PPort>(object);
    if (!port)
        return kInvalidArgument;
    // The registry's own unregisterPort leaves connections alone, so they are cut here first, even
    // when the port then proves not to be registered.
    port->disconnectAll();
    return registry.unregisterPort(port) ? kResultOk : kResultFalse;
}

int32_t PPortRegistry::Face::makePortID(IStringResult* result, const char* deviceName, const char* portName,
                                        bool outputLetter)
{
    if (!result)
        return kInvalidArgument;
    FString id;
    ::makePortID(id, deviceName, portName, outputLetter);
    // An empty or null name gives an empty text and still kResultOk, so a caller has to look at
    // the text.
    result->setText(id);
    return kResultOk;
}
