/*
 * Runs the one window manager, which holds the registered window factories, the saved layouts, the
 * workspaces and the menus listing them. Commands and menu choices arrive in receiveMessage, which
 * turns names and tags into list indexes and calls the matching operation. The lists own a
 * reference to each layout, while activeWorkspace and currentLayout are plain pointers that must
 * not outlive the entry they point at. enable has to run before messages, menu updates and the
 * settings hooks have an effect. An unlocked active workspace is captured anew from the open
 * windows when another one is activated; a locked one keeps its stored arrangement.
 */
#include "framework/gui/windows/uwindowmanager.h"

#include "framework/base/cmarray.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/uwindowmanagerseam.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanagerpanel.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

CM_IMPLEMENT_CLASS(UWindowManager, CmObject)

namespace {

// Made on demand by instance. The code in this file that must not create a manager, such as the
// hooks and the seam's forgetObject, reads this pointer directly.
UWindowManager* gWindowManager = nullptr;
bool gWindowManagerEnabled = false;

// Translated on first use and then kept, so the returned pointer stays good after the call.
// Callers get it in place of a name when an index is out of range.
const char* managerNotFound()
{
    static FString text;
    if (text.isEmpty())
        text.assign(translateLiteral("Not found"));
    return text.text();
}

bool managerSetDefaults()
{
    if (gDefaultPool)
        if (FDefaults* group = gDefaultPool->getDefaults("Window Manager", 0, true))
            group->setIntDefault("Keep Open", 1);
    return true;
}
const FInitializer windowManagerInitializer(&managerSetDefaults, "UWindowManager");

// Runs as a defaults hook. It needs both the enabled flag and an existing manager, and it reads
// the plain pointer so that loading settings does not create one.
void managerLoadSettings()
{
    if (gWindowManagerEnabled && gWindowManager)
        loadSettingsXml(UWindowManager::kSettingsName, UWindowManager::kSettingsRoot, gWindowManager);
}

void managerSaveSettings()
{
    if (gWindowManagerEnabled && gWindowManager)
        saveSettingsXml(UWindowManager::kSettingsName, UWindowManager::kSettingsRoot, gWindowManager, false);
}

// Fills function pointers through which view code reaches the manager. The restoring query and
// forgetObject work without a manager and do not create one, whereas asking for the workspaces
// menu does.
bool managerInstallSeam()
{
    addDefaultsLoadedHook(&managerLoadSettings);
    addDefaultsSaveHook(&managerSaveSettings);
    UWindowManagerSeam::isRestoring = [] { return gWindowManager && gWindowManager->isRestoring(); };
    UWindowManagerSeam::isEnabled = &UWindowManager::isEnabled;
    UWindowManagerSeam::forgetObject = [](CmObject* object) {
        if (gWindowManager)
            gWindowManager->removeMenu(object);
    };
    UWindowManagerSeam::destroyManager = &UWindowManager::destroyInstance;
    UWindowManagerSeam::createWorkspacesMenu = []() -> CmObject* {
        return UWindowManager::instance()->createWorkspacesMenu();
    };
    return true;
}
// The value is not used; initializing it runs the installation during static initialization.
[[maybe_unused]] const bool windowManagerSeamInstalled = managerInstallSeam();

// These names are also read elsewhere: receiveMessage compares them and takes the number from
// "Workspace n", and buildWorkspacesMenu looks up keys by them. A renamed entry has to be changed
// in all three places.
const GCommandManager::KeyCommandEntry kWindowManagerKeys[] = {
    { "Workspaces", "New", 0, 24, 4 },
    { "Workspaces", "Lock/Unlock Active Workspace", 0, 24, 2 },
    { "Workspaces", "Organize", 'W', 0, 0 },
    { "Workspaces", "Workspace 1", 0, 25, 2 },
    { "Workspaces", "Workspace 2", 0, 26, 2 },
    { "Workspaces", "Workspace 3", 0, 27, 2 },
    { "Workspaces", "Workspace 4", 0, 28, 2 },
    { "Workspaces", "Workspace 5", 0, 29, 2 },
    { "Workspaces", "Workspace 6", 0, 30, 2 },
    { "Workspaces", "Workspace 7", 0, 31, 2 },
    { "Workspaces", "Workspace 8", 0, 32, 2 },
    { "Workspaces", "Workspace 9", 0, 33, 2 },
};

// Shows the command's key on the item when the application is an editor application.
void managerShowKey(UMenuItem* item, const char* name)
{
    if (!item || !gApplication || !gApplication->isKindOf("GApplication") || !gCommandManager)
        return;
    CmArray keys;
    // A command may have several keys; the item shows the first.
    if (gCommandManager->getKeyCommands("Workspaces", name, keys) && keys.getCount() > 0)
        if (auto* binding = cmCast<GKeyCommand>(keys.at(0)))
            item->setKey(binding->getKey());
}

// The number that follows the first `skip` characters of the text; 0 when none.
int32_t managerNumberAfter(const char* text, size_t skip)
{
    // For "Workspace 12" with skip 10, the scan starts at "12" and gives 12; for "Layout 3" with
    // skip 7 it gives 3. The length test keeps the scan from starting beyond the end of a shorter
    // text.
    int32_t n = 0;
    if (std::strlen(text) > skip && std::sscanf(text + skip, "%d", &n) == 1)
        return n;
    return 0;
}

} // namespace

