/*
 * Joins a toolkit view and an object supplied by a component. Toolkit events such as drawing,
 * clicks, keys, focus, idle time and resizing are passed on by asking the hosted object for the
 * interface that handles them; if it lacks that interface, the event is not passed on. In the
 * other direction the hosted object asks this view for repaints, mouse state, coordinates,
 * colours, metrics and fonts. A successful askHosted() yields a reference that must be released,
 * and hostedAttached keeps attaching and detaching in pairs.
 */
#include "sampler/pluginui/uhostview.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/pluginui/uhostviewshared.h"
#include "sampler/pluginui/uplugview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UHostView, UView)

namespace {

FUnknown* newHostView()
{
    // The view has several interfaces, so the cast settles which of them is handed out as
    // FUnknown. The other two factories do likewise.
    return static_cast<IHostView*>(new UHostView);
}

FUnknown* newHostPolygon()
{
    return static_cast<IPolygon*>(new UHostPolygon);
}

FUnknown* newMatrixValue()
{
    return static_cast<IValue2*>(new UMatrixValue);
}

// The bridge's host classes: host views, polygons and matrix values.
void registerHostViewClasses()
{
    FHostClasses::registerClass(IHostView::iid, newHostView);
    FHostClasses::registerClass(IPolygon::iid, newHostPolygon);
    FHostClasses::registerClass(UMatrixValue::kHostClassId, newMatrixValue);
}

FStartupRegistration hostViewClasses(registerHostViewClasses);

// The names a component asks the scheme's metrics and fonts by, in index order.
constexpr const char* kHostMetricNames[] = {
    "margin",        "buttonheight",      "buttonwidth",       "datafieldheight", "datafieldwidth",
    "datafieldborder", "scrollbarwidth",  "listrowheight",     "radiobuttonheight", "checkboxheight",
    "texteditframe", "listboxframe",      "tabheight",         "tabwidth",        "taboverlap",
    "columnheaderheight",
};
// This list just decides which names are accepted. The position in it is not used, because
// getFontByName() looks the index up in the scheme by name.
constexpr const char* kHostFontNames[] = {
    "message", "label",           "smalllabel", "tinylabel", "data",    "smalldata",    "largedata",
    "monospaced", "smallmonospaced", "list",     "column",    "songpos", "smallsongpos",
};

} // namespace

namespace hostview {

// The edges are copied as they stand; reversed ones are not put in order. The function below does
// the same in the other direction.
URect hostRectOf(const ViewRect& r)
{
    return URect(r.left, r.top, r.right, r.bottom);
}

ViewRect hostViewRectOf(const FTypes::Rect& r)
{
    ViewRect v;
    v.left = r.left;
    v.top = r.top;
    v.right = r.right;
    v.bottom = r.bottom;
    return v;
}

} // namespace hostview

UHostView::UHostView()
{
    setFlag(kSecondaryClicks, true);
}

UHostView::~UHostView()
{
    // Setting null detaches the hosted object if it is attached and drops the reference to it.
    setHostedView(nullptr);
}

