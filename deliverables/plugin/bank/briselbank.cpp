// Writes a bank of the instrument from other samplers' libraries, with the
// samples it plays beside it.
//
//     brisel-bank [IN...] -o OUT.fxb
//
// Each input goes through the browser's import of other samplers' libraries,
// whatever its kind: SoundFont 2, GigaStudio and DLS, EXS24, Kontakt 1 and 2,
// Kurzweil files, and disk images of Akai, Roland, E-mu and Kurzweil samplers
// (the FAT ones among them). A SoundFont's programs are placed as
// bankplacement.h says: bank 0's at their numbers, the first drum kit of bank
// 128 in program 10, which MIDI channel 10 plays, and the bank marked with its
// kits. Every other program takes the next free slot. The
// samples become WAVE files in the folder named like the bank beside it (OUT/;
// with several inputs a folder for each inside it), which must be empty or
// missing; samples that lie in files of their own are copied there. Without
// an input: program 1 plays a short decaying tone, OUT.wav beside the bank,
// over every key; an OUT.wav that the existing bank does not play is kept.
//
// One run per output: a run holds a lock beside the bank for its whole life,
// writes everything into a staging folder beside it and puts the bank and
// its samples in place only at its end, so a failure or a kill leaves the
// bank and the folder as they were. The next run removes what a killed one
// left (its staging folder, its scratch home).
//
// The bank names its samples where they lie, and its own place: moved with
// its folder, the instrument finds them relative to it. The default bank
// ("briseldef.fxb") instead names itself and its samples in a folder no
// machine has, so that its bytes do not depend on the folder it was built
// in; the same relation finds them in the folder it is installed in.
#include "deliverables/plugin/bank/bankplacement.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/iprogresshook.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/savetemporary.h"
#include "platform/sys/endbysignal.h"
#include "platform/sys/groupednumber.h"
#include "platform/sys/printablename.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/wavefilehandler.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/formats/usfimportsf2.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <pthread.h>
#include <set>
#include <signal.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kStoredFolder = "/nonexistent/";

constexpr const char* kUsage = "usage: brisel-bank [IN...] -o OUT.fxb\n";

constexpr const char* kHelp
    = "usage: brisel-bank [IN...] -o OUT.fxb\n"
      "\n"
      "Writes a bank of the sampler (a VST bank file, .fxb) that the player and hosts load, from other\n"
      "samplers' libraries, converted as the editor's browser imports them:\n"
      "  SoundFont 2 (.sf2), GigaStudio and DLS (.gig, .dls), EXS24 (.exs), Kontakt 1 and 2 (.nki,\n"
      "  .nkb), Kurzweil (.krz, .k25, .k26), and disk images of Akai S1000/S3000, Roland S-7xx, E-mu\n"
      "  and Kurzweil samplers (FAT images among them).\n"
      "A SoundFont's presets of bank 0 go to the programs of their numbers, the first drum kit of bank\n"
      "128 to program 10 (MIDI channel 10 plays it), presets of other banks to the programs of their\n"
      "numbers where those are free, its other kits to the last free programs; on channel 10 a program\n"
      "change then chooses a kit by its number. Every other program takes the next free program, in the\n"
      "order of the inputs. A bank holds 128 programs; what finds none is said in one line.\n"
      "The samples are written as WAVE files into the folder OUT/ beside the bank (one folder each\n"
      "inside it with several inputs), which must be empty or missing; samples the library keeps in\n"
      "files of their own are copied there. Keep the folder beside the bank: moved together, the\n"
      "instrument finds the samples relative to the bank. A bank named briseldef.fxb (the\n"
      "instrument's default bank) names no folder of this machine: the instrument finds its samples\n"
      "in the folder it is installed in.\n"
      "Without IN: program 1 plays one decaying tone (OUT.wav beside the bank) over every key; an OUT.wav\n"
      "there that is not the tone the existing OUT.fxb plays is kept, and the run refuses in one line.\n"
      "\n"
      "The folder OUT.fxb goes into must exist: brisel-bank makes no folder for it. The run writes\n"
      "into a hidden staging folder beside the bank and puts the bank and its samples in place only\n"
      "when everything was written; one run at a time writes one output. On success it prints one\n"
      "line saying what it wrote. Whatever fails gets one line and exit status 1, and leaves an\n"
      "existing bank and its folder as they were. Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) stops a run\n"
      "and takes back what it wrote. A file its owner made read-only is not written over, and a\n"
      "folder moved or removed during the run ends it.\n"
      "\n"
      "Then play it: quendrix --render OUT.wav SONG.mid OUT.fxb, or quendrix OUT.fxb.\n";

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
// channels of them at once need this much room below full scale. With the
// format's velocity curve the demo song then plays as loud as FluidSynth
// plays it from the SoundFont (the same peak, RMS 1 dB above).
constexpr double kSoundFontMasterDb = -12.0;

constexpr int32_t kSlots = BankPlacement::kSlots;

// No disk nests its folders deeper, nor holds more of them.
constexpr int32_t kWalkDepth = 8;
constexpr int32_t kWalkFolders = 4096;

// Numbers of the messages with their thousands apart: 5,969,788.
std::string grouped(int64_t n)
{
    return platform::sys::groupedNumber(n);
}

std::string counted(int64_t n, const char* one, const char* many)
{
    return grouped(n) + " " + (n == 1 ? one : many);
}

bool processGone(const std::string& digits)
{
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

constexpr const char* kScratchPrefix = "briselbank-";
constexpr const char* kScratchLock = ".lock";

// Settings and caches the instrument writes while it is open go to a scratch
// home of their own, not the user's: "briselbank-PID-XXXXXX" in the temporary
// folder, locked by its run. Those whose run is gone are removed first.
class ScratchHome
{
public:
    ScratchHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = tmp && *tmp == '/' ? tmp : "/tmp";
        removeLeftOvers(folder);
        std::string pattern = folder + "/" + kScratchPrefix + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        lock = open((root + "/" + kScratchLock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (lock >= 0)
            flock(lock, LOCK_EX | LOCK_NB);
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv(name, root.c_str(), 1);
    }
    ~ScratchHome()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
        if (lock >= 0)
            close(lock);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    bool made() const { return !root.empty(); }

private:
    // A scratch home of ours whose process is gone and whose lock nobody
    // holds: a killed run's.
    static void removeLeftOvers(const std::string& folder)
    {
        std::error_code error;
        const uid_t user = geteuid();
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const size_t prefix = std::strlen(kScratchPrefix);
            const size_t dash = name.rfind('-');
            if (name.compare(0, prefix, kScratchPrefix) != 0 || dash == std::string::npos || dash < prefix
                || name.size() - dash != 7 || !processGone(name.substr(prefix, dash - prefix)))
                continue;
            struct stat st {};
            if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user)
                continue;
            const int held = open((entry.path().string() + "/" + kScratchLock).c_str(), O_RDONLY | O_CLOEXEC);
            const bool free = held < 0 || flock(held, LOCK_EX | LOCK_NB) == 0;
            if (held >= 0)
                close(held);
            if (free)
                std::filesystem::remove_all(entry.path(), error);
        }
    }

    std::string root;
    int lock = -1;
};

