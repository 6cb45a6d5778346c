// Files into programs: the program menu's sample import, the list import
// with key mapping that the content browser shares, one file at a time.
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ushellhelpers.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/browserbase/vskeypitch.h"
#include "sampler/editor/controllers/vstimportdialogs.h"
#include "sampler/editor/controllers/vstprogressdialog.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Returns the text after the last dot, without the dot, or "" if there is none. The pointer leads
// into the path's own buffer, so it is valid only while that string lives unchanged.
const char* importExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/kits.old/snare" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return path.c_str() + dot + 1;
}

// Extensions are listed without the dot and compared without regard to case, so "LOOP.WAV" matches
// "wav".
bool importHasExtension(const std::string& path, std::initializer_list<const char*> extensions)
{
    const char* ext = importExtension(path);
    for (const char* e : extensions)
        if (strcasecmp(ext, e) == 0)
            return true;
    return false;
}

std::string importFileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool importPatchHolds(VstSamplerPatch* patch)
{
    return patch && (patch->getSampleCount() > 0 || patch->getChildCount() > 0);
}

// The host form is tried first, and the text is taken as a plain path only if that is refused.
void importToPath(const std::string& native, VstPath& path)
{
    if (!path.setFromHostFile(native.c_str()))
        path.setPath(native.c_str());
}

} // namespace

// The progress window of a long import: open only for more than one file;
// the editor's step hook sees every file first.
class BriselImportProgress
{
public:
    BriselImportProgress(BriselEditor& editor, bool wanted, const char* title, int32_t n)
        : editor(editor)
    {
        // Without a window the object still works: set() goes on calling the editor's step hook,
        // and status() and close() do nothing.
        if (!wanted)
            return;
        // The window receives the address of this object's flag, so the object must stay in place
        // while the window is open. That is why copying is deleted above.
        progress = editor.makeProgress(title, &cancel, 0, false);
        if (!progress)
            return;
        progress->setMin(0);
        // The values run from 0 to n - 1, the index of the file being worked on.
        progress->setMax(n - 1);
        progress->show();
    }
    ~BriselImportProgress() { close(); }
    BriselImportProgress(const BriselImportProgress&) = delete;
    BriselImportProgress& operator=(const BriselImportProgress&) = delete;

    bool cancelled() const { return cancel; }
    void set(int32_t value, const std::string& name)
    {
        editor.importProgressStep(value, name, cancel);
        if (progress) {
            progress->setValue(value);
            progress->setStatusText(name.c_str());
            // The dialog's Abort sets the flag during the value's event turn.
        }
    }
    void status(const char* text)
    {
        if (progress)
            progress->setStatusText(text);
    }
    // Can be called more than once. importFiles closes the window before it sends its notices, and
    // the destructor then finds a null pointer.
    void close()
    {
        delete progress;
        progress = nullptr;
    }

private:
    BriselEditor& editor;
    IProgressVST* progress = nullptr;
    bool cancel = false;
};

// These files bring whole programs or sets of zones, so importFiles gives each its own program or
// folder when there are several. "rex" and "rx2" are not among them and go through the normal
// mapping.
bool BriselEditor::isProgramLikeFile(const std::string& path)
{
    return importHasExtension(path, { "fxp", "txt", "zgr" });
}

// Imports one file and returns its zone, or null. In modes 5 and 6 without useRootKey the zone is
// widened to the requested range: for keys 36 to 60, a zone that starts at 36 ends at 60, while
// one that starts elsewhere keeps its end. The end is capped at 127.
VstSample* BriselEditor::importFile(VstSamplerPatch* patch, const std::string& path, int32_t mode,
                                    const VstZoneRanges* range, bool useRootKey, bool merge, bool select)
{
    if (!patch || path.empty())
        return nullptr;
    VstZoneRanges ranges;
    ranges.keyLow = -1;
    ranges.keyHigh = -1;
    if (range)
        ranges = *range;
    VstPath file;
    importToPath(path, file);
    int32_t count = 0;
    VstSample* zone = patch->importFile(file, ranges, useRootKey, count, merge);
    // The count, not the zone, tells whether the import worked. The code after this still tests
    // the zone for null before each use.
    if (count < 1) {
        if (!silentImport) {
            char message[VstPath::kMaxText + 128];
            std::snprintf(message, sizeof message, text("Cannot import this sample (or program):\n%s"),
                          path.c_str());
            UAlert::show(message, text("OK"));
        }
        return nullptr;
    }
    // A stacked or velocity-split zone spans the whole key range asked for;
    // the file's own range wins when it is applied.
    if (zone && (mode == 5 || mode == 6) && !useRootKey && range && range->keyHigh > zone->keyLow
        && zone->keyLow == range->keyLow)
        zone->keyHigh = std::min(range->keyHigh, 127);
    if (select && zone) {
        zone->setSelected(true);
        if (VstSampler* sampler = getSampler()) {
            sampler->changeCurrentSample(zone);
            sampler->patchChanged(patch, false);
        }
    }
    return zone;
}

