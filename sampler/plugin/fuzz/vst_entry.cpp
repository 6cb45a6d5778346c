// A host of the published interface that sends anything: event lists (any
// type, status, data and frame offset), process calls of any length, block
// sizes, rates, the host's time (any doubles), suspend and resume, chunks
// and parameter text queries. The input is a list of records, a code byte
// and its operands; past the end every byte reads as 0.
#include "sampler/engine/fuzz/fuzzinput.h"
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

VstTimeInfo gVstEntryTime;

intptr_t vstEntryHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    return opcode == audioMasterGetTime ? reinterpret_cast<intptr_t>(&gVstEntryTime) : 0;
}

AEffect* vstEntryEffect()
{
    static AEffect* effect = [] {
        AEffect* e = VstEffectAdapter::start(std::make_unique<VstEffectAdapter>(&vstEntryHost, &VstSamplerEditEntry));
        if (!e)
            abort();
        return e;
    }();
    return effect;
}

intptr_t vstEntryDispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
{
    AEffect* e = vstEntryEffect();
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* effect = vstEntryEffect();
    constexpr int32_t kMaxFrames = 4096;
    std::vector<std::vector<float>> buffers(size_t(effect->numOutputs), std::vector<float>(kMaxFrames));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    FuzzInput in { data, size };
    vstEntryDispatch(effMainsChanged, 0, 1);
    for (int32_t records = 0; in.more() && records < 256; ++records) {
        switch (in.nextByte() % 8) {
        case 0: { // an event list of up to 8 events
            const int32_t n = in.nextByte() % 9;
            std::vector<VstMidiEvent> midi(static_cast<size_t>(n));
            std::vector<char> storage(vstEventsSize(n));
            auto* list = reinterpret_cast<VstEvents*>(storage.data());
            list->numEvents = n;
            for (int32_t i = 0; i < n; ++i) {
                VstMidiEvent& m = midi[size_t(i)];
                m.type = in.nextByte() % 8 == 0 ? kVstSysExType : kVstMidiType;
                for (int32_t b = 0; b < 3; ++b)
                    m.midiData[b] = char(in.nextByte());
                m.deltaFrames = int16_t(in.nextByte() | (in.nextByte() << 8));
                m.detune = char(in.nextByte());
                vstEventRecords(list)[i] = in.nextByte() % 16 == 0 ? nullptr : reinterpret_cast<VstEvent*>(&m);
            }
            vstEntryDispatch(effProcessEvents, 0, 0, list);
            break;
        }
        case 1:
        case 2: { // a block, replacing or adding
            const int32_t frames = (in.nextByte() | (in.nextByte() << 8)) % (kMaxFrames + 1);
            if (in.nextByte() & 1)
                effect->processReplacing(effect, nullptr, outputs.data(), frames);
            else
                effect->process(effect, nullptr, outputs.data(), frames);
            for (auto& b : buffers)
                for (int32_t f = 0; f < frames; ++f)
                    if (!std::isfinite(b[size_t(f)]))
                        abort();
            break;
        }
        case 3: // a block size, refused past the kit's limit
            vstEntryDispatch(effSetBlockSize, 0, in.nextInt() % 8192);
            break;
        case 4:
            vstEntryDispatch(effSetSampleRate, 0, 0, nullptr, in.nextFloat());
            break;
        case 5: // the host's time, any values
            gVstEntryTime.samplePos = double(in.nextFloat());
            gVstEntryTime.ppqPos = double(in.nextFloat());
            gVstEntryTime.tempo = double(in.nextFloat());
            gVstEntryTime.flags = in.nextInt();
            break;
        case 6:
            vstEntryDispatch(effMainsChanged, 0, in.nextByte() & 1);
            break;
        case 7: { // a text query into a buffer of the interface's size
            static constexpr int32_t kQueries[][2] = { { effGetParamName, 24 }, { effGetParamLabel, 8 },
                { effGetParamDisplay, 8 }, { effGetProgramName, 24 }, { effGetEffectName, 32 } };
            const auto& q = kQueries[in.nextByte() % 5];
            const int32_t index = int16_t(in.nextByte() | (in.nextByte() << 8));
            std::vector<char> text(size_t(q[1]), 'x');
            vstEntryDispatch(q[0], index, 0, text.data());
            if (std::memchr(text.data(), 0, text.size()) == nullptr)
                abort();
            break;
        }
        }
    }
    vstEntryDispatch(effMainsChanged, 0, 0);
    return 0;
}
