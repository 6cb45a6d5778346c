#pragma once
#include "framework/gui/lists/imatrix.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/uplugcoldef.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <vector>

class UBitmap;
class UMatrixValue;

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
