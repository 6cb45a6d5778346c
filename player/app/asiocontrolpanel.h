#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>

class UOptionMenu;

// The driver's control panel: the buffer sizes the driver offers, those
// outside its range disabled, with OK and Cancel. Main thread.
class AsioControlPanel : public UModalDialog
{
public:
    // The size pop-up's tag ('ACPS').
    static constexpr int32_t kSizeTag = 0x41435053;

    AsioControlPanel(const int32_t* sizes, const bool* enabled, int32_t count, int32_t preferred, int32_t* chosen);
    AsioControlPanel(const AsioControlPanel& other) = default;

    void update(CmObject* sender, int32_t message) override;
    UOptionMenu* getSizeMenu() const { return sizeMenu; }

    // Runs the panel; the size chosen with OK, else 0.
    static int32_t run(const int32_t* sizes, const bool* enabled, int32_t count, int32_t preferred);

    CM_DECLARE_CLASS_UNREGISTERED(AsioControlPanel, UModalDialog)

private:
    UOptionMenu* sizeMenu = nullptr;
    int32_t* chosen = nullptr;
};

// Makes the panel the driver's control panel.
void installAsioControlPanel();
