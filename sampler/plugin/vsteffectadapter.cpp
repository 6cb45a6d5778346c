#include "sampler/plugin/vsteffectadapter.h"

#include "sampler/engine/renderpace.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace aukit = platform::aukit;

namespace {

aukit::ComponentDescription vstEffectDescription()
{
    aukit::ComponentDescription d;
    d.type = aukit::fourCharCode("aumu");
    d.subtype = aukit::fourCharCode("VsSr");
    d.manufacturer = aukit::fourCharCode("Kvld");
    return d;
}

// The instrument writes its texts into room of our own; the host gets at
// most `size` bytes of them, terminated, since hosts pass buffers no larger
// than the interface's limits.
constexpr int32_t kVstEffectScratchSize = 256;

struct VstEffectText
{
    char text[kVstEffectScratchSize] = {};

    void copyTo(void* ptr, int32_t size)
    {
        text[kVstEffectScratchSize - 1] = 0;
        const size_t n = std::min(std::strlen(text), size_t(size - 1));
        std::memcpy(ptr, text, n);
        static_cast<char*>(ptr)[n] = 0;
    }
};

// What the instrument asks of its host through the kit goes to the host's
// callback: what it can do, a file to edit, its product's name.
int32_t vstEffectHostCanDo(void* user, const char* text)
{
    return int32_t(static_cast<VstEffectAdapter*>(user)->callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

aukit::Status vstEffectHostEditFile(void* user, const char* path)
{
    return static_cast<VstEffectAdapter*>(user)->callHost(audioMasterEditFile, 0, 0, const_cast<char*>(path)) != 0
        ? aukit::kNoErr
        : aukit::kGenericFailure;
}

aukit::Status vstEffectHostProduct(void* user, char* text)
{
    return static_cast<VstEffectAdapter*>(user)->callHost(audioMasterGetProductString, 0, 0, text) != 0
        ? aukit::kNoErr
        : aukit::kGenericFailure;
}

// Rates outside what audio devices run at are a host's mistake (or hostile):
// the render's time arithmetic assumes a block lasts a sane time.
bool isDeviceRate(float rate)
{
    constexpr float kLowestDeviceRate = 1000.0f;
    constexpr float kHighestDeviceRate = 1536000.0f;
    return rate >= kLowestDeviceRate && rate <= kHighestDeviceRate;
}

} // namespace

VstEffectAdapter::VstEffectAdapter(audioMasterCallback host, aukit::ComponentEntry entry)
    : master(host)
    , kit(entry, vstEffectDescription())
    , blockEvents(new VsMidiEvent[kMaxBlockEvents])
    , sliceEvents(new VsMidiEvent[kMaxBlockEvents])
{
}

VstEffectAdapter::~VstEffectAdapter()
{
    if (editorOpen)
        closeEditor();
    if (instrument) {
        if (resumed)
            instrument->suspend();
        instrument->setHostLink(nullptr);
    }
    kit.close();
}

bool VstEffectAdapter::open()
{
    if (!master || kit.open() != aukit::kNoErr)
        return false;
    aukit::HostCallbacks callbacks;
    callbacks.userData = this;
    callbacks.canDo = &vstEffectHostCanDo;
    callbacks.editFile = &vstEffectHostEditFile;
    callbacks.productName = &vstEffectHostProduct;
    kit.setHostCallbacks(callbacks);
    kit.setSampleRate(sampleRate);
    kit.setMaxFrames(uint32_t(blockSize));
    if (kit.initialize() != aukit::kNoErr)
        return false;
    instrument = dynamic_cast<VstSampler*>(kit.unit());
    if (!instrument)
        return false;
    instrument->setHostLink(this);
    editor = instrument->getEditorObject();
    effect.object = this;
    effect.dispatcher = &VstEffectAdapter::dispatchEntry;
    effect.process = &VstEffectAdapter::processEntry;
    effect.processReplacing = &VstEffectAdapter::processReplacingEntry;
    effect.setParameter = &VstEffectAdapter::setParameterEntry;
    effect.getParameter = &VstEffectAdapter::getParameterEntry;
    effect.numPrograms = instrument->getProgramCount();
    effect.numParams = instrument->getParameterCount();
    effect.numInputs = instrument->getNumInputs();
    effect.numOutputs = instrument->getNumOutputs();
    effect.flags = effFlagsIsSynth | effFlagsCanReplacing;
    if (editor)
        effect.flags |= effFlagsHasEditor;
    if (instrument->getFlags() & CPlugIn::kProgramsAreChunksFlag)
        effect.flags |= effFlagsProgramChunks;
    effect.uniqueID = instrument->getUniqueID();
    effect.version = instrument->getVendorVersion();
    sliceOutputs = std::make_unique<float*[]>(size_t(std::max(effect.numOutputs, 1)));
    const size_t params = size_t(std::max(effect.numParams, 1));
    parameterValues = std::make_unique<std::atomic<float>[]>(params);
    dueValues = std::make_unique<std::atomic<float>[]>(params);
    dueMarks = std::make_unique<std::atomic<uint64_t>[]>((params + 63) / 64);
    for (int32_t i = 0; i < effect.numParams; ++i)
        parameterValues[size_t(i)].store(instrument->getParameter(i), std::memory_order_relaxed);
    opened();
    return true;
}

VstEffectAdapter* VstEffectAdapter::of(AEffect* effect)
{
    if (!effect || effect->magic != kEffectMagic || effect->dispatcher != &VstEffectAdapter::dispatchEntry)
        return nullptr;
    return static_cast<VstEffectAdapter*>(effect->object);
}

AEffect* VstEffectAdapter::start(std::unique_ptr<VstEffectAdapter> adapter)
{
    if (!adapter || !adapter->open())
        return nullptr;
    VstEffectAdapter* self = adapter.release();
    // The engine's main-thread work (program changes, rate changes, editor
    // notices) runs in effIdle, with or without the editor open.
    self->callHost(audioMasterNeedIdle);
    return &self->effect;
}

intptr_t VstEffectAdapter::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return master ? master(&effect, opcode, index, value, ptr, opt) : 0;
}

void VstEffectAdapter::automate(int32_t index, float value)
{
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool VstEffectAdapter::getChunkFile(char* path)
{
    if (!path)
        return false;
    path[0] = 0;
    if (callHost(audioMasterGetChunkFile, 0, 0, path) == 0)
        return false;
    path[kVstChunkFilePathSize - 1] = 0;
    return path[0] != 0;
}

void VstEffectAdapter::beginEdit(int32_t index)
{
    callHost(audioMasterBeginEdit, index);
}

void VstEffectAdapter::endEdit(int32_t index)
{
    callHost(audioMasterEndEdit, index);
}

namespace {

// The keys on which a program slot has at least one zone, a bit a key (key k
// in byte k / 8, bit k % 8): a render tells which notes found nothing to play.
bool vstEffectProgramKeys(VstSampler* in, int32_t slot, uint8_t* keys)
{
    VstSamplerPatch* program = slot >= 0 && slot < 128 ? in->getProgramSlot(slot) : nullptr;
    if (!program || !keys)
        return false;
    std::memset(keys, 0, 16);
    VstPatchSampleIterator zones(program);
    while (VstSample* zone = zones.next()) {
        // A zone's keys a byte of eight at a time where they fill one.
        int32_t k = std::max(zone->keyLow, 0);
        const int32_t last = std::min(zone->keyHigh, 127);
        for (; k <= last && (k & 7) != 0; ++k)
            keys[k >> 3] = uint8_t(keys[k >> 3] | (1 << (k & 7)));
        for (; k + 7 <= last; k += 8)
            keys[k >> 3] = 0xFF;
        for (; k <= last; ++k)
            keys[k >> 3] = uint8_t(keys[k >> 3] | (1 << (k & 7)));
    }
    return true;
}

// For each program number, the program slot a program change to it picks on
// the channel, -1 where the channel keeps its program: a render counts each
// note against the program it plays.
bool vstEffectProgramChoices(VstSampler* in, int32_t channel, int8_t* slots)
{
    if (!slots || channel < 0 || channel >= 16)
        return false;
    for (int32_t value = 0; value < 128; ++value)
        slots[value] = int8_t(in->programChangeTarget(channel, value));
    return true;
}

// A text of the instrument's into the caller's of `option` bytes, cut to
// fit; an empty one says there is nothing to tell.
intptr_t vstEffectTextInto(void* ptr, float option, const std::string& text)
{
    const int32_t room = int32_t(std::min(option, 1048576.0f));
    if (!ptr || room < 1)
        return 0;
    std::snprintf(static_cast<char*>(ptr), size_t(room), "%s", text.c_str());
    return 1;
}

} // namespace

intptr_t VstEffectAdapter::vendorSpecific(intptr_t code, void* ptr, float option)
{
    if (code == vstFourCC("Keys"))
        return vstEffectProgramKeys(instrument, int32_t(option), static_cast<uint8_t*>(ptr)) ? 1 : 0;
    if (code == vstFourCC("Prog"))
        return vstEffectProgramChoices(instrument, int32_t(option), static_cast<int8_t*>(ptr)) ? 1 : 0;
    // What the last load left missing.
    if (code == vstFourCC("Miss"))
        return vstEffectTextInto(ptr, option, instrument->describeMissingSamples());
    // Why the last chunk or file read refused what it read as damaged.
    if (code == vstFourCC("Refu"))
        return vstEffectTextInto(ptr, option, instrument->describeRefusal());
    if (code == vstFourCC("Read")) {
        // Whether the instrument reads the file the caller's text of
        // `option` bytes names (VstSampler::readsFile); the text becomes the
        // instrument's name for it.
        const int32_t room = int32_t(std::min(option, 1048576.0f));
        if (!ptr || room < 2)
            return 0;
        char* text = static_cast<char*>(ptr);
        text[room - 1] = 0;
        std::string name;
        const int32_t kind = instrument->readsFile(text, name);
        if (kind)
            std::snprintf(text, size_t(room), "%s", name.c_str());
        return kind;
    }
    if (code == vstFourCC("Kept")) {
        // The host's flags of `option` outputs (VstSampler::keepOutputs).
        const int32_t count = option >= 1.0f ? int32_t(std::min(option, 4096.0f)) : 0;
        return instrument->keepOutputs(static_cast<uint8_t*>(ptr), count) ? 1 : 0;
    }
    if (code == vstFourCC("?ADB"))
        return 1;
    if (code == vstFourCC("SADB"))
        return instrument->saveDefaultBank() ? 1 : 0;
    return 0;
}

// The rate and block size are kit properties of an uninitialised unit; a
// host that changes them while processing is suspended and resumed around it.
void VstEffectAdapter::applyRenderSettings(double rate, int32_t frames)
{
    if (rate == sampleRate && frames == blockSize)
        return;
    const bool wasResumed = resumed;
    if (wasResumed)
        suspend();
    sampleRate = rate;
    blockSize = frames;
    kit.uninitialize();
    kit.setSampleRate(sampleRate);
    kit.setMaxFrames(uint32_t(blockSize));
    kit.initialize();
    if (wasResumed)
        resume();
}

void VstEffectAdapter::resume()
{
    // Events sent while suspended belong to no block.
    blockEventCount = 0;
    // The pace first: what the instrument's first blocks may wait for
    // follows it from the resume on.
    askRenderPace();
    instrument->resume();
    resumed = true;
    // The first blocks of a render are ahead of the clock by too little to
    // wait for anything: the zones' first pages are there before them,
    // where the render may wait at all.
    VstSamplesPool* pool = instrument->getSamplePool();
    if (!renderPaceMayWait(instrument->getRenderPace()) || !pool)
        return;
    for (int32_t waited = 0; waited < kOfflineCacheWaitMs && !pool->isPreloadCached(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A host that answers by thread says where its render runs on the render
// thread, and may switch it to an export and back between blocks: it is
// asked there at every block, and by the thread that resumes before the
// first.
void VstEffectAdapter::askRenderPace()
{
    const intptr_t level = callHost(audioMasterGetCurrentProcessLevel);
    instrument->setRenderPace(level == kVstProcessLevelRealtime ? RenderPace::RealTime
                                  : level == kVstProcessLevelOffline ? RenderPace::Offline
                                                                      : RenderPace::AheadOfClock);
}

void VstEffectAdapter::suspend()
{
    instrument->suspend();
    resumed = false;
}

bool VstEffectAdapter::editorSize(int32_t& width, int32_t& height) const
{
    PluginGUIEditor::Rect* rect = nullptr;
    if (!editor || !editor->getRect(&rect) || !rect)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

// The editor changed its size: the host's window follows.
void VstEffectAdapter::tellEditorSize()
{
    int32_t width = 0;
    int32_t height = 0;
    if (!editorSize(width, height) || (width == editorWidth && height == editorHeight))
        return;
    editorWidth = width;
    editorHeight = height;
    callHost(audioMasterSizeWindow, width, height);
}

bool VstEffectAdapter::openEditor(void* parent)
{
    if (!editor || !parent)
        return false;
    // A second open names a new parent: the editor moves there.
    if (editorOpen)
        closeEditor();
    if (editor->open(parent) != 1)
        return false;
    editorOpen = true;
    editor->embedContent(0, 0);
    editorSize(editorWidth, editorHeight);
    editorOpened();
    return true;
}

void VstEffectAdapter::closeEditor()
{
    editorClosing();
    editorOpen = false;
    editor->close();
}

void VstEffectAdapter::editorIdle()
{
    if (!editorOpen)
        return;
    ++editorPasses;
    editor->idle();
    --editorPasses;
    if (editorClosePending && editorPasses == 0) {
        editorClosePending = false;
        if (editorOpen)
            closeEditor();
        editorLoopsEnded();
        return;
    }
    if (editorOpen)
        tellEditorSize();
}

bool VstEffectAdapter::editorKey(int32_t, intptr_t, float, bool)
{
    return false;
}

std::unique_lock<std::recursive_mutex> VstEffectAdapter::lockForHostCall(std::recursive_mutex& lock, bool endsLoops)
{
    std::unique_lock<std::recursive_mutex> held(lock, std::try_to_lock);
    if (held.owns_lock())
        return held;
    if (endsLoops)
        ++hostCallsWaiting;
    held.lock();
    if (endsLoops)
        --hostCallsWaiting;
    return held;
}

intptr_t VstEffectAdapter::dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                         float opt)
{
    VstEffectAdapter* self = of(effect);
    if (!self || !self->instrument)
        return 0;
    // Events come from the audio thread, which never waits.
    std::unique_lock<std::recursive_mutex> held;
    if (opcode != effProcessEvents)
        if (std::recursive_mutex* lock = self->dispatchLock()) {
            // When the editor is being served elsewhere, an idle call has
            // nothing to add, and a key waits for that pass as it is the
            // editor's own input. Any other call would keep the host's thread waiting on
            // the user while the pass runs a loop of the editor's (a menu):
            // the pass ends it on seeing the call.
            held = std::unique_lock<std::recursive_mutex>(*lock, std::try_to_lock);
            if (!held.owns_lock()) {
                if (opcode == effEditIdle)
                    return 0;
                held = lockForHostCall(*lock, opcode != effEditKeyDown && opcode != effEditKeyUp);
            }
        }
    if (opcode == effClose) {
        delete self;
        return 1;
    }
    // A call that reads, saves or replaces the state holds the program-switch
    // lock, so a parameter set on another thread meets a whole state (and is
    // due meanwhile). The sets due before the call come before it: a chunk
    // saved holds them, a chunk or program loaded replaces them.
    std::unique_lock<std::recursive_mutex> switching;
    if (opcode == effGetChunk || opcode == effSetChunk || opcode == effSetProgram || opcode == effSetProgramName
        || opcode == effIdle) {
        switching = std::unique_lock<std::recursive_mutex>(self->instrument->getProgramSwitchLock());
        self->makeDueParameters();
    }
    const intptr_t answer = self->dispatch(opcode, index, value, ptr, opt);
    if (switching.owns_lock())
        switching.unlock();
    // Parameter changes that found the program-switch lock held (by this
    // call's idle work, or the engine's service elsewhere).
    self->applyDueParameters();
    return answer;
}

intptr_t VstEffectAdapter::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    VstSampler* in = instrument;
    VstEffectText scratch;
    switch (opcode) {
    case effOpen:
        return 0;
    case effSetProgram:
        if (value >= 0 && value < effect.numPrograms)
            in->setProgram(int32_t(value));
        return 0;
    case effGetProgram:
        return in->CPlugIn::getCurrentProgram();
    case effSetProgramName:
        if (ptr) {
            std::memcpy(scratch.text, ptr, strnlen(static_cast<const char*>(ptr), kVstProgramNameSize - 1));
            in->setProgramName(scratch.text);
        }
        return 0;
    case effGetProgramName:
        if (ptr) {
            in->getProgramName(scratch.text);
            scratch.copyTo(ptr, kVstProgramNameSize);
        }
        return 0;
    case effGetProgramNameIndexed:
        if (!ptr || index < 0 || index >= effect.numPrograms)
            return 0;
        in->getProgramName(scratch.text);
        scratch.copyTo(ptr, kVstProgramNameSize);
        return 1;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (!ptr)
            return 0;
        if (isParameter(index)) {
            if (opcode == effGetParamLabel)
                in->getParameterLabel(index, scratch.text);
            else if (opcode == effGetParamDisplay)
                in->getParameterDisplay(index, scratch.text);
            else
                in->getParameterName(index, scratch.text);
        }
        // Names get the room hosts give in practice; label and display keep
        // to the interface's own limit.
        scratch.copyTo(ptr, opcode == effGetParamName ? kVstSafeTextSize : kVstParameterTextSize);
        return 0;
    case effString2Parameter:
        return isParameter(index) && in->string2parameter(index, static_cast<const char*>(ptr)) ? 1 : 0;
    case effCanBeAutomated:
        return isParameter(index) ? 1 : 0;
    case effGetParameterProperties:
        return ptr && isParameter(index)
                && in->getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))
            ? 1
            : 0;
    case effSetSampleRate:
        if (isDeviceRate(opt))
            applyRenderSettings(opt, blockSize);
        return 0;
    case effSetBlockSize:
        if (value > 0 && value <= intptr_t(aukit::MusicDevice::kMaxFramesLimit))
            applyRenderSettings(sampleRate, int32_t(value));
        return 0;
    case effSetBlockSizeAndSampleRate:
        if (value > 0 && value <= intptr_t(aukit::MusicDevice::kMaxFramesLimit) && isDeviceRate(opt))
            applyRenderSettings(opt, int32_t(value));
        return 0;
    case effMainsChanged:
        if (value && !resumed)
            resume();
        else if (!value && resumed)
            suspend();
        return 0;
    case effStartProcess:
    case effStopProcess:
        // Processing follows effMainsChanged alone; these only frame it.
        return 0;
    case effEditGetRect: {
        if (!ptr)
            return 0;
        PluginGUIEditor::Rect* rect = nullptr;
        if (editor)
            editor->getRect(&rect);
        static_assert(sizeof(PluginGUIEditor::Rect) == sizeof(ERect));
        *static_cast<ERect**>(ptr) = reinterpret_cast<ERect*>(rect);
        return rect ? 1 : 0;
    }
    case effEditOpen:
        return openEditor(ptr) ? 1 : 0;
    case effEditClose:
        if (!editorOpen)
            return 0;
        // Closing the editor under its own running loop would pull its
        // windows from under it.
        if (editorPasses > 0) {
            if (!editorClosePending) {
                editorClosePending = true;
                endEditorLoops();
            }
        } else {
            closeEditor();
        }
        return 0;
    case effEditIdle:
        hostIdled();
        editorIdle();
        return 0;
    case effEditKeyDown:
    case effEditKeyUp:
        return editorOpen && editorKey(index, value, opt, opcode == effEditKeyDown) ? 1 : 0;
    case effIdle:
        in->idle();
        return 1;
    case effGetChunk:
        return ptr ? in->getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return ptr && value > 0 && value <= std::numeric_limits<int32_t>::max()
            ? in->setChunk(ptr, int32_t(value), index != 0)
            : 0;
    case effProcessEvents:
        return ptr ? collectEvents(static_cast<const VstEvents*>(ptr)) : 0;
    case effGetInputProperties:
        return 0;
    case effGetOutputProperties:
        return ptr && index >= 0 && index < effect.numOutputs
                && in->getOutputProperties(index, static_cast<VstPinProperties*>(ptr))
            ? 1
            : 0;
    case effGetPlugCategory:
        return kVstPlugCategorySynth;
    case effGetEffectName:
        if (!ptr || !in->getEffectName(scratch.text))
            return 0;
        scratch.copyTo(ptr, kVstEffectNameSize);
        return 1;
    case effGetVendorString:
        if (!ptr || !in->getVendorString(scratch.text))
            return 0;
        scratch.copyTo(ptr, kVstVendorTextSize);
        return 1;
    case effGetProductString:
        if (!ptr || !in->getProductString(scratch.text))
            return 0;
        scratch.copyTo(ptr, kVstVendorTextSize);
        return 1;
    case effGetVendorVersion:
        return in->getVendorVersion();
    case effVendorSpecific:
        return index == vstFourCC("kvCA") ? vendorSpecific(value, ptr, opt) : 0;
    case effCanDo:
        return ptr ? in->canDo(static_cast<const char*>(ptr)) : 0;
    case effGetVstVersion:
        return kVstVersion;
    case effGetMidiProgramName:
        return ptr ? in->getMidiProgramName(index, static_cast<MidiProgramName*>(ptr)) : 0;
    case effGetCurrentMidiProgram:
        return ptr ? in->getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr)) : -1;
    case effGetMidiProgramCategory:
        return in->getMidiProgramCategory();
    case effHasMidiProgramsChanged:
        return in->midiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        return ptr && in->getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case effBeginLoadBank:
        return ptr ? in->beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginLoadProgram:
        return ptr ? in->beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effGetNumMidiInputChannels:
        return in->getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return 0;
    default:
        return 0;
    }
}

