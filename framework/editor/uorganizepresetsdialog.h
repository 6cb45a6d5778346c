#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <string>
#include <vector>

class FPresetList;
class UStringList;

// Deletes and renames the presets of a list on a copy; OK applies the edits.
// A folder list's edits are recorded and done on its files only on OK, so
// Cancel leaves every file as it was.
class UOrganizePresetsDialog : public UModalDialog
{
    CM_DECLARE_IDENTITY(UOrganizePresetsDialog, UModalDialog)
public:
    enum : int32_t {
        kOKTag = 96547,
        kCancelTag = 96548,
        kRenameTag = 96549,
        kDeleteTag = 96550,
    };

    UOrganizePresetsDialog(FPresetList* list, const char* title);
    UOrganizePresetsDialog(const UOrganizePresetsDialog& other);
    ~UOrganizePresetsDialog() override;
    UOrganizePresetsDialog* clone() const override { return new UOrganizePresetsDialog(*this); }

    void update(CmObject* sender, int32_t message) override;

    UStringList* getListView() const { return listView; }
    FPresetList* getCopy() const { return copy; }
    void renameSelected();
    void deleteSelected();
    void applyToList();

private:
    struct Edit
    {
        bool remove;
        std::string name;
        std::string newName;
    };

    FPresetList* list = nullptr;
    FPresetList* copy = nullptr;
    UStringList* listView = nullptr;
    std::vector<Edit> edits;
};
