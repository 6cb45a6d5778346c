#pragma once
#include "framework/base/cmarray.h"
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class FComponentDescription;
class UView;

// The services table: one row per service description, collected when
// made, with the check box of column 0 that switches a service on and off
// and the web and mail addresses drawn as links.
class UServicesMatrixDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(UServicesMatrixDef, UMatrixDef)
public:
    // Tells the user that a component could not be started.
    using AlertFunction = void (*)(const char* message);
    // Open a web address, and start a mail to an address with a subject:
    // the application's HTML browser lies above the lists and installs them.
    using OpenFunction = void (*)(const char* address);
    using MailFunction = void (*)(const char* address, const char* subject);
    static constexpr const char* kFailedMessage = "The Component failed to initialize!";
    // The cursor over a link.
    static constexpr int32_t kLinkCursor = 4;

    UServicesMatrixDef();
    UServicesMatrixDef(const UServicesMatrixDef&) = delete;
    UServicesMatrixDef& operator=(const UServicesMatrixDef&) = delete;
    ~UServicesMatrixDef() override;
    UServicesMatrixDef* clone() const override { return nullptr; }

    int32_t getRowCount() const { return rows.getCount(); }
    FComponentDescription* getRow(int32_t row) const;
    // The column text of the row; null for a row outside the list.
    const char* getCellText(int32_t column, int32_t row) const;
    bool isChecked(int32_t row) const;
    // Column 0 flips the service on or off; a link in column 5 opens, one in
    // column 6 starts a mail with the component's name as subject; 0.
    int32_t clickCell(int32_t column, int32_t row);
    // The cursor a cell shows: the link cursor over an address, else none (-1).
    int32_t hoverCursor(int32_t column, int32_t row) const;
    static void setAlertFunction(AlertFunction function);
    static void setLinkFunctions(OpenFunction open, MailFunction mail);

    void setView(UMatrixView* view) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    bool onMouseOverCell(int32_t column, int32_t row) override;

private:
    CmArray rows { 0, 10 };
};

// The services table in a view attached to all sides of the parent; null
// when there are no services.
UView* newServicesView(UView* parent);
