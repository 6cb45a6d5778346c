#pragma once
// The sine test instrument in a host, and a MIDI drain that plays one note.
#include "platform/vst2/testplugin/vst2sine.h"
#include "player/app/quendrixaudio.h"
#include "player/app/vstplughost.h"

#include <atomic>

struct QuendrixTestNote : IQuendrixMidiDrain
{
    explicit QuendrixTestNote(int32_t key = 69)
        : key(key)
    {
        setQuendrixMidiDrain(this);
    }
    ~QuendrixTestNote() { setQuendrixMidiDrain(nullptr); }
    int32_t drainEvents(VstEvent* const* records, int32_t maximum) override
    {
        if (sent.exchange(true) || maximum < 1)
            return 0;
        auto* midi = reinterpret_cast<VstMidiEvent*>(records[0]);
        midi->midiData[0] = char(0x90);
        midi->midiData[1] = char(key);
        midi->midiData[2] = 100;
        return 1;
    }
    void clearNoteTable() override { clears.fetch_add(1); }
    int32_t key;
    std::atomic<bool> sent { false };
    std::atomic<int32_t> clears { 0 };
};

struct QuendrixTestPlug
{
    QuendrixTestPlug()
    {
        plug = host.loadPluginEntry(VstPlugHost::kExpectedName, &vst2SineMain);
        state = plug ? vst2SineState(plug->getEffect()) : nullptr;
    }
    ~QuendrixTestPlug()
    {
        if (plug)
            host.closePlugin(plug);
    }
    // The level of the second output pair (0 silent, 1 as the first).
    void setSecondPairLevel(float level) { state->parameters[state->program][2] = level; }

    VstPlugHost host;
    VstPlug* plug = nullptr;
    Vst2SineState* state = nullptr;
};
