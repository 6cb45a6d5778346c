#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/flock.h"
#include "framework/core/funknown.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/base/upoint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class UApplication;
class UControllerServices;
class UDesktop;
class UMenuBar;
class UTimer;
class UCursor;
class UView;
class UWindow;

// Work that every idle pass runs, registered from any thread.
class IIdleHandler : public FUnknown
{
public:
    virtual void onIdle() = 0;

    static constexpr FUID iid { 0x5E0B3C61, 0x2B9D4E7A, 0x9F41D2C8, 0x0A6B7E15 };

protected:
    ~IIdleHandler() = default;
};

// What plug-in components may ask of the platform; not counted.
class IPlatform : public FUnknown
{
public:
    virtual void idle() = 0;
    virtual int32_t registerIdleHandler(IIdleHandler* handler) = 0;
    virtual int32_t unregisterIdleHandler(IIdleHandler* handler) = 0;
    virtual void setWaitCursor(bool state) = 0;
    virtual bool isWaitCursor() = 0;
    virtual void showCursor(bool state) = 0;
    virtual int32_t beginProgress(const char* text) = 0;
    virtual int32_t beginProgressWindow(FUnknown* window) = 0;
    virtual int32_t endProgress() = 0;
    virtual bool isModal() = 0;
    virtual void sleep(int32_t ms) = 0;
    virtual int32_t getTicks() = 0;

    static constexpr FUID iid { 0x759BEAA7, 0x51174612, 0xAC736F59, 0x458878A3 };

protected:
    ~IPlatform() = default;
};

class IPlatform2 : public IPlatform
{
public:
    virtual bool isQuitting() = 0;
    virtual bool isApplicationActive() = 0;
    virtual bool isMainThread() = 0;
    virtual bool userCanceled() = 0;
    virtual int32_t getKeyModifiers() = 0;
    virtual bool isDoubleClick() = 0;
    virtual bool checkDragStart() = 0;

    static constexpr FUID iid { 0x1BC82887, 0x0EE84A33, 0x8981D81E, 0x7B58EC93 };

protected:
    ~IPlatform2() = default;
};

// Where translated input goes until windows route it themselves: keys,
// mouse moves and clicks and the window events. The driver and tests log
// what reaches it. Main thread.
class UEventReceiver
{
public:
    virtual ~UEventReceiver() = default;
    virtual bool onKeyDown(const UKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(const UKeyCode& /*key*/) { return false; }
    // Global coordinates with no window, else the window's own.
    virtual bool onMouseMove(UWindow* /*window*/, const FTypes::Point& /*where*/) { return false; }
    virtual bool onMouseDown(UWindow* /*window*/, const FTypes::Point& /*where*/) { return false; }
    virtual bool onMouseUp(UWindow* /*window*/, const FTypes::Point& /*where*/) { return false; }
    // "activate", "deactivate", "close", "draw", "bounds", "minimize", "maximize", "restore".
    // Answer false to refuse a close.
    virtual bool onWindowEvent(UWindow* /*window*/, const char* /*what*/) { return true; }
};

// The process's platform controller: the main-loop step, the standalone loop,
// the idle pass, objects released later on the main thread, modifiers and
// ticks. Not counted: its owner, the application object, deletes it.
class UController : public CmObject, public IPlatform2
{
    CM_DECLARE_IDENTITY(UController, CmObject)
public:
    enum : int32_t { kPluginMode = 3 };

    explicit UController(int32_t mode);
    ~UController() override;
    UController(const UController&) = delete;
    UController& operator=(const UController&) = delete;
    UController* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    int32_t receiveMessage(FMessage* message) override;

