// The controller's routing half: mouse and keys to windows and views, the
// keyboard focus, hover and cursors, the desktop's planes, activation and
// modal loops; and the services that views and windows reach it through.
#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnapplication.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/uwindowmanagerseam.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/ucommandservices.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/app/uieventhook.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/app/utexteditorwindows.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/views/uchildwindow.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowmover.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace {

// An empty function tests false, so until a runner is installed runModalLoop drives its own loop,
// and trackIdle and the loop step simply skip theirs. These three belong to the process rather
// than to one controller.
UController::ModalLoopRunner uControllerModalRunner;
UController::TrackingStepRunner uControllerTrackingRunner;
UController::LoopStepHook uControllerLoopStepHook;

// Several ids share a shape: 1 and 3 are both the crosshair, 6 and 8 the horizontal resize.
// Whatever has no case becomes the arrow, and callers rely on that: setCursor passes 0 for
// kNoCursor, and kCursorObject lands here too before showCursorNow puts the object's own shape in
// its place.
platform::ui::Cursor uControllerPlatformCursor(int32_t id)
{
    using platform::ui::Cursor;
    switch (id) {
    case 1:
    case 3:
        return Cursor::crosshair;
    case 2:
        return Cursor::ibeam;
    case 4:
        return Cursor::hand;
    case 5:
        return Cursor::move;
    case 6:
    case 8:
        return Cursor::resizeHorizontal;
    case 7:
    case 9:
        return Cursor::resizeVertical;
    case 10:
        return Cursor::wait;
    case 17:
        return Cursor::notAllowed;
    default:
        return Cursor::arrow;
    }
}

// The virtual key code of Escape.
constexpr uint8_t kControllerEscapeKey = 6;

// Null answers false. setLastActiveWindow uses this to keep such windows out of the active role.
bool uControllerIsPopupOrFullScreen(const UWindow* window)
{
    return window && (window->isKindOf("UPopupWindow") || window->isKindOf("UFullScreenWindow"));
}

} // namespace

// What views and windows ask of the shell, answered by the controller and the desktop.
class UControllerServices : public UWindowServices
{
public:
    // Keeps a reference, so the controller has to outlive this object; removeServices deletes it
    // on the controller's behalf.
    explicit UControllerServices(UController& c)
        : controller(c)
    {
    }
    UView* getFocusView() override { return controller.getFocusView(); }
    void setFocus(UView* view) override { controller.setFocus(view); }
    void killFocus() override { controller.killFocus(); }
    // A null window ends the text input whichever window it is in.
    void endTextInput() override { controller.endTextInput(nullptr); }
    UView* getTextInputView() override { return controller.getTextInputView(); }
    void setTextInputView(UView* view) override { controller.setTextInputView(view); }
    int32_t getMouseButtons() override { return controller.getMouseButtons(); }
    void getMousePosition(FTypes::Point& global) override { controller.getMousePosition(global); }
    bool setMouseTracking(bool state) override { return controller.setMouseTracking(state); }
    // Views that ask for this move the real pointer, so it goes to warpMousePosition; the
    // controller's own setMousePosition would merely record the point.
    void setMousePosition(const FTypes::Point& global) override { controller.warpMousePosition(global); }
    void showCursor(bool state) override { controller.showCursor(state); }
    FTypes::Rect getMainScreenRect() override
    {
        return gDesktop ? gDesktop->getMainScreenArea() : UWindowServices::getMainScreenRect();
    }
    bool trackIdle() override { return controller.trackIdle(); }
    bool isDoubleClick() override { return controller.isDoubleClick(); }
    bool showHelpTopic(const char* topic) override
    {
        UOnlineHelp* help = UOnlineHelp::get();
        return help && help->showTopic(topic);
    }
    bool checkDragStart() override { return controller.checkDragStart(); }
    // Whoever follows the desktop (the windows browser) hears of it on the main loop.
    void windowListChanged() override
    {
        if (gDesktop)
            gDesktop->deferChanged();
    }
    void menuDestroyed(CmObject* menu) override
    {
        if (gApplication)
            gApplication->menuDestroyed(menu);
    }
    void triggerMouseMove() override
    {
        // Posted as a message to the controller instead of calling dispatchMouseMove here, so the
        // caller is not re-entered by hover and cursor changes while it is still changing its
        // views.
        if (gMessenger)
            gMessenger->post(static_cast<CmObject*>(&controller), new FMessage("triggerMouseMove"), true);
    }
    void setIdleView(UView* view, bool state) override { controller.setIdleView(view, state); }
    // The two sides take their arguments in opposite order. The controller's answer is dropped, so
    // an unknown cursor id leaves the cursor as it was without telling the view.
    void setCursor(UView* owner, int32_t cursor) override { controller.setCursor(cursor, owner); }
    int32_t getCursor(UView*& owner) override
    {
        owner = controller.getCursorOwner();
        return controller.getCursor();
    }
    void forgetTooltip(UView* view) override { gToolTipCollection.viewRemoved(view); }
    void viewDestroyed(UView* view) override
    {
        // The event hook, the tooltips and the controller hold plain pointers to views. They let
        // go of this one before the base class does its part, so nothing that runs later can reach
        // the dying view through them.
        if (IUIEventHook* hook = IUIEventHook::get())
            hook->forgetView(view);
        gToolTipCollection.viewRemoved(view);
        controller.forgetView(view);
        UWindowServices::viewDestroyed(view);
    }
    bool isApplicationActive() override { return controller.isApplicationActive(); }
    void setActiveWindow(UWindow* window, bool state) override { controller.setLastActiveWindow(window, state); }
    UWindow* getActiveWindow() override { return controller.getLastActiveWindow(); }
    void focusWindow(UWindow* window) override { controller.focusWindow(window); }
    void selectWindow(UWindow* window) override { controller.selectWindow(window); }
    void windowClosed(UWindow* window) override
    {
        // The desktop and the controller's roles lose the window first; the base class then finds
        // it already off its plane.
        controller.removeWindow(window);
        UWindowServices::windowClosed(window);
    }
    bool isFrontWindow(const UWindow* window) override { return controller.isActiveWindow(window); }
    bool isFrontDocumentWindow(const UWindow* window) override
    {
        // Differs from isFrontWindow in a modal loop: isActiveWindow then answers true for
        // whatever window is asked about, while this still compares with the top plane's front
        // window.
        return gDesktop && window && gDesktop->getTopPlaneView() == window;
    }
    void moveToBottomOfPlane(UWindow* window) override
    {
        if (gDesktop)
            if (UWindowPlane* plane = gDesktop->getPlane(gDesktop->findPlaneOf(window)))
                plane->moveToBottom(window);
    }
    void closeWindowsOfKind(const char* className) override
    {
        if (gDesktop)
            gDesktop->closeWindows(className);
    }
    void setCaptureWindow(UWindow* window) override { controller.setCaptureWindow(window); }
    bool processEvents() override { return controller.processEvents(); }
    // Embedded in a host's window, it is still one of ours: on the top plane,
    // so that hit tests, activation and closing at quit find it.
    void openChildWindow(UWindow* window) override
    {
        // findPlaneOf is negative for a window on no plane. The test keeps a window that is opened
        // again from being added a second time.
        if (gDesktop && window && gDesktop->findPlaneOf(window) < 0)
            controller.addDocumentWindow(window);
    }
    void startIdleTimer() override
    {
        if (gEventHandler)
            gEventHandler->startIdleTimer();
    }
    void attachToDesktop(UWindow* window) override
    {
        // Same guard as for child windows, but addWindow picks the plane by the window's kind.
        if (gDesktop && window && gDesktop->findPlaneOf(window) < 0)
            controller.addWindow(window);
    }
    bool mayCloseWindows() override
    {
        // The close-while-modal setting lifts the refusal for modal loops alone. A modal progress
        // window refuses the close whatever that setting says.
        if (controller.isModalLoop() && !UWindow::getCloseWhileModal())
            return false;
        return !controller.getModalProgressWindow();
    }
    FTypes::Rect getDesktopBounds() override
    {
        return gDesktop ? gDesktop->getDesktopRect() : UWindowServices::getDesktopBounds();
    }
    FTypes::Rect getCenteringArea() override
    {
        if (!gDesktop)
            return UWindowServices::getCenteringArea();
        FTypes::Rect area;
        // One display, or none reported, gives the main screen's area; from two displays on it is
        // the rectangle of display 0.
        if (gDesktop->getDisplayCount() < 2)
            area = gDesktop->getMainScreenArea();
        else
            gDesktop->getScreenRect(0, area, false);
        return area;
    }
    int32_t getApplicationMode() override { return controller.getMode(); }
    UMenuBar* getMenuBar() override { return controller.getMenuBar(); }
    void queueMenuBarUpdate(UMenuBarBase* menuBar) override
    {
        controller.invalidateMenuBar(cmCast<UMenuBar>(menuBar));
    }
    // An entry of any bar's window menu: the application's or a window's own.
    bool isWindowMenuItemFor(CmObject* item, const UWindow* window) override
    {
        // Three things must hold: the object is a menu item, it carries the window-entry tag, and
        // it targets this very window. The tag alone would match the entries of other windows as
        // well.
        auto* entry = cmCast<UMenuItem>(item);
        return entry && entry->getTag() == UMenuBar::kTagWindowEntry && entry->getTarget() == window;
    }
    bool popupContextMenu(UWindow* window, UView* view, const FTypes::Point& /*where*/) override
    {
        // The menu lives on the stack and is gone once popup has returned, so nothing may keep a
        // pointer to it. The point passed in is not used.
        UContextMenu menu(translateLiteral("Popup Menu"), window);
        return menu.popup(view, true);
    }

private:
    UController& controller;
};

