/*
 * Builds, runs and takes down the sampler instrument behind its plug-in interface. open settles
 * the output layout and then builds the engine: sample pool, patch tree with its program slots,
 * global effects and voices, in that order. closeEngine takes it down with the voices first and
 * resets the pointers, so later calls find null instead of freed parts. Rate and block size
 * changes are handed on to the parts that exist. The remaining methods answer the host's questions
 * about parameters, programs and key names from the program slots and two zones, nameZone for
 * names and currentSample for values.
 */
#include "sampler/engine/vstsampler.h"

#include "framework/core/fdefaults.h"
#include "platform/bundle/image.h"
#include "platform/sys/byteorder.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

using platform::sys::fourCharCode;

namespace {

// The group and key names under which values are stored; with another spelling the values already
// saved would no longer be found.
constexpr const char* kVstSamplerGeneralGroup = "General";
constexpr const char* kVstSamplerMaxVoicesKey = "Max Voices";
constexpr const char* kVstSamplerVolumeCurveKey = "Midi Volume Curve";
constexpr const char* kVstSamplerIgnoreProgramChangeKey = "Ignore Midi Program Change";
// "-" and the infinity sign, for a master gain of silence.
constexpr const char* kVstSamplerInfinity = "\xB0"; // the infinity sign of Mac Roman, the texts' encoding

void vstSamplerCopyText(char* to, const char* from, size_t room)
{
    std::snprintf(to, room, "%s", from ? from : "");
}

std::atomic<VstSampler::VoiceEngineFactory> gVoiceEngineFactoryHook { nullptr };

// Installed once at start-up, before any instance exists.
VstSampler::FileImporters gVstSamplerFileImporters;
VstSampler::LibraryImporter gVstSamplerLibraryImporter = nullptr;

} // namespace

void VstSampler::setVoiceEngineFactory(VoiceEngineFactory factory) { gVoiceEngineFactoryHook.store(factory); }

void VstSampler::setFileImporters(const FileImporters& importers) { gVstSamplerFileImporters = importers; }

void VstSampler::setLibraryImporter(LibraryImporter importer) { gVstSamplerLibraryImporter = importer; }

bool VstSampler::importLibraryFile(VstSamplerPatch* patch, const VstPath& path, bool merge)
{
    if (patch && gVstSamplerLibraryImporter) {
        // A negative result means the importer did not take the file, which is then tried as a
        // sample list. Zero counts as handled with nothing made: the method returns false without
        // a second attempt.
        const int32_t made = gVstSamplerLibraryImporter(this, patch, path, merge);
        if (made >= 0) return made > 0;
    }
    return importSampleList(path, patch, merge);
}

bool VstSampler::importSampleList(const VstPath& path, VstSamplerPatch* program, bool append)
{
    if (!program || !gVstSamplerFileImporters.sampleList) return false;
    return gVstSamplerFileImporters.sampleList(path, program, append, false) > 0;
}

int32_t VstSampler::importSliceFile(VstSamplerPatch* patch, const VstPath& path, VstZoneRanges& ranges, bool merge)
{
    if (!patch || !gVstSamplerFileImporters.sliceFile) return 0;
    return gVstSamplerFileImporters.sliceFile(path, patch, ranges, merge);
}

bool VstSamplerID::isPluginId(int32_t id) const { return id == int32_t(fourCharCode("VsSr")); }

bool VstSamplerID::isChunkId(int32_t id) const { return id == int32_t(fourCharCode("Bris")) || id == int32_t(fourCharCode("Wq57")); }

