/*
 * Pairs a search text value with a list of results and a table, as a modal dialog. Callers read
 * the outcome by row through getResult(), or as category and title text through getSelection().
 */
#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>
#include <string>

class GKeyCommand;
class UStringValue;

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
    // Copying is deleted, so a caller that clones through the base class must expect null.
    UCommandSearchDialog* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    void search();
    bool getSelection(std::string& category, std::string& title) const;

    UStringValue* getSearchText() const { return searchText; }
    UMatrixView* getTable() const { return table; }
    int32_t countResults() const { return results.getCount(); }
    GKeyCommand* getResult(int32_t row) const;

private:
    // This and the table start out null; the getters hand out the bare pointers without adding a
    // reference.
    UStringValue* searchText = nullptr;
    CmLinkedList results;
    UMatrixView* table = nullptr;
};
