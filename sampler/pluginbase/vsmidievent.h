#pragma once
#include <cstdint>

// One channel message from the host as the kit parsed it, at its frame in
// the block it arrived for.
struct VsMidiEvent
{
    uint8_t status = 0; // kind in the upper four bits, channel in the lower; 0: none
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int8_t detune = 0; // cents of a note-on, from a VST host's event
    int32_t offset = 0;

    int32_t kind() const { return status & 0xF0; }
    int32_t channel() const { return status & 0x0F; }
};
