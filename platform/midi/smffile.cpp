/*
 * Turns the bytes of a Standard MIDI File into one time-ordered list of events, and writes such
 * files from ready-made track bytes. readSmfFile loads a file and hands it to readSmf, which
 * checks the header, walks the chunks and lets a TrackReader append each track's events to the
 * shared song. Only when the last track is in are the events sorted by tick and given times, since
 * a tempo event in one track changes the times of later events in the others. A failure on the way
 * leaves the song empty and a text in error.
 */
#include "platform/midi/smffile.h"

#include "platform/sys/byteorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::midi {

namespace {

// A song of more events than this is refused: a small file of tiny deltas
// must not grow into gigabytes of events.
constexpr size_t kMaxSmfEvents = 4 * 1024 * 1024;
// Microseconds per quarter note until a tempo event says otherwise.
constexpr uint32_t kDefaultTempo = 500000;

std::string atByte(size_t pos)
{
    return " at byte " + std::to_string(pos);
}

std::string hexByte(uint8_t b)
{
    char text[8];
    snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// Reads the events of one "MTrk" chunk. Offsets in errors are file offsets.
class TrackReader
{
public:
    TrackReader(const uint8_t* file, size_t begin, size_t end, uint16_t track, SmfSong& song, std::string& error)
        : file(file)
        , pos(begin)
        , end(end)
        , track(track)
        , song(song)
        , error(error)
    {
    }

    // Walks the chunk until its end or an end-of-track event; bytes after that event are ignored.
    // In running, 0 means that no status is in force, which no status byte can be mistaken for.
    // Ticks add up in 64 bits, so many long deltas do not wrap.
    bool read()
    {
        uint8_t running = 0;
        uint64_t tick = 0;
        while (pos < end) {
            uint32_t delta = 0;
            if (!readNumber(delta, "delta time"))
                return false;
            tick += delta;
            if (pos >= end)
                return fail("event cut short after its delta time" + atByte(pos));
            size_t eventStart = pos;
            uint8_t status = file[pos];
            if (status < 0x80) {
                if (!running)
                    return fail("data byte " + hexByte(status) + " without a running status" + atByte(pos));
                // pos stays on the data byte here. In 90 3C 64 00 3C 00 the second event, after
                // its delta 00, starts at 3C, takes 90 from running and reads 3C 00 as its two
                // data bytes.
                status = running;
            } else {
                ++pos;
            }
            if (status < 0xF0) {
                running = status;
                uint8_t command = status & 0xF0;
                // Program change (C0) and channel pressure (D0) have one data byte, the other
                // channel messages two.
                uint32_t n = command == 0xC0 || command == 0xD0 ? 1 : 2;
                if (end - pos < n)
                    return fail("message cut short" + atByte(eventStart));
                for (uint32_t k = 0; k < n; ++k)
                    if (file[pos + k] >= 0x80)
                        return fail("status byte " + hexByte(file[pos + k]) + " where a data byte belongs"
                                    + atByte(pos + k));
                // With one data byte, the byte after it may lie past the chunk's end, so it is not
                // read.
                uint8_t bytes[3] = { status, file[pos], n > 1 ? file[pos + 1] : uint8_t(0) };
                pos += n;
                if (!add(tick, SmfEvent::kMessage, 0, bytes, n + 1))
                    return false;
                continue;
            }
            // System-exclusive and meta events cancel the running status.
            running = 0;
            if (status == 0xF0 || status == 0xF7) {
                uint32_t length = 0;
                if (!readNumber(length, "system-exclusive length"))
                    return false;
                // Compared with what is left, because pos never passes end and the difference
                // therefore cannot wrap.
                if (length > end - pos)
                    return fail("system-exclusive data of " + std::to_string(length) + " bytes" + atByte(pos)
                                + " runs past the track's end" + atByte(end));
                // F0 packets start with their status; an F7 escape is raw bytes.
                if (!add(tick, SmfEvent::kSysex, 0, status == 0xF0 ? &status : nullptr, status == 0xF0 ? 1 : 0,
                         file + pos, length))
                    return false;
                pos += length;
                continue;
            }
            if (status == 0xFF) {
                if (pos >= end)
                    return fail("meta event cut short" + atByte(eventStart));
                uint8_t type = file[pos++];
                uint32_t length = 0;
                if (!readNumber(length, "meta event length"))
                    return false;
                if (length > end - pos)
                    return fail("meta event of " + std::to_string(length) + " bytes" + atByte(pos)
                                + " runs past the track's end" + atByte(end));
                if (!add(tick, SmfEvent::kMeta, type, nullptr, 0, file + pos, length))
                    return false;
                pos += length;
                // The end-of-track event is kept in the song, so the song's length reaches to it
                // even when the last note lies earlier.
                if (type == 0x2F)
                    return true;
                continue;
            }
            return fail("status byte " + hexByte(status) + " is not allowed in a file" + atByte(eventStart));
        }
        return true;
    }

private:
    // Tracks count from 0 in the code and from 1 in the texts. The answer is false each time, so
    // that callers can return the call itself.
    bool fail(const std::string& text)
    {
        error = "track " + std::to_string(track + 1) + ": " + text;
        return false;
    }

    // At most four bytes, seven bits each.
    bool readNumber(uint32_t& value, const char* what)
    {
        size_t start = pos;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos >= end)
                return fail(std::string(what) + " cut short" + atByte(start));
            uint8_t b = file[pos++];
            // The top bit says that another byte follows: 81 48 gives 1 << 7 | 0x48 = 200. Four
            // bytes reach 0x0FFFFFFF at most, which fits the value.
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return fail(std::string(what) + " longer than four bytes" + atByte(start));
    }

    // Appends head and then body to the song's one byte store and notes where they lie. The event
    // keeps an offset and no pointer, because the store moves as it grows. The head carries a
    // status byte that does not stand next to the data in the file, as with a running status or an
    // F0 packet.
    bool add(uint64_t tick, SmfEvent::Kind kind, uint8_t metaType, const uint8_t* head, uint32_t headLength,
             const uint8_t* body = nullptr, uint32_t bodyLength = 0)
    {
        // The song is shared by the readers of its tracks, so the limit counts the events of all
        // tracks together.
        if (song.events.size() >= kMaxSmfEvents)
            return fail("more than " + std::to_string(kMaxSmfEvents) + " events" + atByte(pos));
        SmfEvent e;
        e.tick = tick;
        e.kind = kind;
        e.metaType = metaType;
        e.track = track;
        e.offset = uint32_t(song.bytes.size());
        e.length = headLength + bodyLength;
        if (headLength)
            song.bytes.insert(song.bytes.end(), head, head + headLength);
        if (bodyLength)
            song.bytes.insert(song.bytes.end(), body, body + bodyLength);
        song.events.push_back(e);
        return true;
    }

    const uint8_t* file;
    size_t pos;
    size_t end;
    uint16_t track;
    SmfSong& song;
    std::string& error;
};

// A time in nanoseconds, held at kSmfLatestNanos: a small file of long
// deltas at the slowest tempo passes the range of the type.
int64_t smfNanos(double seconds)
{
    const double nanos = seconds * 1e9;
    // The comparison comes before the conversion, since llround gives no usable result for a value
    // outside its type's range.
    return nanos < double(kSmfLatestNanos) ? int64_t(std::llround(nanos)) : kSmfLatestNanos;
}

// Times from ticks: the tempo events of every track, in merged order, or the
// SMPTE frame rate.
void assignTimes(SmfSong& song)
{
    auto division = uint16_t(song.division);
    bool smpte = division & 0x8000;
    double secondsPerTickSmpte = 0.0;
    if (smpte) {
        // The high byte is the frame rate negated, the low byte the ticks per frame: 0xE728 has
        // 0xE7 = -25 and 0x28 = 40, so a tick lasts 1 / (25 * 40) s = 1 ms.
        int32_t fps = -int32_t(int8_t(division >> 8));
        int32_t perFrame = division & 0xFF;
        // 29 stands for 29.97 drop-frame.
        double rate = fps == 29 ? 29.97 : double(fps);
        secondsPerTickSmpte = 1.0 / (rate * (perFrame ? perFrame : 1));
    }
    // The running sum stays in seconds as a double and each event's time is rounded from it, so
    // that rounding to nanoseconds does not add up over the song.
    double seconds = 0.0;
    uint64_t lastTick = 0;
    uint32_t tempo = kDefaultTempo;
    for (SmfEvent& e : song.events) {
        // At the default tempo and a division of 480, a tick is 0.5 / 480 s, about 1.04 ms.
        double step = smpte ? secondsPerTickSmpte : double(tempo) / 1e6 / double(division);
        seconds += double(e.tick - lastTick) * step;
        lastTick = e.tick;
        e.time = smfNanos(seconds);
        // A tempo event has its own time by the old tempo already and governs only what comes
        // after it. Its data 07 A1 20 is 500000 microseconds per quarter note. A tempo of 0 is
        // passed over, as it would give all later ticks no duration. With an SMPTE division tempo
        // events have no effect.
        if (!smpte && e.kind == SmfEvent::kMeta && e.metaType == 0x51 && e.length == 3) {
            const uint8_t* d = song.dataOf(e);
            uint32_t t = uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2];
            if (t)
                tempo = t;
        }
    }
    song.lengthSeconds = seconds;
}

} // namespace

