/*
 * Shows a modal dialog with one pop-up of buffer sizes and passes the user's pick back through a
 * pointer to the caller's variable. The static run builds the dialog, blocks until it closes,
 * releases it and returns that variable. A button press arrives in update as a value change, which
 * writes the result and asks the dialog to close. installAsioControlPanel hands run to the driver,
 * which calls it when the host asks for the panel.
 */
#include "player/app/asiocontrolpanel.h"

#include "framework/core/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "player/app/asiodriver.h"

#include <cstdio>

namespace {
constexpr int32_t kAsioPanelWidth = 220;
constexpr int32_t kAsioPanelRow = 22;
constexpr int32_t kAsioPanelLabelWidth = 90;
} // namespace

AsioControlPanel::AsioControlPanel(const int32_t* sizes, const bool* enabled, int32_t count, int32_t preferred,
                                   int32_t* result)
    : UModalDialog(FTypes::Rect(0, 0, kAsioPanelWidth, 100), 0, translateLiteral("Buffer Size")),
      chosen(result)
{
    UScheme* scheme = getScheme();
    int32_t m = scheme ? scheme->getMetric(0) : 8;
    int32_t b = scheme ? scheme->getMetric(1) : 20;
    auto* menu = new UMenu("Buffer Size");
    for (int32_t i = 0; i < count; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d", sizes[i]);
        // The item's value is the buffer size itself, so update can return the pop-up's value
        // without a lookup.
        if (UMenuItem* item = menu->addItem(text, sizes[i]))
            item->setEnabled(enabled[i]);
    }
    sizeMenu = new UOptionMenu(FTypes::Rect(m, m, kAsioPanelWidth - m, m + kAsioPanelRow), 0, menu,
                               translateLiteral("Buffer Size"), kAsioPanelWidth - 2 * m - kAsioPanelLabelWidth, true);
    menu->release();
    sizeMenu->setTag(kSizeTag);
    sizeMenu->getValue()->setValue(preferred);
    addView(sizeMenu);
    setNoChildLayout(true);
    sizeToFit(m, b + 2 * m);
    setNoChildLayout(false);
    addButtons(1, -1);
}

void AsioControlPanel::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    int32_t tag = static_cast<UValue*>(sender)->getTag();
    // Only OK (1) and Cancel (-1) end the dialog; a change with another tag leaves it open.
    if (tag != 1 && tag != -1)
        return;
    if (chosen)
        *chosen = tag == 1 ? sizeMenu->getValue()->getValue() : 0;
    requestClose();
}

int32_t AsioControlPanel::run(const int32_t* sizes, const bool* enabled, int32_t count, int32_t preferred)
{
    // Starts as the cancelled answer, so a dialog closed without OK yields 0.
    int32_t chosen = 0;
    auto* panel = new AsioControlPanel(sizes, enabled, count, preferred, &chosen);
    panel->runModal();
    panel->release();
    return chosen;
}

void installAsioControlPanel()
{
    setAsioControlPanelRunner(&AsioControlPanel::run);
}
