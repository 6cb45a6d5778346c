// A host of the published VST 2 interface that renders offline, for the host
// checks: it loads an instrument module as Linux hosts do (dlopen,
// "VSTPluginMain"), answers process level 4 (offline) on every thread, and
// plays a plan block by block on one thread, with effIdle after every block.
// It shares nothing with our framework but the interface's header.
//
//   vst2_offline_render MODULE.so PLAN OUT
//
// The plan, one item a line, in order:
//   rate <sample rate>
//   size <block size announced>
//   chunk <bank|program> <file>     state loaded with effSetChunk before resume
//   midi <delta> <status> <data1> <data2>   an event of the next block
//   block <frames> <sample position> <time flags> <ppq position> <tempo>
// A block's time is what audioMasterGetTime answers while it renders. OUT
// gets the first two outputs of every block whose flags say the transport
// plays, as interleaved 32-bit floats in the machine's order. Exit 0 when
// every block rendered, 1 otherwise.
#include "platform/vst2/vst2.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

VstTimeInfo renderTime {};
double renderRate = 48000;
intptr_t renderSize = 1024;

intptr_t offlineHost(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelOffline;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&renderTime);
    case audioMasterGetSampleRate:
        return intptr_t(renderRate);
    case audioMasterGetBlockSize:
        return renderSize;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
        if (ptr)
            std::snprintf(static_cast<char*>(ptr), kVstVendorTextSize, "Offline render");
        return 1;
    default:
        return 0;
    }
}

int refuse(const std::string& why)
{
    std::fprintf(stderr, "vst2_offline_render: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return refuse("usage: vst2_offline_render MODULE.so PLAN OUT");
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return refuse(std::string("cannot load the module: ") + dlerror());
    auto* entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
    AEffect* e = entry ? entry(&offlineHost) : nullptr;
    if (!e || e->magic != kEffectMagic)
        return refuse("the module makes no effect");
    const auto dispatch = [e](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                              float opt = 0) { return e->dispatcher(e, opcode, index, value, ptr, opt); };
    dispatch(effOpen);

    std::ifstream plan(argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!plan || !out)
        return refuse("cannot read the plan or write the render");
    std::vector<std::vector<float>> buffers;
    std::vector<float*> outputs;
    std::vector<float> frame;
    std::vector<VstMidiEvent> events;
    std::vector<char> list;
    std::string chunk;
    bool resumed = false;
    std::string line;
    while (std::getline(plan, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "rate") {
            words >> renderRate;
            dispatch(effSetSampleRate, 0, 0, nullptr, float(renderRate));
        } else if (kind == "size") {
            words >> renderSize;
            dispatch(effSetBlockSize, 0, renderSize);
        } else if (kind == "chunk") {
            std::string which, path;
            words >> which >> path;
            std::ifstream f(path, std::ios::binary);
            chunk.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            if (chunk.empty())
                return refuse("no chunk in " + path);
            dispatch(effSetChunk, which == "program" ? 1 : 0, intptr_t(chunk.size()), chunk.data());
        } else if (kind == "midi") {
            int delta = 0, status = 0, data1 = 0, data2 = 0;
            words >> delta >> status >> data1 >> data2;
            VstMidiEvent event {};
            event.type = kVstMidiType;
            event.byteSize = int32_t(sizeof(VstMidiEvent));
            event.deltaFrames = delta;
            event.midiData[0] = char(status);
            event.midiData[1] = char(data1);
            event.midiData[2] = char(data2);
            events.push_back(event);
        } else if (kind == "block") {
            int32_t frames = 0;
            renderTime = VstTimeInfo {};
            words >> frames >> renderTime.samplePos >> renderTime.flags >> renderTime.ppqPos >> renderTime.tempo;
            if (!words || frames <= 0 || frames > (1 << 20))
                return refuse("a broken block: " + line);
            renderTime.sampleRate = renderRate;
            renderTime.timeSigNumerator = 4;
            renderTime.timeSigDenominator = 4;
            if (!resumed) {
                dispatch(effMainsChanged, 0, 1);
                buffers.assign(size_t(e->numOutputs), {});
                resumed = true;
            }
            outputs.clear();
            for (auto& b : buffers) {
                b.assign(size_t(frames), 0.0f);
                outputs.push_back(b.data());
            }
            list.assign(vstEventsSize(int32_t(std::max<size_t>(events.size(), 1))), 0);
            auto* records = reinterpret_cast<VstEvents*>(list.data());
            records->numEvents = int32_t(events.size());
            for (size_t i = 0; i < events.size(); ++i)
                vstEventRecords(records)[i] = reinterpret_cast<VstEvent*>(&events[i]);
            if (!events.empty())
                dispatch(effProcessEvents, 0, 0, records);
            e->processReplacing(e, nullptr, outputs.data(), frames);
            events.clear();
            dispatch(effIdle);
            if (!(renderTime.flags & kVstTransportPlaying) || buffers.size() < 2)
                continue;
            frame.resize(size_t(frames) * 2);
            for (int32_t i = 0; i < frames; ++i) {
                frame[size_t(i) * 2] = buffers[0][size_t(i)];
                frame[size_t(i) * 2 + 1] = buffers[1][size_t(i)];
            }
            if (std::fwrite(frame.data(), sizeof(float), frame.size(), out) != frame.size())
                return refuse("cannot write the render");
        } else if (!kind.empty()) {
            return refuse("an unknown line in the plan: " + line);
        }
    }
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    return std::fclose(out) == 0 ? 0 : refuse("cannot write the render");
}
