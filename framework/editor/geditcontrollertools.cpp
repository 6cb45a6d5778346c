/*
 * Merges the tools of an editor's units into one list with one tool per class, and uses positions
 * in that list as the value of toolValue. A change of toolValue arrives in update, which sets the
 * matching tool; a change of a tool's option arrives there too and is copied to the viewers of the
 * other units. Tool buttons, commands, stored state and the tool pop-up build on the same
 * positions, so the methods here collect with hidden tools included. The second half answers right
 * clicks: it either opens the tool pop-up or fills a context menu with commands the editor can
 * carry out at that moment.
 */
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gapplication.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/geditframe.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/gselecttool.h"
#include "framework/editor/gtool.h"
#include "framework/editor/gtoolbutton.h"
#include "framework/editor/gtoolpopup.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Swaps the role of the modifier keys in rightMouseClick: when true, a plain right click may open
// the tool pop-up, when false, a right click with a modifier held does. The preference registered
// below writes to it through its address.
bool gPopupToolboxOnRightClick = false;

namespace {

// Set while a right click decides between a context menu and the tool pop-up.
bool gToolPopupConsidering = false;

} // namespace

// Appends the first tool found of each class, in unit order, so units with tools A, B and B, C
// give A, B, C at positions 0, 1, 2. The caller's list must stay in scope only as long as it is
// read: the tools belong elsewhere. Returns false when the list is empty.
bool GEditController::collectTools(CmContainer& list, bool includeHidden)
{
    // The list just borrows the tools, so destroying a caller's local list leaves them alive.
    // getCurrentTool depends on this when it returns a tool out of such a list.
    list.ownership = CmContainer::kNotOwned;
    for (int32_t u = 0; u < units.getCount(); ++u) {
        const CmLinkedList& tools = getUnit(u)->getTools();
        for (int32_t i = 0; i < tools.getCount(); ++i) {
            auto* tool = static_cast<GTool*>(tools.at(i));
            if (!includeHidden && (tool->toolFlags & GTool::kHidden))
                continue;
            // Compares by class, not by pointer, because each unit can hold its own instance of
            // the same tool.
            bool known = false;
            CmIterator* it = list.newIterator();
            while (!it->isDone() && !known)
                known = it->next()->isTypeOf(tool->getClassName());
            delete it;
            if (!known)
                list.add(tool);
        }
    }
    return list.getCount() > 0;
}

// Counts within one unit, hidden tools included. Two units with one tool each therefore give no
// choice, even if their tools differ.
bool GEditController::hasToolChoice() const
{
    for (int32_t u = 0; u < units.getCount(); ++u)
        if (getUnit(u)->getTools().getCount() >= 2)
            return true;
    return false;
}

// Sets the range before the value: three merged tools give a maximum of 2. loadToolState checks
// stored positions against this maximum, so it has to match the current units.
void GEditController::resetTools()
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return;
    toolValue->setMax(tools.getCount() - 1);
    toolValue->setValueNotify(0);
}

// Does nothing when the position is already selected, so no notification goes out. The position
// counts hidden tools as well.
void GEditController::selectTool(int32_t position)
{
    if (position != toolValue->getValue())
        toolValue->setValueNotify(position);
}

// Leaves the selection as it is when no unit has a tool of this class. Unlike selectTool it does
// not compare with the current value first.
void GEditController::selectToolByClass(const char* className)
{
    CmLinkedList tools;
    collectTools(tools, true);
    for (int32_t i = 0; i < tools.getCount(); ++i)
        if (tools.at(i)->isTypeOf(className)) {
            toolValue->setValueNotify(i);
            return;
        }
}

// Returns the merged list's representative of the selected class, which comes from the first unit
// that has it. Other units may use another instance; update carries option changes over to those.
GTool* GEditController::getCurrentTool()
{
    CmLinkedList tools;
    collectTools(tools, true);
    return static_cast<GTool*>(tools.at(toolValue->getValue()));
}

int32_t GEditController::getToolOption()
{
    GTool* tool = getCurrentTool();
    return tool ? tool->getOptionIndex() : 0;
}

// Changes the option on the representative tool and then calls update directly, which brings the
// other viewers' tools of that class into line.
void GEditController::setToolOption(int32_t position)
{
    GTool* tool = getCurrentTool();
    if (!tool || tool->getOptionIndex() == position)
        return;
    tool->selectOption(position);
    update(tool, kChanged);
}

