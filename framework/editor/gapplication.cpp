/*
 * Turns the File and Edit actions into work on documents and undo history. Actions reach
 * receiveMessage() as CanInterpret or Interpret messages; interpret() answers both through one
 * path and hands the work to the save, open and revert helpers, which all end in openDocument() or
 * saveDocument(). Undo and Redo act on currentProcessor, and a change of it posts UpdateEditMenus,
 * which comes back through receiveMessage() to refresh the menu titles. Settings go the other way:
 * registerDefaults() supplies default values, onStartup() reads them into the fields before any
 * start-up document opens, and storeDefaults() writes them back.
 */
#include "framework/editor/gapplication.h"

#include "framework/base/cmtarray.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gdocument.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/grecentdocuments.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/files/fsimplearchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>

namespace {

// Set through setKeyCommandEditorOpener(). While it is null, the Key Commands command opens the
// built-in editor on gCommandManager.
GApplication::EditorOpener gapplicationKeyEditorOpener = nullptr;

// Both registrations happen during static initialization, before a GApplication object need exist,
// which is why the two functions are static and look up the global objects themselves.
const FInitializer gApplicationInitializer(&GApplication::registerDefaults, "GApplication");
// The comma expression makes the registration call the initializer of a constant; its value, true,
// has no further use.
[[maybe_unused]] const bool gApplicationSaveHook = (addDefaultsSaveHook(&GApplication::storeDefaults), true);

// Reading, defaults and storing all use this group name, so the three must change together or
// saved settings are no longer found.
constexpr const char* kGroup = "GApplication";

// False without a controller. The answer selects the start-up default, shifts the start-up index
// and decides whether the Undo and Redo titles are kept per window.
bool gapplicationIsStandalone()
{
    return gController && gController->getMode() == 1;
}

bool gapplicationIs(GAction* action, const char* category, const char* name)
{
    return commandNamesEqual(action->getCategory(), category) && commandNamesEqual(action->getName(), name);
}

// Command keys of the File, Edit and Navigate commands.
constexpr uint8_t kCmd = UKeyCode::kCommand;
constexpr uint8_t kShift = UKeyCode::kShift;
constexpr uint8_t kOpt = UKeyCode::kOption;
// An entry is bound by a character or by the number after it, plus modifiers. Entries with
// neither, such as Revert and History, carry no key. A command may appear twice to get two keys,
// as Delete does. The names must match those tested in interpret() and bound in createMenuBar().
const GCommandManager::KeyCommandEntry gapplicationKeys[] = {
    { "File", "New", 'N', 0, kCmd },
    { "File", "Open", 'O', 0, kCmd },
    { "File", "Close", 'W', 0, kCmd },
    { "File", "Save", 'S', 0, kCmd },
    { "File", "Save New Version", 'S', 0, kCmd | kOpt },
    { "File", "Save As", 'S', 0, kCmd | kShift },
    { "File", "Revert", 0, 0, 0 },
    { "File", "Quit", 'Q', 0, kCmd },
    { "File", "Preferences", 0, 0, 0 },
    { "File", "Key Commands", 0, 0, 0 },
    { "Edit", "Undo", 'Z', 0, kCmd },
    { "Edit", "Redo", 'Z', 0, kCmd | kShift },
    { "Edit", "History", 0, 0, 0 },
    { "Edit", "Cut", 'X', 0, kCmd },
    { "Edit", "Copy", 'C', 0, kCmd },
    { "Edit", "Paste", 'V', 0, kCmd },
    { "Edit", "Delete", 0, 22, 0 },
    { "Edit", "Delete", 0, 1, 0 },
    { "Edit", "Select All", 'A', 0, kCmd },
    { "Edit", "Select None", 'A', 0, kCmd | kShift },
    { "Navigate", "Left", 0, 11, 0 },
    { "Navigate", "Right", 0, 13, 0 },
    { "Navigate", "Up", 0, 12, 0 },
    { "Navigate", "Down", 0, 14, 0 },
    { "Navigate", "Add Left", 0, 11, kShift },
    { "Navigate", "Add Right", 0, 13, kShift },
    { "Navigate", "Add Up", 0, 12, kShift },
    { "Navigate", "Add Down", 0, 14, kShift },
    { "Navigate", "Top", 0, 10, 0 },
    { "Navigate", "Bottom", 0, 9, 0 },
};

// A prefix test, because updateUndoRedoItems() appends the action's title: an item reading "Undo
// Move" must still be recognized by "Undo" at the next update.
bool gapplicationTitleBegins(const char* title, const char* prefix)
{
    return title && prefix && std::strncmp(title, prefix, std::strlen(prefix)) == 0;
}

} // namespace