// The list import. A work range moves on after each file as the mode demands, and each file lands
// in the target, in a new folder, or, for program files, in the next program. False means no
// sampler or an empty list; a cancelled run, or one where files failed, still returns true.
bool BriselEditor::importFiles(VstSamplerPatch* target, const std::vector<std::string>& paths, int32_t mode,
                               const VstZoneRanges* range, bool useRootKey, bool merge, bool folderPerFile)
{
    VstSampler* sampler = getSampler();
    if (!sampler || paths.empty())
        return false;
    VsEditorUpdateLock lock(this);
    UWaitCursorScope wait(true);
    const bool oldAsk = askMissingSamples;
    askMissingSamples = false;
    const int32_t n = int32_t(paths.size());
    BriselImportProgress progress(*this, n > 1, text("Load Program(s)..."), n);

    VstZoneRanges work;
    work.keyLow = -1;
    work.keyHigh = -1;
    if (range)
        work = *range;
    // Width of one velocity layer. Edges are rounded from the multiple of this width and not added
    // up, so rounding errors do not grow. Three files give 0 to 42, 43 to 84 and 85 to 127.
    const float step = 128.0f / float(n);
    if (mode == 6) {
        work.velocityLow = 0;
        work.velocityHigh = int32_t(128.0f / float(n) + 0.5f) - 1;
    }
    // Outside modes 5 and 6 each file starts out on a single key, so the upper end of the
    // requested range is not used.
    if (mode != 5 && mode != 6)
        work.keyHigh = work.keyLow;

    VstSamplerPatch* current = target;
    VstSample* first = nullptr;
    for (int32_t i = 0; i < n && !progress.cancelled(); ++i) {
        const std::string& p = paths[size_t(i)];
        progress.set(i, importFileName(p));
        // A single program file does not come here: it takes the normal way below, into the target
        // itself.
        if (n > 1 && isProgramLikeFile(p)) {
            if (folderPerFile && target)
                current = target->newFolder();
            if (!current)
                break;
            // The caller's range is passed here and not the work range. The continue below also
            // skips the range step, so a program file uses up no key of the mapping.
            importFile(current, p, -1, range, false, merge, true);
            busyTick();
            sampler->patchChanged(current, false);
            if (!folderPerFile)
                current = nextImportProgram(current, merge);
            if (current)
                current->loadSamples(true, false);
            continue;
        }
        if (folderPerFile && target)
            current = target->newFolder();
        if (mode == 1 || mode == 2) {
            // The key comes from the file's name, without its folder, so a note name in a folder
            // cannot be mistaken for the file's.
            const int32_t key = parseNoteName(importFileName(p).c_str(), mode == 2);
            work.keyLow = key;
            work.keyHigh = key;
        }
        VstSample* zone = importFile(current, p, mode, &work, useRootKey, merge, false);
        if (zone && !first)
            first = zone;
        if (i == n - 1) {
            // The last file's samples load as the earlier ones' did: a zone
            // left unloaded has no length and no audio until it is loaded.
            if (current)
                current->loadSamples(true, false);
            break;
        }
        busyTick();
        // Modes 0, 3 and 4 move on by one key, white key or black key. Mode 5 has no step, so its
        // files share one range. Modes 1 and 2 take a new key from each name and need no step
        // either.
        switch (mode) {
        case 0:
            VsMappingKeyRange::advance(work, 1, VsMappingKeyRange::kChromatic);
            break;
        case 3:
            VsMappingKeyRange::advance(work, 1, VsMappingKeyRange::kWhiteKeys);
            break;
        case 4:
            VsMappingKeyRange::advance(work, 1, VsMappingKeyRange::kBlackKeys);
            break;
        case 6:
            work.velocityLow = work.velocityHigh + 1;
            work.velocityHigh = i == n - 2 ? 127 : int32_t(float(i + 2) * step + 0.5f) - 1;
            break;
        default:
            break;
        }
        // The caller's choice applies to the first file only. Without this the second file would
        // replace what the first one brought.
        merge = true;
        if (current)
            current->loadSamples(true, false);
    }
    // The first zone that was imported becomes the selected and current one, after the others in
    // its patch are deselected. Program files do not set it: they select their zone in importFile.
    if (first) {
        progress.status(text("Update program and load samples..."));
        if (VstSamplerPatch* owner = first->getPatch())
            owner->deselectAll();
        first->setSelected(true);
        sampler->changeCurrentSample(first);
    }
    if (target)
        sampler->patchChanged(target, false);
    progress.close();
    changeCode(IVsEditor::kNotifyProgramChanged);
    changeCode(IVsEditor::kNotifySampleChanged);
    changeCode(IVsEditor::kNotifyFocusChanged);
    askMissingSamples = oldAsk;
    return true;
}

