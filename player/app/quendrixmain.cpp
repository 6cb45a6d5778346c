#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "player/app/asiosetup.h"
#include "player/app/quendrixapplication.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixhandover.h"
#include "player/app/quendrixsong.h"
#include "player/app/vstplughost.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fonts/fonts.h"
#include "platform/launch/secondstart.h"
#include "platform/sys/endbysignal.h"
#include "platform/sys/printablename.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "platform/ui/x11.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// Without a screen nobody can answer: every alert is one line on stderr and
// takes its first button; file dialogs are cancelled.
class QuendrixStderrDialogs : public platform::dialogs::Backend
{
public:
    std::vector<std::string> runFileDialog(const platform::dialogs::FileDialogRequest&) override { return {}; }
    int32_t runAlert(const platform::dialogs::AlertRequest& request) override
    {
        std::string line = request.message;
        if (!request.explanation.empty())
            line += " " + request.explanation;
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        std::fprintf(stderr, "quendrix: %s\n", line.c_str());
        std::fflush(stderr);
        return 0;
    }
    bool runLogin(const platform::dialogs::LoginRequest&, std::string&, std::string&) override { return false; }
};

// Termination, interrupt, a closed terminal (hang-up) and Ctrl-\ (quit)
// quit as the Quit command does (settings saved, plug-in closed, a render's
// file taken back). The signals stay blocked in every thread; this one
// waits for them and posts the request to the application on the main
// thread.
class QuendrixSignalWatcher
{
public:
    explicit QuendrixSignalWatcher(QuendrixApplication* application)
        : application(application), thread([this] { watch(); })
    {
    }
    ~QuendrixSignalWatcher()
    {
        done.store(true);
        pthread_kill(thread.native_handle(), SIGTERM);
        thread.join();
    }
    QuendrixSignalWatcher(const QuendrixSignalWatcher&) = delete;
    QuendrixSignalWatcher& operator=(const QuendrixSignalWatcher&) = delete;

    // The first quit signal that came, 0 while none did.
    static std::atomic<int>& quitSignal()
    {
        static std::atomic<int> first { 0 };
        return first;
    }

    static sigset_t signals()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGQUIT })
            sigaddset(&set, signal);
        return set;
    }

private:
    void watch()
    {
        const sigset_t set = signals();
        for (;;) {
            int received = 0;
            if (sigwait(&set, &received) != 0 || done.load())
                return;
            int none = 0;
            quitSignal().compare_exchange_strong(none, received);
            VstPlugHost::requestTermination();
            FMessenger::getMain()->post(application, new FMessage(QuendrixApplication::kQuitMessage), true);
            platform::ui::backend().wake();
        }
    }

    QuendrixApplication* application;
    std::atomic<bool> done { false };
    std::thread thread;
};

void quendrixRaiseLimits()
{
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY || files.rlim_max >= 10240 ? 10240 : files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // The table of open files grows now, while only this thread runs: grown
    // later, with threads sharing it, each doubling waits for the kernel's
    // grace period, tens of milliseconds as the bank opens its samples.
    rlimit now {};
    if (getrlimit(RLIMIT_NOFILE, &now) == 0 && now.rlim_cur > 64) {
        const int highest = int(std::min<rlim_t>(now.rlim_cur, 4096) - 1);
        const int any = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (any >= 0) {
            const int spare = fcntl(any, F_DUPFD_CLOEXEC, highest);
            if (spare >= 0)
                close(spare);
            close(any);
        }
    }
    rlimit stack {};
    if (getrlimit(RLIMIT_STACK, &stack) == 0) {
        stack.rlim_cur = stack.rlim_max;
        setrlimit(RLIMIT_STACK, &stack);
    }
}

std::string quendrixBundleName()
{
    const std::string contents = platform::bundle::contentsFolder();
    if (contents.empty())
        return {};
    const std::string bundlePath = contents.substr(0, contents.size() - std::strlen("/Contents"));
    auto bundle = platform::bundle::Bundle::create(bundlePath);
    if (!bundle)
        return {};
    std::string name;
    for (char c : bundle->infoValue("Name"))
        if (uint8_t(c) < 0x80)
            name += c;
    return name;
}

