/*
 * Implements the top-level window: a view with a platform window, into whose surface it draws and
 * whose events it passes on to views and controller. createPlatformWindow() must succeed before
 * show() does anything; show() restores remembered state, and close() stores it and gives up a
 * reference to the window. Platform events enter at handlePlatformEvent(). Invalidated areas
 * gather in updateArea until drawEvent() paints them, while drawing done outside an event is
 * marked in immediateDrawing and shown by presentImmediateDrawing(). Bits in state record what has
 * happened so far and hold redraws back while kUpdatesDeferred is set.
 */
#include "framework/gui/views/uwindow.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/umenubarbase.h"
#include "framework/gui/views/uwindowmover.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

CM_IMPLEMENT_CLASS(UWindow, UView)

namespace {

bool gWindowLiveResize = true;
bool gWindowCloseWhileModal = false;

// Maps platform ids to windows without owning them. The map is built on first use, so it exists
// whenever a window needs it, whatever the order of static initialisation. A window's destructor
// removes its entry.
std::unordered_map<uint64_t, UWindow*>& windowRegistry()
{
    static std::unordered_map<uint64_t, UWindow*> map;
    return map;
}

// Views give a rectangle by its edges, the platform by origin and size: 10,20,110,70 becomes x 10,
// y 20, width 100, height 50. windowFromUiRect() is the inverse.
platform::ui::Rect windowToUiRect(const FTypes::Rect& r)
{
    return platform::ui::Rect { r.left, r.top, r.getWidth(), r.getHeight() };
}

FTypes::Rect windowFromUiRect(const platform::ui::Rect& r)
{
    return FTypes::Rect(r.x, r.y, r.x + r.width, r.y + r.height);
}

// A device's scrollRect reaches the window of the view that owns the device.
void windowScrollOwner(CmObject* owner, const FTypes::Rect& r, const FTypes::Point& d)
{
    auto* view = cmCast<UView>(owner);
    if (UWindow* w = view ? view->getWindow() : nullptr)
        w->scrollRect(r, d);
}

void windowInstallScroller()
{
    UPhysicalDrawDevice::setWindowScroller(&windowScrollOwner);
}

} // namespace

UWindow::UWindow()
{
    // show() returns early when kVisible is set, so a window has to start without it or it would
    // never be opened.
    flags &= ~kVisible;
    windowInstallScroller();
}

UWindow::UWindow(const FTypes::Rect& r, const char* title, uint32_t windowStyle)
    : UView(r, title)
    , style(windowStyle)
{
    flags &= ~kVisible;
    if (style & kSizable)
        style |= kSizeGrip;
    windowInstallScroller();
}

// Counted and platform things belong to the window they were made for: a
// copy shares none of them, so neither destructor lets go of the other's.
UWindow::UWindow(const UWindow& other)
    : UView(other)
    , IWindow()
    , userState(other.userState)
    , sizeLimits(other.sizeLimits)
    , background(other.background ? new UBrush(*other.background) : nullptr)
    , helpTopic(other.helpTopic)
    , defaultsName(other.defaultsName)
    , defaultsVersion(other.defaultsVersion)
    , style(other.style)
    , opacity(other.opacity)
    , state((other.state & ~(kDrawn | kOpened | kClosed | kStateApplied)) | kUpdatesDeferred)
{
    // The bits that record drawing, opening, closing and restoring are masked out above, so the
    // copy goes through these steps by itself.
    flags &= ~kVisible;
    windowInstallScroller();
}

// Unlinks the window from what holds a plain pointer to it before the members go. Children lose
// their parent pointer first, so their own destructors do not call back into this window.
UWindow::~UWindow()
{
    for (UWindow* c : childWindows)
        c->parentWindow = nullptr;
    childWindows.clear();
    if (parentWindow)
        parentWindow->removeChildWindow(this);
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    UWindowServices& services = UWindowServices::get();
    if (services.getActiveWindow() == this)
        services.setActiveWindow(this, false);
    services.windowClosed(this);
    setDrawDevice(nullptr);
    // The canvas points into the surface's pixels, so it has to go before the platform window
    // does.
    forgetCanvas();
    if (platformWindow) {
        // Out of the registry first, so that an event arriving during the destruction cannot find
        // this object.
        windowRegistry().erase(platformWindow);
        platform::ui::backend().destroyWindow(platformWindow);
        platformWindow = 0;
    }
    if (menuBar) {
        menuBar->detachPlatformMenu();
        menuBar->release();
        menuBar = nullptr;
    }
    setController(nullptr);
    shapeSlot.release();
}

UWindow* UWindow::findByPlatformWindow(uint64_t id)
{
    auto it = windowRegistry().find(id);
    return it == windowRegistry().end() ? nullptr : it->second;
}

int32_t UWindow::queryInterface(const FUID& id, void** obj)
{
    if (id == IWindow::iid) {
        incRef();
        *obj = static_cast<IWindow*>(this);
        return kResultOk;
    }
    return UView::queryInterface(id, obj);
}

// Makes the platform window once; a later call just answers true. On failure platformWindow stays
// 0, which the other methods take as having nothing to show or draw.
bool UWindow::createPlatformWindow()
{
    if (platformWindow)
        return true;
    platform::ui::WindowSpec desc;
    // The tests run in order and the first match wins, so a new kind derived from one of these
    // classes has to be tested before its base.
    if (isKindOf("UPanel"))
        desc.kind = platform::ui::WindowKind::panel;
    else if (isKindOf("UPopupWindow"))
        desc.kind = platform::ui::WindowKind::popup;
    else if (isKindOf("UModalDialog") || isKindOf("UDialog"))
        desc.kind = platform::ui::WindowKind::dialog;
    else if (isKindOf("UDocWindow"))
        desc.kind = platform::ui::WindowKind::document;
    else
        // The base window makes a plain framed one: each kind may make its own.
        desc.kind = platform::ui::WindowKind::document;
    if (style & kSizable)
        desc.flags |= platform::ui::kResizable;
    if (style & kNoFrame)
        desc.flags |= platform::ui::kNoFrame;
    if ((style & kNoFrame) && (style & kNoErase))
        desc.flags |= platform::ui::kTransparent;
    desc.frame = windowToUiRect(frame);
    desc.title = getName();
    if (parentWindow)
        desc.parent = parentWindow->platformWindow;
    uint64_t id = platform::ui::backend().createWindow(desc);
    if (!id)
        return false;
    platformWindow = id;
    // Registered before the calls below, so an event they may raise already finds the window.
    registerPlatformWindow();
    // Before it is shown: a window manager reads them as it maps the window.
    if (style & kSizable)
        platform::ui::backend().setWindowSizeLimits(id, platformSizeLimits());
    if (opacity != 1.0f)
        platform::ui::backend().setWindowOpacity(id, opacity);
    if (icon)
        platform::ui::backend().setWindowIcon(id, *icon);
    return true;
}

