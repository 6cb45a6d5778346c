// Program and bank files from the editor: load, save, export and repair.
// Every write goes to a temporary file beside the target, renamed into
// place only when complete, so a failed save never leaves half a file.
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ushellhelpers.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vstprogressdialog.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const platform::dialogs::FileFilter kProgramFilter { "Brisel Effect Program", "fxp", 0x41467850 };
const platform::dialogs::FileFilter kBankFilter { "Brisel Effect Bank", "fxb", 0x41467842 };

// The format is a translation key and its result is not passed to printf: the first "%s" is
// replaced as plain text. A percent sign in the path is therefore harmless, and a translation
// without "%s" is shown without the path.
void filesAlert(const char* format, const std::string& path)
{
    // Built whole: a long path is shown as it is.
    std::string message = BriselEditor::text(format);
    // Only one placeholder is filled, so a "%s" inside the path itself stays as it is.
    if (const size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, path);
    UAlert::show(message.c_str(), BriselEditor::text("OK"));
}

// A saved file is written as NAME.part first (inside a content file, as it
// is): the instrument names it whole by a sample path's text, or not at all.
// Empty when the path fits, else why not.
std::string filesPathFault(const std::string& path)
{
    // The suffix counts 5 characters for a native path and 0 for an archive URL, because
    // writeFileSafely gives a URL to the writer unchanged. A change of the suffix there has to be
    // made here and in filesWrite too.
    const size_t tail = path.find("://") == std::string::npos ? std::strlen(".part") : 0;
    if (VstPath::fits(path.size() + tail))
        return {};
    // The limit told to the user leaves out the closing zero and the suffix: kMaxText - 6
    // characters for a native path, kMaxText - 1 for an archive URL.
    return "the path is too long: it has " + std::to_string(path.size()) + " characters, a file saved here at most "
        + std::to_string(size_t(VstPath::kMaxText) - 1 - tail);
}

// The reason before the path: an alert shows the start of a long text.
void filesPathAlert(const std::string& path, const std::string& fault)
{
    filesAlert("Cannot save the Brisel Preset File: %s", fault + "\n" + path);
}

// The tail includes its dot and case is ignored, so "Lead.FXP" ends with ".fxp". A text shorter
// than the tail returns false before the pointer arithmetic, which would otherwise start ahead of
// the text.
bool filesEndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// Gives the last path component without its last extension: "/x/Kit.v2.fxp" becomes "Kit.v2". A
// path that ends with a slash gives an empty stem, for which exportBank has its own fallback name.
std::string filesStem(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place starts a hidden file's name and is no extension, so ".kit" keeps its
    // whole name.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// A native path or, inside a content file, an archive URL.
class FilesPath
{
public:
    // Both path members are always built, and the one that does not apply gets a null text. The
    // test for "://" is the same one that writeFileSafely and filesPathFault use, so they agree on
    // what counts as an archive URL.
    explicit FilesPath(const std::string& text)
        : isUrl(text.find("://") != std::string::npos)
        , plain(isUrl ? nullptr : text.c_str())
        , url(isUrl ? text.c_str() : nullptr)
    {
    }
    // The reference points into this object. A call such as createFolder(FilesPath(x).get()) works
    // because the temporary lives until the end of the full expression; do not keep the reference
    // beyond that.
    const VstPath& get() const { return isUrl ? static_cast<const VstPath&>(url) : plain; }

private:
    // This must stay declared before the two paths: members are initialised in declaration order,
    // and both initialisers read it.
    bool isUrl;
    VstPath plain;
    VstUrl url;
};

// The engine remembers the file it wrote last as its current file: that is
// the final name, not the temporary one.
bool filesWrite(VstSampler* sampler, const std::string& path, const std::function<bool(const VstPath&)>& write)
{
    // The writer sees the ".part" name, so after a native save the engine may hold that name as
    // its current file, though the rename has already removed it. The path is put right only if it
    // is exactly this temporary name; any other current file is left alone.
    const bool ok = BriselEditor::writeFileSafely(path, write);
    if (ok && sampler && path.find("://") == std::string::npos
        && sampler->getCurrentFilePath() == VstPath((path + ".part").c_str()))
        sampler->setCurrentFilePath(VstPath(path.c_str()).getCString());
    return ok;
}

// Only spaces and tabs at both ends go, those inside stay: " Kick 1 " becomes "Kick 1". Null,
// empty and all-blank texts give an empty string.
std::string filesTrimmed(const char* text)
{
    std::string out = text ? text : "";
    const size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

// Names and sample files of a program from an older file lose the blanks
// around them.
void filesTrimNames(VstSamplerPatch* patch)
{
    // The setter is called only for a name that really changes, and the sample paths below follow
    // the same rule, so entries without outer blanks are not touched.
    const std::string name = filesTrimmed(patch->name());
    if (name != patch->name())
        patch->setName(name.c_str());
    // Folders nest, so the same trimming runs down through all children before this level's own
    // samples are handled.
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        filesTrimNames(patch->getChild(i));
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        const VstPath* file = zone ? zone->getSamplePath() : nullptr;
        if (!file || !file->getCString())
            continue;
        const std::string text = filesTrimmed(file->getCString());
        // Zones without a sample path or without text in it were skipped above. Here the whole
        // path text is compared, so blanks next to a slash in the middle of the path are kept.
        if (text != file->getCString()) {
            VstPath trimmed;
            trimmed.setRaw(text.c_str());
            zone->setSamplePath(&trimmed);
        }
    }
}

} // namespace

