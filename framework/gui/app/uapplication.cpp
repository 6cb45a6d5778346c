/*
 * Carries the application from construction through start-up to an ordered teardown. The
 * constructor sets up messenger, controller and registrations; run() then prepares schemes,
 * initializers, menu bar and window mover before it enters the controller's loop, and onStartup()
 * finishes the work once a background skin load has ended. Documents named early wait in a pending
 * list until then. Menu choices come back as messages with a tag: 1 to 7 for File, 8 to 15 for
 * Edit, 16 for the about box.
 */
#include "framework/gui/app/uapplication.h"

#include "framework/base/cmstring.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fclassregistry.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fscriptobject.h"
#include "framework/files/nmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/fthread.h"
#include "framework/gui/app/uaboutdialog.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ufileselector.h"
#include "platform/ui/ui.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/uskinloader.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowmanagerseam.h"
#include "framework/gui/views/uwindowmover.h"
#include "framework/core/utranslator.h"
#include "framework/gui/lists/umenu.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

UApplication* gApplication = nullptr;

namespace {

// A function-local static is built at first use, so files can be queued before an application
// object exists.
std::vector<std::string>& uApplicationPending()
{
    static std::vector<std::string> pending;
    return pending;
}

// Anything stat() can reach counts, a folder as well; an empty path is answered without asking the
// system.
bool uApplicationFileExists(const std::string& file)
{
    struct stat info {};
    return !file.empty() && stat(file.c_str(), &info) == 0;
}

// Loads the last skin on a thread of its own; the main thread polls the state.
class SkinLoadThread : public FThread
{
public:
    explicit SkinLoadThread(UApplication* application)
        : application(application)
    {
    }
    int32_t run() override
    {
        // The states are 1 while loading, 0 when a skin was loaded and -1 when none could be;
        // onStartup() waits for the change from 1. Errors are not shown from this thread, as
        // loadLastSkin() gets false.
        application->setSkinLoadState(1);
        application->setSkinLoadState(application->loadLastSkin(false) ? 0 : -1);
        return 0;
    }

private:
    UApplication* application;
};

} // namespace

UApplication::UApplication(int32_t mode, const char* text, bool flag)
    : flag(flag)
    , guiThread(new FGUIThread)
{
    name = text ? text : translateLiteral("Application");
    // Set before the controller and the registrations are made, so code they run can already reach
    // the application.
    gApplication = this;
    // The queue goes with the application before it; a new one starts with it again.
    if (!gMessenger)
        gMessenger = FMessenger::getMain();
    NMessenger::setProgramName(name.c_str());
    NMessenger::setProgramVersion(version.c_str());
    controller = new UController(mode);
    if (controller->isQuitting()) {
        // A controller that is already quitting leaves the registrations unrun; the destructor
        // sees that in registrationsRan and discards them.
        failed = true;
    } else {
        runStartupRegistrations();
        registrationsRan = true;
    }
}

UApplication::~UApplication()
{
    UDragPack::clearCurrent();
    // The copied objects go; the system clipboard keeps its text.
    gClipboard->UDataPackage::removeAll();
    // The loader thread works on this object and on the skin manager, so it must have ended before
    // either is taken apart.
    if (skinLoadThread) {
        skinLoadThread->join(-1);
        delete skinLoadThread;
    }
    // The window manager goes while the windows and menus it knows still exist.
    if (UWindowManagerSeam::destroyManager)
        UWindowManagerSeam::destroyManager();
    delete UWindowMover::get();
    // Cleared right after the delete, so a later get() cannot return the freed mover.
    UWindowMover::set(nullptr);
    // The skin manager, then the skin builder (and with it the UI script
    // context), then the script engines, before the controller and the views
    // they served.
    delete gSkinManager;
    gSkinManager = nullptr;
    USkinLoader::instance()->shutdown();
    delete FScriptEngineList::getGlobal();
    delete controller;
    controller = nullptr;
    discardStartupHooks();
    if (!registrationsRan)
        discardStartupRegistrations();
    // These are the references the application kept for itself in createMenuBar(); the bar's own
    // are separate.
    if (fileMenu)
        fileMenu->release();
    if (editMenu)
        editMenu->release();
    delete guiThread;
    // Edit-menu updates and other notices may still wait for it.
    if (gMessenger)
        gMessenger->cancelPosted(this);
    // The network messenger stops before the queue its messages go through.
    if (NMessenger* net = NMessenger::getGlobal())
        net->stop();
    gMessenger = nullptr;
    // Another application object may have taken the pointer over meanwhile; then it stays.
    if (gApplication == this)
        gApplication = nullptr;
    // Last, after every object that holds a class record; a later lookup builds it again.
    FClassRegistry::terminate();
}

