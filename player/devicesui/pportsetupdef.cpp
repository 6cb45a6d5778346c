/*
 * Supplies the rows, cell drawing and click handling of the port table. rebuildRows() filters the
 * registry's ports through the query and sorts them into rows, and cells reach their port by row
 * number through getRowPort(). Edits go straight to the port: a click on the visible column
 * switches it at once, while a click on the "Show As" column opens a text editor whose value
 * reports back to update(). update() also receives the registry's changes and then refreshes rows
 * and view together.
 */
#include "player/devicesui/pportsetupdef.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "player/devices/pport.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportsorter.h"

#include <vector>


namespace {
// Widens the query to hidden ports as well; otherwise a port would drop out of the table when
// hidden and could not be shown again from here.
PPortQuery anyVisibility(const PPortQuery& q)
{
    PPortQuery copy(q);
    copy.visibility = PPortQuery::kAnyVisibility;
    return copy;
}
} // namespace

PPortSetupDef::PPortSetupDef(const PPortQuery& q)
    : query(anyVisibility(q))
{
    // Set before rebuildRows() adds the first port, so that all rows fall under the same ownership
    // rule.
    rows.ownership = CmContainer::kRetains;
    if (gPortRegistry) {
        gPortRegistry->addDependent(this);
        // Remembered so that the destructor unregisters only an object that did register; the
        // registry may not exist at this point.
        following = true;
    }
    rebuildRows();
}

// Copies the rows as they stand. The flag for following stays false, so the destructor of a copy
// leaves the registry's dependents alone.
PPortSetupDef::PPortSetupDef(const PPortSetupDef& other)
    : UMatrixDef(other)
    , query(other.query)
{
    rows.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < other.rows.getCount(); i++)
        rows.add(other.rows.at(i));
}

PPortSetupDef::~PPortSetupDef()
{
    if (following && gPortRegistry)
        gPortRegistry->removeDependent(this);
    rows.removeAll();
}

UColumnList* PPortSetupDef::makeColumns()
{
    auto* columns = new UColumnList(3);
    columns->addColumn(100, "Device", 30);
    columns->addColumn(35, "I/O", 30);
    columns->addColumn(190, "Port System Name", 30);
    columns->addColumn(150, "Show As", 30);
    columns->addColumn(50, "Visible", 30);
    columns->addColumn(50, "State", 50);
    return columns;
}

// Gives null for a row outside the table, such as -1 or one that vanished in a rebuild. The
// drawing, clicking and editing methods rely on this instead of checking the range themselves.
PPort* PPortSetupDef::getRowPort(int32_t row) const
{
    return row >= 0 && row < rows.getCount() ? static_cast<PPort*>(rows.at(row)) : nullptr;
}

void PPortSetupDef::rebuildRows()
{
    // Emptied before the registry is checked, so that without a registry the table ends up empty
    // rather than stale.
    rows.removeAll();
    if (!gPortRegistry)
        return;
    std::vector<PPort*> ports;
    for (int32_t i = 0; i < gPortRegistry->getPortCount(); i++)
        if (PPort* p = gPortRegistry->getPortAt(i); p && query.matches(p))
            ports.push_back(p);
    // The comparer is a template argument, so the two orders need separate list types; audio ports
    // use the one comparer and all other types the one with names.
    if (query.type.compare("audio", 0) == 0) {
        PSortedPortList<PSetupPortSorterComparer> sorted;
        for (PPort* p : ports)
            sorted.addPort(p);
        for (int32_t i = 0; i < sorted.getCount(); i++)
            rows.add(sorted.portAt(i));
    } else {
        PSortedPortList<PSetupPortSorterWithNameComparer> sorted;
        for (PPort* p : ports)
            sorted.addPort(p);
        for (int32_t i = 0; i < sorted.getCount(); i++)
            rows.add(sorted.portAt(i));
    }
}

void PPortSetupDef::setView(UMatrixView* v)
{
    UMatrixDef::setView(v);
    if (v)
        v->setRowCount(rows.getCount());
}

