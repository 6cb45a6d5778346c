/*
 * These tests drive the MIDI library with literal bytes and compare what comes out with exact
 * texts, times and counts. Parser tests go through a sink that turns calls into lines of text,
 * while the file tests build Standard MIDI Files in memory and read them back, except for two that
 * open paths on disk. The endpoint tests connect ports to in-process sources and record deliveries
 * in a receiver, which can be checked straight after an inject or pump because delivery happens
 * inside that call. Each test makes its own systems and sinks, and the one that replaces the
 * process-wide current system puts the former one back.
 */
#include "platform/midi/fifomidi.h"
#include "platform/midi/midigroup.h"
#include "platform/midi/midipackets.h"
#include "platform/midi/midisystem.h"
#include "platform/midi/smffile.h"
#include "platform/midi/smfsource.h"
#include "platform/midi/virtualmidi.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <unistd.h>

#include <string>
#include <vector>

using namespace platform::midi;

namespace {

using Bytes = std::vector<uint8_t>;

// What a parser handed on, one line per message: "t:90 3C 64" or "t:F0 01 F7".
class LogSink : public MessageSink
{
public:
    // The number of data bytes the status takes picks the format, so an unused data byte never
    // appears in the log. The longest text is a 20-character time, a colon and eight more
    // characters, which fits the 40 bytes with its terminator.
    void shortMessage(int64_t time, uint8_t status, uint8_t d1, uint8_t d2) override
    {
        char text[40];
        int n = MessageParser::dataBytesOf(status);
        if (n == 2)
            snprintf(text, sizeof text, "%lld:%02X %02X %02X", (long long)time, status, d1, d2);
        else if (n == 1)
            snprintf(text, sizeof text, "%lld:%02X %02X", (long long)time, status, d1);
        else
            snprintf(text, sizeof text, "%lld:%02X", (long long)time, status);
        log.push_back(text);
    }
    // Assigning rather than appending throws away a message that was begun and never ended, which
    // is what the "second F0 restarts" case relies on: F0 01 F0 02 F7 leaves just F0 02 F7.
    void sysexStart(int64_t time) override
    {
        sysex = std::to_string(time) + ":";
        sysexOpen = true;
    }
    // Needs sysexStart first, since back() on an empty string is undefined. The colon left by
    // sysexStart marks the first byte, which gets no space before it. The parser passes F0 and F7
    // through here too, so both show in the expected texts.
    void sysexByte(uint8_t b) override
    {
        char text[4];
        snprintf(text, sizeof text, "%02X", b);
        if (sysex.back() != ':')
            sysex += ' ';
        sysex += text;
    }
    // The line is logged at the end of the message, not at its start. A clock byte inside a sysex
    // therefore comes first in the log, although both carry the same time.
    void sysexEnd() override
    {
        log.push_back(sysex);
        sysexOpen = false;
    }