namespace {

// Brings another program's window up through the display, for the file
// system's application records.
class UControllerWindowActivation : public FNApplication::IWindowActivation
{
public:
    bool bringProcessToFront(int64_t processId) override
    {
        return platform::ui::backend().raiseProcessWindow(processId);
    }
};

// Static, so the pointer handed to FNApplication stays valid; removeServices recognises its own
// registration by this address.
UControllerWindowActivation gControllerWindowActivation;

} // namespace

// The desktop is made last and removeServices deletes it first, so the window, command and text
// editor services are in place for the whole of its life. Keep the two methods mirrored when
// adding a service.
void UController::installServices()
{
    FNApplication::setWindowActivation(&gControllerWindowActivation);
    services = new UControllerServices(*this);
    UWindowServices::set(services);
    UCommandServices::install();
    UTextEditorDialog::installServices();
    desktop = new UDesktop;
}

void UController::removeServices()
{
    // The member is cleared before the delete. Methods of the controller that are called while the
    // desktop goes down then see no desktop and return early, instead of using one that is half
    // destroyed.
    if (desktop) {
        UDesktop* d = desktop;
        desktop = nullptr;
        delete d;
    }
    UTextEditorDialog::removeServices();
    UCommandServices::remove();
    // The global services pointer is cleared before the object is deleted, so it does not dangle
    // in between.
    if (services) {
        UWindowServices::set(nullptr);
        delete services;
        services = nullptr;
    }
    // Another activation object may have been registered since; only our own is taken out.
    if (FNApplication::getWindowActivation() == &gControllerWindowActivation)
        FNApplication::setWindowActivation(nullptr);
}

void UController::setModalLoopRunner(ModalLoopRunner runner)
{
    uControllerModalRunner = std::move(runner);
}

void UController::setLoopStepHook(LoopStepHook hook)
{
    uControllerLoopStepHook = std::move(hook);
}

void UController::runLoopStepHook()
{
    // Calling an empty std::function throws, hence the test.
    if (uControllerLoopStepHook)
        uControllerLoopStepHook();
}

void UController::setTrackingStepRunner(TrackingStepRunner runner)
{
    uControllerTrackingRunner = std::move(runner);
}

bool UController::hasTrackingStepRunner()
{
    return bool(uControllerTrackingRunner);
}

bool UController::trackIdle()
{
    onIdle();
    // A loop that polls the pointer sees the keys held now, not those of
    // the last event dispatched.
    readKeyModifiers();
    // Runs before the updates are flushed, so what the fed input changes can be drawn within the
    // same step.
    if (uControllerTrackingRunner)
        uControllerTrackingRunner();
    // Timers (the engine's notices among them) and the windows' updates run
    // while the button is held, and the step waits for them rather than
    // spinning; the loop itself polls the pointer and keys.
    if (gEventHandler)
        gEventHandler->flushUpdateEvents();
    // What a tracking view drew shows while the loop runs.
    refreshWindows();
    // Read last, so a quit requested by the idle pass, the runner or a timer in this step already
    // ends the caller's loop.
    return !quitRequested;
}

bool UController::isBlockedByModal(const UWindow* window) const
{
    if (!desktop || !window)
        return false;
    UWindow* modalWindow = desktop->getFrontModalWindow();
    // Pop-ups are exempt because a list opened from the modal window lies on the pop-up plane, not
    // on the modal one. Without that exception the dialog would block its own lists.
    return modalWindow && modalWindow != window && !desktop->getPopupPlane()->containsWindow(window);
}

