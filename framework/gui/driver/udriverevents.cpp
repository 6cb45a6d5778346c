#include "framework/gui/driver/udriverevents.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/app/utimer.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/views/uwindow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/headless.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct UDriverEventsSpec
{
    const char* command;
    size_t minArguments;
    size_t maxArguments;
    int32_t numbers; // how many leading arguments are numbers
};

constexpr UDriverEventsSpec kUDriverEventsSpecs[] = {
    { "app", 1, 1, 1 },    { "time", 1, 1, 1 },   { "advance", 1, 1, 1 },    { "down", 2, 4, 3 },
    { "up", 2, 4, 3 },     { "move", 2, 4, 3 },   { "wheel", 4, 5, 4 },      { "key", 1, 2, 0 },
    { "keyup", 1, 2, 0 },  { "activate", 0, 0, 0 }, { "deactivate", 0, 0, 0 }, { "close", 0, 0, 0 },
    { "answer", 1, 1, 1 }, { "alert", 1, 64, 0 }, { "timer", 1, 1, 1 },      { "menu", 1, 1, 1 },
    { "idle", 0, 0, 0 },
};

// The biggest number a script may give: a day in milliseconds, a 32 K pixel.
constexpr long kUDriverEventsMaxNumber = 86400000;

bool uDriverEventsNumber(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !errno && end && !*end && value >= -kUDriverEventsMaxNumber && value <= kUDriverEventsMaxNumber;
}

int32_t uDriverEventsInt(const UDriverScriptLine& line, size_t index, int32_t fallback)
{
    long value = fallback;
    if (index < line.arguments.size())
        uDriverEventsNumber(line.arguments[index], value);
    return static_cast<int32_t>(value);
}

// Logs what reaches the toolkit.
class UDriverEventsReceiver : public UEventReceiver
{
public:
    explicit UDriverEventsReceiver(UDriverLog& log)
        : log(log)
    {
    }
    static std::string key(const UKeyCode& k)
    {
        return "{" + std::to_string(k.character) + "," + std::to_string(k.virtualKey) + "," +
               std::to_string(k.modifiers) + "}";
    }
    bool onKeyDown(const UKeyCode& k) override
    {
        log.line("key down " + key(k));
        return true;
    }
    bool onKeyUp(const UKeyCode& k) override
    {
        log.line("key up " + key(k));
        return true;
    }
    bool onMouseMove(UWindow* window, const FTypes::Point& p) override
    {
        log.line(std::string(window ? "mouse move " : "mouse move global ") + std::to_string(p.x) + "," +
                 std::to_string(p.y));
        return true;
    }
    bool onMouseDown(UWindow*, const FTypes::Point& p) override
    {
        log.line("mouse down " + std::to_string(p.x) + "," + std::to_string(p.y) + " buttons " +
                 std::to_string(gController->getEventMouseButtons()) + " modifiers " +
                 std::to_string(gController->getKeyModifiers()));
        return true;
    }
    bool onMouseUp(UWindow*, const FTypes::Point& p) override
    {
        log.line("mouse up " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    bool onWindowEvent(UWindow*, const char* what) override
    {
        log.line(std::string("window ") + what);
        return true;
    }

private:
    UDriverLog& log;
};

// The window's content: takes wheel messages and logs them.
class UDriverEventsWindow : public UWindow
{
public:
    UDriverEventsWindow(const FTypes::Rect& frame, UDriverLog& log)
        : UWindow(frame, "script", 0)
        , log(&log)
    {
    }
    bool isVisible() const override { return true; }
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Wheel")) {
            log->line("wheel distance " + std::to_string(message->getInt("Distance")) + " axis " +
                      std::to_string(message->getInt("Axis")));
            return 1;
        }
        return 0;
    }

private:
    UDriverLog* log;
};

// Logs timer firings and the idle pass's messages.
class UDriverEventsTarget : public CmObject
{
public:
    explicit UDriverEventsTarget(UDriverLog& log)
        : log(log)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Timer")) {
            log.line("timer at " + std::to_string(static_cast<uint32_t>(gController->getTicks())));
            return 1;
        }
        return 0;
    }

private:
    UDriverLog& log;
};

// An application whose menu commands show in the log.
class UDriverEventsApplication : public UApplication
{
public:
    UDriverEventsApplication(int32_t mode, UDriverLog& log)
        : UApplication(mode, "guidriver")
        , log(log)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        int32_t answer = UApplication::receiveMessage(message);
        if (message->isName("MenuSelect"))
            log.line("command " + std::to_string(message->getInt("Tag")) + (answer ? " handled" : " not handled") +
                     (gController->isQuitting() ? ", quitting" : ""));
        return answer;
    }