// A folder inside a program resolves to the slot of the program that holds it. The result is -1
// for a null sampler or patch and for a program that sits in no slot, so callers test for slot >=
// 0 before they use it as an index.
int32_t briselProgramSlotOf(VstSampler* sampler, VstSamplerPatch* patch)
{
    VstSamplerPatch* program = patch ? patch->getProgramPatch() : nullptr;
    for (int32_t s = 0; sampler && program && s < VstSampler::kProgramSlots; ++s)
        if (sampler->getProgramSlot(s) == program)
            return s;
    return -1;
}

// Makes one path component from any program name. The name is first cut to the buffer, then
// cleaned by makeValidFileName, then by the steps below; the result is never empty. Names can
// still collide after this, since different inputs may map to the same text.
std::string BriselEditor::programFileName(const char* name)
{
    char text[VstPath::kMaxText] = {};
    std::snprintf(text, sizeof text, "%s", name ? name : "");
    // This runs before the dot handling, so the two loops below judge the text that will really be
    // used.
    VstPath::makeValidFileName(text);
    // No way out of the folder and no hidden files from a foreign name:
    // each ".." becomes "_".
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (c[0] == '.' && c[1] == '.') {
            out += '_';
            ++c;
        } else {
            out += *c;
        }
    }
    // Leading dots and blanks are dropped together in any mix: " .Pad" becomes "Pad". The dots
    // left over from the pair replacement stay if a "_" precedes them: "...Pad" is "_.Pad" after
    // the first loop and is kept so.
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    if (out.empty())
        out = "Program";
    return out;
}