void UApplication::forgetObject(CmObject* object)
{
    if (UWindowManagerSeam::forgetObject)
        UWindowManagerSeam::forgetObject(object);
}

void UApplication::setName(const char* text)
{
    name = text ? text : "";
    NMessenger::setProgramName(name.c_str());
}

void UApplication::setVersion(const char* text, const char* detail)
{
    version = text ? text : "";
    versionDetail = detail ? detail : "";
    NMessenger::setProgramVersion(version.c_str());
}

bool UApplication::initialize()
{
    return runPreInitializers();
}

// One scheme serves every role by default. The reference from new is given up at the end, after
// the scheme has been set everywhere.
bool UApplication::createSchemes()
{
    auto* scheme = new UScheme;
    UScheme::setApplicationScheme(scheme);
    UScheme::setDialogScheme(scheme);
    UScheme::setAddedWindowScheme(scheme);
    UScheme::setCurrent(scheme);
    scheme->release();
    return true;
}

UWindowMover* UApplication::createWindowMover()
{
    return new UWindowMover;
}

bool UApplication::prepareSchemes()
{
    if (!createSchemes())
        return false;
    // Each distinct scheme once.
    UScheme* app = UScheme::getApplicationScheme();
    UScheme* dialog = UScheme::getDialogScheme();
    UScheme* added = UScheme::getAddedWindowScheme();
    // Repeated schemes become null and are skipped. With the default createSchemes() the list is
    // app, null, null, so the system colors and fonts load once; with a separate dialog scheme
    // shared by added windows it is app, dialog, null.
    for (UScheme* s : { app, dialog != app ? dialog : nullptr, added != app && added != dialog ? added : nullptr })
        if (s) {
            s->loadSystemColors();
            s->loadSystemFonts();
        }
    return true;
}

void UApplication::run()
{
    if (gController->isQuitting()) {
        failed = true;
        return;
    }
    // Every text shown from here on is translated.
    if (gTranslator)
        gTranslator->loadDictionary();
    prepareSchemes();
    // Taken before the about box appears, so the time spent in the initializers counts toward its
    // display time.
    int32_t start = gController->getTicks();
    showAbout(true);
    if (aboutWindow)
        gController->processPendingEvents();
    initialize();
    // Initialization reports failure through this member. Each early exit closes the start-up box
    // and discards the hooks that would otherwise stay queued.
    if (failed) {
        closeAbout();
        discardStartupHooks();
        return;
    }
    if (!runInitializers()) {
        closeAbout();
        discardStartupHooks();
        failed = true;
        return;
    }
    gController->setMenuBar(createMenuBar());
    // Keeps the start-up box up until startupWindowTime ticks have passed since start, or until a
    // mouse button or modifier key is down. If the initializers already took longer, the loop ends
    // in its first pass. The box itself is closed later, in onStartup().
    while (aboutWindow) {
        if (gController->getMouseButtons() || gController->getKeyModifiers())
            break;
        if (gController->getTicks() - start > startupWindowTime)
            break;
        gController->sleep(20);
    }
    // The old mover is deleted before createWindowMover() supplies the next, so two never exist
    // side by side.
    delete UWindowMover::get();
    UWindowMover::set(createWindowMover());
    useToolkitDialogsOnScreen();
    gController->run(this);
}

// Without a screen nobody could press a button, so the headless backend keeps the dialogs layer's
// scripted answers and the result is false.
bool UApplication::useToolkitDialogsOnScreen()
{
    if (std::strcmp(platform::ui::backend().getName(), "headless") == 0)
        return false;
    UAlert::setToolkitBackend(true);
    UFileSelector::setToolkitBackend(true);
    return true;
}