// Sets start values only; programs, pool and voices are not made until createEngine runs. Without
// a component instance the calls that describe the plug-in to the host are left out, though the
// input and output counts are still set.
VstSampler::VstSampler(platform::aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount)
    : CPlugIn(instance, programCount, parameterCount)
{
    vstSamplerCopyText(name, kProductName, sizeof name);
    std::fill(std::begin(programs), std::end(programs), nullptr);
    // -1 is no program number, so the first midiProgramsChanged on a channel in 0..15 reports a
    // change.
    std::fill(std::begin(reportedPrograms), std::end(reportedPrograms), -1);
    std::fill(std::begin(drumKitSlots), std::end(drumKitSlots), int16_t(-1));
    for (int32_t c = 0; c < kMidiChannels; ++c) {
        channelPrograms[c] = c;
        channelOutputs[c] = -1;
        channelVolume[c] = 1.0f;
        channelValueB[c] = 0.5f;
    }
    std::memset(channelRecords, 0, sizeof channelRecords);
    // Kind 1 matches no branch in setKeyTuning and so leaves the keys at 0, without any detuning.
    setKeyTuning(1);
    if (instance) {
        isSynth(true);
        canProcessReplacing();
        programsAreChunks(false);
        setUniqueID(kUniqueID);
    }
    setNumInputs(0);
    setNumOutputs(getOutputCount(0));
}

VstSampler::~VstSampler()
{
    // When shutDown runs here, closeEngine below runs a second time; it finds null pointers and
    // frees nothing twice.
    if (editor)
        shutDown();
    // Without an editor the product class has already shut down; an
    // instrument made without it must still let its engine go.
    closeEngine();
}

void VstSampler::shutDown()
{
    delete editor;
    editor = nullptr;
    closeEngine();
    singleChannelFlags.reset();
    settingsGroup.reset();
}

// Fills keyTuning with one offset per key, worked out in cents and kept in octaves, so 9 cents end
// as 9 / 1200 = 0.0075. Kind 0 is the stretched curve, 2 shifts the three lowest keys, and -1
// copies the caller's table, which must hold 128 values. Other kinds, and -1 with a null table,
// leave all keys at 0.
void VstSampler::setKeyTuning(int32_t kind, const double* cents)
{
    tuningKind = kind;
    std::fill(std::begin(keyTuning), std::end(keyTuning), 0.0);
    if (kind == 0) {
        // A stretched piano tuning: sharp in the low middle, flat towards the top.
        for (int32_t k = 21; k <= 23; ++k)
            keyTuning[k] = 9.0;
        // Falls in a straight line from 9 cents at key 24 to 9 - 5 * 39 / 39 = 4 cents at key 63.
        // Keys 64 and 65 stay at 0.
        for (int32_t k = 24; k <= 63; ++k)
            keyTuning[k] = 9.0 - 5.0 * double(k - 24) / 39.0;
        keyTuning[66] = keyTuning[67] = -4.0;
        for (int32_t k = 68; k <= 104; ++k)
            keyTuning[k] = -4.0 - 34.0 * double(k - 67) / 38.0;
        keyTuning[105] = keyTuning[106] = -38.0;
        keyTuning[107] = keyTuning[108] = -26.0;
    } else if (kind == 2) {
        keyTuning[0] = 30.0;
        keyTuning[1] = -20.0;
        keyTuning[2] = 10.0;
    } else if (kind == -1 && cents) {
        std::copy(cents, cents + 128, keyTuning);
    }
    for (double& t : keyTuning)
        t /= 1200.0;
}

// The kind is the channel count of a group. Kind 0 gives the total in channels, while 1, 2 and 6
// give a number of groups: 4 mono, 2 stereo and 1 surround make 4 + 4 + 6 = 14.
int32_t VstSampler::getOutputCount(int32_t kind) const
{
    switch (kind) {
    case 0:
        return monoOutputs + 2 * stereoOutputs + 6 * surroundOutputs;
    case 1:
        return monoOutputs;
    case 2:
        return stereoOutputs;
    case 6:
        return surroundOutputs;
    default:
        return 0;
    }
}

// Changes the counts alone. The number of outputs the host sees and singleChannelFlags follow in
// configureOutputs, where stored settings can replace these counts.
void VstSampler::setOutputCounts(int32_t mono, int32_t stereo, int32_t surround)
{
    monoOutputs = std::clamp(mono, 0, kMaxOutputGroups);
    stereoOutputs = std::clamp(stereo, 0, kMaxOutputGroups);
    surroundOutputs = std::clamp(surround, 0, kMaxOutputGroups);
}

