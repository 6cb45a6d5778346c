/*
 * Binds five values to one window, which is looked up through the owner on each use. Value changes
 * arrive in update(), which checks the window's style before it minimizes, maximizes or sets the
 * opacity; window messages arrive in notify(), which writes the maximize and title values.
 * findValue() hands the values out without adding a reference.
 */
#include "framework/gui/app/uwindowcontroller.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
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

UWindowController::UWindowController()
{
    minimize = new UValue();
    maximize = new UValue();
    closeValue = new UValue();
    titleValue = new UStringValue();
    opacity = new UIntValue(0, 100);
    // The title is left out: it goes from the window to the value, and update() has no case for
    // it.
    for (UValue* v : { minimize, maximize, closeValue, static_cast<UValue*>(opacity) })
        v->addDependent(this);
}

// The copy makes five values of its own in their starting state and shares just the owner, a plain
// pointer with no reference counted.
UWindowController::UWindowController(const UWindowController& other)
    : UWindowController()
{
    owner = other.owner;
}

UWindowController::~UWindowController()
{
    // Another holder may keep a value alive after the release below, so the value must not keep a
    // link to this object.
    for (UValue* v : { minimize, maximize, closeValue, static_cast<UValue*>(opacity) })
        v->removeDependent(this);
    for (UValue* v : { minimize, maximize, closeValue, static_cast<UValue*>(titleValue), static_cast<UValue*>(opacity) })
        v->release();
}

CmObject* UWindowController::findValue(const char* name)
{
    if (!name)
        return nullptr;
    const std::string n = name;
    if (n == "window.minimize")
        return minimize;
    if (n == "window.maximize")
        return maximize;
    if (n == "window.close")
        return closeValue;
    if (n == "window.title")
        return titleValue;
    if (n == "window.opacity")
        return opacity;
    return nullptr;
}

UWindow* UWindowController::getWindow()
{
    return owner && gDesktop ? gDesktop->findWindowByController(owner) : nullptr;
}

int32_t UWindowController::notify(FMessage* message)
{
    if (message->isName("MsgWindowMaximized")) {
        maximize->setValue(int32_t(message->getInt("state")));
        return 1;
    }
    if (message->isName("MsgWindowSized")) {
        // The kind is checked before the cast; without a window in the message the value stays as
        // it was.
        if (CmObject* o = message->getObject("Window"); o && o->isKindOf("UWindow"))
            maximize->setValue(static_cast<UWindow*>(o)->isMaximized() ? 1 : 0);
        return 1;
    }
    if (message->isName("MsgWindowTitle")) {
        if (UWindow* w = getWindow())
            titleValue->setText(w->getName());
        return 1;
    }
    return 0;
}

void UWindowController::update(CmObject* sender, int32_t message)
{
    UWindow* w = getWindow();
    if (!w || message != kChanged) {
        FController::update(sender, message);
        return;
    }
    uint32_t style = w->getStyle();
    if (sender == minimize) {
        // Acts when the value is at 0, not when it rises, so a button that holds 1 while pressed
        // minimizes on release.
        if (minimize->getValue() == 0 && (style & UWindow::kMinimize))
            w->setMinimized(true);
    } else if (sender == maximize) {
        // If the style does not allow maximizing, the value goes back to 0 so that a control bound
        // to it does not stay switched on.
        if (!(style & UWindow::kMaximize))
            maximize->setValue(0);
        else
            w->setMaximized(maximize->getValue() != 0);
    } else if (sender == closeValue) {
        if (closeValue->getValue() == 0)
            w->postClose();
    } else if (sender == opacity) {
        if (style & UWindow::kTransparent)
            w->setOpacity(opacity->getNormalized());
    }
}