// The folder the bank goes into, held open for the whole run: what the run
// puts there or takes back goes through it, so that a folder moved during
// the run keeps nothing of it, and a folder moved or removed is told.
class OutputFolder
{
public:
    bool open(const std::string& path)
    {
        folder = path;
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd >= 0 && fstat(fd, &opened) == 0;
    }
    ~OutputFolder()
    {
        if (fd >= 0)
            close(fd);
    }
    OutputFolder() = default;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // A path of the run below the folder, relative to it.
    std::string inside(const std::string& path) const
    {
        return path.substr(folder == "/" ? 1 : folder.size() + 1);
    }
    // Why the folder is no longer where its path names it; empty while it is.
    std::string fault(const std::string& shown) const
    {
        const char* change = platform::fs::heldFolderChange(fd, folder, opened);
        return change ? "its folder " + shown + " was " + change + " during the run" : std::string();
    }
    // Removes the file or folder at `name` inside the folder, with all below it.
    void remove(const std::string& name) const { removeAt(fd, name.c_str()); }
    bool rename(const std::string& from, const std::string& to) const
    {
        return renameat(fd, inside(from).c_str(), fd, inside(to).c_str()) == 0;
    }

    int fd = -1;

private:
    static void removeAt(int at, const char* name)
    {
        if (unlinkat(at, name, 0) == 0 || errno != EISDIR)
            return;
        const int below = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0)
            return;
        if (DIR* list = fdopendir(below)) {
            std::vector<std::string> names;
            while (const dirent* entry = readdir(list))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            for (const std::string& each : names)
                removeAt(dirfd(list), each.c_str());
            closedir(list);
        } else {
            close(below);
        }
        unlinkat(at, name, AT_REMOVEDIR);
    }

    std::string folder;
    struct stat opened {};
};

// The run's claim on its output: a lock file beside the bank, held (a
// record lock, which names its holder to the next run) until the end and
// removed then.
class OutputLock
{
public:
    enum class Result
    {
        Held,
        Busy,
        Failed
    };

    Result take(const OutputFolder& output, const std::string& folder, const std::string& bankFile)
    {
        place = &output;
        path = folder + "/." + bankFile + ".brisel-bank-lock";
        // A run that ends removes the file it locked: the lock is ours only
        // while the path still names the file we hold.
        for (int32_t tries = 0; tries < 100; ++tries) {
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                error = errno;
                return Result::Failed;
            }
            struct flock claim {};
            claim.l_type = F_WRLCK;
            claim.l_whence = SEEK_SET;
            if (fcntl(fd, F_SETLK, &claim) != 0) {
                struct flock holder {};
                holder.l_type = F_WRLCK;
                holder.l_whence = SEEK_SET;
                const bool named = fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
                close(fd);
                fd = -1;
                if (named) {
                    owner = holder.l_pid;
                    return Result::Busy;
                }
                continue;
            }
            struct stat held {};
            struct stat named {};
            if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
                && held.st_ino == named.st_ino)
                return Result::Held;
            close(fd);
            fd = -1;
        }
        error = EAGAIN;
        return Result::Failed;
    }
    ~OutputLock()
    {
        if (fd < 0)
            return;
        place->remove(place->inside(path));
        close(fd);
    }
    OutputLock() = default;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    pid_t owner = 0;
    int error = 0;

private:
    const OutputFolder* place = nullptr;
    std::string path;
    int fd = -1;
};

// Where a run writes before anything is in place: ".OUT.fxb.brisel-bank-XXXXXX"
// beside the bank, removed at the end whatever happened.
constexpr const char* kStagingMark = ".brisel-bank-";

class Staging
{
public:
    bool make(const OutputFolder& output, const std::string& folder, const std::string& bankFile)
    {
        std::string pattern = folder + "/." + bankFile + kStagingMark + "XXXXXX";
        if (!mkdtemp(pattern.data())) {
            error = errno;
            return false;
        }
        place = &output;
        root = pattern;
        return true;
    }
    ~Staging()
    {
        if (!root.empty())
            place->remove(place->inside(root));
    }
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    std::string root;
    int error = 0;

private:
    const OutputFolder* place = nullptr;
};

// A staging folder a killed run left for this output: no live run holds one
// while we hold the output's lock.
bool isStagingOf(const std::string& name, const std::string& bankFile)
{
    const std::string head = "." + bankFile + kStagingMark;
    return name.size() == head.size() + 6 && name.compare(0, head.size(), head) == 0;
}

// What a write into the samples folder leaves when it is cut: a hidden
// temporary of a sample, or a save's temporary.
bool isWriteLeftOver(const std::string& name)
{
    return platform::fs::isSaveTemporaryName(name)
        || (name.size() > 1 && name[0] == '.' && name.find(".wav.part") != std::string::npos);
}

// One updating line on stderr while a conversion runs, on a terminal only (a
// log would keep every state of it).
class ProgressLine
{
public:
    ProgressLine()
        : shown(isatty(2) == 1)
    {
    }
    void show(const std::string& text, bool now = false)
    {
        if (!shown)
            return;
        const auto time = std::chrono::steady_clock::now();
        if (!now && time - last < std::chrono::milliseconds(100))
            return;
        last = time;
        std::string line = "brisel-bank: " + platform::sys::printableName(text);
        if (line.size() > 100)
            line.resize(100);
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        std::fflush(stderr);
        visible = true;
    }
    // Before any other line, and at the end.
    void clear()
    {
        if (!visible)
            return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        visible = false;
    }

private:
    bool shown = false;
    bool visible = false;
    std::chrono::steady_clock::time_point last {};
};