// The callback must write the whole file to the path it is given and return false on failure. It
// may not assume that this is the final name. False comes back for a path that is too long, a
// failed write or a failed rename, and no alert is shown here: that is left to the caller.
bool BriselEditor::writeFileSafely(const std::string& path, const std::function<bool(const VstPath&)>& write)
{
    if (!filesPathFault(path).empty())
        return false;
    // Inside a content file being built: the whole file goes if the export fails.
    if (path.find("://") != std::string::npos)
        return write(VstUrl(path.c_str()));
    // The temporary name differs only at its end, so both files lie in the same folder. That keeps
    // the rename within one folder, where it replaces an existing target in one step.
    const std::string temp = path + ".part";
    VstPath tempPath(temp.c_str());
    // On failure the partial temporary file is removed and an existing target has not been touched
    // yet.
    if (!write(tempPath)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Returns a folder that exists at this moment, or an empty string when the key is null, nothing is
// stored or the folder is gone. The dialogs use the result as their start folder.
std::string BriselEditor::rememberedFolder(const char* key)
{
    VstSettingsGroup paths("Default Paths");
    const char* stored = key ? paths.getString(key) : nullptr;
    if (!stored || !*stored)
        return {};
    std::string folder = stored;
    struct stat info {};
    // The stored text may name a file, as askSaveFile stores one for "Save Program Path". Then its
    // folder is taken: "/x/Lead.fxp" gives "/x".
    if (::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    // The second stat checks the folder that came out of the step above. A stored path that no
    // longer exists fails both calls and gives an empty string.
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return folder;
}

// Archive URLs are not stored, because rememberedFolder checks its value with stat, which knows
// native paths only.
void BriselEditor::rememberFolder(const char* key, const std::string& path)
{
    if (key && !path.empty() && path.find("://") == std::string::npos)
        VstSettingsGroup("Default Paths").setString(key, path.c_str());
}

namespace {

std::string filesFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// Returns the complete path with its extension, or an empty string when the dialog was cancelled
// or the path is too long. In the second case the user has already been told, so callers just
// stop.
std::string BriselEditor::askSaveFile(const char* title, const platform::dialogs::FileFilter& filter,
                                      const char* proposed, const char* folderKey)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::SaveFile;
    request.title = title;
    request.filters = { filter };
    request.startFolder = rememberedFolder(folderKey);
    request.proposedName = proposed ? proposed : "";
    const std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return {};
    std::string path = chosen.front();
    // The extension is added only if it is missing in either case: "Lead" becomes "Lead.fxp" and
    // "Lead.FXP" stays. saveProgram relies on this when it cuts four characters off the end.
    if (!filesEndsWith(path, ("." + filter.extension).c_str()))
        path += "." + filter.extension;
    // Checked after the extension is added, since that counts towards the length, and before the
    // folder is remembered, so a refused path leaves the setting as it was.
    if (const std::string fault = filesPathFault(path); !fault.empty()) {
        filesPathAlert(path, fault);
        return {};
    }
    // "Save Program Path" keeps the file itself, the others its folder.
    rememberFolder(folderKey,
                   folderKey && std::strcmp(folderKey, "Save Program Path") == 0 ? path : filesFolderOf(path));
    return path;
}

// The user may name a folder that does not exist yet, so it is created here. The result of mkdir
// is not looked at, because it also fails for a folder that is already there.
std::string BriselEditor::askFolder(const char* title, const char* folderKey)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::ChooseOrCreateFolder;
    request.title = title;
    request.startFolder = rememberedFolder(folderKey);
    const std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return {};
    ::mkdir(chosen.front().c_str(), 0755);
    rememberFolder(folderKey, chosen.front());
    return chosen.front();
}

// Saves a program or one of its folders. Without archive the patch itself is written; with it a
// clone is written, and withSamples also collects the samples into a folder named after the file.
// withSamples has no effect unless archive is set. False means cancelled or failed.
bool BriselEditor::saveProgram(VstSamplerPatch* patch, bool archive, bool withSamples)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !patch)
        return false;
    // A patch directly below the root is a program, anything deeper a folder. This choice affects
    // only the wording of the dialog title.
    const bool isProgram = patch->getParent() == sampler->getRootPatch();
    char name[VstSamplerPatch::kNameSize] = {};
    patch->getName(name);
    const char* format = archive && withSamples
        ? (isProgram ? "Save program \"%s\" with samples" : "Save folder \"%s\" with samples")
        : archive && !isProgram ? "Save folder \"%s\" without sample"
                                : (isProgram ? "Save program \"%s\"" : "Save Folder \"%s\"");
    char title[VstSamplerPatch::kNameSize + 128];
    std::snprintf(title, sizeof title, text(format), name);
    const std::string path = askSaveFile(title, kProgramFilter, (programFileName(name) + ".fxp").c_str(), "Save Program Path");
    if (path.empty())
        return false;
    VstSamplerPatch* toSave = patch;
    VstSamplerPatch* copy = nullptr;
    if (archive) {
        // collectSamples is called on the clone, so the patch in use is not the one it works on.
        // The clone gets the same parent as the original, and this method has to release it on
        // every way out after this point.
        copy = patch->clone();
        copy->setParent(patch->getParent());
        toSave = copy;
        if (withSamples) {
            // The four characters are ".fxp", which askSaveFile guarantees: "/x/Lead.fxp" puts its
            // samples in "/x/Lead".
            const std::string folderPath = path.substr(0, path.size() - 4);
            ::mkdir(folderPath.c_str(), 0755);
            VstPathMap map;
            bool cancel = false;
            IProgressVST* progress = makeProgress(title, &cancel, 1, true);
            if (progress)
                progress->show();
            VstProgressCopyHook hook(progress);
            // When collecting returns false the original patch is saved in place of the clone. The
            // clone is still released below, since that depends on copy and not on toSave.
            if (!copy->collectSamples(VstPath(folderPath.c_str()), map, progress ? &hook : nullptr))
                toSave = patch;
            delete progress;
        }
    }
    const bool ok = filesWrite(sampler, path, [&](const VstPath& p) { return sampler->saveProgramFile(p, toSave); });
    if (copy)
        copy->release();
    if (!ok)
        filesAlert("Cannot save the Brisel Preset File:\n%s", path);
    return ok;
}

