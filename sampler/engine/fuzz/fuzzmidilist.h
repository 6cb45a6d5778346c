#pragma once
#include "sampler/pluginbase/vstplugtypes.h"

#include <cstdint>
#include <new>

// A list of up to three MIDI events as hosts make them: the record with one
// more pointer after it. Filled from five operand bytes of a fuzz record.
struct FuzzMidiList
{
    VstMidiEvent events[3];
    alignas(VstEvents) unsigned char storage[sizeof(VstEvents) + sizeof(VstEvent*)];
    VstEvents* list = new (storage) VstEvents();

    // Event i: status op[0] ^ (i × 0x10), data op[1] + i and op[2], offset
    // int8(op[3]) × (i + 1) × offsetScale, note length and detune op[4]; with
    // nonMidiThird the third event is of another type.
    VstEvents* fill(int32_t n, const uint8_t op[5], int32_t offsetScale, bool nonMidiThird)
    {
        list->numEvents = n;
        list->reserved = 0;
        // The third pointer lies past the record's declared two, in storage.
        VstEvent** pointers = vstEventRecords(list);
        for (int32_t i = 0; i < n; ++i) {
            VstMidiEvent& e = events[i];
            e = VstMidiEvent();
            e.type = i == 2 && nonMidiThird ? 6 : kVstMidiType;
            e.deltaFrames = int32_t(int8_t(op[3])) * (i + 1) * offsetScale;
            e.noteLength = op[4];
            e.detune = char(op[4]);
            e.midiData[0] = char(op[0] ^ uint8_t(i * 0x10));
            e.midiData[1] = char(op[1] + i);
            e.midiData[2] = char(op[2]);
            pointers[i] = reinterpret_cast<VstEvent*>(&e);
        }
        return list;
    }
};