UWindowManager::UWindowManager() = default;

// The copy shares the layouts and factories with the original and therefore takes its own
// reference on each. activeWorkspace and currentLayout stay valid because they point at those
// shared layouts. The copy does not become the instance that instance returns.
UWindowManager::UWindowManager(const UWindowManager& other)
    : CmObject(other)
    , flags(other.flags)
    , reserved(other.reserved)
    , layouts(other.layouts)
    , workspaces(other.workspaces)
    , projectLayouts(other.projectLayouts)
    , activeWorkspace(other.activeWorkspace)
    , currentLayout(other.currentLayout)
    , factories(other.factories)
    , workspaceMenus(other.workspaceMenus)
    , captureContext(other.captureContext)
{
    for (auto* list : { &layouts, &workspaces, &projectLayouts })
        for (UWindowLayout* layout : *list)
            layout->incRef();
    for (UWindowFactory* factory : factories)
        factory->incRef();
}

UWindowManager::~UWindowManager()
{
    // Covers a manager that goes away by its last release. After destroyInstance the global
    // pointer is already null and this part is skipped.
    if (this == gWindowManager) {
        if (gCommandManager)
            gCommandManager->removeHandler(this);
        gWindowManager = nullptr;
    }
    // The menus are plain pointers without a reference, so they are just forgotten.
    workspaceMenus.clear();
    for (UWindowFactory* factory : factories)
        factory->release();
    factories.clear();
    // Both point at layouts the lists below are about to release, so they are cleared first.
    activeWorkspace = nullptr;
    currentLayout = nullptr;
    clearList(projectLayouts);
    clearList(workspaces);
    clearList(layouts);
}

UWindowManager* UWindowManager::instance()
{
    if (!gWindowManager)
        gWindowManager = new UWindowManager;
    return gWindowManager;
}

UWindowManager* UWindowManager::existing()
{
    return gWindowManager;
}

void UWindowManager::destroyInstance()
{
    if (UWindowManager* manager = gWindowManager) {
        // The global pointer is cleared before the release, so code that runs during the teardown
        // and asks for an existing manager finds none.
        gWindowManager = nullptr;
        if (gCommandManager)
            gCommandManager->removeHandler(manager);
        manager->release();
    }
}

void UWindowManager::enable()
{
    if (gWindowManagerEnabled)
        return;
    gWindowManagerEnabled = true;
    // Creates the manager if needed, so that it exists by the time the settings hooks run.
    instance();
    registerCommands();
}

void UWindowManager::registerCommands()
{
    // Without a command manager nothing is registered, and enable does not try again, because its
    // flag is already set by then.
    if (!gCommandManager)
        return;
    gCommandManager->addHandler(instance());
    gCommandManager->addKeyCommands(kWindowManagerKeys, int32_t(std::size(kWindowManagerKeys)));
}

bool UWindowManager::isEnabled()
{
    return gWindowManagerEnabled;
}

void UWindowManager::enableCommands()
{
    // This flag decides whether the workspaces menus are filled and whether receiveMessage acts on
    // commands; the layouts themselves are not touched.
    flags |= kCommandsEnabled;
    updateMenus();
}

void UWindowManager::disableCommands()
{
    flags &= ~kCommandsEnabled;
    updateMenus();
}

void UWindowManager::openPanel()
{
    // An open panel is raised instead of making a second one.
    if (gDesktop)
        if (UWindow* open = gDesktop->findWindow("UWindowManagerPanel")) {
            open->bringToFront();
            return;
        }
    auto* panel = new UWindowManagerPanel;
    panel->show();
    if (gDesktop)
        gDesktop->addChildWindow(panel);
    panel->bringToFront();
}

// Moves the entries out before releasing them, so code reached from a release sees an empty list
// and not one with stale entries. Callers look after activeWorkspace and currentLayout themselves.
void UWindowManager::clearList(UWindowLayoutList& list)
{
    UWindowLayoutList old;
    old.swap(list);
    for (UWindowLayout* layout : old)
        layout->release();
}

void UWindowManager::setUseLayoutIDs(bool on)
{
    setFlag(kUseLayoutIDs, on);
    updateMenus();
    setModified();
}

void UWindowManager::setUseProjectLayouts(bool on)
{
    setFlag(kUseProjectLayouts, on);
    // The current layout was chosen under the previous setting, so it is dropped when the setting
    // is assigned.
    forgetCurrentLayout();
    updateMenus();
    setModified();
}

void UWindowManager::forgetCurrentLayout()
{
    if (!currentLayout)
        return;
    currentLayout = nullptr;
    updateMenus();
    setModified();
}

// Takes a reference for the list. UWindowFactory's constructor calls this while the derived part
// does not exist yet, so none of the factory's virtual methods may be called here. Duplicates are
// not filtered: a factory added twice needs two removals.
bool UWindowManager::addFactory(UWindowFactory* factory)
{
    if (!factory)
        return false;
    factory->incRef();
    factories.push_back(factory);
    return true;
}

bool UWindowManager::removeFactory(UWindowFactory* factory)
{
    auto found = std::find(factories.begin(), factories.end(), factory);
    if (found == factories.end())
        return false;
    // Taken off the list before the release, which may be the last one and destroy the factory.
    factories.erase(found);
    factory->release();
    return true;
}

