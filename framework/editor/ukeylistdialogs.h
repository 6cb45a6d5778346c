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
class UStringValue;

// Rows of key bindings whose category and command texts are display texts:
// column 0 the key, 1 the category, 2 the command.
class PKeyWindowDef : public UMatrixDef
{
public:
    explicit PKeyWindowDef(CmContainer* keys = nullptr);
    PKeyWindowDef(const PKeyWindowDef& other);
    ~PKeyWindowDef() override;
    // A plain definition of the same view: the rows are not its own.
    UMatrixDef* clone() const override;

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // The row's category text ("" without one); null past the rows.
    const char* getRowText(int32_t row) override;
    void beginRows() override;
    void nextRow() override;
    void endRows() override;

    GKeyCommand* rowAt(int32_t row) const;
    void setKeys(CmContainer* list) { keys = list; }

private:
    CmContainer* keys = nullptr;
    CmIterator* walk = nullptr;
    GKeyCommand* walked = nullptr;
};

// A table of key bindings in which pressing a key selects its first row.
class UMatrixKeyView : public UMatrixView
{
    CM_DECLARE_IDENTITY(UMatrixKeyView, UMatrixView)
public:
    UMatrixKeyView(const FTypes::Rect& frame, uint64_t style, PKeyWindowDef* definition, UColumnList* columns,
                   CmContainer* keys);
    UMatrixKeyView(const UMatrixKeyView& other) = default;
    UMatrixKeyView* clone() const override { return new UMatrixKeyView(*this); }

    bool onKeyDown(const UKeyCode& key) override;

private:
    CmContainer* keys = nullptr;
};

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
