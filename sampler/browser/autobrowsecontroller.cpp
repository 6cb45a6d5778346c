/*
 * Scans chosen folders, drives or mounted content archives and records the wanted files in the
 * browser's database, behind a dialog that shows progress. startScan prepares everything on the
 * main thread and starts a worker; the worker runs scan, and finishScan then updates the tree and
 * closes the dialog. The worker never sets dialog values itself: it parks texts under a lock and
 * posts a message. It reports its outcome in scanFailed and scanFoundDamage, which finishScan
 * reads once the worker is done. Cancelling only sets a flag that the walk checks between items.
 */
#include "sampler/browser/autobrowsecontroller.h"

#include "framework/base/cmref.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gtree.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/furl.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/upathcontroller.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "platform/fs/volumes.h"
#include "platform/sys/clock.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/movedfilesearch.h"
#include "sampler/browser/vstfilenodes.h"
#include "framework/core/fstartup.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerpatch.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Stands in for an application's modal loop. The flag is tested again after each step so that no
// sleep follows a close; the sleep of one millisecond keeps the wait from using a full processor
// core.
void autoBrowseDefaultLoop(AutoBrowseController& controller)
{
    while (!controller.isCloseRequested()) {
        processMainLoopStep();
        if (!controller.isCloseRequested())
            platform::sys::sleepMillis(1);
    }
}

// Null means that no application has supplied a loop, and runDialog then opens the dialog and runs
// the loop above.
std::atomic<AutoBrowseController::ModalLoop> gAutoBrowseModalLoop { nullptr };

constexpr const char* kAllDrives = "All Drives";

