/*
 * Lets the user choose the port that another port is connected to. The value's number is the
 * runtime ID of the chosen port, with 0 for none, and a value bound to a connector takes that
 * number from the connector's first registered connection. Changes arrive in two ways: the
 * connector reports its own through update, and portsChanged passes on those of the registry.
 * popup fills the menu, shows it as a matrix whose rows are the menu's leaves, hands the chosen
 * tag to setValueNotify and empties the menu again. The list of live values is shared without a
 * lock.
 */
#include "player/devices/pportvalue.h"

#include "framework/base/cmarray.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "player/devices/pport.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportsorter.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kMenuSeparatorTitle = "~-~";

// Every live port value that is not a copy; the registry's changes reach them.
std::vector<PPortValue*>& livePortValues()
{
    // Built on first use, so it is ready even for a value constructed during static
    // initialisation.
    static std::vector<PPortValue*> values;
    return values;
}

PPort* registeredPort(int32_t id)
{
    // The registry can be null before its start and after its end, and an ID can outlive its port;
    // both give null, which displayName shows as "Not Connected".
    return id > 0 && gPortRegistry ? gPortRegistry->findPortByRuntimeID(id) : nullptr;
}

void displayName(const PPort* port, FTypes::String& text)
{
    if (port)
        port->getDisplayName(text);
    else
        text.assign(PPortValue::getNoneText());
}

bool isSeparatorItem(UMenuItem* item)
{
    return item && item->isSeparator();
}

} // namespace

PPortValue::PPortValue(PPort* port, const PPortQuery* q)
    : UMenuValue(nullptr, true)
    , query(q ? *q : PPortQuery(PPortQuery::kAnyDirection, nullptr))
{
    // Keeps alias ports out of the offered choices, whatever query the caller passed.
    query.excludeSubtype("alias");
    setPort(port);
    livePortValues().push_back(this);
}

PPortValue::PPortValue(const PPortValue& other)
    : UMenuValue(other)
    , query(other.query)
{
    // Takes its own reference and dependency on the connector. The copy does not enter the live
    // list, so it follows its connector through update but is not reached by portsChanged.
    setPort(other.connector);
}

PPortValue::~PPortValue()
{
    auto& values = livePortValues();
    // For a copy, remove finds nothing and the erase is empty.
    values.erase(std::remove(values.begin(), values.end(), this), values.end());
    // Gives back the reference and the dependency; otherwise the port would go on notifying a
    // destroyed value.
    setPort(nullptr);
}

int32_t PPortValue::countLiveValues()
{
    return int32_t(livePortValues().size());
}

int32_t PPortValue::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IMenuPopupSelector::iid) {
        // The reference is counted on the value, because the face is a member and lives exactly as
        // long as the value.
        addRef();
        *obj = static_cast<IMenuPopupSelector*>(&face);
        return kResultOk;
    }
    return UMenuValue::queryInterface(iid, obj);
}

void PPortValue::setPort(PPort* port)
{
    if (connector) {
        connector->removeDependent(this);
        connector->decRef();
    }
    connector = port;
    if (!connector)
        return;
    connector->incRef();
    connector->addDependent(this);
    // The choices must face the other way: an input connector looks for outputs, an output
    // connector for inputs.
    query.direction = !connector->isOutput() ? PPortQuery::kOutputs : PPortQuery::kInputs;
    // Without a registered source the number stays as it was, whereas updateFromPort sets it to 0
    // in that case.
    if (PPort* source = getCurrentSource())
        selectPort(source);
}

PPort* PPortValue::getCurrentSource() const
{
    if (!connector)
        return nullptr;
    // Unregistered connections are passed over, since registeredPort could not find them again by
    // their ID.
    for (int32_t i = 0; i < connector->getConnectionCount(); ++i)
        if (PPort* p = connector->getConnection(i); p && p->isRegistered())
            return p;
    return nullptr;
}

bool PPortValue::selectPort(PPort* port)
{
    int32_t id = port ? port->getRuntimeID() : 0;
    if (getValue() != id)
        setValue(id);
    return true;
}

void PPortValue::updateFromPort()
{
    if (connector)
        selectPort(getCurrentSource());
}