bool quendrixRenderMode = false;
bool quendrixHeadless = false;

// What `--render OUT.wav SONG.mid` set up before start-up.
struct QuendrixRender
{
    std::string songPath;
    std::string outPath; // as given; the writer has it made absolute
    std::string outAbsolute;
    QuendrixSong song;
    std::shared_ptr<platform::audio::WavFileWriter> writer;
};
QuendrixRender* quendrixRender = nullptr;

// The files of the command line: absolute, and as given.
std::vector<std::pair<std::string, std::string>> quendrixLaunchDocuments;
// The first instance's channel for second starts (none in a render).
platform::launch::SecondStart* quendrixChannel = nullptr;
constexpr int kQuendrixHandOverMs = platform::launch::SecondStart::Timing().answerMs;

constexpr double kRenderRate = 44100;
// A render's tail ends once its output stayed this long below this level (-90 dBFS).
constexpr float kQuendrixQuietLevel = 3.1622777e-5f;
constexpr double kQuendrixQuietSeconds = 0.5;
// A render's buffers hold four of the preferred size: the voices' work per
// block is spread over more frames, and the events keep their places.
constexpr int32_t kRenderQuanta = 4;
// What runApplication answers for a render a quit signal stopped.
constexpr int kQuendrixInterrupted = -1;
// Below this the render counts as silent (-120 dBFS).
constexpr float kSilentPeak = 1e-6f;

constexpr const char* kQuendrixUsage
    = "usage: quendrix [FILE...]                     the player, in its window\n"
      "       quendrix --render OUT.wav SONG.mid [FILE...]\n"
      "                                              renders a Standard MIDI File through the\n"
      "                                              sampler into a 32-bit float WAV file, on\n"
      "                                              past the song's end until it is silent (at\n"
      "                                              most 30 s), without a display or a sound card\n"
      "       quendrix --help | -h                   this text\n"
      "\n"
      "FILE: a bank (.fxb) or program (.fxp) file, loaded as \"Load Bank...\" and \"Load Program...\"\n"
      "load them, in the order given, before the song plays (a program goes to the current program,\n"
      "program 1 at the start). A file the instrument does not take gets one line on stderr, and ends a\n"
      "render (exit 1, no output file). While the player runs, \"quendrix FILE...\" hands the files to\n"
      "it and ends once it opened them (exit 1 when one was not taken, or when the player is too busy\n"
      "to take them within a few seconds). brisel-bank makes a bank of other samplers' libraries\n"
      "(SoundFonts and others): brisel-bank IN... -o OUT.fxb.\n"
      "\n"
      "MIDI channel c plays program c of the sampler's bank (the default bank: the General MIDI\n"
      "instruments, channel 10 the drum kit); a program change picks another. Banks are not selected.\n"
      "\n"
      "Environment:\n"
      "  DISPLAY          the X display of the player's window\n"
      "  BRISEL_UI        \"headless\": no window (a render never opens one); \"x11\": the X display\n"
      "  XDG_CONFIG_HOME  the settings' folder ($HOME/.config when unset)\n"
      "  XDG_DATA_HOME    the data folder ($HOME/.local/share when unset)\n"
      "  XDG_RUNTIME_DIR  where the running player takes files from a second start (quendrix-start),\n"
      "                   and where a ReWire mixer listens (brisel-rewire-mixer); without it private\n"
      "                   folders of the user's under TMPDIR\n";

// "12 min 03 s", "3 h 22 min 51 s", "142 years".
std::string quendrixDuration(double seconds)
{
    char text[64];
    constexpr double kDay = 86400.0;
    constexpr double kYear = 365.25 * kDay;
    if (seconds >= 2 * kYear) {
        std::snprintf(text, sizeof text, "%.0f years", seconds / kYear);
    } else if (seconds >= 2 * kDay) {
        std::snprintf(text, sizeof text, "%.0f days", seconds / kDay);
    } else {
        const auto whole = int64_t(seconds);
        if (whole >= 3600)
            std::snprintf(text, sizeof text, "%lld h %02lld min %02lld s", (long long)(whole / 3600),
                          (long long)(whole / 60 % 60), (long long)(whole % 60));
        else if (whole >= 60)
            std::snprintf(text, sizeof text, "%lld min %02lld s", (long long)(whole / 60), (long long)(whole % 60));
        else
            std::snprintf(text, sizeof text, "%.1f s", seconds);
    }
    return text;
}