void UController::bringModalToFront(bool withKeys)
{
    UWindow* modalWindow = desktop ? desktop->getFrontModalWindow() : nullptr;
    if (!modalWindow || !modalWindow->getPlatformWindow())
        return;
    platform::ui::backend().raiseWindow(modalWindow->getPlatformWindow());
    if (withKeys)
        platform::ui::backend().setKeyboardFocus(modalWindow->getPlatformWindow());
}

void UController::deactivatePopups()
{
    if (!desktop)
        return;
    // A copy, because deactivateWindow can close the pop-up and so change the plane's list during
    // the walk.
    std::vector<UWindow*> popups(desktop->getPopupPlane()->getWindows());
    for (UWindow* popup : popups)
        if (popup->isVisible())
            popup->deactivateWindow();
}

bool UController::setMouseTracking(bool state)
{
    bool previous = mouseTracking;
    mouseTracking = state;
    // While tracking is on, dispatchMouseMove returns before it looks at hover, so hover and
    // cursor may be stale by now. One move at the pointer's place brings them up to date. The flag
    // must already be false here, or that move would be ignored too. Going from false to false
    // sends nothing.
    if (previous && !state && !getEventReceiver()) {
        FTypes::Point where;
        getMousePosition(where);
        dispatchMouseMove(where);
    }
    return previous;
}

void UController::setMousePosition(const FTypes::Point& p)
{
    // The windowing layer does not warp the pointer; the position is only recorded.
    lastMousePosition = p;
}

void UController::warpMousePosition(const FTypes::Point& p)
{
    lastMousePosition = p;
    platform::ui::backend().warpPointer(p.x, p.y);
}

void UController::getMousePosition(FTypes::Point& p)
{
    // The event handler's position is preferred; the display is asked directly when there is no
    // handler, and the buttons and modifiers it reports along with the point are discarded.
    if (gEventHandler) {
        p = gEventHandler->getMousePosition();
        return;
    }
    int32_t buttons = 0, modifiers = 0;
    platform::ui::backend().getPointer(p.x, p.y, buttons, modifiers);
}

void UController::resetHover()
{
    // The cursor is reset only if the hover view set it; one owned by another view stays.
    // onMouseLeave is not sent from here, so callers send it beforehand.
    if (hoverView && cursorOwner == hoverView)
        setCursor(kNoCursor, nullptr);
    hoverView = nullptr;
}

// Picks a target window, offers the move to the current hover view, and if that does not keep it
// searches the target for a view that accepts onMouseEnter. That view becomes hoverView and gets
// the next moves first. Apart from a receiver's own answer the result is true on every path.
bool UController::dispatchMouseMove(const FTypes::Point& where, UWindow* arrivedIn)
{
    if (UEventReceiver* receiver = getEventReceiver())
        return receiver->onMouseMove(nullptr, where);
    // A window being moved or resized follows the mouse wherever it goes.
    if (UWindowMover* mover = UWindowMover::get())
        if (UWindow* tracked = mover->getTracked()) {
            mover->trackMouse(tracked, where);
            return true;
        }
    // In these states hover stays as it is: a tracking loop polls the pointer itself, and the wait
    // cursor or a progress window must not be replaced by a view's cursor.
    if (mouseTracking || waitCursor || progressWindow || !desktop)
        return true;
    UWindow* under = arrivedIn ? arrivedIn : desktop->findWindowAt(where);
    // A modal window is the target even when the pointer is over another window, so views in the
    // windows it blocks are not entered.
    UWindow* target = desktop->getFrontModalWindow();
    // A pop-up shown over a modal window (a list opened from it) is part of it.
    if (!target || (under && under->isVisible() && desktop->getPopupPlane()->containsWindow(under)))
        target = under;
    // A move taken from the pointer's place, not from an event, may lie where
    // the host has opened a window over an editor in its own (a menu): the
    // editor cannot see it, so the display tells; the pointer is not the
    // editor's there, and its views show no tags.
    if (!arrivedIn) {
        auto* child = cmCast<UChildWindow>(target);
        if (child && !platform::ui::backend().pointerOver(child->getPlatformWindow())) {
            gToolTipCollection.hide();
            return true;
        }
    }
    // The hover view goes first. If the pointer is still in its visible part and it takes the
    // move, nothing else is searched. If it declines, hover is kept for now and the search below
    // starts again from the window.
    if (hoverView && hoverView->isVisible()) {
        FTypes::Point p = where;
        hoverView->globalToLocal(p);
        FTypes::Rect visible;
        bool inside = hoverView->getVisibleRect(visible) && visible.pointInside(p);
        // The window is compared as well as the rectangle: a pop-up opened over the hover view
        // covers the same point, and the view then counts as left.
        if (inside && hoverView->getWindow() == target) {
            updateToolTip(target, where);
            if (hoverView->onMouseMove(p))
                return true;
        } else {
            gToolTipCollection.hide();
            // A view may refuse to be left by answering false. It then still receives the move,
            // although the pointer is outside, and keeps hover if it takes it. Otherwise hover is
            // dropped and the search goes on.
            bool left = hoverView->onMouseLeave(p);
            if (!left && hoverView->onMouseMove(p))
                return true;
            resetHover();
        }
    }
    // Tested only now, so that a view the pointer has left hears of it even when the new window is
    // disabled or there is none.
    if (!target || !target->isEnabled())
        return true;
    FTypes::Point inTarget = where;
    target->globalToLocal(inTarget);
    if (IUIEventHook* hook = IUIEventHook::get())
        hook->onMouseMove(target, inTarget);
    updateToolTip(target, where);
    // The window itself is asked before its subviews; if it accepts, none of them is entered.
    if (target->onMouseEnter(inTarget)) {
        hoverView = target;
        return true;
    }
    // Descends one level per round. Subviews are tried from the end of the list: the first to
    // accept the enter becomes the hover view, one that declines but has subviews is searched
    // next, and a leaf that declines is passed over for the view before it. With subviews A, B and
    // a container C all under the pointer, C is tried first, and if it declines the search moves
    // into C without asking B or A.
    UView* current = target;
    while (current) {
        // Reached when the hover view declined the move above. It is told to leave before its own
        // subviews are tried, since one of them may take over.
        if (current == hoverView) {
            FTypes::Point p = inTarget;
            bool left = hoverView->onMouseLeave(p);
            if (!left && hoverView->onMouseMove(p))
                return true;
            resetHover();
        }
        UView* next = nullptr;
        if (const std::vector<UView*>* list = current->getSubviews()) {
            // onMouseEnter may add or remove subviews, which would invalidate iterators into the
            // view's own list.
            std::vector<UView*> copy(*list);
            for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
                UView* s = *it;
                FTypes::Point p = where;
                s->globalToLocal(p);
                if (!s->isVisible() || !s->isEnabled() || !s->containsPoint(p))
                    continue;
                if (s->onMouseEnter(p)) {
                    hoverView = s;
                    return true;
                }
                if (s->getSubviewCount() > 0) {
                    next = s;
                    break;
                }
            }
        }
        current = next;
    }
    // Nobody took the move, so the arrow returns, but only over the target: a frame 200 wide gives
    // a right edge of 199. With a modal target and the pointer elsewhere, the cursor is left
    // alone.
    FTypes::Rect client(0, 0, target->getFrame().getWidth() - 1, target->getFrame().getHeight() - 1);
    if (client.pointInside(inTarget))
        setCursor(kNoCursor, nullptr);
    return true;
}

