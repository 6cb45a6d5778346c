/*
 * Carries the logic of a dialog that shows, hides, reorders and sizes the columns of a list.
 * Clicks in the rows and presses of the buttons both change edited, whose change notice comes back
 * to update and redraws the rows. selectRow works the other way, from a column to the buttons and
 * the width field. setDescriptionAccess has to come before runDialog, which does nothing without a
 * runner.
 */
#include "framework/gui/lists/ucolumnscontroller.h"

#include "framework/base/cmbitset.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstring>

namespace {

UColumnsController::NodeName columnsNodeName = nullptr;
UColumnsController::NodeRect columnsNodeRect = nullptr;
UColumnsController::DialogRunner columnsDialogRunner = nullptr;

} // namespace

// The control names here have to match those the constructor gives its values, such as "up" and
// "width"; the view named "columns" is the one createControl answers.
const char* const UColumnsController::kDescription =
    "<template name=\"chooseColumnsDlg\" title=\"Choose Columns\"><col style=\"equalsize\" ><decor "
    "style=\"dialogframe\"><col><row><label title=\"Select the columns you want to display.\"/></row><row><view "
    "name=\"columns\" size=\"0,0,200,300\"/><col margin=\"0\" style=\"equalsize\"><button name=\"up\" title=\"Move "
    "Up\"/><button name=\"down\" title=\"Move Down\"/><button  name=\"show\" title=\"Show\"/><button  name=\"hide\" "
    "title=\"Hide\"/></col></row><row><label title=\"Width of selected column (in pixels):\"/><edit name=\"width\" "
    "style=\"border\" size=\"0,0,40,0\"/></row></col></decor><align style=\"right\" attach=\"all\"><row "
    "attach=\"bottom left right\" margin=\"0\"><button name=\"ok\" title=\"OK\" attach=\"right\"/><button "
    "name=\"cancel\" title=\"Cancel\" attach=\"right\"/></row></align></col></template>";

void UColumnsController::setDescriptionAccess(NodeName name, NodeRect rect, DialogRunner runner)
{
    columnsNodeName = name;
    columnsNodeRect = rect;
    columnsDialogRunner = runner;
}

UColumnsController::UColumnsController(UColumnList* list, bool inPlace)
    : editsInPlace(inPlace)
{
    // Each mode leaves one reference in edited and one in other: the caller's list is counted up
    // here, the copy is new. That lets the destructor drop both without asking for the mode.
    if (list) {
        list->incRef();
        if (inPlace) {
            edited = list;
            other = new UColumnList(*list);
        } else {
            edited = new UColumnList(*list);
            other = list;
        }
        edited->addDependent(this);
    }
    addBoolValue(this, kUp, "up");
    addBoolValue(this, kDown, "down");
    addBoolValue(this, kShow, "show");
    addBoolValue(this, kHide, "hide");
    addBoolValue(this, kOk, "ok");
    addBoolValue(this, kCancel, "cancel");
    addIntValue(0, 10000, this, kWidth, "width");
}

UColumnsController::~UColumnsController()
{
    if (edited) {
        edited->removeDependent(this);
        edited->decRef();
    }
    if (other)
        other->decRef();
    // The values lose their target here, so one that outlives the controller does not call into a
    // destroyed object.
    for (int32_t i = 0; i < getCount(); ++i)
        if (auto* v = static_cast<UValue*>(getValueAt(i)))
            v->setTarget(nullptr, v->getTag(), false);
}

void UColumnsController::runDialog(UColumnsController* controller)
{
    if (controller && columnsDialogRunner)
        columnsDialogRunner(kDescription, "chooseColumnsDlg", controller);
}

UView* UColumnsController::createControl(FViewNode* node, CmObject*)
{
    const char* name = columnsNodeName ? columnsNodeName(node) : nullptr;
    if (!name || std::strcmp(name, "columns") != 0 || listView)
        return nullptr;
    return createListView(columnsNodeRect ? columnsNodeRect(node) : URect());
}