// The image is kept even without a platform window and handed over when one is made. An invalid
// image clears the icon, and the platform is then given an empty one.
void UWindow::setWindowIcon(const platform::ui::IconImage& image)
{
    if (image.isValid())
        icon = std::make_unique<platform::ui::IconImage>(image);
    else
        icon.reset();
    if (platformWindow)
        platform::ui::backend().setWindowIcon(platformWindow, icon ? *icon : platform::ui::IconImage {});
}

void UWindow::registerPlatformWindow()
{
    windowRegistry()[platformWindow] = this;
}

bool UWindow::show()
{
    if (!platformWindow)
        return false;
    bool openedBefore = state & kOpened;
    // kOpened stays set through hide(). It tells close() that there is a state worth storing, and
    // lets a second show() skip UView::show().
    state |= kOpened;
    if (flags & kVisible)
        return true;
    UWindowServices& services = UWindowServices::get();
    bool restoring = services.isRestoringLayout();
    // Noted before the saved size and position are applied, so that whatever those calls do to the
    // bit, the window is maximised again once it is on screen.
    bool wasMaximized = state & kMaximized;
    // Only a window that remembers something has a section to read, so no empty ones are made.
    if (!(state & kStateApplied) && gDefaultPool && remembersState()) {
        // Read once per window: kStateApplied is set below even when nothing was found, so hiding
        // and showing again keeps what the user has moved or sized since.
        if (FDefaults* d = gDefaultPool->getDefaults(getDefaultsName(), defaultsVersion, true)) {
            if (style & kRememberSize)
                if (auto* size = cmCast<UPoint>(d->getObject("Size")))
                    setSize(*size);
            if (style & kRememberPos)
                if (auto* where = cmCast<UPoint>(d->getObject("Location")))
                    setPosition(*where);
            double a = 1.0;
            if ((style & kTransparent) && (style & kMenu) && d->getFloat("Opacity", a))
                setOpacity(float(a));
            if ((style & kRememberViews) && getSubviewCount() > 0)
                if (auto* list = cmCast<FAttributes>(d->getObject("Subviews")))
                    restoreSubviewStates(*list);
        }
    }
    state |= kStateApplied | kUpdatesDeferred;
    sendToController("Before Open");
    if (openedBefore)
        flags |= kVisible;
    else
        UView::show();
    FTypes::Point p;
    getPosition(p);
    setPosition(p);
    platform::ui::backend().showWindow(platformWindow, true);
    if (wasMaximized)
        setMaximized(true);
    // The platform may place or size the window otherwise than asked, so the frame is taken back
    // from it after showing.
    resetBounds();
    updateFrameFromPlatform();
    // Everything is to be drawn by the first draw event after showing.
    invalidRect(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()));
    // While a layout is being restored, windows do not take the activation as they appear.
    if (!restoring && services.getActiveWindow() != this)
        activateWindow();
    if (services.getApplicationMode() == 0 && menuBar)
        services.queueMenuBarUpdate(menuBar);
    return true;
}

// Hides without closing: kOpened and the platform window stay. kDrawn is cleared, so the next
// redrawWindow() treats the window as not yet drawn and may set its focus again.
bool UWindow::hide()
{
    if (!platformWindow)
        return false;
    if (!(flags & kVisible))
        return true;
    state &= ~kDrawn;
    state |= kUpdatesDeferred;
    platform::ui::backend().showWindow(platformWindow, false);
    resetBounds();
    updateFrameFromPlatform();
    flags &= ~kVisible;
    return true;
}

// The parameter hides the member of the same name, whose bits are not touched here; the mark is
// passed to the platform alone.
void UWindow::setModified(bool state)
{
    if (platformWindow)
        platform::ui::backend().setWindowModified(platformWindow, state);
}

// Returns the highlight that now holds, not success: false also comes back when it was switched
// off.
bool UWindow::setHilite(bool s)
{
    if (!platformWindow)
        return false;
    setFlag(kHilited, s);
    return s;
}

// Clamped, so 1.4 becomes 1.0, and kept for createPlatformWindow() when there is no platform
// window yet.
void UWindow::setOpacity(float a)
{
    opacity = std::clamp(a, 0.0f, 1.0f);
    if (platformWindow)
        platform::ui::backend().setWindowOpacity(platformWindow, opacity);
}

void UWindow::setShape(IWindowShape* s)
{
    shapeSlot.setShape(this, s);
}

void UWindow::setBackground(const UBrush& brush)
{
    background.reset(new UBrush(brush));
    state |= kOwnBackground;
}

UScheme* UWindow::getScheme() const
{
    return UScheme::getCurrent();
}

// The pointer is borrowed. It leads to the window's own brush, which the next setBackground()
// replaces, or to one of the current scheme, so it is not for the caller to delete or keep.
UBrush* UWindow::getBackground() const
{
    if ((state & kOwnBackground) && background)
        return background.get();
    return &getScheme()->getBrush(17);
}

void UWindow::setName(const char* text)
{
    UView::setName(text);
    if (platformWindow)
        platform::ui::backend().setWindowTitle(platformWindow, getName());
    UWindowServices& services = UWindowServices::get();
    UMenuBarBase* bar = nullptr;
    // In application mode 1 the entry is looked for in the parent window's own menu bar; in other
    // modes, or when the parent has none, the services' bar is told.
    if (services.getApplicationMode() == 1 && parentWindow && parentWindow->menuBar)
        bar = parentWindow->menuBar;
    else
        bar = services.getMenuBar();
    if (bar)
        bar->updateWindowEntry(this);
    if (controller) {
        auto* m = new FMessage("MsgWindowTitle");
        m->setObject("Window", this, 0);
        notifyController(m);
        m->release();
    }
    services.windowListChanged();
}