// The kind is checked before the static cast, so a global application of another class gives null
// and not a wrongly typed pointer.
GApplication* getGApplication()
{
    return gApplication && gApplication->isKindOf("GApplication") ? static_cast<GApplication*>(gApplication)
                                                                     : nullptr;
}

GApplication::GApplication(int32_t mode, const char* name, bool flag)
    : UApplication(mode, name, flag)
{
    // Documents and recent menus are only pointed to. Whoever destroys one must take it off the
    // list first, through removeDocument() or menuDestroyed(), or the loops here would follow a
    // dead pointer.
    documents.ownership = CmContainer::kNotOwned;
    recentMenus.ownership = CmContainer::kNotOwned;
    usageProfiles.ownership = CmContainer::kTakesOver;
    // A failed base start leaves both processor pointers as they were; the destructor tests the
    // same condition, so it releases only a processor that was installed here.
    if (isFailed())
        return;
    currentProcessor = new GActionProcessor;
    gActionProcessor = currentProcessor;
    getRecentDocumentPaths().setTarget(this);
}

// Undoes the registrations that hold a pointer to this object, then gives up the objects it owns.
GApplication::~GApplication()
{
    if (gController)
        gController->removeIdleHandler(this);
    if (gActionProcessor && !isFailed()) {
        // The global is cleared before the release, so code that runs during the processor's
        // destruction finds null and not an object half gone. The preference manager below is
        // handled the same way.
        GActionProcessorBase* global = gActionProcessor;
        gActionProcessor = nullptr;
        global->release();
    }
    // These two are plain pointers without a reference of their own; currentProcessor may just
    // have pointed to the released global one.
    currentProcessor = nullptr;
    focusProcessor = nullptr;
    if (gPreferenceManager) {
        GPreferenceManager* manager = gPreferenceManager;
        gPreferenceManager = nullptr;
        manager->release();
    }
    // Another application object may have become the target since; its registration is left alone.
    if (getRecentDocumentPaths().getTarget() == this)
        getRecentDocumentPaths().setTarget(nullptr);
    setHostObject(nullptr);
    usageProfiles.removeAll();
    recentMenus.removeAll();
    documents.removeAll();
}

// Registers default values only; stored settings are read later, in onStartup(). Answers true even
// when there is no controller or pool and nothing was registered.
bool GApplication::registerDefaults()
{
    if (!gController || !gDefaultPool)
        return true;
    // Removing first keeps the list of recent paths registered once, even if this function runs
    // again.
    gDefaultPool->removeAutoSaver(&getRecentDocumentPaths());
    gDefaultPool->addAutoSaver(&getRecentDocumentPaths());
    if (FDefaults* defaults = gDefaultPool->getDefaults(kGroup)) {
        defaults->setIntDefault("Auto Save State", 0);
        defaults->setIntDefault("Auto Save Interval", 600000);
        // The standalone default of 5 becomes 6 in onStartup(), which performStartupAction()
        // answers with the open options. The other default, 0, does nothing.
        defaults->setIntDefault("Startup Action", gapplicationIsStandalone() ? 5 : 0);
        defaults->setIntDefault("Usage Profile", 0);
    }
    return true;
}

// Runs as a plain function hook without an object, so it fetches the application itself and does
// nothing when the global one is of another kind.
void GApplication::storeDefaults()
{
    GApplication* app = getGApplication();
    if (!app || !gDefaultPool)
        return;
    if (FDefaults* defaults = gDefaultPool->getDefaults(kGroup)) {
        defaults->setInt("Auto Save State", app->autoSave ? 1 : 0);
        defaults->setInt("Auto Save Interval", app->autoSaveInterval);
        defaults->setInt("Auto Save Files", app->autoSaveFiles);
        defaults->setInt("Startup Action", app->startupAction);
        defaults->setInt("Usage Profile", app->isUsageProfiling() ? 1 : 0);
    }
    app->saveUsageProfile();
}