// The first registered match wins. A factory without an id never matches, and a null argument is
// treated as an empty text.
UWindowFactory* UWindowManager::findFactory(const char* id) const
{
    for (UWindowFactory* factory : factories) {
        const char* own = factory->getFactoryId();
        if (own && std::strcmp(own, id ? id : "") == 0)
            return factory;
    }
    return nullptr;
}

// Asks the factories in the order they were registered, so the earlier one gets a window that two
// of them claim.
UWindowFactory* UWindowManager::findFactoryForWindow(UWindow* window) const
{
    for (UWindowFactory* factory : factories)
        if (factory->isFactoryOf(window))
            return factory;
    return nullptr;
}

UMenu* UWindowManager::createWorkspacesMenu()
{
    auto* menu = new UMenu(translateLiteral("Workspaces"));
    menu->setFlags(menu->getFlags() | UMenuItem::kNotCondensed);
    buildWorkspacesMenu(menu);
    // The list keeps a plain pointer for later rebuilding. The seam's forgetObject has to take it
    // out through removeMenu when the menu goes away, or updateMenus would use a dead menu.
    workspaceMenus.push_back(menu);
    return menu;
}

// The argument is used for comparison alone, so it may be an object that was never a menu in the
// list.
void UWindowManager::removeMenu(CmObject* menu)
{
    workspaceMenus.erase(std::remove(workspaceMenus.begin(), workspaceMenus.end(), menu), workspaceMenus.end());
}

// Fills an empty menu; updateMenus removes the old items first. Each item is given this manager as
// its target and a tag that receiveMessage maps back to an action.
void UWindowManager::buildWorkspacesMenu(UMenu* menu)
{
    if (!menu)
        return;
    bool locked = activeWorkspace && activeWorkspace->isLocked();
    UMenuItem* lock = menu->addItem(
        translateLiteral(locked ? "Unlock Active Workspace" : "Lock Active Workspace"), kTagLock, this);
    if (lock) {
        // With no active workspace the item stays visible but cannot be chosen.
        lock->setEnabled(activeWorkspace != nullptr);
        managerShowKey(lock, "Lock/Unlock Active Workspace");
    }
    managerShowKey(menu->addItem(translateLiteral("New Workspace"), kTagNewWorkspace, this), "New");
    managerShowKey(menu->addItem(translateLiteral("Organize..."), kTagOrganize, this), "Organize");
    menu->addItem(UMenuItem::kSeparatorTitle);
    for (int32_t i = 0; i < getWorkspaceCount(); ++i) {
        // After kMenuWorkspaces entries a last item opens the panel, where the remaining
        // workspaces can be reached.
        if (i == kMenuWorkspaces) {
            menu->addItem(translateLiteral("More..."), kTagOrganize, this);
            break;
        }
        UWindowLayout* workspace = workspaces[size_t(i)];
        char prefix[20];
        // A dot marks a locked workspace: index 2 gives "(3.) - " when locked and "(3) - "
        // otherwise.
        std::snprintf(prefix, sizeof prefix, workspace->isLocked() ? "(%d.) - " : "(%d) - ", i + 1);
        FString title(prefix);
        title.append(workspace->getName());
        // The tag carries the zero-based index, and receiveMessage subtracts kTagFirstWorkspace to
        // get it back.
        UMenuItem* item = menu->addItem(title.text(), kTagFirstWorkspace + i, this);
        if (!item)
            continue;
        item->setChecked(workspace == activeWorkspace);
        // The key shown has to match what the key command does. With layout IDs on, a workspace
        // with ID 5 shows the key of "Workspace 5" wherever it stands in the list; otherwise its
        // place counts. Key commands exist for 1 to 9, so other numbers show none.
        int32_t n = usesLayoutIDs() ? workspace->getID() : i + 1;
        if (n >= 1 && n <= 9) {
            char name[20];
            std::snprintf(name, sizeof name, "Workspace %d", n);
            managerShowKey(item, name);
        }
    }
}

// Gives, for example, "Window (2)" when the second workspace is active and "Window (2.)" when that
// one is locked. Without enabled commands or an active workspace the plain title remains.
FString UWindowManager::getWindowMenuTitle() const
{
    FString title(translateLiteral("Window"));
    int32_t active = getActiveWorkspaceIndex();
    if ((flags & kCommandsEnabled) && active >= 0) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, activeWorkspace->isLocked() ? " (%d.)" : " (%d)", active + 1);
        title.append(suffix);
    }
    return title;
}

// Rebuilds every registered menu from scratch, corrects the title of the window menus and notifies
// observers. It is called after changes to the workspaces, the IDs or the options, since the menu
// items hold copies of names and indexes.
void UWindowManager::updateMenus()
{
    if (!gWindowManagerEnabled)
        return;
    for (UMenu* menu : workspaceMenus) {
        menu->removeAll();
        if (flags & kCommandsEnabled) {
            menu->setEnabled(true);
            buildWorkspacesMenu(menu);
        } else {
            menu->setEnabled(false);
        }
    }
    FString title = getWindowMenuTitle();
    // Sets the title just when it differs, which spares menu bars that are already right.
    auto retitle = [&title](UMenuBar* bar) {
        if (!bar)
            return;
        if (UMenu* menu = bar->getWindowsMenu())
            if (FTypes::String(menu->getTitle()).compare(title.text(), 0) != 0)
                menu->setTitle(title.text());
    };
    // A menu bar held by the controller is the one to retitle; without it, each window in the top
    // plane may have its own.
    if (gController && gController->getMenuBar()) {
        retitle(gController->getMenuBar());
    } else if (gDesktop) {
        for (UWindow* window : gDesktop->getTopPlane()->getWindows())
            retitle(dynamic_cast<UMenuBar*>(window->getMenuBar()));
    }
    changed(1);
}