// Handles two kinds of sender. From toolValue, a change makes the tool at the new position
// current; from a tool, its option tag is copied to viewers' tools of the same class. Other
// senders are ignored.
void GEditController::update(CmObject* sender, int32_t message)
{
    if (sender == toolValue) {
        if (message != kChanged)
            return;
        if (GTool* tool = getCurrentTool())
            setTool(tool);
        return;
    }
    auto* changedTool = cmCast<GTool>(sender);
    if (!changedTool)
        return;
    for (int32_t u = 0; u < units.getCount(); ++u) {
        const CmLinkedList& viewers = getUnit(u)->getViewers();
        for (int32_t i = 0; i < viewers.getCount(); ++i) {
            // Skips the sender itself and tools whose tag already matches, so setOptionTag is
            // called just where something differs. Tags are compared here, not option indexes.
            GTool* tool = static_cast<GViewer*>(viewers.at(i))->getTool();
            if (tool && tool != changedTool && tool->isTypeOf(changedTool->getClassName())
                && tool->getOptionTag() != changedTool->getOptionTag())
                tool->setOptionTag(changedTool->getOptionTag());
        }
    }
    updateCursor();
}

// Refreshes the cursor after an option change without waiting for the mouse to move. Units whose
// main view is not a GEditFrame are passed over, and nothing happens when the mouse is over no
// viewer.
void GEditController::updateCursor()
{
    GViewer* viewer = nullptr;
    for (int32_t u = 0; u < units.getCount() && !viewer; ++u)
        if (auto* frame = cmCast<GEditFrame>(getUnit(u)->getMainView()))
            viewer = frame->findViewerUnderMouse();
    if (!viewer)
        return;
    FTypes::Point p;
    viewer->getMousePosition(p);
    if (GTool* tool = viewer->getTool()) {
        UCursor* cursor = tool->getCursor(UPoint(p.x, p.y));
        // The cursor from getCursor goes to the controller; without a controller its reference has
        // to be dropped here, or it would leak.
        if (gController && cursor)
            gController->setCursor(cursor, viewer);
        else if (cursor)
            cursor->decRef();
        if (tool->isKindOf("GSelectTool"))
            tool->setCursorKind(0);
    }
    // Replays a move at the current position, so the viewer reacts to the changed tool while the
    // mouse stands still.
    viewer->onMouseMove(p);
}

// Builds a radio group driven by toolValue, or returns null when there are no tools. The caller
// receives the new group.
URadioGroup* GEditController::createToolGroup(const FTypes::Rect& rect)
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return nullptr;
    auto* group = new URadioGroup(rect, nullptr, toolValue, 0);
    int32_t visible = 0;
    for (int32_t i = 0; i < tools.getCount(); ++i) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        UBitmap* bitmap = GTool::getSkinBitmap(tool->countOptions() > 0 ? "bmOptionToolButton" : "bmToolButton");
        FTypes::Rect frame = GToolButton::getFrameForBitmap(bitmap);
        // Offsets by the number of visible buttons so far, so hidden tools leave no gap. With 20
        // pixel wide buttons and tools A, hidden B, C, the left edges are 0, 20 and 20.
        frame.offset(visible * frame.getWidth(), 0);
        // The list owns no references, so the tool gets one more before it is handed to the
        // button.
        tool->incRef();
        auto* button = new GToolButton(frame, bitmap, tool, 0, nullptr);
        // A hidden tool still gets a button, shrunk to an empty rectangle. Leaving it out would
        // shift later buttons against the positions held by toolValue.
        if (tool->toolFlags & GTool::kHidden) {
            button->setFrame(FTypes::Rect(frame.left, frame.top, frame.left, frame.top), true);
            button->resetBounds();
            group->addView(button);
        } else {
            group->addView(button);
            ++visible;
        }
    }
    group->sizeToFit(0, 0);
    return group;
}