// Returns a shared static buffer that a later call fills again, or null when there is no folder or
// the path does not fit. The 2 stands for the added slash and the terminating zero.
const char* VstSampler::getDirectory()
{
    static char directory[VstPath::kMaxText];
    const std::string contents = platform::bundle::contentsFolder();
    if (contents.empty() || contents.size() + 2 > sizeof directory)
        return nullptr;
    std::snprintf(directory, sizeof directory, "%s/", contents.c_str());
    return directory;
}

// The group is named after the bundle that holds the code.
bool VstSampler::openSettingsGroup()
{
    // False means the group was open already, not that opening failed, so callers may repeat the
    // call freely.
    if (settingsGroup)
        return false;
    std::string group;
    // "/Plug/Sampler.vst/Contents/" loses its last slash, then "/Contents", then the leading
    // folders and the extension, which leaves "Sampler".
    if (const char* dir = getDirectory()) {
        std::string path(dir);
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        const size_t contents = path.find_last_of('/');
        if (contents != std::string::npos) {
            path.erase(contents);
            const size_t slash = path.find_last_of('/');
            group = slash == std::string::npos ? path : path.substr(slash + 1);
            const size_t dot = group.find_last_of('.');
            if (dot != std::string::npos && dot > 0)
                group.erase(dot);
        }
    }
    if (group.empty())
        group = kProductName;
    settingsGroup = std::make_unique<VstSettingsGroup>(group.c_str());
    return true;
}

bool VstSampler::canConfigureOutputs()
{
    if (isLogicHost())
        return false;
    IVsEditor* editor = getEditor();
    return !editor || editor->getHostMode() != IVsEditor::kHostModeRewireDevice;
}

bool VstSampler::configureOutputs()
{
    openSettingsGroup();
    setNumInputs(0);
    if (canConfigureOutputs()) {
        int32_t* counts[] = { &monoOutputs, &stereoOutputs, &surroundOutputs };
        const char* keys[] = { "numMonoOutputs", "numStereoOutputs", "num51Outputs" };
        for (int i = 0; i < 3; ++i) {
            int32_t value = 0;
            if (settingsGroup->getInt(keys[i], value))
                *counts[i] = std::clamp(value, 0, kMaxOutputGroups); // a settings file is outside input
            else
                settingsGroup->setInt(keys[i], *counts[i]);
        }
        char bundle[256] = "";
        char vendor[256] = "";
        getHostBundleIdentifier(bundle);
        getHostVendorString(vendor);
        const int32_t total = getOutputCount(0);
        const bool limited = !std::strcmp(bundle, kLogicRezudoIdentifier) || !std::strcmp(bundle, "Logic")
            || !std::strcmp(vendor, "Rezudo") || !std::strcmp(vendor, "FXpansion");
        // The cap applies to the number announced to the host: a total of 20 is announced as 16 to
        // these hosts, while the counts and the flags below still cover all 20.
        setNumOutputs(total > 16 && limited ? 16 : total);
    } else {
        setNumOutputs(getOutputCount(0));
    }
    const int32_t total = getOutputCount(0);
    // One flag per output channel, in the order stereo, mono, surround, although the counts are
    // read mono first. One stereo and two mono outputs give 0, 0, 1, 1. The fills below write as
    // many entries as getOutputCount(0) returned.
    singleChannelFlags = std::make_unique<uint8_t[]>(size_t(std::max(total, 1)));
    int32_t i = 0;
    for (int32_t s = 0; s < stereoOutputs; ++s) {
        singleChannelFlags[i++] = 0;
        singleChannelFlags[i++] = 0;
    }
    for (int32_t m = 0; m < monoOutputs; ++m)
        singleChannelFlags[i++] = 1;
    static constexpr uint8_t surround[6] = { 0, 1, 1, 1, 0, 1 };
    for (int32_t f = 0; f < surroundOutputs; ++f)
        for (uint8_t flag : surround)
            singleChannelFlags[i++] = flag;
    return true;
}

void VstSampler::open()
{
    configureOutputs();
    createEngine();
    firstOpen = false;
}

bool VstSampler::createEngine()
{
    openSettingsGroup();
    initEngine();
    suspend();
    return true;
}