// Writes a bank and, with asProgramFiles, one program file per exported slot beside it. With
// target the destination is given and no dialog opens, and samples go under "Samples". All
// programs are cloned into a table first, then the bank is written from that table in one go. The
// result is true only if the bank was written.
bool BriselEditor::exportBank(bool loadedOnly, bool withSamples, bool asProgramFiles, const std::string* target,
                              const std::function<void(const std::string&, VstSamplerPatch*)>& filler)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return false;
    const char* title = target ? (loadedOnly ? "Save Brisel Content File (only 16 CH Programs)..."
                                             : "Save Brisel Content File...")
        : loadedOnly ? (withSamples ? "Save 16 CH Programs with Samples..." : "Save 16 CH Programs without Sample...")
        : withSamples    ? "Save All Programs with Samples..."
        : asProgramFiles ? "Save All Programs without Sample..."
                         : "Save Bank...";
    std::string destination;
    if (target)
        destination = *target;
    else if (asProgramFiles)
        destination = askFolder(text(title), "exportBank");
    else
        destination = askSaveFile(text(title), kBankFilter, "Bank.fxb", "exportBank");
    if (destination.empty())
        return false;
    // Finds the highest slot whose program has samples or folders. With content in slots 0 and 4,
    // last is 4 and the loops below visit slots 0 to 4, empty programs between them included.
    int32_t last = -1;
    for (int32_t s = 0; s < VstSampler::kProgramSlots; ++s)
        if (VstSamplerPatch* program = sampler->getProgramSlot(s))
            if (program->getSampleCount() > 0 || program->getChildCount() > 0)
                last = s;
    // With no content anywhere the first two slots are still visited, so a bank of empty programs
    // can be saved.
    if (last < 0)
        last = 1;
    const std::string stem = filesStem(destination);
    // The bank in a folder is named after the folder: "/x/Live" gives "/x/Live/Live.fxb". A
    // destination ending with a slash has no stem and gives "all.fxb".
    const std::string folderBank
        = destination + "/" + (stem.empty() ? std::string("all") : programFileName(stem.c_str())) + ".fxb";
    if (asProgramFiles) {
        // Every file of the folder fits, or none is written.
        std::string longest = folderBank;
        for (int32_t s = 0; s <= last; ++s) {
            VstSamplerPatch* program = sampler->getProgramSlot(s);
            if (!program || (loadedOnly && !program->isAudioLoaded()))
                continue;
            char name[VstSamplerPatch::kNameSize] = {};
            program->getName(name);
            const std::string file = destination + "/" + programFileName(name) + ".fxp";
            if (file.size() > longest.size())
                longest = file;
        }
        // Checking the longest name is enough: the files share the destination, so the same suffix
        // length applies to all of them. This loop must skip the same slots and build the same
        // names as the export loop below, or the check no longer covers what is written.
        if (const std::string fault = filesPathFault(longest); !fault.empty()) {
            filesPathAlert(longest, fault);
            return false;
        }
    }
    UWaitCursorScope wait(true);
    bool cancel = false;
    IProgressVST* progress = makeProgress(text(title), &cancel, 1, true);
    VstProgressCopyHook hook(progress);
    VstPathMap map;
    // One entry for each slot, null where a slot is empty or skipped, so a program keeps its slot
    // number in the bank. The table holds the clones until the end of the method, where all are
    // released.
    std::vector<VstSamplerPatch*> table(VstSampler::kProgramSlots, nullptr);
    bool archived = false;
    bool cancelled = false;
    if (progress) {
        progress->setStepMin(0);
        progress->setStepMax(last);
        progress->show();
    }
    const std::string samplesRoot = target ? destination + "/Samples" : destination;
    auto makeFolder = [](const std::string& folderPath) {
        vstFileSystem()->createFolder(FilesPath(folderPath + "/").get());
    };
    if (withSamples && target)
        makeFolder(samplesRoot);
    for (int32_t s = 0; s <= last && !cancelled; ++s) {
        VstSamplerPatch* program = sampler->getProgramSlot(s);
        if (!program)
            continue;
        // This has to match the filter in the length check above.
        if (loadedOnly && !program->isAudioLoaded())
            continue;
        if (progress) {
            char step[VstSamplerPatch::kNameSize + 32];
            char programName[VstSamplerPatch::kNameSize] = {};
            program->getName(programName);
            std::snprintf(step, sizeof step, "%d. %s", int(s + 1), programName);
            progress->setStep(s);
            progress->setStepText(step);
            if (progress->isCancelled()) {
                cancelled = true;
                break;
            }
        }
        VstSamplerPatch* copy = program->clone();
        copy->setParent(program->getParent());
        // Entered in the table before anything can fail, so the continue and cancel paths below
        // need no release of their own.
        table[size_t(s)] = copy;
        char name[VstSamplerPatch::kNameSize] = {};
        program->getName(name);
        const std::string fileName = programFileName(name);
        if (withSamples) {
            const std::string folderPath = samplesRoot + "/" + fileName;
            makeFolder(folderPath);
            if (!copy->collectSamples(FilesPath(folderPath).get(), map, progress ? &hook : nullptr)) {
                // Cancelled while copying: what was written so far stays.
                cancelled = progress && progress->isCancelled();
                continue;
            }
        }
        if (asProgramFiles) {
            const std::string file = destination + "/" + fileName + ".fxp";
            // The filler gets the clone before it is saved, so whatever it changes there ends up
            // in the program file, and also in the bank, which is written from the same clone.
            if (filler)
                filler(file, copy);
            if (!filesWrite(sampler, file, [&](const VstPath& p) { return sampler->saveProgramFile(p, copy); }))
                filesAlert("Cannot save the Brisel Preset File:\n%s", file);
        }
        archived = true;
    }
    bool written = false;
    if (!cancelled) {
        // At least one program got through its collecting and file steps. A program file that
        // failed to save has raised its alert but still counts here, so the bank is attempted all
        // the same.
        if (archived) {
            if (progress) {
                progress->setValue(0);
                progress->setStep(0);
                progress->setStepText("");
                progress->setStatusText(text("Exporting bank... please wait"));
            }
            const std::string bank = asProgramFiles ? folderBank : destination;
            written = filesWrite(sampler, bank, [&](const VstPath& p) { return sampler->saveBankFile(p, table.data()); });
            if (!written)
                filesAlert("Cannot save the Brisel Preset File:\n%s", bank);
        } else {
            UAlert::show(text("Nothing to archive."), text("OK"));
        }
    }
    delete progress;
    // The clones must live until saveBankFile has read the table, so they are released only here,
    // after a cancelled export as well.
    for (VstSamplerPatch* copy : table)
        if (copy)
            copy->release();
    return archived && written;
}

