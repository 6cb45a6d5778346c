#include "framework/editor/geditcontroller.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gapplication.h"
#include "framework/editor/geditcollaborators.h"
#include "framework/editor/gtoolpopup.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <cstring>

namespace {

constexpr const char* kToolbarName = "__Toolbar__";

bool editControllerIs(GAction* action, const char* category, const char* name)
{
    return commandNamesEqual(action->getCategory(), category) && commandNamesEqual(action->getName(), name);
}

} // namespace

GEditController::GEditController()
    : toolValue(new UIntValue(0, 0))
    , windowController(new UWindowController)
{
    units.ownership = CmContainer::kTakesOver;
    toolValue->setTarget(this, kToolValueTag);
    windowController->setOwner(this);
}

GEditController::~GEditController()
{
    // The Edit menu must not keep following a processor that goes with us.
    if (GApplication* app = getGApplication(); app && processor && app->getActionProcessor() == processor)
        app->setActionProcessor(nullptr);
    if (processor)
        processor->release();
    processor = nullptr;
    toolValue->setTarget(nullptr, 0);
    toolValue->release();
    for (int32_t i = 0; i < units.getCount(); ++i)
        static_cast<GEditUnitController*>(units.at(i))->setEditController(nullptr);
    activeUnit = nullptr;
    units.removeAll();
    windowController->setOwner(nullptr);
    windowController->release();
}

GEditUnitController* GEditController::getUnit(int32_t position) const
{
    return static_cast<GEditUnitController*>(units.at(position));
}

bool GEditController::addUnit(GEditUnitController* unit)
{
    if (!unit || units.containsPointer(unit))
        return false;
    units.append(unit);
    unit->setEditController(this);
    if (units.getCount() == 1)
        setActiveUnit(unit);
    resetTools();
    return true;
}

bool GEditController::removeUnit(GEditUnitController* unit)
{
    if (!unit)
        return false;
    unit->setEditController(nullptr);
    unit->incRef();
    bool wasActive = unit == activeUnit;
    bool removed = units.remove(unit);
    if (removed && wasActive) {
        activeUnit = nullptr;
        setActiveUnit(getUnit(0));
    }
    unit->decRef();
    return removed;
}

bool GEditController::setActiveUnit(GEditUnitController* unit)
{
    if (unit == activeUnit)
        return false;
    if (activeUnit)
        activeUnit->setActive(false);
    if (unit) {
        activeUnit = unit;
        unit->setActive(true);
    }
    return true;
}

GActionProcessor* GEditController::getActionProcessor()
{
    if (flags & kNoActionProcessor)
        return nullptr;
    if (processor)
        return processor;
    return cmCast<GActionProcessor>(gActionProcessor);
}

GActionProcessor* GEditController::setActionProcessor(GActionProcessor* newProcessor)
{
    if (processor)
        processor->release();
    processor = newProcessor;
    return processor;
}

void GEditController::setTool(GTool* tool)
{
    for (int32_t i = 0; i < units.getCount(); ++i)
        getUnit(i)->setTool(tool);
    updateCursor();
}

bool GEditController::getWindowName(FString& text)
{
    return activeUnit && activeUnit->getWindowName(text);
}

bool GEditController::getDefaultsName(FString& name, int32_t& version)
{
    return activeUnit && activeUnit->getDefaultsName(name, version);
}

bool GEditController::getHelpLocator(FString& text)
{
    return activeUnit && activeUnit->getHelpLocator(text);
}

FDefaults* GEditController::getDefaults()
{
    FString name;
    int32_t version = 0;
    if (getDefaultsName(name, version))
        return gDefaultPool ? gDefaultPool->getDefaults(name.text(), version, true) : nullptr;
    return activeUnit ? activeUnit->getDefaults() : nullptr;
}

void GEditController::updateWindowName()
{
    FString name;
    if (!getWindowName(name))
        return;
    UWindow* window = findWindow();
    if (!window)
        return;
    IController* controller = window->getController();
    CmObject* object = controller ? controller->getObject() : nullptr;
    if (object && object != this)
        return;
    if (std::strcmp(window->getName() ? window->getName() : "", name.text()) != 0)
        window->setName(name.text());
}

UWindow* GEditController::findWindow()
{
    for (int32_t i = 0; i < units.getCount(); ++i)
        if (UWindow* window = getUnit(i)->getWindow())
            return window;
    return gDesktop ? gDesktop->findWindowByController(this) : nullptr;
}

bool GEditController::activateWindow(bool active)
{
    GApplication* app = getGApplication();
    if (GActionProcessor* own = getActionProcessor(); app && own)
        app->setActionProcessor(active ? own : nullptr);
    for (int32_t i = 0; i < units.getCount(); ++i)
        getUnit(i)->activateWindow(active);
    return true;
}

UView* GEditController::createToolbar()
{
    return units.getCount() == 1 && activeUnit ? activeUnit->createToolbar() : nullptr;
}

