/*
 * Runs a whole slider edit inside one call to open: it builds the window, places it, moves the
 * hidden pointer onto the handle, hands the held mouse press to the slider and closes again. The
 * slider comes from a skin template, which finds the value and reports its views through the
 * controller methods, or else from the scheme or a plain USlider. The static pointer to the open
 * pop-up is cleared by both close and the destructor, and the destructor also puts the mouse
 * pointer back.
 */
#include "framework/gui/controls/upopupslider.h"

#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UPopupSlider, UPopupWindow)

UPopupSlider::UPopupSlider() = default;

UPopupSlider::UPopupSlider(UValue* v, int32_t style)
    : UPopupWindow((style & kVerticalStyle) ? FTypes::Rect(0, 0, kThickness, kLength)
                                            : FTypes::Rect(0, 0, kLength, kThickness),
                   0, nullptr)
    , value(v)
{
    // The pop-up keeps its own reference to the value until the destructor drops it, so the value
    // outlasts the edit.
    if (value)
        value->incRef();
    FTypes::Rect limits;
    getSizeLimits(limits);
    limits.left = kThickness;
    limits.top = kThickness;
    setSizeLimits(limits);
    const bool vertical = style & kVerticalStyle;
    // While the template is built, the builder can call back into findValue and viewCreated on
    // this object. A slider set by then is the sign that the template is usable.
    UView* made = templateBuilder
                      ? templateBuilder(vertical ? "PopupSliderVertical" : "PopupSliderHorizontal", this)
                      : nullptr;
    if (made && slider) {
        setFrame(FTypes::Rect(0, 0, made->getFrame().getWidth(), made->getFrame().getHeight()), true);
        addView(made);
        return;
    }
    // A template without a slider bound to this value is given up: the member is cleared and the
    // view released before the fallback is made.
    slider = nullptr;
    if (made)
        made->release();
    // Without a skin template of its own the pop-up shows the scheme's slider in a frame.
    const FTypes::Rect inner = vertical ? FTypes::Rect(3, 3, kThickness - 3, kLength - 3)
                                        : FTypes::Rect(3, 3, kLength - 3, kThickness - 3);
    // A horizontal fallback slider never reverses; moveMouseToHandle tests the same flag to find
    // the handle on the right side.
    const int32_t sliderStyle = vertical ? style : style | USlider::kNoReverse;
    UView* scheme = nullptr;
    if (UScheme* s = getScheme())
        scheme = s->createControl(5, inner, sliderStyle, value, nullptr);
    if (!scheme)
        scheme = new USlider(inner, sliderStyle, value);
    slider = scheme;
    addView(scheme);
    addView(new UFrame(getBounds(), 2, nullptr));
}

CmObject* UPopupSlider::findValue(const char* name)
{
    return name && std::strcmp(name, "popupSlider") == 0 ? value : nullptr;
}

UView* UPopupSlider::viewCreated(UView* view, FViewNode*)
{
    // Only a slider bound to the pop-up's own value counts, so other sliders in a template are
    // passed over. If several match, the last one created is kept.
    if (auto* s = cmCast<USlider>(view))
        if (s->getValue() == value && value)
            slider = view;
    return view;
}

UPopupSlider::UPopupSlider(const UPopupSlider& other)
    : UPopupWindow(other)
    , slider(other.slider)
    , value(other.value)
    , savedMousePosition(other.savedMousePosition)
{
    if (value)
        value->incRef();
}

UPopupSlider::~UPopupSlider()
{
    // The comparison leaves the static pointer alone when it already names another pop-up.
    if (current == this)
        current = nullptr;
    if (value)
        value->decRef();
    if (slider)
        UWindowServices::get().setMousePosition(savedMousePosition);
    // A template's view answers to the pop-up: it goes while the pop-up still is one.
    removeAllViews();
}

void UPopupSlider::close()
{
    if (current == this)
        current = nullptr;
    UPopupWindow::close();
}

void UPopupSlider::update(CmObject* sender, int32_t)
{
    if (auto* v = cmCast<UValue>(sender)) {
        if (v->getTag() == 1) {
            // The notification goes out before close, while the window is still open. Messages
            // from values with another tag have no effect.
            changed(2);
            close();
        }
        return;
    }
}