void UController::updateToolTip(UWindow* target, const FTypes::Point& where)
{
    // Only the active window shows tags.
    if (!tooltipsEnabled || !target || !target->isActive())
        return;
    FTypes::Point p = where;
    target->globalToLocal(p);
    gToolTipCollection.onMouseMove(target, p);
}

// A press passes the open pop-ups, the modal window and the progress window before a window gets
// it. Each place that stops it answers true, meaning handled; only a receiver or the window's own
// onMouseDown can answer false.
bool UController::dispatchMouseDown(const FTypes::Point& where, UWindow* arrivedIn)
{
    lastMousePosition = where;
    if (UEventReceiver* receiver = getEventReceiver())
        return receiver->onMouseDown(nullptr, where);
    if (mouseTracking || !desktop)
        return true;
    gToolTipCollection.hide();
    UWindow* window = arrivedIn ? arrivedIn : desktop->findWindowAt(where);
    // An editor in a host's window that a modal dialog of the host's stands
    // over is as blocked as the host's window.
    if (auto* child = cmCast<UChildWindow>(window);
        child && platform::ui::backend().hostModalShown(child->getPlatformWindow()))
        return true;
    // A click outside an open pop-up is the pop-up's: it deactivates (and
    // mostly closes) and the click goes no further. A click in the innermost
    // open menu is that menu's: the menus it opened from stay; one in an
    // outer menu closes only the menus opened from it.
    const bool inMenu = window && window->isKindOf("UMenuWindow") && window->isVisible();
    // UMenuWindow::getOpen is the innermost open menu, so this tells a press in the last submenu
    // from one in a menu further out.
    const bool inInnermostMenu = inMenu && window == UMenuWindow::getOpen();
    bool dismissed = false;
    // The plane lists its windows front first: those after the clicked one lie behind it.
    bool behindWindow = false;
    // A copy, since deactivating a pop-up may take it off the plane. It also serves the later test
    // whether the clicked window is a pop-up, which needs the plane as it was at the press.
    std::vector<UWindow*> popups(desktop->getPopupPlane()->getWindows());
    for (UWindow* popup : popups) {
        if (popup == window) {
            behindWindow = true;
            continue;
        }
        // While a menu is being tracked, other kinds of pop-up stay open and only menu windows can
        // be dismissed.
        if (!popup->isVisible() || (services->isMenuTracking() && !popup->isKindOf("UMenuWindow")))
            continue;
        // Say menu A opened B and B opened C, so the plane lists C, B, A. A press in B meets C
        // before B and closes it; A comes after B and stays. A press in C keeps all three. A press
        // outside the menus does not get here and closes them.
        if (inMenu && popup->isKindOf("UMenuWindow") && (inInnermostMenu || behindWindow))
            continue;
        popup->deactivateWindow();
        dismissed = true;
    }
    // A press in an outer menu does no more than close the menus opened from it, even if there
    // were none to close.
    if (inMenu && !inInnermostMenu)
        return true;
    if (dismissed || !window)
        return true;
    // A pop-up opened over a modal window takes its clicks as the modal window would.
    const bool inPopup = std::find(popups.begin(), popups.end(), window) != popups.end();
    UWindow* modalWindow = desktop->getFrontModalWindow();
    if (modalWindow && modalWindow != window && !inPopup) {
        // The press raised the window it blocks, under a window manager.
        bringModalToFront(false);
        return true;
    }
    if (progressWindow && progressWindow != window)
        return true;
    // isActiveWindow is true for every window during a modal loop, so no window is reordered then.
    // Otherwise the window comes to the front before it sees the press.
    if (!isActiveWindow(window))
        window->bringToFront();
    // Window coordinates count from the frame's corner: a press at (130, 90) in a window whose
    // frame starts at (100, 50) arrives as (30, 40).
    FTypes::Point p = where;
    p.x -= window->getFrame().left;
    p.y -= window->getFrame().top;
    if (IUIEventHook* hook = IUIEventHook::get())
        hook->onMouseDown(window, p);
    return window->onMouseDown(p);
}

bool UController::dispatchMouseUp(const FTypes::Point& where, UWindow* arrivedIn)
{
    if (UEventReceiver* receiver = getEventReceiver())
        return receiver->onMouseUp(nullptr, where);
    if (UWindowMover* mover = UWindowMover::get())
        if (UWindow* tracked = mover->getTracked()) {
            // The release point is tracked once more before the end, so the window finishes where
            // the button came up and not at the last move.
            mover->trackMouse(tracked, where);
            mover->trackEnd(tracked);
            return true;
        }
    if (mouseTracking || !desktop)
        return true;
    UWindow* window = arrivedIn ? arrivedIn : desktop->findWindowAt(where);
    if (!window || (progressWindow && progressWindow != window))
        return true;
    FTypes::Point p = where;
    p.x -= window->getFrame().left;
    p.y -= window->getFrame().top;
    if (IUIEventHook* hook = IUIEventHook::get())
        hook->onMouseUp(window, p);
    return window->onMouseUp(p);
}

