#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/udialogcontroller.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>

class UControl;
class UModalDialog;
class UScheme;

// A modeless dialog: a dialog-kind window in the document plane beside the
// document windows, drawn with the dialog scheme; messages it does not take
// go on to the window it was opened for.
class UDialog : public UWindow
{
public:
    UDialog() = default;
    UDialog(const FTypes::Rect& frame, uint32_t style, const char* title);
    UDialog(const UDialog& other) = default;
    ~UDialog() override;

    UScheme* getScheme() const override;
    virtual bool select();
    virtual bool deselect();
    int32_t receiveMessage(FMessage* message) override;
    bool createPlatformWindow() override;

    // The window the dialog was opened for; not counted.
    void setOwner(UWindow* window) { owner = window; }
    UWindow* getOwner() const { return owner; }

    CM_DECLARE_CLASS(UDialog, UWindow)

private:
    UWindow* owner = nullptr;
};
