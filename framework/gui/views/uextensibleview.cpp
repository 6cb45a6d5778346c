/*
 * Opens and closes a side panel next to a base view, driven by a value: a change above 0 builds
 * the panel from its template and lays both views out, any other change takes it away again. While
 * open, the subviews are the base, the extension and perhaps a separator, and the code tells them
 * apart by pointer and class, not by position. An attribute list carries size and inner state from
 * one opening to the next, and to and from saved attributes. Opening and closing both defer the
 * window's updates until the layout is complete.
 */
#include "framework/gui/views/uextensibleview.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

CM_IMPLEMENT_CLASS(UExtensibleView, UView)

namespace {

// A skin's unbounded size ("*") is 2147483647: growing by an extension stays
// there instead of wrapping.
int32_t extensibleSum(int32_t a, int32_t b)
{
    // One operand is widened first, so the sum is made in 64 bits: 2147483647 + 80 gives
    // 2147483727, which is then clamped, where a 32-bit sum would overflow.
    return FTypes::clampCoordinate(int64_t(a) + b);
}

void extensibleStoreRect(FAttributes& list, const char* name, const FTypes::Rect& r)
{
    auto* sub = new FAttributes;
    sub->setIntAttribute("L", r.left);
    sub->setIntAttribute("T", r.top);
    sub->setIntAttribute("R", r.right);
    sub->setIntAttribute("B", r.bottom);
    list.setObject(name, sub, FAttributes::kOwned);
}

// Reading stops at the first side that is missing, so r may be half filled when the answer is
// false; use it only after true.
bool extensibleLoadRect(const FAttributes& list, const char* name, FTypes::Rect& r)
{
    FAttributes* sub = list.getAttributes(name);
    return sub && sub->getInt("L", r.left) && sub->getInt("T", r.top) && sub->getInt("R", r.right)
           && sub->getInt("B", r.bottom);
}

void extensibleTell(IController* controller, const char* name, const char* objectName, CmObject* object)
{
    if (!controller)
        return;
    // The message lives on the stack, so a controller has to take what it needs from it during the
    // call.
    FMessage m(name);
    if (objectName)
        m.setObject(objectName, object, 0);
    controller->notify(&m);
}

} // namespace

UExtensibleView::UExtensibleView() = default;

UExtensibleView::UExtensibleView(const FTypes::Rect& frame, UValue* v, int32_t style, UView* base,
                                 IController* controller, const char* templateName)
    : UView(frame)
    , style(style)
    , baseView(base)
    , controller(controller)
    , templateName(templateName ? templateName : "")
{
    if (baseView) {
        baseView->setFrame(getClientRect(), true);
        baseView->setAttachment(int16_t(kAttachMask));
        addView(baseView);
    }
    if (controller)
        controller->attach();
    if (v) {
        value = v;
        value->addRef();
        value->addDependent(this);
        if (value->getValue() > 0) {
            extend();
            // extend() has just grown the view by the extension. Setting the caller's frame again
            // makes that frame the size of the whole open view: with a frame 200 wide and an
            // extension 80 wide, it goes from 280 back to 200.
            if (style & kResize)
                setFrame(frame, false);
        }
    }
    // The flag is left off just for a separator without kRememberExtension; with both bits, or
    // without a separator, it is set.
    if (!((style & kSeparator) && !(style & kRememberExtension)))
        flags |= kStoredWithWindow;
}

UExtensibleView::UExtensibleView(const UExtensibleView& other)
    : UView(other)
    , value(other.value)
    , style(other.style)
    , remembered(other.remembered)
    , baseView(other.baseView)
    , controller(other.controller)
    , templateName(other.templateName)
{
    // The copy registers and counts for itself, so that its destructor can undo exactly this
    // without touching the source's share.
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
    if (controller)
        controller->attach();
}

UExtensibleView::~UExtensibleView()
{
    // The dependency ends before the reference is given up, since release() may destroy the value.
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    if (controller)
        controller->detach();
}

UView* UExtensibleView::getExtension() const
{
    if (subviews)
        for (UView* v : *subviews)
            if (v != baseView && !v->isKindOf("USeparatorView"))
                return v;
    return nullptr;
}

UView* UExtensibleView::getSeparator() const
{
    if (subviews)
        for (UView* v : *subviews)
            if (v->isKindOf("USeparatorView"))
                return v;
    return nullptr;
}

