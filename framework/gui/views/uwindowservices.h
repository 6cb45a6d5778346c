#pragma once
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/views/uwindowmanagerseam.h"

#include <cstdint>

class CmObject;
class FMessage;
class UMenuBarBase;
class UView;
class UWindow;

// What views and windows ask of the application shell (controller, desktop,
// event layer), which lives above them. The shell installs its own services;
// until then the defaults keep the keyboard focus in the windows themselves,
// treat the displays of the windowing layer as the desktop and answer
// everything else harmlessly. Main thread.
class UWindowServices
{
public:
    virtual ~UWindowServices() = default;

    // The installed services, or the defaults.
    static UWindowServices& get();
    // Null puts the defaults back. Not owned.
    static void set(UWindowServices* services);

    // Keyboard focus.
    virtual UView* getFocusView();
    // Gives the view the focus through its window: the old focus view is
    // blurred, the new one focused. A view outside a window gets nothing.
    virtual void setFocus(UView* view);
    virtual void killFocus();
    // Ends any text editing (a window changed size).
    virtual void endTextInput();
    // The view that edits text now, or null.
    virtual UView* getTextInputView() { return textInputView; }
    // The edit field that starts (a view) or ends (null) editing text.
    virtual void setTextInputView(UView* view) { textInputView = view; }

    // Mouse: the buttons held now (UInputState's button bits) and the
    // position in global coordinates.
    virtual int32_t getMouseButtons();
    virtual void getMousePosition(FTypes::Point& global);
    // Moves the pointer to the global point (a pop-up slider puts it on its
    // handle and back); shows or hides it.
    virtual void setMousePosition(const FTypes::Point& global);
    virtual void showCursor(bool /*state*/) {}
    // The main screen's usable area in global coordinates.
    virtual FTypes::Rect getMainScreenRect();
    // Switches click tracking on or off; answers the previous state.
    virtual bool setMouseTracking(bool state);
    // One pass of event and idle processing while a view tracks the mouse;
    // false when the loop should stop (the application quits).
    virtual bool trackIdle() { return true; }
    // Whether the press being handled is the second of a double click, and
    // whether it starts a drag (the mouse moved far enough while held).
    virtual bool isDoubleClick() { return false; }
    virtual bool checkDragStart() { return false; }
    // The content under the pointer moved (a view scrolled): the shell looks
    // at the hover states under the pointer again, later on the main loop.
    virtual void triggerMouseMove() {}

    virtual void setIdleView(UView* /*view*/, bool /*state*/) {}
    virtual void setCursor(UView* /*owner*/, int32_t /*cursor*/) {}
    // The cursor shown now (-2 none) and the view that set it.
    virtual int32_t getCursor(UView*& owner)
    {
        owner = nullptr;
        return -2;
    }
    // A view goes away: it loses every role it had.
    virtual void viewDestroyed(UView* view);
    // The tooltip collection forgets a view that was hidden or detached.
    virtual void forgetTooltip(UView* /*view*/) {}

    // Windows.
    // Whether the application is in front (a plug-in's editor always is).
    virtual bool isApplicationActive() { return true; }
    virtual void setActiveWindow(UWindow* window, bool state);
    virtual UWindow* getActiveWindow() { return activeWindow; }
    // Gives the window the keyboard focus.
    virtual void focusWindow(UWindow* window);
    // Brings the window to the front of its plane and activates it.
    virtual void selectWindow(UWindow* window);
    virtual void windowClosed(UWindow* window);
    // Whether the window is the front one of its plane (true while a modal loop runs).
    virtual bool isFrontWindow(const UWindow* window);
    virtual bool isFrontDocumentWindow(const UWindow* /*window*/) { return false; }
    // Moves a minimized front document window to the bottom of its plane.
    virtual void moveToBottomOfPlane(UWindow* /*window*/) {}
    virtual void attachToDesktop(UWindow* /*window*/) {}
    // A child window in a host's window joins the desktop's top plane as its hilited window.
    virtual void openChildWindow(UWindow* /*window*/) {}
    // One more holder of the shared idle timer (a shown child window: the host runs the loop).
    virtual void startIdleTimer() {}
    // The window's single controller view closes the window; false when it
    // does not, and the window closes itself.
    virtual bool closeWindowThroughView(UView* /*view*/, UWindow* /*window*/) { return false; }
    // False while a modal loop or a progress dialog forbids closing windows.
    virtual bool mayCloseWindows() { return true; }
    // While the window manager restores a layout.
    virtual bool isRestoringLayout() { return UWindowManagerSeam::restoring(); }
    // Every display's bounds joined, and the rectangle to centre a frame on.
    virtual FTypes::Rect getDesktopBounds();
    virtual FTypes::Rect getCenteringArea();
    // The desktop announces that its window lists changed.
    virtual void windowListChanged() {}
    // Pop-ups: closes every window of the kind; while a capture window is
    // set, wheel events over other windows are ignored; one step of the main
    // loop for a pop-up's own loop (false: nothing can run one).
    virtual void closeWindowsOfKind(const char* /*className*/) {}
    virtual void setCaptureWindow(UWindow* /*window*/) {}
    virtual bool processEvents() { return false; }
    // Whether a pop-up menu is being tracked: opening a menu then refreshes nothing.
    virtual bool isMenuTracking() { return menuTracking; }
    virtual void setMenuTracking(bool state) { menuTracking = state; }

    // 0 standalone, 1 one menu bar per window, 3 plug-in.
    virtual int32_t getApplicationMode() { return 0; }
    virtual UMenuBarBase* getMenuBar() { return nullptr; }
    // Whether the menu item is a window-menu item (negative command number) for the window.
    virtual bool isWindowMenuItemFor(CmObject* /*item*/, const UWindow* /*window*/) { return false; }
    virtual void queueMenuBarUpdate(UMenuBarBase* /*menuBar*/) {}
    // A menu is going away: told before it detaches, so whoever keeps it
    // (the window manager's workspaces menu) lets go.
    virtual void menuDestroyed(CmObject* /*menu*/) {}

    // The secondary-click menu and the help key; false when nothing was shown.
    virtual bool popupContextMenu(UWindow* /*window*/, UView* /*view*/, const FTypes::Point& /*where*/)
    {
        return false;
    }
    virtual bool showHelpTopic(const char* /*topic*/) { return false; }

protected:
    UWindow* focusWindowRef = nullptr;
    UWindow* activeWindow = nullptr;
    bool tracking = false;
    bool menuTracking = false;
    UView* textInputView = nullptr;
};