// The new controller is attached before the old one is detached, and the member is switched in
// between, so a call back during detach() already meets the new one. Passing the current
// controller does nothing, which keeps attach and detach paired.
void UWindow::setController(IController* c)
{
    if (c == controller)
        return;
    if (c)
        c->attach();
    IController* old = controller;
    controller = c;
    if (old)
        old->detach();
}

void UWindow::setFocusController(IController* c)
{
    // The main controller is stored as no focus controller, so receiveMessage() does not offer it
    // the same message twice.
    if (c == controller)
        c = nullptr;
    if (c == focusController)
        return;
    if (focusController) {
        auto* m = new FMessage("ResetControllerFocus");
        focusController->notify(m);
        m->release();
    }
    focusController = c;
    // Dropping a focus controller hands the focus to the main one: on a change from A to null, A
    // gets ResetControllerFocus and the main controller gets SetControllerFocus.
    if (IController* target = focusController ? focusController : controller) {
        auto* m = new FMessage("SetControllerFocus");
        target->notify(m);
        m->release();
    }
}

void UWindow::setFocusView(UView* view)
{
    focusView = view;
}

// The check is made on reading: a view that is not below this window is forgotten here, hence the
// change inside a const method.
UView* UWindow::getFocusView() const
{
    // A focusable window may hold the focus itself (a pop-up that takes the keys).
    if (focusView && focusView != this && !isAncestorOf(focusView))
        focusView = nullptr;
    return focusView;
}

bool UWindow::setMenuBar(UMenuBarBase* m)
{
    if (m == menuBar)
        return true;
    // The new bar is counted before the old one is released, and stored before install(), so the
    // window already knows its bar when that runs.
    if (m)
        m->addRef();
    if (menuBar) {
        menuBar->detachPlatformMenu();
        menuBar->release();
    }
    menuBar = m;
    if (menuBar)
        menuBar->install(this);
    return true;
}

// Links a child without taking a reference, which is why the destructor has to unlink both
// children and parent. A child has one parent at a time: it leaves the old one first, along with
// the menu entries made there.
void UWindow::addChildWindow(UWindow* c)
{
    if (!c || c == this)
        return;
    if (c->parentWindow) {
        if (c->parentWindow == this)
            return;
        c->parentWindow->removeChildWindow(c);
    }
    if (std::find(childWindows.begin(), childWindows.end(), c) != childWindows.end())
        return;
    childWindows.push_back(c);
    c->parentWindow = this;
    UWindowServices& services = UWindowServices::get();
    if (services.getApplicationMode() == 1) {
        if (menuBar)
            menuBar->addWindowEntry(c);
        for (UWindow* a = parentWindow; a; a = a->parentWindow)
            if ((a->state & kListsDescendants) && a->menuBar)
                a->menuBar->addWindowEntry(c);
    } else if (UMenuBarBase* bar = services.getMenuBar()) {
        bar->addWindowEntry(c);
    }
    services.windowListChanged();
}

// Undoes addChildWindow() in the same places. The ancestors are reached through this window, not
// through the child, so the child's parent can be cleared beforehand. Returns false, with no menu
// touched, if c is not a child.
bool UWindow::removeChildWindow(UWindow* c)
{
    auto it = std::find(childWindows.begin(), childWindows.end(), c);
    if (it == childWindows.end())
        return false;
    childWindows.erase(it);
    c->parentWindow = nullptr;
    UWindowServices& services = UWindowServices::get();
    if (services.getApplicationMode() == 1) {
        if (menuBar)
            menuBar->removeWindowEntry(c);
        for (UWindow* a = parentWindow; a; a = a->parentWindow)
            if ((a->state & kListsDescendants) && a->menuBar)
                a->menuBar->removeWindowEntry(c);
    } else if (UMenuBarBase* bar = services.getMenuBar()) {
        bar->removeWindowEntry(c);
    }
    services.windowListChanged();
    return true;
}

// Null, or an object that is no window, leaves the present parent as it is, so this cannot be used
// to unlink a window.
void UWindow::setParent(FUnknown* p)
{
    if (!p)
        return;
    void* obj = nullptr;
    if (p->queryInterface(kCastQueryId, &obj) != kResultOk || !obj)
        return;
    auto* o = static_cast<CmObject*>(obj);
    if (o->isKindOf("UWindow"))
        static_cast<UWindow*>(o)->addChildWindow(this);
}

void UWindow::attachToDesktop()
{
    UWindowServices::get().attachToDesktop(this);
}

// Listeners are neither counted nor checked for duplicates: one added twice is told twice, and
// removeListener() takes out one entry per call.
void UWindow::addListener(IWindowListener* listener)
{
    if (listener)
        listeners.push_back(listener);
}

