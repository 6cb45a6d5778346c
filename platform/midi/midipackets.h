#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::midi {

// Bytes of one system-exclusive packet on the send side; longer messages go
// out in slices of this size, each with the message's time.
constexpr uint32_t kSysexSliceBytes = 230;
// The longest packet a list holds; the packet length is 16 bits.
constexpr uint32_t kMaxPacketBytes = 65535;

// One packet: bytes received or sent together, with a time in nanoseconds on
// the MIDI clock (0: now). The bytes belong to the list.
struct Packet
{
    int64_t time = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Packets one after the other, as a source delivers them and a port sends
// them. Owns its bytes; grows on add. One thread at a time.
class PacketList
{
public:
    // False, and nothing added, for a length above kMaxPacketBytes.
    bool add(int64_t time, const uint8_t* data, uint32_t length);
    void clear();
    int32_t count() const { return int32_t(offsets.size()); }
    Packet at(int32_t index) const;
    bool empty() const { return offsets.empty(); }

    // The wire form a FIFO or a file hands over: per packet a little-endian
    // 64-bit time, a 16-bit length and the bytes. Every length is checked
    // against what remains; on a fault the list keeps the whole packets
    // before it and the error names the byte offset.
    static bool parse(const uint8_t* bytes, size_t size, PacketList& out, std::string* error = nullptr);
    void serialize(std::vector<uint8_t>& out) const;

private:
    std::vector<uint8_t> bytes;
    std::vector<size_t> offsets;
};

// Where the parser's messages go. Called on the thread that parses.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    // A channel or system message of one to three bytes; missing data bytes are 0.
    virtual void shortMessage(int64_t time, uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // A new system-exclusive message starts with 0xF0; one that was pending is dropped.
    virtual void sysexStart(int64_t time) = 0;
    virtual void sysexByte(uint8_t byte) = 0;
    // 0xF7 arrived: the pending message is complete.
    virtual void sysexEnd() = 0;
};

// The one parsing table of every backend. No running status: a data byte
// outside a system-exclusive message is dropped; a status inside one is
// delivered at once and the message goes on collecting; the data bytes of a
// short message are the next bytes of the same packet whatever they are, 0
// where the packet ends. The pending system-exclusive message survives
// packet and list boundaries until 0xF7, a new 0xF0 or reset.
class MessageParser
{
public:
    void parse(const Packet& packet, MessageSink& sink);
    void parse(const PacketList& list, MessageSink& sink);
    bool isSysexPending() const { return sysexPending; }
    // Drops a pending system-exclusive message (the sink is not told).
    void reset() { sysexPending = false; }

    // Data bytes that follow a status: 0, 1 or 2, or -1 for a status that
    // carries no message here (0xF4, 0xF6, 0xF7, 0xF9, 0xFD, 0xFF, 0xF0).
    static int32_t dataBytesOf(uint8_t status);

private:
    bool sysexPending = false;
};

// The bytes of a short message on the send side: up to three into out;
// answers the count, 0 for a status that sends nothing.
uint32_t shortMessageBytes(uint8_t status, uint8_t data1, uint8_t data2, uint8_t out[3]);

// Appends a system-exclusive message to the list as packets of at most
// kSysexSliceBytes, all at the given time; nothing for no bytes.
void addSysexSlices(PacketList& list, int64_t time, const uint8_t* data, uint32_t length);

} // namespace platform::midi