void PPortValue::update(CmObject* sender, int32_t message)
{
    // Messages from the connector end here even when they are not kChanged; the base class sees
    // those of other senders.
    if (connector && sender == connector) {
        if (message == kChanged)
            updateFromPort();
        return;
    }
    UMenuValue::update(sender, message);
}

void PPortValue::toString(FTypes::String& text) const
{
    // A bound value reads the connection itself instead of the number, so the text is right even
    // when the number lags behind.
    if (connector)
        displayName(getCurrentSource(), text);
    else
        displayName(registeredPort(getValue()), text);
}

void PPortValue::toStringFor(int32_t number, FTypes::String& text)
{
    displayName(registeredPort(number), text);
}

const char* PPortValue::getNoneText()
{
    // Translated on the first call and then kept, so a later change of language does not alter it.
    static const char* text = translateLiteral("Not Connected");
    return text;
}

void PPortValue::rebuildMenu()
{
    if (!menu)
        return;
    CmArray found(0, 20);
    if (gPortRegistry)
        gPortRegistry->findPorts(query, found);
    PPort* source = getCurrentSource();
    // The query may leave out the port that is connected now; it is added so that the menu can
    // show and tick it.
    if (source && !found.containsPointer(source))
        found.add(source);
    PSortedPortList<PPortValueSorterComparer> sorted;
    for (int32_t i = 0; i < found.getCount(); ++i)
        if (auto* port = cmCast<PPort>(found.at(i)))
            sorted.addPort(port);
    menu->removeAll();
    // Separators carry tag 0 as well, so code that reads a tag must rule them out first.
    menu->addItem(getNoneText(), 0);
    if (sorted.getCount() > 0)
        menu->addItem(kMenuSeparatorTitle, 0);
    for (int32_t i = 0; i < sorted.getCount(); ++i) {
        PPort* port = sorted.portAt(i);
        // A line goes wherever direction, type or subtype changes. Ports of one type with the
        // subtypes "merged", "merged", "virtual" get one line, before the third.
        if (i > 0 && comparePortsBy<PStdPortSorterComparer>(sorted.portAt(i - 1), port) != 0)
            menu->addItem(kMenuSeparatorTitle, 0);
        FTypes::String name;
        port->getDisplayName(name);
        // The runtime ID as tag is what popup later passes on as the new number.
        menu->addItem(name.text(), port->getRuntimeID());
    }
    updateRange();
}

void PPortValue::clearMenu()
{
    if (menu)
        menu->removeAll();
}

// Names at most two connections: with A, B and C the text is "[ A ] [ B ] ...". Without
// connections it returns false and leaves the text untouched.
bool PPortValue::getConnectionText(const PPort* port, FTypes::String& text)
{
    int32_t n = port ? port->getConnectionCount() : 0;
    if (n <= 0)
        return false;
    text.assign("");
    for (int32_t i = 0; i < n && i < 2; ++i) {
        FTypes::String name;
        displayName(port->getConnection(i), name);
        text.append("[ ");
        text.append(name.text());
        text.append(" ] ");
    }
    if (n > 2)
        text.append("...");
    return true;
}

void PPortValue::portsChanged(PPort* port, int32_t code)
{
    const char* type = port ? port->getType() : nullptr;
    // A value may go while another is told: walk a copy.
    std::vector<PPortValue*> values = livePortValues();
    for (PPortValue* value : values) {
        // Compares addresses without touching the object, which may have been destroyed by an
        // earlier turn of the loop.
        if (std::find(livePortValues().begin(), livePortValues().end(), value) == livePortValues().end())
            continue;
        // Values bound to a port of another type are not affected; unbound ones are told in any
        // case.
        if (value->connector && !value->connector->isType(type))
            continue;
        // A new name does not alter connections, so the redraw through changed is enough.
        if (code != PPortRegistry::kPortNameChanged) {
            value->updateFromPort();
            if (value->connector) {
                PPort* source = value->getCurrentSource();
                // updateFromPort has just set the number, so a difference remains only if setValue
                // did not take the ID or the connections moved meanwhile.
                if (value->getValue() != (source ? source->getRuntimeID() : 0))
                    value->notifyTarget();
            }
        }
        value->changed(kChanged);
    }
}