ProgressLine gProgress;

void sayLine(const std::string& text)
{
    gProgress.clear();
    std::fprintf(stderr, "brisel-bank: %s\n", platform::sys::printableName(text).c_str());
    std::fflush(stderr);
}

// Ctrl-C, Ctrl-\ (SIGQUIT), a closed terminal (SIGHUP) or SIGTERM: the run
// stops at its next sample or program, takes back what it wrote (its staging
// folder, its scratch home, its lock) and ends by the signal. The signals
// stay blocked in every thread; one thread waits for them.
std::atomic<int> gStopSignal { 0 };

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset(&set, signal);
    return set;
}

bool stopped()
{
    return gStopSignal.load() != 0;
}

class StopWatcher
{
public:
    StopWatcher()
        : thread([this] { watch(); })
    {
    }
    ~StopWatcher()
    {
        done.store(true);
        pthread_kill(thread.native_handle(), SIGTERM);
        thread.join();
    }
    StopWatcher(const StopWatcher&) = delete;
    StopWatcher& operator=(const StopWatcher&) = delete;

private:
    void watch()
    {
        const sigset_t set = stopSignals();
        for (;;) {
            int received = 0;
            if (sigwait(&set, &received) != 0 || done.load())
                return;
            int none = 0;
            gStopSignal.compare_exchange_strong(none, received);
        }
    }

    std::atomic<bool> done { false };
    std::thread thread;
};

// Nobody is there to answer: an alert of the import is one line on stderr,
// said with the warnings once the bank is in place. A sample that could not
// be written fails the run; those alerts are only counted, with the system's
// reason of the first, and said once at the end.
class StderrDialogs : public platform::dialogs::Backend
{
public:
    std::vector<std::string> runFileDialog(const platform::dialogs::FileDialogRequest&) override { return {}; }
    int32_t runAlert(const platform::dialogs::AlertRequest& request) override
    {
        const int reason = errno;
        const bool full = request.message.find("Not enough disk space") != std::string::npos;
        if (full || request.message.find("Cannot write audio file") != std::string::npos) {
            if (writeFailures++ == 0)
                writeError = full ? ENOSPC : reason;
            return 0;
        }
        std::string line = request.message;
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        said.push_back(line);
        return 0;
    }
    bool runLogin(const platform::dialogs::LoginRequest&, std::string&, std::string&) override { return false; }

    int32_t writeFailures = 0;
    int writeError = 0;
    std::vector<std::string> said;
};

StderrDialogs gDialogs;

