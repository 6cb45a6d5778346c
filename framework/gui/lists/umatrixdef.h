#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"

#include <cstdint>

class UColor;
class UDrawDevice;
class UMatrixView;
struct UKeyCode;

// The data source and painter behind a table view: rows, cell drawing, what
// clicks, keys and drops mean, and the text typed letters search. The view
// owns geometry, selection and input; a definition serves one view at a time
// and knows it through a back pointer it does not count.
class UMatrixDef : public CmObject
{
    CM_DECLARE_IDENTITY(UMatrixDef, CmObject)
public:
    UMatrixDef() = default;
    UMatrixDef(const UMatrixDef& other) = default;
    UMatrixDef* clone() const override { return new UMatrixDef(*this); }

    // Sets the view's row count from the data once the cell area is attached.
    virtual bool updateRowCount() { return true; }
    // The port's font is the list font in the row's text colour; the clip is the cell.
    virtual bool drawCell(UDrawDevice& /*port*/, const FTypes::Rect& /*rect*/, int32_t /*column*/, int32_t /*row*/)
    {
        return true;
    }
    // False lets the view fill the row with the selection colour.
    virtual bool drawSelection(UDrawDevice& /*port*/, const FTypes::Rect& /*rect*/, int32_t /*row*/) { return false; }
    virtual bool onCellClick(const FTypes::Rect& /*rect*/, int32_t /*column*/, int32_t /*row*/, bool /*byKey*/)
    {
        return false;
    }
    virtual bool canFocusCell(int32_t /*column*/, int32_t /*row*/) { return true; }
    virtual bool onFocusCell(int32_t /*row*/, int32_t /*column*/, bool /*byMouse*/) { return true; }
    // The text's width in the view's list font; 0 while detached.
    virtual int32_t getTextWidth(const char* text, int16_t style);
    virtual void viewAttached() {}
    virtual bool selectRow(int32_t /*row*/) { return true; }
    virtual bool deselectRow(int32_t /*row*/) { return true; }
    virtual bool isRowSelected(int32_t /*row*/) { return true; }
    virtual void willSelectRow(int32_t /*row*/) {}
    virtual bool onDragOverCell(CmObject* /*drag*/, int32_t /*column*/, int32_t /*row*/) { return false; }
    virtual int32_t onDropOnCell(CmObject* /*drag*/, int32_t /*column*/, int32_t /*row*/) { return 0; }
    virtual bool onKey(const UKeyCode& /*key*/) { return false; }
    virtual bool onMouseOverCell(int32_t /*column*/, int32_t /*row*/) { return false; }
    virtual const char* getRowText(int32_t /*row*/) { return nullptr; }
    // A walk over the rows while the view draws: between beginRows and
    // endRows the current row is the one drawn; nextRow once per row passed.
    virtual void beginRows() {}
    virtual void nextRow() {}
    virtual void endRows() {}
    virtual void setView(UMatrixView* v) { view = v; }

    UMatrixView* getView() const { return view; }
    // The cell area's colours 0 to 8; the definition must be attached.
    const UColor& getColor(int32_t index) const;
    void setColor(int32_t index, const UColor& color);
    // A named colour of the application scheme; unknown names change nothing.
    void setColor(int32_t index, const char* name);

protected:
    UMatrixView* view = nullptr;
};