void UApplication::onStartup()
{
    runPostInitializers();
    if (!gController->getApplicationPath().empty() && chdir(gController->getApplicationPath().c_str()) != 0) {
        // Start-up goes on in whatever folder we are.
    }
    // startSkinLoadThread() sets the state to 1 before its thread starts, so this wait cannot slip
    // through ahead of the load.
    while (getSkinLoadState() == 1)
        FThread::sleep(100);
    // The quit is only requested here; the remaining steps still run before the controller can act
    // on it.
    if (getSkinLoadState() == -1)
        gController->requestQuit();
    closeAbout();
    if (gController->getMenuBar())
        gController->getMenuBar()->install(nullptr);
    openPendingDocuments();
}

void UApplication::addPendingDocument(const std::string& file)
{
    uApplicationPending().push_back(file);
}

// Skips argv[0], empty arguments and anything that starts with a dash. For "app -x one two" the
// files queued are "one" and "two".
void UApplication::addCommandLineDocuments(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && argv[i][0] && argv[i][0] != '-')
            addPendingDocument(argv[i]);
}

void UApplication::openPendingDocuments()
{
    if (uApplicationPending().empty())
        return;
    std::vector<std::string> paths;
    // The swap empties the shared list before anything is opened, so a file queued while these
    // open goes into a fresh list and does not disturb this loop.
    paths.swap(uApplicationPending());
    openDocuments(paths);
}

// Builds the bar and its two menus and can be called again, since menus from an earlier call are
// released first. The tag numbers are a contract with findMenuItem() and receiveMessage(): change
// them in all three places.
UMenuBar* UApplication::createMenuBar()
{
    auto* bar = new UMenuBar(this, getName());
    if (fileMenu)
        fileMenu->release();
    if (editMenu)
        editMenu->release();
    fileMenu = new UMenu(translateLiteral("File"));
    fileMenu->addItem(translateLiteral("New"), 1, this);
    fileMenu->addItem(translateLiteral("Open..."), 2, this);
    fileMenu->addItem(translateLiteral("Close"), 3, this);
    fileMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    fileMenu->addItem(translateLiteral("Save"), 4, this);
    fileMenu->addItem(translateLiteral("Save As..."), 5, this);
    fileMenu->addItem(translateLiteral("Revert"), 6, this);
    fileMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    if (UMenuItem* quit = fileMenu->addItem(translateLiteral("Quit"), 7, this))
        quit->setName("quit item");

    editMenu = new UMenu(translateLiteral("Edit"));
    // Undo and Redo keep their own enabling and start disabled.
    editMenu->addItem(translateLiteral("Undo"), 8, this, nullptr, UMenuItem::kFixedEnabling);
    editMenu->addItem(translateLiteral("Redo"), 9, this, nullptr, UMenuItem::kFixedEnabling);
    editMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    editMenu->addItem(translateLiteral("Cut"), 10, this);
    editMenu->addItem(translateLiteral("Copy"), 11, this);
    editMenu->addItem(translateLiteral("Paste"), 12, this);
    editMenu->addItem(translateLiteral("Delete"), 13, this);
    editMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    editMenu->addItem(translateLiteral("Select All"), 14, this);
    editMenu->addItem(translateLiteral("Select None"), 15, this);
    editMenu->setFlags(editMenu->getFlags() | UMenuItem::kNeverDisabled);

    // The bar holds a reference of its own; the application keeps its own.
    fileMenu->addRef();
    editMenu->addRef();
    bar->addMenu(fileMenu);
    bar->addMenu(editMenu);
    return bar;
}

namespace {

// Returns the first match or null. Separators carry tag 0, so callers search with tags from 1 up.
UMenuItem* uApplicationFindByTag(UMenu* menu, int32_t tag)
{
    if (!menu)
        return nullptr;
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item && item->getTag() == tag)
            return item;
    }
    return nullptr;
}

} // namespace

UMenuItem* UApplication::findMenuItem(int32_t tag)
{
    // Tag 7 is looked for in the File menu first and, once the bar is installed, in the
    // application menu. Tag 16 belongs to neither range and is found only there.
    UMenuItem* item = nullptr;
    if (tag >= 1 && tag <= 7)
        item = uApplicationFindByTag(fileMenu, tag);
    else if (tag >= 8 && tag <= 15)
        item = uApplicationFindByTag(editMenu, tag);
    // Installing the bar moves Quit (and About, Preferences) to the application menu.
    if (!item && tag >= 1 && tag <= 16 && gController && gController->getMenuBar())
        item = uApplicationFindByTag(gController->getMenuBar()->getApplicationMenu(), tag);
    return item;
}

