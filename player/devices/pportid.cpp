/*
 * Builds and takes apart the texts that identify ports, and uses them with other traits to
 * recognise a port. A descriptor is filled from a live port, stored as attributes and later
 * matched against ports, first by direction and type, then by one of several names. A query
 * filters ports by separate conditions that must hold together. An address carries names and, if
 * set, a counted reference to a port.
 */
#include "player/devices/pportid.h"

#include "framework/xml/fattributes.h"
#include "player/devices/pdevicenode.h"

#include <cstring>

CM_IMPLEMENT_CLASS(PPortDescriptor, CmObject)

namespace {

constexpr char kSeparator = '|';

// Null counts as an empty text, so a missing name equals an empty one.
bool sameName(const FTypes::String& a, const char* b)
{
    return a.compare(b ? b : "", 0) == 0;
}

// Calls visit with every entry of a "|"-separated list until it answers true.
template <class F>
bool anyEntry(const FTypes::String& list, F visit)
{
    // Empty entries are visited too: "a||b" gives a, an empty text and b. An empty list gives one
    // empty entry, which is why the callers test isEmpty first.
    const char* p = list.text();
    for (;;) {
        const char* end = strchr(p, kSeparator);
        FString entry(p, end ? int32_t(end - p) : -1);
        if (visit(entry.text()))
            return true;
        if (!end)
            return false;
        p = end + 1;
    }
}

void appendEntry(FTypes::String& list, const char* text)
{
    // An empty text added to an empty list leaves it empty, and an empty list sets no condition in
    // PPortQuery::matches.
    if (!list.isEmpty())
        list.append(kSeparator);
    list.append(text ? text : "");
}

const char* portRoleText(const PPort* port)
{
    void* obj = nullptr;
    auto* p = const_cast<PPort*>(port);
    if (p->queryInterface(IPortRole::iid, &obj) != kResultOk || !obj)
        return nullptr;
    auto* role = static_cast<IPortRole*>(obj);
    const char* text = role->getRoleText();
    role->release();
    return text;
}

} // namespace

bool makePortID(FTypes::String& id, const char* deviceName, const char* portName, bool outputLetter)
{
    if (!deviceName || !*deviceName || !portName || !*portName) {
        id = "";
        return false;
    }
    id = outputLetter ? "I" : "O";
    id.append(kSeparator).append(deviceName).append(kSeparator).append(portName);
    return true;
}

bool isValidPortID(const char* text)
{
    // The second character is read only after the first proved to be a letter, so an empty text is
    // not read past its end.
    return text && (text[0] == 'I' || text[0] == 'O') && text[1] == kSeparator;
}

bool isInputID(const char* text)
{
    return isValidPortID(text) && text[0] == 'I';
}

bool splitPortAliasName(const char* text, FTypes::String& out)
{
    if (!text)
        return false;
    const char* first = strchr(text, kSeparator);
    const char* last = strrchr(text, kSeparator);
    // A single separator makes first equal last, so "I|Synth" fails and out keeps its old text.
    // "I|Synth|Out|2" gives "2", since only the last separator counts for the name.
    if (!first || last <= first)
        return false;
    out = last + 1;
    return true;
}

bool splitPortDeviceName(const char* text, FTypes::String& out)
{
    if (!text)
        return false;
    const char* first = strchr(text, kSeparator);
    const char* last = strrchr(text, kSeparator);
    if (!first || last <= first)
        return false;
    // "I|Synth|Out" has its separators at 1 and 7, so 7 - 1 - 1 = 5 characters give "Synth". Extra
    // separators fall to the device: "I|A|B|Out" gives "A|B".
    out.assign(first + 1, int32_t(last - first - 1));
    return true;
}

bool PPortDescriptor::storeAttributes(FAttributes& list) const
{
    // The test comes before the first write, so a refused descriptor leaves the caller's list as
    // it was.
    if (!isValidPortID(id))
        return false;
    list.setString("ID", id, true);
    const struct
    {
        const char* key;
        const FString& text;
    } optional[] = { { "Type", type },         { "Subtype", subtype }, { "SysName", sysName },
                     { "UserName", userName }, { "Role", role } };
    for (const auto& entry : optional)
        if (!entry.text.isEmpty())
            list.setString(entry.key, entry.text, true);
    return true;
}

bool PPortDescriptor::loadAttributes(FAttributes& list)
{
    const char* text = list.getString("ID");
    if (!text)
        return false;
    id = text;
    const struct
    {
        const char* key;
        FString& text;
    } optional[] = { { "Type", type },         { "Subtype", subtype }, { "SysName", sysName },
                     { "UserName", userName }, { "Role", role } };
    // An absent key leaves its member untouched, so loading into a used descriptor keeps the old
    // text there.
    for (const auto& entry : optional)
        if (const char* value = list.getString(entry.key))
            entry.text = value;
    return true;
}