// The key travels down a fixed chain and stops at the first taker: the view under the pointer for
// three special keys, an open menu, the focus view, focus navigation, the modal window, the front
// window and its menu bar, the full-screen window, and last the application. Reordering the steps
// changes who may override whom.
bool UController::dispatchKeyDown(const UKeyCode& key)
{
    if (UEventReceiver* receiver = getEventReceiver())
        return receiver->onKeyDown(key);
    if (!desktop)
        return false;
    gToolTipCollection.hide();
    // Escape gives up a resize under way.
    if (UWindowMover* mover = UWindowMover::get())
        if (UWindow* tracked = mover->getTracked(); tracked && key.virtualKey == kControllerEscapeKey) {
            mover->cancelResize(tracked);
            return true;
        }
    UWindow* front = desktop->getTopPlaneView();
    bool mouseInFront = false;
    // These three keys follow the pointer rather than the focus: the view under it is asked first,
    // then its parents up to the window. If none takes the key it goes on down the usual chain,
    // and mouseInFront lets the application know that the pointer was over the front window.
    if (key.character == 0 && (key.virtualKey == 54 || key.virtualKey == 55 || key.virtualKey == 56) && front) {
        FTypes::Point where;
        getMousePosition(where);
        if (front->hitTest(where)) {
            mouseInFront = true;
            FTypes::Point p = where;
            p.x -= front->getFrame().left;
            p.y -= front->getFrame().top;
            for (UView* v = front->findViewAt(p, true); v; v = v->getParent())
                if (v->onKeyDown(key))
                    return true;
        }
    }
    // An open menu sees the keys before the focus (Escape closes it).
    if (captureWindow && captureWindow->isKindOf("UMenuWindow") && captureWindow->onKeyDown(key))
        return true;
    // Comes before navigation, so a view that uses a navigation key itself keeps it.
    if (focusView && focusView->onKeyDown(key))
        return true;
    if (handleNavigationKey(key))
        return true;
    if (UWindow* modalWindow = desktop->getFrontModalWindow())
        if (modalWindow->onKeyDown(key))
            return true;
    // Whatever is left is swallowed while a progress window is up; neither the front window nor
    // the application sees it.
    if (progressWindow)
        return true;
    // The application object takes the keys nobody used, also before its loop runs.
    UApplication* keyApplication = application ? application : gApplication;
    // In a modal loop the application's answer is final: the front window, its menu bar and the
    // full-screen window are not asked.
    if (modal && keyApplication)
        return keyApplication->onKeyDown(key, mouseInFront);
    if (front) {
        if (front->onKeyDown(key))
            return true;
        if (front->getMenuBar() && front->getMenuBar()->handleKey(key))
            return true;
    }
    if (UWindow* full = desktop->getFrontFullScreenWindow())
        if (full->onKeyDown(key))
            return true;
    return keyApplication && keyApplication->onKeyDown(key, mouseInFront);
}

// A shorter chain than for key down: open menus, navigation, menu bars and the application take no
// part in releases.
bool UController::dispatchKeyUp(const UKeyCode& key)
{
    if (UEventReceiver* receiver = getEventReceiver())
        return receiver->onKeyUp(key);
    if (!desktop)
        return false;
    UWindow* front = desktop->getTopPlaneView();
    if (key.character == 0 && (key.virtualKey == 54 || key.virtualKey == 55 || key.virtualKey == 56) && front) {
        FTypes::Point where;
        getMousePosition(where);
        if (front->hitTest(where)) {
            FTypes::Point p = where;
            p.x -= front->getFrame().left;
            p.y -= front->getFrame().top;
            for (UView* v = front->findViewAt(p, true); v; v = v->getParent())
                if (v->onKeyUp(key))
                    return true;
        }
    }
    if (focusView && focusView->onKeyUp(key))
        return true;
    if (UWindow* modalWindow = desktop->getFrontModalWindow())
        if (modalWindow->onKeyUp(key))
            return true;
    return front && front->onKeyUp(key);
}

bool UController::handleNavigationKey(const UKeyCode& key)
{
    // Shift is not in this list because it reverses the direction of key 2 below; with the other
    // modifiers the key is left for later handlers.
    if (key.modifiers & (UKeyCode::kOption | UKeyCode::kCommand | UKeyCode::kControl))
        return false;
    uint8_t vk = key.virtualKey;
    // When the focus is in the text input view, the view around it may claim these keys before
    // they move the focus, so a control built around a text field can react to them. Keys 11 and
    // 13 are not offered this way.
    if (focusView && focusView == textInputView && (vk == 2 || vk == 12 || vk == 14 || vk == 15 || vk == 16))
        if (UView* parent = focusView->getParent())
            if (parent->onKeyDown(key))
                return true;
    // Key 2 walks through the whole window, backwards with Shift; 11 and 13 step back and forth
    // among the siblings of the focus view.
    switch (vk) {
    case 2:
        return moveFocus(!(key.modifiers & UKeyCode::kShift), false);
    case 11:
        return moveFocus(false, true);
    case 13:
        return moveFocus(true, true);
    default:
        return false;
    }
}

bool UController::moveFocus(bool forward, bool withinGroup)
{
    if (!desktop)
        return false;
    if (!focusView) {
        UWindow* start = desktop->getFrontModalWindow();
        if (!start)
            start = desktop->getTopPlaneView();
        // A move within a group needs a focus view to start from.
        if (!start || withinGroup)
            return false;
        if (UView* first = start->findFirstFocusable()) {
            setFocus(first);
            first->makeRectVisible(first->getClientRect());
        }
        return true;
    }
    // Group moves start from controls only; for other views the key stays unused.
    if (withinGroup && !focusView->isKindOf("UControl"))
        return false;
    // No view here orders its own candidates, so the search goes by tree order.
    UView* found = nullptr;
    UView* child = focusView;
    UView* container = focusView->getParent();
    // Looks for the next candidate beside the focus view, then beside its parent, and so on
    // outwards. A move within a group stops after the direct parent.
    while (container) {
        found = forward ? container->findNextFocusable(child) : container->findPreviousFocusable(child);
        if (found || withinGroup)
            break;
        child = container;
        container = container->getParent();
    }
    // Nothing further in that direction, so the search wraps around. With fields A, B and C,
    // forward from C finds A, and backward from A finds C. The root is the window, or the direct
    // parent for a group.
    if (!found) {
        UView* root = withinGroup ? focusView->getParent() : static_cast<UView*>(focusView->getWindow());
        if (root)
            found = forward ? root->findFirstFocusable() : root->findLastFocusable();
        if (!found)
            return false;
    }
    // With a single focusable view the wrap comes back to where it began; false leaves the key for
    // others.
    if (found == focusView)
        return false;
    setFocus(found);
    found->makeRectVisible(found->getClientRect());
    return true;
}

// Removes the focus frame and tells the view. It does not touch focusView, which callers clear
// beforehand. A detached view gets neither call, and one with deferred updates is told but not
// drawn.
void UController::clearFocusOf(UView* old)
{
    if (!old)
        return;
    if (old->isAttached()) {
        if (!old->isUpdateDeferred())
            old->drawFocusFrame(false);
        old->onBlur();
    }
}

void UController::setFocus(UView* view)
{
    if (!view)
        return;
    // The marker is not a real object, so it has to be compared before anything is called on the
    // pointer. Unlike killFocus, this path sends no onBlur and saves nothing.
    if (view == kClearFocus) {
        if (textInputView == focusView)
            textInputView = nullptr;
        focusView = nullptr;
        return;
    }
    UWindow* window = view->getWindow();
    if (!window)
        return;
    // The window remembers the view and focusWindow makes the switch, so both ways of moving the
    // focus share one blur and focus sequence. A view outside a window cannot get the focus.
    window->setFocusView(view);
    focusWindow(window);
}

