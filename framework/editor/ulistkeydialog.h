#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>
#include <string>

class CmContainer;
class UMatrixKeyView;

// "List of key commands": every binding in a table; the column layout the
// user leaves is used by the next key list and search.
class UListKeyDialog : public UModalDialog
{
    CM_DECLARE_IDENTITY(UListKeyDialog, UModalDialog)
public:
    // The rows stay the caller's.
    UListKeyDialog(const FTypes::Rect& frame, int32_t style, const char* title, CmContainer* rows);
    UListKeyDialog(const UListKeyDialog& other) = default;
    ~UListKeyDialog() override;
    UListKeyDialog* clone() const override { return new UListKeyDialog(*this); }

    void update(CmObject* sender, int32_t message) override;
    UMatrixKeyView* getTable() const { return table; }

private:
    UMatrixKeyView* table = nullptr;
};