// Uses stat, which follows links, so a start folder given as a link to a folder is accepted. Links
// met during the walk are tested differently and skipped.
bool autoBrowseIsFolder(const std::string& text)
{
    struct stat st;
    return ::stat(text.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Folders a scan never enters: network mount points and the automounter.
bool autoBrowseSkipped(const std::string& folder)
{
    // The whole path is compared, without regard to case: "/network" is skipped,
    // "/Volumes/Network" is not. Folders below a skipped one are not reached from above, but one
    // given as the start folder would pass this test.
    for (const char* skip : { "/Network", "/Servers", "/automount" })
        if (strcasecmp(folder.c_str(), skip) == 0)
            return true;
    return false;
}

// The registry entry that takes a file, with its further test passed.
bool autoBrowseWanted(FPath* item)
{
    const FFileType& type = item->getFileType();
    CmContainer& registry = fileTypeRegistry();
    for (int32_t i = 0; i < registry.getCount(); ++i) {
        auto* desc = static_cast<FileNode::FileTypeDesc*>(registry.at(i));
        // The first entry whose type matches decides. If its test refuses the file, later entries
        // are not tried.
        if (desc && desc->fileType && desc->fileType->matches(type))
            return desc->accepts == nullptr || desc->accepts(item);
    }
    return false;
}

} // namespace

// Bundles the database, needed for type codes, with the writer that records the entries. It holds
// references only, so it must not outlive the scan call that fills it.
struct AutoBrowseController::ScanWriter
{
    AutoBrowseDB& db;
    AutoBrowseDB::Writer& writer;
};

// Hands back the loop set before, so that a caller can restore it.
AutoBrowseController::ModalLoop AutoBrowseController::setModalLoop(ModalLoop loop)
{
    return gAutoBrowseModalLoop.exchange(loop);
}

AutoBrowseController::AutoBrowseController(GTree* tree)
    : tree(tree)
    , startFolder(new UPathController(true))
{
    // The numbers passed here are tags that update tells the buttons apart by: 1 for start, -1 for
    // cancel. The other values have tag 0 and are looked up by name through getValue.
    auto* drives = static_cast<UStringListValue*>(values.addStringListValue(this, 0, "drives"));
    drives->addString(kAllDrives);
    for (const platform::fs::Volume& v : platform::fs::listVolumes()) {
        if (v.kind == platform::fs::VolumeKind::Virtual || v.kind == platform::fs::VolumeKind::Network)
            continue;
        volumes.push_back(v.root);
        drives->addString(v.root.c_str());
    }
    values.addBoolValue(this, 1, "start");
    values.addBoolValue(this, -1, "cancel");
    values.addStringValue(this, 0, "titleString");
    values.addStringValue(this, 0, "folderInfo");
    values.addStringValue(this, 0, "fileInfo");
    values.addIntValue(0, 100, this, 0, "progress")->setEnabled(false);
    const char* stored = gDefaultPool ? gDefaultPool->getString("autobrowse", "pathString") : nullptr;
    // With nothing stored, or an empty text, the start folder is "All Drives", the very text that
    // collectFolders compares with.
    startFolder->getTextValue()->fromString(stored && stored[0] ? stored : kAllDrives);
}

void AutoBrowseController::storeStartFolder()
{
    FTypes::String text;
    getValue("pathString")->toString(text);
    if (gDefaultPool)
        gDefaultPool->setString("autobrowse", "pathString", text.text());
}

AutoBrowseController::~AutoBrowseController()
{
    storeStartFolder();
    // Messages still posted to this object must go before its members do, or a late "scanText"
    // would reach a destroyed controller.
    if (gMessenger)
        gMessenger->cancelPosted(this);
    // The list holds one reference for each path, whether cloned in addFolder or made in
    // collectFolders.
    for (FPath* p : scanList)
        p->decRef();
    startFolder->decRef();
}

// "pathString" belongs to the start folder's own controller, so it is answered before the search
// in values. The result can be null for an unknown name.
UValue* AutoBrowseController::getValue(const char* name)
{
    if (name && std::strcmp(name, "pathString") == 0)
        return startFolder->getTextValue();
    return cmCast<UValue>(values.findValue(name));
}

CmObject* AutoBrowseController::findValue(const char* name, int32_t)
{
    return getValue(name);
}

IController* AutoBrowseController::getController(const char* name)
{
    return name && std::strcmp(name, "startFolder") == 0 ? startFolder : nullptr;
}

int32_t AutoBrowseController::notify(FMessage* message)
{
    if (message == nullptr || !message->isName("MsgCloseRequest"))
        return 0;
    // The worker reports back to this dialog: it stays until the scan ends.
    if (scanning)
        return -1;
    closeRequested = true;
    return 1;
}

UView* AutoBrowseController::viewCreated(UView* view, FViewNode*)
{
    // Only bars bound to the "progress" value are kept; startScan switches these to the
    // indeterminate style.
    if (auto* bar = cmCast<UProgressBar>(view); bar && bar->getValue() == getValue("progress"))
        progressBars.push_back(bar);
    return view;
}

void AutoBrowseController::setScanControlsEnabled(bool on)
{
    for (const char* name : { "drives", "start" })
        getValue(name)->setEnabled(on);
    // The start folder's controller has values of its own, which must be locked along with the
    // drive list and the start button while the worker uses the list of folders.
    for (int32_t i = 0; i < startFolder->getCount(); ++i)
        if (auto* value = cmCast<UValue>(startFolder->getValueAt(i)))
            value->setEnabled(on);
}

// Stores a clone, so the caller keeps its own path and may pass one that lives on the stack.
void AutoBrowseController::addFolder(const FPath* path)
{
    if (path)
        scanList.push_back(static_cast<FPath*>(path->clone()));
}

// Shows the dialog and returns when it is done. Folders added beforehand start the scan through a
// posted message; otherwise the user starts it. The result is false only if a running scan was
// cancelled, so true does not prove that a scan took place: closing the dialog without starting
// one also gives true.
bool AutoBrowseController::runDialog()
{
    if (scanList.size() == 1 && !cmCast<FUrl>(scanList.front()))
        getValue("titleString")->fromString(("Scanning folder: " + autoBrowsePathText(scanList.front())).c_str());
    closeRequested = false;
    templateName = dialogTemplate();
    if (!scanList.empty() && gMessenger)
        gMessenger->post(this, new FMessage("scanFolder"), true);
    if (ModalLoop loop = gAutoBrowseModalLoop.load()) {
        loop(*this);
    } else {
        createDialog(8447, "Auto Browse");
        // The views gathered by viewCreated are dropped once createDialog returns, so a later scan
        // does not touch bars of this dialog.
        progressBars.clear();
        // No application ran the dialog: the main loop runs until the scan is done.
        if (!closeRequested)
            autoBrowseDefaultLoop(*this);
    }
    storeStartFolder();
    return !cancelRequested.load();
}

// Sets the flag for a loop that polls isCloseRequested and also closes a dialog that is open;
// either way of running the dialog ends.
void AutoBrowseController::requestClose()
{
    closeRequested = true;
    if (dialog)
        closeDialog(nullptr);
}

void AutoBrowseController::cancel()
{
    // During a scan the dialog stays open: the worker sees the flag, stops walking, and finishScan
    // does the closing.
    if (scanning)
        cancelRequested = true;
    else
        requestClose();
}

void AutoBrowseController::update(CmObject* sender, int32_t message)
{
    UValue* value = cmCast<UValue>(sender);
    if (value && value == getValue("drives")) {
        // A drive chosen from the list becomes the start folder.
        FTypes::String text;
        value->toString(text);
        startFolder->getTextValue()->fromString(text.text());
        return;
    }
    // A button counts as pressed only while its value is not 0. Setting it back to 0 below readies
    // it for the next press, and an update carrying that 0 ends here instead of acting twice.
    if (value == nullptr || value->getValue() == 0) {
        CmObject::update(sender, message);
        return;
    }
    if (value->getTag() == -1) {
        value->setValue(0);
        cancel();
    } else if (value->getTag() == 1) {
        value->setValue(0);
        if (!scanning)
            startScan();
    }
}

void AutoBrowseController::collectFolders()
{
    // Folders already listed win over the text field. This also lets the repeated scan in
    // finishScan work on the same list.
    if (!scanList.empty())
        return;
    FTypes::String text;
    getValue("pathString")->toString(text);
    std::string chosen = text.text();
    if (chosen == kAllDrives) {
        // Volumes that are no longer mounted as folders are left out, so the list can be shorter
        // than the drive menu.
        for (const std::string& v : volumes)
            if (autoBrowseIsFolder(v))
                scanList.push_back(new FNPath(v.c_str(), FPath::kFolder));
        return;
    }
    if (autoBrowseIsFolder(chosen)) {
        scanList.push_back(new FNPath(chosen.c_str(), FPath::kFolder));
        return;
    }
    FTypes::String message;
    message.printf("The folder %s\n does not exist.", chosen.c_str());
    UAlert::show(message.text());
}

// Prepares a scan and starts its worker. A second call during a scan does nothing. The folder
// list, the flags and the writer must be ready before the thread is made, as the worker reads them
// without a lock.
void AutoBrowseController::startScan()
{
    if (scanning)
        return;
    getValue("progress")->setEnabled(true);
    for (UView* bar : progressBars)
        static_cast<UProgressBar*>(bar)->addStyle(UProgressBar::kIndeterminate);
    collectFolders();
    cancelRequested = false;
    scanFailed = false;
    scanFoundDamage = false;
    setScanControlsEnabled(false);
    // From here until finishScan, close requests are refused and no second scan can start.
    scanning = true;
    // The database is opened (and settled) here, on this thread, and the
    // worker's writer made before the worker starts.
    if (AutoBrowseDB* db = AutoBrowseDB::instance())
        preparedWriter = db->newWriter();
    // The old entries leave the tree before the database changes under them; finishScan looks them
    // up again afterwards.
    if (tree) {
        for (FPath* p : scanList)
            if (GTreeEntry* entry = findOrCreateEntry(tree, p, false))
                tree->removeEntry(entry);
    }
    // The thread object reports back through receiveMessage: "threadEntry" runs the scan and
    // "threadFinished" ends it.
    new FNotifiyInThread(this, "AutoBrowse", 0);
}

int32_t AutoBrowseController::receiveMessage(FMessage* message)
{
    if (message == nullptr)
        return 0;
    if (message->isName("threadEntry")) {
        scan();
        return 1;
    }
    if (message->isName("threadFinished")) {
        finishScan();
        return 1;
    }
    if (message->isName("scanFolder") || message->isName("restore")) {
        startScan();
        return 1;
    }
    if (message->isName("scanText")) {
        std::vector<std::pair<std::string, std::string>> texts;
        {
            // The texts are swapped out under the lock and applied after it is released, so the
            // worker is not held up while the dialog's values change.
            std::lock_guard<std::mutex> guard(textLock);
            texts.swap(pendingTexts);
        }
        for (auto& t : texts)
            if (UValue* v = getValue(t.first.c_str()))
                v->fromString(t.second.c_str());
        return 1;
    }
    return CmObject::receiveMessage(message);
}

// Called by the worker to show a text. Only the newest text for each name is kept: 500 found files
// between two passes of the main loop leave one "fileInfo" entry, the last. If the name is already
// waiting, a message is on its way and no other is posted. Two names waiting together mean two
// messages; the first applies both texts and the second finds none.
void AutoBrowseController::setText(const char* name, const std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(textLock);
        for (auto& t : pendingTexts) {
            if (t.first == name) {
                t.second = text;
                return;
            }
        }
        pendingTexts.emplace_back(name, text);
    }
    if (gMessenger)
        gMessenger->post(this, new FMessage("scanText"), true);
}