void UController::focusWindow(UWindow* window)
{
    // A layout being restored keeps the focus where it is.
    if (!window || UWindowManagerSeam::restoring())
        return;
    window->onFocus();
    // Read after onFocus, so a view that the window chooses in that call counts.
    UView* wanted = window->getFocusView();
    if (wanted) {
        if (wanted == focusView)
            return;
        UView* old = focusView;
        // Cleared before the old view's onBlur and set before the new view's onFocus. Code called
        // from onBlur finds no focus view, and code called from onFocus finds the new one.
        focusView = nullptr;
        clearFocusOf(old);
        focusView = wanted;
        wanted->onFocus();
        if (!wanted->isUpdateDeferred())
            wanted->drawFocusFrame(true);
    } else if (focusView) {
        // The window has no focus view of its own, so the view that had the focus elsewhere loses
        // it.
        UView* old = focusView;
        focusView = nullptr;
        clearFocusOf(old);
    }
}

void UController::killFocus()
{
    // Kept for restoreFocus. A second call without a focus view saves null, and there is then
    // nothing to restore.
    savedFocusView = focusView;
    if (UView* old = focusView) {
        focusView = nullptr;
        if (UWindow* window = old->getWindow()) {
            // The window forgets the view too, otherwise the next focusWindow would focus it
            // again. restoreFocus puts this back.
            window->setFocusView(nullptr);
            if (!old->isUpdateDeferred())
                old->drawFocusFrame(false);
            old->onBlur();
        }
    }
    focusView = nullptr;
}

void UController::restoreFocus()
{
    // The saved pointer is usable here because forgetView clears it when its view goes away; null
    // simply leaves no focus.
    focusView = savedFocusView;
    if (focusView && focusView->isVisible()) {
        focusView->onFocus();
        if (UWindow* window = focusView->getWindow())
            window->setFocusView(focusView);
        if (!focusView->isUpdateDeferred())
            focusView->drawFocusFrame(true);
    }
}

void UController::setTextInputView(UView* view)
{
    if (view) {
        textInputView = view;
        return;
    }
    // Null ends the role silently: no onBlur is sent, and the view also drops out of the current
    // and the saved focus if it held them.
    if (savedFocusView == textInputView)
        savedFocusView = nullptr;
    if (focusView == textInputView)
        focusView = nullptr;
    textInputView = nullptr;
}

void UController::endTextInput(UWindow* window)
{
    if (textInputView && (!window || textInputView->getWindow() == window)) {
        UView* view = textInputView;
        // Cleared before onBlur, so a nested call from there finds no text input to end. focusView
        // is not changed here.
        textInputView = nullptr;
        view->onBlur();
    }
}

// Called while the view is being destroyed, so the pointer is compared and passed on, but no
// method of the view is called. Any new member that holds a view needs a line here.
void UController::forgetView(UView* view)
{
    if (!view)
        return;
    if (hoverView == view)
        hoverView = nullptr;
    if (cursorOwner == view) {
        // Done by hand because setCursor returns early while the wait cursor shows, and the owner
        // would stay behind.
        cursorOwner = nullptr;
        setCursor(kNoCursor, nullptr);
    }
    if (focusView == view)
        focusView = nullptr;
    if (savedFocusView == view)
        savedFocusView = nullptr;
    if (textInputView == view)
        textInputView = nullptr;
    // Windows are views, so a destroyed window passes through here as well and loses its roles.
    if (lastActiveWindow == view)
        lastActiveWindow = nullptr;
    if (progressWindow == view)
        progressWindow = nullptr;
    setIdleView(view, false);
}

// Puts a cursor on the screen without changing the recorded one. There are three outcomes: hidden
// when the cursor is switched off, a pixel image for a cursor object that is not a theme shape,
// and a platform shape for the rest.
void UController::showCursorNow(int32_t id)
{
    platform::ui::Cursor shown = cursorShown ? uControllerPlatformCursor(id) : platform::ui::Cursor::hidden;
    bool pixels = cursorShown && id == kCursorObject && cursorObject && !cursorObject->isTheme();
    if (cursorShown && id == kCursorObject && cursorObject && cursorObject->isTheme())
        shown = cursorObject->getThemeShape();
    platform::ui::CursorImage image;
    if (pixels)
        image = cursorObject->toCursorImage();
    // Every window of ours shows the same cursor.
    if (desktop)
        for (UWindow* window : desktop->getAllWindows())
            if (window->getPlatformWindow()) {
                if (pixels)
                    platform::ui::backend().setCursorImage(window->getPlatformWindow(), image);
                else
                    platform::ui::backend().setCursor(window->getPlatformWindow(), shown);
            }
}

// The caller's reference is used up on every path: released when the cursor is refused, otherwise
// kept until another cursor replaces it.
bool UController::setCursor(UCursor* object, UView* owner)
{
    if (!object)
        return setCursor(kNoCursor, owner);
    if (!object->isTheme() && !object->hasData()) {
        object->release();
        return false;
    }
    // Only after the new object was accepted, so a refused one leaves the current cursor intact.
    // Setting the same object again gives up the old reference and keeps the new one.
    if (cursorObject)
        cursorObject->release();
    cursorObject = object;
    cursor = kCursorObject;
    cursorOwner = owner;
    // Recorded but not shown while waiting; setWaitCursor(false) then shows it.
    if (!waitCursor)
        showCursorNow(kCursorObject);
    return true;
}

bool UController::setCursor(int32_t id, UView* owner)
{
    if (id != kNoCursor && id != kShowAgain && !cursorName(id))
        return false;
    // An id set while waiting is answered with true but not remembered, so the earlier cursor
    // returns afterwards. For kShowAgain the flag is cleared first, because setWaitCursor does
    // nothing when the state is unchanged.
    if (waitCursor) {
        if (id == kShowAgain) {
            waitCursor = false;
            setWaitCursor(true);
        }
        return true;
    }
    // Mouse moves that no view takes ask for the arrow again and again; this spares the walk over
    // all windows.
    if (id == cursor && owner == cursorOwner && id != kShowAgain)
        return true;
    if (id == kShowAgain) {
        showCursorNow(cursor);
        return true;
    }
    // kNoCursor is shown as id 0, which maps to the arrow, yet kNoCursor is what gets recorded and
    // what getCursor answers.
    showCursorNow(id == kNoCursor ? 0 : id);
    cursor = id;
    cursorOwner = owner;
    if (cursorObject)
        cursorObject->release();
    cursorObject = nullptr;
    return true;
}

