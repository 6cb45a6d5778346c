/*
 * Builds a test plug-in in two forms, a sine instrument and a watcher of blocks, chosen by the
 * flag makeProbe gets. The host holds the AEffect inside a Vst2Probe, and its object field leads
 * each callback back to that probe. MIDI comes in through the dispatcher and sets the sounding
 * note, which the instrument's next render call reads. Dispatcher calls other than idle ones, MIDI
 * lists and the first rendered blocks become text lines, kept in memory and appended to the log if
 * one is named. effClose deletes the probe, so neither effect nor lines can be used afterwards.
 */
#include "platform/vst2/testplugin/vst2probe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kProbeOutputs = 4;
constexpr int32_t kWatcherChannels = 2;
constexpr int32_t kProbeParams = 2;
constexpr int32_t kProbeMostParams = 65536;
constexpr int32_t kProbeLoggedBlocks = 16;
constexpr const char* kProbeChunk = "probe chunk";

// Everything one probe owns. The AEffect the host points to lies inside it, so a probe must stay
// at its address until effClose.
struct Vst2Probe
{
    AEffect effect;
    audioMasterCallback host = nullptr;
    std::vector<std::string> lines;
    std::string logPath;
    std::string gridPath;
    // Last remainder probeNoteGrid wrote. A position of zero or more never gives -1, so the first
    // playing block is written.
    int64_t grid = -1;
    FILE* played = nullptr;
    bool watcher = false;
    std::vector<float> parameters { 0.5f, 0.25f };
    char programName[24] = "Probe";
    ERect rect { 0, 0, 200, 320 };
    float sampleRate = 44100;
    int32_t note = -1;
    double phase = 0;
    int32_t idleCalls = 0;
    int32_t editIdleCalls = 0;
    int32_t blocks = 0;
    std::string chunk = kProbeChunk;

