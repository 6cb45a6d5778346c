#include "framework/gui/app/gactionstackdialog.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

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

bool gKeepWindowsShown = false;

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

int32_t GActionStackDef::drawCell(UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row)
{
    if (column != 0 && column != 1)
        return 0;
    GAction* action = entryAt(row);
    if (!action)
        return 0;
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
    return 1;
}

// ---- View ----

GActionStackView::GActionStackView(const FTypes::Rect& frame, GActionProcessor* p)
    : UView(frame, "history")
    , processor(p)
{
    int32_t redo = p ? p->getRedoStack().getCount() : 0;
    def = new GActionStackDef(p, redo - 1);
    setFocusable(true);
}

GActionStackView::GActionStackView(const GActionStackView& other)
    : UView(other)
    , processor(other.processor)
    , def(new GActionStackDef(*other.def))
{
}

GActionStackView::~GActionStackView()
{
    def->release();
}

void GActionStackView::setPosition(int32_t row)
{
    int32_t rows = def->getRowCount();
    row = std::clamp(row, -1, rows - 1);
    int32_t old = def->getPosition();
    if (row == old)
        return;
    def->setPosition(row);
    int32_t d = old - row;
    for (; d < 0 && processor; d++)
        processor->undo();
    for (; d > 0 && processor; d--)
        processor->redo();
    int32_t top = (std::min(old, row)) * kRowHeight;
    int32_t bottom = (std::max(old, row) + 2) * kRowHeight;
    invalidRect(FTypes::Rect(0, std::max(top, 0), getWidth(), std::min(bottom + kRowHeight, getHeight())));
}

void GActionStackView::setPositionIfShown(int32_t row)
{
    if (getWindow())
        setPosition(row);
}

bool GActionStackView::onKeyDown(const UKeyCode& key)
{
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
        return UView::onKeyDown(key);
    }
    setPositionIfShown(wanted);
    return true;
}

bool GActionStackView::onMouseDown(const FTypes::Point& p)
{
    if (def->getRowCount() == 0)
        return true;
    // The line snaps to the nearest row border.
    int32_t row = p.y / kRowHeight;
    int32_t offset = p.y - row * kRowHeight;
    setPosition(offset < kRowHeight / 2 ? row - 1 : row);
    return true;
}

bool GActionStackView::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    int32_t rows = def->getRowCount();
    int32_t split = getWidth() / 3;
    for (int32_t row = 0; row < rows; row++) {
        FTypes::Rect line(0, row * kRowHeight, getWidth(), (row + 1) * kRowHeight);
        if (line.bottom < update.top || line.top > update.bottom)
            continue;
        def->drawCell(port, FTypes::Rect(0, line.top, split, line.bottom), 0, row);
        def->drawCell(port, FTypes::Rect(split, line.top, getWidth(), line.bottom), 1, row);
    }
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
    setFocusView(view);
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