// Tested between items, so a cancel or a failed write ends the walk at the next file or folder, on
// all levels of the recursion.
bool AutoBrowseController::walking(const ScanWriter& out) const
{
    return !cancelRequested && !out.writer.hasFailed();
}

// Runs on the worker. It takes over the prepared writer, removes the old entries of the listed
// folders, walks each one and closes the transaction. A cancel is not a failure: the walk stops
// early, but endTransaction is still called for what was found until then.
bool AutoBrowseController::scan()
{
    setText("folderInfo", "Updating Brisel database ...");
    std::unique_ptr<AutoBrowseDB::Writer> writer = std::move(preparedWriter);
    AutoBrowseDB* db = AutoBrowseDB::instance();
    if (db == nullptr) {
        scanFailed = true;
        return false;
    }
    if (!writer)
        writer = db->newWriter();
    ScanWriter scanWriter { *db, *writer };
    // Nothing is walked for a file that takes no writes (in use, damaged).
    if (writer->beginTransaction())
        for (FPath* entry : scanList)
            writer->removeEntry(entry);
    for (FPath* entry : scanList) {
        if (!walking(scanWriter))
            break;
        if (const FUrl* url = cmCast<FUrl>(entry)) {
            scanArchive(*url, scanWriter);
            continue;
        }
        std::string text = autoBrowsePathText(entry);
        if (!autoBrowseIsFolder(text))
            continue;
        FolderStack stack(entry);
        int32_t bits = 0;
        scanFolder(text, scanWriter, stack, bits, 1);
        // The ancestors hold what they held before and what was found now.
        if (bits != 0)
            for (int32_t i = stack.count() - 2; i >= 1; --i)
                writer->addFileTypes(stack.pathAt(i), bits);
    }
    // A write that failed takes the whole scan back.
    const bool recorded = writer->endTransaction() && !writer->hasFailed();
    scanFailed = !recorded;
    // Noted here for finishScan, which repeats the scan only if the database was damaged.
    scanFoundDamage = db->isDamaged();
    return recorded;
}