    // IPlatform and IPlatform2.
    void idle() override;
    int32_t registerIdleHandler(IIdleHandler* handler) override;
    int32_t unregisterIdleHandler(IIdleHandler* handler) override;
    void setWaitCursor(bool state) override;
    bool isWaitCursor() override { return waitCursor; }
    void showCursor(bool state) override;
    int32_t beginProgress(const char* text) override;
    int32_t beginProgressWindow(FUnknown* window) override;
    int32_t endProgress() override;
    bool isModal() override { return modal || progressShown; }
    void sleep(int32_t ms) override;
    // The backend's clock in milliseconds, modulo 2^32.
    int32_t getTicks() override;
    bool isQuitting() override { return quitRequested; }
    bool isApplicationActive() override { return applicationActive; }
    bool isMainThread() override;
    // Escape or Command-period waiting in the event queue; that key event is
    // taken, every other stays queued.
    bool userCanceled() override;
    int32_t getKeyModifiers() override;
    bool isDoubleClick() override;
    bool checkDragStart() override;

    bool initPlatform();
    int32_t getMode() const { return mode; }

    // One main-loop step; false once quit is requested.
    bool processEvents();
    void processPendingEvents();
    // A long job's redraw: the idle pass (short while busy), the modifiers,
    // at most one waiting draw event, and what the windows drew goes out.
    void flushUpdates();
    bool processNextEvent();
    bool hasPendingEvents();
    void setPendingEventsDisabled(bool state) { pendingEventsDisabled = state; }
    void run(UApplication* application);
    void requestQuit() { quitRequested = true; }
    // Whoever asked the loops to end (a plug-in's host closing the editor
    // from inside them) lets the toolkit run on once they returned.
    void withdrawQuit() { quitRequested = false; }

    // The idle pass; always true.
    bool onIdle();
    void addIdleHandler(CmObject* receiver);
    void removeIdleHandler(CmObject* receiver);
    void setIdleView(UView* view, bool state);
    // Answers the previous state.
    bool setIdleSuspended(bool state);
    // Takes over the caller's reference; released by the next idle pass.
    void releaseLater(CmObject* object);
    int32_t countReleaseLater();

    void invalidateMenuBar(UMenuBar* bar);
    UMenuBar* getMenuBar() const { return menuBar; }
    // Takes over the caller's reference.
    void setMenuBar(UMenuBar* bar);
    UApplication* getApplication() const { return application; }
    void setApplication(UApplication* app) { application = app; }

    void onTimer(UTimer* timer);
    UTimer* createTimer(CmObject* target, int32_t timerId, uint32_t intervalMs);
    void destroyTimer(UTimer* timer);
    void postNotification(const char* text);

    const char* getApplicationName() const;
    // The file name of the bundle the application folder came from: the
    // application's, or in plug-in mode the module's (through the hook the
    // plug-in installs).
    std::string getBundleName() const;
    using BundleNameHook = std::string (*)();
    static void setBundleNameHook(BundleNameHook hook);
    static const char* getCompanyName();
    static void setCompanyName(const char* name);
    const std::string& getApplicationPath() const { return applicationFolder; }
    const std::string& getTemporaryFolder() const { return temporaryFolder; }
    const std::string& getPreferencesFolder() const { return preferencesFolder; }
    // A well-known folder's path, empty when there is none (see the kinds in the implementation).
    std::string getFolder(int32_t kind, bool nullForZero);

    // False when the platform gives none.
    static bool getUserName(std::string& name);
    static bool getMachineName(std::string& name);
    void allowSystemSleep(bool state) { keepAwake = !state; }
    bool getTooltipsEnabled() const { return tooltipsEnabled; }
    void setTooltipsEnabled(bool state) { tooltipsEnabled = state; }
    void sleepUntil(int32_t time);

    // Buttons held now: 1 primary, 2 middle, 4 secondary.
    int32_t getMouseButtons();
    int32_t getEventMouseButtons();
    int32_t readKeyModifiers();
    void setKeyModifiers(int32_t modifiers);
    int32_t changeKeyModifiers(int32_t bits, bool on);
    bool waitForKey(UKeyCode& key);

    static int32_t parseKeyModifiers(const char* text);
    // One buffer that every call reuses.
    static const char* keyModifiersText(int32_t modifiers);
    static int32_t cursorIdFromName(const char* name);
    static const char* cursorName(int32_t id);

    void removeEventHandlers();
    // Presents what the windows drew outside their draw events.
    void refreshWindows();

    bool isMouseTracking() const { return mouseTracking; }
    bool isHandlersRunning() const { return handlersRunning; }

