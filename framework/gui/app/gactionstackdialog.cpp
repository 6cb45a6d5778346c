#include "framework/gui/app/gactionstackdialog.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

namespace {

constexpr int32_t kStackGray50 = 7;
constexpr int32_t kStackGray20 = 4;
constexpr int32_t kStackBlue = 18;
constexpr uint8_t kStackKeyEnd = 9;
constexpr uint8_t kStackKeyHome = 10;
constexpr uint8_t kStackKeyUp = 12;
constexpr uint8_t kStackKeyDown = 14;
constexpr uint8_t kStackKeyPageUp = 15;
constexpr uint8_t kStackKeyPageDown = 16;

constexpr uint64_t kStackTableStyle = 27;

bool gKeepWindowsShown = false;

UColumnList* stackColumns(int32_t width)
{
    auto* columns = new UColumnList(2);
    columns->addColumn(width / 3, translateLiteral("Action"), 10);
    columns->addColumn(width * 2, "", 10);
    return columns;
}

} // namespace

// ---- Rows ----

GActionStackDef::GActionStackDef(GActionProcessor* p, int32_t startPosition)
    : processor(p)
    , position(startPosition)
{
}

int32_t GActionStackDef::getRowCount() const
{
    return processor ? processor->getUndoStack().getCount() + processor->getRedoStack().getCount() : 0;
}

GAction* GActionStackDef::entryAt(int32_t row) const
{
    if (!processor || row < 0)
        return nullptr;
    int32_t redo = processor->getRedoStack().getCount();
    int32_t undo = processor->getUndoStack().getCount();
    if (row < redo)
        return static_cast<GAction*>(processor->getRedoStack().at(redo - 1 - row));
    if (row < redo + undo)
        return static_cast<GAction*>(processor->getUndoStack().at(row - redo));
    return nullptr;
}

bool GActionStackDef::drawCell(UDrawDevice& port, const FTypes::Rect& r, int32_t column, int32_t row)
{
    if (column != 0 && column != 1)
        return false;
    GAction* action = entryAt(row);
    if (!action)
        return false;
    port.setBrush(UBrush(row <= position ? kStackGray50 : kStackGray20));
    port.fillRect(r);
    if (column == 0) {
        port.drawStringInRect(action->getTitle(), r, 1, 0);
    } else if (auto* executor = static_cast<GExecutor*>(action->getExecutor())) {
        FTypes::String text;
        if (executor->isKindOf("GExecutor") && executor->getDescription(text))
            port.drawStringInRect(text.text(), r, 1, 0);
    }
    int32_t y = row == position ? r.bottom - 1 : (row == position + 1 ? r.top : -1);
    if (y >= 0) {
        UPen pen(kStackBlue);
        pen.width = 2;
        port.setPen(pen);
        port.moveTo(FTypes::Point(r.left, y));
        port.lineTo(FTypes::Point(r.right, y));
    }
    return true;
}

bool GActionStackDef::onKey(const UKeyCode& key)
{
    auto* table = cmCast<GActionStackTable>(view);
    return table && table->onKeyDown(key);
}

// ---- Table ----

GActionStackTable::GActionStackTable(const FTypes::Rect& frame, GActionStackDef* def, GActionStackView* o)
    : UStackView(frame, kStackTableStyle, def, stackColumns(frame.getWidth()))
    , owner(o)
{
}

bool GActionStackTable::onMouseDown(const FTypes::Point& p)
{
    UView* cells = getClient();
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

// ---- Dialog ----

GActionStackDialog::GActionStackDialog(GActionProcessor* p)
    : UModalDialog(FTypes::Rect(0, 0, 100, 100), 0x3001, translateLiteral("Edit History"))
    , processor(p)
{
    buildContent();
    gKeepWindowsShown = true;
}

GActionStackDialog::~GActionStackDialog()
{
    gKeepWindowsShown = false;
}

bool GActionStackDialog::keepWindowsShown()
{
    return gKeepWindowsShown;
}

void GActionStackDialog::buildContent()
{
    removeAllViews();
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t bh = scheme->getMetric(1);
    view = new GActionStackView(FTypes::Rect(m, m, m + 350, m + 320), processor);
    view->setAttachment(int16_t(kAttachMask));
    addView(view);
    URect f = getFrame();
    const URect& vf = view->getFrame();
    setFrame(URect(f.left, f.top, f.left + vf.right + m, f.top + vf.bottom + 2 * m + bh), false);
    addHelpButton("edit/history");
    addButtons(1, -2);
    setFocusView(view->getTable());
}

void GActionStackDialog::update(CmObject* sender, int32_t message)
{
    if (sender && sender->isKindOf("UValue") && static_cast<UValue*>(sender)->getTag() == 1) {
        requestClose();
        return;
    }
    UModalDialog::update(sender, message);
}

int32_t GActionStackDialog::receiveMessage(FMessage* message)
{
    if (message->isName("Interpret")) {
        CmObject* o = message->getObject("Action");
        if (o && o->isKindOf("GAction")) {
            auto* action = static_cast<GAction*>(o);
            if (std::string(action->getCategory()) == "Edit" && std::string(action->getName()) == "History") {
                requestClose();
                return 1;
            }
        }
    }
    return UModalDialog::receiveMessage(message);
}

bool GActionStackDialog::showEditHistory(GActionProcessor* p)
{
    if (!p || (p->getUndoStack().getCount() == 0 && p->getRedoStack().getCount() == 0))
        return false;
    p->incRef();
    auto* dialog = new GActionStackDialog(p);
    dialog->runModal();
    dialog->release();
    p->decRef();
    return true;
}
