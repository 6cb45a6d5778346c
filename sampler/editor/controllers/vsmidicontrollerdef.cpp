/*
 * Supplies the rows, cell text and click handling of a two-column table that pairs the receiver's
 * targets with MIDI controllers. Rows come from the receiver and the pairing from the assignment
 * map, which is asked again whenever a cell is drawn. A click in the second column builds a menu,
 * and the chosen tag goes through assignRow() into the map before the view is redrawn. Menu tags
 * are one higher than controller numbers throughout, which frees 0 for "Not assigned".
 */
#include "sampler/editor/controllers/vsmidicontrollerdef.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "platform/sys/memory.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/model/vstsamplespool.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One chooser for all instances; while set, it takes the place of the popup menu.
VsMidiControllerDef::MenuChooser gOptionsMenuChooser = nullptr;

} // namespace

VsMidiControllerDef::VsMidiControllerDef(VsMidiControllerMap* map, VsMidiControllerReceiver* r)
    : assignments(map ? map : &VsMidiControllerMap::shared())
    , receiver(r)
{
}

VsMidiControllerDef::~VsMidiControllerDef() { delete receiver; }

int32_t VsMidiControllerDef::getRowCount() const { return receiver ? receiver->getTargetCount() : 0; }

bool VsMidiControllerDef::cellText(int32_t column, int32_t row, char* text, int32_t size) const
{
    // On false the text buffer has not been written, so callers must test the result before
    // reading it. A valid row with a column other than 0 or 1 gives true and an empty text.
    if (!receiver || row < 0 || row >= getRowCount() || size <= 0)
        return false;
    text[0] = 0;
    const int32_t target = receiver->getTarget(row);
    if (column == 0)
        std::snprintf(text, size_t(size), "%s", receiver->getTargetName(target));
    else if (column == 1) {
        const int32_t controller = assignments->findController(target);
        if (controller < 0)
            std::snprintf(text, size_t(size), "-");
        else
            std::snprintf(text, size_t(size), "%d. %s", int(controller), vsMidiControllerName(controller));
    }
    return true;
}

int32_t VsMidiControllerDef::getRowTarget(int32_t row) const
{
    return receiver && row >= 0 && row < getRowCount() ? receiver->getTarget(row) : -1;
}

void VsMidiControllerDef::fillAssignMenu(UMenu* menu)
{
    menu->removeAll();
    menu->addItem("Not assigned", 0);
    char text[64];
    for (int32_t c = 0; c < 128; ++c) {
        std::snprintf(text, sizeof text, "%d. %s", int(c), vsMidiControllerName(c));
        // Controller 7 gets tag 8; assignRow() takes the 1 off again.
        menu->addItem(text, c + 1);
    }
}

void VsMidiControllerDef::setMenuChooser(MenuChooser chooser) { gOptionsMenuChooser = chooser; }

bool VsMidiControllerDef::updateRowCount()
{
    if (view)
        view->setRowCount(getRowCount());
    return true;
}

bool VsMidiControllerDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    char text[128];
    if (cellText(column, row, text, sizeof text) && text[0])
        port.drawStringInRect(text, rect, 1, 4);
    return true;
}

bool VsMidiControllerDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey)
{
    (void)rect;
    (void)byKey;
    // False leaves the click unhandled. Once the menu has been offered the result is true, even if
    // nothing was chosen.
    if (column != 1 || row < 0 || row >= getRowCount())
        return false;
    auto* menu = new UMenu;
    fillAssignMenu(menu);
    const int32_t current = assignments->findController(getRowTarget(row));
    int32_t tag = -1;
    bool chosen = false;
    // The current controller plus 1 is the tag to preselect, so a result of -1 for an unassigned
    // target selects "Not assigned". With neither a chooser nor a controller, chosen stays false
    // and nothing changes.
    if (gOptionsMenuChooser)
        chosen = gOptionsMenuChooser(menu, current + 1, tag);
    else if (gController) {
        FTypes::Point where;
        gController->getMousePosition(where);
        chosen = menu->popup(where, current + 1, &tag) >= 0;
    }
    menu->release();
    if (!chosen || tag < 0 || !assignRow(row, tag))
        return true;
    if (view)
        view->invalidate();
    return true;
}

bool VsMidiControllerDef::assignRow(int32_t row, int32_t choice)
{
    // Accepts 0 to 128: 0 passes -1 to the map and so removes the assignment, 8 assigns controller
    // 7 and 128 assigns controller 127.
    if (!receiver || row < 0 || row >= getRowCount() || choice < 0 || choice > 128)
        return false;
    // Every controller that drove the target lets it go first.
    assignments->assign(receiver->getTarget(row), choice - 1);
    assignments->setChanged(true);
    return true;
}
