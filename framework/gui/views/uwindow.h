#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>

class IController;

// The root of a view tree shown on screen. This first form holds what the
// views below it ask of their window: the controller that hears of the
// window and owns its values, and the view that has the keyboard focus.
class UWindow : public UView
{
public:
    UWindow();
    UWindow(const FTypes::Rect& frame, const char* name, uint32_t style);
    UWindow(const UWindow& other);
    ~UWindow() override;

    UWindow* getWindow() const override { return const_cast<UWindow*>(this); }

    // The window attaches the controller it is given and detaches the one it had.
    virtual void setController(IController* controller);
    IController* getController() const { return controller; }

    // The focus view is not counted and is not told here.
    virtual void setFocusView(UView* view);
    UView* getFocusView() const { return focusView; }
    bool isFocusView(const UView* view) const { return view && view == focusView; }

    uint32_t getStyle() const { return style; }

    CM_DECLARE_CLASS(UWindow, UView)

protected:
    IController* controller = nullptr;
    UView* focusView = nullptr;
    uint32_t style = 0;
};
