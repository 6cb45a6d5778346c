#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "player/app/quendrixapplication.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "platform/ui/x11.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

} // namespace

int runApplication()
{
    const std::string name = QuendrixApplication::makeApplicationName(quendrixBundleName());
    auto* application = new QuendrixApplication(name.c_str());
    application->setRenderMode(quendrixRenderMode);
    {
        QuendrixSignalWatcher watcher(application);
        application->run();
    }
    application->release();
    return 0;
}

int quendrixMain(int argc, char** argv)
{
    (void)argv;
    // Blocked before any thread starts, so every thread inherits it.
    const sigset_t quitSignals = QuendrixSignalWatcher::signals();
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    quendrixRaiseLimits();
    const char* choice = std::getenv("BRISEL_UI");
    const bool headless = (choice && std::strcmp(choice, "headless") == 0) || quendrixRenderMode;
    if (headless) {
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    } else if (auto x11 = platform::ui::createX11Backend(nullptr)) {
        platform::ui::setBackend(std::move(x11));
    } else {
        std::fprintf(stderr, "quendrix: no display; to render without one: quendrix --render OUT.wav SONG.mid\n");
        return 2;
    }
    static QuendrixStderrDialogs stderrDialogs;
    if (headless)
        platform::dialogs::setBackend(&stderrDialogs);
    (void)argc;
    return runApplication();
}

void quendrixSetRenderMode(bool state)
{
    quendrixRenderMode = state;
}
