// Packet lists in their wire form, then the parsing table over what they
// hold: the parser must never read past a packet and must keep its rules
// (no message from a lone data byte, every system-exclusive message framed).
#include "platform/midi/midipackets.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CheckingSink : public platform::midi::MessageSink
{
public:
    void shortMessage(int64_t, uint8_t status, uint8_t, uint8_t) override
    {
        if (status < 0x80 || status == 0xF0 || status == 0xF7 || platform::midi::MessageParser::dataBytesOf(status) < 0)
            abort();
    }
    void sysexStart(int64_t) override
    {
        open = true;
        first = true;
    }
    void sysexByte(uint8_t b) override
    {
        if (!open || (first && b != 0xF0) || (!first && b == 0xF0))
            abort();
        first = false;
    }
    void sysexEnd() override
    {
        if (!open)
            abort();
        open = false;
    }

    bool open = false;
    bool first = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::midi::PacketList list;
    platform::midi::PacketList::parse(data, size, list);
    platform::midi::MessageParser parser;
    CheckingSink sink;
    parser.parse(list, sink);
    // The raw bytes as one packet too, as a FIFO delivers them.
    platform::midi::Packet whole { 0, data, uint32_t(size > 65535 ? 65535 : size) };
    parser.parse(whole, sink);
    return 0;
}
