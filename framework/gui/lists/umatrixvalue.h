#pragma once
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/uplugcoldef.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <vector>

class UBitmap;
class UMatrixValue;

// The cells of a table that a component fills: texts and check flags by row
// and column name. Every call answers 0 when done.
class IMatrixSource : public FUnknown
{
public:
    // The text is borrowed.
    virtual int32_t getCellText(int32_t row, const char* column, const char*& text) = 0;
    virtual int32_t setCellText(int32_t row, const char* column, const char* text) = 0;
    virtual int32_t getCellCheck(int32_t row, const char* column, uint8_t& flag) = 0;
    virtual int32_t setCellCheck(int32_t row, const char* column, uint8_t flag) = 0;
};

// What a component does to the table of a matrix value. Row -1 means every row.
class IMatrix : public FUnknown
{
public:
    virtual void setSource(IMatrixSource* source) = 0;
    virtual void setRowCount(int32_t count) = 0;
    virtual void invalidateRow(int32_t row) = 0;
    virtual void selectRow(int32_t row) = 0;
    virtual void deselectRow(int32_t row) = 0;
    virtual int32_t getRowCount() = 0;
    virtual bool isRowSelected(int32_t row) = 0;
    virtual int32_t getFirstSelectedRow() = 0;
    virtual void showCell(const char* column, int32_t row) = 0;

    static constexpr FUID iid { 0x27394E7F, 0x5D124630, 0x9A0A04BB, 0xC58F9AAF };

protected:
    ~IMatrix() = default;
};

// The definition of a component's table: draws each cell from the source
// and turns clicks and in-place edits into calls back to it. Row counts are
// kept while no view shows it.
class UPlugMatrixDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(UPlugMatrixDef, UMatrixDef)
public:
    explicit UPlugMatrixDef(UMatrixValue* owner = nullptr);
    UPlugMatrixDef(const UPlugMatrixDef& other);
    UPlugMatrixDef& operator=(const UPlugMatrixDef&) = delete;
    ~UPlugMatrixDef() override;
    UPlugMatrixDef* clone() const override { return new UPlugMatrixDef(*this); }

    void addColumn(const char* name, int32_t style, int32_t justification, UBitmap* bitmap);
    void removeAllColumns();
    // -1 for an unknown name.
    int32_t findColumn(const char* name) const;
    int32_t getColumnCount() const { return int32_t(columns.size()); }
    UPlugColDef* getColumn(int32_t index) const;
    void setSource(IMatrixSource* newSource);
    IMatrixSource* getSource() const { return source; }
    void setRowCount(int32_t count);
    int32_t getRowCount() const;
    void setOwner(UMatrixValue* value) { owner = value; }

    void setView(UMatrixView* v) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    bool selectRow(int32_t row) override;
    // The in-place editor's text value reports its text.
    void update(CmObject* sender, int32_t message) override;

private:
    IMatrixSource* source = nullptr;
    UMatrixValue* owner = nullptr;
    std::vector<UPlugColDef*> columns;
    int32_t storedRowCount = 0;
};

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