UWindowLayout* UWindowManager::getLayout(int32_t index)
{
    UWindowLayoutList& list = getLayouts();
    return index >= 0 && index < int32_t(list.size()) ? list[size_t(index)] : nullptr;
}

// Compares with isEqual, so an equal layout that is a different object is found too.
// getCurrentLayoutIndex, in contrast, looks for the very object.
int32_t UWindowManager::indexOfLayout(UWindowLayout* layout)
{
    UWindowLayoutList& list = getLayouts();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->isEqual(layout))
            return int32_t(i);
    return -1;
}

const char* UWindowManager::getLayoutName(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    return layout ? layout->getName() : managerNotFound();
}

int32_t UWindowManager::getLayoutID(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    return layout ? layout->getID() : -1;
}

void UWindowManager::setLayoutID(int32_t index, int32_t id)
{
    if (UWindowLayout* layout = getLayout(index))
        layout->setID(id);
    updateMenus();
    setModified();
}

// Returns true even for an index that is out of range, in which case no name changes.
bool UWindowManager::renameLayout(int32_t index, const char* text)
{
    if (UWindowLayout* layout = getLayout(index))
        layout->setName(text);
    updateMenus();
    setModified();
    return true;
}

bool UWindowManager::toggleLayoutLock(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    layout->setFlag(UWindowLayout::kLocked, !layout->isLocked());
    setModified();
    // The workspaces menus do not show layout locks, so observers are told directly and no menu is
    // rebuilt.
    changed(1);
    return true;
}

bool UWindowManager::removeLayout(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // Has to come before the release, or currentLayout would point at a layout that may be gone.
    if (layout == currentLayout)
        forgetCurrentLayout();
    UWindowLayoutList& list = getLayouts();
    list.erase(list.begin() + index);
    layout->release();
    updateMenus();
    setModified();
    return true;
}

bool UWindowManager::layoutToWorkspace(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // The workspace is a copy, so later changes to it do not reach the layout. The list takes over
    // the clone's reference.
    UWindowLayout* copy = layout->clone();
    copy->setFlag(UWindowLayout::kWorkspace, true);
    workspaces.push_back(copy);
    updateMenus();
    setModified();
    return true;
}

// Runs a modal dialog on the layout, which the caller has to keep alive until this returns. The
// answer is read before the dialog is released.
bool UWindowManager::askName(UWindowLayout* layout, const char* title)
{
    auto* dialog = new UNewLayoutDialog(layout, title);
    dialog->runModal();
    bool accepted = dialog->isAccepted();
    dialog->release();
    return accepted;
}

// Returns -1 when nothing was added. After asking, success is reported as 1; without asking, the
// result is the new layout's index.
int32_t UWindowManager::newLayout(bool ask)
{
    char name[50];
    // Numbered by count: with two layouts present the proposal is "Layout 3". Names are not
    // checked for duplicates.
    std::snprintf(name, sizeof name, "Layout %d", getLayoutCount() + 1);
    auto* layout = new UWindowLayout;
    layout->setName(name);
    // Captured before the dialog opens, so the layout records the windows as they stood when the
    // command was given.
    if (!layout->capture(captureContext)) {
        layout->release();
        return -1;
    }
    if (ask && !askName(layout, translateLiteral("New Window Layout"))) {
        layout->release();
        return -1;
    }
    getLayouts().push_back(layout);
    setCurrentLayout(layout);
    updateMenus();
    setModified();
    return ask ? 1 : getLayoutCount() - 1;
}

// The caller owns the returned layout; it is not added to a list. The workspace capture flag makes
// capture record the screen size as well, and its earlier value is put back afterwards.
UWindowLayout* UWindowManager::captureLayout(CmObject* context)
{
    auto* layout = new UWindowLayout;
    bool wasCapturing = isWorkspaceCapture();
    flags |= kWorkspaceCapture;
    layout->capture(context);
    setFlag(kWorkspaceCapture, wasCapturing);
    return layout;
}

bool UWindowManager::recaptureLayout()
{
    if (!currentLayout)
        return false;
    if (!askName(currentLayout, translateLiteral("Recapture Layout")))
        return false;
    // Refills the existing object after the dialog is accepted, so its place in the list and the
    // currentLayout pointer remain valid.
    currentLayout->capture(captureContext);
    updateMenus();
    setModified();
    return true;
}