// The order matters: settings are in the fields before auto save is switched on, and the base's
// start runs before the start-up action, so that documents it opened can suppress that action.
void GApplication::onStartup()
{
    int32_t value = 0;
    if (gDefaultPool) {
        // The state is held back in a local and applied through setAutoSave() once interval and
        // file count are known, since that call also registers the idle handler.
        int32_t state = 0;
        gDefaultPool->getInt(kGroup, "Auto Save State", state);
        if (gDefaultPool->getInt(kGroup, "Auto Save Interval", value))
            autoSaveInterval = value;
        // No default is registered for this key, so when the pool reports no value the field keeps
        // its initial 1.
        if (gDefaultPool->getInt(kGroup, "Auto Save Files", value))
            autoSaveFiles = value;
        if (gDefaultPool->getInt(kGroup, "Startup Action", value))
            startupAction = value;
        setAutoSave(state != 0);
        int32_t profile = 0;
        gDefaultPool->getInt(kGroup, "Usage Profile", profile);
        setUsageProfiling(profile != 0);
    }
    loadUsageProfile();
    UApplication::onStartup();
    updateRecentDocumentsMenus(nullptr);
    // A document opened during the base's start takes the place of the start-up action.
    if (documents.getCount() > 0)
        return;
    // Standalone settings count from one step later, as "do nothing" is not among them: a stored 0
    // becomes 1 and opens the latest recent document, a stored 3 becomes 4 and makes a new one.
    int32_t index = startupAction + (gapplicationIsStandalone() ? 1 : 0);
    // Holding the command key overrides the setting: 5 falls to the default branch and shows the
    // open options.
    if (gController && (gController->readKeyModifiers() & UKeyCode::kCommand))
        index = 5;
    performStartupAction(index);
}

// Takes the index after the standalone shift. Values outside 0 to 4, negative ones included, show
// the open options.
void GApplication::performStartupAction(int32_t index)
{
    switch (index) {
    case 0:
        break;
    case 1: {
        CmLinkedList& recent = getRecentDocuments();
        if (auto* first = cmCast<FNPath>(recent.at(0))) {
            // A copy is opened because openDocument() adds to the recent documents when it
            // succeeds; the path in use must not depend on an entry of that list.
            auto* path = new FNPath(*first);
            openDocument(path, false);
            path->release();
        }
        break;
    }
    case 2:
        // With reload set, choosing a file that is already open reads it again; case 3 returns the
        // open document instead.
        openDocument(static_cast<FPath*>(nullptr), true);
        break;
    case 3:
        openDocument(static_cast<FPath*>(nullptr), false);
        break;
    case 4:
        newDocument(nullptr);
        break;
    default:
        showOpenOptions();
        break;
    }
}

// Ties the items of the base's menu bar to commands by tag. Tags 1 to 7 are looked up in the File
// menu, 8 to 15 in the Edit menu; an item the base did not supply is passed over.
UMenuBar* GApplication::createMenuBar()
{
    UMenuBar* bar = UApplication::createMenuBar();
    static const struct
    {
        int32_t tag;
        const char* category;
        const char* name;
    } bindings[] = { { 1, "File", "New" },   { 2, "File", "Open" },      { 3, "File", "Close" },
                     { 4, "File", "Save" },  { 5, "File", "Save As" },   { 6, "File", "Revert" },
                     { 7, "File", "Quit" },  { 8, "Edit", "Undo" },      { 9, "Edit", "Redo" },
                     { 10, "Edit", "Cut" },  { 11, "Edit", "Copy" },     { 12, "Edit", "Paste" },
                     { 13, "Edit", "Delete" }, { 14, "Edit", "Select All" }, { 15, "Edit", "Select None" } };
    for (const auto& b : bindings) {
        UMenu* menu = b.tag <= 7 ? getFileMenu() : getEditMenu();
        UMenuItem* item = bindMenuItemByTag(menu, b.tag, b.category, b.name);
        if (item && b.tag == 7)
            item->setName("quit item");
    }
    if (UMenu* file = getFileMenu()) {
        UMenuItem* revert = file->findItemByTag(6);
        // The three insertions use one index, so each pushes the earlier ones down. With Revert at
        // position 5 the index is 6, and the result is separator at 6, Preferences at 7 and Key
        // Commands at 8. Without a Revert item the index is -1.
        int32_t index = revert ? file->getItemIndex(revert) + 1 : -1;
        insertCommandItem(file, "File", "Key Commands", translateLiteral("Key Commands..."), index);
        if (UMenuItem* prefs =
                insertCommandItem(file, "File", "Preferences", translateLiteral("Preferences..."), index))
            prefs->setName("preferences item");
        file->insertItem(index, UMenuItem::kSeparatorTitle, 0, nullptr);
    }
    return bar;
}