    // Opening and closing the file for each line pushes the line out at once, so what was logged
    // so far outlives a host that dies later.
    void write(const std::string& line)
    {
        lines.push_back(line);
        if (logPath.empty())
            return;
        if (FILE* f = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }

    // The line is written after the host returns, so anything the host sends into the dispatcher
    // during the call stands before it in the record. text goes to the line alone; the host gets
    // ptr.
    intptr_t ask(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0,
                 const char* text = nullptr)
    {
        const intptr_t answer = host(&effect, opcode, index, value, ptr, opt);
        char line[160];
        std::snprintf(line, sizeof line, "host %d %ld%s%s", opcode, long(answer), text ? " " : "", text ? text : "");
        write(line);
        return answer;
    }

    // For requests the host answers by filling a buffer. Zeroing it makes an unanswered request
    // read as empty text, and the forced last byte ends a reply that filled it.
    intptr_t askText(int32_t opcode)
    {
        char text[256] = {};
        const intptr_t answer = host(&effect, opcode, 0, 0, text, 0);
        text[sizeof text - 1] = 0;
        char line[320];
        std::snprintf(line, sizeof line, "host %d %ld %s", opcode, long(answer), text);
        write(line);
        return answer;
    }
};

Vst2Probe* probeOf(AEffect* effect)
{
    return effect ? static_cast<Vst2Probe*>(effect->object) : nullptr;
}

// Where the host's blocks fall in its timeline while it plays: the sample
// position of a block's start, modulo the block's length, written down each
// time it changes.
void probeNoteGrid(Vst2Probe* p, int32_t frames)
{
    const auto* time = reinterpret_cast<const VstTimeInfo*>(
        p->host(&p->effect, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid, nullptr, 0));
    if (time && p->played)
        std::fprintf(p->played, "block %d %.0f %d %.17g %.17g\n", frames, time->samplePos, time->flags,
                     time->ppqPos, time->tempo);
    if (!time || !(time->flags & kVstTransportPlaying) || frames <= 0 || p->gridPath.empty())
        return;
    // Position 1000 in blocks of 256 gives 232, and so does 1256, the block after it; a jump to
    // 1024 gives 0 and is written. frames is above zero here, as the division needs.
    const int64_t grid = int64_t(time->samplePos) % frames;
    if (grid == p->grid)
        return;
    p->grid = grid;
    if (FILE* f = std::fopen(p->gridPath.c_str(), "a")) {
        std::fprintf(f, "grid %lld %d\n", static_cast<long long>(grid), frames);
        std::fclose(f);
    }
}

// Shared body of probeProcess and probeProcessReplacing: replacing overwrites the outputs,
// otherwise the sine is added to what they hold. Needs kProbeOutputs buffers of at least frames
// samples.
void probeRender(AEffect* effect, float** outputs, int32_t frames, bool replacing)
{
    Vst2Probe* p = probeOf(effect);
    ++p->blocks;
    if (p->played) {
        const auto* time = reinterpret_cast<const VstTimeInfo*>(
            p->host(effect, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid, nullptr, 0));
        std::fprintf(p->played, "block %d %.0f %d %.17g %.17g\n", frames, time ? time->samplePos : -1.0,
                     time ? time->flags : -1, time ? time->ppqPos : 0.0, time ? time->tempo : 0.0);
    }
    // blocks was raised above, so blocks 1 to 16 are logged. Without a time record from the host
    // its fields read -1.
    if (p->blocks <= kProbeLoggedBlocks) {
        const auto* time = reinterpret_cast<const VstTimeInfo*>(
            p->host(effect, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid, nullptr, 0));
        char line[160];
        std::snprintf(line, sizeof line, "process %d %d %d %.0f %.1f", replacing ? 1 : 0, frames,
                      time ? time->flags : -1, time ? time->samplePos : -1.0, time ? time->tempo : -1.0);
        p->write(line);
    }
    // Cycles per sample: key 69 at 44100 gives 440 / 44100, about 0.00998, and key 81 twice that.
    // With no note the step is 0 and the phase rests until the next one.
    const double step = p->note >= 0 ? 440.0 * std::pow(2.0, (p->note - 69) / 12.0) / p->sampleRate : 0.0;
    for (int32_t i = 0; i < frames; ++i) {
        const float v = p->note >= 0 ? float(std::sin(p->phase * 2.0 * M_PI)) * p->parameters[0] : 0.0f;
        p->phase += step;
        p->phase -= std::floor(p->phase);
        for (int32_t o = 0; o < kProbeOutputs; ++o)
            outputs[o][i] = replacing ? v : outputs[o][i] + v;
    }
}

void probeProcess(AEffect* effect, float**, float** outputs, int32_t frames)
{
    probeRender(effect, outputs, frames, false);
}

void probeProcessReplacing(AEffect* effect, float**, float** outputs, int32_t frames)
{
    probeRender(effect, outputs, frames, true);
}

// The watcher passes what it is given on unchanged.
void watcherProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    Vst2Probe* p = probeOf(effect);
    if (!p->gridPath.empty() || p->played)
        probeNoteGrid(p, frames);
    // A host that passes one buffer as input and output needs no copy, and memmove copes with a
    // partial overlap. max keeps a negative frame count from becoming a huge size.
    for (int32_t c = 0; c < kWatcherChannels; ++c)
        if (inputs && inputs[c] && outputs[c] != inputs[c])
            std::memmove(outputs[c], inputs[c], sizeof(float) * size_t(std::max(frames, 0)));
}

// numParams is taken from parameters.size() in makeProbe and the vector keeps that size, so
// passing this check makes the index valid for it.
bool probeHasParameter(AEffect* effect, int32_t index)
{
    return index >= 0 && index < effect->numParams;
}

void probeSetParameter(AEffect* effect, int32_t index, float value)
{
    if (probeHasParameter(effect, index))
        probeOf(effect)->parameters[size_t(index)] = value;
}

float probeGetParameter(AEffect* effect, int32_t index)
{
    return probeHasParameter(effect, index) ? probeOf(effect)->parameters[size_t(index)] : 0.0f;
}

void probeCopy(void* ptr, const char* text, size_t size)
{
    std::snprintf(static_cast<char*>(ptr), size, "%s", text);
}

// Cuts the text to fit with its terminator; size must be at least 1, as size - 1 is unsigned. In
// eight bytes 0.500000 would become 0.50000.
void probeCopyText(void* ptr, std::string text, size_t size)
{
    text.resize(std::min(text.size(), size - 1));
    std::memcpy(ptr, text.c_str(), text.size() + 1);
}