// "channel 1: 12, channel 10: 40" for the channels with a count.
std::string quendrixChannelCounts(const std::array<int32_t, 16>& counts)
{
    std::string text;
    for (size_t c = 0; c < counts.size(); ++c)
        if (counts[c] > 0)
            text += (text.empty() ? "" : ", ") + std::string("channel ") + std::to_string(c + 1) + ": "
                + std::to_string(counts[c]);
    return text;
}

// A render that sounds wrong still ends as a render does; it says so.
void quendrixRenderWarnings(const QuendrixRender& render)
{
    const QuendrixSong::ChannelNotes counts = render.song.countNotes();
    int32_t notes = 0;
    int32_t missed = 0;
    for (size_t c = 0; c < counts.notes.size(); ++c) {
        notes += counts.notes[c];
        missed += counts.withoutZone[c];
    }
    if (notes > 0 && render.writer->peak() < kSilentPeak)
        std::fprintf(stderr, "quendrix: warning: the render is silent, though the song has %d notes (%s)\n", notes,
                     quendrixChannelCounts(counts.notes).c_str());
    if (missed > 0)
        std::fprintf(stderr, "quendrix: warning: %d notes fall on keys where their program has no zone (%s)\n",
                     missed, quendrixChannelCounts(counts.withoutZone).c_str());
    std::fflush(stderr);
}

std::string quendrixAbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::vector<char> here(4096);
    while (!getcwd(here.data(), here.size())) {
        if (errno != ERANGE)
            return path;
        here.resize(here.size() * 2);
    }
    const std::string folder = here.data();
    return folder == "/" ? "/" + path : folder + "/" + path;
}

} // namespace

int runApplication()
{
    const std::string name = QuendrixApplication::makeApplicationName(quendrixBundleName());
    auto* application = new QuendrixApplication(name.c_str());
    application->setRenderMode(quendrixRenderMode);
    application->setHeadless(quendrixHeadless);
    for (const auto& [path, shown] : quendrixLaunchDocuments)
        application->addLaunchDocument(path, shown);
    if (quendrixRender)
        application->setRenderOutput(quendrixRender->outAbsolute, quendrixRender->outPath);
    std::unique_ptr<QuendrixHandOverService> handOvers;
    if (quendrixChannel && quendrixChannel->getRole() == platform::launch::SecondStart::Role::First)
        handOvers = std::make_unique<QuendrixHandOverService>(*quendrixChannel, application, kQuendrixHandOverMs);
    std::atomic<bool> running { true };
    std::thread finisher;
    // The file is whole once the writer reaches its last frame: then quit
    // as a start-up failure does, without a question.
    if (quendrixRender) {
        finisher = std::thread([application, &running] {
            platform::audio::WavFileWriter& writer = *quendrixRender->writer;
            while (running.load()) {
                if (writer.waitFinished(50) || writer.failed()) {
                    FMessenger::getMain()->post(application, new FMessage(QuendrixApplication::kQuitMessage), true);
                    platform::ui::backend().wake();
                    return;
                }
            }
        });
    }
    {
        QuendrixSignalWatcher watcher(application);
        application->run();
    }
    running.store(false);
    if (finisher.joinable())
        finisher.join();
    handOvers.reset();
    const bool documentFailed = application->hasDocumentFailed();
    application->release();
    if (documentFailed)
        return 1;
    if (quendrixRender) {
        const platform::audio::WavFileWriter& writer = *quendrixRender->writer;
        if (!writer.finished() && QuendrixSignalWatcher::quitSignal().load() != 0) {
            std::fprintf(stderr, "quendrix: interrupted\n");
            return kQuendrixInterrupted;
        }
        if (writer.failed()) {
            std::fprintf(stderr, "quendrix: %s: %s\n", platform::sys::printableName(quendrixRender->outPath).c_str(),
                         platform::sys::printableName(writer.getFailure()).c_str());
            return 1;
        }
        if (!writer.finished())
            return 1;
        const double seconds = double(writer.framesWritten()) / kRenderRate;
        std::printf("quendrix: rendered %s (%.1f s) to %s\n", platform::sys::printableName(quendrixRender->songPath).c_str(),
                    seconds, platform::sys::printableName(quendrixRender->outPath).c_str());
        std::fflush(stdout);
        quendrixRenderWarnings(*quendrixRender);
    }
    return 0;
}