// Measures along the direction the extension opens in: width for left and right, height for top
// and bottom.
int32_t UExtensibleView::sizeOf(const UView* view) const
{
    const FTypes::Rect& f = view->getFrame();
    return isHorizontalSide() ? f.getWidth() : f.getHeight();
}

void UExtensibleView::update(CmObject* sender, int32_t message)
{
    if (!value || sender != value) {
        UView::update(sender, message);
        return;
    }
    if (message == kChanged) {
        // A change from one positive value to another calls extend() again, which does nothing
        // once the extension is there.
        if (value->getValue() > 0)
            extend();
        else
            retract();
    } else if (message == kDestroyed) {
        value->removeDependent(this);
        value = nullptr;
    }
}

// Answers whether updates were already deferred. Hand that to restoreDrawing(), so that a call
// made inside someone else's deferral leaves it on and leaves the redraw to them.
bool UExtensibleView::holdDrawing()
{
    UWindow* window = getWindow();
    bool wasHeld = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    invalidate();
    return wasHeld;
}

void UExtensibleView::restoreDrawing(bool wasHeld)
{
    UWindow* window = getWindow();
    if (!window)
        return;
    window->setUpdateDeferred(wasHeld);
    if (!wasHeld)
        window->redrawWindow(true);
}

// Works from the top down: each level takes its view out of the parent and recurses first, so the
// outermost view is resized before the others. The change it really reached comes back as the
// growth for the levels below, and each view is put back once its own frame is set. Asked for 80
// with a top that can widen by just 50, every level grows by 50. Being out of the tree keeps a
// view from being laid out by its parent's resize on top of its own growth.
FTypes::Point UExtensibleView::growWithAncestors(UView* view, int32_t dx, int32_t dy)
{
    UView* parent = view->getParent();
    FTypes::Point achieved(dx, dy);
    if (parent) {
        parent->removeView(view);
        achieved = growWithAncestors(parent, dx, dy);
    }
    FTypes::Rect before = view->getFrame();
    FTypes::Rect r = before;
    r.right = extensibleSum(r.right, achieved.x);
    r.bottom = extensibleSum(r.bottom, achieved.y);
    view->setFrame(r, true);
    if (!parent) {
        // The top of the tree may be held by its size limits.
        achieved.x = view->getFrame().getWidth() - before.getWidth();
        achieved.y = view->getFrame().getHeight() - before.getHeight();
    } else {
        parent->addView(view);
    }
    return achieved;
}