UView* GEditController::createMainView(const FTypes::Rect& rect)
{
    if (units.getCount() != 1 || !activeUnit)
        return nullptr;
    UView* view = activeUnit->createMainView(rect);
    if (view) {
        view->setAttachment(int16_t(UView::kAttachMask));
        activeUnit->setMainView(view);
    }
    return view;
}

void GEditController::getSizeLimits(FTypes::Rect& rect)
{
    int32_t height = 0;
    int32_t width = 0;
    if (activeUnit && activeUnit->getMinimumSize(height, width)) {
        rect.top = height;
        rect.left = width;
    } else {
        rect.top = rect.bottom - 150;
        rect.left = 300;
    }
    FTypes::Rect screen(0, 0, 1024, 768);
    if (gDesktop)
        screen = gDesktop->getMainScreenArea();
    rect.right = int32_t(double(screen.getWidth()) * 1.5);
    rect.bottom = int32_t(double(screen.getHeight()) * 1.5);
}

UView* GEditController::findToolbar(UView* contentView)
{
    const auto* subviews = contentView ? contentView->getSubviews() : nullptr;
    if (!subviews)
        return nullptr;
    for (UView* view : *subviews)
        if (view->getName() && std::strcmp(view->getName(), kToolbarName) == 0)
            return view;
    return nullptr;
}

bool GEditController::installToolbar(UView* toolbar, UView* contentView)
{
    if (UView* old = findToolbar(contentView)) {
        // Taken out of the tree without its reference, which goes here.
        contentView->removeViewClosingGap(old, 0, 3);
        old->decRef();
    }
    if (toolbar && contentView) {
        int32_t h = toolbar->getFrame().getHeight();
        if (h == 0)
            h = 30;
        toolbar->setFrame(FTypes::Rect(0, 0, contentView->getFrame().getWidth() - 1, h), true);
        toolbar->setAttachment(int16_t(UView::kAttachLeft | UView::kAttachRight));
        toolbar->setName(kToolbarName);
        contentView->addViewPushing(toolbar, 0, 3);
    }
    return true;
}

UBaseView* GEditController::createContentView(const FTypes::Rect& rect)
{
    FString name;
    getWindowName(name);
    auto* content = new UBaseView(rect, 0x31FF, name.text());
    content->setController(this);
    FTypes::Rect client(0, 0, rect.getWidth(), rect.getHeight());
    if (UView* toolbar = createToolbar()) {
        installToolbar(toolbar, content);
        client.top = toolbar->getFrame().bottom;
    }
    if (UView* main = createMainView(client)) {
        main->setAttachment(int16_t(UView::kAttachMask));
        content->addView(main);
    }
    return content;
}

UDocWindow* GEditController::createWindow(const FTypes::Rect& requested, uint32_t style)
{
    if (UScheme* scheme = UScheme::getApplicationScheme())
        UScheme::setCurrent(scheme);
    FTypes::Rect content(requested.left + 2, requested.top + 25, requested.right - 4, requested.bottom - 4);
    content.offset(-content.left, -content.top);
    UBaseView* contentView = createContentView(content);
    FTypes::Rect windowRect = contentView->getFrame();
    windowRect.offset(requested.left + 2 - windowRect.left, requested.top + 25 - windowRect.top);
    auto* window = new UDocWindow(windowRect, style | contentView->getWindowStyle(), nullptr);
    window->setController(this);
    FString name;
    if (getWindowName(name))
        window->setName(name.text());
    else
        window->setName(contentView->getName());
    FString help;
    if (getHelpLocator(help))
        window->setHelpTopic(help.text());
    contentView->setAttachment(int16_t(UView::kAttachMask));
    window->addView(contentView);
    FTypes::Rect limits = windowRect;
    getSizeLimits(limits);
    window->setSizeLimits(limits);
    FString defaults;
    int32_t version = 0;
    if (getDefaultsName(defaults, version))
        window->setDefaultsName(defaults.text(), version);
    return window;
}

int32_t GEditController::notify(FMessage* message)
{
    if (message->isName("MsgWindowSized")) {
        auto* window = cmCast<UWindow>(message->getObject("Window"));
        auto* oldSize = cmCast<URect>(message->getObject("OldSize"));
        if (window && oldSize)
            windowResized(*oldSize, FTypes::Rect(0, 0, window->getFrame().getWidth(), window->getFrame().getHeight()));
        windowController->notify(message);
        return 1;
    }
    return receiveMessage(message);
}

CmObject* GEditController::findValue(const char* name)
{
    if (CmObject* value = windowController->findValue(name))
        return value;
    for (int32_t i = 0; i < units.getCount(); ++i)
        if (CmObject* value = getUnit(i)->findValue(name))
            return value;
    return nullptr;
}

bool GEditController::checkCondition(const char* condition)
{
    for (int32_t i = 0; i < units.getCount(); ++i)
        if (getUnit(i)->checkCondition(condition))
            return true;
    return false;
}