// Loads files one after another and returns how many succeeded. For folders without merge each
// file gets a new folder in the target; for programs the first goes into the target and the others
// into following slots. A failed file is reported and the loop goes on with the next.
int32_t BriselEditor::loadProgramFiles(VstSamplerPatch* target, const std::vector<std::string>& files, bool asFolders,
                                       bool merge)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !target || files.empty())
        return 0;
    UWaitCursorScope wait(true);
    // The question about missing samples is switched off during the run, so that it does not stop
    // at each file. The old value is put back after the loop, which is left by break and not by
    // return for that reason.
    const bool oldAsk = askMissingSamples;
    askMissingSamples = false;
    int32_t loaded = 0;
    bool cancel = false;
    IProgressVST* progress = makeProgress(text(asFolders ? "Load Folder(s)..." : "Load Program(s)..."), &cancel, 0,
                                          false);
    if (progress) {
        progress->setMin(0);
        progress->setMax(int32_t(files.size()) - 1);
        progress->show();
    }
    VstSamplerPatch* receiver = target;
    for (size_t i = 0; i < files.size() && receiver && !cancel; ++i) {
        if (progress) {
            progress->setValue(int32_t(i));
            progress->setStatusText(files[i].c_str());
            if (progress->isCancelled())
                break;
        }
        VstSamplerPatch* into = receiver;
        // A null folder ends the loop, but the clean-up after it still runs, so the files loaded
        // until then stay and are announced.
        if (asFolders && !merge) {
            into = target->newFolder();
            if (!into)
                break;
        }
        if (sampler->loadProgramFile(VstPath(files[i].c_str()), into, merge)) {
            into->sortByPitch();
            ++loaded;
        } else {
            filesAlert("Cannot open the Brisel Preset File:\n%s", files[i]);
            // The new folder of a file that could not be read is taken out again. With merge the
            // file goes straight into the target, which must not be removed, hence the comparison.
            if (asFolders && into != target)
                target->removeChild(into);
        }
        // Programs that already hold something are passed over. With the target in slot 2, slot 3
        // filled, and 4 and 5 empty, three files go to slots 2, 4 and 5. With no further slot the
        // receiver is null and the loop ends.
        if (!asFolders && files.size() > 1)
            receiver = nextImportProgram(receiver, false);
    }
    delete progress;
    askMissingSamples = oldAsk;
    changeCode(IVsEditor::kNotifyProgramChanged);
    return loaded;
}