    // Input routing (global points). While a receiver is set it gets the
    // input instead (tests, the driver's plain scripts).
    bool dispatchKeyDown(const UKeyCode& key);
    bool dispatchKeyUp(const UKeyCode& key);
    // The window the event arrived in, when given, is the target: a child
    // window inside a host's window, or the window that holds the pointer's
    // grab once the pointer has left every window of ours.
    bool dispatchMouseMove(const FTypes::Point& where, UWindow* arrivedIn = nullptr);
    bool dispatchMouseDown(const FTypes::Point& where, UWindow* arrivedIn = nullptr);
    bool dispatchMouseUp(const FTypes::Point& where, UWindow* arrivedIn = nullptr);
    static void setEventReceiver(UEventReceiver* receiver);
    static UEventReceiver* getEventReceiver();
    // Answers the previous state; ending tracking moves the mouse where it is.
    bool setMouseTracking(bool state);
    void getLastMousePosition(FTypes::Point& p) const { p = lastMousePosition; }
    void setMousePosition(const FTypes::Point& p);
    // Moves the pointer itself there (a pop-up slider puts it on its handle
    // and back) and records the point.
    void warpMousePosition(const FTypes::Point& p);
    void getMousePosition(FTypes::Point& p);
    UView* getHoverView() const { return hoverView; }
    // While set, wheel events over other windows are ignored (a pop-up's own loop).
    void setCaptureWindow(UWindow* window) { captureWindow = window; }
    UWindow* getCaptureWindow() const { return captureWindow; }

    // Keyboard focus. kClearFocus clears it without telling the view.
    static inline UView* const kClearFocus = reinterpret_cast<UView*>(intptr_t(-1));
    bool handleNavigationKey(const UKeyCode& key);
    bool moveFocus(bool forward, bool withinGroup);
    void setFocus(UView* view);
    UView* getFocusView() const { return focusView; }
    void killFocus();
    void restoreFocus();
    UView* getTextInputView() const { return textInputView; }
    void setTextInputView(UView* view);
    void endTextInput(UWindow* window);
    void focusWindow(UWindow* window);
    // A view goes away: no role of it is left.
    void forgetView(UView* view);

    // Cursors by theme id (the names of cursorName); kNoCursor shows the
    // arrow, kShowAgain shows the current one again. False for an unknown id.
    enum : int32_t { kCursorObject = -3, kNoCursor = -2, kShowAgain = -1 };
    bool setCursor(int32_t cursor, UView* owner);
    // A cursor object, whose reference the controller takes over; false for a
    // cursor that is neither a theme shape nor has data. getCursor then
    // answers kCursorObject.
    bool setCursor(UCursor* cursor, UView* owner);
    UCursor* getCursorObject() const { return cursorObject; }
    int32_t getCursor() const { return cursor; }
    UView* getCursorOwner() const { return cursorOwner; }

    // Window planes (the desktop's) and activation.
    void addDocumentWindow(UWindow* window);
    void addDialog(UWindow* window);
    void addPanel(UWindow* window);
    void addPopupWindow(UWindow* window);
    void addFullScreenWindow(UWindow* window);
    // By the window's kind.
    void addWindow(UWindow* window);
    void selectWindow(UWindow* window);
    int32_t removeWindow(UWindow* window);
    void setLastActiveWindow(UWindow* window, bool active);
    UWindow* getLastActiveWindow() const { return lastActiveWindow; }
    bool isActiveWindow(const UWindow* window) const;
    bool isActivationPending() const { return activationPending; }
    bool isClosingAll() const { return closingAll; }