// The import's own steps within one program (its samples), behind the
// program's place in the run.
class SampleProgress : public IProgressHook
{
public:
    explicit SampleProgress(std::string prefix)
        : prefix(std::move(prefix))
    {
    }
    void setMax(int32_t n) override { most = n; }
    void setValue(int32_t n) override
    {
        value = n;
        if (most > 0)
            gProgress.show(prefix + ", sample " + std::to_string(n + 1) + " of " + std::to_string(most));
    }
    int32_t getValue() const override { return value; }
    bool isCanceled() const override { return stopped(); }

private:
    std::string prefix;
    int32_t most = 0;
    int32_t value = 0;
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

// Whether the bank at `bankPath` plays the file at `tone` (by any name): a
// tone it plays is the one a run before wrote, and may be written again.
bool bankPlaysTone(const std::string& bankPath, const std::string& tone)
{
    struct stat file {};
    if (stat(tone.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !std::filesystem::is_regular_file(bankPath))
        return false;
    VstSampler sampler(nullptr, 1, VstSampler::kParameterCount);
    sampler.open();
    if (!sampler.loadBankFile(VstPath(bankPath.c_str()), nullptr))
        return false;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        VstPatchSampleIterator zones(sampler.getProgramSlot(slot));
        while (VstSample* zone = zones.next()) {
            const VstPath* path = zone->getSamplePath();
            struct stat st {};
            if (path && path->getCString() && stat(path->getCString(), &st) == 0 && st.st_dev == file.st_dev
                && st.st_ino == file.st_ino)
                return true;
        }
    }
    return false;
}

const char* kindName(int32_t code)
{
    switch (code) {
    case kUsfFileKurzweil:
        return "a Kurzweil file";
    case kUsfFileGiga:
        return "a GigaStudio or DLS file";
    case kUsfFileSoundFont:
        return "a SoundFont";
    case kUsfFileKontakt:
        return "a Kontakt file";
    case kUsfFileExs:
        return "an EXS24 file";
    default:
        return "a library";
    }
}

std::string zonePath(const VstSample* zone)
{
    const VstPath* path = zone->getSamplePath();
    return path && path->getCString() ? path->getCString() : "";
}

// One library of the command line with the nodes the browser would show.
struct Input
{
    std::string path;
    UsfBaseNode* file = nullptr; // the file, image or disk node
    bool soundFont = false;
    std::vector<UsfProgramNode*> programs;
    std::vector<BrowserNode*> nodes; // every node listed, released at the end
    std::string sampleFolder; // absolute, made by the run
    int32_t placed = 0; // programs given a slot
    int32_t converted = 0;
    int32_t encrypted = 0; // of those left out
    std::vector<std::string> leftOut; // the warnings of the programs left out
    int32_t zones = 0;
    int32_t missing = 0;
    std::string firstMissing;
    int32_t ratelessWaves = 0; // written at 44,100 Hz for want of a rate of their own

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input()
    {
        for (size_t i = nodes.size(); i-- > 0;)
            nodes[i]->release();
        if (file)
            file->release();
    }
};

// Program nodes anywhere below the node, as the browser's import of a
// folder collects them.
void collectPrograms(Input& input, BrowserNode* node, int32_t depth, int32_t& folders)
{
    if (depth > kWalkDepth || ++folders > kWalkFolders)
        return;
    CmLinkedList below;
    node->getSubNodes(below);
    std::vector<BrowserNode*> children;
    for (int32_t i = 0; i < below.getCount(); ++i)
        if (auto* child = cmCast<BrowserNode>(below.at(i))) {
            input.nodes.push_back(child);
            children.push_back(child);
        }
    below.removeAll();
    for (BrowserNode* child : children) {
        if (auto* program = cmCast<UsfProgramNode>(child))
            input.programs.push_back(program);
        else
            collectPrograms(input, child, depth + 1, folders);
    }
}

UsfImport* openUnmarkedKurzweil(const std::string& path)
{
    auto* source = new UsfDataFile;
    source->markOwned();
    if (!source->openSource(path.c_str())) {
        delete source;
        return nullptr;
    }
    auto krz = std::make_unique<UsfImportKrz>(source);
    return krz->isMounted() && krz->UsfGetRootCount() > 0 ? krz.release() : nullptr;
}

// Why the SoundFont reader found no program in the file.
std::string soundFontFault(const std::string& path)
{
    UsfLib lib;
    std::unique_ptr<UsfImport> opened(lib.newFileImport(kUsfFileSoundFont));
    auto* reader = dynamic_cast<UsfImportSf2*>(opened.get());
    switch (reader ? reader->UsfOpenFile(path.c_str()) : int32_t(kUsfCannotOpen)) {
    case kUsfOk:
        if (reader->GetProgramCount() == 0)
            return "has no preset table";
        break;
    case kUsfUnsupported:
        return "is a SoundFont 3 file (compressed samples); brisel-bank reads SoundFont 2";
    case kUsfReadError:
        return "is cut short: its header announces " + grouped(reader->getAnnouncedBytes())
            + " bytes, the file has " + grouped(reader->getFileBytes());
    default:
        break;
    }
    return "is not a SoundFont we can read";
}

// Opens the library; false with the reason when it cannot be read.
std::string pathLimitText()
{
    return "the instrument names a file by at most " + std::to_string(VstPath::kMaxText - 1) + " characters";
}

bool openInput(Input& input, std::string& reason)
{
    struct stat st {};
    if (stat(input.path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = "is a folder";
        return false;
    }
    // A FIFO or a device would hold the reader.
    if (!S_ISREG(st.st_mode)) {
        reason = "is not a regular file";
        return false;
    }
    if (access(input.path.c_str(), R_OK) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // The importers, as the instrument, take a file by its whole path.
    if (const size_t length = std::filesystem::absolute(input.path).string().size(); !VstPath::fits(length)) {
        reason = "the path is too long: its full path has " + std::to_string(length) + " characters; " + pathLimitText();
        return false;
    }
    auto* path = new FNPath(input.path.c_str(), FPath::kFile);
    bool image = isSamplerDiscImage(path);
    auto* file = image ? new UsfImageFileNode(nullptr, path) : new UsfFileNode(nullptr, path);
    input.file = file;
    const int32_t code = file->getFileTypeCode();
    if (!image && code == 0) {
        // A FAT image of a Kurzweil disk carries none of the marks the
        // factory knows: its importer is asked last, as usfdump does.
        if (UsfImport* disk = openUnmarkedKurzweil(input.path)) {
            file->release();
            const std::string root = disk->UsfGetRootName(0) ? disk->UsfGetRootName(0) : "";
            input.file = new UsfDeviceNode(nullptr, disk, ("/" + root + "/").c_str());
            image = true;
        } else {
            reason = "is not a library or disk image our importers read";
            return false;
        }
    }
    input.soundFont = code == kUsfFileSoundFont;
    int32_t folders = 0;
    collectPrograms(input, input.file, 0, folders);
    if (input.programs.empty()) {
        reason = image ? "is a sampler disk image without programs"
                       : input.soundFont ? soundFontFault(input.path)
                                         : std::string("is not ") + kindName(code) + " we can read";
        return false;
    }
    return true;
}

struct Placement
{
    Input* input;
    UsfProgramNode* node;
};

// Every program of the inputs as the placement sees it: a SoundFont's
// presets with their numbers. Answers what it placed where, its kits and
// what it left out.
BankPlacement placePrograms(std::vector<std::unique_ptr<Input>>& inputs, std::map<int32_t, Placement>& slots)
{
    std::vector<BankProgram> listed;
    std::vector<Placement> nodes;
    for (size_t n = 0; n < inputs.size(); ++n) {
        Input& input = *inputs[n];
        auto* reader = input.soundFont ? dynamic_cast<UsfImportSf2*>(input.file->getImporter()) : nullptr;
        for (UsfProgramNode* node : input.programs) {
            BankProgram program;
            program.input = int32_t(n);
            program.preset
                = reader && reader->getPresetNumbers(node->getProgramIndex(), program.number, program.bank);
            listed.push_back(program);
            nodes.push_back({ &input, node });
        }
    }
    BankPlacement placement = placeBankPrograms(listed);
    for (const auto& [slot, index] : placement.slots) {
        slots.emplace(slot, nodes[index]);
        ++nodes[index].input->placed;
    }
    return placement;
}

// The bank's drum kits, those of them that converted.
void markDrumKits(VstSampler& sampler, const BankPlacement& placement)
{
    for (const auto& [kit, slot] : placement.kits) {
        VstSamplerPatch* program = sampler.getProgramSlot(slot);
        if (program && (program->getSampleCount() > 0 || program->getChildCount() > 0))
            sampler.setDrumKitSlot(kit, slot);
    }
}

std::string uniqueFile(const std::string& folder, const std::string& name, std::set<std::string>& taken)
{
    const std::filesystem::path base(name);
    const std::string stem = base.stem().string();
    const std::string extension = base.extension().string();
    std::string path = folder + "/" + name;
    for (int32_t i = 1; (taken.count(path) || std::filesystem::exists(path)) && i < 100000; ++i)
        path = folder + "/" + stem + std::to_string(i) + extension;
    taken.insert(path);
    return path;
}

// Zones whose samples lie outside the bank's folder get a copy inside it;
// zones whose files are missing are counted against their input. False, with
// the fault, when a copy cannot be written.
bool gatherSamples(VstSampler& sampler, const std::map<int32_t, Placement>& slots, const std::string& bankFolder,
                   const std::string& shownFolder, std::string& fault)
{
    std::map<std::string, std::string> copies;
    std::set<std::string> taken;
    for (const auto& [slot, placement] : slots) {
        Input& input = *placement.input;
        VstPatchSampleIterator zones(sampler.getProgramSlot(slot));
        while (VstSample* zone = zones.next()) {
            ++input.zones;
            const std::string path = zonePath(zone);
            std::error_code error;
            if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
                if (input.missing++ == 0) {
                    char name[VstPath::kMaxText] = {};
                    zone->getName(name);
                    input.firstMissing = path.empty() ? name : path;
                }
                continue;
            }
            if (path.rfind(bankFolder + "/", 0) == 0)
                continue;
            if (stopped())
                return false;
            auto copy = copies.find(path);
            if (copy == copies.end()) {
                const std::string target
                    = uniqueFile(input.sampleFolder, std::filesystem::path(path).filename().string(), taken);
                if (!VstPath::fits(target.c_str())) {
                    fault = "cannot copy " + path + " into " + shownFolder + ": the path of its copy would have "
                        + std::to_string(target.size()) + " characters; " + pathLimitText();
                    return false;
                }
                // A copy takes the source's mode as it is, umask or not: it is
                // a new file of the bank, made as the user's new files are.
                if (!std::filesystem::copy_file(path, target, error)
                    || chmod(target.c_str(), 0666 & ~platform::fs::creationMask()) != 0) {
                    fault = "cannot copy " + path + " into " + shownFolder + ": "
                        + (error ? error.message() : std::strerror(errno));
                    return false;
                }
                copy = copies.emplace(path, target).first;
            }
            const VstPath moved(copy->second.c_str());
            zone->setSamplePath(&moved);
        }
    }
    return true;
}

// Where the run's files end up: the staging folder's samples and tone, and
// the names the bank gives them.
struct Places
{
    std::string stagedSamples; // empty for the tone bank
    std::string finalSamples;
    std::string stagedTone; // empty for a converted bank
    std::string finalTone;
    std::string stored; // the default bank's folder no machine has; else empty
    std::string name; // the bank's name without its extension
};

// The name a sample written to `path` in the staging folder has in the bank.
std::string placedPath(const Places& places, const std::string& path)
{
    const bool staged = !places.stagedSamples.empty() && path.rfind(places.stagedSamples + "/", 0) == 0;
    const std::string below = staged ? path.substr(places.stagedSamples.size() + 1) : std::string();
    if (places.stored.empty()) {
        if (staged)
            return places.finalSamples + "/" + below;
        return path == places.stagedTone ? places.finalTone : path;
    }
    if (staged)
        return places.stored + places.name + "/" + below;
    return places.stored + std::filesystem::path(path).filename().string();
}

// Every zone: the least attack, and its sample named where it will lie.
void finishZones(VstSampler& sampler, const Places& places)
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        VstPatchSampleIterator zones(sampler.getProgramSlot(slot));
        while (VstSample* zone = zones.next()) {
            raiseAttack(zone);
            const std::string path = zonePath(zone);
            if (path.empty())
                continue;
            const std::string placed = placedPath(places, path);
            if (placed == path)
                continue;
            const VstPath named(placed.c_str());
            zone->setSamplePath(&named);
        }
    }
}

