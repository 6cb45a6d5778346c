#pragma once
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>

class IController;
class UControl;
class UScheme;

// A modal dialog around one content view with OK, optionally Cancel and
// Help; OK clears the cancelled flag unless the controller refuses it.
class UStandardDialog : public UModalDialog
{
public:
    UStandardDialog() = default;
    UStandardDialog(UView* content, int32_t style, bool hasCancel, const char* title, const char* helpLocator,
                    IController* controller);
    UStandardDialog(const UStandardDialog& other) = default;

    bool isCancelled() const { return cancelled; }
    // With a Cancel button, whether OK confirmed it; always true without one.
    bool getResult() const { return !hasCancel || !cancelled; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool onAttach(UView* parent) override;

    CM_DECLARE_CLASS(UStandardDialog, UModalDialog)

private:
    bool cancelled = true;
    bool hasCancel = false;
};
