#pragma once
#include "framework/core/funknown.h"

#include <cstdint>
#include <vector>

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