void UWindow::removeListener(IWindowListener* listener)
{
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

FUnknown* UWindow::findValue(const char* name)
{
    if (!controller)
        return nullptr;
    // Comes with the caller's reference.
    return getValueInterface(controller->findValue(name));
}

void UWindow::setHelpTopic(const char* topic)
{
    helpTopic = topic ? topic : "";
}

// Also true if the first subview is of the class, so a window can be found by the view it holds.
bool UWindow::hasKind(const char* className) const
{
    if (isKindOf(className))
        return true;
    UView* first = getFirstSubview();
    return first && first->isKindOf(className);
}

bool UWindow::hasName(const char* text) const
{
    return text && std::strcmp(getName(), text) == 0;
}

bool UWindow::hitTest(const FTypes::Point& global) const
{
    if (!isVisible() || isMinimized())
        return false;
    return frame.pointInside(global);
}

bool UWindow::isFrontWindow() const
{
    return UWindowServices::get().isFrontWindow(this);
}

bool UWindow::isActive() const
{
    return UWindowServices::get().isFrontWindow(this);
}

void UWindow::bringToFront()
{
    if ((state & kMinimized) && !(style & kMinimize))
        setMinimized(false);
    UWindowServices::get().selectWindow(this);
}

void UWindow::getMousePosition(FTypes::Point& p)
{
    UWindowServices::get().getMousePosition(p);
    p.x -= frame.left;
    p.y -= frame.top;
}

// Leaves the message to the caller, who made it and has to release it. sendToController() makes
// and releases its own.
void UWindow::notifyController(FMessage* m)
{
    if (controller)
        controller->notify(m);
}

int32_t UWindow::sendToController(const char* messageName)
{
    if (!controller)
        return 0;
    auto* m = new FMessage(messageName);
    int32_t r = controller->notify(m);
    m->release();
    return r;
}

// First and last subview are the same when there is exactly one. Only then do keys, and messages
// without a controller, go straight to it instead of through the ordinary view handling.
UView* UWindow::getSingleControllerView() const
{
    UView* first = getFirstSubview();
    if (first && first == getLastSubview() && first->isKindOf("UBaseView"))
        return first;
    return nullptr;
}

// Messages about the window itself are answered first. Then the focus controller is asked, which
// passes a message on by returning 0. The main controller's answer is final, even 0; the single
// view or the base class gets a message only when there is no controller.
int32_t UWindow::receiveMessage(FMessage* m)
{
    if (!m)
        return 0;
    if (m->isName("MenuSelect")) {
        // Window-menu items carry a negative command number and the window as target.
        if (UWindowServices::get().isWindowMenuItemFor(m->getObject("MenuItem"), this)) {
            bringToFront();
            return 1;
        }
        // A menu choice that is not for this window is refused outright and does not reach the
        // controllers.
        return -1;
    }
    if (m->isName("Activate")) {
        bringToFront();
        return 1;
    }
    if (m->isName("closeWindow")) {
        requestClose();
        return 1;
    }
    if (m->isName("redrawWindow")) {
        redrawWindow(true);
        return 1;
    }
    if (focusController)
        if (int32_t r = focusController->notify(m))
            return r;
    if (controller)
        return controller->notify(m);
    if (!m->isName("ContextMenu"))
        if (UView* v = getSingleControllerView())
            return v->receiveMessage(m);
    return UView::receiveMessage(m);
}

// Clips to the window and adds to updateArea, which is one rectangle: 0,0,10,10 and 90,90,100,100
// together ask for all of 0,0,100,100. A rectangle wholly outside counts as success, as there is
// nothing to draw.
bool UWindow::invalidRect(const FTypes::Rect& r)
{
    if (!platformWindow)
        return false;
    FTypes::Rect a = r;
    a.bound(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()));
    if (a.isEmpty())
        return true;
    if (updateArea.isEmpty())
        updateArea = a;
    else
        updateArea.join(a);
    platform::ui::backend().invalidate(platformWindow, windowToUiRect(a));
    return true;
}

bool UWindow::validRect(const FTypes::Rect& r)
{
    if (!platformWindow)
        return false;
    // Only an area that the valid rectangle covers whole leaves the update area.
    if (!updateArea.isEmpty())
        updateArea.subtract(r);
    return true;
}

// The surface is asked for on each call, since the platform may replace it. The canvas belongs to
// the window and is freed when the surface changes, so a caller should fetch it anew instead of
// keeping it.
platform::gfx::Canvas* UWindow::getCanvas()
{
    if (!platformWindow)
        return nullptr;
    platform::ui::Surface s = platform::ui::backend().getSurface(platformWindow);
    if (!s.pixels) {
        forgetCanvas();
        return nullptr;
    }
    if (!canvas || s.pixels != canvasPixels || s.width != canvasWidth || s.height != canvasHeight) {
        // The surface moved or changed size: its old canvas points at freed pixels.
        detachScreens();
        canvas = platform::gfx::Canvas::create(s.pixels, s.width, s.height, s.stride);
        canvasPixels = s.pixels;
        canvasWidth = s.width;
        canvasHeight = s.height;
    }
    return canvas.get();
}

void UWindow::forgetCanvas()
{
    detachScreens();
    canvas.reset();
    canvasPixels = nullptr;
    canvasWidth = canvasHeight = 0;
}

UScreen* UWindow::getScreen() const
{
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if ((*it)->isWindowDevice())
            return *it;
    return nullptr;
}

void UWindow::detachScreens()
{
    std::vector<UScreen*> list;
    // Taken out of the member first, so a screen that calls screenEnded() while being detached
    // finds an empty list and cannot upset the loop.
    list.swap(screens);
    // Latest first: each restores the canvas state it saved.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->detachWindow();
}

void UWindow::screenBegun(UScreen* screen)
{
    screens.push_back(screen);
}

void UWindow::screenEnded(UScreen* screen)
{
    auto it = std::find(screens.begin(), screens.end(), screen);
    if (it != screens.end())
        screens.erase(it);
}

void UWindow::update(CmObject* sender, int32_t message)
{
    UView::update(sender, message);
}

// Returns a counted device that the caller must release: an existing one with another reference,
// or a new screen. The new screen's canvas can be null, hence the test of getContext() before
// immediateDrawing is set.
UDrawDevice* UWindow::getDrawDevice(FTypes::Point&)
{
    // A device set from outside (an offscreen) comes first.
    UDrawDevice* device = drawDevice ? drawDevice : getScreen();
    if (device) {
        device->addRef();
        return device;
    }
    auto* screen = new UScreen(this, getCanvas(), &deviceState, true);
    // Drawn outside a draw event: shown by presentImmediateDrawing.
    if (!inDrawEvent && screen->getContext())
        immediateDrawing = true;
    return screen;
}

void UWindow::presentImmediateDrawing()
{
    if (!immediateDrawing)
        return;
    immediateDrawing = false;
    // A screen still held (by the idle pass) has drawn into memory already.
    if (canvas)
        canvas->flush();
    // No record is kept of where the immediate drawing went, so the whole window is presented.
    if (platformWindow)
        platform::ui::backend().present(platformWindow, windowToUiRect(FTypes::Rect(0, 0, frame.getWidth(),
                                                                                      frame.getHeight())));
}