UView* GEditController::createControl(FViewNode* node, CmObject* description)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    const char* name = builder && node ? builder->getNodeName(node) : nullptr;
    if (name && std::strcmp(name, "toolGroup") == 0)
        return createToolGroup(node->getRect());
    for (int32_t i = 0; i < units.getCount(); ++i)
        if (UView* view = getUnit(i)->createControl(node, description))
            return view;
    return nullptr;
}

UView* GEditController::viewCreated(UView* view, FViewNode* node)
{
    for (int32_t i = 0; i < units.getCount(); ++i) {
        UView* replaced = getUnit(i)->viewCreated(view, node);
        if (replaced != view)
            return replaced;
    }
    return view;
}

bool GEditController::storeAttributes(FAttributes& list) const
{
    for (int32_t i = 0; i < units.getCount(); ++i)
        list.appendStoredObject("Controller", units.at(i), false);
    return true;
}

bool GEditController::loadAttributes(FAttributes& list)
{
    for (int32_t i = 0; i < units.getCount(); ++i)
        list.loadNextSubAttributes("Controller", units.at(i));
    list.resetList("Controller");
    return true;
}

int32_t GEditController::passOn(FMessage* message)
{
    int32_t result = 0;
    if (activeUnit) {
        result = activeUnit->receiveMessage(message);
        if (result == 1 || result == -1)
            return result;
    }
    for (int32_t i = 0; i < units.getCount(); ++i) {
        GEditUnitController* unit = getUnit(i);
        if (unit == activeUnit)
            continue;
        if (result == 2) {
            unit->receiveMessage(message);
            continue;
        }
        result = unit->receiveMessage(message);
        if (result == 1 || result == -1)
            return result;
    }
    if (result != 2)
        return result;
    auto* action = cmCast<GAction>(message->getObject("Action"));
    GActionProcessor* own = getActionProcessor();
    if (action && own) {
        action->incRef();
        own->perform(action);
        action->decRef();
    }
    return 1;
}

int32_t GEditController::receiveMessage(FMessage* message)
{
    if (windowController->notify(message) != 0)
        return 1;
    if (message->isName("MsgWindowSizeStart") || message->isName("MsgWindowSizeEnd"))
        return 1;
    if (message->isName("ContextMenu"))
        return answerContextMenu(message);
    if (message->isName("Select Tool")) {
        selectTool(int32_t(message->getInt("Index") & 0xFFFFFFFF));
        return 1;
    }
    if (message->isName("RightMouseClick"))
        return rightMouseClick(message);
    bool check = message->isName("CanInterpret");
    if (check || message->isName("Interpret")) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return passOn(message);
        if (commandNamesEqual(action->getCategory(), "Tool")) {
            if (commandNamesEqual(action->getName(), "Popup Tools")) {
                if (!check)
                    GToolPopup::open(this, false);
                return 1;
            }
            if (interpretToolCommand(action, check))
                return 1;
            return passOn(message);
        }
        GActionProcessor* own = getActionProcessor();
        bool undo = editControllerIs(action, "Edit", "Undo");
        if (undo || editControllerIs(action, "Edit", "Redo")) {
            if (!own || own->isSuspended() || check)
                return -1;
            if (undo)
                own->undo();
            else
                own->redo();
            return 1;
        }
        if (editControllerIs(action, "Edit", "History")) {
            if (!own)
                return 0;
            if (own->isSuspended())
                return -1;
            if (check)
                return own->peekUndo() || own->peekRedo() ? 1 : 0;
            GActionStackDialog::showEditHistory(own);
            return 1;
        }
        return passOn(message);
    }
    if (message->isName("Begin Manipulation") || message->isName("End Manipulation")) {
        setTracking(message->isName("Begin Manipulation"));
        for (int32_t i = 0; i < units.getCount(); ++i)
            getUnit(i)->receiveMessage(message);
        return 1;
    }
    if (message->isName("MsgWindowOnActivate")) {
        activateWindow(message->getInt("State") != 0);
        return 1;
    }
    if (message->isName("MsgCloseRequest")) {
        for (int32_t i = 0; i < units.getCount(); ++i)
            if (!getUnit(i)->canClose())
                return -1;
        return 1;
    }
    if (message->isName("Before Open")) {
        for (int32_t i = 0; i < units.getCount(); ++i)
            getUnit(i)->receiveMessage(message);
        return 1;
    }
    return passOn(message);
}

bool GEditController::parseNavigationCommand(const char* name, int32_t& virtualKey, bool& extend)
{
    static const struct
    {
        const char* name;
        int32_t key;
        bool extend;
    } table[] = { { "Left", 11, false },    { "Right", 13, false },    { "Up", 12, false },
                  { "Down", 14, false },    { "Top", 10, false },      { "Bottom", 9, false },
                  { "Add Left", 11, true }, { "Add Right", 13, true }, { "Add Up", 12, true },
                  { "Add Down", 14, true } };
    extend = false;
    for (const auto& entry : table)
        if (commandNamesEqual(name, entry.name)) {
            virtualKey = entry.key;
            extend = entry.extend;
            return true;
        }
    return false;
}