// The engine: the patch tree with its 128 program slots, the sample pool,
// the global effect slots and the voice engine, with every value the other
// parts rely on set to its start.
void VstSampler::initEngine()
{
    // Makes a repeated call a rebuild. With gDefaultPool set, closing also stores the old voice
    // count, which is read back below.
    closeEngine();
    programChanged = false;
    masterVolume = 1.0f;
    volumeSensitivity = 0.0f;
    globalTune = 0.0;
    focusChannel = 0;
    reportedChannel = -1;
    optionFlags = kOptionStored | kOptionFullQualityExport | kOptionReceiveMidiController;
    midiLearn = false;
    relativeGroupEditOption = relativeEdit = gestureBegun = envelopeEdit = false;
    selectedZonesOnly = true;
    followUpHold = loadedProgramsHold = programChunkFlag = false;
    programEffectsInUse = anyStageInUse = globalEffectsInUse = false;
    channelRecordCount = 16;
    // Repeats the constructor's channel defaults because the object may have had an engine before.
    // Channel c starts on program c, has c as its input channel and takes keys and velocities from
    // 0 to 127.
    for (int32_t c = 0; c < kMidiChannels; ++c) {
        channelPrograms[c] = c;
        channelOutputs[c] = -1;
        channelVolume[c] = 1.0f;
        channelValueB[c] = 0.5f;
        channelRecords[kRecordInputChannel][c] = int16_t(c);
        channelRecords[kRecordSolo][c] = 0;
        channelRecords[kRecordKeyLow][c] = 0;
        channelRecords[kRecordKeyHigh][c] = 127;
        channelRecords[kRecordVelocityLow][c] = 0;
        channelRecords[kRecordVelocityHigh][c] = 127;
        channelRecords[kRecordTranspose][c] = 0;
        channelRecords[kRecordVelocityCurve][c] = 0;
    }
    programsAreChunks(true);
    pendingPedal.store(0, std::memory_order_relaxed);
    emptyEventQueue();
    auditionStop();
    activeSlotMask.store(0, std::memory_order_relaxed);
    loadMeter = std::make_unique<LoadMeter>();
    loadMeter->sampleRate = getStoredSampleRate();
    peakLoad.store(0.0, std::memory_order_relaxed);
    hostTimeInfo = nullptr;
    // Before any voice exists: the voices' LFOs and curves read these tables.
    initLfoTables();
    focusPatch = nullptr;
    currentSample = nullptr;
    chunkMemory.reset();

    voiceGroupPool = std::make_unique<VoiceGroupPool>();
    envelopeSnapshot = std::make_unique<MultiPointEnvelope>(32);
    // The pool comes first because the root patch is constructed with it; the pool is then told
    // its root in turn.
    samplePool = new VstSamplesPoolMock(this);
    samplePool->setSampleRate(getStoredSampleRate());
    samplePool->setBlockSize(getBlockSize());
    rootPatch = new VstSamplerPatch(this, samplePool, nullptr, "ROOT PATCH");
    rootPatch->setTreeRoot(rootPatch);
    samplePool->setRootPatch(rootPatch);
    // Slots count from 0 and names from 1, so slot 0 is "Program 1". The array only borrows the
    // folders: they go with rootPatch. A slot stays null if no folder was made, so readers must
    // test it.
    for (int32_t slot = 0; slot < kProgramSlots; ++slot) {
        VstSamplerPatch* program = rootPatch->newFolder();
        programs[slot] = program;
        if (!program)
            continue;
        program->setTreeRoot(rootPatch);
        char text[kNameSize];
        std::snprintf(text, sizeof text, "Program %d", int(slot + 1));
        program->setName(text);
    }
    focusPatch = programs[0];
    // Kept to answer for zone parameter names and labels, which are asked for even with no zone
    // selected.
    nameZone = samplePool->newSample(nullptr);
    globalEffects = new VsEffectSlots(4, 0);
    globalEffects->clear();

    int32_t maxVoices = kDefaultMaxVoices;
    VstSettingsGroup general(kVstSamplerGeneralGroup);
    if (!general.getInt(kVstSamplerMaxVoicesKey, maxVoices) || maxVoices < 1)
        maxVoices = kDefaultMaxVoices;
    const VoiceEngineFactory factory = gVoiceEngineFactoryHook.load();
    voices = factory ? factory(this, maxVoices) : new VstSamplerVoices(this, maxVoices);
    if (gDefaultPool) {
        int32_t curve = kDefaultMidiVolumeCurve;
        int32_t ignore = 0;
        general.getInt(kVstSamplerVolumeCurveKey, curve);
        general.getInt(kVstSamplerIgnoreProgramChangeKey, ignore);
        voices->setVolumeCurve(curve);
        // The voices and the option flags both carry this setting and have to change together.
        if (ignore != 0) {
            voices->setIgnoreProgramChange(true);
            optionFlags |= kOptionIgnoreProgramChange;
        }
    }
    // Runs last, once programs, channel assignments and voices are all in place.
    rebindAllChannels();
}

