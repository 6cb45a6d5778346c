#include "sampler/pluginui/briselvsteffect.h"

#include "platform/aukit/unithost.h"
#include "sampler/engine/cplugin.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/vstplugineditor.h"
#include "sampler/pluginui/vstsamplereditor.h"
#include "framework/gui/app/uonlinehelp.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

namespace aukit = platform::aukit;

constexpr int32_t kBriselVstVersion = 2400;

aukit::ComponentDescription briselVstDescription()
{
    aukit::ComponentDescription d;
    d.type = aukit::fourCC("aumu");
    d.subtype = aukit::fourCC("VsSr");
    d.manufacturer = aukit::fourCC("Kvld");
    return d;
}

// One opened instrument and the record its host holds. The kit's host object
// opens and initialises the unit; processing goes straight to the
// instrument on the host's audio thread.
struct BriselVstEffect
{
    AEffect effect;
    audioMasterCallback master = nullptr;
    aukit::UnitHost kit { &BriselPluginEntry, briselVstDescription() };
    VstSampler* instrument = nullptr;
    PluginGUIEditor* editor = nullptr;
    double sampleRate = 44100;
    uint32_t blockSize = 1024;
    // The editor's size the host last heard of.
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
};

BriselVstEffect* briselVstOf(AEffect* effect)
{
    return effect && effect->magic == kEffectMagic ? static_cast<BriselVstEffect*>(effect->object) : nullptr;
}

const VstTimeInfo* briselVstTime(BriselVstEffect* self)
{
    if (!self || !self->master)
        return nullptr;
    return reinterpret_cast<const VstTimeInfo*>(
        self->master(&self->effect, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid | kVstBarsValid, nullptr, 0));
}

// The kit asks its host for the musical time: answered from the VST host's time info.
aukit::Status briselVstBeatAndTempo(void* user, double* beat, double* tempo)
{
    const VstTimeInfo* t = briselVstTime(static_cast<BriselVstEffect*>(user));
    if (!t)
        return aukit::kGenericFailure;
    if (beat)
        *beat = t->ppqPos;
    if (tempo)
        *tempo = t->tempo > 0 ? t->tempo : 120.0;
    return aukit::kNoErr;
}

aukit::Status briselVstMusicalTime(void* user, uint32_t* toNextBeat, float* numerator, uint32_t* denominator,
                                   double* downbeat)
{
    const VstTimeInfo* t = briselVstTime(static_cast<BriselVstEffect*>(user));
    if (!t)
        return aukit::kGenericFailure;
    if (toNextBeat)
        *toNextBeat = uint32_t(t->samplesToNextClock > 0 ? t->samplesToNextClock : 0);
    if (numerator)
        *numerator = float(t->timeSigNumerator > 0 ? t->timeSigNumerator : 4);
    if (denominator)
        *denominator = uint32_t(t->timeSigDenominator > 0 ? t->timeSigDenominator : 4);
    if (downbeat)
        *downbeat = t->barStartPos;
    return aukit::kNoErr;
}

aukit::Status briselVstTransport(void* user, bool* playing, bool* changed, double* currentSample, bool* cycling,
                                 double* cycleStart, double* cycleEnd)
{
    const VstTimeInfo* t = briselVstTime(static_cast<BriselVstEffect*>(user));
    if (!t)
        return aukit::kGenericFailure;
    if (playing)
        *playing = t->flags & kVstTransportPlaying;
    if (changed)
        *changed = t->flags & kVstTransportChanged;
    if (currentSample)
        *currentSample = t->samplePos;
    if (cycling)
        *cycling = t->flags & kVstTransportCycleActive;
    if (cycleStart)
        *cycleStart = t->cycleStartPos;
    if (cycleEnd)
        *cycleEnd = t->cycleEndPos;
    return aukit::kNoErr;
}

// What the instrument asks of its host goes to the VST host's callback.
int32_t briselVstHostCanDo(void* user, const char* text)
{
    auto* self = static_cast<BriselVstEffect*>(user);
    return self && self->master ? int32_t(self->master(&self->effect, audioMasterCanDo, 0, 0, const_cast<char*>(text), 0))
                                : 0;
}

aukit::Status briselVstHostEditFile(void* user, const char* path)
{
    auto* self = static_cast<BriselVstEffect*>(user);
    if (!self || !self->master)
        return aukit::kGenericFailure;
    return self->master(&self->effect, audioMasterEditFile, 0, 0, const_cast<char*>(path), 0) != 0 ? aukit::kNoErr
                                                                                                 : aukit::kGenericFailure;
}

aukit::Status briselVstHostProduct(void* user, char* text)
{
    auto* self = static_cast<BriselVstEffect*>(user);
    if (!self || !self->master)
        return aukit::kGenericFailure;
    return self->master(&self->effect, audioMasterGetProductString, 0, 0, text, 0) != 0 ? aukit::kNoErr
                                                                                        : aukit::kGenericFailure;
}