int32_t UHostView::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid == IHostView::iid) {
        addRef();
        *obj = static_cast<IHostView*>(this);
        return kResultOk;
    }
    if (iid == IHostView2::iid) {
        addRef();
        *obj = static_cast<IHostView2*>(this);
        return kResultOk;
    }
    if (iid == IScheme::iid) {
        addRef();
        *obj = static_cast<IScheme*>(this);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

// Returns a counted reference or null, and null also covers the case of nothing being hosted. The
// caller must release what it gets.
template <class T>
T* UHostView::askHosted() const
{
    void* face = nullptr;
    if (!hostedView || hostedView->queryInterface(T::iid, &face) != kResultOk || !face)
        return nullptr;
    return static_cast<T*>(face);
}

// Replaces the hosted object: the old one is detached and released, the new one referenced and, if
// it is an IPlugView2 that reports a size, this view takes that size. Attaching the new one to a
// window is left to onAttach().
int32_t UHostView::setHostedView(FUnknown* view)
{
    // Setting the same object again changes nothing, so it stays attached and keeps its size.
    if (view == hostedView)
        return kResultOk;
    if (hostedView) {
        // The object must leave its window before the reference is released, since that may be the
        // last one.
        if (hostedAttached)
            if (IPlugView* plug = askHosted<IPlugView>()) {
                plug->detachFromWindow();
                plug->release();
            }
        hostedAttached = false;
        hostedView->release();
    }
    hostedView = view;
    if (hostedView)
        hostedView->addRef();
    // Idle calls are wanted just while there is an object to pass them to.
    setIdleEnabled(hostedView != nullptr);
    if (IPlugView2* second = askHosted<IPlugView2>()) {
        ViewRect size;
        if (second->getSize(&size) == kResultOk) {
            frame = URect(size.left, size.top, size.right, size.bottom);
            resetBounds();
        }
        second->release();
    }
    return kResultOk;
}

bool UHostView::draw(const FTypes::Rect& update)
{
    if (IHostViewClient* client = askHosted<IHostViewClient>()) {
        {
            // The port and the context live on the stack of this block and are gone before the
            // client is released. The hosted object must not keep the context after drawClient()
            // returns.
            UDrawPort port(this);
            UDrawContext context(&port);
            const ViewRect r = hostview::hostViewRectOf(update);
            client->drawClient(&context, &r);
        }
        client->release();
    }
    // The base draws after the hosted object, so what it draws lies on top.
    return UView::draw(update);
}

bool UHostView::redrawRect(const FTypes::Rect& r)
{
    // The area is marked first, then the window is told to redraw right away. Without a window the
    // mark is all that happens, and the answer is still true.
    UView::invalidRect(r);
    if (UWindow* window = getWindow())
        window->redrawWindow(true);
    return true;
}

bool UHostView::onMouseDown(const FTypes::Point& p)
{
    // The base view goes first; the hosted object sees just the clicks that are left over.
    if (UView::onMouseDown(p))
        return true;
    IHostViewClient* client = askHosted<IHostViewClient>();
    if (!client)
        return false;
    const bool taken = client->mouseDownClient(p.x, p.y, UInputState::getKeyModifiers()) == kResultOk;
    client->release();
    return taken;
}

bool UHostView::onKeyDown(const UKeyCode& key)
{
    IPlugView* plug = askHosted<IPlugView>();
    if (!plug)
        return false;
    // The character is narrowed to a signed byte for the interface, so 228 travels as -28.
    // UHostPlugView turns it back through uint8_t.
    const bool used = plug->keyDown(int8_t(key.character), key.virtualKey, key.modifiers) == kResultOk;
    plug->release();
    return used;
}

bool UHostView::onKeyUp(const UKeyCode& key)
{
    // Key releases belong to IPlugView2, so an object that offers just IPlugView gets key presses
    // but no releases.
    IPlugView2* plug = askHosted<IPlugView2>();
    if (!plug)
        return false;
    const bool used = plug->keyUp(int8_t(key.character), key.virtualKey, key.modifiers) == kResultOk;
    plug->release();
    return used;
}

int32_t UHostView::receiveMessage(FMessage* message)
{
    // The wheel arrives as a message. If the hosted object does not use it, it goes on to the base
    // like other messages.
    if (message && message->isName("Wheel"))
        if (IPlugView* plug = askHosted<IPlugView>()) {
            const bool used = plug->wheel(float(message->getInt("Distance"))) == kResultOk;
            plug->release();
            if (used)
                return 1;
        }
    return UView::receiveMessage(message);
}

void UHostView::onFocus()
{
    if (IPlugView2* plug = askHosted<IPlugView2>()) {
        plug->focusChanged(true);
        plug->release();
    }
}

void UHostView::onBlur()
{
    if (IPlugView2* plug = askHosted<IPlugView2>()) {
        plug->focusChanged(false);
        plug->release();
    }
}

void UHostView::onIdle(int64_t)
{
    if (IPlugView* plug = askHosted<IPlugView>()) {
        plug->idle();
        plug->release();
    }
}

bool UHostView::onAttach(UView* parentView)
{
    UWindow* window = getWindow();
    // Attaching needs a window that is already visible, and the flag keeps a second call from
    // attaching twice.
    if (window && window->isVisible() && !hostedAttached)
        if (IPlugView* plug = askHosted<IPlugView>()) {
            // Set before the call out, so that a nested onAttach() caused by the hosted object
            // does not attach it again.
            hostedAttached = true;
            plug->attachToWindow(plugWindowHandle(window->getPlatformWindow()));
            plug->release();
        }
    return UView::onAttach(parentView);
}

bool UHostView::onDetach(UView* parentView)
{
    const bool result = UView::onDetach(parentView);
    if (hostedAttached) {
        // Cleared before the call out, so that a nested detach or a new hosted object does not
        // lead to a second detachFromWindow().
        hostedAttached = false;
        if (IPlugView* plug = askHosted<IPlugView>()) {
            plug->detachFromWindow();
            plug->release();
        }
    }
    return result;
}

bool UHostView::onParentResized(const FTypes::Rect& oldBounds)
{
    // The base runs first because it may change this view's frame, and the hosted object is to be
    // told the new one.
    const bool result = UView::onParentResized(oldBounds);
    if (IPlugView* plug = askHosted<IPlugView>()) {
        const ViewRect r = hostview::hostViewRectOf(getFrame());
        plug->sizeChanged(&r);
        plug->release();
    }
    return result;
}

// A null rectangle stands for the whole view.
int32_t UHostView::invalidRect(const ViewRect* rect)
{
    if (!rect)
        invalidate();
    else
        UView::invalidRect(hostview::hostRectOf(*rect));
    return kResultOk;
}

// The redraw happens at once, in contrast to invalidRect(); a null rectangle means the client
// area.
int32_t UHostView::redrawRect(const ViewRect* rect)
{
    redrawRect(rect ? hostview::hostRectOf(*rect) : getClientRect());
    return kResultOk;
}

int32_t UHostView::getMouseButtons(int32_t* buttons)
{
    const int32_t held = UView::getMouseButtons();
    if (buttons)
        *buttons = held;
    return held;
}

int32_t UHostView::getMousePosition(int32_t* x, int32_t* y)
{
    FTypes::Point p;
    UView::getMousePosition(p);
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
    return kResultOk;
}

int32_t UHostView::getScheme(IScheme** scheme)
{
    // No reference is added, unlike in queryInterface(), so the caller must not release this
    // pointer.
    if (scheme)
        *scheme = static_cast<IScheme*>(this);
    return kResultOk;
}

// Converts the point in place, from this view's coordinates to the window's.
int32_t UHostView::localToWindow(ViewPoint* point)
{
    if (!point)
        return kInvalidArgument;
    FTypes::Point p(point->x, point->y);
    UView::localToWindow(p);
    point->x = p.x;
    point->y = p.y;
    return kResultOk;
}

int32_t UHostView::localToGlobal(ViewPoint* point)
{
    if (!point)
        return kInvalidArgument;
    FTypes::Point p(point->x, point->y);
    UView::localToGlobal(p);
    point->x = p.x;
    point->y = p.y;
    return kResultOk;
}

// The fixed colour names are tried first, then the names the scheme itself knows. The mask leaves
// the lower 24 bits. With a null result pointer the call just tells whether the colour exists, and
// on failure the result is not touched.
int32_t UHostView::getColor(const char* name, uint32_t* rgb)
{
    UScheme* scheme = UView::getScheme();
    if (!scheme || !name)
        return kResultFalse;
    UColor color;
    const int32_t index = UScheme::findColorIndex(name);
    if (index >= 0)
        color = scheme->getColor(index);
    else if (!scheme->findColor(name, color))
        return kResultFalse;
    if (rgb)
        *rgb = color.getRGB() & 0xFFFFFFu;
    return kResultOk;
}

int32_t UHostView::getMetric(const char* name, int32_t* metric)
{
    UScheme* scheme = UView::getScheme();
    if (!scheme || !name)
        return kResultFalse;
    // The position in the name list is the metric's number: margin is 0, buttonwidth 2,
    // columnheaderheight 15. The list's order therefore has to stay in step with the scheme's
    // metrics.
    for (int32_t i = 0; i < int32_t(std::size(kHostMetricNames)); ++i)
        if (std::strcmp(name, kHostMetricNames[i]) == 0) {
            if (metric)
                *metric = scheme->getMetric(i);
            return kResultOk;
        }
    return kResultFalse;
}

int32_t UHostView::getFontByName(const char* name, FUnknown** font)
{
    // Cleared first, so the caller finds null after a failure.
    if (font)
        *font = nullptr;
    UScheme* scheme = UView::getScheme();
    if (!scheme || !name)
        return kResultFalse;
    bool known = false;
    // A name must be in the list above and also in the scheme's table. A font known just to the
    // scheme is refused.
    for (const char* n : kHostFontNames)
        known = known || std::strcmp(n, name) == 0;
    if (!known)
        return kResultFalse;
    // The scheme's own table has one more entry; the name finds the right one.
    for (int32_t i = 0; i < UScheme::kFontCount; ++i)
        if (const char* own = UScheme::getFontName(i); own && std::strcmp(own, name) == 0) {
            // The pointer leads to the scheme's own font, not to a copy, and no reference is added
            // here.
            if (font)
                *font = static_cast<CmObject*>(&scheme->getFont(i));
            return kResultOk;
        }
    return kResultFalse;
}