// Resolves an action name to a position in the merged list and selects it. Returns false for names
// it doesn't know; with checkOnly it reports that the name is known and changes nothing.
bool GEditController::interpretToolCommand(GAction* action, bool checkOnly)
{
    CmLinkedList tools;
    if (!action || !collectTools(tools, true))
        return false;
    // Starts from the tool a unit really uses, taken from the first unit that has one, and not
    // from toolValue. Its class then gives the position in the merged list.
    GTool* reference = nullptr;
    for (int32_t u = 0; u < units.getCount() && !reference; ++u)
        reference = getUnit(u)->getTool();
    if (!reference)
        return false;
    int32_t position = -1;
    for (int32_t i = 0; i < tools.getCount() && position < 0; ++i)
        if (tools.at(i)->isTypeOf(reference->getClassName()))
            position = i;
    if (position < 0)
        return false;
    const char* name = action->getName();
    const int32_t count = tools.getCount();
    int32_t target = -1;
    // Both directions wrap around: with four tools, next from position 3 gives 0 and previous from
    // 0 gives 3.
    if (commandNamesEqual(name, "Next Tool"))
        target = position + 1 < count ? position + 1 : 0;
    else if (commandNamesEqual(name, "Previous Tool"))
        target = position > 0 ? position - 1 : count - 1;
    else {
        // Numbered names count from one, so "Tool 3" means position 2. These names are tried
        // before the tools' own names.
        for (int32_t n = 1; n <= 10 && target < 0; ++n) {
            char text[16];
            std::snprintf(text, sizeof(text), "Tool %d", int(n));
            if (commandNamesEqual(name, text))
                target = n - 1;
        }
        for (int32_t i = 0; i < count && target < 0; ++i) {
            const char* toolName = static_cast<GTool*>(tools.at(i))->getName();
            if (toolName && commandNamesEqual(name, toolName))
                target = i;
        }
    }
    if (target < 0)
        return false;
    if (checkOnly)
        return true;
    // Choosing the tool that is already in use steps to its next option instead, going back to 0
    // after the last: with three options, 2 is followed by 0. With a single tool, "Next Tool" ends
    // up here as well.
    if (target == position) {
        auto* tool = static_cast<GTool*>(tools.at(position));
        const int32_t o = tool->getOptionIndex();
        tool->selectOption(o + 1 == tool->countOptions() ? 0 : o + 1);
        update(tool, kChanged);
    } else
        toolValue->setValueNotify(target);
    return true;
}

// Adds entries when the merged list has at least two tools; that count includes hidden ones,
// though they get no entry. The entries carry the tool's name as command name, which
// interpretToolCommand matches, while the title is for display.
void GEditController::addToolCommands(UContextMenu* menu)
{
    CmLinkedList tools;
    if (!menu || !collectTools(tools, true) || tools.getCount() <= 1)
        return;
    for (int32_t i = 0; i < tools.getCount(); ++i) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        if (tool->toolFlags & GTool::kHidden)
            continue;
        const char* title = tool->getTitle();
        menu->addCommandItem("Tool", tool->getName(), title ? title : tool->getName(), -1, -1, tool->getIcon());
    }
}

// Writes one option index per named tool, under the tool's name, plus the selected position. That
// position counts hidden tools, so it is read back against a list collected the same way.
bool GEditController::storeToolState(FAttributes& list)
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return false;
    for (int32_t i = 0; i < tools.getCount(); ++i) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        if (const char* name = tool->getName())
            list.setIntAttribute(name, tool->getOptionIndex());
    }
    list.setIntAttribute("SelectedToolIndex", toolValue->getValue());
    return true;
}

// Selects the tool first and then restores the options. Without a stored position it returns false
// and leaves the options untouched as well.
bool GEditController::loadToolState(FAttributes& list)
{
    CmLinkedList tools;
    int64_t index = 0;
    if (!collectTools(tools, true) || !list.readInt64("SelectedToolIndex", index))
        return false;
    // A position outside the range, or one that now belongs to a hidden tool, falls back to 0:
    // with a maximum of 2, a stored 5 becomes 0. The range tests come first so that tools.at is
    // reached with a valid position.
    if (index > toolValue->getMax() || index < 0
        || (static_cast<GTool*>(tools.at(int32_t(index)))->toolFlags & GTool::kHidden))
        index = 0;
    toolValue->setValueNotify(int32_t(index));
    for (int32_t i = 0; i < tools.getCount(); ++i) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        const char* name = tool->getName();
        int64_t option = 0;
        // Tools without a stored entry keep their option, and an unchanged option causes no update
        // of the viewers.
        if (!name || !list.readInt64(name, option) || option == tool->getOptionIndex())
            continue;
        tool->selectOption(int32_t(option));
        update(tool, kChanged);
    }
    return true;
}