bool UWindowManager::applyLayout(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    setCurrentLayout(layout);
    layout->apply(nullptr);
    int32_t active = getActiveWorkspaceIndex();
    // An unlocked active workspace takes on the applied layout: a copy replaces it in its slot
    // under the workspace's old name. A locked one keeps its stored arrangement.
    if (active >= 0 && !activeWorkspace->isLocked() && index >= 0) {
        UWindowLayout* copy = layout->clone();
        copy->setFlag(UWindowLayout::kWorkspace, true);
        // The name has to be copied before the next line, because the release may destroy the text
        // it is read from.
        copy->setName(activeWorkspace->getName());
        activeWorkspace->release();
        workspaces[size_t(active)] = copy;
        activeWorkspace = copy;
    }
    changed(1);
    return true;
}

bool UWindowManager::applyLayoutObject(CmObject* context, CmObject* object)
{
    // Objects of another class, which the cast turns into null, are refused and the windows stay
    // as they are.
    auto* layout = cmCast<UWindowLayout>(object);
    if (!layout)
        return false;
    flags |= kWorkspaceCapture;
    bool result = layout->apply(context);
    flags &= ~kWorkspaceCapture;
    return result;
}

// Returns true when the layout restored exactly this window. In the other cases the window, if
// there is one, is shown and raised as it is, and the result is false.
bool UWindowManager::openWindowFromLayout(UWindow* window, CmObject* context, CmObject* object)
{
    if (auto* layout = cmCast<UWindowLayout>(object)) {
        flags |= kWorkspaceCapture;
        bool restored = layout->restoreWindow(context, window);
        flags &= ~kWorkspaceCapture;
        if (restored)
            return true;
    }
    if (window) {
        window->show();
        window->bringToFront();
    }
    return false;
}

// Also gives -1 when the current layout is not in the list now in use.
int32_t UWindowManager::getCurrentLayoutIndex()
{
    UWindowLayoutList& list = getLayouts();
    auto found = std::find(list.begin(), list.end(), currentLayout);
    return currentLayout && found != list.end() ? int32_t(found - list.begin()) : -1;
}

bool UWindowManager::isCurrentLayout(int32_t index)
{
    UWindowLayout* layout = getLayout(index);
    return layout && layout == currentLayout;
}

void UWindowManager::setCurrentLayout(UWindowLayout* layout)
{
    if (layout == currentLayout)
        return;
    currentLayout = layout;
    updateMenus();
    setModified();
}

// The first entry with the ID wins, since IDs are not kept unique here. The -1 for no match can be
// passed on, because getLayout and getWorkspace refuse negative indexes.
int32_t UWindowManager::indexOfID(int32_t id, bool inWorkspaces)
{
    UWindowLayoutList& list = inWorkspaces ? workspaces : getLayouts();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->getID() == id)
            return int32_t(i);
    return -1;
}

UWindowLayout* UWindowManager::getWorkspace(int32_t index) const
{
    return index >= 0 && index < getWorkspaceCount() ? workspaces[size_t(index)] : nullptr;
}

const char* UWindowManager::getWorkspaceName(int32_t index) const
{
    UWindowLayout* workspace = getWorkspace(index);
    return workspace ? workspace->getName() : managerNotFound();
}

int32_t UWindowManager::getWorkspaceID(int32_t index) const
{
    UWindowLayout* workspace = getWorkspace(index);
    return workspace ? workspace->getID() : -1;
}

void UWindowManager::setWorkspaceID(int32_t index, int32_t id)
{
    if (UWindowLayout* workspace = getWorkspace(index)) {
        workspace->setID(id);
        updateMenus();
        setModified();
    }
}

bool UWindowManager::renameWorkspace(int32_t index, const char* text)
{
    if (UWindowLayout* workspace = getWorkspace(index)) {
        workspace->setName(text);
        updateMenus();
        setModified();
    }
    return true;
}

int32_t UWindowManager::getActiveWorkspaceIndex() const
{
    auto found = std::find(workspaces.begin(), workspaces.end(), activeWorkspace);
    return activeWorkspace && found != workspaces.end() ? int32_t(found - workspaces.begin()) : -1;
}

bool UWindowManager::removeWorkspace(int32_t index)
{
    UWindowLayout* workspace = getWorkspace(index);
    // The active workspace cannot be removed, which keeps activeWorkspace from pointing at a
    // released layout.
    if (!workspace || workspace == activeWorkspace)
        return false;
    workspaces.erase(workspaces.begin() + index);
    workspace->release();
    updateMenus();
    setModified();
    return true;
}

// Unlocking a workspace, or locking one that is not active, just flips the flag. Locking the
// active one replaces its layout, because an unlocked active workspace's stored states may lag
// behind the windows on the screen.
bool UWindowManager::toggleWorkspaceLock(int32_t index)
{
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    if (workspace->isLocked() || workspace != activeWorkspace) {
        workspace->setFlag(UWindowLayout::kLocked, !workspace->isLocked());
        updateMenus();
        return true;
    }
    // Locking the active workspace keeps the windows as they are now.
    flags |= kWorkspaceCapture;
    auto* fresh = new UWindowLayout;
    fresh->setFlag(UWindowLayout::kWorkspace | UWindowLayout::kLocked, true);
    // Name and ID are carried over by hand, since capture fills in the states, the stacking order
    // and the screen size but not these.
    fresh->setName(workspace->getName());
    fresh->setID(workspace->getID());
    if (!fresh->capture(captureContext)) {
        fresh->release();
        flags &= ~kWorkspaceCapture;
        return false;
    }
    // The new layout goes into the slot before the old one is released, and activeWorkspace
    // follows at once, as it still points at the old object.
    workspaces[size_t(index)] = fresh;
    workspace->release();
    activeWorkspace = fresh;
    updateMenus();
    flags &= ~kWorkspaceCapture;
    return true;
}