bool PPortValue::popup(const FTypes::Point& where)
{
    rebuildMenu();
    if (!menu)
        return false;
    struct MenuClearer
    {
        PPortValue* value;
        // Empties the menu on every way out. It runs after the view is released, so the rows stay
        // valid while the view can still draw them.
        ~MenuClearer() { value->clearMenu(); }
    } clearer { this };

    UScheme* scheme = UScheme::getCurrent();
    UFont plain = scheme ? scheme->getFont(9) : UFont();
    UFont bold = plain;
    bold.setStyle(int16_t(bold.getStyle() | UFont::kBold));
    const int32_t rowHeight = scheme ? scheme->getMetric(7) : 16;
    const int32_t margin = scheme ? scheme->getMetric(0) : 0;
    const int32_t scrollWidth = scheme ? scheme->getMetric(6) : 16;
    const int32_t items = menu->countLeaves();
    int32_t nameWidth = 0, linkWidth = 0;
    for (int32_t i = 0; i < items; ++i) {
        UMenuItem* item = menu->getLeaf(i);
        if (!item || item->isSeparator())
            continue;
        // Measured in bold because drawCell draws the current port in bold, and that may be the
        // widest name.
        nameWidth = std::max(nameWidth, bold.getStringWidth(item->getTitle()));
        FTypes::String links;
        if (getConnectionText(registeredPort(item->getTag()), links))
            linkWidth = std::max(linkWidth, plain.getStringWidth(links.text()) + 10);
    }
    auto* columns = new UColumnList;
    // The extra row height is the square that drawCell keeps free for the tick: a 120 wide name
    // with rows of 16 needs 146.
    columns->addColumn(std::max(100, nameWidth + rowHeight + 10), "name");
    if (linkWidth > 0)
        columns->addColumn(linkWidth, "connections");
    int32_t width = columns->getTotalWidth();

    FTypes::Point at = where;
    int32_t height = items * rowHeight + margin;
    uint64_t style = 0x8000010;
    const int32_t screenBottom = UWindowServices::get().getMainScreenRect().bottom;
    if (at.y + height > screenBottom) {
        const int32_t shown = std::min(items, 12);
        // Moves the list up just far enough to show 12 rows, or all if there are fewer. With the
        // bottom at 1000, rows of 16 and no margin, 40 items opened at 900 move to 808; 5 items
        // opened at 950 move to 920 and then fit without scrolling.
        if (screenBottom - at.y < shown * rowHeight + margin)
            at.y = screenBottom - (shown * rowHeight + margin);
        if (at.y + height > screenBottom) {
            height = ((screenBottom - at.y - margin) / rowHeight + 1) * rowHeight + margin;
            width += scrollWidth;
            style = 0x8000012;
        }
    }
    auto* definition = new PPortSelectionDef(this);
    auto* view = new UMatrixView(FTypes::Rect(0, 0, width, height), style, definition, columns);

    int32_t initial = -1;
    // Starts on the current port; with none, on the first port that is still unconnected, as the
    // likely choice.
    if (registeredPort(getValue())) {
        for (int32_t i = 0; i < items && initial < 0; ++i)
            if (UMenuItem* item = menu->getLeaf(i); item && !item->isSeparator() && item->getTag() == getValue())
                initial = i;
    } else {
        for (int32_t i = 0; i < items && initial < 0; ++i)
            if (UMenuItem* item = menu->getLeaf(i); item && !item->isSeparator())
                if (PPort* port = registeredPort(item->getTag()); port && port->getConnectionCount() == 0)
                    initial = i;
    }
    // Row 0 is the "Not Connected" entry, which rebuildMenu adds first.
    if (initial < 0)
        initial = 0;
    view->select(initial);
    view->setFocusRow(initial);
    view->setFocusColumn(0);

    PPortPopupSelector selector(view);
    int32_t row = -1, column = -1;
    bool chosen = UPopupSelector::popup(&selector, at, row, column, 0);
    bool done = false;
    // A separator can still come back as the chosen row; it changes nothing and popup returns
    // false.
    if (chosen && row >= 0)
        if (UMenuItem* item = menu->getLeaf(row); item && !item->isSeparator()) {
            setValueNotify(item->getTag());
            done = true;
        }
    view->release();
    return done;
}