// Walks one folder and its subfolders. The caller passes bits as 0 and gets back the combined type
// codes of the files found at all levels below. The folder must be on top of the stack on entry,
// since files and types are recorded against it.
void AutoBrowseController::scanFolder(
    const std::string& folder, ScanWriter& out, FolderStack& stack, int32_t& bits, int32_t depth)
{
    if (autoBrowseSkipped(folder))
        return;
    std::string name = nameOfText(folder);
    // A hidden folder is passed over unless it is where the scan was asked to start.
    if (depth > 1 && !name.empty() && name[0] == '.')
        return;
    setText("folderInfo", "Current folder: " + folder);
    std::error_code ec;
    // The error code keeps an unreadable folder from throwing on the worker; such a folder is
    // passed over.
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec)
        return;
    for (const std::filesystem::directory_entry& item : it) {
        if (!walking(out))
            break;
        // This status does not follow links. Skipping links keeps the walk from running in circles
        // or recording one file under two paths.
        std::filesystem::file_status status = item.symlink_status(ec);
        if (ec || std::filesystem::is_symlink(status))
            continue;
        std::string child = item.path().string();
        if (std::filesystem::is_regular_file(status)) {
            std::string childName = item.path().filename().string();
            if (!childName.empty() && childName[0] == '.')
                continue;
            FNPath path(child.c_str(), FPath::kFile);
            if (!autoBrowseWanted(&path))
                continue;
            setText("fileInfo", "Found: " + childName);
            // -1 stands for no category. Otherwise both numbers share one value, the first in the
            // upper half: 3 and 5 give 3 * 65536 + 5 = 196613.
            int32_t categ = -1;
            if (path.getFileType().matches(BrowserFileTypes::program())) {
                int16_t pair[2] = { 0, 0 };
                if (VstSamplerPatch::accessProgramFileCategory(VstPath(child.c_str()), pair, false))
                    categ = int32_t(pair[0]) * 65536 + int32_t(pair[1]);
            }
            bits |= out.db.codeForFileType(path.getFileType());
            out.writer.addFile(&path, categ, stack);
        } else if (std::filesystem::is_directory(status) && depth <= kMaxDepth) {
            FNPath sub(child.c_str(), FPath::kFolder);
            // Each push needs its pop, or later files of this folder would be recorded under the
            // subfolder. The child gets bits of its own so that its record holds only its own
            // types, which are then merged into this folder's.
            stack.push(&sub);
            int32_t childBits = 0;
            scanFolder(child, out, stack, childBits, depth + 1);
            bits |= childBits;
            stack.pop();
        }
    }
    if (bits != 0)
        out.writer.setFileTypes(stack.last(), bits);
}