bool UWindowManager::workspaceToLayout(int32_t index)
{
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    UWindowLayout* layout = nullptr;
    // An inactive or locked workspace is up to date in its stored form and can be cloned. The
    // active unlocked one is captured from the open windows instead.
    if (workspace != activeWorkspace || workspace->isLocked()) {
        layout = workspace->clone();
        // The copy joins the layouts, so it must not carry the workspace mark.
        layout->setFlag(UWindowLayout::kWorkspace, false);
    } else {
        layout = new UWindowLayout;
        layout->setName(workspace->getName());
        layout->setID(workspace->getID());
        if (!layout->capture(captureContext)) {
            layout->release();
            return false;
        }
    }
    getLayouts().push_back(layout);
    updateMenus();
    setModified();
    return true;
}

int32_t UWindowManager::newWorkspace(bool ask)
{
    auto* workspace = new UWindowLayout;
    workspace->setFlag(UWindowLayout::kWorkspace, true);
    char name[1024];
    // The translated text is used as the format, so each translation has to keep exactly one %d.
    // With two workspaces the name ends in 3.
    std::snprintf(name, sizeof name, translateLiteral("Workspace %d"), getWorkspaceCount() + 1);
    workspace->setName(name);
    if (ask && !askName(workspace, translateLiteral("New Workspace"))) {
        workspace->release();
        return -1;
    }
    workspaces.push_back(workspace);
    setModified();
    int32_t index = getWorkspaceCount() - 1;
    // The new workspace has no states and is not marked as filled, so applying it leaves the
    // windows as they are. They become its content when it is captured on leaving or locking.
    activateWorkspace(index);
    return index;
}

bool UWindowManager::activateWorkspace(int32_t index)
{
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    // Activating the active workspace again is useful for a locked one: it puts back the stored
    // arrangement. For an unlocked one it would throw away the user's present arrangement.
    if (workspace == activeWorkspace && !workspace->isLocked())
        return false;
    flags |= kWorkspaceCapture;
    int32_t active = getActiveWorkspaceIndex();
    // Leaving an unlocked workspace saves the present windows into it. Going from slot 0 to slot
    // 2, slot 0 first gets a fresh capture, then slot 2 is applied. This has to happen before
    // apply moves or closes windows.
    if (active >= 0 && activeWorkspace != workspace && !activeWorkspace->isLocked()) {
        auto* current = new UWindowLayout;
        current->setFlag(UWindowLayout::kWorkspace, true);
        current->setName(activeWorkspace->getName());
        current->setID(activeWorkspace->getID());
        if (current->capture(captureContext)) {
            activeWorkspace->release();
            workspaces[size_t(active)] = current;
        } else {
            // When the capture fails, the workspace keeps its earlier arrangement and the switch
            // goes on.
            current->release();
        }
    }
    // Set before apply, and also because the old pointer may refer to the layout just released
    // above.
    activeWorkspace = workspace;
    // The result is ignored: a workspace that was never filled gives false, yet it is still the
    // active one now.
    workspace->apply(captureContext);
    updateMenus();
    flags &= ~kWorkspaceCapture;
    return true;
}

// Replaces all workspaces from the first source available: the given list, copies of the layouts
// when that option is on, or a single empty "Main". At least one workspace therefore exists
// afterwards, and the first becomes active, but no windows are moved here.
void UWindowManager::resetWorkspaces(UWindowLayoutList* list)
{
    clearList(workspaces);
    activeWorkspace = nullptr;
    if (list && !list->empty()) {
        workspaces.insert(workspaces.end(), list->begin(), list->end());
        // The references pass to the workspaces, so the given list is emptied without releasing
        // them.
        list->clear();
    } else if (autoInstantiates() && !layouts.empty()) {
        for (UWindowLayout* layout : layouts) {
            UWindowLayout* copy = layout->clone();
            copy->setFlag(UWindowLayout::kWorkspace, true);
            workspaces.push_back(copy);
        }
    } else {
        auto* main = new UWindowLayout;
        main->setName("Main");
        main->setFlag(UWindowLayout::kWorkspace, true);
        workspaces.push_back(main);
    }
    activeWorkspace = workspaces.front();
    // Has to come before the project layouts are cleared, since the current layout may be one of
    // them.
    if (usesProjectLayouts())
        forgetCurrentLayout();
    clearList(projectLayouts);
    for (UWindowLayout* layout : layouts) {
        // Both lists share the same objects and are not given clones, so each list needs its own
        // reference, and renaming such a layout in one shows in the other.
        layout->incRef();
        projectLayouts.push_back(layout);
    }
    updateMenus();
}

bool UWindowManager::storeLayouts(FAttributes& list, const UWindowLayoutList& source)
{
    for (UWindowLayout* layout : source)
        list.appendStoredObject("Layouts", layout, false);
    return true;
}

bool UWindowManager::loadLayouts(FAttributes& list, UWindowLayoutList& target)
{
    // The old entries are released before reading starts, so callers first drop pointers into this
    // list.
    clearList(target);
    for (;;) {
        // One layout more than needed is made to find the end of the entries; that last one is
        // released.
        auto* layout = new UWindowLayout;
        if (!list.loadNextSubAttributes("Layouts", layout)) {
            layout->release();
            break;
        }
        target.push_back(layout);
    }
    return true;
}