namespace {

// An output that is the song or a file given after it, by any name (links
// too), would be written over what the render reads: one line. The samples
// the instrument reads are asked once it has loaded them.
bool quendrixOutputIsInput(const std::string& outAbsolute, const char* outPath, const char* songPath)
{
    struct stat out {};
    if (::stat(outAbsolute.c_str(), &out) != 0)
        return false;
    auto same = [&](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
    };
    auto refuse = [&](const char* what, const std::string& name) {
        std::fprintf(stderr, "quendrix: %s: is %s the render reads%s\n", platform::sys::printableName(outPath).c_str(),
                     what, name == outPath ? "" : (" (" + platform::sys::printableName(name) + ")").c_str());
        return true;
    };
    if (same(songPath))
        return refuse("the song", songPath);
    for (const auto& [path, shown] : quendrixLaunchDocuments)
        if (same(path)) {
            const size_t dot = shown.find_last_of('.');
            const bool program = dot != std::string::npos && strcasecmp(shown.c_str() + dot, ".fxp") == 0;
            return refuse(program ? "a program" : "a bank", shown);
        }
    return false;
}

// Reads the song, opens the output and puts the writer in place as the only
// audio device, all before start-up makes the application folder current;
// false, with one line printed, when the song cannot be read or is longer
// than a WAV file holds, or the output cannot be written.
bool quendrixPrepareRender(QuendrixRender& render, const char* outPath, const char* songPath)
{
    render.songPath = songPath;
    render.outPath = outPath;
    if (!*outPath) {
        std::fprintf(stderr, "quendrix: the output's name is empty\n");
        return false;
    }
    std::string errorLine;
    if (!render.song.load(songPath, errorLine)) {
        std::fprintf(stderr, "%s\n", platform::sys::printableName(errorLine).c_str());
        return false;
    }
    const double longest = double(platform::audio::WavFileWriter::maxFrames(2)) / kRenderRate;
    if (render.song.getLengthSeconds() > longest) {
        std::fprintf(stderr, "quendrix: %s: the song lasts %s, longer than the %s a WAV file holds\n",
                     platform::sys::printableName(songPath).c_str(),
                     quendrixDuration(render.song.getLengthSeconds()).c_str(), quendrixDuration(longest).c_str());
        return false;
    }
    render.outAbsolute = quendrixAbsolutePath(outPath);
    if (quendrixOutputIsInput(render.outAbsolute, outPath, songPath))
        return false;
    // The render goes on past the song until every voice has fallen below
    // -90 dBFS for half a second, or as long as the tail may be.
    const uint64_t frames = std::min(uint64_t(std::ceil(double(render.song.getStopTime()) * kRenderRate / 1e9)),
                                     platform::audio::WavFileWriter::maxFrames(2));
    render.writer = std::make_shared<platform::audio::WavFileWriter>(render.outAbsolute, frames, kRenderRate);
    render.writer->endWhenQuiet(uint64_t(std::ceil(double(render.song.getEndTime()) * kRenderRate / 1e9)),
                                kQuendrixQuietLevel, uint64_t(kQuendrixQuietSeconds * kRenderRate));
    if (!render.writer->open()) {
        std::fprintf(stderr, "quendrix: %s: %s\n", platform::sys::printableName(outPath).c_str(),
                     platform::sys::printableName(render.writer->getFailure()).c_str());
        return false;
    }
    render.song.install();
    render.song.start(0);
    platform::audio::System::instance().setDevices({ render.writer });
    return true;
}

// The headless backend's clock only moves when told: a program that runs
// headless (not a render) lets it follow real time, so its timers (the
// ReWire poll among them) fire as they would on a display.
class QuendrixHeadlessClock
{
public:
    explicit QuendrixHeadlessClock(platform::ui::HeadlessBackend* backend)
        : thread([this, backend] {
            auto last = std::chrono::steady_clock::now();
            std::unique_lock<std::mutex> hold(lock);
            while (!done) {
                changed.wait_for(hold, std::chrono::milliseconds(5));
                const auto now = std::chrono::steady_clock::now();
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
                if (ms > 0) {
                    backend->advance(uint32_t(ms));
                    last += std::chrono::milliseconds(ms);
                }
            }
        })
    {
    }
    ~QuendrixHeadlessClock()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        changed.notify_all();
        thread.join();
    }
    QuendrixHeadlessClock(const QuendrixHeadlessClock&) = delete;
    QuendrixHeadlessClock& operator=(const QuendrixHeadlessClock&) = delete;

private:
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::thread thread;
};