void UController::setWaitCursor(bool state)
{
    // Calls are not counted: after two calls with true, a single false ends the wait cursor.
    if (state == waitCursor)
        return;
    waitCursor = state;
    showCursorNow(state ? 10 : (cursor == kNoCursor ? 0 : cursor));
}

void UController::showCursor(bool state)
{
    // Visibility is kept apart from the cursor and the wait state, so showing it again brings back
    // whichever of the two applies.
    cursorShown = state;
    showCursorNow(waitCursor ? 10 : (cursor == kNoCursor ? 0 : cursor));
}

void UController::addDocumentWindow(UWindow* window)
{
    if (!desktop || !window)
        return;
    // Asked before the new window is added, while this is still the old front window. The
    // highlight moves here; activation is a separate step.
    if (UWindow* front = desktop->getTopPlaneView()) {
        gToolTipCollection.hide();
        front->setHilite(false);
    }
    desktop->getTopPlane()->addView(window);
    window->setHilite(true);
}

void UController::addDialog(UWindow* window)
{
    addDocumentWindow(window);
}

void UController::addFullScreenWindow(UWindow* window)
{
    if (!desktop || !window)
        return;
    // The front document window loses its highlight although it is on another plane and stays
    // there.
    if (UWindow* front = desktop->getTopPlaneView())
        front->setHilite(false);
    desktop->getFullScreenPlane()->addView(window);
    window->setHilite(true);
}

void UController::addPanel(UWindow* window)
{
    if (desktop && window)
        desktop->getPanelPlane()->addView(window);
}

void UController::addPopupWindow(UWindow* window)
{
    if (desktop && window)
        desktop->getPopupPlane()->addView(window);
}

// The first matching kind decides, so a new kind derived from one of these must be tested before
// its base. Whatever matches none becomes a document window.
void UController::addWindow(UWindow* window)
{
    if (!window)
        return;
    if (window->isKindOf("UPopupWindow"))
        addPopupWindow(window);
    else if (window->isKindOf("UPanel"))
        addPanel(window);
    else if (window->isKindOf("UFullScreenWindow"))
        addFullScreenWindow(window);
    else if (window->isKindOf("UDialog"))
        addDialog(window);
    else
        addDocumentWindow(window);
}

// Modal dialogs are refused because runModalLoop handles their order. Panels and document windows
// are reordered on their planes; a window on another plane is merely restored from minimized and
// given the focus.
void UController::selectWindow(UWindow* window)
{
    if (!window || !desktop || window->isKindOf("UModalDialog"))
        return;
    uint64_t id = window->getPlatformWindow();
    if (window->isMinimized())
        window->setMinimized(false);
    int32_t plane = desktop->findPlaneOf(window);
    if (window->isKindOf("UPanel") || plane == UDesktop::kPanelPlane) {
        // Bringing up a panel does not deactivate the front document window.
        if (desktop->getFrontPanelWindow() != window) {
            if (id)
                platform::ui::backend().raiseWindow(id);
            desktop->getPanelPlane()->moveToTop(window);
        }
    } else if (plane == UDesktop::kDocumentPlane || plane < 0) {
        UWindow* front = desktop->getTopPlaneView();
        // The old front window is deactivated while it is still in front; then the display, the
        // plane and the activation follow. A window on no plane is added to the top one.
        if (front != window) {
            if (front)
                front->deactivateWindow();
            if (id) {
                platform::ui::backend().raiseWindow(id);
                platform::ui::backend().setKeyboardFocus(id);
            }
            if (plane < 0)
                desktop->getTopPlane()->addView(window);
            else
                desktop->getTopPlane()->moveToTop(window);
            window->activateWindow();
        } else if (lastActiveWindow != window) {
            // Already in front but not the active window, for instance after the role was cleared:
            // activating it is enough.
            window->activateWindow();
        }
    }
    if (!(window->getStyle() & UWindow::kNoFocusWindow))
        focusWindow(window);
}

int32_t UController::removeWindow(UWindow* window)
{
    if (!desktop || !window)
        return 1;
    // A first guess from the window's kind; the search below covers windows that sit elsewhere. A
    // dialog run by runModalLoop is on the modal plane, so the guess at the document plane fails
    // and the search finds it.
    int32_t plane = -1;
    if (window->isKindOf("UDocWindow") || window->isKindOf("UDialog"))
        plane = UDesktop::kDocumentPlane;
    else if (window->isKindOf("UPanel"))
        plane = UDesktop::kPanelPlane;
    else if (window->isKindOf("UFullScreenWindow"))
        plane = UDesktop::kFullScreenPlane;
    else if (window->isKindOf("UPopupWindow"))
        plane = UDesktop::kPopupPlane;
    bool removed = plane >= 0 && desktop->getPlane(plane)->removeView(window);
    if (!removed) {
        for (int32_t candidate : { UDesktop::kPanelPlane, UDesktop::kDocumentPlane, UDesktop::kModalPlane,
                                   UDesktop::kPopupPlane, UDesktop::kFullScreenPlane })
            if (desktop->getPlane(candidate)->removeView(window)) {
                plane = candidate;
                removed = true;
                break;
            }
    }
    // The next window is not activated here but in activatePending, on the plane this one left. If
    // several windows go before that, the last plane counts. While everything is being closed no
    // successor is wanted.
    if (removed && !closingAll) {
        activationPending = true;
        pendingPlane = plane;
    }
    // The roles are dropped without onBlur or onMouseLeave.
    if (focusView && focusView->getWindow() == window)
        focusView = nullptr;
    if (hoverView && hoverView->getWindow() == window)
        hoverView = nullptr;
    if (lastActiveWindow == window)
        lastActiveWindow = nullptr;
    if (captureWindow == window)
        captureWindow = nullptr;
    return 1;
}

void UController::activatePending()
{
    if (!activationPending || !desktop)
        return;
    // Cleared first, because activating a window can remove another one and set the flag again.
    activationPending = false;
    UWindow* front = desktop->getPlane(pendingPlane) ? desktop->getPlane(pendingPlane)->getFrontWindow() : nullptr;
    if (!front)
        return;
    front->setHilite(true);
    // An active window is highlighted again but not activated twice.
    if (front != lastActiveWindow)
        front->activateWindow();
}

void UController::setLastActiveWindow(UWindow* window, bool active)
{
    if (window && uControllerIsPopupOrFullScreen(window))
        return;
    // Compared below, so that activating the same window again does not close the pop-ups opened
    // from it.
    UWindow* previous = lastActiveWindow;
    if (active)
        lastActiveWindow = window;
    else
        lastActiveWindow = nullptr;
    // Another window became the active one: open pop-ups give way.
    if (active && window && window != previous)
        deactivatePopups();
}

