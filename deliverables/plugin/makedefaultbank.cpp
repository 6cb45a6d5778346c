// Writes the instrument's shipped default bank into a folder: "briseldef.wav",
// a short decaying tone made here, and "briseldef.fxb", whose program 1 plays
// it over every key and velocity. The plug-in bundle carries both in its
// Contents folder, where the instrument looks for its default bank.
//
//     makedefaultbank OUT_FOLDER
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/wavefilehandler.h"
#include "sampler/engine/data/multipointenvelope.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kSampleName = "briseldef.wav";
constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = kRate; // one second
constexpr int32_t kRootKey = 60;
constexpr double kPitch = 261.6255653005986; // middle C, the zone's root key
constexpr double kPeak = 0.5;
constexpr double kDecaySeconds = 0.2; // falls by 1/e every 0.2 s: -43 dB at the end
constexpr double kReleaseSeconds = 0.3;

// The bank names its sample in a folder no machine has, so that a load always
// finds it through the search of the bank's own folder, wherever the bundle
// lies, and the bank's bytes do not depend on the folder it was built in.
constexpr const char* kStoredFolder = "/nonexistent/";

// Settings and caches the instrument writes while it is open go to a scratch
// home of their own, not the user's.
class ScratchHome
{
public:
    ScratchHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/briseldef-XXXXXX";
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
    bool made() const { return !root.empty(); }

private:
    std::string root;
};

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
bool buildProgram(VstSampler& sampler, const std::string& samplePath)
{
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
    release.duration = kReleaseSeconds / 10.0; // envelope time is in units of 10 s
    release.curve = -0.5; // falls fast first, as a struck tone does
    amp->setPoint(sustain, &release);
    zone->updateModulationState();
    const VstPath stored((std::string(kStoredFolder) + kSampleName).c_str());
    zone->setSamplePath(&stored);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedefaultbank OUT_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string samplePath = folder + "/" + kSampleName;
    const std::string bankPath = folder + "/" + VstSampler::kDefaultBankName;
    ScratchHome home;
    if (!home.made()) {
        std::fprintf(stderr, "makedefaultbank: no scratch folder\n");
        return 1;
    }
    if (!writeTone(samplePath)) {
        std::fprintf(stderr, "makedefaultbank: cannot write %s\n", samplePath.c_str());
        return 1;
    }
    bool ok = false;
    {
        VstSampler sampler(nullptr, 1, VstSampler::kParameterCount);
        sampler.open();
        ok = buildProgram(sampler, samplePath) && sampler.saveBankFile(VstPath(bankPath.c_str()), nullptr);
    }
    if (!ok) {
        std::fprintf(stderr, "makedefaultbank: cannot write %s\n", bankPath.c_str());
        std::filesystem::remove(bankPath, error);
        return 1;
    }
    return 0;
}
