#include "framework/gui/views/uwindow.h"

#include "framework/core/fcontroller.h"

CM_IMPLEMENT_CLASS(UWindow, UView)

UWindow::UWindow() = default;

UWindow::UWindow(const FTypes::Rect& r, const char* title, uint32_t windowStyle)
    : UView(r, title), style(windowStyle)
{
}

// A copy gets neither controller nor focus: both belong to a shown window.
UWindow::UWindow(const UWindow& other) : UView(other), style(other.style) {}

UWindow::~UWindow()
{
    setController(nullptr);
}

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

void UWindow::setFocusView(UView* view)
{
    focusView = view;
}
