#pragma once
// The sine test instrument in a host, and a MIDI drain that plays one note.
#include "platform/vst2/testplugin/vst2sine.h"
#include "player/app/quendrixaudio.h"
#include "player/app/vstplughost.h"

#include <atomic>
#include <cstdint>
#include <cstring>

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

// The test instrument made to take the player's silence flags ('Kept'),
// which it does not itself: it renders with `render` (its own when none),
// then clears the flag of every output it left anything but +0 in, unless
// told to leave output `unflagged` set whatever it holds. One at a time;
// the instrument is as it was once this goes.
struct QuendrixKeptFlags
{
    QuendrixKeptFlags(AEffect* effect, AEffectProcessProc render = nullptr)
        : effect(effect)
        , forward(effect->dispatcher)
        , own(effect->processReplacing)
        , render(render ? render : effect->processReplacing)
    {
        current = this;
        effect->dispatcher = &dispatch;
        effect->processReplacing = &process;
    }
    ~QuendrixKeptFlags()
    {
        effect->dispatcher = forward;
        effect->processReplacing = own;
        current = nullptr;
    }
    static intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        QuendrixKeptFlags& k = *current;
        if (opcode == effVendorSpecific && index == vstFourCC("kvCA") && value == vstFourCC("Kept")) {
            ++k.requests;
            k.flags = static_cast<uint8_t*>(ptr);
            k.count = ptr ? int32_t(opt) : 0;
            return ptr ? 1 : 0;
        }
        return k.forward(effect, opcode, index, value, ptr, opt);
    }
    static void process(AEffect* effect, float** inputs, float** outputs, int32_t frames)
    {
        QuendrixKeptFlags& k = *current;
        k.render(effect, inputs, outputs, frames);
        for (int32_t o = 0; o < k.count; ++o) {
            k.unsetAtCall += k.flags[o] != 1;
            bool zero = true;
            for (int32_t i = 0; i < frames && zero; ++i) {
                uint32_t bits = 0;
                std::memcpy(&bits, &outputs[o][i], sizeof bits);
                zero = bits == 0;
            }
            if (!zero && o != k.unflagged)
                k.flags[o] = 0;
        }
    }

    static inline QuendrixKeptFlags* current = nullptr;
    AEffect* effect;
    AEffectDispatcherProc forward;
    AEffectProcessProc own;
    AEffectProcessProc render;
    uint8_t* flags = nullptr;
    int32_t count = 0;
    int32_t requests = 0;
    int32_t unsetAtCall = 0;
    int32_t unflagged = -1;
};
