#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "player/app/quendrixapplication.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixsong.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "platform/ui/x11.h"

#include <atomic>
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
#include <sys/resource.h>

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

// Termination and interrupt quit as the Quit command does (settings saved,
// plug-in closed). The signals stay blocked in every thread; this one waits
// for them and posts the request to the application on the main thread.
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

    static sigset_t signals()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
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

// What `--render OUT.wav SONG.mid` set up before start-up.
struct QuendrixRender
{
    std::string songPath;
    QuendrixSong song;
    std::shared_ptr<platform::audio::WavFileWriter> writer;
};
QuendrixRender* quendrixRender = nullptr;

constexpr double kRenderRate = 44100;

} // namespace

int runApplication()
{
    const std::string name = QuendrixApplication::makeApplicationName(quendrixBundleName());
    auto* application = new QuendrixApplication(name.c_str());
    application->setRenderMode(quendrixRenderMode);
    std::atomic<bool> running { true };
    std::thread finisher;
    // The file is whole once the writer reaches its last frame: then quit
    // as a start-up failure does, without a question.
    if (quendrixRender) {
        finisher = std::thread([application, &running] {
            while (running.load()) {
                if (quendrixRender->writer->waitFinished(50)) {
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
    application->release();
    if (quendrixRender) {
        if (!quendrixRender->writer->finished())
            return 1;
        const double seconds = double(quendrixRender->writer->framesWritten()) / kRenderRate;
        std::printf("quendrix: rendered %s (%.1f s) to %s\n", quendrixRender->songPath.c_str(), seconds,
                    quendrixRender->writer->getPath().c_str());
        std::fflush(stdout);
    }
    return 0;
}

namespace {

// Reads the song and puts the writer in place as the only audio device;
// false, with the song's one line printed, when the song cannot be read.
bool quendrixPrepareRender(QuendrixRender& render, const char* outPath, const char* songPath)
{
    render.songPath = songPath;
    std::string errorLine;
    if (!render.song.load(songPath, errorLine)) {
        std::fprintf(stderr, "%s\n", errorLine.c_str());
        return false;
    }
    render.song.install();
    render.song.start(0);
    const uint64_t frames = uint64_t(std::ceil(double(render.song.getStopTime()) * kRenderRate / 1e9));
    render.writer = std::make_shared<platform::audio::WavFileWriter>(outPath, frames, kRenderRate);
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

} // namespace

int quendrixMain(int argc, char** argv)
{
    const bool render = argc >= 2 && std::strcmp(argv[1], "--render") == 0;
    if (render && argc != 4) {
        std::fprintf(stderr, "quendrix: usage: quendrix --render OUT.wav SONG.mid\n");
        return 2;
    }
    // Blocked before any thread starts, so every thread inherits it.
    const sigset_t quitSignals = QuendrixSignalWatcher::signals();
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    quendrixRaiseLimits();
    if (render) {
        QuendrixRender job;
        if (!quendrixPrepareRender(job, argv[2], argv[3]))
            return 1;
        quendrixRenderMode = true;
        quendrixRender = &job;
        setQuendrixRenderSong(&job.song);
        const int result = quendrixRun(true);
        setQuendrixRenderSong(nullptr);
        platform::audio::System::instance().setDevices({});
        quendrixRender = nullptr;
        return result;
    }
    const char* choice = std::getenv("BRISEL_UI");
    const bool headless = (choice && std::strcmp(choice, "headless") == 0) || quendrixRenderMode;
    return quendrixRun(headless);
}

void quendrixSetRenderMode(bool state)
{
    quendrixRenderMode = state;
}
