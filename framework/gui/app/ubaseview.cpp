/*
 * Binds a controller to a view and moves that view between a plain child and the sole content of a
 * window. setWindowMode is the centre: it takes the view out of its old place, makes the window
 * for the mode, hands over name, controller, limits, background and title, then tells the
 * controller. Title, size limits and restore frame are stored here as well as passed to the
 * current window, so that the next window can get them too. Messages reach the controller through
 * forward, which stops the loops that arise when the view is its own controller's object or the
 * window has the same controller.
 */
#include "framework/gui/app/ubaseview.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udialog.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/gui/views/uwindow.h"

CM_IMPLEMENT_CLASS(UBaseView, UView)

namespace {

// This bit lives in stateFlags, the three below in baseFlags, so the equal value 1 does not clash.
constexpr uint32_t kBaseRestoresMode = 1;
constexpr uint32_t kBasePositionSet = 1;
constexpr uint32_t kBaseBackgroundSet = 2;
// setControllerFocusOnClick in the header sets this bit as a plain 4; the two must stay equal.
constexpr uint32_t kBaseFocusOnClick = 4;

// The controls' seam to the controller focus of base views.
class UBaseViewFocus : public IControllerFocus
{
public:
    bool takeControllerFocus(UView* view) override
    {
        return view && view->isKindOf("UBaseView") && static_cast<UBaseView*>(view)->takeControllerFocus();
    }
};

UBaseViewFocus gUBaseViewFocus;
// The constant exists for its initializer: the comma expression registers the seam during static
// initialization and then yields true.
[[maybe_unused]] const bool gUBaseViewFocusSet = (IControllerFocus::setGlobal(&gUBaseViewFocus), true);

} // namespace

UBaseView::UBaseView() = default;

UBaseView::UBaseView(const FTypes::Rect& frame, uint32_t style, const char* name)
    : UView(frame, name)
    , windowStyle(style)
    , sizeLimits(80, 20, 10000, 10000)
{
}

// The controller is not taken over, so a copy starts unbound and needs its own setController. The
// scheme pointer is shared with the other view.
UBaseView::UBaseView(const UBaseView& other)
    : UView(other)
    , windowStyle(other.windowStyle)
    , windowMode(other.windowMode)
    , stateFlags(other.stateFlags)
    , persistentName(other.persistentName)
    , title(other.title)
    , shapeName(other.shapeName)
    , restoreFrame(other.restoreFrame)
    , sizeLimits(other.sizeLimits)
    , background(other.background)
    , baseFlags(other.baseFlags)
    , scheme(other.scheme)
{
}

UBaseView::~UBaseView()
{
    // The subviews go while the controller is still attached; only then is it detached.
    removeAllViews();
    if (controller)
        controller->detach();
    controller = nullptr;
}

// True only when the parent is a window and this view is both its first and its last subview. A
// second view in the window ends the passing on of name, title, place and size.
bool UBaseView::isWindowized() const
{
    return parent && parent->isKindOf("UWindow") && parent->getFirstSubview() == this
           && parent->getLastSubview() == this;
}

UWindow* UBaseView::getOwnWindow() const
{
    return isWindowized() ? static_cast<UWindow*>(parent) : nullptr;
}

bool UBaseView::storeAttributes(FAttributes& list) const
{
    // The window takes part only when it has a controller whose object is not this view; otherwise
    // nothing is stored here, and the answer is true in either case.
    if (UWindow* w = getOwnWindow())
        if (IController* c = w->getController(); c && c->getObject() != this)
            w->storeAttributes(list);
    return true;
}

bool UBaseView::loadAttributes(FAttributes& list)
{
    if (UWindow* w = getOwnWindow())
        if (IController* c = w->getController(); c && c->getObject() != this)
            w->loadAttributes(list);
    return true;
}

// Hands a message to the controller's object, or to the controller itself when it has no object.
// Answers 0 without sending when the window already has this controller, or when the object is
// this view: its receiveMessage would call forward again without end.
int32_t UBaseView::forward(FMessage* message)
{
    if (!controller)
        return 0;
    UWindow* w = getWindow();
    if (w && w->getController() == controller)
        return 0;
    CmObject* o = controller->getObject();
    if (o == this)
        return 0;
    return o ? o->receiveMessage(message) : controller->notify(message);
}

