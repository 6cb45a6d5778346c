/*
 * Carries out the browser's bulk commands on program files: setting a category, repairing, and
 * converting XML files to FXP files. Category and repair accept selected folders as well as single
 * programs and expand folders through the same recursive walk. Both check for cancel between files
 * and return how many succeeded, so work finished before a cancel stays done and counted. Repair
 * and saving go through the caller's hooks, while the conversion builds each program here.
 */
#include "sampler/browser/programfilecommands.h"

#include "framework/base/cmcontainer.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/core/iprogresshook.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "sampler/browser/vstfilenodes.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace ProgramFileCommands {

namespace {

bool commandsCancelled(IProgressHook* progress)
{
    return progress && progress->isCanceled();
}

bool isProgramFileName(const std::string& path)
{
    FNPath p(path.c_str(), FPath::kFile);
    return p.getFileType().matches(BrowserFileTypes::program());
}

void commandsWalk(const std::filesystem::path& folder, std::vector<std::string>& out, int32_t depth)
{
    // The start folder has depth 0, so folders down to depth 64 are read and deeper ones are left
    // out.
    if (depth > 64)
        return;
    std::error_code ec;
    std::vector<std::filesystem::path> items;
    for (const auto& entry :
        std::filesystem::directory_iterator(folder, std::filesystem::directory_options::skip_permission_denied, ec))
        items.push_back(entry.path());
    // Directory order is unspecified; sorting each folder makes the result repeatable, with
    // subfolders expanded at their place among the files.
    std::sort(items.begin(), items.end());
    for (const auto& item : items) {
        // symlink_status looks at the link itself, so links are skipped and cannot cause a loop or
        // lead out of the chosen folder.
        std::filesystem::file_status status = std::filesystem::symlink_status(item, ec);
        if (ec || std::filesystem::is_symlink(status))
            continue;
        if (std::filesystem::is_directory(status))
            commandsWalk(item, out, depth + 1);
        else if (std::filesystem::is_regular_file(status) && isProgramFileName(item.string()))
            out.push_back(item.string());
    }
}

std::string nativeText(const FPath* path)
{
    // A path of another kind gives an empty text, which the callers take as a sign to skip the
    // node.
    const FNPath* native = cmCast<FNPath>(path);
    return native ? std::string(native->getNativePath().text()) : std::string();
}

// A link to a folder does not count as a folder here, in line with the walk.
bool isFolderText(const std::string& text)
{
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::symlink_status(text, ec));
}

} // namespace

std::vector<std::string> collectProgramFiles(const std::string& folder)
{
    std::vector<std::string> out;
    commandsWalk(folder, out, 0);
    return out;
}

int32_t assignToCategory(CmContainer& selection, int16_t category, int16_t subcategory, IProgressHook* progress)
{
    const int16_t pair[2] = { category, subcategory };
    int32_t written = 0;
    std::unique_ptr<CmIterator> it(selection.newIterator());
    while (CmObject* o = it->next()) {
        if (commandsCancelled(progress))
            break;
        BrowserNode* node = cmCast<BrowserNode>(o);
        if (node == nullptr)
            continue;
        if (VstPatchNode* program = cmCast<VstPatchNode>(node)) {
            if (progress)
                progress->setText(program->getName());
            if (program->setCategory(pair))
                ++written;
            // A program node writes its category itself; only the other nodes are tried as
            // folders.
            continue;
        }
        std::string folder = nativeText(node->getPath());
        if (folder.empty() || !isFolderText(folder))
            continue;
        for (const std::string& file : collectProgramFiles(folder)) {
            // This leaves the current folder's files only; the check at the top of the outer loop
            // then stops the rest.
            if (commandsCancelled(progress))
                break;
            if (progress)
                progress->setText(file.c_str());
            // Made anew for each file because the call takes a writable array; whatever it may
            // store there cannot reach the next file.
            int16_t values[2] = { category, subcategory };
            if (VstSamplerPatch::accessProgramFileCategory(VstPath(file.c_str()), values, true))
                ++written;
        }
    }
    return written;
}

std::string backupPathFor(const std::string& path)
{
    FNPath backup(path.c_str(), FPath::kFile);
    std::string name = backup.getName();
    // "Kick.fxp" becomes "oldKick.fxp". A name that already begins with "old" gets no second
    // prefix and is left to makeUnique to tell apart.
    if (name.compare(0, 3, "old") != 0)
        backup.setName(("old" + name).c_str());
    backup.makeUnique();
    return backup.getNativePath().text();
}