// An answer of 1 means the message was dealt with, 0 leaves it to others. The menu tags answered
// here are 7 (Quit) and 16 (about).
int32_t UApplication::receiveMessage(FMessage* message)
{
    if (message->isName("MenuSelect")) {
        int64_t tag = message->getInt("Tag");
        if (tag == 7) {
            // A refusal by canQuit() still counts as handled, so the choice goes no further.
            if (canQuit())
                gController->requestQuit();
            return 1;
        }
        if (tag == 16) {
            showAbout(false);
            return 1;
        }
        return 0;
    }
    if (message->isName("MenuCanSelect")) {
        // Must accept the same tags as the MenuSelect branch above, or an item would be enabled
        // without effect or the reverse.
        int64_t tag = message->getInt("Tag");
        return tag == 7 || tag == 16 ? 1 : 0;
    }
    if (message->isName("AppStartedTwice")) {
        if (auto* line = cmCast<CmString>(message->getObject("CommandLine"))) {
            std::string text = line->text() ? line->text() : "";
            // The whole line is taken as one path: quotes are dropped, then blanks at both ends,
            // while inner spaces stay. A quoted /tmp/a b followed by a space becomes /tmp/a b, and
            // a blank line becomes the empty string.
            text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
            size_t first = text.find_first_not_of(" \t\r\n");
            size_t last = text.find_last_not_of(" \t\r\n");
            text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
            openFile(text.c_str());
        }
        return 1;
    }
    return 0;
}

// Shows nothing at start-up, so aboutWindow stays null and run() goes past its waiting loop unless
// a window was set.
void UApplication::showAbout(bool atStartup)
{
    if (!atStartup)
        UAlert::show(getName());
}

void UApplication::closeAbout()
{
    UWindow* window = aboutWindow;
    // Cleared before the window is closed, so code that runs during the close finds no about
    // window and a second call does nothing.
    aboutWindow = nullptr;
    if (!window)
        return;
    if (window->isKindOf("UModalDialog")) {
        // Closing ends a modal run; a splash box that ran none goes from the screen.
        window->close();
        window->hide();
        window->release();
    } else {
        window->close();
    }
}

// Setting another window, or null, closes the current one first; setting the same window again
// leaves it open.
void UApplication::setAboutWindow(UWindow* window)
{
    if (aboutWindow && aboutWindow != window)
        closeAbout();
    aboutWindow = window;
}

void UApplication::setStartupStatus(const char* text)
{
    // The cast gives null when there is no about window or it is of another class, and the text is
    // then dropped.
    auto* about = cmCast<UAboutDialog>(aboutWindow);
    if (!about)
        return;
    std::string status = text ? text : "";
    // With a status line even an empty text is shown, behind the prefix; without one an empty text
    // is ignored and the rest goes in unprefixed.
    if (about->hasStatusLine())
        status = std::string(translateLiteral("Initializing: ")) + status;
    else if (status.empty())
        return;
    about->setStatusText(status.c_str());
    if (gController)
        gController->idle();
}

// Opens nothing here and reports false; the other open calls end in this one, so it is the place
// to supply a document type.
bool UApplication::openDocument(const std::string& /*path*/, bool /*flag*/)
{
    return false;
}

bool UApplication::openDocuments(const std::vector<std::string>& paths)
{
    bool any = false;
    for (const std::string& file : paths)
        any = openDocument(file, false) || any;
    return any;
}

bool UApplication::openFile(const char* text)
{
    return openDocument(text ? text : "", false);
}

bool UApplication::onKeyDown(const UKeyCode& key, bool /*flag*/)
{
    // The menu bar gets the key before the command bindings, so a menu shortcut wins over a
    // command on the same key. An event with neither character nor virtual key skips the menus.
    if ((key.character || key.virtualKey) && gController && gController->getMenuBar() &&
        gController->getMenuBar()->handleKey(key))
        return true;
    // Keys nobody used run the commands bound to them.
    return gCommandManager && gCommandManager->handleKey(key);
}