int32_t UBaseView::receiveMessage(FMessage* message)
{
    bool inWindow = parent && parent->isKindOf("UWindow");
    if (message->isName("ContextMenu")) {
        int32_t answer = 0;
        // The menu item is offered only to a view that was opened with kRestore and sits directly
        // in a window. It is checked while the view is a panel.
        if ((stateFlags & kBaseRestoresMode) && inWindow) {
            CmObject* menu = message->getObject("ContextMenu");
            if (menu && menu->isKindOf("UContextMenu")) {
                UMenuItem* item = static_cast<UContextMenu*>(menu)->addItem(translateLiteral("Always on Top"),
                                                                              kAlwaysOnTopTag, this);
                if (item)
                    item->setChecked(windowMode == kPanel);
                answer = 2;
            }
        }
        CmObject* o = controller ? controller->getObject() : nullptr;
        // The controller's nonzero answer takes precedence over the 2 that reports the added item.
        // Controllers whose object is of this kind are not asked at all.
        if (!(o && o->isKindOf("GEditUnitController")))
            if (int32_t r = forward(message))
                return r;
        return answer;
    }
    if (message->isName("MenuSelect")) {
        // The controller sees the selection first, and a nonzero answer keeps the toggle below
        // from running.
        if (int32_t r = forward(message))
            return r;
        if (message->getInt("Tag") != kAlwaysOnTopTag)
            return 0;
        // Switches between 1 (document) and 2 (panel); pop-ups and dialogs stay as they are,
        // though the command still counts as handled. placeOnScreen is false, so the new window
        // opens at the old one's position.
        if (windowMode == kDocument)
            setWindowMode(kPanel, false, true);
        else if (windowMode == kPanel)
            setWindowMode(kDocument, false, true);
        return 1;
    }
    if (message->isName("SetActivePane")) {
        if (UWindow* w = getWindow(); w && title.length() > 0)
            w->setName(title.text());
        // The answer is at least 1, even when the controller returns 0.
        int32_t r = forward(message);
        return r ? r : 1;
    }
    if (isWindowized())
        return 0;
    // Reached only when the view is not alone in its window. The controller itself is notified,
    // not its object.
    if (controller && getWindow() && controller->getObject() != this)
        return controller->notify(message);
    return 0;
}

bool UBaseView::show()
{
    bool r = UView::show();
    if (UWindow* w = getOwnWindow())
        w->show();
    return r;
}

bool UBaseView::hide()
{
    bool r = UView::hide();
    if (UWindow* w = getOwnWindow())
        w->hide();
    return r;
}

UScheme* UBaseView::getScheme() const
{
    return scheme ? scheme : UView::getScheme();
}

bool UBaseView::onMouseDown(const FTypes::Point& p)
{
    takeControllerFocus();
    return UView::onMouseDown(p);
}

bool UBaseView::takeControllerFocus()
{
    if (!controller || !(baseFlags & kBaseFocusOnClick))
        return false;
    UWindow* w = getWindow();
    if (!w)
        return false;
    w->setFocusController(controller);
    return true;
}

void UBaseView::setName(const char* text)
{
    UView::setName(text);
    if (UWindow* w = getOwnWindow())
        w->setName(text);
}

// With a single subview the new frame travels upwards: the subview takes it, this view fits itself
// around the subview, and the parent is asked to give this view the resulting frame. Child layout
// is off during the fit so that it does not lay out the subview again. With several subviews, or
// no parent, only the subview changes.
bool UBaseView::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    if (parent && getSubviewCount() == 1) {
        subview->setFrame(r, redraw);
        setNoChildLayout(true);
        sizeToFit(0, 0);
        setNoChildLayout(false);
        return parent->setSubviewFrame(this, frame, redraw);
    }
    return subview->setFrame(r, redraw);
}