void UWindow::presentAllImmediateDrawing()
{
    // Presenting calls nothing back into the windows, so the registry stays as it is.
    for (const auto& entry : windowRegistry())
        entry.second->presentImmediateDrawing();
}

// Moves the pixels of r by d and invalidates what the move lays bare. For an area of 0,0,100,100
// and d of 0,-20, dest is 0,0,100,80: rows 20 to 99 are copied to rows 0 to 79, and 0,80,100,100
// is to be drawn anew.
void UWindow::scrollRect(const FTypes::Rect& r, const FTypes::Point& d)
{
    if (!platformWindow)
        return;
    FTypes::Rect area = r;
    area.bound(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()));
    if (area.isEmpty())
        return;
    platform::gfx::Canvas* c = (style & kNonCompositing) ? nullptr : getCanvas();
    if (!c) {
        invalidRect(area);
        return;
    }
    platform::ui::Surface s = platform::ui::backend().getSurface(platformWindow);
    area.bound(FTypes::Rect(0, 0, s.width, s.height));
    FTypes::Rect dest = area;
    dest.offset(d);
    dest.bound(area);
    // The move is at least as large as the area, so no pixel of it would remain in view.
    if (dest.isEmpty()) {
        invalidRect(r);
        return;
    }
    // Pending canvas drawing has to be in the pixels before they are read; markDirty() afterwards
    // tells the canvas that they changed without it.
    c->flush();
    // Rows are copied away from the direction of the move, so none is read after being written.
    int32_t rows = dest.getHeight();
    size_t bytes = size_t(dest.getWidth()) * 4;
    for (int32_t i = 0; i < rows; ++i) {
        int32_t y = d.y > 0 ? dest.bottom - 1 - i : dest.top + i;
        uint8_t* to = s.pixels + size_t(y) * size_t(s.stride) + size_t(dest.left) * 4;
        const uint8_t* from = s.pixels + size_t(y - d.y) * size_t(s.stride) + size_t(dest.left - d.x) * 4;
        // With d.y at 0, source and destination lie in the same row and may overlap, which
        // memmove() allows and memcpy() would not.
        std::memmove(to, from, bytes);
    }
    c->markDirty();
    // What was waiting to be drawn moves with the pixels.
    if (!updateArea.isEmpty()) {
        FTypes::Rect pending = updateArea;
        pending.bound(area);
        if (!pending.isEmpty()) {
            pending.offset(d);
            pending.bound(area);
            invalidRect(pending);
        }
    }
    // The strips the move uncovered.
    if (dest.top > area.top)
        invalidRect(FTypes::Rect(area.left, area.top, area.right, dest.top));
    if (dest.bottom < area.bottom)
        invalidRect(FTypes::Rect(area.left, dest.bottom, area.right, area.bottom));
    // The side strips span only the height of dest, as the corners belong to the strips above and
    // below. With d of 10,-20 in the same area the left one is 0,0,10,80.
    if (dest.left > area.left)
        invalidRect(FTypes::Rect(area.left, dest.top, dest.left, dest.bottom));
    if (dest.right < area.right)
        invalidRect(FTypes::Rect(dest.right, dest.top, area.right, dest.bottom));
    // The moved pixels are only in memory so far; the flag has them presented.
    immediateDrawing = true;
}

// A window is the origin for its views, so the offset is set to zero and not added to.
bool UWindow::addWindowOffset(FTypes::Point& p) const
{
    p = FTypes::Point();
    return true;
}

// Returns true also when kNoErase leaves the ground as it is; false means only that there is no
// platform window.
bool UWindow::drawBackground(const FTypes::Rect& r)
{
    if (!platformWindow)
        return false;
    UScheme* scheme = getScheme();
    if ((style & kThemeBackground) && (!scheme || scheme->usesThemeGround())) {
        if (!(style & kNoErase)) {
            FTypes::Point offset;
            UDrawDevice* device = getDrawDevice(offset);
            if (auto* screen = cmCast<UScreen>(device))
                UScreen::eraseThemeBackground(screen, r);
            if (device)
                device->release();
        }
        return true;
    }
    if (style & kNoErase)
        return true;
    UDrawPort port(this);
    port.eraseRect(r);
    return true;
}

bool UWindow::drawUpdate(const FTypes::Rect& r)
{
    // Set before any drawing, so a redrawWindow() called from inside it does not set the focus
    // again.
    state |= kDrawn;
    drawBackground(r);
    draw(r);
    return true;
}

// Hands over the gathered area and empties it at once, so an invalidation made during the update
// starts a new one.
void UWindow::beginUpdate(FTypes::Rect& r)
{
    r = updateArea;
    updateArea.setEmpty();
}

void UWindow::endUpdate() {}

// Draws the asked area together with what is pending: with 0,0,50,50 asked and 150,0,180,20
// pending, one pass covers 0,0,180,50. It also ends the deferral that show() began, after which
// redrawWindow() may draw directly.
bool UWindow::drawEvent(const FTypes::Rect& area)
{
    if (!platformWindow)
        return false;
    state &= ~kUpdatesDeferred;
    // What was invalidated while deferred is drawn now, with the asked area.
    FTypes::Rect r = area;
    if (!updateArea.isEmpty())
        r.join(updateArea);
    updateArea.setEmpty();
    r.bound(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()));
    if (r.isEmpty()) {
        state |= kDrawn;
        return true;
    }
    platform::gfx::Canvas* c = getCanvas();
    if (!c) {
        state |= kDrawn;
        return true;
    }
    if ((style & kNoFrame) && (style & kNoErase)) {
        // The surface keeps only what the views draw: the rest lets through what lies below.
        platform::ui::Surface s = platform::ui::backend().getSurface(platformWindow);
        // The area is bound to the frame, while the surface can differ in size; this limit keeps
        // the clearing inside the pixels.
        int32_t right = std::min(r.right, s.width);
        int32_t bottom = std::min(r.bottom, s.height);
        for (int32_t y = std::max(0, r.top); y < bottom; ++y)
            if (right > r.left)
                std::memset(s.pixels + size_t(y) * size_t(s.stride) + size_t(std::max(0, r.left)) * 4, 0,
                            size_t(right - std::max(0, r.left)) * 4);
    }
    // A screen begun outside a draw event draws this one too, within the area.
    UScreen* screen = getScreen();
    if (screen && screen->getContext() == c)
        screen->addRef();
    else
        screen = new UScreen(this, c, &deviceState);
    // A screen that was begun elsewhere goes on being used after this event, so its clip is put
    // back at the end.
    FTypes::Rect clipBefore;
    screen->getClipRect(clipBefore);
    screen->setClipRect(r);
    inDrawEvent = true;
    drawUpdate(r);
    inDrawEvent = false;
    screen->setClipRect(clipBefore);
    // A screen of this event ends its use of the canvas when it goes.
    screen->release();
    // Only a whole redraw covers all immediate drawing. After a smaller one the flag stays, since
    // drawing elsewhere may still have to be presented.
    if (r == FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()))
        immediateDrawing = false;
    const platform::ui::Rect drawn = windowToUiRect(r);
    platform::ui::backend().present(platformWindow, drawn);
    platform::ui::backend().validate(platformWindow, drawn);
    return true;
}