// The extension alone decides: ".fxp" replaces the program in focus, ".fxb" everything. With any
// other ending nothing is cleared and the result is false. With report off a failure shows no
// alert, so the caller has to look at the result.
bool BriselEditor::openPresetFile(const std::string& path, bool report, bool resetChannel)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return false;
    bool ok = false;
    UWaitCursorScope wait(true);
    if (filesEndsWith(path, ".fxp")) {
        clearProgram(nullptr, resetChannel);
        // The focus patch is asked for after clearProgram, so a pointer from before the clearing
        // is never used.
        if (VstSamplerPatch* program = sampler->getFocusPatch())
            ok = sampler->loadProgramFile(VstPath(path.c_str()), program, false);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (filesEndsWith(path, ".fxb")) {
        clearAll();
        ok = sampler->loadBankFile(VstPath(path.c_str()), nullptr);
        changeCode(IVsEditor::kNotifyProgramChanged);
    }
    if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
        kz->redraw();
    if (!ok && report)
        filesAlert("Cannot open the Brisel Preset File:\n%s", path);
    return ok;
}

// Loads the file into a program that is in no slot, trims its names, searches for its missing
// samples and writes it back under the same path. A file that cannot be loaded is not written. The
// instrument's own programs are not the target of any step.
bool BriselEditor::repairProgramFile(const std::string& path)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return false;
    auto* program = new VstSamplerPatch(sampler, sampler->getSamplePool(), nullptr, "Default");
    // The program is hung below the root for the work and must be detached again before its
    // release at the end.
    program->setParent(sampler->getRootPatch());
    // The engine's load notice would ask about the instrument's programs; the
    // question below is about this one.
    const bool oldAsk = askMissingSamples;
    askMissingSamples = false;
    bool ok = sampler->loadProgramFile(VstPath(path.c_str()), program, false);
    askMissingSamples = oldAsk;
    if (ok) {
        // Trimming comes before the search for missing samples, so the search already uses the
        // cleaned paths.
        filesTrimNames(program);
        if (VstSamplesPool* pool = sampler->getSamplePool()) {
            // The scope limits the pool's check to this program. It must go back to null before
            // the program is released, or the pool would keep pointing at it.
            pool->setScope(program);
            checkMissingSamples(path, true);
            pool->setScope(nullptr);
        }
        ok = filesWrite(sampler, path, [&](const VstPath& p) { return sampler->saveProgramFile(p, program); });
        if (!ok)
            filesAlert("Cannot save the Brisel Preset File:\n%s", path);
    } else {
        filesAlert("Cannot open the Brisel Preset File:\n%s", path);
    }
    program->setParent(nullptr);
    program->release();
    return ok;
}