void UExtensibleView::extend()
{
    // More than one subview means the extension is already there, as the base alone counts one.
    if (!controller || getSubviewCount() > 1 || !baseView)
        return;
    UView* extension = UViewTemplates::build(templateName.text(), controller, this);
    // A template that cannot be built ends the call before drawing is held, so there is nothing to
    // restore.
    if (!extension)
        return;
    bool wasHeld = holdDrawing();

    int32_t W = getWidth(), H = getHeight();
    int32_t w = extension->getFrame().getWidth(), h = extension->getFrame().getHeight();
    // Kept for retract(): with kResize the base may be stretched in this direction, and its former
    // size could not be found again afterwards.
    remembered.setIntAttribute("baseDefSize", isHorizontalSide() ? baseView->getFrame().getHeight()
                                                                   : baseView->getFrame().getWidth());
    // With kResize both views share the larger cross size. An 80 by 120 extension right of a 200
    // by 100 base gives the base (0, 0, 200, 120) and the extension (200, 0, 280, 120), so the
    // view grows by 80 and 20. Without kResize the extension takes its room from the base but
    // leaves it 10: one that is 300 wide, at the right of a view 200 wide, starts at 10 and gets
    // 190.
    int32_t L = std::max(W, w), T = std::max(H, h);
    FTypes::Rect B(0, 0, W, H), E;
    int32_t extensionAttach = 0, baseInverseAttach = 0;
    bool resize = style & kResize;
    if (style & kLeft) {
        E = resize ? FTypes::Rect(0, 0, w, T) : FTypes::Rect(0, 0, std::min(W - 10, w), H);
        if (resize)
            B.set(w, 0, extensibleSum(W, w), T);
        extensionAttach = 0xb00;
        baseInverseAttach = 0xe00;
    } else if (style & kRight) {
        E = resize ? FTypes::Rect(W, 0, extensibleSum(W, w), T) : FTypes::Rect(std::max(10, W - w), 0, W, H);
        if (resize)
            B.set(0, 0, W, T);
        extensionAttach = 0xe00;
        baseInverseAttach = 0xb00;
    } else if (style & kBottom) {
        E = resize ? FTypes::Rect(0, H, L, extensibleSum(H, h)) : FTypes::Rect(0, std::max(10, H - h), W, H);
        if (resize)
            B.set(0, 0, L, H);
        extensionAttach = 0xd00;
        baseInverseAttach = 0x700;
    } else if (style & kTop) {
        E = resize ? FTypes::Rect(0, 0, L, h) : FTypes::Rect(0, 0, W, std::min(H - 10, h));
        if (resize)
            B.set(0, h, L, extensibleSum(H, h));
        extensionAttach = 0x700;
        baseInverseAttach = 0xd00;
    }
    // With a separator, kInverse is passed on as kSepInverse below instead of swapping which view
    // stretches.
    bool inverse = (style & kInverse) && !(style & kSeparator);
    UView* stretching = inverse ? extension : baseView;
    if (extensionAttach) {
        if (inverse)
            baseView->setAttachment(int16_t(baseInverseAttach));
        else
            extension->setAttachment(int16_t(extensionAttach));
    }
    if (!resize) {
        B.subtract(E);
    } else {
        FTypes::Rect all = B;
        all.join(E);
        // Both children get explicit frames just below, so the view's own layout must not move
        // them while it grows.
        setNoChildLayout(true);
        growWithAncestors(this, all.getWidth() - W, all.getHeight() - H);
        setNoChildLayout(false);
    }
    stretching->setAttachment(int16_t(kAttachMask));
    baseView->setFrame(B, true);
    extension->setFrame(E, true);
    addView(extension);

    USeparatorView* separator = nullptr;
    if (style & kSeparator) {
        int32_t s = (style & kFullSeparator) ? kSepLive : kSepDefault;
        if (style & kInverse)
            s |= kSepInverse;
        if (style & kResetSeparator)
            s |= kSepReset;
        // The views are passed in left-to-right or top-to-bottom order, so for left and top the
        // extension comes first; the fixed bit names whichever place the extension has.
        if (style & kLeft)
            separator = new USeparatorView(extension, baseView, s | kSepFirstFixed);
        else if (style & kRight)
            separator = new USeparatorView(baseView, extension, s | kSepSecondFixed);
        else if (style & kBottom)
            separator = new USeparatorView(baseView, extension, s | kSepSecondFixed | kSepHorizontal);
        else if (style & kTop)
            separator = new USeparatorView(extension, baseView, s | kSepFirstFixed | kSepHorizontal);
        if (separator)
            addView(separator);
    }
    // Measured once the separator is in, so a size it changed is the one recorded. retract()
    // removes the entry again.
    int32_t defSize = sizeOf(extension);
    remembered.setIntAttribute("defSize", defSize);

    if (style & kRememberExtension) {
        int32_t last = 0;
        if (separator && remembered.getInt("lastExtendedSize", last) && last != defSize)
            separator->moveBy(defSize - last, true);
        if (FAttributes* states = remembered.getAttributes("extendedAttributes"))
            extension->restoreSubviewStates(*states);
        // The states are restored before this removal, because the list owns them and may free
        // them here. retract() records both entries anew.
        remembered.remove("lastExtendedSize");
        remembered.remove("extendedAttributes");
    }
    extensibleTell(controller, "View Added", nullptr, nullptr);
    restoreDrawing(wasHeld);
}