bool UBaseView::onDetach(UView* p)
{
    // Runs before the base class detaches, while the window can still be reached. The window's
    // focus is cleared only if it is still this controller, so one set by another view stays.
    if (controller && (baseFlags & kBaseFocusOnClick))
        if (UWindow* w = getWindow(); w && w->getFocusController() == controller)
            w->setFocusController(nullptr);
    return UView::onDetach(p);
}

IWindowShape* UBaseView::getWindowShape() const
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    return builder && shapeName.length() > 0 ? builder->getTemplateShape(shapeName.text()) : nullptr;
}

bool UBaseView::onAttach(UView* p)
{
    // The window is looked up through the new parent rather than through this view.
    if (UWindow* w = p ? p->getWindow() : nullptr) {
        if (title.length() > 0)
            w->setName(title.text());
        if (IWindowShape* shape = getWindowShape())
            w->setShape(shape);
    }
    return UView::onAttach(p);
}

bool UBaseView::closeWindow()
{
    UWindow* w = getWindow();
    if (!w)
        return false;
    w->close();
    return true;
}

void UBaseView::setTitle(const char* text)
{
    title = text ? text : "";
    if (UWindow* w = getOwnWindow())
        w->setName(title.text());
}

void UBaseView::setController(IController* c)
{
    // Setting the same controller again must not run a detach and attach pair.
    if (c == controller)
        return;
    if (controller)
        controller->detach();
    controller = c;
    if (controller)
        controller->attach();
    // Only an exact UBaseView takes its stored name from the controller's object; a subclass gets
    // its own class name in setWindowMode. A name already set is kept.
    if (persistentName.length() == 0 && controller && isTypeOf("UBaseView"))
        if (CmObject* o = controller->getObject())
            persistentName = o->getClassName();
}

void UBaseView::setBackground(const UBrush& brush)
{
    background = brush;
    baseFlags |= kBaseBackgroundSet;
}

void UBaseView::setPosition(const FTypes::Point& p)
{
    // Marks the place as chosen, which keeps kRestore from forcing the new window on screen.
    baseFlags |= kBasePositionSet;
    if (UWindow* w = getOwnWindow()) {
        w->setPosition(p);
        return;
    }
    // Embedded, the frame is shifted and keeps its size: with left at 10 and p.x at 50 the offset
    // is 40, which puts left at 50.
    URect f = frame;
    f.offset(p.x - f.left, p.y - f.top);
    setFrame(f, false);
}

FTypes::Point UBaseView::getPosition() const
{
    FTypes::Point p;
    if (UWindow* w = getOwnWindow()) {
        w->getPosition(p);
        return p;
    }
    return FTypes::Point(frame.left, frame.top);
}

void UBaseView::setSize(const FTypes::Point& size)
{
    if (UWindow* w = getOwnWindow()) {
        w->setSize(size);
        return;
    }
    setFrame(URect(frame.left, frame.top, frame.left + size.x, frame.top + size.y), false);
}

FTypes::Point UBaseView::getSize() const
{
    FTypes::Point s;
    if (UWindow* w = getOwnWindow()) {
        w->getSize(s);
        return s;
    }
    return FTypes::Point(frame.getWidth(), frame.getHeight());
}

void UBaseView::setSizeLimits(const FTypes::Rect& limits)
{
    sizeLimits = limits;
    if (UWindow* w = getOwnWindow())
        w->setSizeLimits(limits);
}

void UBaseView::setRestoreFrame(const FTypes::Rect& r)
{
    restoreFrame = r;
    if (UWindow* w = getOwnWindow())
        w->setUserState(r);
}

void UBaseView::setWindowPlaced(bool)
{
    // The window keeps its placed state itself once it applied a stored one.
}

bool UBaseView::selectWindow()
{
    UWindow* w = getOwnWindow();
    if (!w)
        return false;
    w->bringToFront();
    return true;
}

// Without force a stored mode wins: the method then answers false and leaves it alone, so a
// default can be offered without overwriting the last choice.
bool UBaseView::storeWindowMode(int32_t mode, bool force)
{
    if (!gDefaultPool)
        return false;
    FDefaults* d = gDefaultPool->getDefaults(persistentName.text(), 0, true);
    if (!d)
        return false;
    int32_t old = 0;
    if (!force && d->getInt("State", old))
        return false;
    d->setInt("State", mode);
    return true;
}