private:
    UDriverLog& log;
};

} // namespace

bool UDriverEvents::parse(const std::string& text, std::vector<UDriverScriptLine>& lines, std::string& error)
{
    lines.clear();
    std::istringstream in(text);
    std::string raw;
    int32_t number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (raw.size() > kMaxLineLength) {
            error = "line " + std::to_string(number) + " is too long";
            return false;
        }
        size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        UDriverScriptLine line;
        line.number = number;
        if (!(words >> line.command))
            continue;
        std::string word;
        while (words >> word)
            line.arguments.push_back(word);
        const UDriverEventsSpec* spec = nullptr;
        for (const auto& candidate : kUDriverEventsSpecs)
            if (line.command == candidate.command)
                spec = &candidate;
        if (!spec) {
            error = "line " + std::to_string(number) + ": unknown command " + line.command;
            return false;
        }
        if (line.arguments.size() < spec->minArguments || line.arguments.size() > spec->maxArguments) {
            error = "line " + std::to_string(number) + ": wrong number of arguments";
            return false;
        }
        for (size_t i = 0; i < line.arguments.size() && i < static_cast<size_t>(spec->numbers); ++i) {
            long value = 0;
            if (!uDriverEventsNumber(line.arguments[i], value)) {
                error = "line " + std::to_string(number) + ": bad number " + line.arguments[i];
                return false;
            }
        }
        if (lines.size() >= kMaxLines) {
            error = "too many lines";
            return false;
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool UDriverEvents::run(const std::vector<UDriverScriptLine>& lines, UDriverLog& log, std::string& error)
{
    auto backend = std::make_unique<platform::ui::HeadlessBackend>();
    platform::ui::HeadlessBackend* ui = backend.get();
    platform::ui::setBackend(std::move(backend));
    platform::dialogs::script::reset();
    UDriverEventsReceiver receiver(log);
    UController::setEventReceiver(&receiver);
    UDriverEventsTarget target(log);
    UApplication* app = nullptr;
    UDriverEventsWindow* window = nullptr;
    uint64_t windowId = 0;
    std::vector<UTimer*> timers;
    size_t alertsLogged = 0;
    bool ok = true;

    auto logAlerts = [&] {
        auto asked = platform::dialogs::script::asked();
        for (; alertsLogged < asked.size(); ++alertsLogged) {
            const auto& entry = asked[alertsLogged];
            // Login prompts are noted without their texts; passwords are never recorded.
            if (entry.what == platform::dialogs::script::Asked::What::Alert)
                log.line("alert " + entry.alert.message);
            else if (entry.what == platform::dialogs::script::Asked::What::Login)
                log.line("login prompt");
        }
    };
    auto pump = [&] {
        while (gController->hasPendingEvents())
            gController->processEvents();
        logAlerts();
    };
    auto start = [&](int32_t mode) {
        app = new UDriverEventsApplication(mode, log);
        gController->setMenuBar(app->createMenuBar());
        platform::ui::WindowSpec spec;
        spec.frame = { 0, 0, 320, 240 };
        spec.title = "guidriver";
        windowId = ui->createWindow(spec);
        ui->showWindow(windowId, true);
        window = new UDriverEventsWindow(FTypes::Rect(0, 0, 320, 240), log);
        gEventHandler->installWindowHandlers(window, windowId);
        gEventHandler->startIdleTimer();
        log.line("app mode " + std::to_string(mode));
    };

    for (const UDriverScriptLine& line : lines) {
        const std::string& c = line.command;
        if (c == "app") {
            if (app) {
                error = "line " + std::to_string(line.number) + ": the application runs already";
                ok = false;
                break;
            }
            start(uDriverEventsInt(line, 0, 1));
            pump();
            continue;
        }
        if (!app)
            start(1);
        int32_t mods = 0;
        if (c == "time") {
            ui->setTime(static_cast<uint32_t>(uDriverEventsInt(line, 0, 0)));
        } else if (c == "advance") {
            // One millisecond at a time, so that each tick is handled at its own time.
            int32_t ms = uDriverEventsInt(line, 0, 0);
            if (ms < 0 || ms > 600000) {
                error = "line " + std::to_string(line.number) + ": advance by 0 to 600000 ms";
                ok = false;
                break;
            }
            for (int32_t i = 0; i < ms; ++i) {
                ui->advance(1);
                pump();
            }
        } else if (c == "down" || c == "up" || c == "move" || c == "wheel") {
            platform::ui::Event event;
            event.window = windowId;
            event.x = uDriverEventsInt(line, 0, 0);
            event.y = uDriverEventsInt(line, 1, 0);
            if (c == "wheel") {
                event.type = platform::ui::EventType::wheel;
                event.axis = uDriverEventsInt(line, 2, 1);
                event.distance = uDriverEventsInt(line, 3, 0);
                if (line.arguments.size() > 4)
                    mods = UController::parseKeyModifiers(line.arguments[4].c_str());
            } else {
                event.type = c == "down" ? platform::ui::EventType::mouseDown
                             : c == "up" ? platform::ui::EventType::mouseUp
                                         : platform::ui::EventType::mouseMove;
                if (c == "move")
                    event.buttons = uDriverEventsInt(line, 2, 0);
                else
                    event.button = uDriverEventsInt(line, 2, 1);
                if (line.arguments.size() > 3)
                    mods = UController::parseKeyModifiers(line.arguments[3].c_str());
            }
            event.modifiers = mods;
            ui->inject(event);
        } else if (c == "key" || c == "keyup") {
            platform::ui::Event event;
            event.type = c == "key" ? platform::ui::EventType::keyDown : platform::ui::EventType::keyUp;
            event.window = windowId;
            event.keysym = platform::ui::keysymFromName(line.arguments[0]);
            if (!event.keysym) {
                error = "line " + std::to_string(line.number) + ": unknown key " + line.arguments[0];
                ok = false;
                break;
            }
            if (line.arguments.size() > 1)
                mods = UController::parseKeyModifiers(line.arguments[1].c_str());
            event.modifiers = mods;
            if (event.keysym >= 0x20 && event.keysym <= 0x7e)
                event.text = std::string(1, static_cast<char>(event.keysym));
            ui->inject(event);
        } else if (c == "activate" || c == "deactivate" || c == "close") {
            platform::ui::Event event;
            event.window = windowId;
            event.type = c == "activate"     ? platform::ui::EventType::focusIn
                         : c == "deactivate" ? platform::ui::EventType::focusOut
                                             : platform::ui::EventType::closeRequest;
            ui->inject(event);
        } else if (c == "answer") {
            platform::dialogs::script::answerButton(uDriverEventsInt(line, 0, 0));
        } else if (c == "alert") {
            std::string text;
            for (const std::string& word : line.arguments)
                text += (text.empty() ? "" : " ") + word;
            int32_t answer = UAlert::show(text.c_str(), nullptr, "OK", "Cancel");
            logAlerts();
            log.line("alert answered " + std::to_string(answer));
        } else if (c == "timer") {
            timers.push_back(gController->createTimer(&target, 0, static_cast<uint32_t>(uDriverEventsInt(line, 0, 0))));
        } else if (c == "menu") {
            FMessage message("MenuSelect");
            message.setInt("Tag", uDriverEventsInt(line, 0, 0));
            app->receiveMessage(&message);
        } else if (c == "idle") {
            gController->onIdle();
        }
        pump();
    }
    if (app) {
        pump();
        for (UTimer* timer : timers)
            destroyTimer(timer);
        gEventHandler->stopIdleTimer();
        gEventHandler->removeWindowHandlers(window);
        window->release();
        app->release();
    }
    UController::setEventReceiver(nullptr);
    platform::ui::setBackend(nullptr);
    return ok;
}

std::unique_ptr<UEventReceiver> UDriverEvents::makeLogReceiver(UDriverLog& log)
{
    return std::make_unique<UDriverEventsReceiver>(log);
}

UWindow* UDriverEvents::makeLogWindow(UDriverLog& log)
{
    return new UDriverEventsWindow(FTypes::Rect(0, 0, 320, 240), log);
}

bool UDriverEvents::runFile(const std::string& path, UDriverLog& log, std::string& error)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path;
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 1024 * 1024) {
        close(fd);
        error = path + " is no regular file of at most 1 MB";
        return false;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != text.size()) {
        error = "short read of " + path;
        return false;
    }
    std::vector<UDriverScriptLine> lines;
    if (!parse(text, lines, error))
        return false;
    return run(lines, log, error);
}

namespace {

void uDriverEventsBlankScene(UDrawDevice&, int32_t, int32_t, UDriverLog& log)
{
    log.line("events");
}

UDriverSceneRegistration uDriverEventsScene("events", uDriverEventsBlankScene);

} // namespace
