/*
 * Records what a matrix view asks of its definition, so that tests can check the calls themselves.
 * The overrides log or count in public fields, and other public fields set the answers for clicks,
 * focus and row texts. A helper reads the selection back from the view in ascending order.
 */
#pragma once
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>
#include <string>
#include <vector>

// A definition that counts and logs what the view asks of it.
class CountingMatrixDef : public UMatrixDef
{
public:
    CountingMatrixDef* clone() const override { return new CountingMatrixDef(*this); }
    bool drawCell(UDrawDevice&, const FTypes::Rect& rect, int32_t column, int32_t row) override
    {
        // The three lists grow together: the same index in each describes one call.
        drawn.push_back(row);
        cells.push_back(rect);
        columns.push_back(column);
        return true;
    }
    void beginRows() override { ++begins; }
    void nextRow() override { ++nexts; }
    void endRows() override { ++ends; }
    bool onCellClick(const FTypes::Rect&, int32_t column, int32_t row, bool byKey) override
    {
        // Column 2, row 5 clicked by mouse is logged as "2,5 mouse".
        clicks.push_back(std::to_string(column) + "," + std::to_string(row) + (byKey ? " key" : " mouse"));
        return clickAnswer;
    }
    bool canFocusCell(int32_t column, int32_t row) override
    {
        return !(column == refusedColumn && row == refusedRow);
    }
    bool onDragOverCell(CmObject*, int32_t, int32_t) override
    {
        ++dragAsks;
        return true;
    }
    int32_t onDropOnCell(CmObject*, int32_t, int32_t) override
    {
        ++dropAsks;
        return 1;
    }
    const char* getRowText(int32_t row) override
    {
        // Rows without a text give null. The pointer belongs to texts and holds only until that
        // changes.
        return row >= 0 && row < int32_t(texts.size()) ? texts[size_t(row)].c_str() : nullptr;
    }

    std::vector<int32_t> drawn;
    std::vector<FTypes::Rect> cells;
    std::vector<int32_t> columns;
    std::vector<std::string> clicks;
    std::vector<std::string> texts;
    int32_t begins = 0, nexts = 0, ends = 0, dragAsks = 0, dropAsks = 0;
    // No real cell has index -9, so by default no cell is refused.
    int32_t refusedColumn = -9, refusedRow = -9;
    bool clickAnswer = false;
};

// The selected rows of a view, in order.
inline std::vector<int32_t> selectedRows(UMatrixView* view)
{
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < view->getRowCount(); ++r)
        if (view->isSelected(r))
            rows.push_back(r);
    return rows;
}