// Returns the next program after the current one that can take a file, or null at the last slot;
// the search does not start over at slot 0. With slot 4 filled and 5 free, a call from slot 3
// gives 5, or 4 when merge is set.
VstSamplerPatch* BriselEditor::nextImportProgram(VstSamplerPatch* current, bool merge)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !current)
        return nullptr;
    VstSamplerPatch* program = current->getProgramPatch();
    int32_t slot = -1;
    for (int32_t s = 0; s < VstSampler::kProgramSlots; ++s)
        if (sampler->getProgramSlot(s) == program)
            slot = s;
    if (slot < 0)
        return nullptr;
    // A slot without a program gets a new one, so the search changes the sampler even though it
    // only looks for a place.
    for (int32_t s = slot + 1; s < VstSampler::kProgramSlots; ++s) {
        VstSamplerPatch* next = sampler->getProgramSlot(s);
        if (!next)
            next = sampler->insertProgramSlot(s);
        if (next && (merge || !importPatchHolds(next)))
            return next;
    }
    return nullptr;
}

// The arguments are the proposal and, after OK, the answer. On cancel they stay unchanged. The
// plain question shown without the template changes none of them, so the last used mode applies.
bool BriselEditor::askMapping(VstZoneRanges& range, int32_t& mode, bool& useRootKey, int32_t files)
{
    if (vstHasDialogTemplate("mappingDialog")) {
        auto* dialog = new VstMappingDialog(range, mode, useRootKey);
        const bool ok = dialog->run(text("Mapping"));
        if (ok) {
            mode = dialog->getMappingMode();
            useRootKey = dialog->getUseRootKey();
            range = dialog->getKeyRange();
        }
        dialog->release();
        return ok;
    }
    // Without the skin's dialog: the last mapping from the chosen key.
    char message[256];
    char key[16] = {};
    getNoteName(range.keyLow, key, sizeof key);
    std::snprintf(message, sizeof message, text("Map %d file(s) from %s?"), files, key);
    return UAlert::ask(message, text("OK"), text("Cancel")) == 1;
}

// True means the user confirmed, and then merge is set. The slot can change only through the
// dialog; the plain question leaves it as given, so the caller keeps its own target.
bool BriselEditor::askImportTarget(bool& merge, int32_t& slot)
{
    if (vstHasDialogTemplate("simpleImportDialog")) {
        auto* dialog = new VstImportDialog(getSampler(), "simpleImportDialog");
        if (getSampler() && slot >= 0)
            dialog->selectTarget(getSampler()->getProgramSlot(slot));
        const bool ok = dialog->run(text("Import"));
        if (ok) {
            merge = dialog->isOn(VstImportDialog::kMerge);
            slot = dialog->getTargetSlot();
        }
        dialog->release();
        return ok;
    }
    const int32_t answer = UAlert::ask(text("Import"), text("Merge"), text("Replace"), text("Cancel"));
    // Answers are counted from 1 in button order: 1 is Merge, 2 Replace, 3 Cancel. Anything below
    // 1 also counts as cancelled.
    if (answer < 1 || answer == 3)
        return false;
    merge = answer == 1;
    return true;
}

