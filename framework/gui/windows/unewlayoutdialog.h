/*
 * Declares a dialog that edits the name of a layout it does not own and reports whether the user
 * confirmed.
 */
#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/upanel.h"

#include <cstdint>

class ULabel;
class UMatrixView;
class UTextEdit;
class UValue;
class UWindowLayout;

// Asks for the name of a new layout, a new workspace or a layout captured again.
class UNewLayoutDialog : public UModalDialog
{
public:
    // Leaves layout and nameEdit null, a state update checks for before renaming.
    UNewLayoutDialog() = default;
    UNewLayoutDialog(UWindowLayout* layout, const char* title);
    UNewLayoutDialog(const UNewLayoutDialog& other) = default;

    void update(CmObject* sender, int32_t message) override;
    // Stays false unless the button with tag 1 was pressed.
    bool isAccepted() const { return accepted; }
    UTextEdit* getNameEdit() const { return nameEdit; }

    CM_DECLARE_CLASS(UNewLayoutDialog, UModalDialog)

private:
    bool accepted = false;
    // Must outlive the open dialog, since update writes to it.
    UWindowLayout* layout = nullptr;
    UTextEdit* nameEdit = nullptr;
};
