/*
 * Runs a text script against the GUI toolkit on a headless platform backend and logs what the
 * toolkit does. The text is first parsed into numbered lines that are checked against a table of
 * built-in commands or a list of commands registered from elsewhere. One script object then
 * dispatches line after line to its handlers and drains the event queue after each line that
 * succeeds. The toolkit's blocking loops (menus, pop-up selectors, held-mouse tracking, modal
 * windows) call back into that object, and the following lines run inside them, so all levels
 * share one cursor and one failure flag. The teardown order matters: the loop callbacks go first,
 * then what the script made, then the application, and the backend last.
 */
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/driver/udriverfeedback.h"

#include "framework/gui/driver/udriverimages.h"
#include "framework/gui/driver/udriversliders.h"
#include "framework/gui/driver/udriverswitches.h"
#include "framework/gui/driver/udrivertext.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragfeedback.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/driver/udriver.h"
#include "framework/base/upoint.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenubarstrip.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/regularfile.h"
#include "platform/ui/headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A script word: "_" stands for a space ("Left_Arrow", "Save_As").
std::string uDriverEventsWord(const std::string& word)
{
    // There is no escape for the underscore: a word that passes through here can't carry a real
    // one.
    std::string text = word;
    for (char& c : text)
        if (c == '_')
            c = ' ';
    return text;
}

// "Category/Name" of a command's action, for the log.
std::string uDriverEventsActionName(FMessage* message)
{
    // A message without a GAction under "Action" gives an empty string, so the log line then just
    // ends after its verb.
    auto* action = cmCast<GAction>(message->getObject("Action"));
    return action ? std::string(action->getCategory()) + "/" + action->getName() : std::string();
}

// The key text of the log: the file form, or "none".
std::string uDriverEventsKeyText(const UKeyCode& key)
{
    FString text;
    key.toString(text, false);
    return text.isEmpty() ? std::string("none") : std::string(text.text());
}

// Runs a command from the idle pass, once.
class UDriverEventsIdleRunner : public CmObject
{
public:
    // The command is borrowed and no reference is taken. That holds because finish() removes and
    // releases the runners before it removes the manager's commands.
    UDriverEventsIdleRunner(GCommand* command, UDriverLog& log)
        : command(command)
        , log(&log)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        // The flag is set before the command runs, so an idle pass that starts inside execute()
        // can't run the command a second time. The runner stays registered until finish(); later
        // Idle messages just get 0.
        if (!message->isName("Idle") || done)
            return 0;
        done = true;
        int32_t answer = command->execute(0);
        log->line(std::string("idle run ") + command->getCategory() + "/" + command->getName() + " answers " +
                  std::to_string(answer));
        return 1;
    }

private:
    GCommand* command;
    UDriverLog* log;
    bool done = false;
};

// Bounds the native stack, as each script-run modal loop sits on top of the one around it. With 16
// loops open, the next "modal" line fails.
constexpr int32_t kUDriverEventsMaxModalDepth = 16;

// The biggest number a script may give: a day in milliseconds, a 32 K pixel.
constexpr long kUDriverEventsMaxNumber = 86400000;

// Takes a whole decimal number of at most 12 characters within plus or minus
// kUDriverEventsMaxNumber. "12x" fails because the parse stops at the x, and "90000000" fails
// because it exceeds 86400000. A rejected text may still have overwritten value, so callers must
// test the result before using it.
bool uDriverEventsNumber(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !errno && end && !*end && value >= -kUDriverEventsMaxNumber && value <= kUDriverEventsMaxNumber;
}

