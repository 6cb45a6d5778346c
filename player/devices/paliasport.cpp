/*
 * Answers the port interface of an alias from one counted descriptor: the constructor derives the
 * port's name from it, and the getters read type, id, device name and system name from it at each
 * call. Copies share that descriptor, each with a reference of its own.
 */
#include "player/devices/paliasport.h"

#include "framework/gui/draw/utranslator.h"
#include "player/devices/pportid.h"
#include "player/devices/pportregistry.h"

PAliasPort::PAliasPort(PPortDescriptor* d)
    : descriptor(d)
{
    // A new descriptor brings its creation reference along, so the destructor's decRef balances on
    // both paths and descriptor is never null.
    if (!descriptor)
        descriptor = new PPortDescriptor;
    else
        descriptor->incRef();
    FString portName;
    if (splitPortAliasName(descriptor->id, portName))
        setName(portName);
    assignUserName(descriptor->userName);
    setFlag(kInput, !isInputID(descriptor->id));
    setFlag(kMulti, true);
}

PAliasPort::PAliasPort(const PAliasPort& other)
    : PPort(other)
    , descriptor(other.descriptor)
{
    descriptor->incRef();
}

PAliasPort::~PAliasPort()
{
    descriptor->decRef();
}

const char* PAliasPort::getType() const
{
    return descriptor->type.text();
}

bool PAliasPort::getID(FTypes::String& id) const
{
    if (isValidPortID(descriptor->id)) {
        id = descriptor->id;
        return true;
    }
    return PPort::getID(id);
}

bool PAliasPort::getDeviceName(FTypes::String& text) const
{
    return splitPortDeviceName(descriptor->id, text);
}

const FString& PAliasPort::getSystemName() const
{
    return descriptor->sysName.isEmpty() ? getName() : descriptor->sysName;
}

void PAliasPort::getDisplayName(FTypes::String& text) const
{
    text = translateLiteral("Missing: ");
    text.append(getUserName().isEmpty() ? getSystemName() : getUserName());
}

bool PAliasPort::removeConnection(PPort* peer)
{
    if (!PPort::removeConnection(peer))
        return false;
    // Reached only after the base class has really removed peer; a refused removal does not
    // trigger the check.
    if (getConnectionCount() == 0 && gPortRegistry)
        gPortRegistry->postCheckAliasPort(this);
    return true;
}
