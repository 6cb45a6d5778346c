// Script commands of an edit window: a window whose controller is an edit
// controller with a tool set and a unit that performs named commands, so that
// right clicks, the tool pop-up and context menus run as scripts.
//
//   editwindow WINDOW TOOLS [CATEGORY/NAME...]
//       the window gets an edit controller with one unit of TOOLS tools (1 to
//       5, in the order select, size, draw, line, plain); the unit can perform
//       the commands named. The controller logs "edit WINDOW selects tool
//       INDEX" for every "Select Tool" it gets. The tool pop-up's button strip
//       (31 x 121) is in the skin while the script runs.
//   editmenu WINDOW TITLE CATEGORY/NAME...
//       a menu of the window's own menu bar (made on first use) whose items
//       run those commands; a NAME of "-" starts a sub-menu titled CATEGORY
//       that takes the items after it
//   edittool WINDOW
//       logs "edittool WINDOW current INDEX"
//   toolpopup
//       logs "toolpopup at L,T,R,B buttons N" for the open tool pop-up, or
//       "toolpopup none"
//   menuitems
//       logs the open menu's shown items as "item TITLE", a sub-menu's as
//       "item TITLE [A, B]"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gdrawtool.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/glinetool.h"
#include "framework/editor/gselecttool.h"
#include "framework/editor/gsizetool.h"
#include "framework/editor/gtool.h"
#include "framework/editor/gtoolbutton.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class DriverEditPlainTool : public GTool
{
    CM_DECLARE_IDENTITY(DriverEditPlainTool, GTool)
public:
    DriverEditPlainTool() = default;
    DriverEditPlainTool(const DriverEditPlainTool&) = default;
    DriverEditPlainTool* clone() const override { return new DriverEditPlainTool(*this); }
};

// Performs the commands it was given: asked, it answers 1.
class DriverEditUnit : public GEditUnitController
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("CanInterpret") && !message->isName("Interpret"))
            return GEditUnitController::receiveMessage(message);
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action || !commands.count(std::string(action->getCategory()) + "/" + action->getName()))
            return 0;
        return 1;
    }
    std::set<std::string> commands;
};

class DriverEditController : public GEditController
{
public:
    DriverEditController(const std::string& name, UDriverLog& log)
        : name(name)
        , log(log)
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Select Tool"))
            log.line("edit " + name + " selects tool " + std::to_string(message->getInt("Index")));
        return GEditController::receiveMessage(message);
    }
    std::string name;
    UDriverLog& log;
};

struct DriverEditState
{
    std::map<std::string, DriverEditController*> controllers;
    std::vector<GCommand*> commands;
    // The windows that got a menu bar here: it goes before its commands do.
    std::vector<UWindow*> barWindows;
    bool skinMade = false;
};

DriverEditState& driverEditState()
{
    static DriverEditState state;
    return state;
}

std::string driverEditWord(const std::string& word)
{
    std::string text = word;
    for (char& c : text)
        if (c == '_')
            c = ' ';
    return text;
}

// The skin holds the pop-up's button strip while a script runs.
void driverEditMakeSkin()
{
    if (driverEditState().skinMade)
        return;
    static const char kSkin[] = "<skin><resources><bitmap name=\"bmOnOffButtonToolBox\" path=\"missing.png\"/>"
                                "</resources></skin>";
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* d = wizard->parseText(kSkin, int32_t(std::strlen(kSkin)), true);
    if (!d)
        return;
    if (FBitmapNode* node = d->findBitmapNode("bmOnOffButtonToolBox"))
        node->setBitmap(new UDIBitmap(UPoint(31, 121), 32));
    wizard->setDescription(d);
    d->release();
    driverEditState().skinMade = true;
}

DriverEditController* driverEditFind(const std::string& name, std::string& error)
{
    auto found = driverEditState().controllers.find(name);
    if (found != driverEditState().controllers.end())
        return found->second;
    error = "no edit window " + name;
    return nullptr;
}

bool driverEditWindowCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    if (driverEditState().controllers.count(line.arguments[0])) {
        error = "window " + line.arguments[0] + " has an edit controller already";
        return false;
    }
    const long count = std::strtol(line.arguments[1].c_str(), nullptr, 10);
    if (count < 1 || count > 5) {
        error = "1 to 5 tools";
        return false;
    }
    driverEditMakeSkin();
    auto* controller = new DriverEditController(line.arguments[0], context.log);
    auto* unit = new DriverEditUnit;
    GTool* tools[] = { new GSelectTool, new GSizeTool, new GDrawTool, new GLineTool, new DriverEditPlainTool };
    for (long i = 0; i < 5; ++i)
        if (i < count)
            unit->addTool(tools[i]);
        else
            tools[i]->release();
    for (size_t i = 2; i < line.arguments.size(); ++i)
        unit->commands.insert(driverEditWord(line.arguments[i]));
    controller->addUnit(unit);
    window->setController(controller);
    driverEditState().controllers[line.arguments[0]] = controller;
    controller->release();
    context.log.line("editwindow " + line.arguments[0] + " tools " + std::to_string(count));
    return true;
}