// The recent menus are not owned, so the pointer has to leave the list here. Such a menu is dealt
// with at that point, and neither the command manager nor the base hears of it.
void GApplication::menuDestroyed(CmObject* menu)
{
    if (recentMenus.containsPointer(menu)) {
        recentMenus.remove(menu);
        return;
    }
    if (gCommandManager && menu)
        gCommandManager->removeMacroMenu(menu);
    UApplication::menuDestroyed(menu);
}

UMenuItem* GApplication::addCommandItem(UMenu* menu, const char* category, const char* name, int32_t /*flags*/,
                                        int32_t index)
{
    return insertCommandItem(menu, category, name, nullptr, index);
}

// The command is created in the manager before the item goes into the menu, so the item's category
// and name already stand for a known command. A null title is passed on to both.
UMenuItem* GApplication::insertCommandItem(UMenu* menu, const char* category, const char* name, const char* title,
                                           int32_t index)
{
    if (!menu)
        return nullptr;
    if (gCommandManager)
        gCommandManager->findOrCreateCommand(category, name, title);
    return menu->insertCommand(category, name, title, index);
}

// Makes an existing item send a command and show its key. Nothing changes without a command
// manager or when no command can be had.
void GApplication::bindMenuItem(UMenuItem* item, const char* category, const char* name, const char* title)
{
    if (!item || !gCommandManager)
        return;
    GCommand* command = gCommandManager->findOrCreateCommand(category, name, title);
    if (!command)
        return;
    item->setTarget(command);
    // User commands may be hidden and follow their own executable state; built-in commands are
    // marked as never hidden, and their enabled state is left alone here.
    if (command->isUserCommand()) {
        item->setFlags(item->getFlags() & ~UMenuItem::kNeverHidden);
        item->setEnabled(command->isExecutable());
    } else {
        item->setFlags(item->getFlags() | UMenuItem::kNeverHidden);
    }
    CmArray keys;
    // Of several bindings only the first is shown on the item; the others still exist in the
    // manager.
    if (gCommandManager->getKeyCommands(category, name, keys) && keys.getCount() > 0)
        if (auto* binding = cmCast<GKeyCommand>(keys.at(0))) {
            UKeyCode key = binding->getKey();
            // Menu keys are given as capitals: 'n' is 110, and 110 - 97 + 65 gives 78, which is
            // 'N'. Other characters pass unchanged.
            if (key.character >= 'a' && key.character <= 'z')
                key.character = uint8_t(key.character - 'a' + 'A');
            item->setKey(key);
        }
}

UMenuItem* GApplication::bindMenuItemByTag(UMenu* menu, int32_t tag, const char* category, const char* name)
{
    UMenuItem* item = menu ? menu->findItemByTag(tag) : nullptr;
    if (item)
        bindMenuItem(item, category, name, nullptr);
    return item;
}

void GApplication::addDefaultKeyCommands()
{
    if (gCommandManager)
        gCommandManager->addKeyCommands(gapplicationKeys, int32_t(sizeof(gapplicationKeys) / sizeof(gapplicationKeys[0])));
}

void GApplication::setKeyCommandEditorOpener(EditorOpener opener)
{
    gapplicationKeyEditorOpener = opener;
}

// The focus processor goes before the global one. The result is null when neither is set or the
// global one is not a GActionProcessor.
GActionProcessor* GApplication::getDefaultActionProcessor() const
{
    if (focusProcessor)
        return focusProcessor;
    return static_cast<GActionProcessor*>(cmCast<GActionProcessor>(gActionProcessor));
}