// The argument is ignored. A front document window that has not been drawn yet gets its focus
// first, so its first picture can show it. Unless updates are deferred, the whole window is then
// drawn at once, without waiting for an expose event.
void UWindow::redrawWindow(bool)
{
    if (!platformWindow || !isVisible())
        return;
    UWindowServices& services = UWindowServices::get();
    if (!(state & kDrawn) && !(style & kNoFocusWindow) && services.isFrontDocumentWindow(this)) {
        if (!getFocusView())
            if (UView* f = findFirstFocusable())
                setFocusView(f);
        services.focusWindow(this);
    }
    if (state & kUpdatesDeferred)
        return;
    drawEvent(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()));
}

void UWindow::announceActivation(bool b)
{
    UWindowServices::get().setActiveWindow(this, b);
    if (controller) {
        auto* m = new FMessage("MsgWindowOnActivate");
        m->setInt("State", b ? 1 : 0);
        notifyController(m);
        m->release();
    }
}

bool UWindow::activate(bool b)
{
    announceActivation(b);
    // Copied because showing or hiding a child runs code that may change the list.
    std::vector<UWindow*> children(childWindows);
    for (UWindow* c : children)
        if (c->style & kShowWithParent) {
            if (b)
                c->show();
            else
                c->hide();
        }
    return UView::activate(b);
}

bool UWindow::activateWindow()
{
    activate(true);
    UWindowServices::get().focusWindow(this);
    return true;
}

bool UWindow::deactivateWindow()
{
    activate(false);
    return true;
}

bool UWindow::onMouseDown(const FTypes::Point& point)
{
    // A handler may close the window.
    incRef();
    UWindowServices& services = UWindowServices::get();
    // The previous flag tells whether a press is being handled already. A nested press is dropped,
    // and the old value goes back at the end, so the outer press keeps its flag.
    bool wasTracking = services.setMouseTracking(true);
    bool handled = false;
    if (!wasTracking) {
        FTypes::Point p = point;
        UView* textView = services.getTextInputView();
        // A press outside the view that takes text input ends the input before the press is passed
        // on.
        if (textView && textView->getWindow() == this && findViewAt(p, true) != textView) {
            services.killFocus();
            services.trackIdle();
        }
        if (UInputState::getEventMouseButtons() == UInputState::kSecondaryButton) {
            // A secondary click goes to views that take it as an ordinary click,
            // else to the controller or the context menu of the deepest view.
            UView* current = this;
            FTypes::Point q = p;
            // Goes down one view at a time, with q in the coordinates of current. For a view
            // flagged kSecondaryClicks the press is sent through UView::onMouseDown() from the
            // window down. If no view takes it, current ends as the deepest view found under the
            // mouse.
            for (;;) {
                UView* next = current->findViewAt(q, false);
                if (!next || next == current)
                    break;
                current = next;
                if (current->getFlags() & kSecondaryClicks) {
                    if (UView::onMouseDown(p)) {
                        handled = true;
                        break;
                    }
                }
                current->parentToLocal(q);
            }
            if (!handled && controller) {
                auto* m = new FMessage("RightMouseClick");
                m->setObject("Window", this, 0);
                m->setObject("MouseView", current, 0);
                m->setObject("Position", new UPoint(frame.left, frame.top), 1);
                // Only an answer of 1 takes the click; any other leads on to the context menu.
                handled = controller->notify(m) == 1;
                m->release();
            }
            // A controller that does not take the click still lets the views
            // under the mouse (and itself, last) fill a context menu.
            if (!handled) {
                FTypes::Point where = point;
                where.x += frame.left;
                where.y += frame.top;
                handled = services.popupContextMenu(this, current, where);
            }
        } else {
            handled = UView::onMouseDown(p);
            // A press no view took may move or resize the window.
            UWindowMover* mover = UWindowMover::get();
            // The buttons are asked for again because they may have come up while the views
            // handled the press, and a move should not begin then.
            if (!handled && mover && services.getMouseButtons())
                handled = mover->onMouseDown(this);
        }
    }
    services.setMouseTracking(wasTracking);
    decRef();
    return handled;
}

bool UWindow::onMouseEnter(const FTypes::Point& p)
{
    UWindowMover* mover = UWindowMover::get();
    return mover && mover->canResizeFromEdges(this, p);
}

// Guarded like onMouseDown(): a release that arrives while tracking is on is not passed to the
// views here.
bool UWindow::onMouseUp(const FTypes::Point& p)
{
    UWindowServices& services = UWindowServices::get();
    bool wasTracking = services.setMouseTracking(true);
    bool handled = false;
    if (!wasTracking)
        handled = UView::onMouseUp(p);
    services.setMouseTracking(wasTracking);
    return handled;
}

bool UWindow::onKeyDown(const UKeyCode& k)
{
    // Help comes first, but only with a topic set and if it could be shown; otherwise the key goes
    // on like any other.
    if (k.virtualKey == 40 && (k.modifiers == 0 || k.modifiers == 7) && helpTopic.length() > 0
        && UWindowServices::get().showHelpTopic(helpTopic.text()))
        return true;
    if (UView* v = getSingleControllerView())
        return v->onKeyDown(k);
    return UView::onKeyDown(k);
}

