#pragma once
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"
#include "framework/gui/lists/imatrix.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/uplugcoldef.h"
#include "framework/gui/lists/uplugmatrixdef.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <vector>

class UBitmap;
class UMatrixValue;

// A value whose table a component fills: the selected row is its value, the
// row count less one its maximum. It holds its definition; the table view
// that shows it holds another reference.
class UMatrixValue : public UValue, public IMatrix
{
public:
    UMatrixValue();
    UMatrixValue(const UMatrixValue& other);
    UMatrixValue& operator=(const UMatrixValue&) = delete;
    ~UMatrixValue() override;

    // The id components create a matrix value by through the host classes.
    static constexpr FUID kHostClassId { 0x41D044E8, 0x3C8641ED, 0x8C35949E, 0xA64E65FF };

    // The IMatrix id answers the IMatrix face; the value ids the IValue2 face.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return UValue::addRef(); }
    int32_t release() override { return UValue::release(); }

    UPlugMatrixDef* getDefinition() const { return definition; }

    void setSource(IMatrixSource* source) override;
    void setRowCount(int32_t count) override;
    void invalidateRow(int32_t row) override;
    void selectRow(int32_t row) override;
    void deselectRow(int32_t row) override;
    int32_t getRowCount() override;
    bool isRowSelected(int32_t row) override;
    int32_t getFirstSelectedRow() override;
    void showCell(const char* column, int32_t row) override;

    // Straight to the source; null or false when it refuses or there is none.
    const char* getCellText(int32_t row, const char* column);
    int32_t setCellText(int32_t row, const char* column, const char* text);
    bool getCellCheck(int32_t row, const char* column);
    int32_t setCellCheck(int32_t row, const char* column, bool flag);

    void setValue(int32_t row) override;
    int32_t getValue() const override;
    int32_t getMin() const override { return 0; }
    void setMin(int32_t) override {}
    int32_t getMax() const override;
    void setMax(int32_t maximum) override;

    CM_DECLARE_CLASS(UMatrixValue, UValue)

private:
    UMatrixView* getView() const;

    UPlugMatrixDef* definition = nullptr;
};
