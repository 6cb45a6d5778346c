/*
 * Loads the plug-in found in the bundle's contents folder, drives it through its effect's
 * dispatcher and answers the calls it makes back. Loading runs the entry function, checks the
 * effect it returns, opens it and adds it to the loaded list; closing undoes this in reverse.
 * Calls from a plug-in arrive at a static callback, which reaches the host through one global
 * pointer and finds the caller by its effect. Time values set on other threads wait in atomics
 * until the audio thread takes them over at the start of a block.
 */
#include "player/app/vstplughost.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "player/app/vstplugeditorwind.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace {

// The host callback is a plain function with no user pointer, so this is its way to the host. Set
// in the host's constructor, cleared in its destructor.
VstPlugHost* gVstPlugHost = nullptr;

// The labels of each speaker arrangement, in channel order.
const char* const kArrangementLabels[16][6] = {
    { "M" },
    { "L", "R" },
    { "Ls", "Rs" },
    { "Lc", "Rc" },
    { "Sl", "Sr" },
    { "C", "Lfe" },
    { "L", "R", "C" },
    { "L", "R", "S" },
    { "L", "R", "C", "Lfe" },
    { "L", "R", "Lfe", "S" },
    { "L", "R", "C", "S" },
    { "L", "R", "Ls", "Rs" },
    { "L", "R", "C", "Lfe", "S" },
    { "L", "R", "Lfe", "Ls", "Rs" },
    { "L", "R", "C", "Ls", "Rs" },
    { "L", "R", "C", "Lfe", "Ls", "Rs" },
};

// The tail is cut first, so n is the final end when the head is moved. " Lead  " becomes " Lead"
// with n 5 and start 1, then 5 bytes move down: four letters and the terminator. The ranges
// overlap, hence memmove. A text of blanks ends empty.
void trimInPlace(char* text)
{
    size_t n = strlen(text);
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1])))
        text[--n] = 0;
    size_t start = 0;
    while (text[start] && isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start)
        memmove(text, text + start, n - start + 1);
}

} // namespace

VstPlug::VstPlug()
{
    // Without a controller no idle message arrives, and the destructor makes the same test before
    // it leaves the list.
    if (gController)
        gController->addIdleHandler(this);
}

VstPlug::~VstPlug()
{
    if (gController)
        gController->removeIdleHandler(this);
    // The effect belongs to the module's code, so the pointer goes before the module is unloaded.
    // effClose is not sent here: closePlugin sends it before it releases the plug-in. A plug-in
    // made straight from an entry function has no module.
    effect = nullptr;
    if (module)
        module->unloadExecutable();
}

intptr_t VstPlug::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (!effect || !effect->dispatcher)
        return 0;
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void VstPlug::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (effect && effect->processReplacing)
        effect->processReplacing(effect, inputs, outputs, frames);
}

void VstPlug::process(float** inputs, float** outputs, int32_t frames)
{
    if (effect && effect->process)
        effect->process(effect, inputs, outputs, frames);
}

// The flag keeps effMainsChanged paired: a second resume sends nothing, and neither does a suspend
// before the first resume, since a plug-in starts out suspended.
void VstPlug::resume()
{
    if (!effect || !suspended)
        return;
    dispatch(effMainsChanged, 0, 1);
    suspended = false;
}

void VstPlug::suspend()
{
    if (!effect || suspended)
        return;
    dispatch(effMainsChanged, 0, 0);
    suspended = true;
}

bool VstPlug::canDo(const char* text)
{
    // Just the answer 1 counts as yes; 0 (don't know) and -1 (no) both give false.
    return dispatch(effCanDo, 0, 0, const_cast<char*>(text)) == 1;
}