std::string writeFault(const std::string& folder)
{
    const int error = gDialogs.writeError ? gDialogs.writeError : EIO;
    return "cannot write the samples in " + folder + ": " + std::strerror(error);
}

// Why a SoundFont's programs found no sample to play, from what its reader
// saw; empty when it saw nothing wrong with the samples.
std::string soundFontSampleFault(Input& input)
{
    auto* reader = dynamic_cast<UsfImportSf2*>(input.file->getImporter());
    if (!reader)
        return std::string();
    if (!reader->hasSampleChunk())
        return "it has no sample chunk";
    if (reader->getPoolFrames() == 0)
        return "its sample chunk is empty";
    const UsfImportSf2::SampleReferences& named = reader->getSampleReferences();
    if (named.played > 0)
        return std::string();
    const std::string pastTable = "its zones name samples its table does not hold (the first: sample "
        + std::to_string(named.firstPastTable) + "; it holds " + counted(reader->GetSampleCount(), "sample", "samples")
        + ")";
    if (named.pastTable > 0 && named.pastChunk > 0)
        return pastTable + " or that lie past the end of its sample chunk";
    if (named.pastTable > 0)
        return pastTable;
    if (named.pastChunk > 0)
        return "the samples its zones name lie past the end of its sample chunk";
    return std::string();
}

// The run's line when no program of an input converted, counted, with why.
// The counts are of the programs the file holds; where the inputs before it
// took slots, of those it was given.
std::string nothingConverted(Input& input)
{
    const int32_t n = input.placed;
    const int32_t held = int32_t(input.programs.size());
    const std::string samples = input.soundFont ? soundFontSampleFault(input) : std::string();
    // A fault of the file's sample data is every program's.
    if (!samples.empty())
        return (held == 1 ? "its one program holds no" : "none of its " + grouped(held) + " programs holds")
            + " sample data we can read: " + samples;
    const bool all = n == held;
    const std::string one = all ? "its one program" : "the one of its " + grouped(held) + " programs given a slot";
    const std::string none
        = all ? "none of its " + grouped(n) + " programs " : "none of the " + grouped(n) + " of its " + grouped(held)
            + " programs given a slot ";
    if (input.encrypted == n)
        return n == 1 ? one + " is encrypted" : none + "can be converted: they are encrypted";
    if (input.encrypted > 0)
        return none + "can be converted: " + grouped(input.encrypted) + " are encrypted, "
            + counted(n - input.encrypted, "holds", "hold") + " nothing we can play";
    return n == 1 ? one + " holds nothing we can play" : none + "holds anything we can play";
}