int32_t SmfSong::countPlayable() const
{
    int32_t n = 0;
    for (const SmfEvent& e : events)
        n += e.kind != SmfEvent::kMeta;
    return n;
}

bool readSmf(const uint8_t* data, size_t size, SmfSong& song, std::string& error)
{
    song = SmfSong();
    // Empties the song again, so that a fault in a later track leaves no events of the earlier
    // ones behind.
    auto failed = [&](const std::string& text) {
        song = SmfSong();
        error = text;
        return false;
    };
    if (size < 4 || memcmp(data, "MThd", 4) != 0)
        return failed("not a Standard MIDI File (no \"MThd\" at byte 0)");
    if (size < 8)
        return failed("header cut short" + atByte(4));
    uint32_t headerLength = sys::loadBE32(data + 4);
    if (headerLength < 6)
        return failed("header of " + std::to_string(headerLength) + " bytes is shorter than 6" + atByte(4));
    // size is at least 8 here, so the subtraction cannot wrap. With a header of at least 6 bytes,
    // passing this check also means that bytes 8 to 13, read below, are there.
    if (headerLength > size - 8)
        return failed("header of " + std::to_string(headerLength) + " bytes" + atByte(8) + " runs past the end"
                      + atByte(size));
    song.format = sys::loadBE16(data + 8);
    song.trackCount = sys::loadBE16(data + 10);
    song.division = sys::loadBE16(data + 12);
    if (song.format > 2)
        return failed("unknown format " + std::to_string(song.format) + atByte(8));
    if (song.trackCount == 0)
        return failed("no tracks" + atByte(10));
    if ((song.division & 0x8000) == 0 && song.division == 0)
        return failed("a division of 0 ticks" + atByte(12));
    if (song.division & 0x8000) {
        int32_t fps = -int32_t(int8_t(uint16_t(song.division) >> 8));
        if (fps != 24 && fps != 25 && fps != 29 && fps != 30)
            return failed("unknown SMPTE frame rate " + std::to_string(fps) + atByte(12));
        if ((song.division & 0xFF) == 0)
            return failed("a division of 0 ticks per SMPTE frame" + atByte(12));
    }
    // A header longer than 6 bytes is allowed; what follows its three words is skipped.
    size_t pos = 8 + size_t(headerLength);
    int32_t track = 0;
    // Only "MTrk" chunks count towards the header's number of tracks. Once that many are read the
    // loop ends, and whatever follows in the file is not looked at.
    while (track < song.trackCount) {
        if (size - pos < 8) {
            if (pos == size)
                return failed("track " + std::to_string(track + 1) + " is missing (the file ends" + atByte(pos) + ")");
            return failed("track " + std::to_string(track + 1) + " is cut short (chunk header" + atByte(pos)
                          + " runs past the end" + atByte(size) + ")");
        }
        uint32_t length = sys::loadBE32(data + pos + 4);
        bool isTrack = memcmp(data + pos, "MTrk", 4) == 0;
        if (length > size - pos - 8) {
            if (isTrack)
                return failed("track " + std::to_string(track + 1) + " is cut short (its chunk of "
                              + std::to_string(length) + " bytes" + atByte(pos) + " runs past the end" + atByte(size) + ")");
            return failed("chunk of " + std::to_string(length) + " bytes" + atByte(pos) + " runs past the end"
                          + atByte(size));
        }
        size_t begin = pos + 8;
        pos = begin + length;
        // Chunks of other kinds are skipped, as readers of the format must.
        if (!isTrack)
            continue;
        TrackReader reader(data, begin, pos, uint16_t(track), song, error);
        // The reader has set the error already; going through failed keeps that text and empties
        // the song.
        if (!reader.read())
            return failed(error);
        ++track;
    }
    // The tracks were appended one after another, so a stable sort keeps track order at equal
    // ticks: a tempo event at tick 0 of the first track still precedes a note at tick 0 of the
    // second. It must run before assignTimes, whose unsigned tick differences would wrap on a tick
    // smaller than the last.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const SmfEvent& a, const SmfEvent& b) { return a.tick < b.tick; });
    assignTimes(song);
    return true;
}