// The host part of the address is the token the archive is mounted under, and the file part is the
// folder to begin with; an empty one gives "/", the archive's root. As in scan, the types found
// are added to the ancestors.
void AutoBrowseController::scanArchive(const FUrl& url, ScanWriter& out)
{
    // An archive that is not mounted (any more) is passed over.
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    const std::string token = url.getHost().text();
    FFileArchive* archive = fileSystem && !token.empty() ? fileSystem->getMountedArchive(token.c_str()) : nullptr;
    if (archive == nullptr)
        return;
    setText("titleString", "Scanning new content file: " + token);
    FolderStack stack(&url);
    int32_t bits = 0;
    scanArchiveFolder(archive, token, "/" + std::string(url.getFile().text()), out, stack, bits, 1);
    if (bits != 0)
        for (int32_t i = stack.count() - 2; i >= 1; --i)
            out.writer.addFileTypes(stack.pathAt(i), bits);
}

// Does for an archive what scanFolder does for a disk, with the same rules for bits, stack and
// depth. Items come from the archive's iterator, and each gets an address built from the token and
// its inner path. There is no test for links or hidden names here.
void AutoBrowseController::scanArchiveFolder(FFileArchive* archive, const std::string& token, const std::string& folder,
    ScanWriter& out, FolderStack& stack, int32_t& bits, int32_t depth)
{
    setText("folderInfo", "Current folder: archive://" + token + folder);
    FPath where(folder.c_str(), FPath::kFolder);
    std::unique_ptr<FFileIterator> it(archive->newIterator(&where, false));
    if (!it)
        return;
    it->reset();
    for (FPath* item = it->next(); item; item = it->next()) {
        if (!walking(out))
            break;
        FTypes::String full;
        item->getFullPath(full);
        std::string inner = full.text();
        // Leading slashes are removed because the address takes the path without one: "/Kits/a"
        // becomes "Kits/a". An item with nothing left is the root itself, and entering it would
        // repeat the same folder.
        while (!inner.empty() && inner.front() == '/')
            inner.erase(0, 1);
        if (inner.empty())
            continue;
        if (item->isFile()) {
            FUrl url("archive", token.c_str(), inner.c_str());
            url.setKind(FPath::kFile);
            if (!autoBrowseWanted(&url))
                continue;
            setText("fileInfo", "Found: " + std::string(item->getName()));
            int32_t categ = -1;
            if (url.getFileType().matches(BrowserFileTypes::program())) {
                int16_t pair[2] = { 0, 0 };
                if (VstSamplerPatch::accessProgramFileCategory(VstPath(autoBrowsePathText(&url).c_str()), pair, false))
                    categ = int32_t(pair[0]) * 65536 + int32_t(pair[1]);
            }
            bits |= out.db.codeForFileType(url.getFileType());
            out.writer.addFile(&url, categ, stack);
        } else if (item->isFolder() && depth <= kMaxDepth) {
            FUrl sub("archive", token.c_str(), inner.c_str());
            sub.setKind(FPath::kFolder);
            stack.push(&sub);
            int32_t childBits = 0;
            scanArchiveFolder(archive, token, "/" + inner, out, stack, childBits, depth + 1);
            bits |= childBits;
            stack.pop();
        }
    }
    if (bits != 0)
        out.writer.setFileTypes(stack.last(), bits);
}