    // Modal loops: runs until endModal for the window; 1.
    int32_t runModalLoop(UWindow* window);
    void endModal(UWindow* window);
    bool isModalLoop() const { return modal; }
    // What runs a modal loop's events; the default does main-loop steps until
    // the loop ends or quit is requested. Tests and the driver run their own.
    using ModalLoopRunner = std::function<void(UWindow* window)>;
    static void setModalLoopRunner(ModalLoopRunner runner);
    // One step of a loop that tracks the mouse while a button is held: the
    // idle pass, and what the views drew goes to the screen; false once quit
    // is requested. The runner, when set, runs in each step as well (the
    // driver feeds its script's next line there).
    bool trackIdle();
    using TrackingStepRunner = std::function<void()>;
    static void setTrackingStepRunner(TrackingStepRunner runner);
    static bool hasTrackingStepRunner();
    // Runs at the start of every processEvents pass. Embedded in a host, every
    // such pass is a loop of the toolkit's own (a menu, a dialog) that keeps
    // the host's loop waiting: the hook lets the host idle meanwhile.
    using LoopStepHook = std::function<void()>;
    static void setLoopStepHook(LoopStepHook hook);
    // Open pop-ups are told that they lost the activation (most close).
    void deactivatePopups();
    // Whether a modal window of ours stands over the window (any window but
    // the front modal one and the pop-ups): it takes no press, wheel or key.
    bool isBlockedByModal(const UWindow* window) const;
    // The front modal window raised over the windows it blocks (a window
    // manager may keep the raise for itself); with the keys again, when a
    // window manager focused one of them.
    void bringModalToFront(bool withKeys);
    // Whether endModal ended the innermost loop of the window.
    bool isModalLoopEnded(UWindow* window) const;
    void beginModalProgress(UWindow* window);
    void endModalProgress(UWindow* window);
    UWindow* getModalProgressWindow() const { return progressWindow; }
    // A progress dialog that closes leaves the modal-progress state itself.
    void leaveProgressMode(UWindow* window);
    void setApplicationActive(bool state);

    // Tests: how many unknown-exception alerts were shown in this process.
    static int32_t getUnknownExceptionAlerts();
    static void resetUnknownExceptionAlerts();
    // The idle work's next due time.
    static uint32_t getNextIdleTime();
    static void setNextIdleTime(uint32_t time);

private:
    void runIdleWork(uint32_t now);
    // The tooltip collection hears the move over the active window.
    void updateToolTip(UWindow* target, const FTypes::Point& where);
    void activatePending();
    void installServices();
    void removeServices();
    // What views drew at once outside draw events goes to the screen.
    void presentWindows();
    void showCursorNow(int32_t id);
    void resetHover();
    void clearFocusOf(UView* old);
    void emptyReleaseLater();
    void reportException(const char* message);

    bool quitRequested = false;
    static void runLoopStepHook();
    bool modal = false;
    bool applicationActive = true;
    bool mouseTracking = false;
    bool idleRunning = false;
    bool handlersRunning = false;
    bool waitCursor = false;
    bool keepAwake = false;
    bool pendingEventsDisabled = false;
    bool tooltipsEnabled = true;
    bool progressShown = false;
    // Set by the built-in progress dialog when the user cancels.
    bool progressCancel = false;
    int32_t mode;
    UMenuBar* menuBar = nullptr;
    UApplication* application = nullptr;
    bool closingAll = false;
    bool activationPending = false;
    int32_t pendingPlane = 0;
    bool cursorShown = true;
    int32_t cursor = kNoCursor;
    UView* cursorOwner = nullptr;
    UCursor* cursorObject = nullptr;
    UView* textInputView = nullptr;
    UView* focusView = nullptr;
    UView* savedFocusView = nullptr;
    UView* hoverView = nullptr;
    UWindow* lastActiveWindow = nullptr;
    UWindow* captureWindow = nullptr;
    UWindow* progressWindow = nullptr;
    // The windows of the running modal loops, innermost last, and whether each ended.
    std::vector<std::pair<UWindow*, bool>> modalLoops;
    UDesktop* desktop = nullptr;
    UControllerServices* services = nullptr;
    std::vector<UView*> idleViews;
    FRecursiveLock idleLock;
    std::vector<CmObject*> idleReceivers;
    std::vector<IIdleHandler*> idleHandlers;
    FLock releaseLock;
    std::vector<CmObject*> releaseList;
    FTypes::Point lastMousePosition;
    std::vector<UMenuBar*> menuBarsToUpdate;
    std::thread::id mainThread;
    std::string applicationFolder;
    std::string temporaryFolder;
    std::string preferencesFolder;
};

// The process's controller and its interface for components; null before
// the application object made it and after it went.
extern UController* gController;
