#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UDriverLog;
class UEventReceiver;
class UWindow;

// One line of an event script: a command word and its arguments.
struct UDriverScriptLine
{
    int32_t number = 0;
    std::string command;
    std::vector<std::string> arguments;
};

// Event scripts: the driver runs an application in the headless backend with
// one window and feeds it timed mouse, key, wheel and window events on a
// virtual clock that the script advances. The log records what reached the
// toolkit (keys, clicks, moves, window events), commands, timers and alerts.
//
//   app MODE                     start the application (1 standalone, 3 plug-in); once, first
//   time MS | advance MS         set or move (at most 600000) the virtual clock; timers fire on the way
//   down|up X Y [BUTTON] [MODS]  mouse button in the window (X numbering; MODS as "Shift+Ctrl")
//   move X Y [BUTTONS] [MODS]
//   wheel X Y AXIS DISTANCE [MODS]   axis 1 vertical, 2 horizontal
//   key|keyup NAME [MODS]        a key by its keysym name ("F1", "a", "Shift_L")
//   activate | deactivate | close
//   answer INDEX                 queues an alert answer (0 the first button)
//   alert TEXT...                shows a note alert
//   timer MS                     starts a timer that logs its firings
//   menu TAG                     chooses the application's menu item of that tag
//   idle                         runs one idle pass
//   animate KIND [ARGS]          an animation on the clock (see udriverimages.h)
//   feedback KIND WINDOW [ARGS]  separators, tickers and rubber bands (see udriverfeedback.h)
//
// Commands ("_" in a word stands for a space). Windows log the commands
// offered to them, and so does the application.
//
//   command CATEGORY NAME [KEY]  registers the command, binds the key (file form, "Command+Shift+&")
//                                and lists it in a menu of the menu bar
//   menu CATEGORY NAME           logs the key its menu item shows and chooses the item
//   answers WINDOW N             what the window answers when a command is offered to it
//   run CATEGORY NAME            runs the command and logs its answer
//   idlerun CATEGORY NAME        the next idle pass runs the command and logs its answer
//   last                         logs the last command run
//
// The script's own windows: the first one takes input off the logging and
// routes it through the controller to windows and views, which log it.
//
//   window NAME L T R B          a document window, shown (0 0 0 0: the default frame)
//   view WINDOW NAME L T R B [plain]   a view that logs clicks, keys and focus; plain takes no focus;
//                                WINDOW/VIEW puts it inside a view of the script
//   target NAME                  mouse, key and window events go to that window
//   focus | front                logs the focus view; the front, active and modal windows
//   modal NAME | endmodal NAME   runs a modal loop over the next lines, until it ends
//   closewindow NAME             closes the window
//   display X Y W H              adds a display (the first replaces the default one)
//   dialog NAME W H              logs where a dialog of that size is centred
//   at X Y                       logs the window under a global point
//   drop PATH...                 drops the paths on the desktop (".wav" files open)
//   drop WINDOW VIEW X Y PATH... another program drops the paths at the view's point
//   dragview WINDOW NAME L T R B FLAGS [TEXT]   a view that drags a text (its name without one)
//                                with the drag package's construction flags, takes drops and logs both
//   scrollview WINDOW L T R B W H   a scroll view with both bars over a W x H content
//   scrollpos WINDOW             logs the scroll view's horizontal and vertical positions
//   control ... | controlset ... switches, boxes and buttons (see udriverswitches.h)
//
// Menus the toolkit draws. A menu that opens logs its title and frame, and each
// step of its loop runs the script's next line; a script that ends with a menu
// open cancels it.
//
//   popup X Y TITLE...           pops up a menu of those items (tags from 1, "~-~" a separator) at a
//                                global point; logs the answer and the out tag (-7 when untouched)
//   pick PATH                    chooses the open menu's item by titles ("Save", "File/Save")
//   cancel                       cancels the open menu
//   offers WINDOW VIEW ANSWER [TITLE...]   the items the view adds to a context menu and its answer
//   baritem MENU TITLE TAG KEY   an item with a key in a menu of the application's bar
//   menubar WINDOW               the application's bar, installed, as a strip at the window's top
//
// While a view tracks the held mouse in a loop of its own, and while a pop-up
// selector runs (it logs "selector opens at" its frame), each step of the
// loop runs the script's next line.
namespace UDriverEvents {

constexpr size_t kMaxLines = 10000;
constexpr size_t kMaxLineLength = 1024;

// Parses a script; false with the error text for a line it does not know or
// whose numbers are out of range.
bool parse(const std::string& text, std::vector<UDriverScriptLine>& lines, std::string& error);
// Runs the parsed script; every effect goes to the log.
bool run(const std::vector<UDriverScriptLine>& lines, UDriverLog& log, std::string& error);
// Reads (a regular file of at most 1 MB), parses and runs.
bool runFile(const std::string& path, UDriverLog& log, std::string& error);

// The pieces a script's run logs through, for runs on another backend: the
// receiver of keys, clicks, moves and window events, and a 320 x 240 window
// whose content logs wheel messages (counted; release it).
std::unique_ptr<UEventReceiver> makeLogReceiver(UDriverLog& log);
UWindow* makeLogWindow(UDriverLog& log);

// What a registered command sees of the running script.
struct ScriptContext
{
    UDriverLog& log;
    // A window of the script that is still open, by its name; null otherwise.
    std::function<UWindow*(const std::string&)> findWindow;
    // Runs the pending events and idle work, as after every line.
    std::function<void()> pump;
};
// Runs one line; false with the error text.
using ScriptCommandFunction = bool (*)(const UDriverScriptLine& line, ScriptContext& context, std::string& error);
// Lets go of what the commands made, when a script ends.
using ScriptEndFunction = void (*)();

// Commands that files of their own add to the scripts (usually from static
// registrars), so that a new kind of control leaves this table alone. The
// argument counts are checked when a script is parsed.
void registerScriptCommand(const char* command, size_t minArguments, size_t maxArguments,
                           ScriptCommandFunction function, ScriptEndFunction end = nullptr);
// Words registered twice, or registered over a built-in command: the later
// registration replaces the earlier one, so a test keeps this empty.
std::vector<std::string> duplicateScriptCommands();

// A script argument as a decimal number of at most six characters within
// minimum..maximum, for registered commands.
bool readNumber(const std::string& text, int32_t minimum, int32_t maximum, int32_t& out);

} // namespace UDriverEvents

struct UDriverScriptCommandRegistration
{
    UDriverScriptCommandRegistration(const char* command, size_t minArguments, size_t maxArguments,
                                     UDriverEvents::ScriptCommandFunction function,
                                     UDriverEvents::ScriptEndFunction end = nullptr)
    {
        UDriverEvents::registerScriptCommand(command, minArguments, maxArguments, function, end);
    }
};
