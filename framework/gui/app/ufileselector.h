#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/gui/app/uaddedwindow.h"
#include "framework/gui/app/ufileselectordialog.h"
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