// Channel messages only: the instrument's typed road carries no system
// messages, and a SysEx event has no channel message in it.
int32_t VstEffectAdapter::collectEvents(const VstEvents* events) noexcept
{
    VstEvent* const* records = vstEventRecords(events);
    for (int32_t i = 0; i < events->numEvents && blockEventCount < kMaxBlockEvents; ++i) {
        const VstEvent* e = records[i];
        if (!e || e->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
        VsMidiEvent m;
        m.status = uint8_t(midi->midiData[0]);
        m.data1 = uint8_t(midi->midiData[1]) & 0x7F;
        m.data2 = uint8_t(midi->midiData[2]) & 0x7F;
        m.detune = int8_t(midi->detune);
        m.offset = std::max(midi->deltaFrames, 0);
        if (m.status < 0x80 || m.status >= 0xF0)
            continue;
        if (resumed && instrument->takeMessageAtOnce(m))
            continue;
        blockEvents[blockEventCount++] = m;
    }
    return 1;
}

// A block longer than the block size the host announced renders in slices
// of that size, each with the events that fall into it; the instrument's
// buffers hold no more.
void VstEffectAdapter::render(float** inputs, float** outputs, int32_t frames, bool accumulate) noexcept
{
    applyDueParameters();
    if (!outputs || frames <= 0) {
        blockEventCount = 0;
        return;
    }
    const auto* time
        = reinterpret_cast<const VstTimeInfo*>(callHost(audioMasterGetTime, 0, kTimeInfoFlags));
    instrument->takeHostTimeInfo(time);
    askRenderPace();
    for (int32_t i = 0; i < blockEventCount; ++i)
        blockEvents[i].offset = std::min(blockEvents[i].offset, frames - 1);
    if (frames <= blockSize) {
        instrument->renderBlock(inputs, outputs, frames, blockEvents.get(), blockEventCount, accumulate);
        blockEventCount = 0;
        return;
    }
    for (int32_t start = 0; start < frames; start += blockSize) {
        const int32_t n = std::min(blockSize, frames - start);
        int32_t count = 0;
        for (int32_t i = 0; i < blockEventCount; ++i)
            if (blockEvents[i].offset >= start && blockEvents[i].offset < start + n) {
                sliceEvents[count] = blockEvents[i];
                sliceEvents[count++].offset -= start;
            }
        for (int32_t o = 0; o < effect.numOutputs; ++o)
            sliceOutputs[o] = outputs[o] ? outputs[o] + start : nullptr;
        instrument->renderBlock(inputs, sliceOutputs.get(), n, sliceEvents.get(), count, accumulate);
    }
    blockEventCount = 0;
}

void VstEffectAdapter::processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (VstEffectAdapter* self = of(effect))
        self->render(inputs, outputs, frames, true);
}

