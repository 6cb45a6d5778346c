/*
 * Holds the process's current system in one atomic pointer that is only borrowed, and stands in
 * for backends left out of the build: their open functions answer null and their has functions
 * false, so callers link either way.
 */
#include "platform/midi/midisystem.h"

#include <atomic>

namespace platform::midi {

namespace {

std::atomic<MidiSystem*> gCurrentSystem { nullptr };

} // namespace

MidiSystem* currentMidiSystem()
{
    return gCurrentSystem.load();
}

MidiSystem* setCurrentMidiSystem(MidiSystem* system)
{
    return gCurrentSystem.exchange(system);
}

#if !BRISEL_HAVE_ALSA
std::unique_ptr<MidiSystem> openAlsaSequencer(platform::sys::Clock&, std::string* error)
{
    if (error)
        *error = "built without the ALSA sequencer";
    return nullptr;
}

bool hasAlsaSequencer()
{
    return false;
}
#endif

#if !BRISEL_HAVE_JACK
std::unique_ptr<MidiSystem> openJackMidi()
{
    return nullptr;
}

bool hasJackMidi()
{
    return false;
}

void setJackMidiCycleHook(void (*)()) {}
#endif

} // namespace platform::midi