UMatrixView* UColumnsController::createListView(const FTypes::Rect& frame)
{
    if (listView || !edited)
        return nullptr;
    auto* columns = new UColumnList(3);
    columns->addColumn(20, nullptr, -1, 0);
    columns->addColumn(100, nullptr, -1, 0);
    listView = new UMatrixView(frame, 0xB80012, new UColumnsDef(this), columns, 16, 0);
    // Hidden columns get a row too, so a row number is also a position in edited.
    listView->setRowCount(edited->getCount());
    return listView;
}

int32_t UColumnsController::getSelectedRow() const
{
    if (!listView)
        return -1;
    const CmBitSet& selection = listView->getSelection();
    return selection.isEmpty() ? -2 : selection.findFirstSet();
}

void UColumnsController::selectRow(int32_t row)
{
    UColumn* column = edited ? edited->getColumnAt(row) : nullptr;
    if (!column)
        return;
    findValueByTag(kWidth)->setValue(column->width);
    findValueByTag(kShow)->setEnabled(!column->isVisible());
    findValueByTag(kHide)->setEnabled(column->isVisible());
    bool movable = column->flags & UColumn::kMovable;
    // Down goes by the list's selection, not by row, so the selection has to be set before this
    // call. With three movable columns it is enabled at rows 0 and 1 and off at 2.
    int32_t selected = listView ? getSelectedRow() : -1;
    findValueByTag(kUp)->setEnabled(movable && row > 0);
    findValueByTag(kDown)->setEnabled(movable && selected < edited->getCount() - 1);
}

void UColumnsController::toggleRow(int32_t row)
{
    UColumn* column = edited ? edited->getColumnAt(row) : nullptr;
    if (!column || !(column->flags & UColumn::kHideable))
        return;
    CmBitSet visible;
    edited->getVisibleSet(visible);
    // The set is indexed by column number, which stays with a column when it moves; the row does
    // not.
    visible.toggle(column->number);
    edited->applyVisibility(visible);
    selectRow(row);
}

void UColumnsController::closeWindow()
{
    if (UWindow* window = listView ? listView->getWindow() : nullptr)
        window->close();
}

void UColumnsController::update(CmObject* sender, int32_t message)
{
    if (sender == edited) {
        if (listView && listView->getWindow()) {
            listView->invalidate();
            listView->getWindow()->redrawWindow(true);
        }
        return;
    }
    if (!sender || !sender->isKindOf("UValue") || message == kDestroyed)
        return;
    auto* value = static_cast<UValue*>(sender);
    switch (value->getTag()) {
    case kShow:
    case kHide:
        // Show and Hide share one toggle, because selectRow enables only the one that applies.
        // Zero is passed over so that a button's return to 0 does not toggle again.
        if (value->getValue() && listView)
            toggleRow(getSelectedRow());
        break;
    case kWidth:
        if (listView)
            if (UColumn* column = edited->getColumnAt(getSelectedRow()))
                if (value->getValue() >= column->minWidth) {
                    // The field is written directly, so the notice has to be sent by hand. With a
                    // minWidth of 50, an entry of 5 is ignored and 80 is taken.
                    column->width = value->getValue();
                    edited->notify(0);
                }
        break;
    case kUp:
    case kDown: {
        if (!value->getValue() || !listView)
            break;
        int32_t row = getSelectedRow();
        int32_t target = value->getTag() == kUp ? row - 1 : row + 1;
        // These tests stop moves past either end or with nothing selected: with three rows, Down
        // at row 2 gives target 3 and is refused.
        if (row >= 0 && target >= 0 && target < listView->getRowCount() && edited->moveColumn(row, target)) {
            listView->deselectAll();
            // The selection moves before selectRow runs, which reads it back.
            listView->select(target);
            listView->makeCellVisible(0, target);
            selectRow(target);
        }
        break;
    }
    case kOk:
        // In place, the caller's list already holds the changes; otherwise the copy is written
        // back and the list's notice sent.
        if (!editsInPlace && other && edited) {
            *other = *edited;
            other->notify(0);
        }
        closeWindow();
        break;
    case kCancel:
        // other is the backup taken in the constructor. In copy mode the caller's list has not
        // been changed, so nothing is undone.
        if (editsInPlace && other && edited) {
            *edited = *other;
            edited->notify(0);
        }
        closeWindow();
        break;
    default:
        break;
    }
}