// Writes one line for the whole list: key 69 pressed at velocity 100 on the first sample gives
// "events 1 144 69 100 0". Entries that are not MIDI count in the number but add no fields.
void probeEvents(Vst2Probe* p, const VstEvents* events)
{
    std::string line = "events " + std::to_string(events->numEvents);
    VstEvent* const* records = vstEventRecords(events);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = records[i];
        if (!e || e->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
        const int32_t status = uint8_t(midi->midiData[0]);
        const int32_t key = uint8_t(midi->midiData[1]);
        const int32_t velocity = uint8_t(midi->midiData[2]);
        if (p->played)
            std::fprintf(p->played, "midi %d %d %d %d\n", midi->deltaFrames, status, key, velocity);
        for (const int32_t v : {status, key, velocity, midi->deltaFrames}) {
            line += ' ';
            line += std::to_string(v);
        }
        // The mask drops the channel, so 0x93 is a note-on too, and one with velocity 0 falls to
        // the release branch. The last key pressed wins: with 60 then 64 held, releasing 60 leaves
        // 64 sounding.
        if ((status & 0xF0) == 0x90 && velocity)
            p->note = key;
        else if (((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) && key == p->note)
            p->note = -1;
    }
    p->write(line);
}

intptr_t probeDispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    Vst2Probe* p = probeOf(effect);
    // Idle calls return before the log line is written; their totals come out in the counts line
    // on effClose.
    if (opcode == effIdle) {
        ++p->idleCalls;
        return 1;
    }
    if (opcode == effEditIdle) {
        ++p->editIdleCalls;
        return 0;
    }
    char line[200];
    const bool textIn = (opcode == effCanDo || opcode == effSetProgramName) && ptr;
    std::snprintf(line, sizeof line, "dispatch %d %d %ld %g%s%s", opcode, index, long(value), double(opt),
                  textIn ? " " : "", textIn ? static_cast<const char*>(ptr) : "");
    p->write(line);
    switch (opcode) {
    case effOpen:
        p->ask(audioMasterCanDo, 0, 0, const_cast<char*>(kVstHostCanDoSendEvents), 0, kVstHostCanDoSendEvents);
        p->ask(audioMasterCanDo, 0, 0, const_cast<char*>(kVstHostCanDoSendMidiEvent), 0,
               kVstHostCanDoSendMidiEvent);
        p->ask(audioMasterCanDo, 0, 0, const_cast<char*>(kVstHostCanDoSizeWindow), 0, kVstHostCanDoSizeWindow);
        p->askText(audioMasterGetVendorString);
        p->askText(audioMasterGetProductString);
        p->ask(audioMasterGetVendorVersion);
        p->ask(audioMasterGetLanguage);
        p->ask(audioMasterGetAutomationState);
        return 0;
    case effClose: {
        // The counts and the open file are reached through p, so both are dealt with before the
        // delete. The record in memory goes with it, leaving the counts line in the log file
        // alone.
        std::snprintf(line, sizeof line, "counts %d %d %d", p->idleCalls, p->editIdleCalls, p->blocks);
        p->write(line);
        if (p->played)
            std::fclose(p->played);
        delete p;
        return 1;
    }
    case effSetSampleRate:
        if (opt > 0)
            p->sampleRate = opt;
        return 0;
    case effMainsChanged:
        if (value)
            p->ask(audioMasterGetCurrentProcessLevel);
        return 0;
    case effGetProgram:
        return 0;
    case effSetProgramName:
        if (ptr)
            probeCopy(p->programName, static_cast<const char*>(ptr), sizeof p->programName);
        return 0;
    case effGetProgramName:
        if (ptr)
            probeCopy(ptr, p->programName, kVstProgramNameSize);
        return 0;
    case effGetParamName:
        // The index is below 65536 here, so the remainder leaves it as it is and parameter 2 is
        // named P2. Index 1 and those out of range get Other below.
        if (ptr && index >= 2 && probeHasParameter(effect, index)) {
            // Names of their own, as an instrument's parameters have.
            std::snprintf(static_cast<char*>(ptr), kVstParameterTextSize, "P%d", index % kProbeMostParams);
        } else if (ptr) {
            probeCopy(ptr, index == 0 ? "Level" : "Other", kVstParameterTextSize);
        }
        return 0;
    case effGetParamDisplay:
        if (ptr && probeHasParameter(effect, index))
            probeCopyText(ptr, std::to_string(p->parameters[size_t(index)]), kVstParameterTextSize);
        return 0;
    case effCanBeAutomated:
        return probeHasParameter(effect, index) ? 1 : 0;
    case effGetChunk:
        if (!ptr)
            return 0;
        *static_cast<void**>(ptr) = p->chunk.data();
        // The host gets a pointer into chunk, not a copy, good until the next effSetChunk or
        // effClose. At first the size is 11, without the terminator.
        return intptr_t(p->chunk.size());
    case effSetChunk:
        if (ptr && value > 0)
            p->chunk.assign(static_cast<const char*>(ptr), size_t(value));
        return 1;
    case effProcessEvents:
        if (ptr)
            probeEvents(p, static_cast<const VstEvents*>(ptr));
        return 1;
    case effEditGetRect:
        if (ptr)
            *static_cast<ERect**>(ptr) = &p->rect;
        return 1;
    case effEditOpen:
        p->ask(audioMasterSizeWindow, p->rect.right, p->rect.bottom);
        return 1;
    case effGetOutputProperties: {
        if (!ptr || index < 0 || index >= kProbeOutputs)
            return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        *pin = VstPinProperties();
        // Integer division pairs the outputs: 0 and 1 both read "Probe 1+2", 2 and 3 read "Probe
        // 3+4".
        std::snprintf(pin->label, sizeof pin->label, "Probe %d+%d", index / 2 * 2 + 1, index / 2 * 2 + 2);
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        pin->arrangementType = kSpeakerArrStereo;
        return 1;
    }
    case effGetPlugCategory:
        return p->watcher ? kVstPlugCategoryUnknown : kVstPlugCategorySynth;
    case effGetEffectName:
    case effGetProductString:
        if (ptr)
            probeCopy(ptr, p->watcher ? kVst2GridProbeName : "Probe", kVstEffectNameSize);
        return 1;
    case effGetVendorString:
        if (ptr)
            probeCopy(ptr, "Probe Makers", kVstVendorTextSize);
        return 1;
    case effGetVendorVersion:
        return 7;
    case effCanDo:
        if (!ptr)
            return 0;
        return std::strcmp(static_cast<const char*>(ptr), kVstCanDoReceiveMidiEvent) == 0
                || std::strcmp(static_cast<const char*>(ptr), kVstCanDoReceiveEvents) == 0
            ? 1
            : -1;
    case effGetVstVersion:
        return kVstVersion;
    case effGetNumMidiInputChannels:
        return 16;
    default:
        return 0;
    }
}