bool UWindow::onKeyUp(const UKeyCode& k)
{
    if (UView* v = getSingleControllerView())
        return v->onKeyUp(k);
    return UView::onKeyUp(k);
}

// Lays out the views with drawing deferred, then draws once. The controller hears of the new size
// after the layout and before that drawing. If updates were deferred already, they stay so and no
// redraw is made.
bool UWindow::onParentResized(const FTypes::Rect& oldBounds)
{
    UWindowServices::get().endTextInput();
    updateFrameFromPlatform();
    resetBounds();
    bool wasDeferred = isUpdateDeferred();
    state |= kUpdatesDeferred;
    UView::onParentResized(oldBounds);
    setStateBit(kUpdatesDeferred, wasDeferred);
    if (controller) {
        auto* m = new FMessage("MsgWindowSized");
        m->setObject("Window", this, 0);
        m->setObject("OldSize", new URect(oldBounds), 1);
        notifyController(m);
        m->release();
    }
    if (!wasDeferred)
        redrawWindow(true);
    shapeSlot.onResize(this);
    if (isVisible() && platformWindow)
        setStateBit(kMaximized,
                    platform::ui::backend().getWindowState(platformWindow) == platform::ui::WindowState::maximized);
    return true;
}

void UWindow::onResizeStart()
{
    sendToController("MsgWindowSizeStart");
}

void UWindow::onResizeEnd()
{
    sendToController("MsgWindowSizeEnd");
}

bool UWindow::acceptBounds(const FTypes::Rect&)
{
    return true;
}

void UWindow::applyPlatformResize()
{
    // Copied before the frame is refreshed: the old size is needed to tell a resize from a mere
    // move, and the layout takes it as its starting point.
    URect old(bounds);
    updateFrameFromPlatform();
    resetBounds();
    if (bounds.getWidth() == old.getWidth() && bounds.getHeight() == old.getHeight()) {
        syncNativeFrames();
        return;
    }
    onParentResized(old);
}

bool UWindow::handlePlatformEvent(const platform::ui::Event& e)
{
    using platform::ui::EventType;
    switch (e.type) {
    case EventType::expose:
        return drawEvent(windowFromUiRect(e.rect));
    case EventType::configure: {
        FTypes::Rect r = windowFromUiRect(e.rect);
        // An event that only repeats the known frame, such as the echo of the window's own move,
        // needs no work.
        if (r == FTypes::Rect(frame))
            return true;
        if (holdOutsideSize(e.rect))
            return true;
        // A move alone leaves the layout as it is; only the native frames have to follow.
        if (r.getWidth() == frame.getWidth() && r.getHeight() == frame.getHeight()) {
            updateFrameFromPlatform();
            syncNativeFrames();
            return true;
        }
        applyPlatformResize();
        return true;
    }
    case EventType::closeRequest:
        requestClose();
        return true;
    case EventType::stateChanged:
        if (e.state == platform::ui::WindowState::minimized) {
            // The message goes out before the bit changes, and only if it is going to change, so
            // repeated state events do not reach the controller.
            if (!(state & kMinimized)) {
                sendToController("MsgWindowWillMinimize");
                setMinimizedState(true);
            }
        } else {
            if (state & kMinimized)
                setMinimizedState(false);
            bool max = e.state == platform::ui::WindowState::maximized;
            if (max != bool(state & kMaximized)) {
                sendToController("MsgWindowWillMaximize");
                setMaximizedState(max);
                applyPlatformResize();
            }
        }
        return true;
    case EventType::focusIn:
        // show() may have activated the window already; without the test the controller would be
        // told twice.
        if (UWindowServices::get().getActiveWindow() != this)
            activateWindow();
        return true;
    case EventType::focusOut:
        return deactivateWindow();
    default:
        return false;
    }
}

void UWindow::setCloseWhileModal(bool state)
{
    gWindowCloseWhileModal = state;
}

bool UWindow::getCloseWhileModal()
{
    return gWindowCloseWhileModal;
}

bool UWindow::mayClose()
{
    return UWindowServices::get().mayCloseWindows();
}

// Asks before closing: first the services, then the controller, which refuses with -1, then each
// child in the same way. One refusal ends it with false, but children that have closed by then
// stay closed.
bool UWindow::requestClose()
{
    if (state & kClosed)
        return false;
    if (!mayClose())
        return false;
    if (controller) {
        auto* m = new FMessage("MsgCloseRequest");
        m->setObject("Window", this, 0);
        int32_t r = controller->notify(m);
        m->release();
        if (r == -1)
            return false;
    }
    UWindow* previous = nullptr;
    while (!childWindows.empty()) {
        UWindow* c = childWindows.front();
        // A child that agreed but is still first in the list would be asked for ever, so meeting
        // it again counts as a refusal.
        if (c == previous || !c->requestClose())
            return false;
        previous = c;
    }
    // A controller view closes its window its own way.
    if (UView* v = getSingleControllerView())
        if (UWindowServices::get().closeWindowThroughView(v, this))
            return true;
    close();
    return true;
}

// Closes without asking. Listeners are told and the state is stored while views and controller are
// still in place; then links, focus, device and canvas go. release() has to come last, as it may
// destroy the window.
void UWindow::close()
{
    // A second close would give up a reference the window no longer has.
    if (state & kClosed)
        return;
    state |= kClosed;
    bool opened = state & kOpened;
    state |= kUpdatesDeferred;
    std::vector<IWindowListener*> told;
    // Moved to a local list, so a listener that adds or removes itself does not disturb the loop.
    told.swap(listeners);
    for (IWindowListener* l : told)
        l->onWindowClosed(static_cast<IWindow*>(this));
    if (opened)
        storeState();
    if (parentWindow)
        parentWindow->removeChildWindow(this);
    // An open child unlinks itself through its parent pointer as it closes, which shortens the
    // list and so ends the loop.
    while (!childWindows.empty()) {
        UWindow* c = childWindows.front();
        c->close();
        // A child already closed leaves the list here.
        if (!childWindows.empty() && childWindows.front() == c)
            removeChildWindow(c);
    }
    if (subviews) {
        std::vector<UView*> list(*subviews);
        for (UView* v : list)
            if (v->isVisible())
                v->onDetach(this);
    }
    flags &= ~kVisible;
    UWindowServices& services = UWindowServices::get();
    if (opened) {
        if (gDependencies)
            gDependencies->flushDeferred();
        onBlur();
        UView* text = services.getTextInputView();
        if (text && text->getWindow() == this)
            services.killFocus();
    }
    services.windowClosed(this);
    // A close still waiting from postClose() must not arrive after this.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    setDrawDevice(nullptr);
    forgetCanvas();
    // Only hidden here: the platform window is destroyed with the object, to which others may
    // still hold references.
    if (platformWindow)
        platform::ui::backend().showWindow(platformWindow, false);
    release();
}