// Null means the default processor, not none. The menus are refreshed by a posted message, and
// only on a real change, so repeated calls with the same processor cost nothing.
void GApplication::setActionProcessor(GActionProcessor* processor)
{
    if (!processor)
        processor = getDefaultActionProcessor();
    if (processor == currentProcessor)
        return;
    currentProcessor = processor;
    if (gMessenger)
        gMessenger->post(this, new FMessage("UpdateEditMenus"));
}

// The focus processor replaces the current one only where the global one was in use, and on losing
// focus hands back to the global one only if it was itself current. A processor set by
// setActionProcessor(), such as a document's, therefore stays current through both steps.
void GApplication::setFocusActionProcessor(GActionProcessor* processor)
{
    GActionProcessor* before = focusProcessor;
    focusProcessor = processor;
    GActionProcessor* global = cmCast<GActionProcessor>(gActionProcessor);
    GActionProcessor* next = currentProcessor;
    if (currentProcessor == global && processor)
        next = processor;
    else if (!processor && currentProcessor == before && before)
        next = global;
    if (next != currentProcessor) {
        currentProcessor = next;
        if (gMessenger)
            gMessenger->post(this, new FMessage("UpdateEditMenus"));
    }
}

void GApplication::updateEditMenus()
{
    if (!gController)
        return;
    // Standalone windows have menu bars of their own, so each bar is matched with the processor of
    // its window's edit controller. Otherwise there is one shared bar, which follows
    // currentProcessor.
    if (gapplicationIsStandalone() && gDesktop) {
        CmLinkedList windows;
        gDesktop->collectWindows("UWindow", &windows);
        for (int32_t i = 0; i < windows.getCount(); ++i) {
            auto* window = static_cast<UWindow*>(windows.at(i));
            auto* bar = cmCast<UMenuBar>(window->getMenuBar());
            IController* controller = window->getController();
            auto* edit = controller ? cmCast<GEditController>(controller->getObject()) : nullptr;
            if (bar && edit)
                updateUndoRedoItems(bar, edit->getActionProcessor());
        }
        return;
    }
    updateUndoRedoItems(gController->getMenuBar(), currentProcessor);
}

// Rewrites the first matching Undo and Redo items and stops searching menus once both are found.
// The full title is rebuilt from the translated word each time, so action titles do not pile up.
void GApplication::updateUndoRedoItems(UMenuBar* bar, GActionProcessor* processor)
{
    if (!bar)
        return;
    FString undo(translateLiteral("Undo"));
    FString redo(translateLiteral("Redo"));
    // A suspended processor is not asked for its actions. Like a missing one, it leaves the bare
    // words "Undo" and "Redo" on disabled items.
    bool busy = processor && processor->isSuspended();
    GAction* toUndo = processor && !busy ? processor->peekUndo() : nullptr;
    GAction* toRedo = processor && !busy ? processor->peekRedo() : nullptr;
    bool undoFound = false;
    bool redoFound = false;
    for (int32_t m = 0; m < bar->countMenus() && !(undoFound && redoFound); ++m) {
        UMenu* menu = bar->getMenu(m);
        if (!menu)
            continue;
        for (int32_t i = 0; i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            if (!item)
                continue;
            // The tag alone is not enough, as items in other menus may carry the same number; the
            // title must begin with the translated word too.
            if (!undoFound && item->getTag() == 8 && gapplicationTitleBegins(item->getTitle(), undo.text())) {
                undoFound = true;
                FString title(undo);
                if (toUndo) {
                    title.append(" ");
                    title.append(toUndo->getTitle());
                }
                item->setTitle(title.text());
                item->setEnabled(toUndo != nullptr);
            } else if (!redoFound && item->getTag() == 9 &&
                       gapplicationTitleBegins(item->getTitle(), redo.text())) {
                redoFound = true;
                FString title(redo);
                if (toRedo) {
                    title.append(" ");
                    title.append(toRedo->getTitle());
                }
                item->setTitle(title.text());
                item->setEnabled(toRedo != nullptr);
            }
        }
    }
}

// Returning early on an unchanged state keeps the idle handler from being added twice.
void GApplication::setAutoSave(bool state)
{
    if (state == autoSave)
        return;
    autoSave = state;
    if (!gController)
        return;
    if (state)
        gController->addIdleHandler(this);
    else
        gController->removeIdleHandler(this);
}

// The new object is referenced before the old one is dropped, so setting the same object again
// cannot destroy it in between. Null gives up the current one.
void GApplication::setHostObject(CmObject* object)
{
    if (object)
        object->incRef();
    if (hostObject)
        hostObject->decRef();
    hostObject = object;
}