void PPortSetupDef::update(CmObject* sender, int32_t message)
{
    if (gPortRegistry && sender == gPortRegistry) {
        // The rows come first, because the view is then given their new count.
        rebuildRows();
        if (view) {
            UWindow* window = view->getWindow();
            // Read before the view is touched, so it tells the state the window was in when the
            // change arrived. A window that was already deferring its updates is not invalidated
            // as a whole.
            bool wasDeferring = window && window->isUpdateDeferred();
            view->invalidate();
            view->setRowCount(rows.getCount());
            if (window && !wasDeferring)
                window->invalidate();
        }
        return;
    }
    auto* text = cmCast<UStringValue>(sender);
    if (!text || !view || message != kChanged)
        return;
    // The editor's value carries no row or column, so the view's focus cell decides which port is
    // renamed. A change that arrives while the focus is in another column is ignored.
    PPort* port = getRowPort(view->getFocusRow());
    if (!port || view->getFocusColumn() != kShowAsColumn)
        return;
    FTypes::String typed;
    text->toString(typed);
    // Typing the system name clears the user name instead of storing a duplicate. With the system
    // name "Port A", entering "Port A" stores "", and the cell still shows "Port A" through the
    // fallback in getCellText().
    if (port->getSystemName().compare(typed.text(), 0) == 0)
        port->setUserName("");
    else
        port->setUserName(typed.text());
}

// Clears the output first, so a caller never sees old text. The visible column has no text and
// yields false, as does a row without a port.
bool PPortSetupDef::getCellText(int32_t column, int32_t row, FTypes::String& out) const
{
    PPort* port = getRowPort(row);
    out = "";
    if (!port)
        return false;
    switch (column) {
    case kDeviceColumn:
        port->getDeviceName(out);
        return true;
    case kDirectionColumn:
        out = translateLiteral(port->isOutput() ? "In" : "Out");
        return true;
    case kSystemNameColumn:
        out = port->getSystemName().text();
        return true;
    case kShowAsColumn:
        out = port->getUserName().length() > 0 ? port->getUserName().text() : port->getSystemName().text();
        return true;
    case kStateColumn:
        // "Active" takes both an enabled port and at least one connection.
        out = translateLiteral(port->getConnectionCount() == 0 || !port->isEnabled() ? "Inactive" : "Active");
        return true;
    default:
        return false;
    }
}

bool PPortSetupDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    PPort* p = getRowPort(row);
    if (!p)
        return true;
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    // Put back at the end, so that drawing one cell does not change the font for the next.
    UFont font = port.getFont();
    // Tints columns 0 to 2 by direction. If the scheme lacks the colour, the background stays as
    // it is.
    if (column <= kSystemNameColumn && scheme) {
        UColor color;
        if (scheme->findColor(p->isOutput() ? "inputPortColor" : "outputPortColor", color)) {
            port.setBrush(UBrush(color));
            port.fillRect(rect);
        }
    }
    if (column == kVisibleColumn) {
        // The check box is drawn through a port on the view's client area, so without a view the
        // cell stays blank.
        if (scheme && view) {
            UDrawPort drawPort(view->getClient());
            scheme->drawCheckBox(drawPort, rect, p->isVisible(), scheme->getColor(18), 13);
        }
    } else {
        FTypes::String text;
        if (getCellText(column, row, text))
            port.drawStringInRect(text.text(), rect, UDrawDevice::kAlignLeft, 2);
    }
    port.setFont(font);
    return true;
}

bool PPortSetupDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey)
{
    PPort* port = getRowPort(row);
    if (!port)
        return true;
    if (column == kShowAsColumn) {
        if (!view)
            return true;
        FTypes::Rect r = rect;
        r.left += 1;
        r.right -= 1;
        r.bottom -= 1;
        // Editing starts from the name the cell shows, which is the system name while no user name
        // is set.
        const FString& shown = port->getUserName().length() > 0 ? port->getUserName() : port->getSystemName();
        auto* edit = new UTextEdit(r, 0, shown.text(), nullptr, 0);
        // Makes the typed text arrive in update(), which does the renaming.
        if (UValue* v = edit->getValue())
            v->addDependent(this);
        view->setCellEditor(edit, true);
        return true;
    }
    if (column == kVisibleColumn) {
        if (byKey)
            return false;
        if (port->isVisible()) {
            std::vector<PPort*> used;
            // Peers are gathered first, so that the connection list is not walked while
            // disconnect() changes it. Peers of subtype "merged" neither cause the question nor
            // get disconnected here.
            for (int32_t i = 0; i < port->getConnectionCount(); i++)
                if (PPort* peer = port->getConnection(i); peer && !peer->isSubtype("merged"))
                    used.push_back(peer);
            if (!used.empty()) {
                int32_t answer = UAlert::show(translateLiteral("The port is currently used!\nHiding it will disconnect it."),
                                              translateLiteral("Hide"), translateLiteral("Cancel"));
                // Only answer 1 goes on; any other leaves the port visible and its connections
                // untouched.
                if (answer != 1)
                    return true;
                for (PPort* peer : used)
                    port->disconnect(peer);
            }
        }
        // A hidden port gets here without a question, since showing it cuts no connection.
        port->setVisible(!port->isVisible());
        return true;
    }
    return true;
}
