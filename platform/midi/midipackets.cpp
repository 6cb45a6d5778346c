/*
 * Stores timed MIDI packets in one byte buffer that is already in wire form, and turns packets
 * into messages for a sink. Adding writes a header and the bytes, while a separate offset list
 * finds each packet again. Parsing raw bytes rebuilds such a list, and the message parser then
 * walks it, carrying only the pending system-exclusive flag from packet to packet.
 */
#include "platform/midi/midipackets.h"

#include <cstring>

namespace platform::midi {

namespace {

// Time (8) and length (2) before each packet's bytes.
constexpr size_t kPacketHeaderBytes = 10;

// Lowest byte first: 0x0102 with n = 2 is written as 02 01.
void putLE(std::vector<uint8_t>& out, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t getLE(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

} // namespace

bool PacketList::add(int64_t time, const uint8_t* data, uint32_t length)
{
    // A longer packet would not fit the two-byte length field. Null data is accepted only with
    // length 0.
    if (length > kMaxPacketBytes || (length && !data))
        return false;
    // An offset stays right when the buffer reallocates, where a pointer would not.
    offsets.push_back(bytes.size());
    putLE(bytes, uint64_t(time), 8);
    putLE(bytes, length, 2);
    bytes.insert(bytes.end(), data, data + length);
    return true;
}

void PacketList::clear()
{
    bytes.clear();
    offsets.clear();
}

// The returned data points into the list's buffer, so it holds only until the next add or clear. A
// bad index gives a packet with null data, which MessageParser skips.
Packet PacketList::at(int32_t index) const
{
    Packet p;
    if (index < 0 || index >= count())
        return p;
    const uint8_t* h = bytes.data() + offsets[size_t(index)];
    p.time = int64_t(getLE(h, 8));
    p.length = uint32_t(getLE(h + 8, 2));
    p.data = h + kPacketHeaderBytes;
    return p;
}

// Packets are appended to what out already holds.
bool PacketList::parse(const uint8_t* data, size_t size, PacketList& out, std::string* error)
{
    size_t pos = 0;
    while (pos < size) {
        size_t left = size - pos;
        if (left < kPacketHeaderBytes) {
            if (error)
                *error = "packet header cut short at byte " + std::to_string(pos);
            return false;
        }
        int64_t time = int64_t(getLE(data + pos, 8));
        uint32_t length = uint32_t(getLE(data + pos + 8, 2));
        // The header check above keeps this subtraction from wrapping. With 15 bytes left, a
        // length of 5 fits and 6 is refused.
        if (length > left - kPacketHeaderBytes) {
            if (error)
                *error = "packet of " + std::to_string(length) + " bytes at byte " + std::to_string(pos)
                         + " runs past the end";
            return false;
        }
        out.add(time, data + pos + kPacketHeaderBytes, length);
        pos += kPacketHeaderBytes + length;
    }
    return true;
}

void PacketList::serialize(std::vector<uint8_t>& out) const
{
    // The stored bytes need no conversion, and out keeps its earlier content.
    out.insert(out.end(), bytes.begin(), bytes.end());
}

int32_t MessageParser::dataBytesOf(uint8_t status)
{
    if (status < 0x80)
        return -1;
    if (status < 0xF0) {
        // The low four bits are masked off, so 0xC5 counts as 0xC0 and takes one data byte, while
        // 0x93 takes two.
        uint8_t command = status & 0xF0;
        return command == 0xC0 || command == 0xD0 ? 1 : 2;
    }
    switch (status) {
    case 0xF2:
        return 2;
    case 0xF1:
    case 0xF3:
    case 0xF5:
        return 1;
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
        return 0;
    default:
        return -1;
    }
}

void MessageParser::parse(const Packet& packet, MessageSink& sink)
{
    if (!packet.data)
        return;
    uint32_t i = 0;
    while (i < packet.length) {
        uint8_t c = packet.data[i++];
        if (c == 0xF0) {
            sysexPending = true;
            sink.sysexStart(packet.time);
            sink.sysexByte(0xF0);
            continue;
        }
        if (c < 0x80) {
            if (sysexPending)
                sink.sysexByte(c);
            continue;
        }
        // Without a pending message, 0xF7 falls through to dataBytesOf, gets -1 and is skipped.
        if (c == 0xF7 && sysexPending) {
            sink.sysexByte(0xF7);
            sysexPending = false;
            sink.sysexEnd();
            continue;
        }
        int32_t n = dataBytesOf(c);
        if (n < 0)
            continue;
        // A packet of 90 3C ends early and is delivered as 0x90, 0x3C, 0.
        uint8_t d[2] = { 0, 0 };
        for (int32_t k = 0; k < n; ++k)
            if (i < packet.length)
                d[k] = packet.data[i++];
        sink.shortMessage(packet.time, c, d[0], d[1]);
    }
}

void MessageParser::parse(const PacketList& list, MessageSink& sink)
{
    for (int32_t i = 0; i < list.count(); ++i)
        parse(list.at(i), sink);
}

// Bytes of out past the returned count are left untouched: 0xC0 writes two and returns 2.
uint32_t shortMessageBytes(uint8_t status, uint8_t data1, uint8_t data2, uint8_t out[3])
{
    int32_t n = status == 0xF0 ? -1 : MessageParser::dataBytesOf(status);
    if (n < 0)
        return 0;
    out[0] = status;
    if (n > 0)
        out[1] = data1;
    if (n > 1)
        out[2] = data2;
    return uint32_t(n + 1);
}

void addSysexSlices(PacketList& list, int64_t time, const uint8_t* data, uint32_t length)
{
    uint32_t sent = 0;
    while (data && sent < length) {
        // 500 bytes go out as 230, 230 and 40. The parser joins them again because its pending
        // flag outlives a packet.
        uint32_t n = length - sent < kSysexSliceBytes ? length - sent : kSysexSliceBytes;
        list.add(time, data + sent, n);
        sent += n;
    }
}

} // namespace platform::midi
