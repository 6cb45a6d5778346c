#pragma once
#include "framework/base/cmarray.h"
#include "framework/gui/lists/umatrixdef.h"
#include "player/devices/pportid.h"

#include <cstdint>

class PPort;
class UColumnList;

// The table of one kind of port (hidden ones too) where the user renames
// ports for display, hides them and sees whether they are in use. Rows are
// rebuilt whenever the port registry changes. Main thread.
class PPortSetupDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(PPortSetupDef, UMatrixDef)
public:
    enum : int32_t {
        kDeviceColumn = 0,
        kDirectionColumn = 1,
        kSystemNameColumn = 2,
        kShowAsColumn = 3,
        kVisibleColumn = 4,
        kStateColumn = 5,
    };

    explicit PPortSetupDef(const PPortQuery& query);
    // Does not follow the registry.
    PPortSetupDef(const PPortSetupDef& other);
    ~PPortSetupDef() override;
    PPortSetupDef* clone() const override { return new PPortSetupDef(*this); }

    static UColumnList* makeColumns();
    void rebuildRows();
    int32_t countRows() const { return rows.getCount(); }
    PPort* getRowPort(int32_t row) const;
    // The text a cell of columns 0 to 3 and 5 shows.
    bool getCellText(int32_t column, int32_t row, FTypes::String& out) const;

    void update(CmObject* sender, int32_t message) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    void setView(UMatrixView* v) override;

protected:
    CmArray rows { 0, 10 };
    PPortQuery query;
    bool following = false;
};
