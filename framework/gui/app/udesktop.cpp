/*
 * Keeps the program's windows in a fixed set of stacked planes and answers questions about windows
 * and displays. Most window searches walk getAllWindows, which joins the planes' lists in plane
 * order, so the first match in that order wins. Display questions ask the platform layer afresh
 * each time, and coordinates are global unless a step converts them. The most recently constructed
 * desktop is published in gDesktop, through which the host class factory also finds it.
 */
#include "framework/gui/app/udesktop.h"

#include "framework/base/cmcontainer.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/base/cmarray.h"
#include "framework/base/cmstring.h"
#include "framework/core/ivalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UDesktop, UWindow)

UDesktop* gDesktop = nullptr;

namespace {

// The platform gives a position and a size, the framework wants edges: x 1920 with width 1280
// becomes left 1920, right 3200.
FTypes::Rect uDesktopRect(const platform::ui::Rect& r)
{
    return FTypes::Rect(r.x, r.y, r.x + r.width, r.y + r.height);
}

// Components reach the desktop by IDesktop's id.
FUnknown* uDesktopFactory()
{
    return gDesktop ? static_cast<IDesktop2*>(gDesktop) : nullptr;
}

void uDesktopRegisterHostClass()
{
    FHostClasses::registerClass(IDesktop::iid, uDesktopFactory);
}

// Constructing this static object hands over the registration function. The factory reads gDesktop
// at the time of the call, so it answers null while there is no desktop.
FStartupRegistration uDesktopHostClass(uDesktopRegisterHostClass);

} // namespace

// The frame must be known before the planes are made, since each plane gets its size from it.
UDesktop::UDesktop()
{
    displayCount = getDisplayCount();
    frame = getDesktopRect();
    resetBounds();
    gDesktop = this;
    for (int32_t i = 0; i < kPlaneCount; ++i)
        planes.push_back(new UWindowPlane(FTypes::Rect(frame)));
}

// The copy gets new planes of the same size, not the other desktop's windows, and gDesktop keeps
// pointing where it did.
UDesktop::UDesktop(const UDesktop& other)
    : UWindow(other)
    , IDesktop2()
    , displayCount(other.displayCount)
{
    for (int32_t i = 0; i < kPlaneCount; ++i)
        planes.push_back(new UWindowPlane(FTypes::Rect(other.frame)));
}

UDesktop::~UDesktop()
{
    for (UWindowPlane* plane : planes)
        plane->UView::release();
    planes.clear();
    // Destroying a copy or an older desktop must not clear the pointer to the current one.
    if (gDesktop == this)
        gDesktop = nullptr;
}

