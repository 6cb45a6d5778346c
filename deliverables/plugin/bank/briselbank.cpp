// Writes a bank of the instrument, with the samples it plays beside it.
//
//     brisel-bank [SOUNDFONT.sf2] -o OUT.fxb
//
// From a SoundFont (through the browser's import of other samplers'
// libraries): each preset of bank 0 goes to the program slot of its preset
// number, the first preset of bank 128 (the drum kits of General MIDI) to
// program 10, which MIDI channel 10 plays; presets of other banks are left
// out. The samples become WAVE files in the folder named like the bank beside
// it (OUT/), which must be empty or missing. Without a SoundFont: program 1
// plays a short decaying tone, OUT.wav beside the bank, over every key.
//
// The bank names its samples in a folder no machine has, so that a load
// finds them by name beside the bank wherever it lies (the default bank:
// through the search of the application folder), and its bytes do not depend
// on the folder it was built in.
#include "framework/base/cmlinkedlist.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/editor/controllers/browsernode.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/engine/data/multipointenvelope.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/wavefilehandler.h"
#include "sampler/import/formats/usfimportsf2.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kStoredFolder = "/nonexistent/";

// The tone: one second of middle C, the zone's root key.
constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = kRate;
constexpr int32_t kRootKey = 60;
constexpr double kPitch = 261.6255653005986;
constexpr double kPeak = 0.5;
constexpr double kDecaySeconds = 0.2; // falls by 1/e every 0.2 s: -43 dB at the end
constexpr double kReleaseSeconds = 0.3;

// Every zone rises over at least this long (the first segment of its
// amplifier envelope): a sample that starts at full slope would tick.
constexpr double kLeastAttackSeconds = 0.002;

// A General MIDI SoundFont is mixed for one instrument at a time; sixteen
// channels of them at once need this much room below full scale.
constexpr double kSoundFontMasterDb = -12.0;

// MIDI channel 10 (program slot 10, index 9) is the drum channel of General
// MIDI; its kits are bank 128's presets.
constexpr int32_t kDrumSlot = 9;
constexpr int32_t kDrumBank = 128;

// Settings and caches the instrument writes while it is open go to a scratch
// home of their own, not the user's.
class ScratchHome
{
public:
    ScratchHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/briselbank-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!mkdtemp(buffer.data()))
            return;
        root = buffer.data();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv(name, root.c_str(), 1);
    }
    ~ScratchHome()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    bool made() const { return !root.empty(); }

private:
    std::string root;
};

// Nobody is there to answer: an alert of the import is one line on stderr.
class StderrDialogs : public platform::dialogs::Backend
{
public:
    std::vector<std::string> runFileDialog(const platform::dialogs::FileDialogRequest&) override { return {}; }
    int32_t runAlert(const platform::dialogs::AlertRequest& request) override
    {
        std::fprintf(stderr, "brisel-bank: %s\n", request.message.c_str());
        return 0;
    }
    bool runLogin(const platform::dialogs::LoginRequest&, std::string&, std::string&) override { return false; }
};

void raiseAttack(VstSample* zone)
{
    MultiPointEnvelope* amp = zone->getAmpEnvelope();
    if (!amp || amp->getCount() < 2)
        return;
    MpePoint first = amp->getPoint(0);
    if (first.duration * 10.0 >= kLeastAttackSeconds)
        return;
    first.duration = kLeastAttackSeconds / 10.0; // envelope time is in units of 10 s
    first.curve = 0.0; // a straight rise: a curve that starts fast would tick again
    amp->setPoint(0, &first);
    zone->updateModulationState();
}

// Every zone of the instrument: the least attack, and its sample named by its
// file name in the stored folder.
void finishZones(VstSampler& sampler, const std::string& storedFolder)
{
    for (int32_t slot = 0; slot < 128; ++slot) {
        VstPatchSampleIterator zones(sampler.getProgramSlot(slot));
        while (VstSample* zone = zones.next()) {
            raiseAttack(zone);
            if (const VstPath* own = zone->getSamplePath()) {
                char name[VstPath::kMaxText] = {};
                own->getFileName(name);
                const VstPath stored((storedFolder + name).c_str());
                zone->setSamplePath(&stored);
            }
        }
    }
}

bool writeTone(const std::string& path)
{
    std::vector<int16_t> frames(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        const double v = kPeak * std::exp(-t / kDecaySeconds) * std::sin(2.0 * M_PI * kPitch * t);
        frames[size_t(i)] = int16_t(std::lround(v * 32767.0));
    }
    VstPath file(path.c_str());
    auto* audio = new AudioFile(&file, 1);
    audio->setHandler(new WaveFileHandler(*audio));
    audio->setChannels(1);
    audio->setBitsPerSample(16);
    audio->setFrameSize(2);
    audio->setSampleRate(float(kRate));
    audio->setSampleFormat(AudioFile::kSignedInteger);
    const bool ok = audio->create() && audio->writeFrames(kFrames, frames.data()) == kFrames && audio->close();
    audio->release();
    return ok;
}

