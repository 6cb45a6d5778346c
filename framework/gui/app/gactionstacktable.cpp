/*
 * Turns presses and keys into moves of the history position, which the owning view carries out. A
 * press in the cells stays in the owner's trackMouse until the drag ends and then still reaches
 * the base class. Keys work out a wanted row from the current position without checking its range,
 * because the owner clamps it.
 */
#include "framework/gui/app/gactionstacktable.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>

namespace {

constexpr uint8_t kStackKeyEnd = 9;

constexpr uint8_t kStackKeyHome = 10;

constexpr uint8_t kStackKeyUp = 12;

constexpr uint8_t kStackKeyDown = 14;

constexpr uint8_t kStackKeyPageUp = 15;

constexpr uint8_t kStackKeyPageDown = 16;

constexpr uint64_t kStackTableStyle = 27;

UColumnList* stackColumns(int32_t width)
{
    auto* columns = new UColumnList(2);
    // For a frame 350 wide the columns are 116 and 700 wide.
    columns->addColumn(width / 3, translateLiteral("Action"), 10);
    columns->addColumn(width * 2, "", 10);
    return columns;
}

} // namespace

GActionStackTable::GActionStackTable(const FTypes::Rect& frame, GActionStackDef* def, GActionStackView* o)
    : UStackView(frame, kStackTableStyle, def, stackColumns(frame.getWidth()))
    , owner(o)
{
}

bool GActionStackTable::onMouseDown(const FTypes::Point& p)
{
    UView* cells = getClient();
    // The point and the cells' area are both brought to global coordinates, as the cells are a
    // view of their own inside the table.
    FTypes::Point global = p;
    localToGlobal(global);
    FTypes::Point origin;
    cells->frameToGlobal(origin);
    FTypes::Rect area(origin, cells->getFrame().getWidth(), cells->getFrame().getHeight());
    if (area.pointInside(global)) {
        if (getRowCount() == 0)
            return true;
        owner->trackMouse();
    }
    return UStackView::onMouseDown(p);
}

bool GActionStackTable::onKeyDown(const UKeyCode& key)
{
    GActionStackDef* def = owner->getDef();
    int32_t position = def->getPosition();
    int32_t wanted;
    switch (key.virtualKey) {
    case kStackKeyEnd:
        // The last row as position means that every step is undone; -1, for Home, that every step
        // is done again.
        wanted = def->getRowCount() - 1;
        break;
    case kStackKeyHome:
        wanted = -1;
        break;
    case kStackKeyUp:
        wanted = position - 1;
        break;
    case kStackKeyDown:
        wanted = position + 1;
        break;
    case kStackKeyPageUp:
        // A page is ten rows whatever the table's height. From position 4 this asks for -6, which
        // the owner turns into -1.
        wanted = position - 10;
        break;
    case kStackKeyPageDown:
        wanted = position + 10;
        break;
    default:
        return false;
    }
    owner->setPositionIfShown(wanted);
    return true;
}
