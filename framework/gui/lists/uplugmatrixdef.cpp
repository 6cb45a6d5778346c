#include "framework/gui/lists/uplugmatrixdef.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstdio>
#include <cstring>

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