// Program 1: one zone of the tone over every key and velocity, rooted on
// middle C so the pitch follows the key, with a short release.
bool buildTone(VstSampler& sampler, const std::string& samplePath)
{
    if (!writeTone(samplePath))
        return false;
    VstSamplerPatch* program = sampler.getProgramSlot(0);
    if (!program)
        return false;
    VstZoneRanges everything;
    int32_t count = 0;
    VstSample* zone = program->importFile(VstPath(samplePath.c_str()), everything, false, count, false);
    if (!zone || !zone->loadAudio(false))
        return false;
    zone->setZoneRange(everything, kRootKey);
    MultiPointEnvelope* amp = zone->getAmpEnvelope();
    if (!amp)
        return false;
    const int32_t sustain = amp->getSustainPoint();
    MpePoint release = amp->getPoint(sustain);
    release.duration = kReleaseSeconds / 10.0;
    release.curve = -0.5; // falls fast first, as a struck tone does
    amp->setPoint(sustain, &release);
    zone->updateModulationState();
    return true;
}

// The SoundFont's presets into their program slots; false, with the reason,
// when it cannot be read or gives no program.
bool buildFromSoundFont(VstSampler& sampler, const std::string& soundFont, const std::string& sampleFolder,
                        std::string& error)
{
    auto* file = new UsfFileNode(nullptr, new FNPath(soundFont.c_str(), FPath::kFile));
    CmLinkedList nodes;
    file->getSubNodes(nodes);
    auto* reader = dynamic_cast<UsfImportSf2*>(file->getImporter());
    std::map<int32_t, UsfProgramNode*> slots;
    UsfProgramNode* drums = nullptr;
    int32_t drumPreset = 128;
    for (int32_t i = 0; reader && i < nodes.getCount(); ++i) {
        auto* node = cmCast<UsfProgramNode>(nodes.at(i));
        int32_t preset = 0;
        int32_t bank = 0;
        if (!node || !reader->getPresetNumbers(node->getProgramIndex(), preset, bank) || preset > 127)
            continue;
        if (bank == 0 && !slots.count(preset))
            slots[preset] = node;
        else if (bank == kDrumBank && preset < drumPreset) {
            drums = node;
            drumPreset = preset;
        }
    }
    if (drums)
        slots[kDrumSlot] = drums;
    bool ok = !slots.empty();
    if (!ok)
        error = reader && nodes.getCount() > 0 ? "holds no preset of bank 0 or " + std::to_string(kDrumBank)
                                               : "is not a SoundFont we can read";
    if (ok) {
        UsfImportJob job(file->getImporter(), &sampler, file->getFileTypeCode());
        job.targetFolder.setFullPath(sampleFolder.c_str(), FPath::kFolder);
        job.targetProgram = 0;
        ok = job.begin(false);
        for (const auto& [slot, node] : slots) {
            if (!ok)
                break;
            if (!job.importProgram(sampler.getProgramSlot(slot), node, false, nullptr, false)) {
                error = std::string("preset \"") + node->getName() + "\" cannot be imported";
                ok = false;
            }
        }
        job.finish(ok);
    }
    for (int32_t i = nodes.getCount(); i-- > 0;)
        if (auto* n = cmCast<BrowserNode>(nodes.at(i)))
            n->release();
    nodes.removeAll();
    file->release();
    return ok;
}

int usage()
{
    std::fprintf(stderr, "usage: brisel-bank [SOUNDFONT.sf2] -o OUT.fxb\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string soundFont;
    std::string bankPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            bankPath = argv[++i];
        else if (argv[i][0] == '-' || !soundFont.empty())
            return usage();
        else
            soundFont = argv[i];
    }
    const std::string extension = ".fxb";
    if (bankPath.size() <= extension.size() || bankPath.compare(bankPath.size() - 4, 4, extension) != 0)
        return usage();
    bankPath = std::filesystem::absolute(bankPath).lexically_normal().string();
    const std::string stem = bankPath.substr(0, bankPath.size() - extension.size());
    const std::string name = std::filesystem::path(stem).filename().string();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(bankPath).parent_path(), error);

    std::string sampleFolder;
    std::string storedFolder = kStoredFolder;
    if (!soundFont.empty()) {
        sampleFolder = stem;
        storedFolder += name + "/";
        if (std::filesystem::exists(sampleFolder) && !std::filesystem::is_empty(sampleFolder, error)) {
            std::fprintf(stderr, "brisel-bank: %s holds files already; the samples need an empty folder\n",
                         sampleFolder.c_str());
            return 1;
        }
        std::filesystem::create_directories(sampleFolder, error);
    }
    ScratchHome home;
    if (!home.made()) {
        std::fprintf(stderr, "brisel-bank: no scratch folder\n");
        return 1;
    }
    static StderrDialogs dialogs;
    platform::dialogs::setBackend(&dialogs);
    bool ok = false;
    std::string fault;
    {
        VstSampler sampler(nullptr, 1, VstSampler::kParameterCount);
        sampler.open();
        if (soundFont.empty()) {
            ok = buildTone(sampler, stem + ".wav");
            if (!ok)
                fault = "cannot write " + stem + ".wav";
        } else {
            ok = buildFromSoundFont(sampler, soundFont, sampleFolder, fault);
            if (!ok)
                fault = soundFont + ": " + fault;
            else
                sampler.setParameter(0, float(0.5 * std::pow(10.0, kSoundFontMasterDb / 20.0)));
        }
        if (ok) {
            finishZones(sampler, storedFolder);
            ok = sampler.saveBankFile(VstPath(bankPath.c_str()), nullptr);
            if (!ok)
                fault = "cannot write " + bankPath;
        }
    }
    platform::dialogs::setBackend(nullptr);
    if (!ok) {
        std::fprintf(stderr, "brisel-bank: %s\n", fault.c_str());
        std::filesystem::remove(bankPath, error);
        return 1;
    }
    return 0;
}
