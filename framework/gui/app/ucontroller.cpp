#include "framework/gui/app/ucontroller.h"

#include "framework/core/geditmodifiers.h"
#include "framework/gui/app/utooltips.h"

#include "framework/gui/app/ucursor.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/uscheme.h"

#include "framework/base/cmstring.h"
#include "framework/core/fexception.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/fthread.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/utimer.h"
#include "framework/core/utranslator.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/fs/folders.h"
#include "platform/sys/user.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

UController* gController = nullptr;

namespace {

uint32_t uControllerNextIdle = 0;
int32_t uControllerUnknownAlerts = 0;
UEventReceiver* uControllerReceiver = nullptr;
std::string uControllerCompany = "Korvelund";


std::string uControllerExecutableFolder()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

struct UControllerIdleGuard
{
    explicit UControllerIdleGuard(FRecursiveLock& lock)
        : lock(lock)
    {
        lock.lock();
    }
    ~UControllerIdleGuard() { lock.unlock(); }
    FRecursiveLock& lock;
};

// Components reach the controller by the platform interfaces' ids.
FUnknown* uControllerPlatformFactory()
{
    return gController ? static_cast<IPlatform2*>(gController) : nullptr;
}

void uControllerRegisterHostClasses()
{
    FHostClasses::registerClass(IPlatform::iid, uControllerPlatformFactory);
    FHostClasses::registerClass(IPlatform2::iid, uControllerPlatformFactory);
}

FStartupRegistration uControllerHostClasses(uControllerRegisterHostClasses);

} // namespace

UController::UController(int32_t mode)
    : mode(mode)
{
    gController = this;
    mainThread = std::this_thread::get_id();
    UValueProxy::setMainThread(mainThread);
    installServices();
    if (!initPlatform()) {
        quitRequested = true;
        discardStartupHooks();
    }
}

UController::~UController()
{
    // No tag outlives the windows and the controller.
    gToolTipCollection.hide();
    runTerminators();
    if (cursorObject)
        cursorObject->release();
    cursorObject = nullptr;
    if (menuBar) {
        menuBar->detachPlatformMenu();
        menuBar->release();
        menuBar = nullptr;
    }
    removeEventHandlers();
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<FUnknown*>(static_cast<CmObject*>(this)));
    emptyReleaseLater();
    removeServices();
    UScheme::releaseSchemes();
    if (gController == this)
        gController = nullptr;
}