// The close happens when receiveMessage() gets the message, so code running inside the window can
// ask for it and return first. It goes through requestClose() and can still be refused.
bool UWindow::postClose()
{
    if (!gMessenger)
        return false;
    gMessenger->post(static_cast<CmObject*>(this), new FMessage("closeWindow"));
    return true;
}

bool UWindow::remembersState() const
{
    return (style & (kRememberSize | kRememberPos | kRememberViews))
           || ((style & kTransparent) && (style & kMenu));
}

// Worked out once and kept, so the state is stored under the name it was read by, even if views or
// controller change. For a plain UBaseView the class of the controller's object is taken, or else
// the window's own.
const char* UWindow::getDefaultsName()
{
    if (defaultsName.length() == 0) {
        const char* n = getClassName();
        UView* first = getFirstSubview();
        if (first && first->isKindOf("UBaseView")) {
            n = first->getClassName();
            if (std::strcmp(n, "UBaseView") == 0) {
                CmObject* o = controller ? controller->getObject() : nullptr;
                n = o ? o->getClassName() : getClassName();
            }
        }
        defaultsName = n;
    }
    return defaultsName.text();
}

void UWindow::storeState()
{
    // The controller hears of the closing first; the single view gets the same message only if
    // there is no controller or it answered 0.
    if (controller || getSingleControllerView()) {
        auto* m = new FMessage("Before Close");
        m->setObject("Window", this, 0);
        int32_t r = controller ? controller->notify(m) : 0;
        if (r == 0)
            if (UView* v = getSingleControllerView())
                v->receiveMessage(m);
        m->release();
    }
    if (!gDefaultPool || !remembersState())
        return;
    FDefaults* d = gDefaultPool->getDefaults(getDefaultsName(), defaultsVersion, true);
    if (!d)
        return;
    if (style & kRememberSize) {
        FTypes::Point s;
        getSize(s);
        d->setObject("Size", new UPoint(s));
    }
    if (style & kRememberPos) {
        FTypes::Point p;
        getPosition(p);
        d->setObject("Location", new UPoint(p));
    }
    if ((style & kRememberViews) && getSubviewCount() > 0) {
        auto* list = new FAttributes;
        storeSubviewStates(*list);
        d->setObject("Subviews", list);
    }
    if ((style & kTransparent) && (style & kMenu))
        d->setFloat("Opacity", opacity);
}

namespace {

void windowStorePoint(FAttributes& list, const char* key, const FTypes::Point& p)
{
    UPoint point(p);
    list.storeObject(key, &point);
}

// p changes only on success, so callers keep their value when the key is missing or cannot be
// loaded.
bool windowLoadPoint(FAttributes& list, const char* key, FTypes::Point& p)
{
    if (!list.getAttributes(key))
        return false;
    UPoint point;
    if (!list.loadObject(key, &point))
        return false;
    p = point;
    return true;
}

} // namespace

// Writes the window into the caller's list, apart from the defaults that storeState() fills. The
// keys differ, Position here and Location there, and loadAttributes() depends on the ones written
// here.
bool UWindow::storeAttributes(FAttributes& list) const
{
    auto* self = const_cast<UWindow*>(this);
    FTypes::Point p;
    getPosition(p);
    windowStorePoint(list, "Position", p);
    if (style & kSizable) {
        getSize(p);
        windowStorePoint(list, "Size", p);
    }
    // Written only when set; loadAttributes() starts from 0, so a missing key means the normal
    // state.
    if (isMinimized())
        list.setIntAttribute("Minimized", 1);
    if (isMaximized())
        list.setIntAttribute("Maximized", 1);
    if ((style & kTransparent) && (style & kMenu))
        list.setFloat("Opacity", opacity);
    if (style & kRememberViews)
        self->storeSubviewStates(list);
    if (controller)
        if (IStateHandler* handler = controller->getStateHandler())
            handler->storeState(list);
    return true;
}

// The maximised and minimised states come first because they decide whether position and size
// apply: a hidden window in either state does not take them.
bool UWindow::loadAttributes(FAttributes& list)
{
    int32_t v = 0;
    if (style & kMaximize) {
        v = 0;
        list.getInt("Maximized", v);
        setMaximized(v != 0);
    }
    if (style & kMinimize) {
        v = 0;
        list.getInt("Minimized", v);
        setMinimized(v != 0);
    }
    if (isVisible() || (!isMinimized() && !isMaximized())) {
        FTypes::Point p;
        if (windowLoadPoint(list, "Position", p))
            setPosition(p);
        if ((style & kSizable) && windowLoadPoint(list, "Size", p))
            setSize(p);
    }
    if ((style & kTransparent) && (style & kMenu)) {
        double a = 1.0;
        if (list.getFloat("Opacity", a))
            setOpacity(float(a));
    }
    if (style & kRememberViews)
        restoreSubviewStates(list);
    if (controller)
        if (IStateHandler* handler = controller->getStateHandler())
            handler->loadState(list);
    return true;
}

// The flag is kept here as well because getLiveResize() answers from it without asking the
// platform.
void UWindow::setLiveResize(bool s)
{
    gWindowLiveResize = s;
    platform::ui::backend().setLiveResize(s);
}

bool UWindow::getLiveResize()
{
    return gWindowLiveResize;
}