void VstPlug::setSampleRate(float rate)
{
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void VstPlug::setBlockSize(int32_t frames)
{
    dispatch(effSetBlockSize, 0, frames);
}

bool VstPlug::setProgram(int32_t index)
{
    // Programs count from 0, so with numPrograms 16 the last valid index is 15. A plug-in that
    // throws while switching also ends as false.
    if (!effect || index < 0 || index >= effect->numPrograms)
        return false;
    try {
        dispatch(effSetProgram, 0, index);
    } catch (...) {
        return false;
    }
    return true;
}

int32_t VstPlug::getProgramName(FString& text)
{
    // Zeroed, so a plug-in that writes nothing gives an empty name and length 0 instead of stale
    // bytes.
    char buffer[128] = {};
    if (dispatch(effGetProgramName, 0, 0, buffer) < 0)
        return -1;
    buffer[sizeof buffer - 1] = 0;
    trimInPlace(buffer);
    text = buffer;
    return int32_t(strlen(buffer));
}

void VstPlug::getOutputName(int32_t output, FString& text)
{
    VstPinProperties pin;
    // The label is used when the plug-in answers the call and the label isn't empty. Otherwise the
    // zero-based output number makes the name, so output 2 becomes "Out 2".
    if (dispatch(effGetOutputProperties, output, 0, &pin) != 0 && pin.label[0]) {
        pin.label[sizeof pin.label - 1] = 0;
        text = pin.label;
        return;
    }
    char fallback[32];
    snprintf(fallback, sizeof fallback, "Out %d", output);
    text = fallback;
}

bool VstPlug::isOutputStereo(int32_t output)
{
    VstPinProperties pin;
    dispatch(effGetOutputProperties, output, 0, &pin);
    return pin.flags & kVstPinIsStereo;
}

int32_t VstPlug::getOutputChannelCount(int32_t output)
{
    VstPinProperties pin;
    dispatch(effGetOutputProperties, output, 0, &pin);
    // The speaker arrangement outranks the stereo flag. The ranges follow the row lengths of
    // kArrangementLabels and must change with them: type 8 is L, R, C, Lfe, so 4 channels. Type 0
    // and types outside the table count as one channel.
    if (pin.flags & kVstPinUseSpeaker) {
        int32_t t = pin.arrangementType;
        if (t >= 1 && t <= 5)
            return 2;
        if (t == 6 || t == 7)
            return 3;
        if (t >= 8 && t <= 11)
            return 4;
        if (t >= 12 && t <= 14)
            return 5;
        if (t == 15)
            return 6;
        return 1;
    }
    return (pin.flags & kVstPinIsStereo) ? 2 : 1;
}

void VstPlug::getOutputChannelLabel(int32_t output, int32_t channel, FString& text)
{
    VstPinProperties pin;
    dispatch(effGetOutputProperties, output, 0, &pin);
    if (!(pin.flags & kVstPinUseSpeaker)) {
        // Without an arrangement, each channel of a stereo pin other than 0 is "R", and a mono pin
        // gives "M" for any channel.
        text = (pin.flags & kVstPinIsStereo) ? (channel == 0 ? "L" : "R") : "M";
        return;
    }
    int32_t t = pin.arrangementType;
    if (t < 0 || t > 15)
        return;
    const char* const* labels = kArrangementLabels[t];
    // Finds the row's last label. Shorter rows are filled with null, but the six-label row has no
    // null at its end, so the bound of 6 stops the search there. For type 6 (L, R, C) last is 2,
    // and channel 5 gives "C"; a negative channel gives the first label.
    int32_t last = 0;
    while (last + 1 < 6 && labels[last + 1])
        ++last;
    text = labels[channel < 0 ? 0 : (channel > last ? last : channel)];
}

int32_t VstPlug::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        // The message counts as handled even when the plug-in wants no idle time; any other
        // message goes to the base class.
        if (needsIdle)
            dispatch(effIdle);
        return 1;
    }
    return CmObject::receiveMessage(message);
}

VstPlugHost::VstPlugHost()
{
    timeInfo.sampleRate = 48000;
    timeInfo.tempo = 120;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.smpteFrameRate = 30;
    gVstPlugHost = this;
    findPlugin();
}

VstPlugHost::~VstPlugHost()
{
    // closePlugin takes the front entry out of the list, which ends the loop. The global pointer
    // is still set meanwhile, so calls the plug-ins make while closing get answers.
    while (!loaded.empty())
        closePlugin(loaded.front());
    if (gVstPlugHost == this)
        gVstPlugHost = nullptr;
}

VstPlugHost* VstPlugHost::getInstance()
{
    return gVstPlugHost;
}

void VstPlugHost::findPlugin()
{
    // Both are cleared first, so a repeated search that finds nothing leaves no old entry to load.
    found.clear();
    pluginFolder.clear();
    std::string contents = platform::bundle::contentsFolder();
    if (contents.empty())
        return;
    if (contents.back() != '/')
        contents += '/';
    // With an error code the check doesn't throw; a folder that can't be read counts as holding no
    // plug-in.
    std::error_code ignored;
    if (std::filesystem::exists(contents + kExpectedName, ignored)) {
        found.push_back(kExpectedName);
        pluginFolder = contents;
    }
}

bool VstPlugHost::getFileName(int32_t index, FString& text) const
{
    if (index < 0 || index >= getFoundCount())
        return false;
    text = found[size_t(index)].c_str();
    return true;
}

VstPlug* VstPlugHost::getLoaded(int32_t index) const
{
    return index >= 0 && index < getLoadedCount() ? loaded[size_t(index)] : nullptr;
}

