/*
 * Presents several MIDI systems as one by putting a member number in each endpoint reference.
 * Listing tags every member's references; a port reads the tag to choose the member's port at the
 * same index, then strips it before passing the call on. Member, client and port vectors therefore
 * share one order, with null holding the place of a member that gave nothing.
 */
#include "platform/midi/midigroup.h"

namespace platform::midi {

namespace {

class GroupInputPort : public InputPort
{
public:
    std::vector<std::unique_ptr<InputPort>> ports;

    int32_t connectSource(EndpointRef source, void* refCon) override
    {
        // A reference with an empty top byte makes memberOf wrap from 0 - 1 to the largest size_t,
        // so the range check below refuses it too.
        const size_t m = MidiSystemGroup::memberOf(source);
        if (!source || m >= ports.size() || !ports[m])
            return -1;
        return ports[m]->connectSource(MidiSystemGroup::untag(source), refCon);
    }
    int32_t disconnectSource(EndpointRef source) override
    {
        const size_t m = MidiSystemGroup::memberOf(source);
        if (!source || m >= ports.size() || !ports[m])
            return -1;
        return ports[m]->disconnectSource(MidiSystemGroup::untag(source));
    }
};

class GroupOutputPort : public OutputPort
{
public:
    std::vector<std::unique_ptr<OutputPort>> ports;

    int32_t send(EndpointRef destination, const PacketList& list) override
    {
        const size_t m = MidiSystemGroup::memberOf(destination);
        if (!destination || m >= ports.size() || !ports[m])
            return -1;
        return ports[m]->send(MidiSystemGroup::untag(destination), list);
    }
};

class GroupClient : public Client
{
public:
    // One per member; null where a member gave none.
    std::vector<std::unique_ptr<Client>> clients;

    std::unique_ptr<InputPort> createInputPort(const std::string& name, PacketReceiver* receiver) override
    {
        auto port = std::make_unique<GroupInputPort>();
        // Pushing null for a missing client keeps the indexes aligned; skipping it would send
        // later members' endpoints to the wrong port.
        for (auto& c : clients)
            port->ports.push_back(c ? c->createInputPort(name, receiver) : nullptr);
        return port;
    }
    std::unique_ptr<OutputPort> createOutputPort(const std::string& name) override
    {
        auto port = std::make_unique<GroupOutputPort>();
        for (auto& c : clients)
            port->ports.push_back(c ? c->createOutputPort(name) : nullptr);
        return port;
    }
};

std::vector<EndpointEntry> groupTagged(size_t member, std::vector<EndpointEntry> entries)
{
    // Member 0 with reference 5 becomes 0x0100000000000005. The tag is ORed in, so the member's
    // top byte must be clear.
    for (EndpointEntry& e : entries)
        e.endpoint = MidiSystemGroup::tag(member, e.endpoint);
    return entries;
}

} // namespace

// Members are only appended, so tags already handed out stay valid. A client made earlier has no
// entry for the new member, and its ports answer -1 for those endpoints.
void MidiSystemGroup::add(std::unique_ptr<MidiSystem> system)
{
    if (!system)
        return;
    name += (name.empty() ? "" : " + ") + std::string(system->getName());
    members.push_back(std::move(system));
}

std::vector<EndpointEntry> MidiSystemGroup::getSources()
{
    std::vector<EndpointEntry> all;
    for (size_t m = 0; m < members.size(); ++m)
        for (const EndpointEntry& e : groupTagged(m, members[m]->getSources()))
            all.push_back(e);
    return all;
}

std::vector<EndpointEntry> MidiSystemGroup::getDestinations()
{
    std::vector<EndpointEntry> all;
    for (size_t m = 0; m < members.size(); ++m)
        for (const EndpointEntry& e : groupTagged(m, members[m]->getDestinations()))
            all.push_back(e);
    return all;
}

std::unique_ptr<Client> MidiSystemGroup::createClient(const std::string& clientName, SetupListener* listener)
{
    auto client = std::make_unique<GroupClient>();
    bool any = false;
    // Each result is stored even when null, so a client's index equals its member's tag.
    for (auto& m : members) {
        client->clients.push_back(m->createClient(clientName, listener));
        any = any || client->clients.back();
    }
    if (!any)
        return nullptr;
    return client;
}

} // namespace platform::midi