int32_t UController::queryInterface(const FUID& id, void** obj)
{
    if (id == IPlatform::iid || id == IPlatform2::iid) {
        *obj = static_cast<IPlatform2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

bool UController::initPlatform()
{
    if (const char* name = getApplicationName(); name && name[0])
        platform::fs::setApplicationName(name);
    if (mode != kPluginMode) {
        applicationFolder = uControllerExecutableFolder();
        if (applicationFolder.empty())
            return false;
    }
    temporaryFolder = platform::fs::privateTempFolder();
    preferencesFolder = platform::fs::preferencesFolder(true);
    if (gEventHandler)
        gEventHandler->installApplicationHandlers();
    return true;
}

int32_t UController::receiveMessage(FMessage* message)
{
    if (message->isName("Notification")) {
        auto* text = cmCast<CmString>(message->getObject("Text"));
        UAlert::show(text ? text->text() : "");
        return 1;
    }
    if (message->isName("triggerMouseMove")) {
        dispatchMouseMove(gEventHandler ? gEventHandler->getMousePosition() : FTypes::Point());
        return 1;
    }
    return 0;
}

void UController::idle()
{
    onIdle();
    if (gEventHandler)
        gEventHandler->flushUpdateEvents();
}

int32_t UController::registerIdleHandler(IIdleHandler* handler)
{
    UControllerIdleGuard guard(idleLock);
    idleHandlers.push_back(handler);
    return kResultOk;
}

int32_t UController::unregisterIdleHandler(IIdleHandler* handler)
{
    UControllerIdleGuard guard(idleLock);
    auto found = std::find(idleHandlers.begin(), idleHandlers.end(), handler);
    if (found == idleHandlers.end())
        return 2;
    idleHandlers.erase(found);
    return kResultOk;
}

int32_t UController::beginProgress(const char* text)
{
    if (progressShown)
        return 4;
    progressCancel = false;
    const char* title = translateLiteral("Application Disabled");
    auto* dialog = new UProgressDialog(title, &progressCancel, UProgressDialog::kIndeterminate);
    dialog->setStatusText(text ? text : title);
    // Its show enters the modal-progress state; without a desktop the state is only marked.
    dialog->show();
    if (progressWindow != dialog)
        dialog->close();
    progressShown = true;
    return 0;
}

int32_t UController::beginProgressWindow(FUnknown* window)
{
    if (progressShown)
        return 4;
    auto* progress = window ? cmCast<UWindow>(window) : nullptr;
    if (!progress)
        return 2;
    progressShown = true;
    beginModalProgress(progress);
    return 0;
}

int32_t UController::endProgress()
{
    if (!progressShown)
        return 4;
    if (auto* dialog = cmCast<UProgressDialog>(progressWindow)) {
        dialog->close();
        progressCancel = false;
    }
    progressShown = false;
    if (progressWindow)
        endModalProgress(progressWindow);
    return 0;
}

void UController::leaveProgressMode(UWindow* window)
{
    if (!window || window != progressWindow)
        return;
    progressShown = false;
    endModalProgress(window);
}

void UController::sleep(int32_t ms)
{
    FThread::sleep(ms);
}

int32_t UController::getTicks()
{
    return static_cast<int32_t>(platform::ui::backend().getTicks());
}

bool UController::isMainThread()
{
    return std::this_thread::get_id() == mainThread;
}

int32_t UController::getKeyModifiers()
{
    return UInputState::getKeyModifiers();
}

void UController::setKeyModifiers(int32_t modifiers)
{
    UInputState::setKeyModifiers(modifiers);
}

int32_t UController::changeKeyModifiers(int32_t bits, bool on)
{
    int32_t modifiers = getKeyModifiers();
    modifiers = on ? (modifiers | bits) : (modifiers & ~bits);
    setKeyModifiers(modifiers);
    return modifiers;
}

int32_t UController::getEventMouseButtons()
{
    return UInputState::getEventMouseButtons();
}

int32_t UController::getMouseButtons()
{
    int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(x, y, buttons, modifiers);
    return buttons & UInputState::kAnyButton;
}

int32_t UController::readKeyModifiers()
{
    int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(x, y, buttons, modifiers);
    setKeyModifiers(UEventHandler::convertModifiers(modifiers));
    return getKeyModifiers();
}

bool UController::isDoubleClick()
{
    if (!gEventHandler)
        return false;
    if (gEventHandler->getDoubleClickAnswer() == -1)
        gEventHandler->setDoubleClickAnswer(gEventHandler->countClicks());
    return gEventHandler->getDoubleClickAnswer() == 2;
}

bool UController::checkDragStart()
{
    return gEventHandler && gEventHandler->checkDragStart();
}

bool UController::waitForKey(UKeyCode& key)
{
    return gEventHandler ? gEventHandler->waitForKey(key) : true;
}

void UController::reportException(const char* message)
{
    if (message) {
        UAlert::show(message);
    } else if (uControllerUnknownAlerts <= 4) {
        UAlert::show(translateLiteral("Unknown exception. You should save your work and relaunch the program."));
        ++uControllerUnknownAlerts;
    }
    mouseTracking = false;
}

bool UController::processEvents()
{
    try {
        runLoopStepHook();
        if (gEventHandler)
            gEventHandler->dispatchNextEvent(50);
        processMainLoopStep();
        refreshWindows();
        while (!menuBarsToUpdate.empty()) {
            UMenuBar* bar = menuBarsToUpdate.front();
            menuBarsToUpdate.erase(menuBarsToUpdate.begin());
            bar->update();
        }
    } catch (const FException& e) {
        reportException(e.getMessage());
    } catch (...) {
        reportException(nullptr);
    }
    return !quitRequested;
}

bool UController::hasPendingEvents()
{
    return gEventHandler && gEventHandler->hasPendingEvents();
}

void UController::processPendingEvents()
{
    if (pendingEventsDisabled)
        return;
    while (hasPendingEvents())
        processEvents();
    processMainLoopStep();
}

void UController::flushUpdates()
{
    onIdle();
    readKeyModifiers();
    platform::ui::Event draw;
    if (gEventHandler && platform::ui::backend().peekEvent(platform::ui::EventType::expose, 0, -1, &draw))
        gEventHandler->handleEvent(draw);
    refreshWindows();
}

bool UController::userCanceled()
{
    constexpr uint32_t kEscapeKeysym = 0xff1b;
    platform::ui::Backend& ui = platform::ui::backend();
    platform::ui::Event taken;
    return ui.peekEvent(platform::ui::EventType::keyDown, kEscapeKeysym, -1, &taken)
           || ui.peekEvent(platform::ui::EventType::keyDown, '.', platform::ui::kCommand, &taken);
}

bool UController::processNextEvent()
{
    if (hasPendingEvents())
        return processEvents();
    processMainLoopStep();
    return true;
}

void UController::run(UApplication* app)
{
    application = app;
    if (application)
        application->onStartup();
    if (menuBar)
        menuBar->install(nullptr);
    if (application)
        application->openPendingDocuments();
    while (!quitRequested) {
        try {
            while (processEvents()) {
            }
        } catch (const FException& e) {
            reportException(e.getMessage());
        }
        // Quit was asked for: the application may still refuse it, and so
        // may any window when the desktop closes them all.
        if (closingAll)
            break;
        if (application && !application->canQuit()) {
            quitRequested = false;
        } else if (desktop) {
            closingAll = true;
            quitRequested = desktop->closeAll();
            closingAll = false;
        }
    }
    emptyReleaseLater();
    if (menuBar)
        menuBar->detachPlatformMenu();
}

bool UController::onIdle()
{
    if (!mouseTracking && !progressShown && !waitCursor && gEventHandler) {
        FTypes::Point where = gEventHandler->getMousePosition();
        if (where.x != lastMousePosition.x || where.y != lastMousePosition.y) {
            dispatchMouseMove(where);
            lastMousePosition = where;
        }
    }
    if (idleRunning)
        return true;
    activatePending();
    reportFailedOpenings();
    uint32_t now = static_cast<uint32_t>(getTicks());
    int32_t ahead = static_cast<int32_t>(uControllerNextIdle - now);
    if (ahead <= 5)
        runIdleWork(now);
    else if (ahead > 10)
        uControllerNextIdle = 0; // recovers when the clock wrapped
    return true;
}

void UController::runIdleWork(uint32_t now)
{
    uControllerNextIdle = now + 10;
    idleRunning = true;
    if (!idleViews.empty()) {
        // A view may leave the list from its own idle call.
        std::vector<UView*> views(idleViews);
        for (UView* view : views)
            if (std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end())
                view->onIdle(static_cast<int64_t>(now));
    }
    {
        UControllerIdleGuard guard(idleLock);
        handlersRunning = true;
        if (!idleReceivers.empty()) {
            FMessage message("Idle");
            message.setInt("CurrentTicks", static_cast<int64_t>(now));
            for (size_t i = 0; i < idleReceivers.size(); ++i)
                if (CmObject* receiver = idleReceivers[i])
                    receiver->receiveMessage(&message);
        }
        for (size_t i = 0; i < idleHandlers.size(); ++i)
            idleHandlers[i]->onIdle();
        handlersRunning = false;
    }
    emptyReleaseLater();
    idleRunning = false;
    processMainLoopStep();
    emptyReleaseLater();
    refreshWindows();
    // A cancelled built-in progress dialog ends the modal progress.
    if (progressWindow && progressCancel)
        endProgress();
}

void UController::addIdleHandler(CmObject* receiver)
{
    UControllerIdleGuard guard(idleLock);
    idleReceivers.push_back(receiver);
}

void UController::removeIdleHandler(CmObject* receiver)
{
    UControllerIdleGuard guard(idleLock);
    auto found = std::find(idleReceivers.begin(), idleReceivers.end(), receiver);
    if (found != idleReceivers.end())
        idleReceivers.erase(found);
}

void UController::setIdleView(UView* view, bool state)
{
    auto found = std::find(idleViews.begin(), idleViews.end(), view);
    if (state && found == idleViews.end())
        idleViews.push_back(view);
    else if (!state && found != idleViews.end())
        idleViews.erase(found);
}

bool UController::setIdleSuspended(bool state)
{
    bool previous = idleRunning;
    idleRunning = state;
    return previous;
}

void UController::releaseLater(CmObject* object)
{
    if (!object)
        return;
    FGuard guard(releaseLock);
    releaseList.push_back(object);
}

int32_t UController::countReleaseLater()
{
    FGuard guard(releaseLock);
    return static_cast<int32_t>(releaseList.size());
}

void UController::emptyReleaseLater()
{
    std::vector<CmObject*> taken;
    {
        FGuard guard(releaseLock);
        taken.swap(releaseList);
    }
    // Released outside the lock: a release may hand over further objects.
    for (CmObject* object : taken)
        object->release();
}

void UController::invalidateMenuBar(UMenuBar* bar)
{
    if (!bar)
        bar = menuBar;
    if (!bar || (bar->getFlags() & UMenuBar::kUpdateQueued))
        return;
    bar->setFlags(bar->getFlags() | UMenuBar::kUpdateQueued);
    menuBarsToUpdate.push_back(bar);
}

void UController::setMenuBar(UMenuBar* bar)
{
    UMenuBar* old = menuBar;
    if (old) {
        old->detachPlatformMenu();
        menuBarsToUpdate.erase(std::remove(menuBarsToUpdate.begin(), menuBarsToUpdate.end(), old),
                               menuBarsToUpdate.end());
    }
    menuBar = bar;
    if (bar && old)
        bar->install(nullptr);
    if (old)
        old->release();
}

void UController::onTimer(UTimer* timer)
{
    if (!timer || !timer->getTarget())
        return;
    FMessage message("Timer");
    message.setObject("Timer", timer, 0);
    timer->getTarget()->receiveMessage(&message);
}

UTimer* UController::createTimer(CmObject* target, int32_t timerId, uint32_t intervalMs)
{
    return new UTimer(target, timerId, intervalMs);
}

void UController::destroyTimer(UTimer* timer)
{
    if (timer)
        timer->release();
}

void UController::postNotification(const char* text)
{
    if (!gMessenger)
        return;
    auto* message = new FMessage("Notification");
    message->setObject("Text", new CmString(text ? text : ""), 1);
    gMessenger->post(this, message);
    platform::ui::backend().wake();
}

const char* UController::getApplicationName() const
{
    return gApplication ? gApplication->getName() : "";
}

namespace {
UController::BundleNameHook uControllerBundleNameHook = nullptr;
} // namespace

void UController::setBundleNameHook(BundleNameHook hook) { uControllerBundleNameHook = hook; }

std::string UController::getBundleName() const
{
    if (mode == kPluginMode && uControllerBundleNameHook)
        return uControllerBundleNameHook();
    std::string folder = applicationFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

const char* UController::getCompanyName()
{
    return uControllerCompany.c_str();
}

void UController::setCompanyName(const char* name)
{
    uControllerCompany = name ? name : "";
}

std::string UController::getFolder(int32_t kind, bool /*nullForZero*/)
{
    auto userFolder = [](const char* name) {
        std::string home = platform::fs::homeFolder();
        if (home.empty())
            return std::string();
        std::string path = home + "/" + name;
        return platform::fs::makeFolders(path, 0700) ? path : std::string();
    };
    switch (kind) {
    case 1:
        return applicationFolder;
    case 2:
        return {};
    case 3:
        return temporaryFolder;
    case 4:
        return preferencesFolder;
    case 5:
        return platform::fs::homeFolder();
    case 6:
        return userFolder("Music");
    case 7:
        return userFolder("Documents");
    case 8:
        return userFolder("Videos");
    case 9:
        return userFolder("Pictures");
    default:
        return {}; // kind 0 included, whatever the flag
    }
}

void UController::sleepUntil(int32_t time)
{
    while (static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(getTicks())) > 0) {
        int32_t rest = static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(getTicks()));
        // A virtual clock does not move while we sleep: never sleep longer than asked once.
        FThread::sleep(rest);
        if (std::strcmp(platform::ui::backend().getName(), "headless") == 0)
            break;
    }
}

int32_t UController::parseKeyModifiers(const char* text)
{
    return parseModifierText(text);
}

const char* UController::keyModifiersText(int32_t modifiers)
{
    return modifierText(modifiers);
}

int32_t UController::cursorIdFromName(const char* name)
{
    return UCursor::findId(name);
}

const char* UController::cursorName(int32_t id)
{
    return UCursor::getName(id);
}

void UController::refreshWindows()
{
    if (desktop)
        for (UWindow* window : desktop->getAllWindows())
            window->presentImmediateDrawing();
}

void UController::removeEventHandlers()
{
    if (gEventHandler)
        gEventHandler->removeApplicationHandlers();
}

void UController::setEventReceiver(UEventReceiver* receiver)
{
    uControllerReceiver = receiver;
}

UEventReceiver* UController::getEventReceiver()
{
    return uControllerReceiver;
}

int32_t UController::getUnknownExceptionAlerts()
{
    return uControllerUnknownAlerts;
}

void UController::resetUnknownExceptionAlerts()
{
    uControllerUnknownAlerts = 0;
}

uint32_t UController::getNextIdleTime()
{
    return uControllerNextIdle;
}

void UController::setNextIdleTime(uint32_t time)
{
    uControllerNextIdle = time;
}

bool UController::getUserName(std::string& name)
{
    name = platform::sys::userFullName();
    return !name.empty();
}

bool UController::getMachineName(std::string& name)
{
    char text[256] = {};
    if (gethostname(text, sizeof(text) - 1) != 0 || !text[0])
        return false;
    name = text;
    return true;
}
