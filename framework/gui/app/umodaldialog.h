#pragma once
#include "framework/gui/views/uwindow.h"

#include <cstdint>

class IController;
class UControl;
class UScheme;

// The window of every modal dialog: the dialog scheme, a default control that
// Return and Enter press, Esc and Command-'.' / Command-'w' as close requests,
// the standard OK and Cancel buttons and the run through the controller's
// modal loop. Closing ends the loop; the owner destroys the dialog.
class UModalDialog : public UWindow
{
public:
    UModalDialog();
    UModalDialog(const FTypes::Rect& frame, int32_t style, const char* title);
    UModalDialog(const UModalDialog& other);
    ~UModalDialog() override;

    // Forwarded to the object behind the dialog's controller.
    void update(CmObject* sender, int32_t message) override;
    UScheme* getScheme() const override;
    bool onKeyDown(const UKeyCode& key) override;
    // A modal dialog takes its close requests while its own loop runs.
    bool mayClose() override { return true; }
    void close() override;
    bool createPlatformWindow() override;
    // Centred unless its placement came from a stored state; then the modal loop.
    virtual bool runModal();

    // One reference held; null clears.
    void setDefaultControl(UControl* control);
    UControl* getDefaultControl() const { return defaultControl; }
    // OK and, unless cancelTag is -2, Cancel along the bottom edge; the
    // position of the row's first button in the dialog when asked for.
    void addButtons(int32_t okTag, int32_t cancelTag, FTypes::Point* firstButton = nullptr);
    void addHelpButton(const char* locator);

    // Depth-first: each subview before its own subviews.
    static UControl* findControl(UView* view, int32_t tag);
    // Runs the view in a standard dialog; with Cancel, true when confirmed.
    static bool runView(UView* view, int32_t style, bool hasCancel, const char* title);
    // Without the skin builder or such a template this answers false.
    static bool runTemplate(const char* templateName, IController* controller, int32_t style, const char* title,
                            CmObject* wizard, const char* windowId, UScheme* scheme);

    CM_DECLARE_CLASS(UModalDialog, UWindow)

protected:
    UControl* defaultControl = nullptr;
    UScheme* previousScheme = nullptr;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/ustandarddialog.h"