// Writes the layouts and the three options. Workspaces are left to storeWorkspaces, which writes
// into a list of its caller's choosing.
bool UWindowManager::storeAttributes(FAttributes& list) const
{
    storeLayouts(list, layouts);
    list.setIntAttribute("UseLayoutIDs", usesLayoutIDs() ? 1 : 0);
    list.setIntAttribute("UseProjectLayouts", usesProjectLayouts() ? 1 : 0);
    list.setIntAttribute("AutoInstantiate", autoInstantiates() ? 1 : 0);
    return true;
}

bool UWindowManager::loadAttributes(FAttributes& list)
{
    // The current layout may be among those replaced.
    if (!usesProjectLayouts())
        currentLayout = nullptr;
    loadLayouts(list, layouts);
    // Each option changes only when its key is there.
    const std::pair<const char*, uint16_t> options[] = {
        { "UseLayoutIDs", kUseLayoutIDs },
        { "UseProjectLayouts", kUseProjectLayouts },
        { "AutoInstantiate", kAutoInstantiate },
    };
    for (const auto& [key, bit] : options)
        if (list.contains(key)) {
            bool on = false;
            list.getBool(key, on);
            setFlag(bit, on);
        }
    updateMenus();
    return true;
}

bool UWindowManager::storeWorkspaces(FAttributes& list) const
{
    auto* spaces = new FAttributes;
    spaces->setIntAttribute("Active Workspace Index", getActiveWorkspaceIndex());
    storeLayouts(*spaces, workspaces);
    // Handed over with kOwned, so it is not released here.
    list.setObject("Workspaces", spaces, FAttributes::kOwned);
    auto* presets = new FAttributes;
    // Without project layouts in use, the general layouts are written under the same key, so the
    // stored data holds the presets that were in effect.
    storeLayouts(*presets, usesProjectLayouts() ? projectLayouts : layouts);
    list.setObject("Project Layouts", presets, FAttributes::kOwned);
    return true;
}

bool UWindowManager::loadWorkspaces(FAttributes& list)
{
    FAttributes* spaces = list.getAttributes("Workspaces");
    // Without this entry nothing changes, not even the active workspace.
    if (!spaces)
        return false;
    // Cleared first because loading releases the old workspaces.
    activeWorkspace = nullptr;
    loadLayouts(*spaces, workspaces);
    int32_t active = -1;
    // getWorkspace checks the range, so a stored index of -1 or one beyond the list leaves no
    // workspace active.
    if (spaces->getInt("Active Workspace Index", active))
        activeWorkspace = getWorkspace(active);
    if (FAttributes* presets = list.getAttributes("Project Layouts")) {
        // Set directly, without forgetCurrentLayout, because the object may be released on the
        // next line.
        if (usesProjectLayouts())
            currentLayout = nullptr;
        loadLayouts(*presets, projectLayouts);
        forgetCurrentLayout();
    }
    // A single workspace is taken to stand for the first layout, and the others are added as
    // copies. With one workspace and three layouts, layouts 1 and 2 are cloned, which makes three
    // workspaces.
    if (autoInstantiates() && workspaces.size() == 1 && layouts.size() > 1)
        for (size_t i = 1; i < layouts.size(); ++i) {
            UWindowLayout* copy = layouts[i]->clone();
            copy->setFlag(UWindowLayout::kWorkspace, true);
            workspaces.push_back(copy);
        }
    updateMenus();
    return true;
}

bool UWindowManager::storeLayoutList(FArchive& archive, const UWindowLayoutList& source)
{
    FStream* stream = archive.getStream();
    // The leading 0 says that a count follows; loadLayoutList takes -1 in its place as an empty
    // list with no count.
    if (!stream || !stream->writeInt32(0) || !stream->writeInt32(int32_t(source.size())))
        return false;
    for (UWindowLayout* layout : source)
        if (!layout->store(archive))
            return false;
    return true;
}

bool UWindowManager::loadLayoutList(FArchive& archive, UWindowLayoutList& target)
{
    clearList(target);
    FStream* stream = archive.getStream();
    int32_t marker = 0;
    if (!stream || !stream->readInt32(marker))
        return false;
    if (marker == -1)
        return true;
    // The 18 in the test below is 4 bytes each for version, name length, state count and position
    // count, plus 2 for the flags. The screen size is left out because older versions lack it. A
    // count of 1000 therefore needs at least 18000 bytes left before the loop starts.
    int32_t count = 0;
    // A layout takes at least its version, name length, counts and flags.
    if (!stream->readInt32(count) || count < 0 || int64_t(count) * 18 > stream->getBytesLeft())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* layout = new UWindowLayout;
        // On failure the layouts read so far stay in the target, and the caller decides whether to
        // clear them.
        if (!layout->load(archive)) {
            layout->release();
            return false;
        }
        target.push_back(layout);
    }
    return true;
}

bool UWindowManager::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    // Just the option bits are written; bits for the running state, such as an ongoing capture,
    // stay out of the archive.
    if (!stream || !stream->writeInt32(kVersion) || !stream->writeInt16(int16_t(flags & kOptions)))
        return false;
    bool written = storeLayoutList(archive, layouts);
    return stream->writeInt16(reserved) && written;
}