void VstEffectAdapter::processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (VstEffectAdapter* self = of(effect))
        self->render(inputs, outputs, frames, false);
}

void VstEffectAdapter::setParameterEntry(AEffect* effect, int32_t index, float value)
{
    VstEffectAdapter* self = of(effect);
    if (!self || !self->isParameter(index))
        return;
    // The value first, then its mark: whoever takes the mark finds the value.
    self->dueValues[size_t(index)].store(value, std::memory_order_relaxed);
    self->parameterValues[size_t(index)].store(value, std::memory_order_relaxed);
    self->dueMarks[size_t(index) / 64].fetch_or(uint64_t(1) << (index % 64), std::memory_order_release);
    self->parametersDue.store(true, std::memory_order_release);
    self->applyDueParameters();
}

float VstEffectAdapter::getParameterEntry(AEffect* effect, int32_t index)
{
    VstEffectAdapter* self = of(effect);
    if (!self || !self->isParameter(index))
        return 0.0f;
    float value = 0.0f;
    {
        std::unique_lock<std::recursive_mutex> held(self->instrument->getProgramSwitchLock(), std::try_to_lock);
        if (!held.owns_lock())
            return self->isDue(index) ? self->dueValues[size_t(index)].load(std::memory_order_relaxed)
                                      : self->parameterValues[size_t(index)].load(std::memory_order_relaxed);
        self->makeDueParameters();
        value = self->getParameterHeld(index);
    }
    // Changes that came while the lock was held here.
    self->applyDueParameters();
    return value;
}