// Reads the environment once, so later changes to the variables do not reach a probe already made.
// The new probe belongs to its effect and lives until effClose.
AEffect* makeProbe(audioMasterCallback host, bool watcher)
{
    if (!host)
        return nullptr;
    auto* p = new Vst2Probe;
    p->host = host;
    p->watcher = watcher;
    if (const char* path = std::getenv(kVst2ProbeLogVariable))
        p->logPath = path;
    if (const char* path = std::getenv(kVst2ProbeGridVariable); path && watcher)
        p->gridPath = path;
    if (const char* path = std::getenv(watcher ? kVst2ProbeBlocksVariable : kVst2ProbePlayedVariable))
        // Line by line: a host that aborts on its way out leaves them whole.
        if ((p->played = std::fopen(path, "a")))
            std::setvbuf(p->played, nullptr, _IOLBF, 0);
    AEffect& e = p->effect;
    e.dispatcher = probeDispatch;
    e.process = probeProcess;
    e.processReplacing = probeProcessReplacing;
    e.setParameter = probeSetParameter;
    e.getParameter = probeGetParameter;
    e.numPrograms = 1;
    // A host check compares Ardour with the probe in the place of an
    // instrument of thousands of parameters; the watcher beside them keeps
    // its two.
    if (const char* count = std::getenv(kVst2ProbeParametersVariable); count && !watcher) {
        // Text without a number gives 0, which the range check refuses, leaving two parameters. A
        // count of 5 keeps 0.5 and 0.25 and adds three zeros.
        const long n = std::strtol(count, nullptr, 10);
        if (n >= kProbeParams && n <= kProbeMostParams)
            p->parameters.resize(size_t(n), 0.0f);
    }
    e.numParams = int32_t(p->parameters.size());
    e.numInputs = watcher ? kWatcherChannels : 0;
    e.numOutputs = watcher ? kWatcherChannels : kProbeOutputs;
    e.flags = (watcher ? 0 : effFlagsIsSynth) | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsHasEditor;
    if (watcher)
        e.processReplacing = watcherProcessReplacing;
    e.object = p;
    e.uniqueID = watcher ? vstFourCC("QGrd") : vstFourCC("QPrb");
    e.version = 7;
    // Comes last, once object and the callbacks are set, because the host may call into the effect
    // while it answers.
    p->ask(audioMasterVersion);
    return &e;
}

} // namespace

AEffect* vst2ProbeMain(audioMasterCallback host)
{
    return makeProbe(host, false);
}

AEffect* vst2GridProbeMain(audioMasterCallback host)
{
    return makeProbe(host, true);
}

std::vector<std::string> vst2ProbeLines(AEffect* effect)
{
    // The dispatcher is compared before the object is cast, since another plug-in's object would
    // point to some other type. The caller gets a copy of the lines.
    Vst2Probe* p = effect && effect->dispatcher == probeDispatch ? probeOf(effect) : nullptr;
    return p ? p->lines : std::vector<std::string>();
}