// Converts the inputs' programs into the sampler. What it warns of comes
// back in `warnings`, said only once the bank is in place: a run that
// fails says its failure alone.
bool convert(VstSampler& sampler, std::vector<std::unique_ptr<Input>>& inputs, const std::string& bankFolder,
             const std::string& shownFolder, std::vector<std::string>& warnings, std::string& fault)
{
    std::map<int32_t, Placement> slots;
    const BankPlacement placement = placePrograms(inputs, slots);
    const int32_t total = int32_t(slots.size());
    int32_t done = 0;
    for (auto& input : inputs) {
        // Inputs before it took every program: the left-out line says so.
        if (input->placed == 0)
            continue;
        std::error_code error;
        if (!std::filesystem::create_directories(input->sampleFolder, error) && error) {
            fault = "cannot write the samples in " + shownFolder + ": " + error.message();
            return false;
        }
        UsfImportJob job(input->file->getImporter(), &sampler, input->file->getFileTypeCode());
        job.targetFolder.setFullPath(input->sampleFolder.c_str(), FPath::kFolder);
        job.targetProgram = 0;
        if (!job.begin(false)) {
            fault = input->path + ": cannot be converted";
            return false;
        }
        for (const auto& [slot, placement] : slots) {
            if (placement.input != input.get())
                continue;
            if (stopped())
                break;
            UsfProgramNode* node = placement.node;
            const std::string name = node->getName() ? node->getName() : "";
            const std::string step = std::to_string(++done) + " of " + std::to_string(total) + " \"" + name + "\"";
            gProgress.show("converting " + step, true);
            SampleProgress samples("converting " + step);
            if (job.importProgram(sampler.getProgramSlot(slot), node, false, &samples, false)) {
                ++input->converted;
            } else if (stopped()) {
                break;
            } else if (gDialogs.writeFailures > 0) {
                // Its samples could not be written: the write's own line says so.
                break;
            } else {
                input->encrypted += node->isEncrypted() ? 1 : 0;
                const char* why = node->isEncrypted() ? "it is encrypted" : "it holds nothing we can play";
                input->leftOut.push_back("warning: " + input->path + ": program \"" + name + "\" is left out: " + why);
                sampler.getProgramSlot(slot)->clearPatch(false);
            }
            if (gDialogs.writeFailures > 0)
                break;
        }
        job.finish(true);
        input->ratelessWaves += job.ratelessWaves;
        if (stopped())
            return false;
        if (gDialogs.writeFailures > 0) {
            gProgress.clear();
            fault = writeFault(shownFolder);
            return false;
        }
    }
    gProgress.clear();
    markDrumKits(sampler, placement);
    if (!gatherSamples(sampler, slots, bankFolder, shownFolder, fault))
        return false;
    for (auto& input : inputs)
        warnings.insert(warnings.end(), input->leftOut.begin(), input->leftOut.end());
    if (!placement.leftOut.empty())
        warnings.push_back(placement.leftOut);
    // Every input that gave nothing is named in the one line, those whose
    // own data is at fault first.
    std::vector<std::string> broken, empty;
    for (auto& input : inputs) {
        const int32_t found = input->zones - input->missing;
        if (input->placed == 0)
            continue;
        if (input->converted == 0 || input->zones == 0) {
            const bool data = input->soundFont && !soundFontSampleFault(*input).empty();
            (data ? broken : empty).push_back(input->path + ": " + nothingConverted(*input));
            continue;
        }
        if (found == 0) {
            broken.push_back(input->path + ": none of the " + std::to_string(input->zones)
                             + " samples it names is there (the first: " + input->firstMissing + ")");
            continue;
        }
        if (input->missing > 0)
            warnings.push_back("warning: " + input->path + ": " + std::to_string(input->missing) + " of its "
                               + std::to_string(input->zones) + " samples are not there (the first: "
                               + input->firstMissing + "); their zones stay silent");
        auto* reader = input->soundFont ? dynamic_cast<UsfImportSf2*>(input->file->getImporter()) : nullptr;
        const int32_t rateless = reader ? reader->getRatelessSamples() : input->ratelessWaves;
        if (rateless > 0)
            warnings.push_back("warning: " + input->path + ": " + counted(rateless, "sample gives", "samples give")
                               + " no sample rate; " + (rateless == 1 ? "it is" : "they are") + " written at "
                               + grouped(reader ? reader->getStandInRate() : 44100) + " Hz"
                               + (reader && reader->getRatedSamples() > 0
                                      ? ", the rate most of its other samples have" : ""));
    }
    broken.insert(broken.end(), empty.begin(), empty.end());
    for (const std::string& line : broken)
        fault += (fault.empty() ? "" : "; ") + line;
    return fault.empty();
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// An argument that is wrong: named, with why, and the way to the usage.
int usage(const std::string& what)
{
    std::fprintf(stderr, "brisel-bank: %s (brisel-bank --help tells the usage)\n",
                 platform::sys::printableName(what).c_str());
    return 2;
}

// Why `path` cannot name the bank to write; empty when it can. The
// extension in any case: the bank's readers go by its content.
std::string badBankName(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return path + " is a folder; -o names the bank file to write, such as "
            + (path.back() == '/' ? path : path + "/") + "NAME.fxb";
    if (path.back() == '/')
        return path + " names a folder; a bank's name ends in .fxb";
    const std::filesystem::path name = std::filesystem::path(path).filename();
    const std::string extension = name.extension().string(); // none for ".fxb" alone
    if (strcasecmp(extension.c_str(), ".fxb") == 0)
        return std::string();
    if (strcasecmp(name.c_str(), ".fxb") == 0)
        return path + ": the bank needs a name before .fxb";
    if (extension.empty())
        return path + ": a bank's name ends in .fxb";
    return path + ": a bank's name ends in .fxb, not " + extension;
}

// What the bank holds, for the line that says what was written.
struct Summary
{
    int32_t programs = 0;
    int32_t zones = 0;
    int32_t samples = 0;
    uint64_t bytes = 0;
};

Summary summarize(VstSampler& sampler, const std::string& stagedSamples, const std::string& stagedTone)
{
    Summary summary;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        int32_t zones = 0;
        VstPatchSampleIterator walk(sampler.getProgramSlot(slot));
        while (walk.next())
            ++zones;
        summary.zones += zones;
        summary.programs += zones > 0 ? 1 : 0;
    }
    std::error_code error;
    auto count = [&](const std::filesystem::path& file) {
        if (!std::filesystem::is_regular_file(file, error) || isWriteLeftOver(file.filename().string()))
            return;
        ++summary.samples;
        summary.bytes += std::filesystem::file_size(file, error);
    };
    if (!stagedTone.empty())
        count(stagedTone);
    if (!stagedSamples.empty())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(stagedSamples, error))
            count(entry.path());
    return summary;
}

std::string megabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

// The samples folder is empty, or holds only what cut writes left.
bool holdsOnlyLeftOvers(const std::string& folder, std::vector<std::filesystem::path>& leftOvers)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!isWriteLeftOver(entry.path().filename().string()) || !entry.is_regular_file(error))
            return false;
        leftOvers.push_back(entry.path());
    }
    return !error;
}

void say(const char* format, const std::string& a, const std::string& b = std::string())
{
    std::fprintf(stderr, format, a.c_str(), b.c_str());
}

