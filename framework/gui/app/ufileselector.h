#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CmLinkedList;
class FFileType;
class FMessage;
class FNPath;
class FPath;
class UFileSelector;
class UStringList;
class UOptionMenu;
class UTextEdit;

// The messenger between a running file selector and its custom view: the
// view receives the selector's "FileSelector" messages through it. The view
// itself stands in the dialog; this window holds a reference to it.
class UAddedWindow : public UWindow
{
public:
    UAddedWindow() = default;
    explicit UAddedWindow(UView* view);
    UAddedWindow(const UAddedWindow& other);
    ~UAddedWindow() override;

    bool show() override;
    UScheme* getScheme() const override;
    // The hosted view first; its answer 1 ends the handling.
    int32_t receiveMessage(FMessage* message) override;
    UView* getHostedView() const { return hosted; }

    static UAddedWindow* getCurrent();

    CM_DECLARE_CLASS(UAddedWindow, UWindow)

private:
    UView* hosted = nullptr;
};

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
};

// The toolkit's file dialogs: open one or several files, save a file, choose
// a folder. The caller gives the mode, a title, an optional start path and
// the file types that filter the list; optionally a parent window (the dialog
// opens over it) and a custom view shown in the dialog, which hears what
// happens through "FileSelector" messages. Open dialogs remember, per file
// type, the folder of the last file opened ("Default Paths"). Main thread.
class UFileSelector : public CmObject
{
public:
    enum : int32_t {
        kOpenFile = 0,
        kOpenFiles = 1,
        kSaveFile = 2,
        kChooseFolder = 3,
        kChooseOrCreateFolder = 4,
    };
    // The filter type of "All Readable Documents".
    static constexpr uint32_t kAllReadable = 1;
    static constexpr uint32_t kAnyType = 0x2A2A2A2A; // '****'

    UFileSelector() = default;
    UFileSelector(int32_t mode, const char* title, FPath* initialPath);
    UFileSelector(int32_t mode, const char* title, const FFileType* type, FPath* initialPath);
    // The list gains a reference; null gives an empty list of the selector's own.
    UFileSelector(int32_t mode, const char* title, CmLinkedList* filters, int32_t initialFilterIndex,
                  FPath* initialPath);
    UFileSelector(const UFileSelector& other);
    UFileSelector& operator=(const UFileSelector&) = delete;
    ~UFileSelector() override;

    // Not owned; a window without frame is not used.
    void setParentWindow(UWindow* window) { parentWindow = window; }
    UWindow* getParentWindow() const { return parentWindow; }
    // The view gains a reference; the value, when not 0, is given to a control.
    void setCustomView(UView* view, int32_t value = 0);
    UView* getCustomView() const { return customView; }

    // Shows the dialog and answers the number of chosen paths (0 cancelled).
    int32_t run();
    int32_t getResultCount() const { return int32_t(results.size()); }
    FPath* getResult(int32_t position) const;

    FFileType* getFilter(int32_t position) const;
    int32_t countFilters() const;
    FFileType* findFilter(uint32_t macType) const;
    void selectFilterByName(const char* name);
    // The pop-up's entry: with several filters and not saving, entry 0 is
    // "All Readable Documents" and entry k the filter k - 1.
    void selectPopupEntry(int32_t index);
    FFileType* getCurrentFilter() const { return currentFilter; }
    uint32_t getFilterType() const { return filterType; }
    int32_t getMode() const { return mode; }
    const char* getTitle() const { return title.c_str(); }
    FPath* getInitialPath() const { return initialPath; }
    // Whether the list shows a file of the name (its extension decides).
    bool filterItem(const char* name, bool folder) const;
    // A "FileSelector" message of the type to the custom view; the attribute
    // object, when given, under its key.
    void notify(const char* type, const char* key = nullptr, CmObject* object = nullptr);
    UFileSelectorDialog* getDialog() const { return dialog; }

    // The "Default Paths" key of a type code: its four characters reversed.
    static std::string defaultPathKey(uint32_t macType);
    // Where a dialog starts that is given no folder of its own: the folder
    // the last dialog ended in (kept in "UFileSelector" as "Last Folder"),
    // else the user's home.
    static std::string getStartFolder();
    static void setLastFolder(const std::string& folder);
    // The stored placement of the dialog: location (300, 200) and size
    // (-1, -1) when nothing is stored.
    static void getStoredPlacement(UPoint& location, UPoint& size);
    // The start-up function "UFileSelector": a location in an empty section.
    static bool startup();

    // Installs (or removes) the selector as the dialogs layer's backend of
    // file requests; alerts and the login stay with the backend before it.
    static void setToolkitBackend(bool state);
    static bool hasToolkitBackend();

    CM_DECLARE_CLASS(UFileSelector, CmObject)

private:
    friend class UFileSelectorDialog;
    void setCurrentFilter(FFileType* filter);
    int32_t runDialog();
    void addResult(FNPath* path);
    bool askReplace(FNPath* path);

    uint32_t filterType = 0;
    UPoint customOrigin;
    FFileType* currentFilter = nullptr;
    int32_t initialFilterIndex = 0;
    int32_t mode = kOpenFile;
    std::string title;
    FPath* initialPath = nullptr;
    CmLinkedList* filters = nullptr;
    std::vector<FNPath*> results;
    UWindow* parentWindow = nullptr;
    UAddedWindow* addedWindow = nullptr;
    UView* customView = nullptr;
    int32_t customValue = 0;
    UFileSelectorDialog* dialog = nullptr;
};