void PPortDescriptor::fillFromPort(const PPort* port)
{
    if (!port)
        return;
    // The ID is empty when the port lacks a device name or a name; such a descriptor matches no
    // port.
    port->getID(id);
    const FString& system = port->getSystemName();
    // The system name is kept only when it differs from the name, as comparing the name covers the
    // other case.
    sysName = system.compare(port->getName(), 0) != 0 ? system.text() : "";
    userName = port->getUserName();
    type = port->getType();
    subtype = port->getSubtype();
    const char* r = portRoleText(port);
    role = r ? r : "";
}

// Direction, type and a given subtype must agree. After that one equal name is enough, tried in
// the order name from the ID, user name, system name. Audio ports have the role as a last resort.
bool PPortDescriptor::matches(const PPort* port) const
{
    if (!port || !isValidPortID(id))
        return false;
    if (port->isOutput() != isInputID(id))
        return false;
    if (!port->isType(type.text()))
        return false;
    if (!subtype.isEmpty() && !port->isSubtype(subtype))
        return false;
    FString portName;
    if (splitPortAliasName(id, portName) && sameName(portName, port->getName()))
        return true;
    if (!userName.isEmpty() && sameName(userName, port->getUserName()))
        return true;
    if (!sysName.isEmpty() && sameName(sysName, port->getSystemName()))
        return true;
    if (!sameName(type, "audio"))
        return false;
    const char* r = role.isEmpty() ? nullptr : portRoleText(port);
    return r && sameName(role, r);
}

PPortDescriptorList::PPortDescriptorList()
    : CmArray(0, 10)
{
    // The list takes over the reference of an added descriptor, so the code that adds one does not
    // release it.
    ownership = kTakesOver;
}

PPortDescriptor* PPortDescriptorList::findDescriptor(const char* text) const
{
    for (int32_t i = 0; i < getCount(); ++i)
        if (PPortDescriptor* d = getDescriptor(i); d && sameName(d->id, text))
            return d;
    return nullptr;
}

PPortQuery::PPortQuery(int16_t dir, const char* portType)
    : direction(dir)
    , type(portType)
{
}

PPortQuery::PPortQuery(const PPortQuery& other)
    : direction(other.direction)
    , visibility(other.visibility)
    , connection(other.connection)
    , type(other.type)
    , acceptedSubtypes(other.acceptedSubtypes)
    , excludedSubtypes(other.excludedSubtypes)
    , device(other.device)
{
    excludedPorts.addAll(other.excludedPorts);
}

void PPortQuery::acceptSubtype(const char* text)
{
    appendEntry(acceptedSubtypes, text);
}

void PPortQuery::excludeSubtype(const char* text)
{
    appendEntry(excludedSubtypes, text);
}

bool PPortQuery::matches(const PPort* port) const
{
    if (!port)
        return false;
    if (visibility != kAnyVisibility && port->isVisible() != (visibility == kVisible))
        return false;
    if (connection != kAnyConnection && (port->getConnectionCount() > 0) != (connection == kConnected))
        return false;
    if (direction != kAnyDirection && port->isOutput() != (direction == kOutputs))
        return false;
    if (!type.isEmpty() && !port->isType(type))
        return false;
    // One excluded subtype refuses the port, even when the accepted list names that subtype as
    // well.
    if (!excludedSubtypes.isEmpty()
        && anyEntry(excludedSubtypes, [port](const char* entry) { return port->isSubtype(entry); }))
        return false;
    if (!acceptedSubtypes.isEmpty()
        && !anyEntry(acceptedSubtypes, [port](const char* entry) { return port->isSubtype(entry); }))
        return false;
    if (device && port->getOwner() != static_cast<FNode*>(device))
        return false;
    return excludedPorts.getIndexOfPointer(port) < 0;
}

PPortAddress::PPortAddress(const char* text)
    : kind(kName)
    , first(text)
{
}

PPortAddress::PPortAddress(const char* text, int32_t n)
    : kind(kNameAndNumber)
    , first(text)
    , number(n)
{
}

PPortAddress::PPortAddress(const char* deviceName, const char* portName)
    : kind(kDeviceAndPort)
    , first(deviceName)
    , second(portName)
{
}

PPortAddress::PPortAddress(const PPortAddress& other)
    : kind(other.kind)
    , first(other.first)
    , second(other.second)
    , number(other.number)
{
    // The member is still null from its initialiser, so this only adds a reference for the copy.
    setPort(other.port);
}

PPortAddress& PPortAddress::operator=(const PPortAddress& other)
{
    if (&other == this)
        return *this;
    kind = other.kind;
    first = other.first;
    second = other.second;
    number = other.number;
    setPort(other.port);
    return *this;
}

PPortAddress::~PPortAddress()
{
    setPort(nullptr);
}

void PPortAddress::setPort(PPort* p)
{
    // The new reference is taken before the old one is dropped, so setting the same port again
    // cannot free it in between.
    if (p)
        p->incRef();
    if (port)
        port->decRef();
    port = p;
}

bool PPortAddress::operator==(const PPortAddress& other) const
{
    return kind == other.kind && kind != kEmpty && first.compare(other.first, 0) == 0
        && second.compare(other.second, 0) == 0;
}