bool readSmfFile(const std::string& path, SmfSong& song, std::string& error)
{
    song = SmfSong();
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the check below
    // could refuse it.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be opened (") + strerror(errno) + ")";
        return false;
    }
    struct stat st;
    // Asks the open descriptor and not the path, so the file checked is the one that is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "is not a regular file";
        return false;
    }
    if (size_t(st.st_size) > kMaxSmfFileBytes) {
        close(fd);
        error = "is larger than " + std::to_string(kMaxSmfFileBytes) + " bytes";
        return false;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    // A read may bring fewer bytes than asked for, or be interrupted by a signal before it brings
    // any. An end of file or an error stops the loop, and the count below then reports the file as
    // not read whole.
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    if (got != bytes.size()) {
        error = "cannot be read whole (" + std::to_string(got) + " of " + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    return readSmf(bytes.data(), bytes.size(), song, error);
}

// Values go out as given. The 16-bit fields keep the low 16 bits, so a division of -6360 and one
// of 0xE728 write the same bytes. No end-of-track event is added: each track's bytes must bring
// their own.
std::vector<uint8_t> writeSmf(int32_t format, int32_t division, const std::vector<std::vector<uint8_t>>& tracks)
{
    // The header's tag as the first bytes: g++ 12 takes an insert into the
    // empty vector for an overflow.
    std::vector<uint8_t> out {'M', 'T', 'h', 'd'};
    // Most significant byte first, as the format stores its numbers: 6 becomes 00 00 00 06.
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    auto put16 = [&](uint32_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    put32(6);
    put16(uint32_t(format));
    put16(uint32_t(tracks.size()));
    put16(uint32_t(division));
    for (const auto& t : tracks) {
        out.insert(out.end(), { 'M', 'T', 'r', 'k' });
        put32(uint32_t(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

} // namespace platform::midi