// Several libraries keep their samples apart, each in a folder named after
// its file: two of them may name different sounds alike. None for one.
std::vector<std::string> sampleSubfolders(const std::vector<std::string>& inputPaths)
{
    std::vector<std::string> subfolders;
    if (inputPaths.size() < 2)
        return std::vector<std::string>(inputPaths.size());
    std::set<std::string> taken;
    for (const std::string& given : inputPaths) {
        const std::string base
            = UsfImportJob::cleanFolderName(std::filesystem::path(given).stem().string().c_str());
        std::string sub = base;
        for (int32_t n = 2; taken.count(sub); ++n)
            sub = base + " " + std::to_string(n);
        taken.insert(sub);
        subfolders.push_back(sub);
    }
    return subfolders;
}

// The longest path the run makes: the bank, its tone or the temporary of its
// longest sample, in the staging folder, whose name the bank's lengthens.
size_t longestPathMade(const std::string& folder, const std::string& bankFile, const std::string& name,
                       const std::vector<std::string>& subfolders)
{
    const size_t staging = folder.size() + 2 + bankFile.size() + std::strlen(kStagingMark) + 6;
    size_t inside = std::max(bankFile.size(), name.size() + 4); // "NAME.wav"
    for (const std::string& sub : subfolders)
        inside = std::max(inside, name.size() + 1 + (sub.empty() ? 0 : sub.size() + 1)
                              + UsfImportJob::kLongestSampleFileName);
    return staging + 1 + inside;
}


// The run works with absolute paths; its lines name them as the command
// line did, as the player's lines do.
class ShownPaths
{
public:
    ShownPaths(const std::string& absoluteFolder, const std::string& givenBank)
        : folder(absoluteFolder)
        , inside(absoluteFolder == "/" ? "/" : absoluteFolder + "/")
    {
        const size_t slash = givenBank.find_last_of('/');
        given = slash == std::string::npos ? std::string() : givenBank.substr(0, slash + 1);
    }
    // Printable: a name with a newline in it keeps its line.
    std::string of(const std::string& path) const
    {
        if (path == folder)
            return given.empty() ? "." : given.size() > 1 ? given.substr(0, given.size() - 1) : given;
        if (path.rfind(inside, 0) == 0)
            return platform::sys::printableName(given + path.substr(inside.size()));
        return platform::sys::printableName(path);
    }

private:
    std::string folder;
    std::string inside; // the folder with its slash
    std::string given; // the bank's folder as given, with its slash; empty for none
};

