#include "framework/gui/lists/umatrixvalue.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(UMatrixValue, UValue)

// ---- UPlugMatrixDef ----

UPlugMatrixDef::UPlugMatrixDef(UMatrixValue* owner)
    : owner(owner)
{
}

UPlugMatrixDef::UPlugMatrixDef(const UPlugMatrixDef& other)
    : UMatrixDef(other)
    , source(other.source)
    , owner(other.owner)
    , storedRowCount(other.storedRowCount)
{
    // A copy shows no view until one takes it.
    view = nullptr;
    if (source)
        source->addRef();
    for (const UPlugColDef* column : other.columns)
        columns.push_back(new UPlugColDef(*column));
}

UPlugMatrixDef::~UPlugMatrixDef()
{
    setSource(nullptr);
    removeAllColumns();
}

void UPlugMatrixDef::addColumn(const char* name, int32_t style, int32_t justification, UBitmap* bitmap)
{
    columns.push_back(new UPlugColDef(name, style, justification, bitmap));
}

void UPlugMatrixDef::removeAllColumns()
{
    for (UPlugColDef* column : columns)
        column->release();
    columns.clear();
}

int32_t UPlugMatrixDef::findColumn(const char* name) const
{
    for (size_t i = 0; name && i < columns.size(); i++)
        if (std::strcmp(columns[i]->getName(), name) == 0)
            return int32_t(i);
    return -1;
}

UPlugColDef* UPlugMatrixDef::getColumn(int32_t index) const
{
    return index >= 0 && index < int32_t(columns.size()) ? columns[size_t(index)] : nullptr;
}

void UPlugMatrixDef::setSource(IMatrixSource* newSource)
{
    if (newSource)
        newSource->addRef();
    if (source)
        source->release();
    source = newSource;
}

void UPlugMatrixDef::setRowCount(int32_t count)
{
    if (count == getRowCount()) {
        if (view)
            view->redrawRow(-1);
    } else if (view) {
        view->setRowCount(count);
    }
    storedRowCount = count;
}

int32_t UPlugMatrixDef::getRowCount() const
{
    return view ? view->getRowCount() : storedRowCount;
}

void UPlugMatrixDef::setView(UMatrixView* v)
{
    UMatrixDef::setView(v);
    if (view)
        view->setRowCount(storedRowCount);
}

bool UPlugMatrixDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    UPlugColDef* def = getColumn(column);
    if (!source || !def)
        return false;
    const char* name = def->getName();
    switch (def->getKind()) {
    case UPlugColDef::kText: {
        const char* text = nullptr;
        if (source->getCellText(row, name, text) != 0 || !text)
            return false;
        port.drawStringInRect(text, rect, def->getJustification(), 3);
        return true;
    }
    case UPlugColDef::kCounter: {
        char text[16];
        std::snprintf(text, sizeof text, "%d", row + 1);
        port.drawStringInRect(text, rect, def->getJustification(), 3);
        return false;
    }
    default:
        break;
    }
    uint8_t flag = 0;
    if (source->getCellCheck(row, name, flag) != 0)
        return false;
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    auto* drawPort = dynamic_cast<UDrawPort*>(&port);
    switch (def->getKind()) {
    case UPlugColDef::kCheckBox:
        if (scheme && drawPort) {
            FTypes::Rect box(0, 0, 13, 13);
            box.centerIn(rect);
            scheme->drawCheckBox(*drawPort, box, flag != 0, UColor(18), 13);
        }
        break;
    case UPlugColDef::kCheckMark:
        if (flag == 1 && scheme && drawPort)
            scheme->drawCheckMark(*drawPort, rect, UColor(0));
        break;
    case UPlugColDef::kBitmap:
        if (flag == 1 && def->getBitmap()) {
            UBitmap* bitmap = def->getBitmap();
            port.drawBitmap(bitmap,
                            FTypes::Point(rect.left + rect.getWidth() / 2 - bitmap->getWidth() / 2,
                                          rect.top + rect.getHeight() / 2 - bitmap->getHeight() / 2),
                            3);
        }
        break;
    default:
        break;
    }
    return true;
}

bool UPlugMatrixDef::onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool)
{
    UPlugColDef* def = getColumn(column);
    if ((owner && !owner->isEnabled()) || !source || !def || !(def->getStyle() & UPlugColDef::kEdit))
        return false;
    const char* name = def->getName();
    bool needsDouble = def->getStyle() & UPlugColDef::kDoubleClick;
    if (def->getKind() == UPlugColDef::kText) {
        const char* text = nullptr;
        if (source->getCellText(row, name, text) != 0 || !text)
            return false;
        if (needsDouble && !UWindowServices::get().isDoubleClick())
            return false;
        if (view)
            view->editText(rect, text, this, 0, def->getJustification());
        return true;
    }
    if (def->getKind() == UPlugColDef::kCounter)
        return false;
    uint8_t flag = 0;
    if (source->getCellCheck(row, name, flag) != 0)
        return false;
    if (needsDouble && !UWindowServices::get().isDoubleClick())
        return false;
    if (source->setCellCheck(row, name, flag ? 0 : 1) == 0 && view)
        view->redrawRow(row);
    return true;
}

bool UPlugMatrixDef::selectRow(int32_t)
{
    if (owner)
        owner->notifyTarget();
    return true;
}

void UPlugMatrixDef::update(CmObject* sender, int32_t message)
{
    auto* text = cmCast<UStringValue>(sender);
    if (!text || !view || !source) {
        UMatrixDef::update(sender, message);
        return;
    }
    int32_t row = view->getFocusRow();
    UPlugColDef* def = getColumn(view->getFocusColumn());
    if (!def || def->getKind() != UPlugColDef::kText)
        return;
    if (source->setCellText(row, def->getName(), text->getString().text()) == 0)
        view->redrawRow(row);
}

// ---- UMatrixValue ----

UMatrixValue::UMatrixValue()
    : definition(new UPlugMatrixDef(this))
{
}

UMatrixValue::UMatrixValue(const UMatrixValue& other)
    : UValue(other)
    , definition(other.definition ? new UPlugMatrixDef(*other.definition) : nullptr)
{
    if (definition)
        definition->setOwner(this);
}

UMatrixValue::~UMatrixValue()
{
    if (definition) {
        definition->setOwner(nullptr);
        definition->release();
    }
}

int32_t UMatrixValue::queryInterface(const FUID& iid, void** obj)
{
    if (obj && iid == IMatrix::iid) {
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
    int32_t index = definition->findColumn(column);
    view->makeCellVisible(index < 0 ? 0 : index, row);
}

const char* UMatrixValue::getCellText(int32_t row, const char* column)
{
    IMatrixSource* source = definition ? definition->getSource() : nullptr;
    const char* text = nullptr;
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
    return definition ? definition->getRowCount() - 1 : -1;
}

void UMatrixValue::setMax(int32_t maximum)
{
    if (UMatrixView* view = getView())
        view->setRowCount(maximum + 1);
}