// Adds a pointer without a reference; false for null. openDocument() searches this list for files
// already open, and onStartup() counts it.
bool GApplication::addDocument(GDocument* document)
{
    return document && documents.append(document);
}

bool GApplication::removeDocument(GDocument* document)
{
    return document && documents.remove(document);
}

// Dispatches by message name. An answer of 0 from interpret() means the action is not one of ours
// and goes on to the base; both 1 and -1 end the search here.
int32_t GApplication::receiveMessage(FMessage* message)
{
    if (message->isName("UpdateEditMenus")) {
        updateEditMenus();
        return 1;
    }
    if (message->isName("StartupAction"))
        return handleStartupAction(message);
    if (message->isName("ServiceAction")) {
        const char* command = message->getString("Command");
        if (command && std::strcmp(command, "OpenFile") == 0) {
            auto* path = cmCast<FPath>(message->getObject("Path"));
            FTypes::String text;
            if (path)
                path->getFullPath(text);
            if (gApplication)
                gApplication->openFile(text.text());
            return 1;
        }
        return 0;
    }
    bool check = message->isName("CanInterpret");
    if (check || message->isName("Interpret"))
        if (auto* action = cmCast<GAction>(message->getObject("Action"))) {
            int32_t answer = interpret(message, action, check);
            if (answer != 0)
                return answer;
        }
    return UApplication::receiveMessage(message);
}

// Type 0 makes a new document, type 1 opens one, and other types show the open options if a
// standalone program still has no document.
int32_t GApplication::handleStartupAction(FMessage* message)
{
    int64_t type = message->getInt("Type");
    if (type == 0) {
        newDocument(nullptr);
        return 1;
    }
    if (type == 1) {
        FPath* path = nullptr;
        // Without a path in the message the pointer stays null, and openDocument() shows the Open
        // dialog.
        if (auto* given = cmCast<FPath>(message->getObject("Path")))
            path = given->clone();
        openDocument(path, false);
        if (path)
            path->release();
        // The follow-up of type 2 checks the outcome afterwards: if opening failed or was
        // cancelled and no document is there, a standalone program falls back to the open options.
        if (gMessenger) {
            auto* next = new FMessage("StartupAction");
            next->setInt("Type", 2);
            gMessenger->post(this, next);
            gMessenger->skipNextDelivery();
        }
        return 1;
    }
    if (gapplicationIsStandalone() && documents.getCount() == 0)
        showOpenOptions();
    return 1;
}

// With check set, nothing is carried out: 1 says the command is available, -1 that it is ours but
// not available now. Without check the work is done, and some commands answer -1 even then. 0
// means an unknown command.
int32_t GApplication::interpret(FMessage* /*message*/, GAction* action, bool check)
{
    if (gapplicationIs(action, "File", "New")) {
        if (!check)
            newDocument(nullptr);
        return 1;
    }
    if (gapplicationIs(action, "File", "Open")) {
        if (check)
            return 1;
        if (gController)
            gController->setWaitCursor(true);
        openDocument(static_cast<FPath*>(nullptr), false);
        if (gController)
            gController->setWaitCursor(false);
        return -1;
    }
    if (gapplicationIs(action, "File", "Close")) {
        UWindow* top = gDesktop ? gDesktop->getTopPlaneView() : nullptr;
        if (check)
            return top ? 1 : -1;
        if (top)
            top->requestClose();
        return -1;
    }
    // Both save commands share one test. A missing or unmodified document gives -1 for the check
    // and for the command itself, so saveCommand() can rely on an active document.
    bool newVersion = gapplicationIs(action, "File", "Save New Version");
    if (newVersion || gapplicationIs(action, "File", "Save")) {
        GDocument* document = getActiveDocument();
        if (!document || !document->isModified())
            return -1;
        return check ? 1 : saveCommand(newVersion);
    }
    if (gapplicationIs(action, "File", "Save As")) {
        if (!getActiveDocument())
            return -1;
        return check ? 1 : saveAsCommand();
    }
    if (gapplicationIs(action, "File", "Revert")) {
        GDocument* document = getActiveDocument();
        if (!document || !document->getPath())
            return -1;
        if (!check)
            revertCommand();
        return check ? 1 : -1;
    }
    if (gapplicationIs(action, "File", "Preferences")) {
        if (!check && gPreferenceManager)
            gPreferenceManager->openEditor(nullptr);
        return 1;
    }
    if (gapplicationIs(action, "File", "Key Commands")) {
        if (!check) {
            if (gapplicationKeyEditorOpener)
                gapplicationKeyEditorOpener();
            else if (gCommandManager)
                openKeyCommandEditor(gCommandManager);
        }
        return 1;
    }
    // The command is reported as available at any time; canQuit() is asked only when quitting for
    // real, and a refusal stops it.
    if (gapplicationIs(action, "File", "Quit")) {
        if (!check && canQuit() && gController)
            gController->requestQuit();
        return 1;
    }
    if (gapplicationIs(action, "Edit", "Undo")) {
        if (!check && currentProcessor)
            currentProcessor->undo();
        return 1;
    }
    if (gapplicationIs(action, "Edit", "Redo")) {
        if (!check && currentProcessor)
            currentProcessor->redo();
        return 1;
    }
    return 0;
}