    std::vector<std::string> log;
    std::string sysex;
    bool sysexOpen = false;
};

// One parser takes all the packets in turn, so a sysex left open by one packet can go on in the
// next. Packets are timed 1, 2, 3 and so on, which lets an expected line show which packet gave
// the message its time.
std::vector<std::string> parsePackets(const std::vector<Bytes>& packets)
{
    MessageParser parser;
    LogSink sink;
    int64_t t = 1;
    for (const Bytes& p : packets)
        parser.parse(Packet { t++, p.data(), uint32_t(p.size()) }, sink);
    return sink.log;
}

// Encodes a number as a MIDI file does: seven bits a byte, highest group first, with the top bit
// set on all bytes but the last. For 500, the loop stacks 0x74 and then 0x03, and unwinding gives
// 83 74.
Bytes vlq(uint32_t v)
{
    Bytes out;
    // Thirty-two bits in groups of seven need at most five bytes.
    uint8_t stack[5];
    int n = 0;
    // The body runs once even for 0, which must still be written as one zero byte.
    do {
        stack[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v);
    // The test lowers n before the body uses it, so n is both the index and the count of bytes
    // still to come. The last byte is written at n = 0 and so gets no continuation bit.
    while (n--)
        out.push_back(uint8_t(stack[n] | (n ? 0x80 : 0)));
    return out;
}

// Joins the pieces in order, so that computed delta times can stand between literal event bytes.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A delta time of 0, then the end-of-track meta event FF 2F with a length of 0.
const Bytes kEndOfTrack = { 0x00, 0xFF, 0x2F, 0x00 };

} // namespace

TEST(MidiParsing, TableOfPackets)
{
    struct Case
    {
        const char* what;
        std::vector<Bytes> packets;
        std::vector<std::string> expected;
    };
    // Every packet gets a new status byte or loses its data: in the first case 3C 00 after a whole
    // note-on is dropped, not read as a second note. By contrast, the file reader tested further
    // down does accept running status.
    const Case cases[] = {
        { "no running status", { { 0x90, 0x3C, 0x64, 0x3C, 0x00 } }, { "1:90 3C 64" } },
        { "missing data byte is 0", { { 0x90, 0x3C } }, { "1:90 3C 00" } },
        { "program change takes one", { { 0xC3, 0x05, 0x10 } }, { "1:C3 05" } },
        { "data bytes taken whatever they are", { { 0xB0, 0xF8, 0x01 } }, { "1:B0 F8 01" } },
        { "sysex over two packets has the first time", { { 0xF0, 0x01 }, { 0x02, 0xF7 } }, { "1:F0 01 02 F7" } },
        { "clock inside sysex at once", { { 0xF0, 0x01, 0xF8, 0x02, 0xF7 } }, { "1:F8", "1:F0 01 02 F7" } },
        { "second F0 restarts", { { 0xF0, 0x01, 0xF0, 0x02, 0xF7 } }, { "1:F0 02 F7" } },
        { "lone F7 and undefined statuses", { { 0xF7, 0xF6, 0xFF, 0xF4, 0xF9, 0xFD } }, {} },
        { "system messages", { { 0xF2, 0x01, 0x02, 0xF1, 0x03, 0xFA, 0xFE } }, { "1:F2 01 02", "1:F1 03", "1:FA", "1:FE" } },
        { "stray data dropped", { { 0x01, 0x02, 0x80, 0x3C, 0x40 } }, { "1:80 3C 40" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePackets(c.packets), c.expected) << c.what;
}

// Without the reset, the second packet would complete the sysex. After it, 02 is stray data and F7
// has nothing to end, so neither reaches the sink.
TEST(MidiParsing, ResetDropsPendingSysex)
{
    MessageParser parser;
    LogSink sink;
    Bytes a = { 0xF0, 0x01 }, b = { 0x02, 0xF7 };
    parser.parse(Packet { 1, a.data(), 2 }, sink);
    EXPECT_TRUE(parser.isSysexPending());
    parser.reset();
    parser.parse(Packet { 2, b.data(), 2 }, sink);
    EXPECT_TRUE(sink.log.empty());
}

// The returned count is what a sender would transmit, and 0 means the status is not sent as a
// short message. F0 is among those, because system-exclusive data goes through addSysexSlices.
TEST(MidiSending, ShortMessagesAndSysexSlices)
{
    uint8_t out[3];
    EXPECT_EQ(shortMessageBytes(0x93, 1, 2, out), 3u);
    EXPECT_EQ(shortMessageBytes(0xD1, 1, 2, out), 2u);
    EXPECT_EQ(shortMessageBytes(0xF2, 1, 2, out), 3u);
    EXPECT_EQ(shortMessageBytes(0xF3, 1, 2, out), 2u);
    EXPECT_EQ(shortMessageBytes(0xF8, 1, 2, out), 1u);
    EXPECT_EQ(shortMessageBytes(0xF6, 1, 2, out), 0u);
    EXPECT_EQ(shortMessageBytes(0xFF, 1, 2, out), 0u);
    EXPECT_EQ(shortMessageBytes(0xF0, 1, 2, out), 0u);

    // The expected lengths are worked out from kSysexSliceBytes: full slices, then the remainder.
    // If a slice were 230 bytes, 461 would give 230, 230 and 1. A size of 0 must add no packet at
    // all, and every slice keeps the time of the whole message.
    for (uint32_t size : { 0u, 230u, 231u, 461u }) {
        Bytes sysex(size, 0x11);
        PacketList list;
        addSysexSlices(list, 5, sysex.data(), size);
        std::vector<uint32_t> lengths;
        for (int32_t i = 0; i < list.count(); ++i) {
            lengths.push_back(list.at(i).length);
            EXPECT_EQ(list.at(i).time, 5);
        }
        std::vector<uint32_t> expected;
        for (uint32_t left = size; left; left -= std::min(left, kSysexSliceBytes))
            expected.push_back(std::min(left, kSysexSliceBytes));
        EXPECT_EQ(lengths, expected) << size;
    }
}

TEST(MidiPacketList, WireFormRoundTripsAndChecksLengths)
{
    PacketList list;
    Bytes a = { 0x90, 0x3C, 0x64 }, b = { 0xF8 };
    list.add(-7, a.data(), 3);
    list.add(1500000000, b.data(), 1);
    Bytes wire;
    list.serialize(wire);
    // Each packet takes ten bytes of header and then its data, so the second header starts at byte
    // 13. The negative time checks that the sign survives the wire form.
    ASSERT_EQ(wire.size(), 10u + 3 + 10 + 1);

    PacketList back;
    ASSERT_TRUE(PacketList::parse(wire.data(), wire.size(), back));
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.at(0).time, -7);
    EXPECT_EQ(Bytes(back.at(0).data, back.at(0).data + back.at(0).length), a);
    EXPECT_EQ(back.at(1).time, 1500000000);

    std::string error;
    PacketList cut;
    // With the last byte gone, the second packet lacks its only data byte. The error gives the
    // offset of that packet's header, and the packet read before it stays in the list, so a false
    // result does not mean an empty list.
    EXPECT_FALSE(PacketList::parse(wire.data(), wire.size() - 1, cut, &error));
    EXPECT_EQ(error, "packet of 1 bytes at byte 13 runs past the end");
    EXPECT_EQ(cut.count(), 1);
    // Five bytes cannot hold even one ten-byte header.
    EXPECT_FALSE(PacketList::parse(wire.data(), 5, cut, &error));
    EXPECT_EQ(error, "packet header cut short at byte 0");
}

namespace {

// Stands in for both roles a client has to fill: it takes packets from ports and counts setup
// changes. Entries of packets and refs with the same index belong to the same delivery.
class Receiver : public PacketReceiver, public SetupListener
{
public:
    void receivePackets(const PacketList& list, void* refCon) override
    {
        for (int32_t i = 0; i < list.count(); ++i) {
            Packet p = list.at(i);
            // The bytes are copied because a Packet only points at data it does not own, while the
            // tests look at them after the call has returned.
            packets.push_back({ p.time, Bytes(p.data, p.data + p.length) });
            refs.push_back(refCon);
        }
    }
    void setupChanged() override { ++changes; }

    std::vector<std::pair<int64_t, Bytes>> packets;
    std::vector<void*> refs;
    int32_t changes = 0;
};

} // namespace

TEST(VirtualMidi, InjectReachesConnectedPortsOnly)
{
    VirtualMidiSystem system;
    Receiver r;
    auto client = system.createClient("test", &r);
    ASSERT_TRUE(client);
    auto a = std::make_shared<VirtualSource>("Keys", 1001);
    auto b = std::make_shared<VirtualSource>("Pads", 1002);
    EndpointRef ra = system.addSource(a);
    EndpointRef rb = system.addSource(b);
    // Each added endpoint gives one notification, and the client was created before both of them.
    EXPECT_EQ(r.changes, 2);
    ASSERT_EQ(system.getSources().size(), 2u);
    EXPECT_EQ(system.getSources()[1].displayName, "Pads");
    EXPECT_EQ(system.getSources()[1].uniqueID, 1002);

    auto port = client->createInputPort("Input", &r);
    int tag = 0;
    EXPECT_EQ(port->connectSource(ra, &tag), 0);
    // Connecting the same source to the same port twice is refused with a nonzero result. Had it
    // been accepted, the inject below would arrive twice.
    EXPECT_NE(port->connectSource(ra, &tag), 0);
    a->inject(3, { 0x90, 0x3C, 0x64 });
    b->inject(4, { 0x80, 0x3C, 0x00 });
    // Only the packet from a arrives, as b was never connected. The pointer given to connectSource
    // comes back with it, which is how a receiver can tell its sources apart.
    ASSERT_EQ(r.packets.size(), 1u);
    EXPECT_EQ(r.packets[0].first, 3);
    EXPECT_EQ(r.refs[0], &tag);

    EXPECT_EQ(port->disconnectSource(ra), 0);
    a->inject(5, { 0xF8 });
    EXPECT_EQ(r.packets.size(), 1u);
    // Disconnecting a source that was not connected is an error, not a silent success.
    EXPECT_NE(port->disconnectSource(rb), 0);
}

TEST(VirtualMidi, UnplugAndReplug)
{
    VirtualMidiSystem system;
    Receiver r;
    auto client = system.createClient("test", &r);
    auto port = client->createInputPort("Input", &r);
    auto a = std::make_shared<VirtualSource>("Keys", 7);
    EndpointRef ref = system.addSource(a);
    ASSERT_EQ(port->connectSource(ref, nullptr), 0);
    EXPECT_EQ(a->countConnections(), 1);
    // Removing an endpoint also drops its connections. The source object itself lives on through
    // the shared pointer, so injecting into it stays possible but reaches nobody, and a later
    // disconnect finds nothing to undo.
    EXPECT_TRUE(system.removeEndpoint(ref));
    EXPECT_EQ(a->countConnections(), 0);
    EXPECT_TRUE(system.getSources().empty());
    EXPECT_FALSE(system.removeEndpoint(ref));
    a->inject(1, { 0xF8 });
    EXPECT_TRUE(r.packets.empty());
    EXPECT_NE(port->disconnectSource(ref), 0);

    // Plugged back it is a new endpoint with the same unique id.
    auto again = std::make_shared<VirtualSource>("Keys", 7);
    EndpointRef ref2 = system.addSource(again);
    EXPECT_NE(ref2, ref);
    EXPECT_EQ(port->connectSource(ref2, nullptr), 0);
    again->inject(2, { 0xF8 });
    EXPECT_EQ(r.packets.size(), 1u);
    // Two adds and one successful removal make three. The second removal of the same endpoint
    // failed and so gave no notification.
    EXPECT_EQ(r.changes, 3);

    // A rename keeps the endpoint's reference and counts as a setup change of its own.
    EXPECT_TRUE(system.renameEndpoint(ref2, "Keys 2"));
    EXPECT_EQ(system.getSources()[0].displayName, "Keys 2");
    EXPECT_EQ(r.changes, 4);
}

TEST(VirtualMidi, DestinationCapturesAndPortGoesCleanly)
{
    VirtualMidiSystem system;
    auto d = std::make_shared<VirtualDestination>("Synth", 9);
    EndpointRef ref = system.addDestination(d);
    auto client = system.createClient("test", nullptr);
    auto out = client->createOutputPort("Output");
    PacketList list;
    Bytes bytes = { 0xB0, 0x7B, 0x00 };
    list.add(0, bytes.data(), 3);
    EXPECT_EQ(out->send(ref, list), 0);
    EXPECT_EQ(d->getCaptured().count(), 1);
    // An unknown destination makes send return an error.
    EXPECT_NE(out->send(ref + 100, list), 0);

    // A port that goes leaves no connection behind.
    Receiver r;
    auto s = std::make_shared<VirtualSource>("Keys", 1);
    EndpointRef rs = system.addSource(s);
    {
        auto in = client->createInputPort("Input", &r);
        in->connectSource(rs, nullptr);
        EXPECT_EQ(s->countConnections(), 1);
    }
    EXPECT_EQ(s->countConnections(), 0);
    // This would reach a destroyed port if the connection had outlived it.
    s->inject(1, { 0xF8 });

    system.setRefuseClients(true);
    EXPECT_FALSE(system.createClient("refused", nullptr));
}

TEST(SmfReader, ReadsTracksTempoAndRunningStatus)
{
    // Track 1: tempo 250000 us (twice the default speed) at tick 0, then end.
    Bytes tempo = cat({ { 0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90 }, kEndOfTrack });
    // Track 2: note-on at tick 0, running status note-off at tick 96, sysex.
    Bytes notes = cat({ { 0x00, 0x90, 0x3C, 0x64 }, vlq(96), { 0x3C, 0x00 }, { 0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7 },
                        kEndOfTrack });
    // The tempo stands in the first track and the notes in the second, so the times below come out
    // right only if a tempo change applies across tracks.
    Bytes file = writeSmf(1, 96, { tempo, notes });
    SmfSong song;
    std::string error;
    ASSERT_TRUE(readSmf(file.data(), file.size(), song, error)) << error;
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.trackCount, 2);
    // Meta events stay in song.events but are not counted as playable: the note-on, the note-off
    // and the sysex make three.
    EXPECT_EQ(song.countPlayable(), 3);

    std::vector<std::pair<int64_t, Bytes>> playable;
    for (const SmfEvent& e : song.events)
        if (e.kind != SmfEvent::kMeta)
            playable.push_back({ e.time, Bytes(song.dataOf(e), song.dataOf(e) + e.length) });
    ASSERT_EQ(playable.size(), 3u);
    EXPECT_EQ(playable[0], std::make_pair(int64_t(0), Bytes { 0x90, 0x3C, 0x64 }));
    // 96 ticks of a quarter at 250 ms.
    EXPECT_EQ(playable[1], std::make_pair(int64_t(250000000), Bytes { 0x90, 0x3C, 0x00 }));
    // The file stores the sysex as F0, a length of 3 and three bytes. The reader drops the length
    // and puts F0 in front of the data, giving four bytes ready to send. Likewise, the note-off
    // above has its running status 0x90 filled in.
    EXPECT_EQ(playable[2], std::make_pair(int64_t(250000000), Bytes { 0xF0, 0x43, 0x10, 0xF7 }));
    EXPECT_EQ(song.lengthNanos(), 250000000);
}

TEST(SmfReader, SmpteDivision)
{
    // 25 frames of 40 ticks: a tick is 1 ms.
    Bytes track = cat({ vlq(500), { 0x90, 0x40, 0x40 }, kEndOfTrack });
    // The high byte 0xE7 is -25 as a signed byte, the form that marks frames per second, and the
    // low byte 0x28 is 40. That makes 1000 ticks a second, so 500 ticks are half a second whatever
    // the tempo.
    Bytes file = writeSmf(0, 0xE728, { track });
    SmfSong song;
    std::string error;
    ASSERT_TRUE(readSmf(file.data(), file.size(), song, error)) << error;
    EXPECT_EQ(song.events[0].time, 500000000);
}

// Three deltas of 0x0FFFFFFF ticks at one tick a quarter and the slowest
// tempo: 13.5 billion seconds, past the nanoseconds an int64 counts. The
// times stay in order, held at the latest, and the length in seconds is whole.
TEST(SmfReader, TimesPastTheRangeOfNanosecondsAreHeldAtTheLatest)
{
    // The largest number that four bytes of seven bits can hold, and so the longest delta time a
    // file may have.
    const Bytes delta = vlq(0x0FFFFFFF);
    Bytes track = cat({ { 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF }, delta, { 0x90, 0x3C, 0x40 }, delta,
                        { 0x80, 0x3C, 0x00 }, delta, { 0xFF, 0x2F, 0x00 } });
    Bytes file = writeSmf(0, 1, { track });
    SmfSong song;
    std::string error;
    ASSERT_TRUE(readSmf(file.data(), file.size(), song, error)) << error;
    const double tick = double(0xFFFFFF) / 1e6;
    // The tempo and the end of track count as events here, so index 1 is the note-on and index 3
    // the end.
    ASSERT_EQ(song.events.size(), 4u);
    // One delta is about 4.5036e18 ns, still within range. Doubles of that size lie 512 apart, so
    // the exact comparison needs the reader's arithmetic to round as this expression does.
    EXPECT_EQ(song.events[1].time, std::llround(0x0FFFFFFF * tick * 1e9));
    // Two deltas come to about 9.007e18 ns, a little under the int64 maximum of 9.223e18. The
    // expectation therefore holds only while kSmfLatestNanos is no later than that, and moving the
    // limit closer to the maximum would change this result.
    EXPECT_EQ(song.events[2].time, kSmfLatestNanos);
    EXPECT_EQ(song.events[3].time, kSmfLatestNanos);
    EXPECT_EQ(song.lengthNanos(), kSmfLatestNanos);
    // The length in seconds is a double and is not held back, so it shows all three deltas. The
    // tolerance of 1000 seconds is tiny beside 13.5 billion.
    EXPECT_NEAR(song.lengthSeconds, 3.0 * 0x0FFFFFFF * tick, 1e3);
}

// The offsets follow from the layout: a 14-byte header and an 8-byte chunk header put the first
// track's data at byte 22. In most one-track cases, byte 22 is then the delta time and byte 23 the
// status.
TEST(SmfReader, FaultsNameTheirOffset)
{
    Bytes good = cat({ { 0x00, 0x90, 0x3C, 0x64 }, kEndOfTrack });
    Bytes two = writeSmf(1, 96, { good, good });
    // Each track holds 8 bytes, so the first ends at byte 30 and the whole file at 46. Taking
    // three bytes off leaves 43, inside the second track's data.
    Bytes cutSecond(two.begin(), two.end() - 3);
    Bytes oneMissing = writeSmf(1, 96, { good });
    // Byte 11 is the low byte of the header's track count, which now promises a track that the
    // file does not hold.
    oneMissing[11] = 2;

    struct Case
    {
        const char* what;
        Bytes file;
        std::string error;
    };
    const Case cases[] = {
        { "text", { 'h', 'e', 'l', 'l', 'o' }, "not a Standard MIDI File (no \"MThd\" at byte 0)" },
        { "empty", {}, "not a Standard MIDI File (no \"MThd\" at byte 0)" },
        { "short header", { 'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 1 }, "header of 2 bytes is shorter than 6 at byte 4" },
        { "header past end", { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 }, "header of 6 bytes at byte 8 runs past the end at byte 10" },
        { "second track cut", cutSecond,
          "track 2 is cut short (its chunk of 8 bytes at byte 30 runs past the end at byte 43)" },
        { "track missing", oneMissing, "track 2 is missing (the file ends at byte 30)" },
        { "no running status", writeSmf(0, 96, { { 0x00, 0x3C, 0x64 } }),
          "track 1: data byte 0x3C without a running status at byte 23" },
        { "long number", writeSmf(0, 96, { { 0x81, 0x82, 0x83, 0x84, 0x05 } }),
          "track 1: delta time longer than four bytes at byte 22" },
        { "cut message", writeSmf(0, 96, { { 0x00, 0x90, 0x3C } }), "track 1: message cut short at byte 23" },
        { "sysex past end", writeSmf(0, 96, { { 0x00, 0xF0, 0x05, 0x01 } }),
          "track 1: system-exclusive data of 5 bytes at byte 25 runs past the track's end at byte 26" },
        { "status as data", writeSmf(0, 96, { { 0x00, 0x90, 0x3C, 0x90 } }),
          "track 1: status byte 0x90 where a data byte belongs at byte 25" },
        { "realtime in file", writeSmf(0, 96, { { 0x00, 0xF8 } }), "track 1: status byte 0xF8 is not allowed in a file at byte 23" },
        { "zero division", writeSmf(0, 0, { good }), "a division of 0 ticks at byte 12" },
        { "zero ticks per SMPTE frame", writeSmf(0, 0xE700, { good }),
          "a division of 0 ticks per SMPTE frame at byte 12" },
    };
    for (const Case& c : cases) {
        SmfSong song;
        std::string error;
        EXPECT_FALSE(readSmf(c.file.data(), c.file.size(), song, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // A failed read leaves no events, even where an earlier track was sound, as in the case
        // with the second track cut.
        EXPECT_TRUE(song.events.empty()) << c.what;
    }
}

TEST(SmfReader, FilesAreReadOnlyWhenRegular)
{
    SmfSong song;
    std::string error;
    EXPECT_FALSE(readSmfFile("/nonexistent/song.mid", song, error));
    EXPECT_EQ(error, "cannot be opened (No such file or directory)");
    // A directory can be opened for reading, so it needs a check of its own and gets a different
    // message from a missing file.
    EXPECT_FALSE(readSmfFile("/tmp", song, error));
    EXPECT_EQ(error, "is not a regular file");
}

// With no tempo event, the default of 500000 us a quarter applies. At 96 ticks a quarter, the
// three notes fall at 0, 250 and 500 ms after the start.
TEST(SmfSource, PumpsDueEventsWithTheirOwnTimes)
{
    Bytes track = cat({ { 0x00, 0x90, 0x3C, 0x64 }, vlq(48), { 0x80, 0x3C, 0x00 }, vlq(48), { 0x90, 0x3E, 0x64 },
                        kEndOfTrack });
    Bytes file = writeSmf(0, 96, { track });
    SmfSong song;
    std::string error;
    ASSERT_TRUE(readSmf(file.data(), file.size(), song, error)) << error;

    VirtualMidiSystem system;
    Receiver r;
    auto client = system.createClient("test", nullptr);
    auto port = client->createInputPort("Input", &r);
    // The song is moved into the source, so it must not be read after this line.
    auto source = std::make_shared<SmfSource>("File", 1, std::move(song));
    port->connectSource(system.addSource(source), nullptr);

    // Before start is called, nothing is due, however late the time given.
    EXPECT_EQ(source->pumpUntil(1000000000), 0);
    const int64_t start = 1000000000;
    source->start(start);
    EXPECT_EQ(source->getEndTime(), start + 500000000);
    platform::sys::TestClock clock(start + 100000000);
    EXPECT_EQ(source->pump(clock), 1);
    // The limit is inclusive: the second note is due at exactly this time and is sent.
    EXPECT_EQ(source->pumpUntil(start + 250000000), 1);
    EXPECT_FALSE(source->isFinished());
    // This pump comes 400 ms after the last note was due. The note still carries its own time of
    // 500 ms, not that of the pump, as the checks below show.
    EXPECT_EQ(source->pumpUntil(start + 900000000), 1);
    EXPECT_TRUE(source->isFinished());
    ASSERT_EQ(r.packets.size(), 3u);
    EXPECT_EQ(r.packets[0].first, start);
    EXPECT_EQ(r.packets[1].first, start + 250000000);
    EXPECT_EQ(r.packets[2].first, start + 500000000);
    EXPECT_EQ(r.packets[2].second, (Bytes { 0x90, 0x3E, 0x64 }));
}

// The result is the number of leading bytes that may be passed on now, with the rest kept until
// more arrives. In 80 3C 00 90, the first three make a whole message and the lone 0x90 waits.
TEST(FifoSource, HoldsBackACutMessage)
{
    struct Case
    {
        Bytes chunk;
        size_t complete;
    };
    // An unfinished sysex is passed on whole, since the parser can carry it over to the next
    // packet. Stray data bytes also go through: holding them would gain nothing, as no later byte
    // can make them a message.
    const Case cases[] = {
        { { 0x90, 0x3C, 0x64 }, 3 },
        { { 0x90, 0x3C }, 0 },
        { { 0x80, 0x3C, 0x00, 0x90 }, 3 },
        { { 0xC0 }, 0 },
        { { 0xF0, 0x01, 0x02 }, 3 },
        { { 0xF8 }, 1 },
        { { 0x01, 0x02 }, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FifoSource::completeLength(c.chunk.data(), c.chunk.size()), c.complete);
}

TEST(MidiSystemChoice, CurrentSystemAndAlsa)
{
    VirtualMidiSystem system;
    MidiSystem* before = setCurrentMidiSystem(&system);
    EXPECT_EQ(currentMidiSystem(), &system);
    // The former system must come back before this function ends, because the current one is a
    // local object that is destroyed here. It is done ahead of the skip below, which returns
    // early.
    setCurrentMidiSystem(before);

    if (access("/dev/snd/seq", R_OK | W_OK) != 0 || !hasAlsaSequencer())
        GTEST_SKIP() << "no ALSA sequencer here";
    std::string error;
    auto alsa = openAlsaSequencer(platform::sys::systemClock(), &error);
    ASSERT_TRUE(alsa) << error;
    Receiver r;
    auto client = alsa->createClient("Quendrix test", &r);
    ASSERT_TRUE(client);
    auto port = client->createInputPort("Input", &r);
    // The check below asks that no source name begins with the client's name. A name that has it
    // further along, or not at all, passes.
    ASSERT_TRUE(port);
    // Our own ports are not listed as the system's endpoints.
    for (const EndpointEntry& e : alsa->getSources())
        EXPECT_NE(e.displayName.find("Quendrix test"), 0u);
}

// Two systems as one: each one's endpoints keep their ids and names, and
// connections and sends reach the system an endpoint came from.
TEST(MidiSystemGroup, MembersKeepTheirEndpointsApart)
{
    auto first = std::make_unique<VirtualMidiSystem>();
    auto second = std::make_unique<VirtualMidiSystem>();
    // The group takes ownership of both systems, and these plain pointers stay valid only as long
    // as the group does. They let the test change a member from behind the group's back.
    VirtualMidiSystem* a = first.get();
    VirtualMidiSystem* b = second.get();
    auto keys = std::make_shared<VirtualSource>("Keys", 5);
    auto pads = std::make_shared<VirtualSource>("Pads", 5);
    auto synth = std::make_shared<VirtualDestination>("Synth", 9);
    // Equal references in both members.
    ASSERT_EQ(a->addSource(keys), b->addSource(pads));
    b->addDestination(synth);
    MidiSystemGroup group;
    group.add(std::move(first));
    group.add(std::move(second));
    // A null member is ignored, which keeps the count at 2 and the joined name free of an empty
    // part.
    group.add(nullptr);
    EXPECT_EQ(group.count(), 2);
    EXPECT_STREQ(group.getName(), "Virtual MIDI + Virtual MIDI");
    const std::vector<EndpointEntry> sources = group.getSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].displayName, "Keys");
    EXPECT_EQ(sources[1].displayName, "Pads");
    // Both members gave out the same reference, so the group must make them differ or a connection
    // could not tell which system it means. The unique ids pass through unchanged, and both are 5.
    EXPECT_NE(sources[0].endpoint, sources[1].endpoint);
    EXPECT_EQ(sources[1].uniqueID, 5);

    Receiver r;
    auto client = group.createClient("test", &r);
    ASSERT_TRUE(client);
    auto port = client->createInputPort("Input", &r);
    int tag = 0;
    ASSERT_EQ(port->connectSource(sources[1].endpoint, &tag), 0);
    keys->inject(1, { 0xF8 });
    pads->inject(2, { 0xFA });
    // Both sources were played, but only the second member's was connected. A group that mixed up
    // the equal references would deliver the F8 from the first.
    ASSERT_EQ(r.packets.size(), 1u);
    EXPECT_EQ(r.packets[0].second, Bytes { 0xFA });
    EXPECT_EQ(r.refs[0], &tag);
    EXPECT_EQ(port->disconnectSource(sources[1].endpoint), 0);
    // The group has two members, so a reference made for member 7 must be refused rather than used
    // as an index.
    EXPECT_NE(port->connectSource(MidiSystemGroup::tag(7, 1), nullptr), 0) << "no such member";

    auto out = client->createOutputPort("Output");
    PacketList list;
    const Bytes note = { 0x90, 60, 1 };
    list.add(0, note.data(), 3);
    ASSERT_EQ(group.getDestinations().size(), 1u);
    // Only the second member has a destination, so a send that went to the first would not be
    // captured by it.
    EXPECT_EQ(out->send(group.getDestinations()[0].endpoint, list), 0);
    EXPECT_EQ(synth->getCaptured().count(), 1);
    // Listeners hear every member.
    const int32_t before = r.changes;
    a->addSource(std::make_shared<VirtualSource>("More", 6));
    EXPECT_EQ(r.changes, before + 1);

    // A group whose members all refuse gives no client.
    auto refusing = std::make_unique<VirtualMidiSystem>();
    refusing->setRefuseClients(true);
    MidiSystemGroup none;
    none.add(std::move(refusing));
    EXPECT_FALSE(none.createClient("refused", nullptr));
}

TEST(SmfReader, ThePlayersDemoSong)
{
    SmfSong song;
    std::string error;
    // The path starts from the source directory set by the build, so the test does not depend on
    // the working directory. The counts and length below describe that one file and must change
    // along with it.
    ASSERT_TRUE(readSmfFile(std::string(BRISEL_SOURCE_DIR) + "/deliverables/player/demo.mid", song, error)) << error;
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.trackCount, 5);
    // Three program changes and the on and off of 120 notes in four parts.
    EXPECT_EQ(song.countPlayable(), 3 + 2 * 120);
    EXPECT_EQ(song.lengthNanos(), 9000000000);
}