int32_t repairProgramFiles(CmContainer& selection, const Hooks& hooks, IProgressHook* progress)
{
    int32_t answer = UAlert::ask(
        translateLiteral("Repair will overwrite the selected FXP files and convert them to the current Brisel "
                         "format.\nPrevious versions of Brisel (< 3.5) will not be able to load them.\nDo you want "
                         "to create a backup copy or continue overwriting the files?"),
        translateLiteral("Make Copy"), translateLiteral("Continue"), translateLiteral("Cancel"));
    // Any other answer ends the command before a file is touched.
    if (answer != 1 && answer != 2)
        return 0;
    const bool makeCopy = answer == 1;
    // The list is complete before the first copy is made. Backups land beside their originals as
    // program files too, so collecting during the loop could pick them up for repair.
    std::vector<std::string> files;
    std::unique_ptr<CmIterator> it(selection.newIterator());
    while (CmObject* o = it->next()) {
        BrowserNode* node = cmCast<BrowserNode>(o);
        std::string text = node ? nativeText(node->getPath()) : std::string();
        if (text.empty())
            continue;
        if (isFolderText(text)) {
            for (const std::string& f : collectProgramFiles(text))
                files.push_back(f);
        } else if (isProgramFileName(text)) {
            files.push_back(text);
        }
    }
    int32_t repaired = 0;
    for (const std::string& file : files) {
        if (commandsCancelled(progress))
            break;
        if (progress)
            progress->setText(file.c_str());
        if (makeCopy) {
            // With copy_options::none an existing target is reported as an error and not replaced.
            std::error_code ec;
            // No copy, no overwrite.
            if (!std::filesystem::copy_file(file, backupPathFor(file), std::filesystem::copy_options::none, ec))
                continue;
        }
        if (hooks.repair && hooks.repair(file))
            ++repaired;
    }
    return repaired;
}

std::vector<std::string> convertXmlFiles(const std::vector<std::string>& files, IVstSamplerHost* host,
    VstSamplesPool* pool, const Hooks& hooks)
{
    std::vector<std::string> written;
    if (!hooks.save)
        return written;
    // One program serves all files, so the three calls at the top of the loop must clear what the
    // previous file left in it.
    auto* program = new VstSamplerPatch(host, pool, nullptr, nullptr);
    for (const std::string& file : files) {
        program->resetToDefaults(false);
        program->removeAll(false);
        program->removeAllChildren(false);
        std::ifstream in(file, std::ios::binary);
        if (!in)
            continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Ten zero bytes follow the text but are not counted: a 500-byte file gives a 510-byte
        // buffer and a length of 500. A parser that peeks just past the end meets zeros.
        text.append(10, '\0');
        if (program->importXml(text.data(), int32_t(text.size() - 10), nullptr, false) == 0)
            continue;
        // The result goes beside its source, "Kit.xml" becoming "Kit.fxp", and makeUnique runs
        // last because it needs the final name.
        FNPath target(file.c_str(), FPath::kFile);
        FTypes::String base;
        target.getBaseName(base, false);
        target.setName((std::string(base.text()) + ".fxp").c_str());
        target.setFileType(BrowserFileTypes::program());
        target.makeUnique();
        std::string out = target.getNativePath().text();
        // Only saved files are listed, so the result can be shorter than the input and must not be
        // matched to it by index.
        if (hooks.save(out, program))
            written.push_back(out);
    }
    program->decRef();
    return written;
}

std::vector<std::string> chooseAndConvertXmlFiles(IVstSamplerHost* host, VstSamplesPool* pool, const Hooks& hooks)
{
    FNFileSystem* fs = cmCast<FNFileSystem>(gFileSystem);
    if (fs == nullptr)
        return {};
    static FFileType xmlType("Brisel XML File", ".XML", "xml", "xml");
    CmTLinkedList<FFileType*> types;
    types.append(&xmlType);
    CmTLinkedList<FNPath*> chosen;
    fs->chooseFiles(translateLiteral("Repair FXP Files"), chosen, &types, 0, nullptr);
    std::vector<std::string> files;
    // Each chosen path carries a reference that is released here once its text is copied. An empty
    // choice leads to an empty result.
    for (int32_t i = 0; i < chosen.getCount(); ++i) {
        FNPath* p = chosen.at(i);
        files.push_back(p->getNativePath().text());
        p->decRef();
    }
    return convertXmlFiles(files, host, pool, hooks);
}

} // namespace ProgramFileCommands