void GEditController::registerPopupToolboxPreference()
{
    if (!gPreferenceManager)
        return;
    auto* preference = new GPrefBoolValue(translateLiteral("Popup Toolbox on right Click"), &gPopupToolboxOnRightClick);
    preference->setDefaultsKey("GEditor", "Popup Toolbox");
    FString editing(translateLiteral("Editing"));
    FString tools(translateLiteral("Tools"));
    // The path ends with a null pointer and borrows the text of the two strings, which therefore
    // have to live until addPreference returns.
    const char* path[] = { editing.text(), tools.text(), nullptr };
    gPreferenceManager->addPreference(preference, path, nullptr);
}

// Decides between a context menu and the tool pop-up. Clicks without a tool choice, or with
// modifiers that don't fit the preference, go on through passOn; otherwise the click is used up
// and 1 is returned.
int32_t GEditController::rightMouseClick(FMessage* message)
{
    if (!hasToolChoice())
        return passOn(message);
    const int32_t m = UInputState::getKeyModifiers();
    // With the preference off, a click with Shift held is considered and a plain one is not; with
    // it on, it is the other way round.
    const bool consider = gPopupToolboxOnRightClick ? m == 0 : m != 0;
    if (!consider)
        return passOn(message);
    // While this is set, answerContextMenu returns -1 at once, so the editor adds no commands to
    // the menu tried below. If that menu is not shown, the tool pop-up opens. The flag has to be
    // cleared again, or later context menus would stay without editor commands.
    gToolPopupConsidering = true;
    auto* window = cmCast<UWindow>(message->getObject("Window"));
    auto* mouseView = cmCast<UView>(message->getObject("MouseView"));
    bool shown = false;
    {
        auto* menu = new UContextMenu("Popup Menu", window);
        shown = mouseView && menu->popup(mouseView, true);
        menu->release();
    }
    if (!shown)
        GToolPopup::open(this, true);
    gToolPopupConsidering = false;
    return 1;
}

namespace {

// A reusable question whether a command can be carried out: callers rewrite the category and name
// of the action, then send the same message again. Copying is disabled because two copies would
// release the same action.
struct EditContextProbe
{
    EditContextProbe()
        : action(new GAction)
        , message("CanInterpret")
    {
        message.setObject("Action", action, 0);
    }
    ~EditContextProbe() { action->release(); }
    EditContextProbe(const EditContextProbe&) = delete;
    EditContextProbe& operator=(const EditContextProbe&) = delete;

    GAction* action;
    FMessage message;
};

// Counts the menus above this one: 0 for a menu placed directly in the menu bar, 1 for a submenu
// of it.
int32_t editContextDepth(UMenu* menu)
{
    int32_t depth = 0;
    for (UMenu* m = menu ? menu->getMenu() : nullptr; m; m = m->getMenu())
        ++depth;
    return depth;
}

} // namespace

// Copies the commands of a menu that can be carried out now into the context menu, then calls
// itself for the submenus. A null target means entries go straight into the context menu. The
// separator flag is shared by reference, so one separator at most is added over all calls.
void GEditController::addMenuCommands(UContextMenu* contextMenu, UMenu* menu, bool& separator, UMenu* target)
{
    if (!contextMenu || !menu)
        return;
    EditContextProbe probe;
    std::vector<UMenu*> subMenus;
    std::vector<UMenuItem*> qualified;
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            subMenus.push_back(sub);
            continue;
        }
        CmObject* object = item->getTarget();
        // Only enabled items that stand for a command are candidates, and the "File" category is
        // left out here as in answerContextMenu.
        if (!object || !item->isEnabled() || !object->isKindOf("GCommand"))
            continue;
        auto* command = static_cast<GCommand*>(object);
        if (commandNamesEqual(command->getCategory(), "File"))
            continue;
        // Clears what the previous candidate left in the shared action before the next one is
        // asked about.
        probe.action->clearAttributes();
        probe.action->setCategory(command->getCategory());
        probe.action->setName(command->getName());
        // The editor is asked first; the window's command handling is asked just when the editor
        // declines.
        bool ok = receiveMessage(&probe.message) > 0;
        if (!ok && gCommandManager)
            if (UWindow* window = findWindow())
                ok = interpretForEditor(window, &probe.message);
        if (ok)
            qualified.push_back(item);
    }
    if (!qualified.empty() && separator) {
        contextMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr, nullptr, 0);
        separator = false;
    }
    const int32_t depth = editContextDepth(menu);
    const char* menuTitle = menu->getTitle() ? menu->getTitle() : "";
    UMenu* made = nullptr;
    // A single command becomes one flat entry that names its menu, such as "Edit - Copy", instead
    // of a submenu with one line.
    if (qualified.size() == 1) {
        UMenuItem* item = qualified[0];
        FString title(menuTitle);
        title.append(" - ");
        title.append(item->getTitle());
        UMenuItem* entry = target ? target->addItem(title.text(), item->getTag(), item->getTarget(), nullptr, 0)
                                  : contextMenu->addItem(title.text(), item->getTag(), item->getTarget(), nullptr, 0);
        if (entry)
            entry->setChecked(item->isChecked());
    } else if (qualified.size() > 1 || depth > 0) {
        // Several commands are grouped under the menu's title. A nested menu gets its group even
        // without commands of its own, because its submenus are placed inside it.
        made = new UMenu(menuTitle, 1024, nullptr);
        if (target)
            target->appendMenuItem(made);
        else
            contextMenu->appendItem(made);
        for (UMenuItem* item : qualified)
            if (UMenuItem* entry = made->addItem(item->getTitle(), item->getTag(), item->getTarget(), nullptr, 0))
                entry->setChecked(item->isChecked());
    }
    // Submenus of a top-level menu are placed beside its group, not in it; from depth 1 on they go
    // into the group just made, or into the inherited target if there is none.
    UMenu* subTarget = depth > 0 && made ? made : target;
    for (UMenu* sub : subMenus)
        addMenuCommands(contextMenu, sub, separator, subTarget);
}