// Returns an empty list when the user cancels, and then the remembered folder stays as it was.
// Otherwise the folder of the first chosen file is remembered, under a key that loading and
// repairing share.
std::vector<std::string> BriselEditor::askProgramFiles(const char* title, const char* folderKey)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFiles;
    request.title = title;
    request.filters = { kProgramFilter };
    request.startFolder = rememberedFolder(folderKey);
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (!chosen.empty())
        rememberFolder(folderKey, filesFolderOf(chosen.front()));
    return chosen;
}

// Files are chosen first; the question about merging or replacing comes only when programs are
// loaded into a target that already holds something. New folders replace nothing and need no
// question. True means at least one file was loaded.
bool BriselEditor::loadProgramFilesAsked(VstSamplerPatch* target, bool asFolders)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !target)
        return false;
    const std::vector<std::string> files
        = askProgramFiles(text(asFolders ? "Load Folder(s)..." : "Load Program(s)..."), "loadProgram");
    if (files.empty())
        return false;
    bool merge = false;
    if (!asFolders && (target->getSampleCount() > 0 || target->getChildCount() > 0)) {
        // The slot goes in as the proposal and may come back changed. If it is still -1, the
        // target stays as it was given.
        int32_t slot = briselProgramSlotOf(sampler, target);
        if (!askImportTarget(merge, slot))
            return false;
        if (slot >= 0 && slot < VstSampler::kProgramSlots)
            target = sampler->getProgramSlot(slot) ? sampler->getProgramSlot(slot) : sampler->insertProgramSlot(slot);
    }
    return loadProgramFiles(target, files, asFolders, merge) > 0;
}

// The warning comes first because each file is overwritten under its own name. Returns how many
// files were repaired; 0 also stands for a cancelled warning or file dialog.
int32_t BriselEditor::repairProgramFiles()
{
    if (UAlert::ask(text("Repair will overwrite the selected FXP files and convert them to the current Brisel "
                         "format!\nThese files will refuse to loda in older versions of Brisel.\nDo you want to "
                         "repair the selected files?"),
                    text("Continue"), text("Cancel"))
        != 1)
        return 0;
    const std::vector<std::string> files = askProgramFiles(text("Repair FXP files"), "loadProgram");
    if (files.empty())
        return 0;
    bool cancel = false;
    IProgressVST* progress = makeProgress(text("Repair FXP files"), &cancel, 0, false);
    if (progress) {
        progress->setMin(0);
        progress->setMax(int32_t(files.size()));
        progress->show();
    }
    int32_t repaired = 0;
    // Both the flag and the window are asked before each file, so cancelling stops between files.
    // Those already repaired stay so.
    for (size_t i = 0; i < files.size() && !cancel && !(progress && progress->isCancelled()); ++i) {
        if (progress) {
            progress->setValue(int32_t(i));
            progress->setStatusText(filesStem(files[i]).c_str());
        }
        if (repairProgramFile(files[i]))
            ++repaired;
    }
    delete progress;
    return repaired;
}