// Checks run from cheap to costly: the file, the manager's opinion, parsing, then the
// application's own acceptance. Any of them ends the load with false, and showErrors decides
// whether the messages built here appear. Without a skin manager its two checks are left out.
bool UApplication::loadSkin(const std::string& skinPath, bool showErrors)
{
    char text[4096];
    if (!uApplicationFileExists(skinPath)) {
        if (showErrors) {
            // snprintf cuts a very long path to fit the buffer and still ends the text with a
            // null.
            std::snprintf(text, sizeof(text), "Skin file '%s' not found!", skinPath.c_str());
            UAlert::show(text);
        }
        return false;
    }
    if (gSkinManager) {
        if (!gSkinManager->acceptsFile(skinPath, showErrors))
            return false;
        if (!gSkinManager->isKnownPack(skinPath)) {
            if (showErrors) {
                std::snprintf(text, sizeof(text), "'%s' is not a valid skin file for this application!",
                              skinPath.c_str());
                UAlert::show(text);
            }
            return false;
        }
    }
    USkinLoader* wizard = USkinLoader::instance();
    if (!wizard->loadSkin(skinPath)) {
        if (showErrors) {
            std::string message = "Skin parsing failed";
            std::string error = wizard->getErrorText();
            if (!error.empty())
                message += ": " + error;
            std::string context = wizard->getContextText();
            if (!context.empty())
                message += "\nContext: " + context;
            UAlert::show(message.c_str());
        }
        return false;
    }
    // Resources are finished before the dependents are told, since those may use them at once.
    wizard->finishResources();
    wizard->notifySkinDependents();
    // A skin refused here becomes neither the current one nor the one remembered for the next
    // start.
    if (!acceptsLoadedSkin())
        return false;
    if (gSkinManager)
        gSkinManager->setCurrent(skinPath);
    if (gDefaultPool)
        if (FDefaults* defaults = gDefaultPool->getDefaults("UApplication"))
            defaults->setString("LastSkinfile", skinPath.c_str());
    return true;
}

// Tries the remembered skin, then the default, then the first known pack, and stops at the first
// that loads. Failed paths are noted so none is parsed twice: if the remembered skin is also the
// default and fails, the next attempt is the first pack.
bool UApplication::loadLastSkin(bool showErrors)
{
    std::vector<std::string> failedPaths;
    auto failedBefore = [&](const std::string& p) {
        return std::find(failedPaths.begin(), failedPaths.end(), p) != failedPaths.end();
    };
    std::string last;
    if (gDefaultPool)
        if (FDefaults* defaults = gDefaultPool->getDefaults("UApplication", 0, false))
            if (const char* text = defaults->getString("LastSkinfile"))
                last = text;
    // A remembered file counts only while the skin manager still knows it; otherwise the default
    // is next.
    if (!last.empty() && gSkinManager && gSkinManager->isKnownPack(last)) {
        if (uApplicationFileExists(last) && loadSkin(last, showErrors))
            return true;
        failedPaths.push_back(last);
    }
    if (!gSkinManager)
        return false;
    std::string fallback = gSkinManager->getDefaultSkinPath();
    if (!fallback.empty() && !failedBefore(fallback)) {
        if (loadSkin(fallback, showErrors))
            return true;
        failedPaths.push_back(fallback);
    }
    std::string first = gSkinManager->getFirstPackPath();
    if (!first.empty() && !failedBefore(first))
        return loadSkin(first, showErrors);
    return false;
}

void UApplication::startSkinLoadThread()
{
    // The pointer stays set after the load has ended, so an application starts this thread at most
    // once.
    if (skinLoadThread)
        return;
    setSkinLoadState(1);
    skinLoadThread = new SkinLoadThread(this);
    skinLoadThread->start("SkinLoad");
}

// Gives rising numbers from the clock: seconds times 1000, cut to 32 bits, plus the last three
// digits of the ticks. For 1700000000 seconds and 12345 ticks that is 3487918080 + 345 =
// 3487918425.
uint32_t UApplication::newUniqueStamp()
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    uint32_t ticks = gController ? static_cast<uint32_t>(gController->getTicks()) : 0;
    uint32_t stamp = static_cast<uint32_t>(seconds) * 1000u + ticks % 1000u;
    // A second call at the same moment, a clock set back or the 32-bit wrap after about 49.7 days
    // would repeat or lower the number; counting on from the last one avoids that. In the example
    // above the next stamp is 3487918426.
    if (stamp <= lastStamp)
        stamp = lastStamp + 1;
    lastStamp = stamp;
    return stamp;
}