// Can be called with no engine or twice in a row, since pointers are reset once their object is
// gone. The order matters: voices, then the patch tree, then the pool the patches were built on.
void VstSampler::closeEngine()
{
    if (voices && gDefaultPool) {
        VstSettingsGroup general(kVstSamplerGeneralGroup);
        general.setInt(kVstSamplerMaxVoicesKey, voices->getVoiceCount());
    }
    // The voices hold references on zones and key maps over the programs.
    delete voices;
    voices = nullptr;
    if (samplePool && nameZone)
        samplePool->deleteSample(nameZone);
    nameZone = nullptr;
    auditionStop();
    envelopeSnapshot.reset();
    focusPatch = nullptr;
    currentSample = nullptr;
    capturedValues.clear();
    if (samplePool)
        samplePool->beginClose();
    delete rootPatch;
    rootPatch = nullptr;
    std::fill(std::begin(programs), std::end(programs), nullptr);
    delete samplePool;
    samplePool = nullptr;
    voiceGroupPool.reset();
    delete globalEffects;
    globalEffects = nullptr;
    chunkMemory.reset();
    loadMeter.reset();
}

void VstSampler::setSampleRate(float rate)
{
    CPlugIn::setSampleRate(rate);
    // Skipped inside RenderSettingsChanged, where setBlockSize follows and passes the rate as
    // well.
    if (voices && !settingRenderSettings)
        voices->setSampleRate(rate, getBlockSize());
    if (samplePool)
        samplePool->setSampleRate(rate);
    if (loadMeter)
        loadMeter->sampleRate = rate;
    setEffectSampleRate(rate);
}

void VstSampler::setBlockSize(int32_t frames)
{
    CPlugIn::setBlockSize(frames);
    if (voices)
        voices->setSampleRate(getStoredSampleRate(), frames);
    if (samplePool)
        samplePool->setBlockSize(frames);
    setEffectSampleRate(getStoredSampleRate());
}

void VstSampler::RenderSettingsChanged(double rate, uint32_t maxFrames)
{
    // The base sets the rate, then the frames, and both would make the
    // voices' buffers for this rate and these frames (the block size is the
    // device's frames already): setBlockSize alone makes them.
    settingRenderSettings = true;
    CPlugIn::RenderSettingsChanged(rate, maxFrames);
    settingRenderSettings = false;
}

float VstSampler::getEffectiveSampleRate()
{
    return float(getStoredSampleRate() * (voices ? voices->getRenderRatio() : 1.0));
}

// A rate of zero or less falls back to the stored one. Empty program slots and missing effect
// slots are skipped, so this may run before the engine exists.
void VstSampler::setEffectSampleRate(float rate)
{
    effectSampleRate = rate > 0 ? rate : getStoredSampleRate();
    const int32_t frames = getBlockSize();
    for (VstSamplerPatch* program : programs) {
        if (!program)
            continue;
        if (VsEffectSlots* slots = program->getInsertEffects(false, true))
            slots->setSampleRate(effectSampleRate, frames);
        if (VsEffectSlots* slots = program->getProgramEffects(false))
            slots->setSampleRate(effectSampleRate, frames);
    }
    if (globalEffects)
        globalEffects->setSampleRate(effectSampleRate, frames);
}

