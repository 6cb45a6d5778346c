#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/udialog.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/browser/autobrowsedb.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FFileArchive;
class FolderStack;
class FUrl;
class FPath;
class GTree;
class UPathController;
class UValue;
class UView;

// The "Auto Browse" scan: fills the file database with the folders and files
// below the chosen folders. Its dialog is the skin template "autoBrowseUser"
// (start folder or drive chosen by the user) or, with folders given,
// "autoBrowseScan", which starts at once. The walk runs on a worker thread with database
// connections of its own; it posts its texts to the user-interface thread and
// the tree entries of the scanned folders are made there when it ends. It
// follows no links, enters at most 15 levels below the start folder, skips
// hidden folders (volume roots aside) and, for "All Drives", network and
// virtual volumes.
class AutoBrowseController : public UDialogController
{
public:
    enum : int32_t { kMaxDepth = 15 };

    // The tree (not owned, may be null) gets the entries of the scanned folders.
    explicit AutoBrowseController(GTree* tree = nullptr);
    AutoBrowseController(const AutoBrowseController&) = delete;
    ~AutoBrowseController() override;
    AutoBrowseController* clone() const override { return nullptr; }

    void addFolder(const FPath* path);
    // Runs the dialog until it closes; the scan starts by itself when folders
    // were added. False when the user cancelled a scan.
    bool runDialog();
    // The template runDialog builds for the folders given so far.
    const char* dialogTemplate() const { return scanList.empty() ? "autoBrowseUser" : "autoBrowseScan"; }
    // Collects the folders when none were added, then starts the worker.
    void startScan();
    void cancel();
    // Keeps the start folder in the "autobrowse" settings ("pathString").
    void storeStartFolder();
    bool isScanning() const { return scanning; }
    bool wasCancelled() const { return cancelRequested.load(); }
    // The last scan could not record what it found (the database in use,
    // damaged, or failing otherwise); the user has been told.
    bool hasScanFailed() const { return scanFailed.load(); }
    int32_t getScanListCount() const { return int32_t(scanList.size()); }

    int32_t receiveMessage(FMessage* message) override;
    void update(CmObject* sender, int32_t message) override;
    UValueContainer& getValues() { return values; }
    // The dialog's values by name; "pathString" is the start folder's text.
    UValue* getValue(const char* name);
    UPathController* getStartFolder() const { return startFolder; }

    // The dialog's faces: values by name, "startFolder" as sub-controller,
    // close refused while a scan runs, progress bars collected.
    CmObject* findValue(const char* name, int32_t flags) override;
    int32_t notify(FMessage* message) override;
    IController* getController(const char* name) override;
    UView* viewCreated(UView* view, FViewNode* node) override;

    // The walk; the worker runs it (a test may call it on its own thread).
    // False when a write failed: the walk then stops and nothing of it is kept.
    bool scan();

    // What runs the dialog's event loop until the scan controller asks it to
    // close; null (the default) builds the skin's dialog and runs it, or the
    // main loop's steps where no application runs dialogs.
    using ModalLoop = void (*)(AutoBrowseController& controller);
    static ModalLoop setModalLoop(ModalLoop loop);
    bool isCloseRequested() const { return closeRequested; }

    CM_DECLARE_IDENTITY(AutoBrowseController, UDialogController)

private:
    struct ScanWriter;
    void collectFolders();
    void scanFolder(const std::string& folder, ScanWriter& writer, FolderStack& stack, int32_t& bits, int32_t depth);
    // A mounted content archive, walked through its own file system; its
    // rows hold "archive://" + id + "/" + the path inside.
    void scanArchive(const FUrl& url, ScanWriter& writer);
    void scanArchiveFolder(FFileArchive* archive, const std::string& token, const std::string& folder,
        ScanWriter& writer, FolderStack& stack, int32_t& bits, int32_t depth);
    void setText(const char* name, const std::string& text);
    // The walk goes on: not cancelled, and the database takes what it finds.
    bool walking(const ScanWriter& out) const;
    void finishScan();
    void requestClose();

    void setScanControlsEnabled(bool on);

    GTree* tree = nullptr;
    UValueContainer values;
    UPathController* startFolder = nullptr;
    // Bars of the dialog being shown; not owned.
    std::vector<UView*> progressBars;
    std::vector<std::string> volumes;
    std::vector<FPath*> scanList;
    std::atomic<bool> cancelRequested { false };
    std::atomic<bool> scanFailed { false };
    std::atomic<bool> scanFoundDamage { false };
    // A scan that found the file damaged runs once more on the new file.
    bool rescanned = false;
    // Made on the user-interface thread for the worker's walk.
    std::unique_ptr<AutoBrowseDB::Writer> preparedWriter;
    bool scanning = false;
    bool closeRequested = false;
    // Texts the worker hands to the user-interface thread.
    std::mutex textLock;
    std::vector<std::pair<std::string, std::string>> pendingTexts;
};

// Scans every content archive that the database does not know yet (and, on
// the first call of a run, forgets the archives that are gone).
void scanNewContentArchives();
