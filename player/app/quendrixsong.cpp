/*
 * Plays one Standard MIDI File as a MIDI source on a clock that the caller supplies. The song is
 * parsed whole by load, handed to a source inside a virtual MIDI system by install, and placed on
 * the clock by start. Events are stored with times relative to the song's start, so startTime is
 * added wherever they are compared with the clock. Two cursors walk the event list forward
 * independently, one for program changes and one for the next playable event, and start rewinds
 * both. The key and program tables given by the instrument are read only when the notes are
 * counted.
 */
#include "player/app/quendrixsong.h"

#include "platform/midi/smfsource.h"
#include "platform/midi/virtualmidi.h"

#include <algorithm>
#include <limits>

namespace {

// The song's endpoint: the one source of its system.
constexpr int32_t kSongUniqueID = 1;

std::string baseName(const std::string& path)
{
    // "songs/a.mid" gives "a.mid"; a path without a slash is returned whole.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Starts with an empty song, so the methods can use the pointer without testing it for null.
QuendrixSong::QuendrixSong()
    : song(std::make_shared<const platform::midi::SmfSong>())
{
}

QuendrixSong::~QuendrixSong()
{
    // The process holds a plain pointer to the system, so it is taken back before the members are
    // destroyed.
    uninstall();
}

bool QuendrixSong::load(const std::string& path, std::string& errorLine)
{
    std::string fault;
    // Parsed into a new object, because a source may still share the present song.
    auto read = std::make_shared<platform::midi::SmfSong>();
    if (!platform::midi::readSmfFile(path, *read, fault)) {
        errorLine = "quendrix: " + path + ": " + fault;
        // A failed load drops the earlier song too; the name stays as it was.
        song = std::make_shared<const platform::midi::SmfSong>();
        return false;
    }
    song = std::move(read);
    name = baseName(path);
    return true;
}

void QuendrixSong::install()
{
    // A second call must not run on: it would record our own system as the previous one.
    if (system)
        return;
    system = std::make_unique<platform::midi::VirtualMidiSystem>();
    // The source is built from the name and song as they are now, so load has to come before
    // install.
    source = std::make_shared<platform::midi::SmfSource>(name, kSongUniqueID, song);
    system->addSource(source);
    previous = platform::midi::setCurrentMidiSystem(system.get());
}

void QuendrixSong::uninstall()
{
    if (!system)
        return;
    // Restores the earlier system only while ours is still the current one; a system set by
    // someone else since then is left in place.
    if (platform::midi::currentMidiSystem() == system.get())
        platform::midi::setCurrentMidiSystem(previous);
    source.reset();
    system.reset();
}

void QuendrixSong::start(int64_t clockNanos)
{
    startTime = clockNanos;
    nextProgramChange = 0;
    nextLooked = 0;
    if (source)
        source->start(clockNanos);
}

int32_t QuendrixSong::pumpUntil(int64_t clockNanos)
{
    return source ? source->pumpUntil(clockNanos) : 0;
}

int64_t QuendrixSong::getEndTime() const
{
    const int64_t length = song->lengthNanos();
    // Compared by subtraction, because startTime + length could overflow before it was checked.
    if (length > platform::midi::kSmfLatestNanos - startTime)
        return platform::midi::kSmfLatestNanos;
    return startTime + length;
}

int64_t QuendrixSong::getStopTime() const
{
    const int64_t length = song->lengthNanos();
    if (length > platform::midi::kSmfLatestNanos - kTailNanos - startTime)
        return platform::midi::kSmfLatestNanos;
    return startTime + length + kTailNanos;
}

double QuendrixSong::getLengthSeconds() const
{
    return song->lengthSeconds;
}

int32_t QuendrixSong::takeProgramChanges(int64_t clockNanos, uint8_t (&changes)[16][2])
{
    int32_t count = 0;
    // Relies on the events being in time order: the first one not yet due ends the walk, and the
    // cursor stays on it for the next call.
    for (; nextProgramChange < song->events.size(); ++nextProgramChange) {
        const platform::midi::SmfEvent& e = song->events[nextProgramChange];
        if (startTime + e.time > clockNanos)
            break;
        const uint8_t* d = song->dataOf(e);
        // Program changes have the status 0xC0 to 0xCF; the low four bits are the channel.
        if (e.kind != platform::midi::SmfEvent::kMessage || e.length < 2 || (d[0] & 0xF0) != 0xC0)
            continue;
        // Looks for an entry of the same channel to overwrite. If C3 05 and C3 09 are both due,
        // one entry remains, C3 09. One entry per channel keeps the count within 16.
        int32_t at = 0;
        while (at < count && (changes[at][0] & 0x0F) != (d[0] & 0x0F))
            ++at;
        changes[at][0] = d[0];
        changes[at][1] = d[1];
        count = std::max(count, at + 1);
    }
    return count;
}

int64_t QuendrixSong::nextEventAfter(int64_t clockNanos)
{
    const std::vector<platform::midi::SmfEvent>& events = song->events;
    // Meta events are passed over because they are not played. The cursor never goes back, hence
    // the rule that the times asked for must not decrease.
    while (nextLooked < events.size()
           && (events[nextLooked].kind == platform::midi::SmfEvent::kMeta
               || startTime + events[nextLooked].time <= clockNanos))
        ++nextLooked;
    return nextLooked < events.size() ? startTime + events[nextLooked].time : std::numeric_limits<int64_t>::max();
}

void QuendrixSong::setProgramKeys(int32_t slot, const uint8_t keys[16])
{
    if (slot < 0 || slot >= int32_t(programKeys.size()))
        return;
    // Key 60 is bit 4 of byte 7: 60 >> 3 is 7 and 60 & 7 is 4.
    for (int32_t k = 0; k < 128; ++k)
        programKeys[size_t(slot)][size_t(k)] = (keys[k >> 3] >> (k & 7)) & 1;
    // One flag serves all slots: after the first call, a slot that was never described counts as
    // having no zones at all.
    programKeysKnown = true;
}

void QuendrixSong::setProgramChoices(int32_t channel, const int8_t slots[128])
{
    if (channel < 0 || channel >= int32_t(programChoices.size()))
        return;
    // Every negative slot is stored as -1; the others are at most 127, so they can index
    // programKeys directly.
    for (size_t v = 0; v < 128; ++v)
        programChoices[size_t(channel)][v] = slots[v] < 0 ? int8_t(-1) : slots[v];
    programChoicesKnown.set(size_t(channel));
}

QuendrixSong::ChannelNotes QuendrixSong::countNotes() const
{
    ChannelNotes counts;
    std::array<uint8_t, 16> program {};
    for (size_t c = 0; c < program.size(); ++c)
        program[c] = uint8_t(c);
    for (const platform::midi::SmfEvent& e : song->events) {
        if (e.kind != platform::midi::SmfEvent::kMessage || e.length < 2)
            continue;
        const uint8_t* d = song->dataOf(e);
        const size_t channel = d[0] & 0x0F;
        if ((d[0] & 0xF0) == 0xC0) {
            const size_t value = d[1] & 0x7F;
            // Without a table for the channel, the value itself is the slot. A negative choice
            // leaves the channel's program unchanged.
            const int8_t chosen = programChoicesKnown[channel] ? programChoices[channel][value] : int8_t(value);
            if (chosen >= 0)
                program[channel] = uint8_t(chosen);
        } else if ((d[0] & 0xF0) == 0x90 && e.length >= 3 && d[2] > 0) {
            // A note-on of velocity 0 does not get here, since MIDI treats it as a note-off.
            ++counts.notes[channel];
            if (programKeysKnown && !programKeys[program[channel]][d[1] & 0x7F])
                ++counts.withoutZone[channel];
        }
    }
    return counts;
}