// Fills the context menu from the menu bar or, where no UMenuBar is found, from the registered
// command categories. The active unit then gets the message and can still turn the result into -1.
int32_t GEditController::answerContextMenu(FMessage* message)
{
    if (gToolPopupConsidering)
        return -1;
    auto* contextMenu = cmCast<UContextMenu>(message->getObject("ContextMenu"));
    if (!(flags & kNoContextCommands) && contextMenu) {
        // A separator is wanted only if the menu already has entries to be set apart from.
        bool separator = contextMenu->countItems() > 0;
        UMenuBarBase* bar = nullptr;
        // In mode 1 the menu bar belongs to the window; otherwise it is taken from the controller.
        if (UWindowServices::get().getApplicationMode() == 1) {
            if (auto* window = cmCast<UWindow>(message->getObject("Window")))
                bar = window->getMenuBar();
        } else if (gController)
            bar = gController->getMenuBar();
        if (auto* menuBar = dynamic_cast<UMenuBar*>(bar)) {
            for (int32_t i = 0; i < menuBar->countMenus(); ++i)
                addMenuCommands(contextMenu, menuBar->getMenu(i), separator, nullptr);
        } else if (gCommandManager) {
            // Without a menu there are no items to copy, so each category outside "File" is tested
            // command by command, and here just the editor itself is asked.
            EditContextProbe probe;
            for (int32_t c = 0; c < gCommandManager->countCategories(); ++c) {
                GCommandCategory* category = gCommandManager->getCategoryAt(c);
                if (commandNamesEqual(category->getName(), "File"))
                    continue;
                probe.action->setCategory(category->getName());
                std::vector<GCommand*> found;
                for (int32_t i = 0; i < category->getCount(); ++i) {
                    GCommand* command = category->at(i);
                    probe.action->setName(command->getName());
                    if (receiveMessage(&probe.message) > 0)
                        found.push_back(command);
                }
                if (found.empty())
                    continue;
                if (separator)
                    contextMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr, nullptr, 0);
                separator = false;
                // Two or more commands share a submenu, which needs the application to insert its
                // items; one command becomes a flat "category - title" entry.
                if (found.size() > 1) {
                    GApplication* app = getGApplication();
                    if (!app)
                        continue;
                    auto* sub = new UMenu(translateLiteral(category->getName()), 0, nullptr);
                    for (GCommand* command : found)
                        app->insertCommandItem(sub, category->getName(), command->getName(), nullptr, -1);
                    contextMenu->appendItem(sub);
                } else {
                    FString title(category->getName());
                    title.append(" - ");
                    title.append(found[0]->getTitle());
                    contextMenu->addCommandItem(category->getName(), found[0]->getName(), title.text(), -1, -1,
                                                nullptr);
                }
            }
        }
    }
    if (activeUnit && activeUnit->receiveMessage(message) == -1)
        return -1;
    return 1;
}
