#pragma once
#include <cstdint>

// The VST 2 style event records that the plug-in adapter hands the
// instrument: a list of pointers to events, each starting with its type and
// byte size. Type 1 is a MIDI event.
struct VstEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type = 1;
    int32_t byteSize = 24;
    int32_t deltaFrames = 0; // frame of the event inside the block
    int32_t flags = 0;
    int32_t noteLength = 0;
    int32_t noteOffset = 0;
    char midiData[4] = {};
    char detune = 0; // cents, -64..63
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;
};

struct VstEvents
{
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    VstEvent* events[2] = {}; // numEvents entries; longer lists are allocated larger
};

// byteSize counts the bytes after type and byteSize.
static_assert(sizeof(VstMidiEvent) == 24 + 8 && sizeof(VstEvent) == 32, "event records keep their layout");
