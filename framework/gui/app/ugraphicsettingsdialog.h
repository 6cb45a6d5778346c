#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>

// The "Image Options" dialog: a graphic format's options view with OK and
// Cancel; OK confirms the save, Cancel abandons it.
class UGraphicSettingsDialog : public UModalDialog
{
public:
    UGraphicSettingsDialog(UView* optionsView, bool* confirmed);
    UGraphicSettingsDialog(const UGraphicSettingsDialog& other) = default;

    void update(CmObject* sender, int32_t message) override;

    // Runs the dialog around the view (its reference taken over); whether it was confirmed.
    static bool run(CmObject* optionsView);

    CM_DECLARE_CLASS_UNREGISTERED(UGraphicSettingsDialog, UModalDialog)

private:
    bool* confirmed = nullptr;
};
