#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>
#include <string>

class CmContainer;
class CmIterator;
class GKeyCommand;
class UColumnList;
class UMatrixKeyView;
class UStringValue;

// The column layout both dialogs share, kept in the settings group
// "ListKeyDialog" under "Columns".
namespace KeyListColumns {
constexpr const char* kGroup = "ListKeyDialog";
constexpr const char* kKey = "Columns";
// A copy of the stored layout, or the default columns; the caller's reference.
UColumnList* newColumns();
// Stores a copy of the layout.
void store(const UColumnList* columns);
} // namespace KeyListColumns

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

// "Search Key Command": commands whose title or category matches a wildcard
// text, whatever the case.
class UCommandSearchDialog : public UModalDialog
{
    CM_DECLARE_IDENTITY(UCommandSearchDialog, UModalDialog)
public:
    UCommandSearchDialog();
    UCommandSearchDialog(const UCommandSearchDialog& other) = delete;
    UCommandSearchDialog& operator=(const UCommandSearchDialog&) = delete;
    ~UCommandSearchDialog() override;
    UCommandSearchDialog* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    void search();
    bool getSelection(std::string& category, std::string& title) const;

    UStringValue* getSearchText() const { return searchText; }
    UMatrixView* getTable() const { return table; }
    int32_t countResults() const { return results.getCount(); }
    GKeyCommand* getResult(int32_t row) const;

private:
    UStringValue* searchText = nullptr;
    CmLinkedList results;
    UMatrixView* table = nullptr;
};