// The rate and block size are kit properties of an uninitialised unit.
void briselVstApplySettings(BriselVstEffect* self)
{
    self->kit.uninitialize();
    self->kit.setSampleRate(self->sampleRate);
    self->kit.setMaxFrames(self->blockSize);
    self->kit.initialize();
}

// A host that renders ahead of real time plays every note from memory: the
// engine then waits for its disk reads in each block, and processing starts
// only once the start of every sample is cached (bounded, for a disk that
// never answers).
constexpr int32_t kBriselVstCacheWaitMs = 10000;

void briselVstTakeProcessLevel(BriselVstEffect* self)
{
    const intptr_t level =
        self->master ? self->master(&self->effect, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0) : 0;
    self->instrument->setProcessLevel(int32_t(level));
    VstSamplesPool* pool = self->instrument->getSamplePool();
    if (level != kVstProcessLevelOffline || !pool)
        return;
    for (int32_t waited = 0; waited < kBriselVstCacheWaitMs && !pool->isPreloadCached(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The manual the help request opens: "documentation/Brisel.pdf" in the
// module's Contents folder (or the user's language's "Brisel_<code>.pdf").
constexpr const char* kBriselVstManual = "Brisel";

bool briselVstHasManual(VstSampler* in)
{
    const char* dir = in->getDirectory();
    if (!dir)
        return false;
    struct stat st {};
    const std::string path = std::string(dir) + UOnlineHelp::kManualFolder + "/" + kBriselVstManual + ".pdf";
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host's vendor requests ('kvCA'). The about box is the host's own.
intptr_t briselVstVendor(BriselVstEffect* self, intptr_t code, float option)
{
    VstSampler* in = self->instrument;
    if (code == vstFourCC("?ADB"))
        return 1;
    if (code == vstFourCC("SADB"))
        return in->saveDefaultBank() ? 1 : 0;
    if (code == vstFourCC("?Hel"))
        return briselVstHasManual(in) ? 1 : 0;
    if (code == vstFourCC("SHel"))
        return briselVstHasManual(in) && UOnlineHelp::openManual(kBriselVstManual) ? 1 : 0;
    if (code == vstFourCC("Whee")) {
        auto* editor = dynamic_cast<VSTPluginEditor*>(self->editor);
        return editor && editor->onWheel(option) ? 1 : 0;
    }
    return 0;
}

// The editor's size as its rectangle gives it; false without one.
bool briselVstEditorSize(BriselVstEffect* self, int32_t& width, int32_t& height)
{
    PluginGUIEditor::Rect* rect = nullptr;
    if (!self->editor || !self->editor->getRect(&rect) || !rect)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

// The editor changed its size: the host's window follows.
void briselVstTellEditorSize(BriselVstEffect* self)
{
    int32_t width = 0, height = 0;
    if (!self->master || !briselVstEditorSize(self, width, height))
        return;
    if (width == self->editorWidth && height == self->editorHeight)
        return;
    self->editorWidth = width;
    self->editorHeight = height;
    self->master(&self->effect, audioMasterSizeWindow, width, height, nullptr, 0);
}

intptr_t briselVstDispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    BriselVstEffect* self = briselVstOf(effect);
    if (!self || !self->instrument)
        return 0;
    VstSampler* in = self->instrument;
    switch (opcode) {
    case effOpen:
        return 0;
    case effClose:
        if (self->editor)
            self->editor->close();
        delete self;
        return 1;
    case effSetProgram:
        in->setProgram(int32_t(value));
        return 0;
    case effGetProgram:
        return in->CPlugIn::getCurrentProgram();
    case effSetProgramName:
        if (ptr)
            in->setProgramName(static_cast<const char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr)
            in->getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr)
            in->getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr)
            in->getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr)
            in->getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        if (opt > 0 && double(opt) != self->sampleRate) {
            self->sampleRate = opt;
            briselVstApplySettings(self);
        }
        return 0;
    case effSetBlockSize:
        if (value > 0 && uint32_t(value) != self->blockSize) {
            self->blockSize = uint32_t(value);
            briselVstApplySettings(self);
        }
        return 0;
    case effMainsChanged:
        if (value) {
            in->resume();
            briselVstTakeProcessLevel(self);
        } else {
            in->suspend();
        }
        return 0;
    case effEditGetRect: {
        if (!self->editor || !ptr)
            return 0;
        PluginGUIEditor::Rect* rect = nullptr;
        self->editor->getRect(&rect);
        static_assert(sizeof(PluginGUIEditor::Rect) == sizeof(ERect));
        *static_cast<ERect**>(ptr) = reinterpret_cast<ERect*>(rect);
        return rect ? 1 : 0;
    }
    case effEditOpen:
        if (!self->editor)
            return 0;
        if (self->editor->open(ptr) != 1)
            return 0;
        self->editor->embedContent(0, 0);
        briselVstEditorSize(self, self->editorWidth, self->editorHeight);
        return 1;
    case effEditClose:
        if (self->editor)
            self->editor->close();
        return 0;
    case effEditIdle:
        if (self->editor) {
            self->editor->idle();
            briselVstTellEditorSize(self);
        }
        return 0;
    case effIdle:
        in->idle();
        return 1;
    case effGetChunk:
        return ptr ? in->getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return ptr && value > 0 ? in->setChunk(ptr, int32_t(value), index != 0) : 0;
    case effCanBeAutomated:
        return 1;
    case effGetOutputProperties:
        return ptr && in->getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return 0;
    case effGetEffectName:
        return ptr && in->getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effProcessEvents:
        return ptr ? in->processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effGetVendorString:
        return ptr && in->getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return ptr && in->getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return in->getVendorVersion();
    case effVendorSpecific:
        return index == vstFourCC("kvCA") ? briselVstVendor(self, value, opt) : 0;
    case effCanDo:
        return ptr ? in->canDo(static_cast<const char*>(ptr)) : 0;
    case effGetParameterProperties:
        return ptr && in->getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return kBriselVstVersion;
    case effGetMidiProgramName:
        return ptr ? in->getMidiProgramName(index, static_cast<MidiProgramName*>(ptr)) : 0;
    case effGetCurrentMidiProgram:
        return ptr ? in->getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr)) : -1;
    case effGetMidiKeyName:
        return ptr && in->getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case effBeginLoadProgram:
        return ptr ? in->beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    default:
        return 0;
    }
}