// The caller owns the window and deletes it. The flag must outlive it, which is why the callers
// keep the flag beside the pointer or in the same object.
IProgressVST* BriselEditor::makeProgress(const char* title, bool* cancelFlag, int32_t style, bool multiStep)
{
    return new VstProgressDialog(title, cancelFlag, style, multiStep);
}

std::vector<std::string> BriselEditor::askImportFiles(VstSamplerPatch* target)
{
    char name[256] = {};
    if (target)
        target->getName(name);
    char title[400];
    std::snprintf(title, sizeof title, text("Import Sample(s) into %s"), name);
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFiles;
    request.title = title;
    request.filters = { { "Wave File", "wav", 0 },           { "AIFC File", "aifc", 0 },
                        { "AIFF File", "aif", 0 },           { "SoundDesigner II File", "sd2", 0 },
                        { "Kadri/Pelto File", "txt", 0 },    { "REX File", "rex", 0 },
                        { "REX2 File", "rx2", 0 },           { "Zero-X Groove File", "zgr", 0 },
                        { "Brisel Effect Program", "fxp", 0 }, { "Brisel Effect Bank", "fxb", 0 } };
    return platform::dialogs::runFileDialog(request);
}

// Asks for files and imports them, with questions that depend on the first file. False comes back
// only when the target or mapping question is cancelled; a closed file dialog returns true. The
// range is the proposal for the mapping and holds the chosen one afterwards.
bool BriselEditor::importSamples(VstSamplerPatch* target, VstZoneRanges& range, bool clear)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !target)
        return true;
    const std::vector<std::string> files = askImportFiles(target);
    if (files.empty())
        return true;
    // The copy is taken before the program is changed, so it holds the state from before the
    // import. It covers the whole program even if the target is a folder in it.
    if (VstSamplerClipboard* clipboard = getClipboard())
        clipboard->copyProgram(target->getProgramPatch() ? target->getProgramPatch() : target);
    // The first file decides the way for the whole list: if it is an "fxp", the others are not
    // asked about separately and get no mapping dialog.
    const std::string& head = files.front();
    if (importHasExtension(head, { "txt", "rex", "rx2", "zgr", "fxp" })) {
        const bool program = importHasExtension(head, { "fxp" });
        bool merge = program ? false : !clear;
        VstSamplerPatch* into = target;
        // An empty target needs no question. Then an "fxp" file replaces and the other types merge
        // unless clear is set.
        if (importPatchHolds(target)) {
            int32_t slot = briselProgramSlotOf(sampler, target);
            if (!askImportTarget(merge, slot))
                return false;
            if (slot >= 0 && slot < VstSampler::kProgramSlots) {
                into = sampler->getProgramSlot(slot);
                if (!into)
                    into = sampler->insertProgramSlot(slot);
            }
        }
        importFiles(into, files, 0, &range, true, merge, false);
        return true;
    }
    if (importHasExtension(head, { "fxb" })) {
        importFiles(target, files, 0, &range, true, !clear, false);
        return true;
    }
    VstSettingsGroup settings("import");
    int32_t mode = 0;
    // Nothing stored means mode 0, the chromatic one.
    if (!settings.getInt("LastMappingMode", mode))
        mode = 0;
    int32_t rootSetting = 1;
    // The root key is used when nothing is stored or the value is above 0; a stored 0 switches it
    // off.
    bool useRootKey = !settings.getInt("LastUseKeyRoot", rootSetting) || rootSetting > 0;
    if (!askMapping(range, mode, useRootKey, int32_t(files.size())))
        return false;
    settings.setInt("LastMappingMode", mode);
    settings.setInt("LastUseKeyRoot", useRootKey ? 1 : 0);
    // Clearing waits until the mapping is confirmed, so a cancelled dialog leaves the program and
    // the stored settings as they were.
    if (clear) {
        VstSamplerPatch* program = target->getProgramPatch() ? target->getProgramPatch() : target;
        program->removeAll(true);
    }
    importFiles(target, files, mode, &range, useRootKey, !clear, false);
    return true;
}
