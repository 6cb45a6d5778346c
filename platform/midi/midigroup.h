#pragma once
#include "platform/midi/midisystem.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::midi {

// Several MIDI systems as one (the ALSA sequencer beside JACK MIDI): their
// endpoints one after the other, each system's references kept apart by a
// tag in the reference's top byte, and clients that are a client of each
// member that gives one. A member's listener calls reach the group's
// client's listener as they come. Threads as the members have them.
class MidiSystemGroup : public MidiSystem
{
public:
    // Member references stay below this bit.
    static constexpr int kTagShift = 56;

    void add(std::unique_ptr<MidiSystem> system);
    int32_t count() const { return int32_t(members.size()); }

    const char* getName() const override { return name.c_str(); }
    std::vector<EndpointEntry> getSources() override;
    std::vector<EndpointEntry> getDestinations() override;
    // Null only when no member gives a client.
    std::unique_ptr<Client> createClient(const std::string& clientName, SetupListener* listener) override;

    // The member a reference belongs to and its own reference there.
    static size_t memberOf(EndpointRef ref) { return size_t(ref >> kTagShift) - 1; }
    static EndpointRef untag(EndpointRef ref) { return ref & ((EndpointRef(1) << kTagShift) - 1); }
    static EndpointRef tag(size_t member, EndpointRef ref) { return EndpointRef(member + 1) << kTagShift | ref; }

private:
    std::vector<std::unique_ptr<MidiSystem>> members;
    std::string name;
};

} // namespace platform::midi