// Answers the new window, the closed one for kEmbedded (null if there was none), or null when no
// window was made.
UWindow* UBaseView::setWindowMode(int32_t mode, bool placeOnScreen, bool showWindow)
{
    if (persistentName.length() == 0 && !isTypeOf("UBaseView"))
        persistentName = getClassName();
    if (mode == kRestore) {
        stateFlags |= kBaseRestoresMode;
        // 1 is kDocument, the mode used when nothing is stored. A stored 2 reopens the view as a
        // panel.
        int32_t stored = 1;
        if (gDefaultPool)
            if (FDefaults* d = gDefaultPool->getDefaults(persistentName.text(), 0, true))
                if (!d->getInt("State", stored))
                    stored = 1;
        mode = stored;
        if (!(baseFlags & kBasePositionSet))
            placeOnScreen = true;
    }
    if (mode == kEmbedded) {
        UWindow* old = nullptr;
        if (parent && parent->isKindOf("UWindow")) {
            old = static_cast<UWindow*>(parent);
            FTypes::Point where;
            old->getPosition(where);
            // The frame takes over the window's position, so a view at (0, 0) in a window at (300,
            // 200) ends at (300, 200). A following window mode reads its place from there.
            URect f = frame;
            f.offset(where.x - f.left, where.y - f.top);
            // The extra reference keeps this view alive between leaving the window and the last
            // use of its members.
            incRef();
            old->removeView(this);
            old->close();
            setFrame(f, true);
            decRef();
        }
        windowMode = kEmbedded;
        return old;
    }
    // Read before the view leaves its window, since the link to the parent window is lost
    // afterwards.
    UWindow* before = parent && parent->isKindOf("UWindow") ? static_cast<UWindow*>(parent) : nullptr;
    UWindow* beforeParent = before ? before->getParentWindow() : nullptr;
    incRef();
    setWindowMode(kEmbedded, true, true);
    // Still set when the parent was not a window, as for a view embedded in another view.
    if (parent)
        parent->removeView(this);
    UWindow* window = nullptr;
    switch (mode) {
    case kDocument:
        window = new UDocWindow(frame, windowStyle, getName());
        break;
    case kPanel:
        window = new UPanel(frame, windowStyle, getName());
        break;
    case kPopup:
        window = new UPopupWindow(frame, windowStyle, getName());
        break;
    case kDialog:
        window = new UDialog(frame, windowStyle, getName());
        break;
    default:
        break;
    }
    if (!window) {
        decRef();
        return nullptr;
    }
    if (gDefaultPool)
        if (FDefaults* d = gDefaultPool->getDefaults(persistentName.text(), 0, true))
            d->setInt("State", mode);
    window->setName(getName());
    window->setController(controller);
    window->setSizeLimits(sizeLimits);
    if (restoreFrame.getWidth() > 0)
        window->setUserState(restoreFrame);
    if (baseFlags & kBaseBackgroundSet)
        window->setBackground(background);
    if (title.length() > 0)
        window->setName(title.text());
    // The corner must be saved first: setFrame replaces the frame with the window's client area,
    // in which the view then lies.
    FTypes::Point former(frame.left, frame.top);
    setFrame(window->getClientRect(), false);
    setAttachment(int16_t(kAttachMask));
    window->addView(this);
    decRef();
    if (placeOnScreen)
        window->moveOnScreen();
    else
        window->setPosition(former);
    // A window that replaces a child window joins the same parent window.
    if (beforeParent)
        beforeParent->addChildWindow(window);
    if (showWindow)
        window->show();
    if (controller) {
        auto* m = new FMessage("Windowized");
        m->setObject("Window", window, 0);
        controller->notify(m);
        m->release();
    }
    // Set last: while the controller handles "Windowized", getWindowMode still answers kEmbedded
    // from the step above.
    windowMode = mode;
    return window;
}
