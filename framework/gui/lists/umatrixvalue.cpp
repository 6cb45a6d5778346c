/*
 * Presents a table as a value: selection, redrawing and scrolling go to the table view, cell texts
 * and checks to the component's source. Both are reached through the one definition this object
 * creates and holds. The view is looked up afresh at each call and may be null, in which case
 * actions on it do nothing and queries give a default.
 */
#include "framework/gui/lists/umatrixvalue.h"

#include "framework/gui/lists/umatrixview.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(UMatrixValue, UValue)

UMatrixValue::UMatrixValue()
    : definition(new UPlugMatrixDef(this))
{
}

UMatrixValue::UMatrixValue(const UMatrixValue& other)
    : UValue(other)
    , definition(other.definition ? new UPlugMatrixDef(*other.definition) : nullptr)
{
    // The copied definition has to report to this value, not to the one it was copied from.
    if (definition)
        definition->setOwner(this);
}

UMatrixValue::~UMatrixValue()
{
    if (definition) {
        // A table view may hold the definition longer than this value lives, so the link back is
        // cut before our reference is given up.
        definition->setOwner(nullptr);
        definition->release();
    }
}

int32_t UMatrixValue::queryInterface(const FUID& iid, void** obj)
{
    if (obj && iid == IMatrix::iid) {
        // The caller receives a counted reference and has to release it.
        addRef();
        *obj = static_cast<IMatrix*>(this);
        return kResultOk;
    }
    return UValue::queryInterface(iid, obj);
}

UMatrixView* UMatrixValue::getView() const
{
    return definition ? definition->getView() : nullptr;
}

void UMatrixValue::setSource(IMatrixSource* source)
{
    if (definition)
        definition->setSource(source);
}

void UMatrixValue::setRowCount(int32_t count)
{
    if (definition)
        definition->setRowCount(count);
}

void UMatrixValue::invalidateRow(int32_t row)
{
    if (UMatrixView* view = getView())
        view->redrawRow(row);
}

void UMatrixValue::selectRow(int32_t row)
{
    UMatrixView* view = getView();
    if (!view)
        return;
    // A row of -1 stands for all rows, here and in deselectRow.
    if (row == -1)
        view->selectAll();
    else
        view->select(row);
}

void UMatrixValue::deselectRow(int32_t row)
{
    UMatrixView* view = getView();
    if (!view)
        return;
    if (row == -1)
        view->deselectAll();
    else
        view->deselect(row);
}

int32_t UMatrixValue::getRowCount()
{
    return definition ? definition->getRowCount() : 0;
}

bool UMatrixValue::isRowSelected(int32_t row)
{
    UMatrixView* view = getView();
    return view && view->isSelected(row);
}

int32_t UMatrixValue::getFirstSelectedRow()
{
    UMatrixView* view = getView();
    return view ? view->getFirstSelected() : -1;
}

void UMatrixValue::showCell(const char* column, int32_t row)
{
    UMatrixView* view = getView();
    if (!view)
        return;
    // The view was reached through the definition, so the definition cannot be null here. A column
    // that is not found gives a negative index and falls back to 0, so the row is still brought
    // into view.
    int32_t index = definition->findColumn(column);
    view->makeCellVisible(index < 0 ? 0 : index, row);
}

const char* UMatrixValue::getCellText(int32_t row, const char* column)
{
    IMatrixSource* source = definition ? definition->getSource() : nullptr;
    const char* text = nullptr;
    // The source reports success as 0; with any other result the text is dropped.
    return source && source->getCellText(row, column, text) == 0 ? text : nullptr;
}

int32_t UMatrixValue::setCellText(int32_t row, const char* column, const char* text)
{
    IMatrixSource* source = definition ? definition->getSource() : nullptr;
    return source ? source->setCellText(row, column, text) : -1;
}

bool UMatrixValue::getCellCheck(int32_t row, const char* column)
{
    IMatrixSource* source = definition ? definition->getSource() : nullptr;
    uint8_t flag = 0;
    return source && source->getCellCheck(row, column, flag) == 0 && flag;
}

int32_t UMatrixValue::setCellCheck(int32_t row, const char* column, bool flag)
{
    IMatrixSource* source = definition ? definition->getSource() : nullptr;
    return source ? source->setCellCheck(row, column, flag ? 1 : 0) : -1;
}

void UMatrixValue::setValue(int32_t row)
{
    if (UMatrixView* view = getView())
        view->select(row);
}

int32_t UMatrixValue::getValue() const
{
    UMatrixView* view = getView();
    return view ? view->getFirstSelected() : 0;
}

int32_t UMatrixValue::getMax() const
{
    // The index of the last row: 10 rows give 9, an empty table gives -1.
    return definition ? definition->getRowCount() - 1 : -1;
}

void UMatrixValue::setMax(int32_t maximum)
{
    // The reverse of getMax: a maximum of 9 asks for 10 rows, and -1 empties the table.
    if (UMatrixView* view = getView())
        view->setRowCount(maximum + 1);
}