// Also runs when nothing is open, for a change to 0 or less; the loops then find no view and the
// base is simply laid out again.
void UExtensibleView::retract()
{
    bool wasHeld = holdDrawing();
    // The views are gathered first because removeView() changes the list being walked.
    std::vector<UView*> others;
    if (subviews)
        for (UView* v : *subviews)
            if (v != baseView)
                others.push_back(v);
    for (UView* v : others) {
        if (!v->isKindOf("USeparatorView") && controller) {
            // Told while the view is still in the tree and before its state is stored, so changes
            // the controller makes on this notice are part of what is remembered.
            extensibleTell(controller, "Reset State", "Parent", v);
            if (style & kRememberExtension) {
                remembered.setIntAttribute("lastExtendedSize", sizeOf(v));
                auto* states = new FAttributes;
                v->storeSubviewStates(*states);
                remembered.setObject("extendedAttributes", states, FAttributes::kOwned);
            }
        }
        removeView(v);
        v->release();
    }
    remembered.remove("defSize");
    if (!baseView) {
        restoreDrawing(wasHeld);
        return;
    }
    if (style & kResize) {
        int32_t width = baseView->getFrame().getWidth(), height = baseView->getFrame().getHeight();
        int32_t baseDefSize = 0;
        // The base may have been stretched in this direction, so the recorded size replaces the
        // current one. For the 200 by 100 base with an 80 by 120 extension at the right, the view
        // changes by -80 and -20, from 280 by 120 back to 200 by 100.
        if (remembered.getInt("baseDefSize", baseDefSize) && baseDefSize > 0) {
            if (isHorizontalSide())
                height = baseDefSize;
            else
                width = baseDefSize;
        }
        setNoChildLayout(true);
        growWithAncestors(this, width - getWidth(), height - getHeight());
        setNoChildLayout(false);
        baseView->setAttachment(int16_t(kAttachMask));
        baseView->setFrame(FTypes::Rect(0, 0, getWidth(), getHeight()), true);
    } else {
        baseView->setAttachment(int16_t(kAttachMask));
        baseView->setFrame(getClientRect(), true);
    }
    restoreDrawing(wasHeld);
}

bool UExtensibleView::storeAttributes(FAttributes& list) const
{
    UView* extension = getExtension();
    // An open extension without a separator saves the two frames; a closed one with
    // kRememberExtension saves the remembered size and states. The two sets never occur together.
    if (!(style & kSeparator) && extension && baseView) {
        extensibleStoreRect(list, "BaseViewRect", baseView->getFrame());
        extensibleStoreRect(list, "ExtendedViewRect", extension->getFrame());
    }
    if ((style & kRememberExtension) && !extension) {
        int32_t last = 0;
        if (remembered.getInt("lastExtendedSize", last))
            list.setIntAttribute("lastExtendedSize", last);
        if (FAttributes* states = remembered.getAttributes("extendedAttributes")) {
            // Both lists end up owning the states, so the second one needs a reference of its own.
            states->addRef();
            list.setObject("extendedAttributes", states, FAttributes::kOwned);
        }
    }
    return true;
}

bool UExtensibleView::loadAttributes(FAttributes& list)
{
    // Loaded entries wait in the remembered list until extend() uses them or retract() writes over
    // them.
    if (style & kRememberExtension) {
        int32_t last = 0;
        if (list.getInt("lastExtendedSize", last))
            remembered.setIntAttribute("lastExtendedSize", last);
        if (FAttributes* states = list.getAttributes("extendedAttributes")) {
            states->addRef();
            remembered.setObject("extendedAttributes", states, FAttributes::kOwned);
        }
    }
    UView* extension = getExtension();
    if (!(style & kSeparator) && extension && baseView) {
        FTypes::Rect b, e;
        // Both rectangles must be complete before either is applied; otherwise the current layout
        // stays.
        if (extensibleLoadRect(list, "BaseViewRect", b) && extensibleLoadRect(list, "ExtendedViewRect", e)) {
            setNoChildLayout(true);
            baseView->setFrame(b, true);
            extension->setFrame(e, true);
            setNoChildLayout(false);
        }
    }
    return true;
}

int32_t UExtensibleView::receiveMessage(FMessage* message)
{
    if (message && message->isName("Reset Position")) {
        // Without a "Separator" object the base class handles the message. With one, the answer is
        // 1 even when nothing can be moved, for instance while the extension is closed and defSize
        // is missing.
        if (!message->getObject("Separator"))
            return UView::receiveMessage(message);
        int32_t defSize = 0;
        auto* separator = dynamic_cast<USeparatorView*>(getSeparator());
        UView* extension = getExtension();
        if (remembered.getInt("defSize", defSize) && defSize > 0 && separator && extension)
            separator->moveBy(sizeOf(extension) - defSize, true);
        return 1;
    }
    return UView::receiveMessage(message);
}