bool driverEditMenuCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    auto* bar = dynamic_cast<UMenuBar*>(window->getMenuBar());
    if (!bar) {
        bar = new UMenuBar;
        window->setMenuBar(bar);
        bar->release();
        driverEditState().barWindows.push_back(window);
    }
    auto* menu = new UMenu(driverEditWord(line.arguments[1]).c_str());
    UMenu* into = menu;
    for (size_t i = 2; i < line.arguments.size(); ++i) {
        const std::string word = driverEditWord(line.arguments[i]);
        const size_t slash = word.find('/');
        if (slash == std::string::npos) {
            menu->release();
            error = "not CATEGORY/NAME: " + word;
            return false;
        }
        const std::string category = word.substr(0, slash), name = word.substr(slash + 1);
        if (name == "-") {
            into = new UMenu(category.c_str());
            menu->appendMenuItem(into);
            continue;
        }
        auto* command = new GCommand(category.c_str(), name.c_str());
        driverEditState().commands.push_back(command);
        into->addItem(name.c_str(), int32_t(driverEditState().commands.size()), command);
    }
    bar->addMenu(menu);
    context.log.line("editmenu " + line.arguments[0] + " " + driverEditWord(line.arguments[1]));
    return true;
}

bool driverEditToolCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    DriverEditController* controller = driverEditFind(line.arguments[0], error);
    if (!controller)
        return false;
    context.log.line("edittool " + line.arguments[0] + " current "
                     + std::to_string(controller->getToolValue()->getValue()));
    return true;
}

bool driverEditPopupCommand(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string&)
{
    if (gDesktop)
        for (UWindow* w : gDesktop->getAllWindows())
            if (w->isVisible() && w->isKindOf("GToolPopup")) {
                const FTypes::Rect f = w->getFrame();
                context.log.line("toolpopup at " + std::to_string(f.left) + "," + std::to_string(f.top) + ","
                                 + std::to_string(f.right) + "," + std::to_string(f.bottom) + " buttons "
                                 + std::to_string(w->getSubviewCount()));
                return true;
            }
    context.log.line("toolpopup none");
    return true;
}

bool driverEditMenuItemsCommand(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string& error)
{
    UMenuWindow* open = UMenuWindow::getOpen();
    if (!open || !open->getMenu()) {
        error = "no menu is open";
        return false;
    }
    UMenu* menu = open->getMenu();
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->isHidden())
            continue;
        std::string text = std::string("item ") + item->getTitle();
        if (UMenu* sub = item->getSubMenu()) {
            text += " [";
            const char* comma = "";
            for (int32_t j = 0; j < sub->countItems(); ++j)
                if (!sub->getItem(j)->isHidden()) {
                    text += std::string(comma) + sub->getItem(j)->getTitle();
                    comma = ", ";
                }
            text += "]";
        }
        context.log.line(text);
    }
    return true;
}

// The controllers go with their windows; the commands and the skin go here.
void driverEditEnd()
{
    DriverEditState& state = driverEditState();
    state.controllers.clear();
    if (gDesktop) {
        const std::vector<UWindow*> open = gDesktop->getAllWindows();
        for (UWindow* w : state.barWindows)
            if (std::find(open.begin(), open.end(), w) != open.end())
                w->setMenuBar(nullptr);
    }
    state.barWindows.clear();
    for (GCommand* c : state.commands)
        c->release();
    state.commands.clear();
    if (state.skinMade)
        UIWizard::destroyInstance();
    state.skinMade = false;
}

const UDriverScriptCommandRegistration driverEditWindowRegistration("editwindow", 2, 64, driverEditWindowCommand,
                                                                    driverEditEnd);
const UDriverScriptCommandRegistration driverEditMenuRegistration("editmenu", 3, 64, driverEditMenuCommand);
const UDriverScriptCommandRegistration driverEditToolRegistration("edittool", 1, 1, driverEditToolCommand);
const UDriverScriptCommandRegistration driverEditPopupRegistration("toolpopup", 0, 0, driverEditPopupCommand);
const UDriverScriptCommandRegistration driverEditMenuItemsRegistration("menuitems", 0, 0, driverEditMenuItemsCommand);

} // namespace