int run(const std::vector<std::string>& inputPaths, const std::string& bankPath, const std::string& givenName)
{
    // The bank as the lines name it.
    const std::string givenBank = platform::sys::printableName(givenName);
    const std::string extension = bankPath.substr(bankPath.size() - 4); // as given: ".fxb" or ".FXB"
    const std::string stem = bankPath.substr(0, bankPath.size() - extension.size());
    const std::string name = std::filesystem::path(stem).filename().string();
    const std::string bankFile = name + extension;
    const std::string folder = std::filesystem::path(bankPath).parent_path().string();
    const bool defaultBank = bankFile == VstSampler::kDefaultBankName;
    const ShownPaths shown(folder, givenBank);
    std::error_code error;

    // As the player does with its output: a missing folder is not made.
    if (!std::filesystem::is_directory(folder, error)) {
        say("brisel-bank: %s: cannot be written (its folder %s does not exist)\n", givenBank, shown.of(folder));
        return 1;
    }
    // Every path the bank names is whole, or the bank is not written.
    const std::vector<std::string> subfolders = sampleSubfolders(inputPaths);
    if (const size_t longest = longestPathMade(folder, bankFile, name, subfolders); !VstPath::fits(longest)) {
        std::fprintf(stderr,
                     "brisel-bank: %s: the path is too long: the longest path the run makes for the bank and its "
                     "%s would have %zu characters; %s\n",
                     givenBank.c_str(), inputPaths.empty() ? "tone" : "samples", longest, pathLimitText().c_str());
        return 1;
    }
    OutputFolder output;
    if (!output.open(folder)) {
        std::fprintf(stderr, "brisel-bank: %s: cannot be written in %s: %s\n", givenBank.c_str(),
                     shown.of(folder).c_str(), std::strerror(errno));
        return 1;
    }
    OutputLock lock;
    switch (lock.take(output, folder, bankFile)) {
    case OutputLock::Result::Busy:
        std::fprintf(stderr, "brisel-bank: %s is being written by another brisel-bank, process %d\n",
                     givenBank.c_str(), int(lock.owner));
        return 1;
    case OutputLock::Result::Failed:
        std::fprintf(stderr, "brisel-bank: %s: cannot be written in %s: %s\n", givenBank.c_str(),
                     shown.of(folder).c_str(), std::strerror(lock.error));
        return 1;
    case OutputLock::Result::Held:
        break;
    }
    // What a killed run onto this output left: no live run holds it now.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (isStagingOf(entry.path().filename().string(), bankFile) && entry.is_directory(error))
            std::filesystem::remove_all(entry.path(), error);

    const std::string sampleFolder = inputPaths.empty() ? std::string() : stem;
    std::vector<std::filesystem::path> leftOvers;
    if (!sampleFolder.empty() && std::filesystem::exists(std::filesystem::symlink_status(sampleFolder, error))) {
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(sampleFolder, error))) {
            say("brisel-bank: %s is not a folder; the samples need an empty folder\n", shown.of(sampleFolder));
            return 1;
        }
        if (!holdsOnlyLeftOvers(sampleFolder, leftOvers)) {
            say("brisel-bank: %s holds files already; the samples need an empty folder\n", shown.of(sampleFolder));
            return 1;
        }
    }
    // What the run writes over was the owner's to keep when it is read-only,
    // and the tone takes no name that another file has.
    const std::string tone = sampleFolder.empty() ? stem + ".wav" : std::string();
    for (const std::string& kept : { bankPath, tone }) {
        struct stat st {};
        if (!kept.empty() && stat(kept.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            say("brisel-bank: %s: %s\n", kept == bankPath ? givenBank : shown.of(kept),
                platform::fs::readOnlyRefusal(st.st_mode));
            return 1;
        }
    }
    Staging staging;
    if (!staging.make(output, folder, bankFile)) {
        std::fprintf(stderr, "brisel-bank: %s: cannot be written in %s: %s\n", givenBank.c_str(),
                     shown.of(folder).c_str(), std::strerror(staging.error));
        return 1;
    }
    Places places;
    places.name = name;
    places.stored = defaultBank ? kStoredFolder : "";
    if (sampleFolder.empty()) {
        places.stagedTone = staging.root + "/" + name + ".wav";
        places.finalTone = stem + ".wav";
    } else {
        places.stagedSamples = staging.root + "/" + name;
        places.finalSamples = sampleFolder;
    }
    const std::string stagedBank = staging.root + "/" + bankFile;

    ScratchHome home;
    if (!home.made()) {
        std::fprintf(stderr, "brisel-bank: no scratch folder\n");
        return 1;
    }
    if (!tone.empty() && std::filesystem::exists(std::filesystem::symlink_status(tone, error))
        && !bankPlaysTone(bankPath, tone)) {
        say("brisel-bank: %s is there already and is not the tone of %s; the tone needs that name\n", shown.of(tone),
            givenBank);
        return 1;
    }
    platform::dialogs::setBackend(&gDialogs);
    bool ok = true;
    std::string fault;
    std::vector<std::string> warnings;
    Summary summary;
    {
        std::vector<std::unique_ptr<Input>> inputs;
        for (size_t i = 0; i < inputPaths.size(); ++i) {
            const std::string& given = inputPaths[i];
            if (stopped()) {
                ok = false;
                break;
            }
            auto input = std::make_unique<Input>();
            input->path = given;
            std::string reason;
            gProgress.show("reading " + given, true);
            if (!openInput(*input, reason)) {
                fault = given + ": " + reason;
                ok = false;
                break;
            }
            const std::string& sub = subfolders[i];
            input->sampleFolder = sub.empty() ? places.stagedSamples : places.stagedSamples + "/" + sub;
            inputs.push_back(std::move(input));
        }
        if (ok) {
            VstSampler sampler(nullptr, 1, VstSampler::kParameterCount);
            sampler.open();
            if (inputs.empty()) {
                errno = 0;
                ok = buildTone(sampler, places.stagedTone);
                if (!ok)
                    fault = "cannot write " + shown.of(places.finalTone) + ": "
                        + std::strerror(gDialogs.writeError ? gDialogs.writeError : errno ? errno : EIO);
            } else {
                ok = convert(sampler, inputs, places.stagedSamples, shown.of(sampleFolder), warnings, fault);
                bool soundFont = false;
                for (const auto& input : inputs)
                    soundFont = soundFont || input->soundFont;
                if (ok && soundFont)
                    sampler.setParameter(0, float(0.5 * std::pow(10.0, kSoundFontMasterDb / 20.0)));
            }
            ok = ok && !stopped();
            if (ok) {
                summary = summarize(sampler, places.stagedSamples, places.stagedTone);
                finishZones(sampler, places);
                // The bank's own place goes with it: moved with its samples,
                // the instrument finds them relative to it. The default bank
                // names a place no machine has, with the same relation.
                const std::string stored = defaultBank ? kStoredFolder + bankFile : bankPath;
                sampler.setCurrentFilePath(stored.c_str());
                errno = 0;
                ok = sampler.saveBankFile(VstPath(stagedBank.c_str()), nullptr);
                if (!ok)
                    fault = "cannot write " + givenBank + ": " + std::strerror(errno ? errno : EIO);
            }
        }
    }
    platform::dialogs::setBackend(nullptr);
    gProgress.clear();
    // Everything is written: the samples go in place, then the bank; a bank
    // that cannot follow takes its samples back.
    ok = ok && !stopped();
    if (ok) {
        for (const auto& leftOver : leftOvers)
            std::filesystem::remove(leftOver, error);
        const std::string& staged = sampleFolder.empty() ? places.stagedTone : places.stagedSamples;
        const std::string& placed = sampleFolder.empty() ? places.finalTone : places.finalSamples;
        const bool hadFolder = !sampleFolder.empty() && std::filesystem::is_directory(sampleFolder, error);
        if (const std::string moved = output.fault(shown.of(folder)); !moved.empty()) {
            ok = false;
            fault = givenBank + ": cannot be written (" + moved + ")";
        } else if (!output.rename(staged, placed)) {
            ok = false;
            fault = "cannot put " + shown.of(placed) + " in place: " + std::strerror(errno);
        } else if (!output.rename(stagedBank, bankPath)) {
            ok = false;
            fault = "cannot put " + givenBank + " in place: " + std::strerror(errno);
            if (!sampleFolder.empty() && output.rename(placed, staged) && hadFolder)
                mkdirat(output.fd, output.inside(placed).c_str(), 0777);
        }
    } else if (const std::string moved = output.fault(shown.of(folder)); !moved.empty() && !stopped()) {
        // Its writes failed for that.
        fault = givenBank + ": cannot be written (" + moved + ")";
    }
    if (!ok) {
        sayLine(stopped() ? std::string("interrupted") : fault);
        return 1;
    }
    for (const std::string& line : gDialogs.said)
        sayLine(line);
    for (const std::string& warning : warnings)
        sayLine(warning);
    // The tone bank's one sample lies beside it.
    std::printf("brisel-bank: wrote %s: %s, %s, %s (%s) in %s\n", givenBank.c_str(),
                counted(summary.programs, "program", "programs").c_str(),
                counted(summary.zones, "zone", "zones").c_str(),
                counted(summary.samples, "sample", "samples").c_str(), megabytes(summary.bytes).c_str(),
                shown.of(sampleFolder.empty() ? places.finalTone : sampleFolder).c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> inputPaths;
    std::string bankPath;
    bool named = false;
    if (argc < 2)
        return usage();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc)
                return usage("-o needs the bank to write after it");
            if (named)
                return usage("-o is given twice (" + bankPath + " and " + argv[i + 1] + "); a run writes one bank");
            bankPath = argv[++i];
            named = true;
        } else if (argv[i][0] == '-') {
            return usage(std::string("unknown option ") + argv[i]);
        } else {
            inputPaths.push_back(argv[i]);
        }
    }
    if (!named)
        return usage("no bank to write: -o OUT.fxb names it");
    if (bankPath.empty())
        return usage("-o names no bank (an empty name)");
    if (const std::string why = badBankName(bankPath); !why.empty())
        return usage(why);
    // Blocked before the run starts its threads, so that each inherits it.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int result = 0;
    {
        StopWatcher watcher;
        result = run(inputPaths, std::filesystem::absolute(bankPath).lexically_normal().string(), bankPath);
    }
    if (result != 0 && stopped())
        platform::sys::endBySignal(gStopSignal.load());
    return result;
}
