/*
 * Links the column dialog's list to its controller, to which drawing, clicks and selection are
 * passed through one pointer.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/gui/lists/ucolumnscontroller.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"

class FViewNode;
class UColumnList;
class UMatrixView;
class UValue;

// The matrix definition of the dialog's list: a check box and the title per column.
class UColumnsDef : public UMatrixDef
{
public:
    explicit UColumnsDef(UColumnsController* controller)
        : controller(controller)
    {
    }
    UColumnsDef* clone() const override { return new UColumnsDef(*this); }
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    bool selectRow(int32_t row) override;

private:
    // Held without a reference and shared by clones, so the controller has to outlive every matrix
    // that uses this definition or a copy of it.
    UColumnsController* controller;
};