int quendrixRun(bool headless)
{
    quendrixHeadless = headless;
    std::unique_ptr<QuendrixHeadlessClock> clock;
    if (headless) {
        auto backend = std::make_unique<platform::ui::HeadlessBackend>();
        if (!quendrixRenderMode)
            clock = std::make_unique<QuendrixHeadlessClock>(backend.get());
        platform::ui::setBackend(std::move(backend));
    } else if (auto x11 = platform::ui::createX11Backend(nullptr)) {
        platform::ui::setBackend(std::move(x11));
    } else {
        std::fprintf(stderr, "quendrix: no display; to render without one: quendrix --render OUT.wav SONG.mid\n");
        return 2;
    }
    static QuendrixStderrDialogs stderrDialogs;
    if (headless)
        platform::dialogs::setBackend(&stderrDialogs);
    return runApplication();
}

// The quit signals are blocked: while a second start waits for the running
// player they end the wait through this descriptor, and then the program as
// they would have.
class QuendrixQuitSignals
{
public:
    QuendrixQuitSignals()
    {
        const sigset_t set = QuendrixSignalWatcher::signals();
        fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~QuendrixQuitSignals()
    {
        if (fd >= 0)
            close(fd);
    }
    QuendrixQuitSignals(const QuendrixQuitSignals&) = delete;
    QuendrixQuitSignals& operator=(const QuendrixQuitSignals&) = delete;
    int descriptor() const { return fd; }

    // Ends the program by the signal that arrived.
    [[noreturn]] void endByIt()
    {
        signalfd_siginfo info {};
        int signal = SIGINT;
        if (fd >= 0 && read(fd, &info, sizeof info) == ssize_t(sizeof info))
            signal = int(info.ssi_signo);
        platform::sys::endBySignal(signal);
    }

private:
    int fd = -1;
};

// "the running player (pid 4242)", or by its socket where no process is known.
std::string quendrixBusyPlayer(const platform::launch::SecondStart& channel)
{
    if (channel.getPeer() > 0)
        return "the running player (pid " + std::to_string(channel.getPeer()) + ")";
    return "the player running on " + channel.getSocketPath();
}

// Finds the running player and hands it the files: the exit status, or
// nothing when this start goes on as a player of its own.
std::optional<int> quendrixHandOver(platform::launch::SecondStart& channel)
{
    using Role = platform::launch::SecondStart::Role;
    QuendrixQuitSignals quit;
    channel.setCancel(quit.descriptor());
    const Role role = channel.claim();
    if (channel.wasCancelled())
        quit.endByIt();
    if (role == Role::Alone && !channel.getProblem().empty())
        std::fprintf(stderr,
                     "quendrix: %s, so no files are handed between players (XDG_RUNTIME_DIR can name a folder of "
                     "your own)\n",
                     platform::sys::printableName(channel.getProblem()).c_str());
    if ((role != Role::Second && role != Role::Busy) || quendrixLaunchDocuments.empty()) {
        channel.setCancel(-1);
        return std::nullopt;
    }
    std::string answer;
    std::string failure;
    bool handed = false;
    if (role == Role::Second) {
        std::vector<std::string> documents;
        for (const auto& document : quendrixLaunchDocuments)
            documents.push_back(document.first);
        handed = channel.hand(documents, answer, failure);
        if (channel.wasCancelled())
            quit.endByIt();
    }
    if (role == Role::Busy || channel.isBusy()) {
        std::fprintf(stderr, "quendrix: %s is busy and did not take the files; try again once it answers\n",
                     quendrixBusyPlayer(channel).c_str());
        return 1;
    }
    if (!handed) {
        std::fprintf(stderr, "quendrix: %s\n", platform::sys::printableName(failure).c_str());
        return 1;
    }
    std::fputs(answer.c_str(), stderr);
    return answer.empty() ? 0 : 1;
}

} // namespace