void AutoBrowseController::finishScan()
{
    // Normally empty by now, as scan moves the writer out; this drops one that was not used.
    preparedWriter.reset();
    // Only a failed scan looks at the database again, and existingInstance is asked since there
    // may be none.
    if (AutoBrowseDB* db = scanFailed ? AutoBrowseDB::existingInstance() : nullptr) {
        // Settling moves a damaged file aside and makes it anew; the user
        // hears of that, or of a file in use, once.
        const int32_t told = db->getTellCount();
        db->settle();
        const bool toldNow = db->getTellCount() != told;
        // After damage the list is scanned once more into the new file. The rescanned flag limits
        // this to one repeat, and scanning must be false first because startScan returns at once
        // while it is set. The return keeps the dialog open for the second run.
        if (scanFoundDamage && toldNow && db->isReady() && !rescanned && !cancelRequested) {
            rescanned = true;
            scanning = false;
            startScan();
            return;
        }
        // Shown only if settling told the user nothing, the file is not in use and the user did
        // not cancel, so one failure brings one message.
        if (!toldNow && !db->isInUse() && !cancelRequested)
            UAlert::show("The browser's database could not record the scan.");
    }
    rescanned = false;
    if (tree) {
        GTreeEntry* first = nullptr;
        // Entries removed in startScan are put back here, now that the database holds the new
        // content; the first is opened to show the result.
        for (FPath* p : scanList) {
            GTreeEntry* entry = findOrCreateEntry(tree, p, true);
            if (first == nullptr)
                first = entry;
        }
        if (first)
            tree->expandEntry(first, true);
    }
    setScanControlsEnabled(true);
    // Texts still on their way are dropped: the dialog closes.
    {
        std::lock_guard<std::mutex> guard(textLock);
        pendingTexts.clear();
    }
    getValue("fileInfo")->fromString("");
    getValue("folderInfo")->fromString("");
    // Must come before requestClose: while scanning is set, notify turns close requests away.
    scanning = false;
    getValue("progress")->setEnabled(false);
    requestClose();
}

// Brings the database in line with the known content archives: drops roots whose archive or file
// is gone, then scans archives not yet recorded. The dialog appears only if there is something
// new. The call returns when that dialog is done.
void scanNewContentArchives()
{
    AutoBrowseDB* db = AutoBrowseDB::instance();
    // The cache's reference goes back on every way out.
    const CmRef<ArchiveInfoCache> cache = CmRef<ArchiveInfoCache>::adopt(ArchiveInfoCache::get(false));
    if (db == nullptr || !cache)
        return;
    // Once per run: archives that are gone, or whose file is, leave the database.
    static bool gAutoBrowseArchivesChecked = false;
    if (!gAutoBrowseArchivesChecked) {
        gAutoBrowseArchivesChecked = true;
        for (const std::string& id : db->getArchiveRoots()) {
            if (id.empty())
                continue;
            ArchiveInfo* info = cache->findByToken(id.c_str());
            std::string file = info && info->getPath() ? autoBrowsePathText(info->getPath()) : std::string();
            std::error_code ec;
            // An archive without a description or path gives an empty text and counts as gone,
            // just like one whose file no longer exists.
            if (file.empty() || !std::filesystem::exists(file, ec)) {
                FPath* root = pathFromText(("archive://" + id).c_str(), true);
                db->removeEntry(root);
                root->decRef();
            }
        }
    }
    std::vector<std::string> unknown;
    std::unique_ptr<CmIterator> it(cache->getDescriptions().newIterator());
    while (CmObject* o = it->next()) {
        ArchiveInfo* info = cmCast<ArchiveInfo>(o);
        // Without a valid id there is no token to build the archive's address from.
        if (info == nullptr || !info->getGuid().isValid())
            continue;
        FTypes::String id;
        info->getGuidText(id, false);
        if (!id.isEmpty() && !db->isArchiveRoot(id.text()))
            unknown.push_back(id.text());
    }
    if (unknown.empty())
        return;
    auto* controller = new AutoBrowseController();
    for (const std::string& id : unknown) {
        FUrl url("archive", id.c_str(), "");
        url.setKind(FPath::kFolder);
        // The address is local to this loop; addFolder keeps a clone of it.
        controller->addFolder(&url);
    }
    controller->runDialog();
    controller->decRef();
}

// Start-up: the sample pool's database search goes through the browser.
// Termination: the file database is closed before the library goes.
namespace {

bool autoBrowseStart()
{
    MovedFileSearch::install();
    installVstProgramCategorySetter();
    return true;
}

bool autoBrowseStop()
{
    // The pool's search is unhooked before the database is destroyed, so the pool cannot start a
    // search through it afterwards.
    VstSamplesPool::setMovedSampleSearch(nullptr);
    AutoBrowseDB::destroyInstance();
    return true;
}

const FInitializer gAutoBrowseInitializer(&autoBrowseStart, "AutoBrowseController");
const FTerminator gAutoBrowseTerminator(&autoBrowseStop, "AutoBrowseDB");

} // namespace