// The path serves both ways: it is the dialog's starting point and takes the chosen result. False
// means cancelled or no file system.
bool GApplication::runSaveDialog(GDocument* /*document*/, FNPath& path)
{
    if (!gFileSystem)
        return false;
    CmTArray<FFileType*> types;
    getDocumentFileTypes(false, types);
    FPath* chosen = gFileSystem->chooseSaveFile(translateLiteral("Save As"), &types, 0, &path);
    if (!chosen)
        return false;
    path = FNPath(*chosen);
    chosen->release();
    return true;
}

// Picks the target, sets it as the document's path and saves there. Without an own path the dialog
// asks for one, even for a new version; a cancel leaves the document's path alone. A new version
// starts from a copy of the own path and makes it unique.
int32_t GApplication::saveCommand(bool newVersion)
{
    GDocument* document = getActiveDocument();
    FNPath* own = document->getPath();
    FNPath* target = nullptr;
    if (!own) {
        target = new FNPath;
        document->getDefaultPath(*target);
        if (!runSaveDialog(document, *target)) {
            target->release();
            return 1;
        }
    } else if (newVersion) {
        target = new FNPath(*own);
        target->makeUnique();
    } else {
        target = new FNPath(*own);
    }
    document->setPath(target);
    saveDocument(document, nullptr);
    target->release();
    return 1;
}

int32_t GApplication::saveAsCommand()
{
    GDocument* document = getActiveDocument();
    // A copy, because setPath() below replaces the document's path and the old one is needed to
    // undo that if saving fails. It stays null for a document never saved, which then gets its
    // null path back.
    FNPath* old = document->getPath() ? new FNPath(*document->getPath()) : nullptr;
    FNPath start;
    if (old)
        start = *old;
    else
        document->getDefaultPath(start);
    if (!runSaveDialog(document, start)) {
        if (old)
            old->release();
        return -1;
    }
    document->setPath(&start);
    if (!saveDocument(document, nullptr))
        document->setPath(old);
    if (old)
        old->release();
    return 1;
}

// Relies on interpret() having found an active document with a path.
void GApplication::revertCommand()
{
    GDocument* document = getActiveDocument();
    if (UAlert::ask(translateLiteral("Revert to the previously saved version?"), translateLiteral("Revert"),
                    translateLiteral("Cancel")) != 1)
        return;
    if (gController)
        gController->setWaitCursor(true);
    auto* path = new FNPath(*document->getPath());
    // The saved version is opened before the current document is closed, so if reading fails the
    // user keeps what is on screen. The path is a copy, independent of the document being closed.
    if (openDocument(path, true))
        document->close();
    path->release();
    if (gController)
        gController->setWaitCursor(false);
}