bool VstEffectAdapter::isDue(int32_t index) const
{
    return (dueMarks[size_t(index) / 64].load(std::memory_order_acquire) >> (index % 64)) & 1;
}

void VstEffectAdapter::setParameterHeld(int32_t index, float value)
{
    instrument->setParameter(index, value);
    parameterValues[size_t(index)].store(instrument->getParameter(index), std::memory_order_relaxed);
}

float VstEffectAdapter::getParameterHeld(int32_t index)
{
    const float value = instrument->getParameter(index);
    parameterValues[size_t(index)].store(value, std::memory_order_relaxed);
    return value;
}

void VstEffectAdapter::applyDueParameters()
{
    // Each pass lets the lock go before it looks again: a change that found
    // the lock held by the pass is made by the next. A thread that sets on and
    // on beside this one would keep it making passes for good: after the
    // second, that thread finds the lock free itself, and a change that found
    // the second pass holding it is made by the next block or call.
    for (int32_t pass = 0; pass < kDuePasses && parametersDue.load(std::memory_order_acquire); ++pass) {
        std::unique_lock<std::recursive_mutex> held(instrument->getProgramSwitchLock(), std::try_to_lock);
        if (!held.owns_lock() || makingDueParameters)
            return;
        makeDueParameters();
    }
}

void VstEffectAdapter::makeDueParameters()
{
    // A change made here may come back through the host: it is marked again
    // and the loop that called this makes it.
    if (makingDueParameters || !parametersDue.exchange(false, std::memory_order_acq_rel))
        return;
    makingDueParameters = true;
    const size_t words = (size_t(effect.numParams) + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t marks = dueMarks[w].exchange(0, std::memory_order_acq_rel); marks; marks &= marks - 1) {
            const int32_t index = int32_t(w * 64) + std::countr_zero(marks);
            setParameterHeld(index, dueValues[size_t(index)].load(std::memory_order_relaxed));
        }
    }
    makingDueParameters = false;
}