PPortSelectionDef::PPortSelectionDef(PPortValue* value)
    : value(value)
{
}

bool PPortSelectionDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    UMenu* menu = value ? value->getMenuObject() : nullptr;
    UMenuItem* item = menu ? menu->getLeaf(row) : nullptr;
    if (!item)
        return false;
    if (isSeparatorItem(item)) {
        port.setPenColor(0);
        int32_t y = (rect.top + rect.bottom) / 2;
        // Reaches one unit past the cell on both sides, so the lines of neighbouring columns join.
        port.moveTo(FTypes::Point(rect.left - 1, y));
        port.lineTo(FTypes::Point(rect.right + 1, y));
        return true;
    }
    PPort* itemPort = registeredPort(item->getTag());
    if (column == 0) {
        const int32_t side = rect.getHeight();
        // Kept free in rows without a tick too, so that all names start at the same place.
        FTypes::Rect square(rect.left, rect.top, rect.left + side, rect.top + side);
        PPort* current = registeredPort(value->getValue());
        // The null test matters: with nothing connected, the "Not Connected" row would otherwise
        // match null against null and be ticked.
        bool isCurrent = itemPort && itemPort == current;
        if (isCurrent) {
            FTypes::Rect mark(square.left + 1, square.top + 1, square.right - 1, square.bottom - 1);
            // The tick sits in the largest centred square, at fixed distances from its lower left
            // corner. In a cell at 0,0 with height 16 the edge is 14, left is 1 and bottom is 15:
            // the strokes run from 3,7 to 7,11 and from 6,11 to 13,4.
            int32_t edge = std::min(mark.getWidth(), mark.getHeight());
            int32_t left = mark.left + (mark.getWidth() - edge) / 2;
            int32_t top = mark.top + (mark.getHeight() - edge) / 2;
            int32_t bottom = top + edge;
            UPen pen(0);
            pen.width = 2;
            port.setPen(pen);
            port.moveTo(FTypes::Point(left + 2, bottom - 8));
            port.lineTo(FTypes::Point(left + 6, bottom - 4));
            port.moveTo(FTypes::Point(left + 5, bottom - 4));
            port.lineTo(FTypes::Point(left + 12, bottom - 11));
        }
        UFont font = port.getFont();
        if (isCurrent) {
            UFont bold = font;
            bold.setStyle(int16_t(bold.getStyle() | UFont::kBold));
            port.setFont(bold);
        }
        FTypes::Rect text(square.right, rect.top, rect.right, rect.bottom);
        port.drawStringInRect(item->getTitle(), text, UDrawDevice::kAlignLeft, 0);
        // The device keeps its font between cells, so bold would otherwise spread to the rows
        // drawn next.
        if (isCurrent)
            port.setFont(font);
        return true;
    }
    FTypes::String links;
    if (column == 1 && PPortValue::getConnectionText(itemPort, links))
        port.drawStringInRect(links.text(), rect, UDrawDevice::kAlignLeft, 0);
    return true;
}

void PPortSelectionDef::setView(UMatrixView* v)
{
    // One row per leaf, separators included, so a row number is also the index for getLeaf. The
    // menu must therefore be filled before the view is made.
    if (v && value && value->getMenuObject())
        v->setRowCount(value->getMenuObject()->countLeaves());
    UMatrixDef::setView(v);
}

bool PPortPopupSelector::hitTest(const FTypes::Point& p, int32_t& row, int32_t& column)
{
    if (!UMatrixPopupSelector::hitTest(p, row, column))
        return false;
    if (auto* definition = cmCast<PPortSelectionDef>(matrix->getDefinition()))
        if (UMenu* menu = definition->getValue() ? definition->getValue()->getMenuObject() : nullptr)
            while (isSeparatorItem(menu->getLeaf(row)) && row + 1 < menu->countLeaves())
                ++row;
    return true;
}
