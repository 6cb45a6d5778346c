/*
 * Declares the modal form of the windows browser, which finds its content view among its subviews
 * on demand instead of keeping a pointer to it.
 */
#pragma once
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/windows/gwindowsinformer.h"

#include <cstdint>
#include <vector>

class GWindowsBrowserView;

// The browser as a modal dialog, with "Activate".
class GWindowsBrowserDialog : public UModalDialog
{
    CM_DECLARE_CLASS(GWindowsBrowserDialog, UModalDialog)
public:
    GWindowsBrowserDialog();
    GWindowsBrowserDialog(const GWindowsBrowserDialog& other) = default;

    void update(CmObject* sender, int32_t message) override;
    GWindowsBrowserView* getBrowserView() const;
};
