/*
 * Ties the work done once per process to the life of the instrument's instances. The first
 * instance constructed sets up the plug-in module, a sole instance loads presets, effects and
 * controller assignments on its first open, and the destructor of the last one writes presets and
 * assignments back. The instance count, the controller path and the effects flag are shared
 * without a lock, so these calls belong on one thread. The rest answers the host about ids, texts,
 * parameters and output pins, and VstSamplerEdit adds the editor that the module's hook makes.
 */
#include "sampler/pluginshell/brisel.h"

#include "framework/core/fdefaults.h"
#include "framework/core/ftypesstring.h"
#include "platform/fs/folders.h"
#include "platform/sys/byteorder.h"
#include "platform/sys/printablename.h"
#include "sampler/effects/fx.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "sampler/voicedata/fxwrapper.h"
#include "sampler/voicedata/vseffect.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using platform::sys::fourCharCode;

namespace {

// Counts an instance from the start of its constructor to the start of its destructor, so zero
// inside a destructor means that the last one is going.
int32_t briselInstanceCount = 0;
VstPath briselControllerFile;
// Not reset when the last instance goes, so a later first instance does not register the effects
// again.
bool briselEffectsRegistered = false;

// Exclusive upper bound of the ids tried: 0 to 110.
constexpr int32_t kBriselFactoryEffectIds = 111;

CPresetObject* briselCreateMidiControllerPreset() { return new VsMidiControllerPreset; }

// Moves a file without replacing anything at the target; false when the
// file stays where it was.
bool briselMoveNoReplace(const std::string& from, const std::string& to)
{
    // The kernel tests the target and moves the file in one step, so a file that appears there in
    // between is not overwritten. The caller reads errno after a failure, and EEXIST makes it try
    // another name.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link refuses an existing target too.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // The file has both names at this point. If the old one cannot be removed, the new one is
    // taken away again, so the file is back where it was.
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

// Keeps an imported preset file in the backup folder next to it, under a
// free name; false when it stays in place.
bool briselBackUpImport(const std::string& path)
{
    // The slash splits the path: "/a/b/x.txt" gives the folder "/a/b/Imported Backup" and the name
    // "x.txt". A path without a slash is refused.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    const std::string folder = path.substr(0, slash + 1) + Brisel::kImportBackupFolder;
    if (!platform::fs::makeFolders(folder, 0700))
        return false;
    const std::string name = path.substr(slash + 1);
    // For "x.txt" the names tried are "x.txt", "x.txt.2", "x.txt.3" and so on up to "x.txt.1000".
    // Only an existing target leads to the next name; after another error the search ends.
    for (int32_t n = 1; n <= 1000; ++n) {
        const std::string target = folder + "/" + (n == 1 ? name : name + "." + std::to_string(n));
        if (briselMoveNoReplace(path, target))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Saves the store's presets to its user file. The preset files imported at
// start-up are kept in the backup folder, never deleted, and only once their
// presets are safely in the user file.
void briselSavePresets(CPresetStore& store)
{
    const std::string path = store.getSavePath();
    if (store.isModified() && !path.empty()) {
        std::string text;
        store.writeText(text);
        const size_t slash = path.find_last_of('/');
        // Stays true only if the folder, the open, the full write and the close all succeed,
        // because the imports may leave their place only after that. A path without a slash needs
        // no folder.
        bool saved = slash == std::string::npos || platform::fs::makeFolders(path.substr(0, slash), 0700);
        if (saved) {
            VstPath file(path.c_str());
            VstFileStream stream(&file);
            saved = stream.open(kVstOpenWrite);
            if (saved && stream.write(text.data(), int64_t(text.size())) != int64_t(text.size())) {
                stream.discard();
                saved = false;
            }
            saved = saved && stream.close();
        }
        if (saved) {
            // The user file itself may be in the list and must not be moved, as it holds what was
            // just written. An import that cannot be moved simply stays in place, so the result is
            // not looked at.
            const std::vector<std::string> imports = store.getPendingImports();
            for (const std::string& imported : imports)
                if (imported != path)
                    briselBackUpImport(imported);
        }
    }
    // The store's own save would delete the imported files.
    store.setModified(false);
    store.endProcess();
}

// An instrument without its default bank plays nothing until a bank is
// loaded: the process hears why once, on stderr (a host shows no alert).
void briselSayDefaultBankMissing(const char* folder, const std::string& refusal)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    std::string line = "Brisel: no default bank: ";
    if (!folder) {
        line += "the plug-in's own folder is unknown";
    } else {
        // The two parts are joined without a separator, so the folder has to end in a slash.
        const std::string path = std::string(folder) + VstSampler::kDefaultBankName;
        struct stat st {};
        line += path + (::stat(path.c_str(), &st) == 0 ? " did not load" : " is missing");
        // Why, where the instrument knows.
        if (!VstPath::fits(path.size()))
            line += ": " + VstPath::tooLong(path.size());
        else if (!refusal.empty() && ::stat(path.c_str(), &st) == 0)
            line += ": it is damaged: " + refusal;
    }
    // The line break is added after the conversion, which therefore sees only the message itself.
    line = platform::sys::printableName(line) + "\n";
    std::fputs(line.c_str(), stderr);
}

// A number at the start of a text; false when it holds none.
bool briselReadNumber(const char* text, double& value)
{
    // strtod stops at the first character that is not part of the number, so "-6 dB" reads as -6.
    // It also accepts "inf" and "nan", which the finite test turns down.
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && std::isfinite(value);
}

} // namespace

// Shifting out the low byte drops the fourth character, so the blank in "VsS " is only a filler.
// The unsigned cast keeps a negative id from bringing sign bits into the comparison.
bool BriselSamplerID::isPluginId(int32_t id) const
{
    // Every code beginning "VsS".
    return id == int32_t(fourCharCode("Wq57")) || (uint32_t(id) >> 8) == (fourCharCode("VsS ") >> 8)
        || VstSamplerID::isPluginId(id);
}

// Narrower than isPluginId: this adds one code to those of the base class, not the whole "VsS"
// range.
bool BriselSamplerID::isChunkId(int32_t id) const { return id == int32_t(fourCharCode("Wq57")) || VstSamplerID::isChunkId(id); }

Brisel::Brisel(platform::aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount)
    : VstSampler(instance, programCount, parameterCount)
{
    const bool first = briselInstanceCount++ == 0;
    try {
        if (first)
            initPluginModule();
        pluginModuleAddInstance(this);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the count is taken
        // back here. Otherwise the next instance would not count as the first and would skip the
        // module set-up.
        --briselInstanceCount;
        throw;
    }
    programsAreChunks(true);
}

Brisel::~Brisel()
{
    // Lowered before anything else, because both the saving below and shutDown at the end test for
    // zero.
    --briselInstanceCount;
    if (briselInstanceCount == 0) {
        briselSavePresets(CPresetStore::instance());
        VsMidiControllerMap& map = VsMidiControllerMap::shared();
        if (map.isChanged() && !briselControllerFile.isEmpty()) {
            VsMidiControllerReceiver receiver(this);
            map.saveFile(briselControllerFile, receiver);
        }
        briselControllerFile.setRaw(nullptr);
        if (gDefaultPool)
            gDefaultPool->save(true);
    }
    pluginModuleRemoveInstance(this);
    Brisel::shutDown();
}

int32_t Brisel::getInstanceCount() { return briselInstanceCount; }

const VstPath& Brisel::getControllerFile() { return briselControllerFile; }

void Brisel::open()
{
    // Asked before the base class opens, so the answer describes the state before this call.
    const bool first = isFirstOpen();
    VstSampler::open();
    // Opening the same instance again does not repeat this loading, nor does an instance that
    // opens beside another one.
    if (first && briselInstanceCount == 1) {
        CPresetStore::instance().startProcess(getDirectory(), briselCreateMidiControllerPreset);
        registerEffects();
        // The controller assignments of the process; a file that yields
        // nothing is replaced by the default table.
        std::unique_ptr<VstPath> folder(VstPath::getUserSupportPath(kProductName, nullptr));
        // Without a folder the path stays empty, and the destructor then writes no controller
        // file.
        if (folder) {
            briselControllerFile = *folder;
            briselControllerFile.append("controllers.ini");
            VsMidiControllerMap& map = VsMidiControllerMap::shared();
            VsMidiControllerReceiver receiver(this);
            if (!map.loadFile(briselControllerFile, receiver)) {
                map.setDefaults();
                map.saveFile(briselControllerFile, receiver);
            }
        }
    }
    // The editor is told of every open, the first or a later one, and before the default bank is
    // loaded. The bank is loaded on the first open only, so reopening does not load it over the
    // current one.
    if (IVsEditor* editor = getEditor())
        editor->instrumentOpened(first);
    if (first && !loadDefaultBank())
        briselSayDefaultBankMissing(getDirectory(), describeRefusal());
}

// A null text asks whether the parameter takes text: nothing is set and only the answer returns.
// The first three parameters answer true even for text that holds no number, and then keep their
// value.
bool Brisel::string2parameter(int32_t index, const char* text)
{
    double x = 0;
    switch (index) {
    case 0:
        // Decibels to a gain at half scale: 0 gives 0.5, -20 gives 0.05, and from a little above
        // +6 the value stays at 1.
        if (text && briselReadNumber(text, x))
            setParameter(0, float(std::clamp(std::pow(10.0, x * 0.05) * 0.5, 0.0, 1.0)));
        return true;
    case 1:
        // Maps -200 to 200 onto 0 to 1: 0 gives 0.5 and 50 gives 250 / 400 = 0.625.
        if (text && briselReadNumber(text, x))
            setParameter(1, float(std::clamp((200.0 + x) / 400.0, 0.0, 1.0)));
        return true;
    case 2:
        if (text && briselReadNumber(text, x))
            setParameter(2, float(std::clamp(x / 100.0, 0.0, 1.0)));
        return true;
    default:
        break;
    }
    if (index < kGlobalParameters || index >= kGlobalParameters + kMidiChannels * kZoneParameters || !nameZone)
        return false;
    // The remainder drops the channel from the index and leaves the place within one zone's
    // parameters. The value goes to the focus patch, whichever channel the index lay in.
    const int32_t p = (index - kGlobalParameters) % kZoneParameters;
    float value = 0;
    if (!nameZone->stringToParameter(p, text ? text : "", value))
        return false;
    if (text)
        setFocusPatchParameter(p, value, false);
    return true;
}

// A living instance counts itself, so streaming stops only when this runs from the destructor of
// the last one.
void Brisel::shutDown()
{
    // Disk streaming stores its settings and stops with the last instance.
    if (briselInstanceCount == 0)
        SampleAudioFileNewDs::Manager::instance().stop();
    VstSampler::shutDown();
}

int32_t Brisel::registerEffects()
{
    if (briselEffectsRegistered)
        return 0;
    briselEffectsRegistered = true;
    int32_t registered = 0;
    // The name doubles as the sign that an id exists: it starts empty on each pass, and an id that
    // leaves it empty is skipped. One wrapper function serves them all, told apart by the id
    // registered with it.
    for (int32_t id = 0; id < kBriselFactoryEffectIds; ++id) {
        char name[100] = {};
        int32_t category = 0;
        createEffect(id, name, sizeof name, &category);
        if (name[0] && VsEffectRegistry::global().registerEffect(name, createEffectWrapper, id, category))
            ++registered;
    }
    return registered;
}

bool Brisel::getStatusText(char* text)
{
    VstSamplesPool* pool = getSamplePool();
    if (!text || !pool)
        return false;
    FTypes::String status;
    if (!pool->appendStatusText(status))
        return false;
    // Longer text is cut to 255 characters and the closing zero.
    std::snprintf(text, kStatusTextSize, "%s", status.text());
    return true;
}

void Brisel::getParameterName(int32_t index, char* text)
{
    // The base class writes first, then the global parameters from 3 up are overwritten.
    // string2parameter has no case for those either.
    VstSampler::getParameterName(index, text);
    if (text && index >= 3 && index < kGlobalParameters)
        std::snprintf(text, kVstTextSize, "not Used");
}

bool Brisel::getProductString(char* text)
{
    std::snprintf(text, kVstTextSize, "%s", kProductName);
    return true;
}

bool Brisel::getEffectName(char* text)
{
    std::snprintf(text, kVstTextSize, "%s", kProductName);
    return true;
}

int32_t Brisel::canDo(const char* text)
{
    if (text
        && (!std::strcmp(text, "receiveVstEvents") || !std::strcmp(text, "receiveVstMidiEvent")
            || !std::strcmp(text, "midiProgramNames")))
        return 1;
    // In the VST 2 interface -1 is a plain no, while 0 would mean "don't know". A null text gets
    // the no as well.
    return -1;
}

bool Brisel::isAcceptedPluginId(int32_t id) { return BriselSamplerID().isPluginId(id); }

bool Brisel::isAcceptedChunkId(int32_t id) { return BriselSamplerID().isChunkId(id); }

// Pins are numbered stereo pairs first, then mono outputs, then 5.1 groups.
bool Brisel::getOutputProperties(int32_t index, VstPinProperties* pin)
{
    // With 2 pairs, 2 monos and one 5.1 group, pins 0 to 3 are stereo, 4 and 5 mono and 6 to 11
    // the group; 12 and above are refused.
    const int32_t s = getOutputCount(2);
    const int32_t m = getOutputCount(1);
    const int32_t f = getOutputCount(6);
    if (!pin || index < 0 || index >= 2 * s + m + 6 * f)
        return false;
    pin->flags = kVstPinIsActive;
    if (index / 2 < s) {
        // Both pins of a pair get the same label: pins 2 and 3 give first = 3 and "Bri 3+4".
        const int32_t first = index / 2 * 2 + 1;
        std::snprintf(pin->label, sizeof pin->label, "%s %1d+%1d", kPinPrefix, int(first), int(first + 1));
        pin->flags |= kVstPinIsStereo;
        pin->arrangementType = kSpeakerArrStereo;
    } else if (index < 2 * s + m) {
        std::snprintf(pin->label, sizeof pin->label, "%s %1d", kPinPrefix, int(index + 1));
        pin->arrangementType = kSpeakerArrMono;
    } else {
        // The place within the group of six. In the example above pin 8 has d = 2 and first = 7,
        // so the label is "Bri 7-12". Places 2 and 3, centre and low-frequency, are not marked as
        // stereo.
        const int32_t d = (index - 2 * s - m) % 6;
        const int32_t first = index - d + 1;
        std::snprintf(pin->label, sizeof pin->label, "%s %1d-%1d", kPinPrefix, int(first), int(first + 5));
        if (d == 0 || d == 1 || d == 4 || d == 5)
            pin->flags |= kVstPinIsStereo;
        pin->flags |= kVstPinUseSpeaker;
        pin->arrangementType = kSpeakerArr51;
    }
    return true;
}

VstSamplerEdit::VstSamplerEdit(platform::aukit::ComponentInstance* instance)
    : Brisel(instance, 1, kParameterCount)
{
    if (pluginModuleHooks().createEditor)
        editor = pluginModuleHooks().createEditor(this, instance ? 2 : 0, &editorFace);
    // The hook fills in the interface separately from the object it returns. Without an object the
    // interface is dropped, so getEditor cannot hand it out.
    if (!editor)
        editorFace = nullptr;
}

VstSamplerEdit::~VstSamplerEdit()
{
    // The editor goes while the instrument is still whole; the engine's
    // shut-down further down finds none.
    editorFace = nullptr;
    // The instrument owns the editor. getEditor already returns null while it is being deleted,
    // and the pointer is cleared for the base destructors that follow.
    delete editor;
    editor = nullptr;
}

void VstSamplerEdit::shutDown()
{
    // Drops only the interface; the editor object lives on until the destructor.
    editorFace = nullptr;
    Brisel::shutDown();
}
