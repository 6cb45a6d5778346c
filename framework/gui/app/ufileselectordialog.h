#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>
#include <string>
#include <vector>

class UFileSelector;
class UOptionMenu;
class UStringList;
class UTextEdit;

// The selector's window: the folder it shows, as a field that takes a typed
// path, with Up beside it, above the list of its entries (folders first,
// then the documents the current filter lets through), the type pop-up, the
// name field of a save dialog, the custom view and OK and Cancel. Clicks
// select entries, a double click opens a folder (or chooses a file); scripts
// and tests do the same through the operations below.
class UFileSelectorDialog : public UModalDialog
{
public:
    UFileSelectorDialog() = default;
    UFileSelectorDialog(UFileSelector* selector, const char* title);
    UFileSelectorDialog(const UFileSelectorDialog& other) = default;

    struct Entry
    {
        std::string name;
        bool folder = false;
    };

    // Lists the folder (a native path); false when it cannot be read.
    bool setFolder(const std::string& folder);
    const std::string& getFolder() const { return folder; }
    const std::vector<Entry>& getEntries() const { return entries; }
    // Selects the entry of that name, adding to the selection when several
    // may be chosen and add is true; false when there is none.
    bool selectEntry(const std::string& name, bool add = false);
    // A folder entry becomes the shown folder; a file ends the dialog as OK.
    bool openEntry(const std::string& name);
    // Up to the enclosing folder.
    bool goUp();
    // A typed path: a folder is shown; an existing file is chosen as by a
    // double click (a save dialog takes its name); false for anything else,
    // and the field shows the folder again.
    bool goToPath(const std::string& path);
    // What a double click on the selection does: a folder is shown, a file
    // chosen as by OK.
    void openSelection();
    // The type pop-up's entry, as the user would choose it; false without a pop-up.
    bool choosePopupEntry(int32_t index);
    bool hasTypePopup() const { return typeMenu != nullptr; }
    // The pop-up shows the entry, without telling anyone.
    void showPopupEntry(int32_t index);
    UOptionMenu* getTypeMenu() const { return typeMenu; }
    UStringList* getList() const { return list; }
    UTextEdit* getPathField() const { return pathField; }
    // A save dialog's name field; none in the others.
    UTextEdit* getNameField() const { return nameField; }
    UView* getUpButton() const { return upButton; }
    void setFileName(const char* text);
    std::string getFileName() const;
    // The buttons: OK ends with the selection (or the name), Cancel without.
    void pressOK();
    void pressCancel();
    bool isConfirmed() const { return confirmed; }
    // The chosen native paths after OK.
    const std::vector<std::string>& getChosen() const { return chosen; }
    UView* getCustomView() const { return customView; }

    void update(CmObject* sender, int32_t message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool requestClose() override;

    CM_DECLARE_CLASS(UFileSelectorDialog, UModalDialog)

private:
    void refreshList();
    void showSelection();

    UFileSelector* selector = nullptr;
    std::string folder;
    std::vector<Entry> entries;
    std::vector<int32_t> selected;
    std::vector<std::string> chosen;
    UTextEdit* pathField = nullptr;
    UView* upButton = nullptr;
    UStringList* list = nullptr;
    UOptionMenu* typeMenu = nullptr;
    UTextEdit* nameField = nullptr;
    UView* customView = nullptr;
    bool confirmed = false;
    bool refreshing = false;
    // Return ended the folder field's editing: the key that comes on is its own.
    bool pathTakesReturn = false;
};