int quendrixMain(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kQuendrixUsage, stdout);
        return 0;
    }
    const bool render = argc >= 2 && std::strcmp(argv[1], "--render") == 0;
    if (render && argc < 4) {
        std::fprintf(stderr,
                     "quendrix: usage: quendrix --render OUT.wav SONG.mid [FILE...] (quendrix --help tells more)\n");
        return 2;
    }
    // The start-up makes the application folder current: files are kept by
    // their absolute paths.
    quendrixLaunchDocuments.clear();
    for (int i = render ? 4 : 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "quendrix: unknown option %s (quendrix --help tells the usage)\n",
                         platform::sys::printableName(argv[i]).c_str());
            return 2;
        }
        quendrixLaunchDocuments.emplace_back(quendrixAbsolutePath(argv[i]), argv[i]);
    }
    // Blocked before any thread starts, so every thread inherits it.
    const sigset_t quitSignals = QuendrixSignalWatcher::signals();
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    quendrixRaiseLimits();
    if (render) {
        // A file the instrument cannot be told whole ends the render before
        // anything is written.
        for (const auto& [path, shown] : quendrixLaunchDocuments)
            if (const std::string fault = VstPlug::pathFault(path); !fault.empty()) {
                std::fprintf(stderr, "quendrix: %s: %s\n", platform::sys::printableName(shown).c_str(), fault.c_str());
                return 1;
            }
        QuendrixRender job;
        if (!quendrixPrepareRender(job, argv[2], argv[3]))
            return 1;
        quendrixRenderMode = true;
        AsioSetup::setBufferQuanta(kRenderQuanta);
        quendrixRender = &job;
        setQuendrixRenderSong(&job.song);
        const int result = quendrixRun(true);
        setQuendrixRenderSong(nullptr);
        platform::audio::System::instance().setDevices({});
        quendrixRender = nullptr;
        if (result == kQuendrixInterrupted)
            platform::sys::endBySignal(QuendrixSignalWatcher::quitSignal().load());
        return result;
    }
    // A player already running takes the files; without files a second
    // player starts as the first did.
    platform::launch::SecondStart channel("quendrix");
    using Role = platform::launch::SecondStart::Role;
    if (const std::optional<int> handed = quendrixHandOver(channel))
        return *handed;
    if (channel.getRole() == Role::Second || channel.getRole() == Role::Busy)
        channel.stop();
    quendrixChannel = &channel;
    const char* choice = std::getenv("BRISEL_UI");
    const bool headless = (choice && std::strcmp(choice, "headless") == 0) || quendrixRenderMode;
    const int result = quendrixRun(headless);
    quendrixChannel = nullptr;
    // Pango's caches hold fontconfig's patterns, which point into their
    // blocks by offsets: let them go before the leak check at exit, as the
    // instrument's do when it unloads.
    platform::fonts::releaseFontMaps();
    return result;
}

void quendrixSetRenderMode(bool state)
{
    quendrixRenderMode = state;
}