FTypes::Point UPopupSlider::place(const FTypes::Point& where, int32_t w, int32_t h, int32_t style,
                                  const FTypes::Rect& s)
{
    FTypes::Point p;
    // The slider is centred on the click along its length and kept on the screen in that
    // direction; the other coordinate is the click's own. On a screen from 0 to 768 with h = 150,
    // a click at y = 740 gives 665, which would end at 815, so y becomes 618. A click at y = 40
    // gives -35 and becomes 0.
    if (style & kVerticalStyle) {
        p.x = where.x;
        p.y = where.y - h / 2;
        if (s.bottom - s.top < h + p.y)
            p.y = s.bottom - s.top - h;
        else if (p.y < s.top)
            p.y = 0;
    } else {
        p.y = where.y;
        p.x = where.x - w / 2;
        if (s.right - s.left < w + p.x)
            p.x = s.right - s.left - w;
        else if (p.x < s.left)
            p.x = 0;
    }
    return p;
}

void UPopupSlider::moveMouseToHandle(int32_t style)
{
    UWindowServices& services = UWindowServices::get();
    // Saved before the class check, so the destructor has a true position to restore even if the
    // slider is no USlider and the pointer stays put.
    services.getMousePosition(savedMousePosition);
    FTypes::Point target = savedMousePosition;
    auto* s = cmCast<USlider>(slider);
    if (!s)
        return;
    const FTypes::Rect& f = s->getFrame();
    const bool vertical = style & kVerticalStyle;
    if (vertical) {
        FTypes::Point p(f.left + getWidth() / 2, f.bottom);
        localToGlobal(p);
        target.x = p.x;
    } else {
        FTypes::Point p(f.left, f.top + getHeight() / 2);
        localToGlobal(p);
        target.y = p.y;
    }
    float v = s->getValue()->getNormalized();
    if ((s->getValue()->getMode() & 4) && !(s->getStyle() & USlider::kNoReverse))
        v = 1.0f - v;
    const int32_t thumb = s->getThumbSize();
    // The thumb's centre covers only the length less one thumb. For a length of 144, a thumb of 20
    // and v = 0.25, travel is 124 and k is 31: the pointer goes to f.left + 40, or in a vertical
    // slider to f.bottom - 42, since that one counts from the bottom.
    const int32_t travel = (vertical ? s->getHeight() : s->getWidth()) - thumb;
    const int32_t k = int32_t(float(travel) * v);
    if (vertical) {
        FTypes::Point p(0, f.bottom - (thumb / 2 + k) - 1);
        localToGlobal(p);
        target.y = p.y;
    } else {
        FTypes::Point p(f.left - 1 + thumb / 2 + k, 0);
        localToGlobal(p);
        target.x = p.x;
    }
    services.setMousePosition(target);
}

void UPopupSlider::open(UView* view, const FTypes::Point& where, UValue* v, int32_t style)
{
    // The edit runs other code before it returns, so the view is held until the focus has been
    // dealt with.
    if (view)
        view->incRef();
    if (current)
        current->close();
    auto* popup = new UPopupSlider(v, style);
    current = popup;
    UWindowServices& services = UWindowServices::get();
    const FTypes::Point at = place(where, popup->getFrame().getWidth(), popup->getFrame().getHeight(), style,
                                   services.getMainScreenRect());
    // The pointer is hidden before it jumps, and the window is positioned before moveMouseToHandle
    // because that converts local points to global ones.
    services.showCursor(false);
    popup->setPosition(at);
    popup->moveMouseToHandle(style);
    popup->show();
    // The press goes on inside the pop-up: the slider's drag runs until the release.
    popup->incRef();
    services.trackIdle();
    if (UView* s = popup->slider) {
        FTypes::Point p;
        s->getMousePosition(p);
        // If the button is already up there is no drag to run, and the pop-up closes at once.
        if (services.getMouseButtons())
            s->onMouseDown(p);
    }
    // An update during the drag may have closed the pop-up already; the reference taken above
    // keeps the object valid for this call.
    popup->close();
    popup->decRef();
    if (view) {
        if (UWindow* window = view->getWindow())
            if (window->getFocusView() == view)
                window->setFocusView(nullptr);
        if (services.getFocusView() == view)
            services.killFocus();
    }
    // Shown again only after the pop-up's reference is dropped, so a jump back made by its
    // destructor isn't seen.
    services.showCursor(true);
    if (view)
        view->decRef();
}