bool VstSampler::getProductString(char* text)
{
    vstSamplerCopyText(text, kProductName, kVstTextSize);
    return true;
}

bool VstSampler::getEffectName(char* text)
{
    vstSamplerCopyText(text, kProductName, kVstTextSize);
    return true;
}

bool VstSampler::getVendorString(char* text)
{
    vstSamplerCopyText(text, kVendorName, kVstTextSize);
    return true;
}

bool VstSampler::isAcceptedPluginId(int32_t id) { return VstSamplerID().isPluginId(id); }

bool VstSampler::isAcceptedChunkId(int32_t id) { return VstSamplerID().isChunkId(id); }

// Answers 1 for yes and -1 for no. Program names are promised once the engine has made its first
// program.
int32_t VstSampler::canDo(const char* text)
{
    if (!text)
        return -1;
    if (!std::strcmp(text, "receiveVstEvents") || !std::strcmp(text, "receiveVstMidiEvent"))
        return 1;
    if (!std::strcmp(text, "midiProgramNames"))
        return programs[0] ? 1 : -1;
    return -1;
}

void VstSampler::setProgram(int32_t program)
{
    currentProgram = program;
    programChanged = true;
}

void VstSampler::setProgramName(const char* text)
{
    vstSamplerCopyText(name, text, sizeof name);
    programChanged = true;
}

void VstSampler::getProgramName(char* text) { vstSamplerCopyText(text, name, kNameSize); }

bool VstSampler::takeProgramChanged()
{
    const bool changed = programChanged;
    programChanged = false;
    return changed;
}

// Parameters run globals first, then one block of kZoneParameters per MIDI channel; the remainder
// finds the place within a block, so parameter 5 has the same name on all channels. Outside these
// ranges, or for a zone parameter with no nameZone, the text is left untouched, so the caller has
// to clear it beforehand.
void VstSampler::getParameterName(int32_t index, char* text)
{
    if (!text)
        return;
    static const char* const globals[] = { "M. Volume", "M. Tune", "Volume Sensitivity" };
    if (index >= 0 && index < kGlobalParameters)
        vstSamplerCopyText(text, index < 3 ? globals[index] : "", kVstTextSize);
    else if (index >= kGlobalParameters && index < kGlobalParameters + kMidiChannels * kZoneParameters && nameZone)
        nameZone->getParameterName((index - kGlobalParameters) % kZoneParameters, text);
}

void VstSampler::getParameterLabel(int32_t index, char* text)
{
    if (!text)
        return;
    static const char* const labels[] = { "dB", "Cent", "%" };
    if (index >= 0 && index < kGlobalParameters)
        vstSamplerCopyText(text, index < 3 ? labels[index] : "", kVstTextSize);
    else if (index >= kGlobalParameters && index < kGlobalParameters + kMidiChannels * kZoneParameters && nameZone)
        nameZone->getParameterLabel((index - kGlobalParameters) % kZoneParameters, text);
}

void VstSampler::getParameterDisplay(int32_t index, char* text)
{
    if (!text)
        return;
    switch (index) {
    case 0:
        // The limit is -140 dB; below it the logarithm would run towards minus infinity. A volume
        // of 0.5 shows "-6.0dB".
        if (masterVolume >= 0.0000001f)
            std::snprintf(text, kVstTextSize, "%1.1fdB", 20.0 * std::log10(double(masterVolume)));
        else
            std::snprintf(text, kVstTextSize, "-%s dB", kVstSamplerInfinity);
        return;
    case 1:
        // The range 0..1 covers -200 to 200 cents: 0.5 shows 0 and 0.75 shows 100.
        std::snprintf(text, kVstTextSize, "%d", int(std::lround((double(getParameter(1)) - 0.5) * 400.0)));
        return;
    case 2:
        std::snprintf(text, kVstTextSize, "%d", int(double(getParameter(2)) * 100.0 + 0.5));
        return;
    default:
        if (index >= kGlobalParameters && index < kGlobalParameters + kMidiChannels * kZoneParameters
            && currentSample) {
            // Values belong to the selected zone, unlike names, which come from nameZone; with
            // none selected the text is "?".
            currentSample->getParameterDisplay((index - kGlobalParameters) % kZoneParameters, text);
            return;
        }
        vstSamplerCopyText(text, "?", kVstTextSize);
        return;
    }
}

