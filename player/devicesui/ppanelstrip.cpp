/*
 * Builds the floating strip of device panel buttons and lets the window manager find or re-create
 * it. The constructor reads the panel list once and gives the value of each button a tag made from
 * that panel's index; update() turns the tag back into the index and has the panel toggled. Tags
 * are therefore positions in the list as it stood at construction, and a strip has to be made anew
 * when panels are added or removed.
 */
#include "player/devicesui/ppanelstrip.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "player/devicesui/ppanelmaker.h"
#include "player/devicesui/uformlayouter.h"

#include <vector>

PPanelStrip::PPanelStrip()
    : UPanel(FTypes::Rect(0, 400, 100, 800), 0x20D2, translateLiteral("Devices"))
{
    auto* rows = new URowColumn(FTypes::Rect(0, 0, 100, 100), 2);
    rows->setSpacing(2, 2);
    PDevicePanels* panels = getDevicePanels();
    std::vector<UView*> buttons;
    for (int32_t i = 0; i < panels->countPanels(); i++) {
        FTypes::String title;
        panels->getPanelName(i, title);
        auto* button = new UTextButton(FTypes::Rect(), 0, nullptr, translateLiteral(title.text()));
        button->sizeToFit(0, 0);
        if (UValue* v = button->getValue())
            v->setTarget(this, kFirstTag + i);
        buttons.push_back(button);
    }
    UFormLayouter::equalizeWidths(buttons, rows, 0);
    rows->sizeToFit(2, 2);
    FTypes::Rect columnFrame(0, 0, rows->getFrame().getWidth(), rows->getFrame().getHeight());
    rows->setFrame(columnFrame, false);
    addView(new UFrame(columnFrame, 2, nullptr));
    addView(rows);
    column = rows;
    // Stands in for the screen size when there is no desktop to ask.
    FTypes::Rect screen(0, 0, 1024, 768);
    if (gDesktop)
        gDesktop->getScreenRect(0, screen, true);
    int32_t w = columnFrame.getWidth();
    int32_t h = columnFrame.getHeight();
    // Sits at the right edge, 100 pixels down: on the 1024 wide fallback a column 90 wide spans x
    // 934 to 1024.
    setFrame(FTypes::Rect(screen.right - w, screen.top + 100, screen.right, screen.top + 100 + h), false);
    show();
}

void PPanelStrip::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    // Tags from kFirstTag up belong to the buttons, so 1002 toggles panel 2; anything else is left
    // to the base class.
    if (value && value->getTag() > 999) {
        getDevicePanels()->togglePanelAt(value->getTag() - kFirstTag);
        return;
    }
    UPanel::update(sender, message);
}

bool PPanelStripFactory::isFactoryOf(UWindow* window)
{
    return window && window->isTypeOf("PPanelStrip");
}

UWindow* PPanelStripFactory::createWindow(CmObject*)
{
    // Hands back a strip that is already open, so that a second request does not make another one.
    if (gDesktop)
        if (UWindow* open = gDesktop->findWindow("PPanelStrip"))
            return open;
    getDevicePanels()->showPanelStrip();
    return getDevicePanels()->getPanelStrip();
}