VstPlug* VstPlugHost::findLoaded(const AEffect* effect) const
{
    // A plug-in enters the list after its entry function and effOpen have run, so a callback made
    // during those finds no caller here.
    for (VstPlug* plug : loaded)
        if (effect && plug->effect == effect)
            return plug;
    return nullptr;
}

VstPlug* VstPlugHost::loadPlugin(int32_t foundIndex)
{
    if (foundIndex < 0 || foundIndex >= getFoundCount() || getLoadedCount() >= kMaxPlugins)
        return nullptr;
    std::string file = found[size_t(foundIndex)];
    std::string path = pluginFolder + file;
    // The suffix is added when missing: "plugin.vst" stays as it is, "plugin" would become
    // "plugin.vst".
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".vst") != 0)
        path += ".vst";
    auto module = platform::bundle::Bundle::create(path);
    if (!module || !module->loadExecutable())
        return nullptr;
    auto entry = reinterpret_cast<VstPluginMainProc>(module->getFunction(kVstPluginMainName));
    if (!entry) {
        module->unloadExecutable();
        return nullptr;
    }
    // The name is the part before the last dot, "plugin" for "plugin.vst"; without a dot it is the
    // whole file name.
    std::string name = file.substr(0, file.rfind('.'));
    // The plug-in keeps its module from here on; a failure unloads it with the plug-in.
    VstPlug* plug = loadPluginEntry(name.c_str(), entry, foundIndex);
    if (!plug) {
        module->unloadExecutable();
        return nullptr;
    }
    plug->module = std::move(module);
    return plug;
}

VstPlug* VstPlugHost::loadPluginEntry(const char* name, VstPluginMainProc entry, int32_t foundIndex)
{
    if (!entry || getLoadedCount() >= kMaxPlugins)
        return nullptr;
    auto* plug = new VstPlug;
    plug->name = name ? name : "";
    plug->foundIndex = foundIndex;
    try {
        plug->effect = entry(&VstPlugHost::masterCallback);
        // An idle request made inside the entry function can't be matched to a plug-in yet, as the
        // effect isn't known. The host's own flag remembers it and is handed on here.
        if (needIdle)
            plug->needsIdle = true;
        // A null effect or a wrong magic number means the entry gave no usable plug-in; it is
        // dropped before any opcode is sent to it.
        if (!plug->effect || plug->effect->magic != kEffectMagic) {
            plug->effect = nullptr;
            plug->release();
            return nullptr;
        }
        plug->dispatch(effOpen);
        plug->setSampleRate(44100);
        plug->setBlockSize(1024);
        // MIDI goes to the plug-in whatever it answers.
        plug->canDo("receiveVstMidiEvent");
    } catch (...) {
        plug->effect = nullptr;
        plug->release();
        return nullptr;
    }
    // Read before the push, the count is the position the plug-in is about to take, which keeps
    // loadedIndex equal to its place in the list.
    plug->loadedIndex = getLoadedCount();
    loaded.push_back(plug);
    return plug;
}

bool VstPlugHost::closePlugin(VstPlug* plug)
{
    // The pointer is compared, not followed, so closing a plug-in that already left the list just
    // returns false.
    auto at = std::find(loaded.begin(), loaded.end(), plug);
    if (!plug || at == loaded.end())
        return false;
    // The editor closes before the effect does, and the plug-in is still listed during both, so
    // callbacks it makes then find their caller. The release comes last because the calls before
    // it use the object.
    closeEditor(plug);
    plug->dispatch(effClose);
    loaded.erase(at);
    // Later entries have moved down one place: after closing 1 of 0, 1, 2, the former 2 becomes 1.
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i]->loadedIndex = int32_t(i);
    plug->release();
    return true;
}

void VstPlugHost::setTimeInfo(double sampleRate, double tempo, int32_t numerator, int32_t denominator)
{
    // A rate or tempo below its limit is skipped and the earlier pending value stays, while the
    // rest of the call still applies.
    if (sampleRate >= 16000)
        pendingTime.sampleRate.store(sampleRate, std::memory_order_relaxed);
    if (tempo >= 10)
        pendingTime.tempo.store(tempo, std::memory_order_relaxed);
    pendingTime.numerator.store(numerator, std::memory_order_relaxed);
    pendingTime.denominator.store(denominator, std::memory_order_relaxed);
    // Stored last with release order: an updateTimeInfo that sees the flag set also sees the
    // values stored before it.
    pendingTime.changed.store(true, std::memory_order_release);
}