int32_t UDesktop::queryInterface(const FUID& id, void** obj)
{
    if (id == IDesktop::iid || id == IDesktop2::iid) {
        *obj = static_cast<IDesktop2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

UWindowPlane* UDesktop::getPlane(int32_t index) const
{
    return index >= 0 && index < int32_t(planes.size()) ? planes[size_t(index)] : nullptr;
}

int32_t UDesktop::findPlaneOf(const UWindow* window) const
{
    for (int32_t i = 0; i < int32_t(planes.size()); ++i)
        if (planes[size_t(i)]->containsWindow(window))
            return i;
    return -1;
}

// The result is a snapshot: windows opened or closed later do not change it, and the pointers
// carry no references.
std::vector<UWindow*> UDesktop::getAllWindows() const
{
    std::vector<UWindow*> all;
    for (UWindowPlane* plane : planes)
        all.insert(all.end(), plane->getWindows().begin(), plane->getWindows().end());
    return all;
}

// Passes the message to every window still in its plane and answers 1 whatever the windows answer.
int32_t UDesktop::receiveMessage(FMessage* message)
{
    for (UWindowPlane* plane : planes) {
        // A window closed by an earlier one's answer is skipped.
        std::vector<UWindow*> copy(plane->getWindows());
        for (UWindow* window : copy)
            if (plane->containsWindow(window))
                window->receiveMessage(message);
    }
    return 1;
}

// One document that can be opened is enough to accept the whole package. The cast is sound because
// getItem returns null for items that are not an FPath.
bool UDesktop::acceptsDrop(UDataPackage* package)
{
    if (!package || !gApplication)
        return false;
    for (int32_t i = 0; i < package->getCount(); ++i) {
        auto* path = static_cast<FPath*>(package->getItem(i, "FPath"));
        FTypes::String text;
        if (path && path->getFullPath(text) && gApplication->canOpenDocument(text.text()))
            return true;
    }
    return false;
}

int32_t UDesktop::onDrop(const FTypes::Point&, UDataPackage* package)
{
    if (!package || !gApplication)
        return 0;
    bool opened = false;
    // Every path is tried, even after one fails or opens. The answer is 2 if at least one document
    // opened, otherwise 0.
    for (int32_t i = 0; i < package->getCount(); ++i) {
        auto* path = static_cast<FPath*>(package->getItem(i, "FPath"));
        FTypes::String text;
        if (path && path->getFullPath(text) && gApplication->openDocument(text.text(), false))
            opened = true;
    }
    return opened ? 2 : 0;
}

// Widens the frame to cover all displays: two side by side, 0 to 1920 and 1920 to 3200, give 0 to
// 3200. An empty frame takes the first display's bounds as its start. When the platform reports no
// display, the frame stays as it was.
void UDesktop::updateFrameFromPlatform()
{
    std::vector<platform::ui::Display> displays = platform::ui::backend().getDisplays();
    if (displays.empty())
        return;
    FTypes::Rect r(frame);
    bool empty = r.getWidth() <= 0 || r.getHeight() <= 0;
    for (const platform::ui::Display& d : displays) {
        if (empty) {
            r = uDesktopRect(d.bounds);
            empty = false;
        } else {
            r.join(uDesktopRect(d.bounds));
        }
    }
    frame = r;
}

void UDesktop::collectViewsOfKind(const char* className, CmArray* array, bool deep)
{
    for (UWindow* window : getAllWindows())
        window->collectViewsOfKind(className, array, deep);
}

// Without a list, the windows of the top plane are tiled.
void UDesktop::tileWindows(bool vertical, const std::vector<UWindow*>* list, const std::vector<UWindow*>* exclude)
{
    const std::vector<UWindow*>& documents = getTopPlane()->getWindows();
    UWindow::tileWindows(vertical, list ? list : &documents, exclude);
}

void UDesktop::cascadeWindows(const std::vector<UWindow*>* list, const std::vector<UWindow*>* exclude)
{
    std::vector<UWindow*> documents = getTopPlane()->getWindows();
    UWindow::cascadeWindows(list ? list : &documents, exclude);
}

// Returns true only when a value was found; controlFound also reports a control that has none.
// Outputs are reset first, so a failed search leaves a null value and an empty name. The value is
// returned without an added reference.
bool UDesktop::findControlUnderMouse(UValue*& value, FTypes::String& name, bool enabledOnly, bool* controlFound)
{
    if (controlFound)
        *controlFound = false;
    value = nullptr;
    name = "";
    FTypes::Point where;
    if (gController)
        gController->getMousePosition(where);
    UWindow* window = findWindowAt(where);
    if (!window)
        return false;
    FTypes::Point p = where;
    // The views are searched in the window's own coordinates: a pointer at x 500 over a window
    // whose left edge is 420 becomes 80.
    p.x -= window->getFrame().left;
    p.y -= window->getFrame().top;
    CmArray views;
    window->collectViewsAt(p, &views, true);
    UControl* control = nullptr;
    // Walks backwards, so the control collected last wins.
    for (int32_t i = views.getCount() - 1; i >= 0 && !control; --i) {
        control = cmCast<UControl>(views.at(i));
        // A display that only shows its value is passed over when asked for enabled ones.
        if (control && enabledOnly && !control->offersValue())
            control = nullptr;
    }
    views.removeAll();
    if (!control)
        return false;
    if (controlFound)
        *controlFound = true;
    value = control->getValue();
    name = control->getName();
    // The name has three sources, in order: the control's own name, the answer of the value's
    // target, and the control's tooltip. Each is asked only while the name is still empty. The
    // target replies by filling the string object sent with the message.
    if (value && name.length() == 0 && value->getTarget()) {
        auto* text = new CmString("");
        FMessage message("Get Value Name");
        message.setObject("Value", value, 0);
        message.setObject("String", text, 0);
        value->getTarget()->receiveMessage(&message);
        name = text->text();
        text->release();
    }
    if (name.length() == 0) {
        FTypes::Point local = where;
        control->globalToLocal(local);
        control->getTooltip(name, local);
    }
    return value != nullptr;
}

namespace {

// A guard of the value that stands in for it; its value face goes to the caller.
IValue* uDesktopGuardFace(UValue* value)
{
    // The guard takes the value's target and tag, so that it can act in the value's place. The
    // face is fetched before the creation reference is released, while the guard is certain to be
    // alive.
    auto* guard = new UValueGuard(value);
    guard->setSharedTarget(value->getTarget(), value->getTag());
    IValue* face = getValueInterface(guard);
    guard->release();
    return face;
}

} // namespace

FUnknown* UDesktop::getMouseValue()
{
    UValue* value = nullptr;
    FTypes::String name;
    if (!findControlUnderMouse(value, name, true) || !value)
        return nullptr;
    return uDesktopGuardFace(value);
}

IWindow* UDesktop::getFrontWindow()
{
    UWindow* w = getTopPlaneView();
    return w ? static_cast<IWindow*>(w) : nullptr;
}

IWindow* UDesktop::getFrontPanel()
{
    UWindow* w = getFrontPanelWindow();
    return w ? static_cast<IWindow*>(w) : nullptr;
}

// Answers 0 when a control is under the mouse, even one without a value, and 1 otherwise. *out is
// written only when there is a value, so callers should set it to null beforehand.
int32_t UDesktop::getMouseValueAndName(FUnknown** out, FTypes::String* name)
{
    UValue* value = nullptr;
    FTypes::String text;
    bool control = false;
    findControlUnderMouse(value, text, true, &control);
    if (!control)
        return 1;
    if (value && out)
        *out = uDesktopGuardFace(value);
    if (name)
        *name = text;
    return 0;
}

int32_t UDesktop::getDisplayCount()
{
    displayCount = int32_t(platform::ui::backend().getDisplays().size());
    return displayCount;
}

// Refreshes the frame as well as returning it. The reference is to a shared static that the next
// call overwrites, so copy it to keep it.
const FTypes::Rect& UDesktop::getDesktopRect()
{
    static FTypes::Rect shared;
    updateFrameFromPlatform();
    shared = frame;
    return shared;
}

// Index 0 is what the other methods treat as the main screen. usable selects the work area instead
// of the full bounds; out is untouched when the index is out of range.
bool UDesktop::getScreenRect(int32_t index, FTypes::Rect& out, bool usable)
{
    std::vector<platform::ui::Display> displays = platform::ui::backend().getDisplays();
    if (index < 0 || index >= int32_t(displays.size()))
        return false;
    const platform::ui::Display& d = displays[size_t(index)];
    out = uDesktopRect(usable ? d.workArea : d.bounds);
    return true;
}

const FTypes::Rect& UDesktop::getMainScreenArea()
{
    static FTypes::Rect shared;
    FTypes::Rect r;
    // If no display is reported, the last known area is returned, which is empty before the first
    // success.
    if (getScreenRect(0, r, true))
        shared = r;
    return shared;
}

const FTypes::Rect& UDesktop::getWorkArea()
{
    static FTypes::Rect shared;
    shared = getMainScreenArea();
    FTypes::Rect full;
    // With two or more displays the area is also bounded by the first display's full rectangle.
    // The result is taken only when something is left of it, so the unbounded area remains as the
    // fallback.
    if (getDisplayCount() >= 2 && getScreenRect(0, full, false)) {
        FTypes::Rect r = shared;
        if (r.bound(full) && r.getWidth() > 0 && r.getHeight() > 0)
            shared = r;
    }
    return shared;
}

// 0 also stands for a point on no display, so it does not prove that the point is on the first
// one.
int32_t UDesktop::getScreenIndexAt(const FTypes::Point& p)
{
    std::vector<platform::ui::Display> displays = platform::ui::backend().getDisplays();
    if (displays.size() < 2)
        return 0;
    for (size_t i = 0; i < displays.size(); ++i)
        if (uDesktopRect(displays[i].bounds).pointInside(p))
            return int32_t(i);
    return 0;
}

FTypes::Rect& UDesktop::centerOnMainScreen(FTypes::Rect& r)
{
    FTypes::Rect area;
    // A single display centers in its work area, several in the full bounds of the first.
    if (getDisplayCount() < 2)
        area = getMainScreenArea();
    else
        getScreenRect(0, area, false);
    r.centerIn(area);
    return r;
}

// The display is chosen by p, not by r, and false means that p is on none. Example: a display from
// 0 to 1920 with margin 10 leaves 10 to 1910; a rectangle from 1800 to 2000 gets dx = 1910 - 2000
// = -90 and ends at 1710 to 1910.
bool UDesktop::moveIntoScreen(const FTypes::Point& p, FTypes::Rect& r, int32_t margin)
{
    std::vector<platform::ui::Display> displays = platform::ui::backend().getDisplays();
    displayCount = int32_t(displays.size());
    for (const platform::ui::Display& d : displays) {
        FTypes::Rect area = uDesktopRect(d.bounds);
        if (!area.pointInside(p))
            continue;
        area.left += margin;
        area.top += margin;
        area.right -= margin;
        area.bottom -= margin;
        // A rectangle larger than the area cannot fit, so it stays where it is; the answer is
        // still true because the display was found.
        if (r.getWidth() > area.getWidth() || r.getHeight() > area.getHeight())
            return true;
        int32_t dx = 0, dy = 0;
        if (r.left < area.left)
            dx = area.left - r.left;
        else if (r.right > area.right)
            dx = area.right - r.right;
        if (r.top < area.top)
            dy = area.top - r.top;
        else if (r.bottom > area.bottom)
            dy = area.bottom - r.bottom;
        r.offset(dx, dy);
        return true;
    }
    return false;
}

UWindow* UDesktop::findWindowAt(const FTypes::Point& global)
{
    // The planes know the stacking: the first window that holds the point.
    for (UWindow* window : getAllWindows())
        if (window->hitTest(global))
            return window;
    return nullptr;
}

UWindow* UDesktop::findWindowByRef(uint64_t platformWindow) const
{
    if (!platformWindow)
        return nullptr;
    for (UWindow* window : getAllWindows())
        if (window->ownsPlatformWindow(platformWindow))
            return window;
    return nullptr;
}

UWindow* UDesktop::findWindowByName(const char* name) const
{
    for (UWindow* window : getAllWindows())
        if (window->hasName(name))
            return window;
    return nullptr;
}

UWindow* UDesktop::findWindowByController(IController* c) const
{
    if (!c)
        return nullptr;
    for (UWindow* window : getAllWindows())
        if (window->getController() == c)
            return window;
    return nullptr;
}

// The window decides whether it shows the model: it receives the object under the given key and
// must answer exactly 1. The model is lent for the call only.
bool UDesktop::matchesModel(UWindow* window, CmObject* model, const char* key)
{
    FMessage message("ModelCompare");
    message.setObject(key, model, 0);
    return window->receiveMessage(&message) == 1;
}

// Without a model the class name is required and tested with hasKind. With one, the name is an
// optional filter tested with isKindOf, and the window must also accept the model. With neither,
// the result is null.
UWindow* UDesktop::findWindow(const char* className, CmObject* model)
{
    bool named = className && className[0];
    for (UWindow* window : getAllWindows()) {
        if (!model) {
            if (named && window->hasKind(className))
                return window;
            continue;
        }
        if (named && !window->isKindOf(className))
            continue;
        if (matchesModel(window, model))
            return window;
    }
    return nullptr;
}

// Compares the id with the window's defaults name, exactly and with case. A null model matches by
// id alone.
UWindow* UDesktop::findWindowByID(const char* id, CmObject* model)
{
    if (!id)
        return nullptr;
    for (UWindow* window : getAllWindows()) {
        const char* own = window->getDefaultsName();
        if (own && std::strcmp(own, id) == 0 && (!model || matchesModel(window, model)))
            return window;
    }
    return nullptr;
}

void UDesktop::collectWindows(const char* className, CmContainer* container) const
{
    if (!container)
        return;
    for (UWindow* window : getAllWindows())
        if (!className || !className[0] || window->isKindOf(className))
            container->add(window);
}

void UDesktop::collectWindowsByModel(const char* className, CmContainer* container, CmObject* model)
{
    if (!container || !model)
        return;
    for (UWindow* window : getAllWindows())
        if ((!className || !className[0] || window->isKindOf(className)) && matchesModel(window, model))
            container->add(window);
}

UWindow* UDesktop::findWindowByModels(const char* className, CmObject* models)
{
    if (!models)
        return nullptr;
    // A null or empty class name means any class, here and in the collecting methods.
    bool named = className && className[0];
    for (UWindow* window : getAllWindows())
        if ((!named || window->isKindOf(className)) && matchesModel(window, models, "Models"))
            return window;
    return nullptr;
}

void UDesktop::collectWindowsByModels(const char* className, CmContainer* container, CmObject* models)
{
    if (!container || !models)
        return;
    for (UWindow* window : getAllWindows())
        if ((!className || !className[0] || window->isKindOf(className)) && matchesModel(window, models, "Models"))
            container->add(window);
}

void UDesktop::collectWindowsByObject(const char* className, CmContainer* container) const
{
    if (!container)
        return;
    for (UWindow* window : getAllWindows()) {
        // The class filter applies to the controller's object, not to the window; windows without
        // a controller or object are left out.
        CmObject* object = window->getController() ? window->getController()->getObject() : nullptr;
        if (object && (!className || !className[0] || object->isKindOf(className)))
            container->add(window);
    }
}

int32_t UDesktop::countWindows() const
{
    int32_t count = 0;
    for (UWindowPlane* plane : planes)
        count += plane->countWindows();
    return count;
}

// Searches again after each close, because closing one window may take others with it. Without a
// class name findWindow matches nothing, so no window is closed. True means that at least one
// close was asked for, even if that window stayed.
bool UDesktop::closeWindows(const char* className)
{
    bool closed = false;
    for (int32_t i = 0; i < 1000; ++i) {
        UWindow* window = findWindow(className);
        if (!window)
            break;
        window->close();
        closed = true;
        // A window that stays in its plane would be found again.
        if (findPlaneOf(window) >= 0)
            break;
    }
    return closed;
}

bool UDesktop::mayClose()
{
    // While a modal loop runs the desktop refuses to close, without asking the base class.
    return !(gController && gController->isModalLoop()) && UWindow::mayClose();
}

bool UDesktop::closeAll()
{
    // The question comes first, so a refusal leaves every window open.
    if (!requestClose())
        return false;
    for (UWindowPlane* plane : planes) {
        // The front window is fetched anew each round, so windows that disappear along with
        // another are not visited.
        while (UWindow* window = plane->getFrontWindow()) {
            window->close();
            // Closing takes it out of the plane; make sure the loop ends.
            plane->removeView(window);
        }
    }
    return true;
}