// The text must hold kNameSize bytes; longer names are cut. An empty slot or a number out of range
// gives the number as it is, counted from 0: "Prog5" for program 5.
void VstSampler::programNameOf(int32_t program, char* text) const
{
    if (program >= 0 && program < kProgramSlots && programs[program]) {
        char full[VstSamplerPatch::kNameSize] = {};
        programs[program]->getName(full);
        vstSamplerCopyText(text, full, kNameSize);
        return;
    }
    std::snprintf(text, kNameSize, "Prog%d", int(program));
}

// The caller sets thisProgramIndex, and the rest of the record is filled from it. The channel is
// checked but does not alter the answer, as the channels share the same slots. Returns the number
// of programs, or 0 when refused.
int32_t VstSampler::getMidiProgramName(int32_t channel, MidiProgramName* record)
{
    if (!record || record->thisProgramIndex < 0 || record->thisProgramIndex > 127 || channel < 0 || channel > 15)
        return 0;
    programNameOf(record->thisProgramIndex, record->name);
    record->midiProgram = char(record->thisProgramIndex);
    record->midiBankMsb = -1;
    record->midiBankLsb = -1;
    record->reserved = 0;
    record->parentCategoryIndex = -1;
    record->flags = 0;
    return kProgramSlots;
}

int32_t VstSampler::getCurrentMidiProgram(int32_t channel, MidiProgramName* record)
{
    if (channel < 0 || channel > 15 || !programs[0] || !record)
        return 0;
    const int32_t program = channelProgram(channel);
    record->thisProgramIndex = program;
    programNameOf(program, record->name);
    record->midiProgram = char(program);
    record->midiBankMsb = -1;
    record->midiBankLsb = -1;
    record->reserved = 0;
    record->parentCategoryIndex = -1;
    record->flags = 0;
    return program;
}

// Compares the channel's program and its name with what was last reported, so a rename counts as
// well as a new program. A difference is reported once, because the new state is stored before
// returning true.
bool VstSampler::midiProgramsChanged(int32_t channel)
{
    if (channel < 0 || channel > 15)
        return false;
    const int32_t program = channelProgram(channel);
    char current[kNameSize];
    programNameOf(program, current);
    if (!reportedTexts[channel]) {
        reportedTexts[channel] = std::make_unique<char[]>(kNameSize);
        reportedTexts[channel][0] = 0;
    }
    if (program != reportedPrograms[channel]) {
        reportedPrograms[channel] = program;
        vstSamplerCopyText(reportedTexts[channel].get(), current, kNameSize);
        return true;
    }
    if (!std::strcmp(reportedTexts[channel].get(), current))
        return false;
    vstSamplerCopyText(reportedTexts[channel].get(), current, kNameSize);
    return true;
}

bool VstSampler::getMidiKeyName(int32_t channel, MidiKeyName* record)
{
    (void)channel;
    if (!programs[0] || !record)
        return false;
    if (record->thisProgramIndex < 0 || record->thisProgramIndex > 127 || record->thisKeyNumber < 0
        || record->thisKeyNumber > 127)
        return false;
    const VstSamplerPatch* program = programs[record->thisProgramIndex];
    if (!program)
        return false;
    const int32_t key = record->thisKeyNumber;
    // The first zone in program order whose key range, ends included, holds the key gives the
    // name; velocity plays no part, and later zones on that key are ignored.
    for (int32_t i = 0; i < program->getSampleCount(); ++i) {
        const VstSample* zone = program->getSample(i);
        if (zone && key >= zone->keyLow && key <= zone->keyHigh) {
            vstSamplerCopyText(record->keyName, zone->name, sizeof record->keyName);
            return true;
        }
    }
    return false;
}