bool UController::isActiveWindow(const UWindow* window) const
{
    // Tested before the null check: during a modal loop the answer is true whatever is passed in.
    if (modal)
        return true;
    if (!desktop || !window)
        return false;
    if (window->isKindOf("UPanel"))
        return desktop->getFrontPanelWindow() == window;
    if (window->isKindOf("UFullScreenWindow"))
        return desktop->getFrontFullScreenWindow() == window;
    return desktop->getTopPlaneView() == window;
}

// Blocks until the window's loop ends, and loops may nest. The setup before the loop is undone in
// the lines after it, so a step added to one half usually needs its counterpart in the other.
int32_t UController::runModalLoop(UWindow* window)
{
    if (!window || !desktop)
        return 1;
    // The moves sent below would be ignored while tracking is on.
    setMouseTracking(false);
    gToolTipCollection.hide();
    if (UWindow* front = desktop->getTopPlaneView())
        front->setHilite(false);
    setCursor(kNoCursor, nullptr);
    if (UWindow* panel = desktop->getFrontPanelWindow())
        panel->setHilite(false);
    if (menuBar)
        menuBar->setModal(true);
    // Saved for nesting: endModal sets modal to false, and an outer loop must find it true again
    // once the inner one is done.
    bool wasModal = modal;
    // From here on getFrontModalWindow can find the window, so the mouse move below reaches it and
    // views in other windows are left.
    desktop->getModalPlane()->addView(window);
    // Marked before it shows: the modules in our windows (an editor in the
    // player's) keep their clicks from behind it as we do.
    if (window->getPlatformWindow())
        platform::ui::backend().setWindowModal(window->getPlatformWindow(), true);
    window->show();
    FTypes::Point where;
    getMousePosition(where);
    dispatchMouseMove(where);
    modal = true;
    focusWindow(window);
    if (IController* c = window->getController()) {
        auto* message = new FMessage("Window beginModal");
        message->setObject("UWindow", window, 0);
        c->notify(message);
        // The message was made here, and its reference is given up once notify has returned.
        message->release();
    }
    if (window->getPlatformWindow())
        platform::ui::backend().raiseWindow(window->getPlatformWindow());
    // Entered before the runner starts: isModalLoopEnded answers true for a window it does not
    // find, and the loop would end at once.
    modalLoops.emplace_back(window, false);
    if (uControllerModalRunner) {
        // An installed runner has to watch isModalLoopEnded itself; returning is what ends the
        // modal state.
        uControllerModalRunner(window);
    } else {
        while (!isModalLoopEnded(window) && !quitRequested)
            processEvents();
    }
    // Nested loops have removed their entries by now, so the last one is this loop's.
    modalLoops.pop_back();
    gToolTipCollection.hide();
    if (window->getPlatformWindow())
        platform::ui::backend().setWindowModal(window->getPlatformWindow(), false);
    desktop->getModalPlane()->removeView(window);
    modal = wasModal;
    // The menu bar stays modal until the outermost loop is done.
    if (!wasModal && menuBar)
        menuBar->setModal(false);
    if (UWindow* front = desktop->getTopPlaneView()) {
        front->setHilite(true);
        setLastActiveWindow(front, true);
    }
    if (UWindow* panel = desktop->getFrontPanelWindow())
        panel->setHilite(true);
    return 1;
}

bool UController::isModalLoopEnded(UWindow* window) const
{
    // Searched from the innermost end, because the same window may be running more than one loop.
    for (auto it = modalLoops.rbegin(); it != modalLoops.rend(); ++it)
        if (it->first == window)
            return it->second;
    return true;
}

void UController::endModal(UWindow* window)
{
    if (window && window == lastActiveWindow)
        lastActiveWindow = nullptr;
    modal = false;
    for (auto it = modalLoops.rbegin(); it != modalLoops.rend(); ++it)
        if (it->first == window) {
            // Only marks the loop. runModalLoop returns and cleans up once the current step is
            // finished, so the window must live until then. The search goes from the innermost end
            // and marks a single entry.
            it->second = true;
            break;
        }
}

// Unlike runModalLoop this returns at once and leaves modal unchanged; progressWindow is what
// makes the dispatch methods hold back input for other windows.
void UController::beginModalProgress(UWindow* window)
{
    if (!window || !desktop)
        return;
    desktop->getModalPlane()->addView(window);
    if (window->getPlatformWindow())
        platform::ui::backend().setWindowModal(window->getPlatformWindow(), true);
    progressWindow = window;
    setMouseTracking(false);
    gToolTipCollection.hide();
    setCursor(kNoCursor, nullptr);
    if (window->getPlatformWindow())
        platform::ui::backend().raiseWindow(window->getPlatformWindow());
    FTypes::Point where;
    getMousePosition(where);
    dispatchMouseMove(where);
}

void UController::endModalProgress(UWindow* window)
{
    // Cleared first, because dispatchMouseMove ignores moves while it is set and the one at the
    // end must bring hover up to date.
    progressWindow = nullptr;
    if (window && window->getPlatformWindow())
        platform::ui::backend().setWindowModal(window->getPlatformWindow(), false);
    gToolTipCollection.hide();
    if (desktop) {
        // Out of the modal plane first, so the front window is the one below it.
        desktop->getModalPlane()->removeView(window);
        if (UWindow* front = desktop->getTopPlaneView(); front && front != window) {
            front->setHilite(true);
            setLastActiveWindow(front, true);
        }
    }
    FTypes::Point where;
    getMousePosition(where);
    dispatchMouseMove(where);
}

void UController::setApplicationActive(bool state)
{
    // Pop-ups go with the focus, also before the application's loop runs.
    if (!state)
        deactivatePopups();
    if (!application || state == applicationActive)
        return;
    // The release of a held button may go to another program, so the hover view gets a leave and a
    // release now. Views of the one kind excluded here get just the leave.
    if (hoverView) {
        FTypes::Point origin;
        hoverView->onMouseLeave(origin);
        if (!hoverView->isKindOf("UBmpTextButton"))
            hoverView->onMouseUp(origin);
    }
    // Set before the application, the panels and the focus views are told, so isApplicationActive
    // already answers the new state when they ask.
    applicationActive = state;
    application->setActive(state);
    // Panels keep their look while the focus goes between the application's
    // windows; they change it with the application.
    if (gDesktop) {
        std::vector<UWindow*> panels(gDesktop->getPanelPlane()->getWindows());
        for (UWindow* w : panels)
            if (auto* panel = cmCast<UPanel>(w))
                panel->showApplicationActive(state);
    }
    // The two calls form a pair: killFocus saves the view on deactivation and restoreFocus gives
    // it the focus back. The early return on an unchanged state keeps a second deactivation from
    // overwriting the saved view.
    if (state)
        restoreFocus();
    else
        killFocus();
}