// Reads, prepares and shows a document; null when the dialog is cancelled or a step fails. The
// look for an already open document happens only for a path picked in the dialog without reload; a
// given path is read in any case.
GDocument* GApplication::openDocument(FPath* given, bool reload)
{
    FPath* path = given;
    if (path) {
        // An extra reference puts a given path on the same footing as one from the dialog, so the
        // single release after reading fits both.
        path->incRef();
    } else {
        if (!gFileSystem)
            return nullptr;
        FNPath folder(FPath::kFolder);
        folder.loadDefaultPath("Project");
        CmTArray<FFileType*> types;
        getDocumentFileTypes(true, types);
        path = gFileSystem->chooseFile(translateLiteral("Open"), &types, 0, &folder);
        if (!path)
            return nullptr;
        folder.storeDefaultPath("Project");
        if (!reload)
            for (int32_t i = 0; i < documents.getCount(); ++i) {
                auto* open = static_cast<GDocument*>(documents.at(i));
                if (open->getPath() && open->getPath()->isEqual(path)) {
                    path->release();
                    return open;
                }
            }
    }
    GDocument* document = nullptr;
    if (gFileSystem)
        if (FStream* stream = gFileSystem->openRead(path, kFileOpenRead)) {
            {
                // The inner block ends the archive before its stream is closed.
                FSimpleArchive archive(stream, false);
                CmObject* read = archive.readObject("GDocument", true);
                // An object may come back although the archive met an error; it is then released
                // and not shown half read.
                if (read && archive.getError() == 0)
                    document = static_cast<GDocument*>(read);
                else if (read)
                    read->release();
            }
            gFileSystem->closeStream(stream);
            if (document)
                document->setPath(path);
        }
    path->release();
    if (!document)
        return nullptr;
    // The path is already set when prepare() runs. A document that refuses is released and never
    // reaches the recent list.
    if (!document->prepare()) {
        document->release();
        return nullptr;
    }
    document->show();
    if (document->getPath())
        addRecentDocument(document->getPath());
    return document;
}

// Writes through a save stream and marks the document as saved only after the stream has been
// finished, so each earlier failure leaves it modified. False when there is no document or no
// usable path.
bool GApplication::saveDocument(GDocument* document, FPath* given)
{
    if (!document)
        return false;
    FPath* path = cmCast<FNPath>(given);
    if (!path)
        path = document->getPath();
    if (!path)
        return false;
    FTypes::String full;
    if (!path->getFullPath(full))
        return false;
    // Filled in by openSaveStream() and handed back to finishSaveStream(), together with whether
    // the writing succeeded; the two calls belong together, so a failed write still goes through
    // the second.
    FNPath* temp = nullptr;
    FFileStream* stream = openSaveStream(full.text(), temp);
    if (!stream)
        return false;
    bool written;
    {
        FSimpleArchive archive(reinterpret_cast<FStream*>(stream), true);
        written = archive.writeObject(document, true) && archive.getError() == 0;
    }
    if (!finishSaveStream(stream, temp, full.text(), written))
        return false;
    // Only a save to the document's own path enters the recent list.
    if (!given && document->getPath())
        addRecentDocument(document->getPath());
    document->markSaved();
    return true;
}

// Appends without clearing the list. The list holds the bare address, so an override of
// getDocumentFileType() must return an object that outlives the list, not a temporary.
bool GApplication::getDocumentFileTypes(bool /*forOpening*/, CmTContainer<FFileType*>& list)
{
    list.add(const_cast<FFileType*>(&getDocumentFileType()));
    return true;
}

const FFileType& GApplication::getDocumentFileType()
{
    static const FFileType empty;
    return empty;
}

// Judges by file type alone, without opening the file; one matching entry is enough, and null
// entries are skipped.
bool GApplication::canOpenFile(FPath* path)
{
    if (!path)
        return false;
    CmTArray<FFileType*> types;
    getDocumentFileTypes(true, types);
    const FFileType& type = path->getFileType();
    for (int32_t i = 0; i < types.getCount(); ++i)
        if (types.at(i) && type.matches(*types.at(i)))
            return true;
    return false;
}

bool GApplication::canOpenDocument(const std::string& text)
{
    FNPath path(text.c_str(), FPath::kFile);
    return canOpenFile(&path);
}

// Unlike the path version, this one refuses files whose type is not ours before reading them. The
// path lives on the heap because openDocument() takes and drops a reference of its own; the
// release here gives up the creator's.
bool GApplication::openDocument(const std::string& text, bool /*flag*/)
{
    if (text.empty())
        return false;
    auto* path = new FNPath(text.c_str(), FPath::kFile);
    bool opened = canOpenFile(path) && openDocument(path, false) != nullptr;
    path->release();
    return opened;
}