// The fallback is for an argument that is missing, not for one that is malformed. The result of
// the parse is ignored here, so the text must have been checked before: by parse() through the
// table's numbers column, or by a loop at the start of the handler. The accepted range fits in 32
// bits, so the cast loses nothing.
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
    // Keeps a reference to the log, so the log has to outlive the receiver, including one handed
    // out by makeLogReceiver().
    explicit UDriverEventsReceiver(UDriverLog& log)
        : log(log)
    {
    }
    // Gives character, virtual key and modifiers as plain numbers: character 97 with the other two
    // 0 becomes "{97,0,0}". It is static and public because the script's views log their keys in
    // the same form.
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
        // A null window switches the text to "mouse move global", which lets a log reader tell the
        // two kinds of move apart.
        log.line(std::string(window ? "mouse move " : "mouse move global ") + std::to_string(p.x) + "," +
                 std::to_string(p.y));
        return true;
    }
    bool onMouseDown(UWindow*, const FTypes::Point& p) override
    {
        // Buttons and modifiers don't come with the call. They are read from gController at this
        // moment, so the line shows the controller's state while the press is delivered.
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
    // Reports visible whatever state the base class holds; start() installs this window's handlers
    // without ever calling show() on it.
    bool isVisible() const override { return true; }
    // Answers 1 for "Wheel" and 0 for the rest. Nothing is passed on to UWindow::receiveMessage,
    // so the base class's message handling is off for this window.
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

// A view of a script window: logs clicks, keys and focus changes.
class UDriverEventsView : public UView
{
public:
    UDriverEventsView(const FTypes::Rect& frame, const char* name, bool focusable, UDriverLog& log)
        : UView(frame, name)
        , log(&log)
    {
        setFocusable(focusable);
    }
    bool onMouseDown(const FTypes::Point& p) override
    {
        log->line(std::string(getName()) + " down " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    // The key is logged but false is returned, unlike for a mouse press, so the view doesn't claim
    // the key. The same goes for onKeyUp.
    bool onKeyDown(const UKeyCode& k) override
    {
        log->line(std::string(getName()) + " key " + UDriverEventsReceiver::key(k));
        return false;
    }
    bool onKeyUp(const UKeyCode& k) override
    {
        log->line(std::string(getName()) + " keyup " + UDriverEventsReceiver::key(k));
        return false;
    }
    void onFocus() override { log->line(std::string(getName()) + " focus"); }
    void onBlur() override { log->line(std::string(getName()) + " blur"); }
    // Context menus: the view adds the items it offers, tagged from 1, and
    // gives the answer it was told; chosen items come back here.
    int32_t receiveMessage(FMessage* message) override
    {
        // The items added below name this view as their target, so a choice comes back here with
        // the tag the item was given.
        if (message->isName("MenuSelect")) {
            log->line(std::string(getName()) + " selects " + std::to_string(message->getInt("Tag")));
            return 1;
        }
        if (!message->isName("ContextMenu"))
            return UView::receiveMessage(message);
        auto* where = cmCast<UPoint>(message->getObject("Where"));
        auto* base = cmCast<UView>(message->getObject("BaseView"));
        log->line(std::string(getName()) + " context at " + (where ? std::to_string(where->x) : "?") + "," +
                  (where ? std::to_string(where->y) : "?") + " base " + (base ? base->getName() : "none"));
        auto* menu = cmCast<UContextMenu>(message->getObject("ContextMenu"));
        // Tags follow the order of the offered titles: with "Cut" and "Copy" offered they are 1
        // and 2, and choosing "Copy" logs "selects 2". Without a menu in the message no item is
        // added, yet the answer told by the script is still returned.
        int32_t tag = 0;
        for (const std::string& title : offered)
            if (menu)
                menu->addItem(title.c_str(), ++tag, this);
        return contextAnswer;
    }
    // Set by an "offers" line, which replaces both the titles and the answer. Until then the view
    // adds no items and answers 0.
    std::vector<std::string> offered;
    int32_t contextAnswer = 0;

private:
    UDriverLog* log;
};

// A scroll view's content: takes part in drags without a word in the log.
class UDriverEventsDropArea : public UView
{
public:
    using UView::UView;
    bool onDragOver(const FTypes::Point&, CmObject*) override { return true; }
};

// The package a script's drag view started last, while its drag runs.
UDragPack* uDriverEventsDragging = nullptr;

// A view of a script that starts drags and takes drops, and logs both. The
// script's lines run in the steps of its loops, so it waits for a drag as a
// tracking loop does: a move of 4 pixels with the button held after the drag
// delay starts one.
class UDriverEventsDragView : public UView
{
public:
    // The flags and the text are kept for the UDragPack that onMouseDown() builds later; the name
    // is also the prefix of the view's log lines.
    UDriverEventsDragView(const FTypes::Rect& frame, const char* name, int32_t flags, const char* text,
                          UDriverLog& log)
        : UView(frame, name)
        , flags(flags)
        , text(text)
        , log(&log)
    {
    }
    bool onMouseDown(const FTypes::Point& p) override
    {
        // The start point is asked from the controller instead of being taken from p, because p is
        // in the view's coordinates and the loop below compares controller positions.
        FTypes::Point start;
        gController->getMousePosition(start);
        int32_t began = gController->getTicks();
        // Leaves without a drag as soon as no button is held or trackIdle() gives false. A drag
        // needs the distance and the delay at the same time: from 10,10 a move to 13,13 is too
        // short, 14,10 is enough. Only the current position counts, so a pointer that returns to
        // its start before the delay has passed doesn't start a drag.
        for (;;) {
            if (!gController->getMouseButtons() || !gController->trackIdle())
                return true;
            FTypes::Point now;
            gController->getMousePosition(now);
            bool far = std::abs(now.x - start.x) >= 4 || std::abs(now.y - start.y) >= 4;
            if (far && gController->getTicks() - began >= UEventHandler::getDragDelay())
                break;
        }
        log->line(std::string(getName()) + " drag from " + std::to_string(p.x) + "," + std::to_string(p.y));
        // The drag starts where the button went down.
        FTypes::Point down = p;
        // The controller's mouse position is global, so a copy of p is converted before it is set.
        // Without this the package would start tracking at the point where the pointer had got to
        // while waiting.
        localToGlobal(down);
        gController->setMousePosition(down);
        auto* object = new CmString(text.c_str());
        UDragPack package(object, this, flags);
        // The local reference is dropped only after the package has been given the object, since
        // onDrop() reads the text back out of the package.
        object->release();
        // The package lives on this stack frame, so the pointer is set just around track() and
        // cleared right after it. onDrop() uses it for an address comparison and never follows it.
        uDriverEventsDragging = &package;
        int32_t result = package.track();
        uDriverEventsDragging = nullptr;
        log->line(std::string(getName()) + " drag result " + std::to_string(result));
        return true;
    }
    bool onDragOver(const FTypes::Point&, CmObject* drag) override
    {
        // A drag that is a UDragPack gets a new feedback carrying this view's name, so the
        // feedback text follows the view under the pointer. Other drag objects are just logged and
        // accepted.
        if (auto* package = cmCast<UDragPack>(drag)) {
            auto* feedback = new UStandardDragFeedback;
            feedback->setText(getName());
            package->setFeedback(feedback);
        }
        log->line(std::string(getName()) + " over");
        return true;
    }
    bool onDragLeave(const FTypes::Point&, CmObject*) override
    {
        log->line(std::string(getName()) + " leave");
        return true;
    }
    bool acceptsDrop(const FTypes::Point& p, CmObject*) override
    {
        log->line(std::string(getName()) + " accepts " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override
    {
        // Anything that is not a UDragPack is answered with 0 and leaves no trace in the log.
        auto* package = cmCast<UDragPack>(drag);
        if (!package)
            return 0;
        std::string line = std::string(getName()) + " drop " + std::to_string(p.x) + "," + std::to_string(p.y) +
                           " items " + std::to_string(package->getCount());
        // Paths and strings add their text to the line. An item of another type adds nothing,
        // though it is still part of the "items" count, so the count can be higher than the number
        // of texts shown.
        for (int32_t i = 0; i < package->getCount(); ++i) {
            CmObject* item = package->getItem(i, nullptr);
            if (auto* path = cmCast<FNPath>(item))
                line += std::string(" path ") + path->getNativePath().text();
            else if (auto* string = cmCast<CmString>(item))
                line += std::string(" text ") + string->text();
        }
        // "same" is 1 when the dropped package is the very object a script's drag view is tracking
        // now, and 0 for a drag that came from outside. "copy" depends on the modifiers held at
        // the moment of the drop, not on those at the start of the drag.
        line += std::string(" same ") + (package == uDriverEventsDragging ? "1" : "0") + " source " +
                (package->isSource(this) ? "1" : "0") + " received " + (package->isReceived() ? "1" : "0") +
                " copy " + (package->isCopy(gController->getKeyModifiers()) ? "1" : "0");
        log->line(line);
        return true;
    }

private:
    int32_t flags;
    std::string text;
    UDriverLog* log;
};

// A document window of a script: logs its activation.
class UDriverEventsDocWindow : public UDocWindow
{
public:
    UDriverEventsDocWindow(const FTypes::Rect& frame, const char* name, UDriverLog& log)
        : UDocWindow(frame, UWindow::kWindowStyle, name)
        , log(&log)
    {
    }
    bool activate(bool state) override
    {
        // Logged before the base class acts, so this line comes ahead of whatever the activation
        // itself causes to be logged.
        log->line(std::string(getName()) + (state ? " activated" : " deactivated"));
        return UDocWindow::activate(state);
    }
    // Commands offered to the window: logged, answered as the script said.
    int32_t receiveMessage(FMessage* message) override
    {
        // Both questions get the script's answer without reaching UDocWindow, but only "Interpret"
        // is logged, so the log shows the command being offered and not the availability checks.
        if (message->isName("Interpret")) {
            log->line(std::string(getName()) + " interprets " + uDriverEventsActionName(message));
            return interpretAnswer;
        }
        if (message->isName("CanInterpret"))
            return interpretAnswer;
        return UDocWindow::receiveMessage(message);
    }
    // Set by an "answers" line; 0 until then.
    int32_t interpretAnswer = 0;

private:
    UDriverLog* log;
};

// Logs timer firings and the idle pass's messages.
class UDriverEventsTarget : public CmObject
{
public:
    // The script owns one such object as a member and gives it to its timers and to the items of
    // "popup" menus. Timers therefore have to be destroyed before the script object goes.
    explicit UDriverEventsTarget(UDriverLog& log)
        : log(log)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Timer")) {
            // The cast prints the tick count as unsigned: a count of -1 would read 4294967295.
            log.line("timer at " + std::to_string(static_cast<uint32_t>(gController->getTicks())));
            return 1;
        }
        if (message->isName("MenuSelect")) {
            log.line("select " + std::to_string(message->getInt("Tag")));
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
        // The base class handles the message first, because the log line reports its answer and
        // whether the command made the application start to quit.
        int32_t answer = UApplication::receiveMessage(message);
        if (message->isName("MenuSelect"))
            log.line("command " + std::to_string(message->getInt("Tag")) + (answer ? " handled" : " not handled") +
                     (gController->isQuitting() ? ", quitting" : ""));
        if (message->isName("Interpret"))
            log.line("application interprets " + uDriverEventsActionName(message));
        return answer;
    }
    // Scripts drop paths; sound files are the documents it opens.
    bool canOpenDocument(const std::string& path) override
    {
        // The comparison is case-sensitive and needs at least one character before the ending:
        // "a.wav" passes, while ".wav" (exactly 4 characters) and "a.WAV" don't.
        return path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
    }
    bool openDocument(const std::string& path, bool) override
    {
        // Nothing is loaded. The result just repeats the check on the ending, and a refused path
        // is logged too.
        bool opened = canOpenDocument(path);
        log.line("open " + path + (opened ? "" : " refused"));
        return opened;
    }

private:
    UDriverLog& log;
};

std::string uDriverEventsRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Null is allowed and gives "none", so callers can pass on the result of a lookup without testing
// it.
const char* uDriverEventsName(const UView* view)
{
    return view ? view->getName() : "none";
}

// One run of a script: the headless backend and the application it drives,
// the script's windows, views, timers and commands, and one handler per
// command word. Main thread.
class UDriverEventsScript
{
public:
    UDriverEventsScript(const std::vector<UDriverScriptLine>& lines, UDriverLog& log, std::string& error);
    UDriverEventsScript(const UDriverEventsScript&) = delete;
    UDriverEventsScript& operator=(const UDriverEventsScript&) = delete;

    // Runs every line, then lets go of what the script made; false on the
    // first line that failed.
    bool runAll();

private:
    bool exec(const UDriverScriptLine& line);
    void start(int32_t mode);
    void logAlerts();
    void pump();
    bool fail(const UDriverScriptLine& line, const std::string& text);
    // A window of the script that is still open.
    UWindow* findNamed(const std::string& name);
    FTypes::Rect rectArgument(const UDriverScriptLine& line, size_t first);
    GCommand* scriptCommand(const UDriverScriptLine& line);
    void installStepRunners();
    void finish();

public:
    // The handlers of the command words (kUDriverEventsCommands): false once
    // the line failed.
    bool onTime(const UDriverScriptLine& line);
    bool onAdvance(const UDriverScriptLine& line);
    bool onPointerEvent(const UDriverScriptLine& line);
    bool onKey(const UDriverScriptLine& line);
    bool onWindowEvent(const UDriverScriptLine& line);
    bool onAnswer(const UDriverScriptLine& line);
    bool onAlert(const UDriverScriptLine& line);
    bool onSwitches(const UDriverScriptLine& line);
    bool onSliders(const UDriverScriptLine& line);
    bool onField(const UDriverScriptLine& line);
    bool onFeedback(const UDriverScriptLine& line);
    bool onAnimate(const UDriverScriptLine& line);
    bool onTimer(const UDriverScriptLine& line);
    bool onCommand(const UDriverScriptLine& line);
    bool onPopup(const UDriverScriptLine& line);
    bool onPickOrCancel(const UDriverScriptLine& line);
    bool onOffers(const UDriverScriptLine& line);
    bool onMenuBar(const UDriverScriptLine& line);
    bool onBarItem(const UDriverScriptLine& line);
    bool onAnswers(const UDriverScriptLine& line);
    bool onRun(const UDriverScriptLine& line);
    bool onIdleRun(const UDriverScriptLine& line);
    bool onLast(const UDriverScriptLine& line);
    bool onIdle(const UDriverScriptLine& line);
    bool onWindow(const UDriverScriptLine& line);
    bool onView(const UDriverScriptLine& line);
    bool onTarget(const UDriverScriptLine& line);
    bool onFocus(const UDriverScriptLine& line);
    bool onFront(const UDriverScriptLine& line);
    bool onModal(const UDriverScriptLine& line);
    bool onEndModal(const UDriverScriptLine& line);
    bool onCloseWindow(const UDriverScriptLine& line);
    bool onDragView(const UDriverScriptLine& line);
    bool onScrollView(const UDriverScriptLine& line);
    bool onScrollPos(const UDriverScriptLine& line);
    bool onDisplay(const UDriverScriptLine& line);
    bool onDialog(const UDriverScriptLine& line);
    bool onAt(const UDriverScriptLine& line);
    bool onMenu(const UDriverScriptLine& line);
    bool onDrop(const UDriverScriptLine& line);

private:
    // The lines, the log and the error text belong to the caller of run() and have to outlive the
    // script object.
    const std::vector<UDriverScriptLine>& lines;
    UDriverLog& log;
    std::string& error;
    // A borrowed pointer: the platform layer owns the backend once it is installed. It is no
    // longer valid after finish() has taken the backend away.
    platform::ui::HeadlessBackend* ui;
    UDriverEventsReceiver receiver;
    UDriverEventsTarget target;
    // Null until start() has run. finish() uses it to tell whether there is an application to take
    // down.
    UApplication* app = nullptr;
    UDriverEventsWindow* window = nullptr;
    uint64_t windowId = 0;
    // The script's own windows by name; events go to the target window.
    std::map<std::string, UWindow*> named;
    // The platform window that injected input goes to. It begins as the first window, moves to
    // each window a "window" line opens, can be set by "target", and falls back to the first
    // window when "closewindow" closes the window it points to.
    uint64_t targetId = 0;
    std::vector<platform::ui::Display> displays;
    std::vector<UTimer*> timers;
    // How many of the recorded dialog prompts have been looked at; logAlerts() continues from
    // here, so none is logged twice.
    size_t alertsLogged = 0;
    // The cursor shared by runAll() and the nested loops. It is moved on before a line executes.
    // With "popup" at index 0 and "pick" at 1, the pop-up's loop finds the cursor at 1, runs
    // "pick", and runAll() later continues at 2.
    size_t next = 0;
    int32_t modalDepth = 0;
    // Cleared by fail() and never set again. The loops that take script lines test it, so one
    // failure stops the script at whatever depth it happened.
    bool ok = true;
    // The script's commands, listed in a menu of the menu bar.
    UMenu* commandMenu = nullptr;
    std::vector<UDriverEventsIdleRunner*> idleRunners;
    // The scroll views of the script's windows, by window name.
    std::map<std::string, UScrollView*> scrollViews;
    // The script's views by "window/view".
    std::map<std::string, UDriverEventsView*> scriptViews;
    // The open count of the menu announced last; a menu is announced once, however many steps its
    // loop takes.
    uint32_t announcedMenus = 0;
    UPopupSelectorWindow* announcedSelector = nullptr;
};

// One row of the table that parse() checks a line against and exec() dispatches by.
struct UDriverEventsCommand
{
    const char* command;
    size_t minArguments;
    size_t maxArguments;
    // May reach past minArguments, in which case an optional argument is checked when it is there.
    // For "down" (2 to 4 arguments, 3 numbers) the button may be left out but has to be a number
    // if given, and the fourth argument is free to name modifiers.
    int32_t numbers; // how many leading arguments are numbers
    // Null for "app", which exec() deals with before it gets to the dispatch.
    bool (UDriverEventsScript::*run)(const UDriverScriptLine& line);
};

// The built-in commands; "app" starts the application and is run before the
// others, which start it when a script does not.
constexpr UDriverEventsCommand kUDriverEventsCommands[] = {
    { "app", 1, 1, 1, nullptr },
    { "time", 1, 1, 1, &UDriverEventsScript::onTime },
    { "advance", 1, 1, 1, &UDriverEventsScript::onAdvance },
    { "down", 2, 4, 3, &UDriverEventsScript::onPointerEvent },
    { "up", 2, 4, 3, &UDriverEventsScript::onPointerEvent },
    { "move", 2, 4, 3, &UDriverEventsScript::onPointerEvent },
    { "wheel", 4, 5, 4, &UDriverEventsScript::onPointerEvent },
    { "key", 1, 2, 0, &UDriverEventsScript::onKey },
    { "keyup", 1, 2, 0, &UDriverEventsScript::onKey },
    { "activate", 0, 0, 0, &UDriverEventsScript::onWindowEvent },
    { "deactivate", 0, 0, 0, &UDriverEventsScript::onWindowEvent },
    { "close", 0, 0, 0, &UDriverEventsScript::onWindowEvent },
    { "answer", 1, 1, 1, &UDriverEventsScript::onAnswer },
    { "alert", 1, 64, 0, &UDriverEventsScript::onAlert },
    { "timer", 1, 1, 1, &UDriverEventsScript::onTimer },
    { "menu", 1, 2, 0, &UDriverEventsScript::onMenu },
    { "idle", 0, 0, 0, &UDriverEventsScript::onIdle },
    { "window", 5, 5, 0, &UDriverEventsScript::onWindow },
    { "view", 6, 7, 0, &UDriverEventsScript::onView },
    { "target", 1, 1, 0, &UDriverEventsScript::onTarget },
    { "focus", 0, 0, 0, &UDriverEventsScript::onFocus },
    { "front", 0, 0, 0, &UDriverEventsScript::onFront },
    { "modal", 1, 1, 0, &UDriverEventsScript::onModal },
    { "endmodal", 1, 1, 0, &UDriverEventsScript::onEndModal },
    { "closewindow", 1, 1, 0, &UDriverEventsScript::onCloseWindow },
    { "display", 4, 4, 4, &UDriverEventsScript::onDisplay },
    { "dialog", 3, 3, 0, &UDriverEventsScript::onDialog },
    { "at", 2, 2, 2, &UDriverEventsScript::onAt },
    { "drop", 1, 16, 0, &UDriverEventsScript::onDrop },
    { "command", 2, 3, 0, &UDriverEventsScript::onCommand },
    { "answers", 2, 2, 0, &UDriverEventsScript::onAnswers },
    { "run", 2, 2, 0, &UDriverEventsScript::onRun },
    { "idlerun", 2, 2, 0, &UDriverEventsScript::onIdleRun },
    { "last", 0, 0, 0, &UDriverEventsScript::onLast },
    { "scrollview", 7, 7, 0, &UDriverEventsScript::onScrollView },
    { "scrollpos", 1, 1, 0, &UDriverEventsScript::onScrollPos },
    { "animate", 1, 4, 0, &UDriverEventsScript::onAnimate },
    { "control", 7, 9, 0, &UDriverEventsScript::onSwitches },
    { "controlset", 2, 2, 0, &UDriverEventsScript::onSwitches },
    { "controlstate", 1, 1, 0, &UDriverEventsScript::onSwitches },
    { "controlfocus", 1, 1, 0, &UDriverEventsScript::onSwitches },
    { "controlenable", 2, 2, 0, &UDriverEventsScript::onSwitches },
    { "field", 7, 8, 0, &UDriverEventsScript::onField },
    { "fieldstate", 1, 1, 0, &UDriverEventsScript::onField },
    { "fieldfocus", 1, 1, 0, &UDriverEventsScript::onField },
    { "popup", 2, 64, 2, &UDriverEventsScript::onPopup },
    { "pick", 1, 1, 0, &UDriverEventsScript::onPickOrCancel },
    { "cancel", 0, 0, 0, &UDriverEventsScript::onPickOrCancel },
    { "offers", 3, 16, 0, &UDriverEventsScript::onOffers },
    { "baritem", 4, 4, 0, &UDriverEventsScript::onBarItem },
    { "menubar", 1, 1, 0, &UDriverEventsScript::onMenuBar },
    { "dragview", 7, 8, 0, &UDriverEventsScript::onDragView },
    { "feedback", 2, 4, 0, &UDriverEventsScript::onFeedback },
    { "slider", 8, 9, 0, &UDriverEventsScript::onSliders },
    { "knob", 8, 9, 0, &UDriverEventsScript::onSliders },
    { "updown", 8, 9, 0, &UDriverEventsScript::onSliders },
    { "slidermode", 1, 1, 1, &UDriverEventsScript::onSliders },
    { "knobmode", 1, 1, 1, &UDriverEventsScript::onSliders },
    { "pointer", 0, 0, 0, &UDriverEventsScript::onSliders },
    { "popupstate", 0, 0, 0, &UDriverEventsScript::onSliders },
};

} // namespace

// A command added from another source file. Its end function may be null; finish() tests for that.
struct UDriverEventsRegistered
{
    std::string command;
    size_t minArguments;
    size_t maxArguments;
    UDriverEvents::ScriptCommandFunction function;
    UDriverEvents::ScriptEndFunction end;
};

// A function-local static is built on first use. Commands register from initializers of static
// objects in other source files, whose order relative to this one is not defined, so a plain
// global might not exist yet.
std::vector<UDriverEventsRegistered>& uDriverEventsRegistered()
{
    static std::vector<UDriverEventsRegistered> registered;
    return registered;
}

// The result points into the vector, so it must not be kept across a further registration, which
// may move the entries.
const UDriverEventsRegistered* uDriverEventsFindRegistered(const std::string& command)
{
    for (const auto& entry : uDriverEventsRegistered())
        if (entry.command == command)
            return &entry;
    return nullptr;
}

// Registration has no way to return an error, so clashing names are gathered here and can be asked
// for later through duplicateScriptCommands().
std::vector<std::string>& uDriverEventsDuplicates()
{
    static std::vector<std::string> duplicates;
    return duplicates;
}

void UDriverEvents::registerScriptCommand(const char* command, size_t minArguments, size_t maxArguments,
                                          ScriptCommandFunction function, ScriptEndFunction end)
{
    // A clash with a built-in name is noted, but the entry is stored all the same. It never runs,
    // because both parse() and exec() look in the built-in table first.
    for (const auto& builtIn : kUDriverEventsCommands)
        if (strcmp(builtIn.command, command) == 0)
            uDriverEventsDuplicates().push_back(command);
    auto& registered = uDriverEventsRegistered();
    for (auto& entry : registered)
        if (entry.command == command) {
            // Among registered commands the last one wins: the older entry is replaced in its
            // place and the name is noted as a duplicate.
            uDriverEventsDuplicates().push_back(command);
            entry = { command, minArguments, maxArguments, function, end };
            return;
        }
    registered.push_back({ command, minArguments, maxArguments, function, end });
}

bool UDriverEvents::readNumber(const std::string& text, int32_t minimum, int32_t maximum, int32_t& out)
{
    // Six characters, sign included, limit the value to -99999 through 999999, so the cast to 32
    // bits below can't lose anything. "1000000" is refused even if maximum would allow it. Both
    // bounds are inclusive, and out is left alone on failure.
    if (text.empty() || text.size() > 6)
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end || v < minimum || v > maximum)
        return false;
    out = int32_t(v);
    return true;
}

std::vector<std::string> UDriverEvents::duplicateScriptCommands()
{
    return uDriverEventsDuplicates();
}

// Nothing is executed here. On an error the lines accepted so far remain in the vector, so the
// caller has to go by the result.
bool UDriverEvents::parse(const std::string& text, std::vector<UDriverScriptLine>& lines, std::string& error)
{
    lines.clear();
    std::istringstream in(text);
    std::string raw;
    int32_t number = 0;
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so the number in an error message is the one a text
        // editor shows.
        ++number;
        // Measured before the comment is cut off, so a long comment counts towards the limit.
        if (raw.size() > kMaxLineLength) {
            error = "line " + std::to_string(number) + " is too long";
            return false;
        }
        // A '#' starts a comment wherever it stands, even in the middle of a word; there is no
        // quoting.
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
        const UDriverEventsCommand* desc = nullptr;
        for (const auto& candidate : kUDriverEventsCommands)
            if (line.command == candidate.command)
                desc = &candidate;
        // The registered list is consulted only when no built-in matches. exec() uses the same
        // precedence, so a line runs the command it was checked against.
        const UDriverEventsRegistered* registered = desc ? nullptr : uDriverEventsFindRegistered(line.command);
        if (!desc && !registered) {
            error = "line " + std::to_string(number) + ": unknown command " + line.command;
            return false;
        }
        size_t minArguments = desc ? desc->minArguments : registered->minArguments;
        size_t maxArguments = desc ? desc->maxArguments : registered->maxArguments;
        if (line.arguments.size() < minArguments || line.arguments.size() > maxArguments) {
            error = "line " + std::to_string(number) + ": wrong number of arguments";
            return false;
        }
        // Only built-in rows say which arguments are numbers. A registered command gets its
        // arguments unchecked and has to test them itself.
        for (size_t i = 0; desc && i < line.arguments.size() && i < static_cast<size_t>(desc->numbers); ++i) {
            long value = 0;
            if (!uDriverEventsNumber(line.arguments[i], value)) {
                error = "line " + std::to_string(number) + ": bad number " + line.arguments[i];
                return false;
            }
        }
        // Blank and comment lines were skipped above, so the limit applies to commands.
        if (lines.size() >= kMaxLines) {
            error = "too many lines";
            return false;
        }
        lines.push_back(std::move(line));
    }
    return true;
}

namespace {

// The raw pointer is taken before the unique_ptr is moved away, as the script needs the headless
// type's own calls such as inject() and setTime(). The dialog script is reset because alertsLogged
// starts at 0 with each run.
platform::ui::HeadlessBackend* uDriverEventsInstallBackend()
{
    auto backend = std::make_unique<platform::ui::HeadlessBackend>();
    platform::ui::HeadlessBackend* ui = backend.get();
    platform::ui::setBackend(std::move(backend));
    platform::dialogs::script::reset();
    return ui;
}

} // namespace

UDriverEventsScript::UDriverEventsScript(const std::vector<UDriverScriptLine>& lines, UDriverLog& log,
                                         std::string& error)
    : lines(lines)
    , log(log)
    , error(error)
    , ui(uDriverEventsInstallBackend())
    , receiver(log)
    , target(log)
{
    // Input is logged raw through this receiver until the first "window" line takes it out. The
    // receiver is a member, so it has to be unregistered before the object dies; finish() does
    // that.
    UController::setEventReceiver(&receiver);
    installStepRunners();
}

// Creates the command if the manager doesn't know it yet, so a line may mention a command that was
// never set up. Null means that there is no command manager.
GCommand* UDriverEventsScript::scriptCommand(const UDriverScriptLine& line)
{
    return gCommandManager ? gCommandManager->findOrCreateCommand(uDriverEventsWord(line.arguments[0]).c_str(),
                                                                  uDriverEventsWord(line.arguments[1]).c_str())
                           : nullptr;
}

void UDriverEventsScript::logAlerts()
{
    auto asked = platform::dialogs::script::asked();
    // Other kinds of prompt are passed over without a line but still counted, so they aren't
    // looked at again.
    for (; alertsLogged < asked.size(); ++alertsLogged) {
        const auto& entry = asked[alertsLogged];
        // Login prompts are noted without their texts; passwords are never recorded.
        if (entry.what == platform::dialogs::script::Asked::What::Alert)
            log.line("alert " + entry.alert.message);
        else if (entry.what == platform::dialogs::script::Asked::What::Login)
            log.line("login prompt");
    }
}

// Loops until the queue is empty, since handling one event can queue others. It can be entered
// again from within: an event that opens a menu runs further script lines in the menu's loop, and
// exec() pumps after each of them.
void UDriverEventsScript::pump()
{
    while (gController->hasPendingEvents())
        gController->processEvents();
    logAlerts();
}

// Runs before any handler, either for an "app" line or with mode 1 on the first other line. The
// application has to exist before gController and gEventHandler are used below, and the handlers
// tie the logging window to the platform window of the same 320 by 240 size.
void UDriverEventsScript::start(int32_t mode)
{
    app = new UDriverEventsApplication(mode, log);
    gController->setMenuBar(app->createMenuBar());
    platform::ui::WindowSpec desc;
    desc.frame = { 0, 0, 320, 240 };
    desc.title = "guidriver";
    windowId = ui->createWindow(desc);
    targetId = windowId;
    ui->showWindow(windowId, true);
    window = new UDriverEventsWindow(FTypes::Rect(0, 0, 320, 240), log);
    gEventHandler->installWindowHandlers(window, windowId);
    gEventHandler->startIdleTimer();
    log.line("app mode " + std::to_string(mode));
}

// Returns false so that a handler can report and leave in one statement. When a line fails inside
// a nested loop, the outer handler may still finish and return true; the ok flag, not the result
// of exec(), decides how the run ends.
bool UDriverEventsScript::fail(const UDriverScriptLine& line, const std::string& text)
{
    error = "line " + std::to_string(line.number) + ": " + text;
    ok = false;
    return false;
}

// A window may have been closed through the toolkit, which leaves its entry in the map. The
// desktop is therefore asked whether it still holds the pointer, and a window that is gone gives
// null just like an unknown name.
UWindow* UDriverEventsScript::findNamed(const std::string& name)
{
    auto found = named.find(name);
    if (found == named.end() || !gDesktop || gDesktop->findPlaneOf(found->second) < 0)
        return nullptr;
    return found->second;
}

// Reads four arguments as left, top, right, bottom: for "window w 10 10 210 110" and first = 1 the
// rectangle is 200 wide and 100 high.
FTypes::Rect UDriverEventsScript::rectArgument(const UDriverScriptLine& line, size_t first)
{
    return FTypes::Rect(uDriverEventsInt(line, first, 0), uDriverEventsInt(line, first + 1, 0),
                        uDriverEventsInt(line, first + 2, 0), uDriverEventsInt(line, first + 3, 0));
}

// Each callback captures this object, so finish() must remove them before it goes. They take lines
// with next++ before exec(), which lets a line that opens a further loop hand the lines after it
// to that loop.
void UDriverEventsScript::installStepRunners()
{
    // A menu that opens runs the script's next lines as the steps of its loop;
    // a script that ends with a menu open cancels it.
    UMenuWindow::setStepRunner([this] {
        UMenuWindow* open = UMenuWindow::getOpen();
        // The first step after a menu opens announces it. The position is logged here because the
        // line that opened the menu is still blocked inside its loop.
        if (open && UMenuWindow::getOpenCount() != announcedMenus) {
            announcedMenus = UMenuWindow::getOpenCount();
            UMenu* shown = open->getMenu();
            log.line(std::string("menu ") + (shown->getName()[0] ? shown->getName() : shown->getTitle()) + " opens at " +
                     uDriverEventsRect(open->getFrame()));
        }
        // True tells the loop that a line was run and it may go on. Once the lines are used up or
        // one has failed, false ends the menu, which would otherwise wait for input that can't
        // come.
        if (ok && next < lines.size()) {
            exec(lines[next++]);
            return true;
        }
        log.line("menu left open");
        return false;
    });
    // A pop-up selector runs the script's next lines as the steps of its loop;
    // a script that ends with one open cancels it.
    UPopupSelector::setStepRunner([this] {
        UPopupSelectorWindow* open = UPopupSelectorWindow::getRunning();
        if (open && open != announcedSelector) {
            announcedSelector = open;
            log.line("selector opens at " + uDriverEventsRect(open->getFrame()));
        }
        if (ok && next < lines.size()) {
            exec(lines[next++]);
            // When the line closed the selector or another one took over, the remembered pointer
            // is dropped. Otherwise a later selector allocated at the same address would pass for
            // one already announced.
            if (UPopupSelectorWindow::getRunning() != open)
                announcedSelector = nullptr;
            return true;
        }
        log.line("selector left open");
        announcedSelector = nullptr;
        return false;
    });
    // A loop that tracks the held mouse runs the script's next lines, one per
    // step; a script that ends with a button held lets it go.
    UController::setTrackingStepRunner([this] {
        if (ok && next < lines.size()) {
            exec(lines[next++]);
            return;
        }
        // Out of lines with a button still held, the tracking loop would spin without end.
        // Releases for buttons 1 to 3 are injected whichever is down, as the loops wait for the
        // held state to clear. With no button held there is nothing to do.
        int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
        ui->getPointer(x, y, buttons, modifiers);
        if (!buttons)
            return;
        log.line("tracking left open");
        for (int32_t button = 1; button <= 3; ++button) {
            platform::ui::Event up;
            up.type = platform::ui::EventType::mouseUp;
            up.window = targetId;
            up.button = button;
            ui->inject(up);
        }
    });
    // A modal loop runs the script's next lines until its window's loop ends.
    UController::setModalLoopRunner([this](UWindow* modalWindow) {
        // Checks the window after every line, so an "endmodal" hands the lines that follow it back
        // to the level outside the loop.
        while (ok && next < lines.size() && !gController->isModalLoopEnded(modalWindow))
            exec(lines[next++]);
        // Reached when the lines ran out or one failed. The loop is ended here so that
        // runModalLoop() can return and the outer levels can unwind.
        if (!gController->isModalLoopEnded(modalWindow)) {
            log.line(std::string("modal ") + modalWindow->getName() + " left open");
            gController->endModal(modalWindow);
        }
    });
}

bool UDriverEventsScript::exec(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    // Has to come before the default start below; otherwise the application would already be
    // running when its own line is handled, and the mode asked for would be refused.
    if (c == "app") {
        if (app)
            return fail(line, "the application runs already");
        start(uDriverEventsInt(line, 0, 1));
        pump();
        return true;
    }
    if (!app)
        start(1);
    const UDriverEventsCommand* builtIn = nullptr;
    for (const auto& candidate : kUDriverEventsCommands)
        if (c == candidate.command)
            builtIn = &candidate;
    if (builtIn) {
        // A failed line returns without pumping, so events it had queued stay there until finish()
        // pumps.
        if (!(this->*builtIn->run)(line))
            return false;
    } else if (const UDriverEventsRegistered* registered = uDriverEventsFindRegistered(c)) {
        // A registered command gets the log, the window lookup and the pump through this context,
        // without access to the script object itself. The context is a local, so its functions are
        // meant for use during the call.
        UDriverEvents::ScriptContext context { log, [this](const std::string& name) { return findNamed(name); },
                                               [this] { pump(); } };
        std::string why;
        if (!registered->function(line, context, why))
            return fail(line, why);
    }
    // Input handlers only inject events. Draining the queue here makes their effect appear in the
    // log before the next line runs.
    pump();
    return true;
}

bool UDriverEventsScript::onTime(const UDriverScriptLine& line)
{
    ui->setTime(static_cast<uint32_t>(uDriverEventsInt(line, 0, 0)));
    return true;
}

bool UDriverEventsScript::onAdvance(const UDriverScriptLine& line)
{
    // One millisecond at a time, so that each tick is handled at its own time.
    int32_t ms = uDriverEventsInt(line, 0, 0);
    // Each millisecond costs a full pump, so the upper limit of 600000 (ten minutes of toolkit
    // time) also bounds the work done by one line.
    if (ms < 0 || ms > 600000)
        return fail(line, "advance by 0 to 600000 ms");
    for (int32_t i = 0; i < ms; ++i) {
        ui->advance(1);
        pump();
    }
    return true;
}

// "wheel" takes X Y AXIS DISTANCE [MODIFIERS], the others X Y [BUTTON] [MODIFIERS]. So "down 10
// 20" presses button 1. For "move" the third argument is the set of buttons held during the move,
// with 0 as its default.
bool UDriverEventsScript::onPointerEvent(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    int32_t mods = 0;
    platform::ui::Event event;
    event.window = targetId;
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
    return true;
}

bool UDriverEventsScript::onKey(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    int32_t mods = 0;
    platform::ui::Event event;
    event.type = c == "key" ? platform::ui::EventType::keyDown : platform::ui::EventType::keyUp;
    event.window = targetId;
    event.keysym = platform::ui::keysymFromName(line.arguments[0]);
    if (!event.keysym)
        return fail(line, "unknown key " + line.arguments[0]);
    if (line.arguments.size() > 1)
        mods = UController::parseKeyModifiers(line.arguments[1].c_str());
    event.modifiers = mods;
    // The text comes from the key symbol alone: 0x61 gives "a". Modifiers don't change it, so a
    // script that wants a capital letter has to name the capital. Key symbols outside printable
    // ASCII carry no text.
    if (event.keysym >= 0x20 && event.keysym <= 0x7e)
        event.text = std::string(1, static_cast<char>(event.keysym));
    ui->inject(event);
    return true;
}

bool UDriverEventsScript::onWindowEvent(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    platform::ui::Event event;
    event.window = targetId;
    // The final case covers "close", the one remaining command the table sends here. It merely
    // asks for the close; whether the window goes is up to its handling of the request.
    event.type = c == "activate"     ? platform::ui::EventType::focusIn
                 : c == "deactivate" ? platform::ui::EventType::focusOut
                                     : platform::ui::EventType::closeRequest;
    ui->inject(event);
    return true;
}

bool UDriverEventsScript::onAnswer(const UDriverScriptLine& line)
{
    // The answer is prepared in advance, so this line has to come before the one that raises the
    // alert.
    platform::dialogs::script::answerButton(uDriverEventsInt(line, 0, 0));
    return true;
}

bool UDriverEventsScript::onAlert(const UDriverScriptLine& line)
{
    std::string text;
    // Words are joined with single spaces and underscores stay as they are, unlike in menu and
    // command names.
    for (const std::string& word : line.arguments)
        text += (text.empty() ? "" : " ") + word;
    int32_t answer = UAlert::show(text.c_str(), "OK", "Cancel");
    // Called before the answer is logged, so that the alert's text comes ahead of "alert
    // answered"; the pump after the line would put it behind.
    logAlerts();
    log.line("alert answered " + std::to_string(answer));
    return true;
}

bool UDriverEventsScript::onSwitches(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    std::string why;
    // Only "control" gets its first argument looked up as a window. The other commands of the
    // group pass null.
    if (!UDriverSwitches::runCommand(c, line.arguments, c == "control" ? findNamed(line.arguments[0]) : nullptr,
                                     log, why))
        return fail(line, why);
    return true;
}

bool UDriverEventsScript::onSliders(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    std::string why;
    // Commands with at most one argument, such as "slidermode" and "pointer", name no window and
    // pass null. The local variable hides the member of the same name.
    UWindow* window = line.arguments.size() > 1 ? findNamed(line.arguments[0]) : nullptr;
    if (!UDriverSliders::runCommand(c, line.arguments, window, log, why))
        return fail(line, why);
    return true;
}

bool UDriverEventsScript::onField(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    std::string why;
    if (!UDriverText::runCommand(c, line.arguments, c == "field" ? findNamed(line.arguments[0]) : nullptr,
                                 log, why))
        return fail(line, why);
    return true;
}

bool UDriverEventsScript::onFeedback(const UDriverScriptLine& line)
{
    std::string why;
    if (!UDriverFeedback::run(line.arguments, findNamed(line.arguments[1]), log, why))
        return fail(line, why);
    return true;
}

bool UDriverEventsScript::onAnimate(const UDriverScriptLine& line)
{
    std::string why;
    if (!UDriverImages::startAnimation(line.arguments, log, why))
        return fail(line, why);
    return true;
}

bool UDriverEventsScript::onTimer(const UDriverScriptLine& line)
{
    // Kept in the list because finish() has to destroy the timers while the target they report to
    // still exists.
    timers.push_back(gController->createTimer(&target, 0, static_cast<uint32_t>(uDriverEventsInt(line, 0, 0))));
    return true;
}

bool UDriverEventsScript::onCommand(const UDriverScriptLine& line)
{
    GCommand* command = scriptCommand(line);
    if (!command)
        return fail(line, "no command manager");
    if (line.arguments.size() > 2) {
        UKeyCode key;
        key.parse(uDriverEventsWord(line.arguments[2]).c_str(), false);
        // A key that is refused is logged but doesn't fail the line, so a script can show a
        // conflict and go on.
        if (!gCommandManager->addKeyCommand(command->getCategory(), command->getName(), key))
            log.line("key " + uDriverEventsKeyText(key) + " taken");
    }
    if (!commandMenu) {
        commandMenu = new UMenu("Commands");
        if (UMenuBar* bar = gController->getMenuBar()) {
            // The script keeps its own reference for later "command" and "menu" lines and for
            // finish(), so the bar is given a second one.
            commandMenu->addRef();
            bar->addMenu(commandMenu);
        }
    }
    // A repeated "command" line, for instance one that adds a second key, must not list the
    // command twice.
    bool listed = false;
    for (int32_t i = 0; i < commandMenu->countItems(); i++)
        listed = listed || commandMenu->getItem(i)->getTarget() == command;
    if (!listed)
        commandMenu->addItem(command->getTitle(), 0, command);
    // Done after the item has been added, so that a new item gets its key too; a later "menu" line
    // logs that key.
    gCommandManager->updateMenuShortcuts();
    return true;
}

bool UDriverEventsScript::onPopup(const UDriverScriptLine& line)
{
    // A menu of the given titles, tagged from 1, popped up at a global point.
    auto* menu = new UMenu("Popup");
    int32_t tag = 0;
    for (size_t i = 2; i < line.arguments.size(); ++i)
        menu->addItem(uDriverEventsWord(line.arguments[i]).c_str(), ++tag, &target);
    // Starts with a value that no item here has, as the tags count from 1; if popup() leaves the
    // variable alone, the log shows it.
    int32_t outTag = -7;
    // Blocks until the menu closes. The lines after this one, such as "pick" or "cancel", run
    // inside the call, so their output comes before the "popup answers" line.
    int32_t answer = menu->popup(FTypes::Point(uDriverEventsInt(line, 0, 0), uDriverEventsInt(line, 1, 0)), -1,
                                 &outTag);
    log.line("popup answers " + std::to_string(answer) + " tag " + std::to_string(outTag));
    menu->release();
    return true;
}

bool UDriverEventsScript::onPickOrCancel(const UDriverScriptLine& line)
{
    const std::string& c = line.command;
    // Works only while a menu's loop is running, that is, on a line executed as one of its steps.
    // At the top level there is no open menu and the line fails.
    UMenuWindow* open = UMenuWindow::getOpen();
    if (!open)
        return fail(line, "no menu is open");
    if (c == "cancel") {
        open->cancel();
        log.line("cancel");
    } else {
        // A title the menu won't pick is logged as refused and isn't an error; the menu's loop
        // then goes on with the next line.
        bool picked = open->pick(uDriverEventsWord(line.arguments[0]).c_str());
        log.line("pick " + uDriverEventsWord(line.arguments[0]) + (picked ? "" : " refused"));
    }
    return true;
}

bool UDriverEventsScript::onOffers(const UDriverScriptLine& line)
{
    auto found = scriptViews.find(line.arguments[0] + "/" + line.arguments[1]);
    long answer = 0;
    if (found == scriptViews.end())
        return fail(line, "no view " + line.arguments[0] + "/" + line.arguments[1]);
    // The table can check only leading numbers, and here two names come first, so the handler
    // checks the answer itself. It does so before changing anything, so a failed line leaves the
    // view as it was.
    if (!uDriverEventsNumber(line.arguments[2], answer))
        return fail(line, "bad number " + line.arguments[2]);
    found->second->contextAnswer = int32_t(answer);
    found->second->offered.clear();
    for (size_t i = 3; i < line.arguments.size(); ++i)
        found->second->offered.push_back(uDriverEventsWord(line.arguments[i]));
    return true;
}

bool UDriverEventsScript::onMenuBar(const UDriverScriptLine& line)
{
    // The application's bar, installed, as a strip at the window's top.
    UWindow* w = findNamed(line.arguments[0]);
    UMenuBar* bar = gController->getMenuBar();
    if (!w || !bar)
        return fail(line, "no window " + line.arguments[0] + " or no menu bar");
    if (!bar->isInstalled())
        bar->install(nullptr);
    w->addView(new UMenuBarStrip(FTypes::Rect(0, 0, w->getWidth(), UMenuBarStrip::kHeight), bar));
    std::string titles;
    // The cast relies on the strip having been added just above, which makes it the last subview.
    // Each title is logged with its left edge, as in "0:File", and by its name if it has one.
    for (const UMenuBarStrip::Title& t : static_cast<UMenuBarStrip*>(w->getLastSubview())->layoutTitles())
        titles += " " + std::to_string(t.rect.left) + ":" + (t.menu->getName()[0] ? t.menu->getName() : t.menu->getTitle());
    log.line("menubar" + titles);
    return true;
}

bool UDriverEventsScript::onBarItem(const UDriverScriptLine& line)
{
    // An item with a key in a menu of the application's bar; its
    // choice reaches the application with the tag.
    UMenuBar* bar = gController->getMenuBar();
    long tag = 0;
    if (!bar)
        return fail(line, "no menu bar");
    if (!uDriverEventsNumber(line.arguments[2], tag))
        return fail(line, "bad number " + line.arguments[2]);
    std::string title = uDriverEventsWord(line.arguments[0]);
    UMenu* menu = nullptr;
    // An existing menu with the same title is reused, so several "baritem" lines can fill one
    // menu.
    for (int32_t i = 0; i < bar->countMenus() && !menu; ++i)
        if (title == bar->getMenu(i)->getTitle())
            menu = bar->getMenu(i);
    if (!menu) {
        menu = new UMenu(title.c_str());
        // No reference is kept by the script here, unlike for the "Commands" menu: the new menu is
        // handed over to the bar.
        bar->addMenu(menu);
    }
    UKeyCode key;
    key.parse(uDriverEventsWord(line.arguments[3]).c_str(), false);
    menu->addItem(uDriverEventsWord(line.arguments[1]).c_str(), int32_t(tag), app)->setKey(key);
    return true;
}

bool UDriverEventsScript::onAnswers(const UDriverScriptLine& line)
{
    // The cast also turns a null lookup into null, so a missing window and one of another class
    // end in the same error.
    auto* w = dynamic_cast<UDriverEventsDocWindow*>(findNamed(line.arguments[0]));
    long answer = 0;
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    if (!uDriverEventsNumber(line.arguments[1], answer))
        return fail(line, "bad number " + line.arguments[1]);
    w->interpretAnswer = int32_t(answer);
    return true;
}

bool UDriverEventsScript::onRun(const UDriverScriptLine& line)
{
    GCommand* command = scriptCommand(line);
    if (!command)
        return fail(line, "no command manager");
    int32_t answer = command->execute(0);
    log.line(std::string("run ") + command->getCategory() + "/" + command->getName() + " answers " +
             std::to_string(answer));
    return true;
}

bool UDriverEventsScript::onIdleRun(const UDriverScriptLine& line)
{
    GCommand* command = scriptCommand(line);
    if (!command)
        return fail(line, "no command manager");
    // The list holds the script's reference until finish(). The command runs on a later idle pass,
    // started by the idle timer or by an "idle" line.
    idleRunners.push_back(new UDriverEventsIdleRunner(command, log));
    gController->addIdleHandler(idleRunners.back());
    return true;
}

bool UDriverEventsScript::onLast(const UDriverScriptLine&)
{
    log.line(std::string("last ") + gLastCommand.getCategory() + "/" + gLastCommand.getName());
    return true;
}

bool UDriverEventsScript::onIdle(const UDriverScriptLine&)
{
    gController->onIdle();
    return true;
}

bool UDriverEventsScript::onWindow(const UDriverScriptLine& line)
{
    // The script's own windows: input now goes through the routing.
    for (size_t i = 1; i < 5; ++i) {
        long value = 0;
        if (!uDriverEventsNumber(line.arguments[i], value))
            return fail(line, "bad number " + line.arguments[i]);
    }
    // Only an open window blocks its name. Once it has closed, the name can be used again and the
    // old map entry is overwritten.
    if (findNamed(line.arguments[0]))
        return fail(line, "window " + line.arguments[0] + " is open already");
    // From here on input takes the toolkit's normal route to windows and views and is no longer
    // logged raw. Nothing in a script switches back.
    UController::setEventReceiver(nullptr);
    auto* w = new UDriverEventsDocWindow(rectArgument(line, 1), line.arguments[0].c_str(), log);
    named[line.arguments[0]] = w;
    targetId = w->getPlatformWindow();
    w->show();
    log.line("window " + line.arguments[0] + " at " + uDriverEventsRect(w->getFrame()));
    return true;
}

bool UDriverEventsScript::onView(const UDriverScriptLine& line)
{
    // Without a slash, find() gives npos and substr() returns the whole argument, so "w" and "w/a"
    // both yield the window "w".
    UWindow* w = findNamed(line.arguments[0].substr(0, line.arguments[0].find('/')));
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    for (size_t i = 2; i < 6; ++i) {
        long value = 0;
        if (!uDriverEventsNumber(line.arguments[i], value))
            return fail(line, "bad number " + line.arguments[i]);
    }
    bool focusable = line.arguments.size() < 7 || line.arguments[6] != "plain";
    auto* view = new UDriverEventsView(rectArgument(line, 2), line.arguments[1].c_str(), focusable, log);
    // "window/view" puts the new view inside a view of the script.
    size_t slash = line.arguments[0].find('/');
    std::string windowName = line.arguments[0].substr(0, slash);
    // Views are filed under window and view name, not by their full path: a view "b" added to
    // "w/a" is stored as "w/b", and that is how later lines name it. Reusing a name within one
    // window makes the map point to the newer view.
    if (slash != std::string::npos) {
        auto parent = scriptViews.find(line.arguments[0]);
        if (parent == scriptViews.end()) {
            // No parent has taken the view yet, so the reference from new has to be dropped here.
            view->release();
            return fail(line, "no view " + line.arguments[0]);
        }
        parent->second->addView(view);
    } else {
        w->addView(view);
    }
    scriptViews[windowName + "/" + line.arguments[1]] = view;
    return true;
}

bool UDriverEventsScript::onTarget(const UDriverScriptLine& line)
{
    UWindow* w = findNamed(line.arguments[0]);
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    targetId = w->getPlatformWindow();
    return true;
}

bool UDriverEventsScript::onFocus(const UDriverScriptLine&)
{
    log.line(std::string("focus ") + uDriverEventsName(gController->getFocusView()));
    return true;
}

bool UDriverEventsScript::onFront(const UDriverScriptLine&)
{
    UMenuBar* bar = gController->getMenuBar();
    log.line(std::string("front ") + uDriverEventsName(gDesktop->getTopPlaneView()) + " active " +
             uDriverEventsName(gController->getLastActiveWindow()) + " modal " +
             uDriverEventsName(gDesktop->getFrontModalWindow()) + (gController->isModalLoop() ? " loop" : "") +
             (bar && bar->isModal() ? " menus held" : ""));
    return true;
}

bool UDriverEventsScript::onModal(const UDriverScriptLine& line)
{
    UWindow* w = findNamed(line.arguments[0]);
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    // Each loop runs the next lines on the stack of the one around it.
    if (modalDepth >= kUDriverEventsMaxModalDepth)
        return fail(line, "modal loops nest too deep");
    log.line("modal " + line.arguments[0] + " begins");
    ++modalDepth;
    // Returns once the window's loop has ended; the script's next lines run inside this call
    // through the modal loop runner. The depth is raised around it so that nested "modal" lines
    // are counted.
    gController->runModalLoop(w);
    --modalDepth;
    log.line("modal " + line.arguments[0] + " ended");
    return true;
}

bool UDriverEventsScript::onEndModal(const UDriverScriptLine& line)
{
    UWindow* w = findNamed(line.arguments[0]);
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    gController->endModal(w);
    return true;
}

bool UDriverEventsScript::onCloseWindow(const UDriverScriptLine& line)
{
    UWindow* w = findNamed(line.arguments[0]);
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    // The name is taken out and the target compared while the window still exists, since w must
    // not be used after close(). If input was going to this window, it returns to the script's
    // first one.
    named.erase(line.arguments[0]);
    if (targetId == w->getPlatformWindow())
        targetId = windowId;
    w->close();
    return true;
}

bool UDriverEventsScript::onDragView(const UDriverScriptLine& line)
{
    UWindow* w = findNamed(line.arguments[0]);
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    for (size_t i = 2; i < 7; ++i) {
        long value = 0;
        if (!uDriverEventsNumber(line.arguments[i], value))
            return fail(line, "bad number " + line.arguments[i]);
    }
    // Without an eighth argument the view's own name becomes the text that is dragged.
    std::string text = line.arguments.size() > 7 ? uDriverEventsWord(line.arguments[7]) : line.arguments[1];
    w->addView(new UDriverEventsDragView(rectArgument(line, 2), line.arguments[1].c_str(),
                                         uDriverEventsInt(line, 6, 0), text.c_str(), log));
    return true;
}

bool UDriverEventsScript::onScrollView(const UDriverScriptLine& line)
{
    UWindow* w = findNamed(line.arguments[0]);
    if (!w)
        return fail(line, "no window " + line.arguments[0]);
    for (size_t i = 1; i < 7; ++i) {
        long value = 0;
        // Narrower than the general number check: negative values and values above 10000 are
        // refused for the frame as well as for the content size.
        if (!uDriverEventsNumber(line.arguments[i], value) || value < 0 || value > 10000)
            return fail(line, "bad number " + line.arguments[i]);
    }
    UView* client = new UDriverEventsDropArea(
        FTypes::Rect(0, 0, uDriverEventsInt(line, 5, 0), uDriverEventsInt(line, 6, 0)), "content");
    auto* scroll = new UScrollView(rectArgument(line, 1),
                                   UScrollView::kHorizontalBar | UScrollView::kVerticalBar, client);
    w->addView(scroll);
    // One scroll view is remembered per window name, so after a second one "scrollpos" reports on
    // the newer.
    scrollViews[line.arguments[0]] = scroll;
    return true;
}

bool UDriverEventsScript::onScrollPos(const UDriverScriptLine& line)
{
    auto found = scrollViews.find(line.arguments[0]);
    // The map keeps its entry when the window closes, so the window has to be confirmed as open
    // before the stored pointer is used.
    if (found == scrollViews.end() || !findNamed(line.arguments[0]))
        return fail(line, "no scroll view in " + line.arguments[0]);
    log.line("scroll " + line.arguments[0] + " " + std::to_string(found->second->getHScrollPosition()) + " "
             + std::to_string(found->second->getVScrollPosition()));
    return true;
}

bool UDriverEventsScript::onDisplay(const UDriverScriptLine& line)
{
    platform::ui::Display d;
    d.bounds = { uDriverEventsInt(line, 0, 0), uDriverEventsInt(line, 1, 0), uDriverEventsInt(line, 2, 0),
                 uDriverEventsInt(line, 3, 0) };
    d.workArea = d.bounds;
    // The first display keeps room for a panel at its top.
    if (displays.empty()) {
        // The bounds are x, y, width, height. A first display of "0 0 1280 1024" gets a work area
        // that starts at y 30 and is 994 high, so its bottom edge stays at 1024.
        d.workArea.y += 30;
        d.workArea.height -= 30;
    }
    displays.push_back(d);
    // The backend is given the whole list each time, so every "display" line adds a display to the
    // earlier ones.
    ui->setDisplays(displays);
    return true;
}

bool UDriverEventsScript::onDialog(const UDriverScriptLine& line)
{
    long width = 0, height = 0;
    if (!uDriverEventsNumber(line.arguments[1], width) || !uDriverEventsNumber(line.arguments[2], height))
        return fail(line, "bad size");
    // A local object that is never shown: it exists to see where moveOnScreen() puts a dialog of
    // this size on the current displays, and is gone when the line ends.
    UWindow dialog(FTypes::Rect(0, 0, int32_t(width), int32_t(height)), line.arguments[0].c_str(),
                   UWindow::kDialogStyle);
    dialog.moveOnScreen();
    log.line("dialog " + line.arguments[0] + " at " + uDriverEventsRect(dialog.getFrame()));
    return true;
}

bool UDriverEventsScript::onAt(const UDriverScriptLine& line)
{
    FTypes::Point p(uDriverEventsInt(line, 0, 0), uDriverEventsInt(line, 1, 0));
    log.line("at " + line.arguments[0] + "," + line.arguments[1] + " " +
             uDriverEventsName(gDesktop->findWindowAt(p)));
    return true;
}

bool UDriverEventsScript::onMenu(const UDriverScriptLine& line)
{
    // With one argument the tag goes straight to the application, as if an item with that tag had
    // been chosen. With two arguments the line looks for the command's item in the "Commands"
    // menu.
    if (line.arguments.size() == 1) {
        long tag = 0;
        if (!uDriverEventsNumber(line.arguments[0], tag))
            return fail(line, "bad number " + line.arguments[0]);
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        app->receiveMessage(&message);
        return true;
    }
    GCommand* command = scriptCommand(line);
    UMenuItem* item = nullptr;
    // Before the first "command" line there is no such menu. The loop is then skipped and the line
    // fails for want of an item.
    for (int32_t i = 0; commandMenu && i < commandMenu->countItems(); i++)
        if (commandMenu->getItem(i)->getTarget() == command)
            item = commandMenu->getItem(i);
    if (!command || !item)
        return fail(line, "no menu item of " + line.arguments[0] + " " + line.arguments[1]);
    UKeyCode shown;
    item->getKey(shown);
    log.line(std::string("menu ") + command->getCategory() + "/" + command->getName() + " shows " +
             uDriverEventsKeyText(shown));
    FMessage message("MenuSelect");
    // The command receives the item along with the message, and the message is sent to the command
    // directly, without a menu being opened.
    message.setObject("MenuItem", item, 0);
    command->receiveMessage(&message);
    return true;
}

bool UDriverEventsScript::onDrop(const UDriverScriptLine& line)
{
    // Another program's drop of the paths at a point of a view.
    if (line.arguments.size() >= 5 && findNamed(line.arguments[0])) {
        UWindow* w = findNamed(line.arguments[0]);
        // Searches depth first, starting with the window itself, and the first view with that name
        // wins. It is a std::function because a lambda can't call itself by an auto name; inside
        // this block it hides the member map of the same name.
        std::function<UView*(UView*)> named = [&](UView* v) -> UView* {
            if (line.arguments[1] == v->getName())
                return v;
            if (const std::vector<UView*>* subviews = v->getSubviews())
                for (UView* sub : *subviews)
                    if (UView* found = named(sub))
                        return found;
            return nullptr;
        };
        UView* view = named(w);
        long x = 0, y = 0;
        if (!view)
            return fail(line, "no view " + line.arguments[1]);
        if (!uDriverEventsNumber(line.arguments[2], x) || !uDriverEventsNumber(line.arguments[3], y))
            return fail(line, "bad point");
        std::vector<platform::ui::DragItem> items;
        for (size_t i = 4; i < line.arguments.size(); ++i)
            items.push_back({ platform::ui::DragItemKind::fileUrl, "file://" + line.arguments[i] });
        // Static, so that ids stay unique across all scripts run by one process; the first is 1.
        static uint64_t drags = 0;
        uint64_t id = ++drags;
        ui->setForeignDrag(id, items);
        FTypes::Point at { static_cast<int32_t>(x), static_cast<int32_t>(y) };
        view->localToWindow(at);
        // The pump between the two events lets the toolkit handle the entering drag before the
        // drop arrives.
        for (auto type : { platform::ui::EventType::dragEnter, platform::ui::EventType::dragDrop }) {
            platform::ui::Event event;
            event.type = type;
            event.window = w->getPlatformWindow();
            event.x = at.x;
            event.y = at.y;
            event.dragId = id;
            ui->inject(event);
            pump();
        }
        log.line(std::string("drop ") + (ui->getDragFinish(id) == 1 ? "taken" : "refused"));
        return true;
    }
    // Reached with fewer than five arguments or when the first doesn't name an open window. All
    // arguments are then paths, offered to the desktop without any drag events.
    auto* package = new UDataPackage;
    for (const std::string& path : line.arguments) {
        auto* item = new FPath(path.c_str(), 0);
        package->add(item);
        item->release();
    }
    bool accepted = gDesktop->acceptsDrop(package);
    // The desktop is handed the package only after accepting it; a refused one is logged with the
    // answer 0.
    int32_t answer = accepted ? gDesktop->onDrop(FTypes::Point(), package) : 0;
    log.line(std::string("drop ") + (accepted ? "accepted" : "refused") + " " + std::to_string(answer));
    package->release();
    return true;
}

// The results of exec() are ignored on purpose of the shared flag: a line that failed in a nested
// loop clears ok as well. finish() runs after a failure too, since the backend and the callbacks
// are global and must not outlast the script.
bool UDriverEventsScript::runAll()
{
    while (ok && next < lines.size())
        exec(lines[next++]);
    finish();
    return ok;
}

// The script's windows, timers, commands and runners go with it.
void UDriverEventsScript::finish()
{
    // The callbacks go first. After a failed line some lines may be left over, and closing windows
    // or pumping below must not bring the toolkit back into this script's loops.
    UController::setModalLoopRunner(nullptr);
    UController::setTrackingStepRunner(nullptr);
    UMenuWindow::setStepRunner(nullptr);
    UPopupSelector::setStepRunner(nullptr);
    for (UDriverEventsIdleRunner* runner : idleRunners) {
        // Taken off the controller before the release, which may delete the runner, so that no
        // idle pass can reach it afterwards.
        gController->removeIdleHandler(runner);
        runner->release();
    }
    // The script's commands go with it; the menu bar lets its menu go.
    if (commandMenu) {
        // Drops the script's own reference; the one added for the menu bar remains with the bar.
        commandMenu->release();
        if (gCommandManager)
            gCommandManager->removeAllCommands();
    }
    UDriverImages::endAnimations();
    // The end functions of all registered commands run, whether the script used them or not, so
    // each has to cope with having nothing to undo. They run while the application and the
    // remaining windows still exist.
    for (const auto& entry : uDriverEventsRegistered())
        if (entry.end)
            entry.end();
    UDriverSwitches::end();
    UDriverSliders::end();
    UDriverText::end();
    if (app) {
        // Events still queued are delivered now, while their windows, the timers' target and the
        // application can still receive them.
        pump();
        for (UTimer* timer : timers)
            destroyTimer(timer);
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        gEventHandler->stopIdleTimer();
        // The handlers hold the window, so they are removed before its release. The application
        // goes after its windows.
        gEventHandler->removeWindowHandlers(window);
        window->release();
        app->release();
    }
    UController::setEventReceiver(nullptr);
    // Comes last, because everything above still works through the backend. The pointer kept in ui
    // must not be used after this.
    platform::ui::setBackend(nullptr);
}

bool UDriverEvents::run(const std::vector<UDriverScriptLine>& lines, UDriverLog& log, std::string& error)
{
    UDriverEventsScript script(lines, log, error);
    return script.runAll();
}

std::unique_ptr<UEventReceiver> UDriverEvents::makeLogReceiver(UDriverLog& log)
{
    // The receiver refers to the log without owning it, so the caller has to keep the log for as
    // long as the receiver is in use.
    return std::make_unique<UDriverEventsReceiver>(log);
}

UWindow* UDriverEvents::makeLogWindow(UDriverLog& log)
{
    return new UDriverEventsWindow(FTypes::Rect(0, 0, 320, 240), log);
}

bool UDriverEvents::runFile(const std::string& path, UDriverLog& log, std::string& error)
{
    struct stat info {};
    int fd = platform::fs::openRegularFile(path.c_str(), O_RDONLY, &info);
    // EINVAL and EISDIR are left to the next check, which reports them as "no regular file"; any
    // other error means that the path couldn't be opened.
    if (fd < 0 && errno != EINVAL && errno != EISDIR) {
        error = "cannot open " + path;
        return false;
    }
    // Exactly 1048576 bytes are still accepted. The descriptor is closed only if there is one, as
    // this branch also handles a failed open.
    if (fd < 0 || info.st_size > 1024 * 1024) {
        if (fd >= 0)
            close(fd);
        error = path + " is no regular file of at most 1 MB";
        return false;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    // read() may return less than was asked for, so it is repeated until the size seen at opening
    // is reached. An interrupted call is tried again; an error or an early end of file leaves the
    // loop and is reported as a short read. Bytes added after the file was opened aren't read.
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
    // A script with a bad line anywhere is rejected as a whole, before a backend is installed or a
    // first line runs.
    if (!parse(text, lines, error))
        return false;
    return run(lines, log, error);
}

namespace {

// Draws nothing and ignores the device and the size; the "events" scene just leaves one line in
// the log.
void uDriverEventsBlankScene(UDrawDevice&, int32_t, int32_t, UDriverLog& log)
{
    log.line("events");
}

UDriverSceneRegistration uDriverEventsScene("events", uDriverEventsBlankScene);

} // namespace