void VstPlugHost::updateTimeInfo(double samplePosition, double nanoseconds, double quarterPosition, bool playing)
{
    if (pendingTime.changed.exchange(false, std::memory_order_acquire)) {
        // Pending rate and tempo start at 0, meaning never set, and then the current value stays.
        // The signature has no such test, as its pending values start at 4/4.
        if (double rate = pendingTime.sampleRate.load(std::memory_order_relaxed))
            timeInfo.sampleRate = rate;
        if (double tempo = pendingTime.tempo.load(std::memory_order_relaxed))
            timeInfo.tempo = tempo;
        timeInfo.timeSigNumerator = pendingTime.numerator.load(std::memory_order_relaxed);
        timeInfo.timeSigDenominator = pendingTime.denominator.load(std::memory_order_relaxed);
    }
    timeInfo.samplePos = samplePosition;
    // Assigned, not added, so flags of the last block, such as the playing one, don't linger.
    timeInfo.flags = kVstTempoValid | kVstTimeSigValid;
    if (nanoseconds != -1) {
        timeInfo.nanoSeconds = nanoseconds;
        timeInfo.flags |= kVstNanosValid;
    }
    if (quarterPosition != -1)
        timeInfo.ppqPos = quarterPosition;
    else
        timeInfo.ppqPos = samplePosition / timeInfo.sampleRate * (timeInfo.tempo / 60.0);
    timeInfo.flags |= kVstPpqPosValid;
    if (timeInfo.timeSigDenominator != 0) {
        // The bar's length in quarters: 4 for 4/4, 3 for 6/8. At quarter 9.5 in 4/4 the remainder
        // is 1.5, so the bar started at 8. A zero denominator skips the division and leaves
        // kVstBarsValid off.
        double bar = double(timeInfo.timeSigNumerator) / timeInfo.timeSigDenominator * 4.0;
        timeInfo.barStartPos = bar > 0 ? timeInfo.ppqPos - std::fmod(timeInfo.ppqPos, bar) : timeInfo.ppqPos;
        timeInfo.flags |= kVstBarsValid;
    }
    if (playing)
        timeInfo.flags |= kVstTransportPlaying;
}

intptr_t VstPlugHost::masterCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt)
{
    // After the host is gone, or before it exists, each opcode is answered with 0.
    return gVstPlugHost ? gVstPlugHost->answer(effect, opcode, index, value, ptr, opt) : 0;
}

intptr_t VstPlugHost::answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    VstPlug* caller = findLoaded(effect);
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterWantMidi:
        return 0;
    case audioMasterGetTime:
        // The plug-in gets a pointer to the host's own record, shared by all plug-ins and
        // rewritten by updateTimeInfo, so the record must stay at one address while plug-ins are
        // loaded.
        return reinterpret_cast<intptr_t>(&timeInfo);
    case audioMasterIdle:
        // The editor's own loop runs inside our idle call to it; closing the
        // editor ends that loop (the plug-in closes it once the loop returned).
        if (caller && caller->editorWindow && isTerminationRequested())
            caller->dispatch(effEditClose);
        return 0;
    case audioMasterNeedIdle:
        // Kept for the host as well as the caller, since the caller may still be unknown while its
        // entry function runs.
        needIdle = true;
        if (caller)
            caller->needsIdle = true;
        return 0;
    case audioMasterGetAutomationState:
        return 1;
    case audioMasterGetCurrentProcessLevel:
        return processLevel;
    case audioMasterSizeWindow:
        // The plug-in's view took a new size: its window follows.
        if (!caller || !caller->editorWindow || index <= 0 || value <= 0)
            return 0;
        caller->editorWindow->followViewSize(index, int32_t(value));
        return 1;
    case audioMasterGetVendorString:
        if (!ptr)
            return 0;
        strcpy(static_cast<char*>(ptr), kVendorText);
        return 1;
    case audioMasterGetProductString:
        if (!ptr)
            return 0;
        strcpy(static_cast<char*>(ptr), kProductText);
        return 1;
    case audioMasterGetVendorVersion:
        return 1000;
    case audioMasterCanDo: {
        const char* text = static_cast<const char*>(ptr);
        if (!text)
            return 0;
        static const char* const kCanDo[] = { "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents",
                                              "receiveVstMidiEvent", "" };
        for (const char* c : kCanDo)
            if (strcmp(text, c) == 0)
                return 1;
        return rewireMode && strcmp(text, "KorvelundRewireSlaveMode") == 0 ? 1 : 0;
    }
    case audioMasterGetLanguage:
        return 1;
    case audioMasterGetChunkFile:
        // Never cut: a cut path names another file.
        if (!ptr || currentFile.empty() || !VstPlug::pathFault(currentFile).empty())
            return 0;
        snprintf(static_cast<char*>(ptr), kVstChunkFilePathSize, "%s", currentFile.c_str());
        return 1;
    default:
        return 0;
    }
}