bool UWindowManager::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32_t version = 0;
    if (!stream || !stream->readInt32(version))
        return false;
    // Data of another version is passed over without an error: the manager keeps what it has, and
    // the stream has moved past the version number alone.
    if (version != kVersion)
        return true;
    int16_t options = 0;
    if (!stream->readInt16(options))
        return false;
    // Read into a list of our own: a bad list leaves the layouts as they were.
    UWindowLayoutList read;
    if (!loadLayoutList(archive, read)) {
        clearList(read);
        return false;
    }
    // Replaces the option bits and leaves the others as they are. The next test already goes by
    // the loaded setting.
    flags = uint16_t((flags & ~kOptions) | (uint16_t(options) & kOptions));
    if (!usesProjectLayouts())
        currentLayout = nullptr;
    clearList(layouts);
    // The old layouts are gone at this point, so the swap leaves the local list empty and there is
    // nothing more to release.
    layouts.swap(read);
    updateMenus();
    int16_t stored = 0;
    // The last field may be absent; the layouts are already in place, so this does not make the
    // load fail.
    if (stream->readInt16(stored))
        reserved = stored;
    return true;
}

// Reads a layout list followed by the index of the wanted entry. The result is null on bad data or
// an index out of range; otherwise the caller owns a reference.
UWindowLayout* UWindowManager::readLayout(FArchive& archive)
{
    UWindowLayoutList list;
    bool read = loadLayoutList(archive, list);
    int32_t index = -1;
    FStream* stream = archive.getStream();
    UWindowLayout* result = nullptr;
    if (read && stream && stream->readInt32(index) && index >= 0 && index < int32_t(list.size())) {
        result = list[size_t(index)];
        // Taken before the list is cleared, or the chosen layout would be released with the
        // others.
        result->incRef();
    }
    clearList(list);
    return result;
}

// Handles two kinds of message: "Interpret" for commands, also used to reach them by key, and
// "MenuSelect" for the items built above. A result of 1 means the message was taken, even if the
// operation itself then did nothing.
int32_t UWindowManager::receiveMessage(FMessage* message)
{
    if (!gWindowManagerEnabled)
        return -1;
    if (!message)
        return 0;
    if (message->isName("Interpret")) {
        if (!(flags & kCommandsEnabled))
            return 0;
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return -1;
        FTypes::String category(action->getCategory());
        const char* name = action->getName() ? action->getName() : "";
        if (category.compare("Window Layout", 0) == 0) {
            if (std::strcmp(name, "New") == 0)
                newLayout(true);
            else if (std::strcmp(name, "Recapture") == 0)
                recaptureLayout();
            else if (std::strcmp(name, "Organize") == 0)
                openPanel();
            else if (std::strncmp(name, "Layout", 6) == 0) {
                // "Layout 3" gives 3, which is index 2 by place, or the layout whose ID is 3 when
                // IDs are in use. Without a positive number no layout is applied.
                int32_t n = managerNumberAfter(name, 7);
                if (n > 0)
                    applyLayout(usesLayoutIDs() ? indexOfID(n, false) : n - 1);
            }
            return 1;
        }
        if (category.compare("Workspaces", 0) == 0) {
            if (std::strcmp(name, "New") == 0)
                newWorkspace(true);
            else if (std::strcmp(name, "Lock/Unlock Active Workspace") == 0)
                toggleWorkspaceLock(getActiveWorkspaceIndex());
            else if (std::strcmp(name, "Organize") == 0)
                openPanel();
            else {
                int32_t n = 0;
                // The length test requires at least one character after "Workspace" and the space.
                // "Workspace 4" then gives 4, and so index 3 or the workspace with ID 4.
                if (std::strncmp(name, "Workspace", 9) == 0 && std::strlen(name) > 10)
                    n = managerNumberAfter(name, 10);
                int32_t index = n;
                if (n > 0)
                    index = usesLayoutIDs() ? indexOfID(n, true) : n - 1;
                // An ID without a workspace arrives as -1, which activateWorkspace refuses.
                activateWorkspace(index);
            }
            return 1;
        }
        return 0;
    }
    if (message->isName("MenuSelect")) {
        if (!(flags & kCommandsEnabled))
            return -1;
        // The tags come from buildWorkspacesMenu and related menus. Within the two ranges,
        // subtracting the first tag gives the index, and an index whose entry is gone is refused
        // by the called method.
        int32_t tag = int32_t(message->getInt("Tag"));
        if (tag == kTagNewLayout)
            newLayout(true);
        else if (tag == kTagOrganizeLayouts || tag == kTagOrganize)
            openPanel();
        else if (tag >= kTagFirstLayout && tag <= kTagLastLayout)
            applyLayout(tag - kTagFirstLayout);
        else if (tag == kTagRecapture)
            recaptureLayout();
        else if (tag == kTagNewWorkspace)
            newWorkspace(true);
        else if (tag >= kTagFirstWorkspace && tag <= kTagLastWorkspace)
            activateWorkspace(tag - kTagFirstWorkspace);
        else if (tag == kTagLock)
            toggleWorkspaceLock(getActiveWorkspaceIndex());
        return 1;
    }
    return 0;
}