void briselVstProcess(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (BriselVstEffect* self = briselVstOf(effect))
        self->instrument->process(inputs, outputs, frames);
}

void briselVstProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (BriselVstEffect* self = briselVstOf(effect))
        self->instrument->processReplacing(inputs, outputs, frames);
}

void briselVstSetParameter(AEffect* effect, int32_t index, float value)
{
    if (BriselVstEffect* self = briselVstOf(effect))
        self->instrument->setParameter(index, value);
}

float briselVstGetParameter(AEffect* effect, int32_t index)
{
    BriselVstEffect* self = briselVstOf(effect);
    return self ? self->instrument->getParameter(index) : 0.0f;
}

} // namespace

VstSampler* briselVstInstrument(AEffect* effect)
{
    BriselVstEffect* self = briselVstOf(effect);
    return self && effect->dispatcher == &briselVstDispatch ? self->instrument : nullptr;
}

extern "C" AEffect* BriselVstPluginMain(audioMasterCallback host)
{
    if (!host)
        return nullptr;
    auto self = std::make_unique<BriselVstEffect>();
    self->master = host;
    aukit::HostCallbacks callbacks;
    callbacks.userData = self.get();
    callbacks.beatAndTempo = &briselVstBeatAndTempo;
    callbacks.musicalTimeLocation = &briselVstMusicalTime;
    callbacks.transportState = &briselVstTransport;
    callbacks.canDo = &briselVstHostCanDo;
    callbacks.editFile = &briselVstHostEditFile;
    callbacks.productName = &briselVstHostProduct;
    if (self->kit.open() != aukit::kNoErr)
        return nullptr;
    self->kit.setHostCallbacks(callbacks);
    self->kit.setSampleRate(self->sampleRate);
    self->kit.setMaxFrames(self->blockSize);
    if (self->kit.initialize() != aukit::kNoErr)
        return nullptr;
    self->instrument = dynamic_cast<VstSampler*>(self->kit.unit());
    if (!self->instrument)
        return nullptr;
    VstSampler* in = self->instrument;
    self->editor = in->getEditorObject();
    // Opened through this entry the instrument is a VST plug-in, not a kit unit.
    if (auto* edit = dynamic_cast<VstSamplerEditor*>(self->editor))
        edit->setPluginFormat(0);
    AEffect& e = self->effect;
    e.object = self.get();
    e.dispatcher = &briselVstDispatch;
    e.process = &briselVstProcess;
    e.processReplacing = &briselVstProcessReplacing;
    e.setParameter = &briselVstSetParameter;
    e.getParameter = &briselVstGetParameter;
    e.numPrograms = in->getProgramCount();
    e.numParams = in->getParameterCount();
    e.numInputs = in->getNumInputs();
    e.numOutputs = in->getNumOutputs();
    e.flags = effFlagsCanReplacing | effFlagsIsSynth;
    if (self->editor)
        e.flags |= effFlagsHasEditor;
    if (in->getFlags() & CPlugIn::kProgramsAreChunksFlag)
        e.flags |= effFlagsProgramChunks;
    e.uniqueID = in->getUniqueID();
    e.version = in->getVendorVersion();
    // The engine's main-thread work (program changes, rate changes, editor
    // notices) runs in effIdle, with or without the editor open.
    host(&e, audioMasterNeedIdle, 0, 0, nullptr, 0);
    return &self.release()->effect;
}
