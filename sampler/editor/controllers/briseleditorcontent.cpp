// The programs as a new content file: a ".qzb" archive with its
// description, the program files, their samples and a category index.
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/editor/controllers/vstimportdialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/archiveinfocontroller.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstfilestream.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Zones whose samples lie in mounted content files cannot be exported; their
// count and the content files' names.
void contentDependencies(VstSamplerPatch* patch, FVstFileSystem* fileSystem, int32_t& count,
                         std::vector<std::string>& names)
{
    // Child patches are walked first, and both results are references that add up over the whole
    // tree, so the caller passes in a zero count and an empty list.
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        if (VstSamplerPatch* child = patch->getChild(i))
            contentDependencies(child, fileSystem, count, names);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        const VstSample* zone = patch->getSample(i);
        // A null zone, a zone without a path and a path that is not an archive URL all fall out at
        // the test below and count as exportable.
        const VstPath* path = zone ? zone->getSamplePath() : nullptr;
        ArchiveLocation location;
        if (!path || !path->isUrl() || !FVstFileSystem::parseArchiveUrl(location, *path))
            continue;
        // The count is per zone while the names are unique: three zones using samples of one
        // content file give a count of 3 and a single name.
        ++count;
        // The mount token serves as the name unless the archive has a description with a non-empty
        // FriendlyName.
        std::string name = location.token.text();
        if (ArchiveInfo* info = fileSystem->getArchiveInfo(location.token.text())) {
            FTypes::String friendly;
            info->getValue(friendly, "FriendlyName");
            if (!friendly.isEmpty())
                name = friendly.text();
        }
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

} // namespace

// Returns false on a cancelled file dialog as well as on a failed export, so the caller cannot
// tell the two apart.
bool BriselEditor::exportContentFile(bool loadedOnly)
{
    const char* title = text(loadedOnly ? "Save Brisel Content File (only 16 CH Programs)..."
                                        : "Save Brisel Content File...");
    const platform::dialogs::FileFilter filter { "Brisel Content File", FVstFileSystem::kArchiveExtension,
                                                 0x515A4220 };
    const std::string path = askSaveFile(title, filter, "Content.qzb", "exportArchive");
    if (path.empty())
        return false;
    return exportContentFileTo(path, loadedOnly);
}

// True means "go on", not "edited": a description of another type or an absent dialog template
// skips the question and lets the export continue.
bool BriselEditor::askContentDescription(CmObject* description, const char* title)
{
    auto* info = cmCast<ArchiveInfo>(description);
    if (!info || !vstHasDialogTemplate("ArchiveInfoDialog"))
        return true;
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    const int32_t flags = ArchiveInfoController::kCanEdit
        | (fileSystem && fileSystem->hasManufacturer() ? ArchiveInfoController::kExtended : 0);
    return ArchiveInfoController::editArchiveInfo(info, title, flags);
}

// Both questions, about dependencies and about the description, come before the old file at the
// path is deleted, so cancelling either leaves it untouched. From the deletion on, a failure
// leaves no file there.
bool BriselEditor::exportContentFileTo(const std::string& path, bool loadedOnly)
{
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    // "/a/My.Set.qzb" gives "My.Set": only the last extension is cut. A name whose only dot comes
    // first, such as ".qzb", stays whole.
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    // Shows the alert and returns false, so an exit can be written as one statement.
    auto fail = [&]() {
        char message[VstPath::kMaxText + 128];
        std::snprintf(message, sizeof message, text("Cannot create content file %s!"), stem.c_str());
        UAlert::show(message, text("OK"));
        return false;
    };
    if (!fileSystem)
        return fail();
    const char* title = text(loadedOnly ? "Save Brisel Content File (only 16 CH Programs)..."
                                        : "Save Brisel Content File...");
    if (VstSampler* sampler = getSampler(); sampler && sampler->getRootPatch()) {
        int32_t count = 0;
        std::vector<std::string> names;
        contentDependencies(sampler->getRootPatch(), fileSystem, count, names);
        if (count > 0) {
            char head[1024];
            std::snprintf(head, sizeof head,
                          text("Warning: You are trying to create a Brisel content file which requires %d sample(s) "
                               "of other content file(s). These samples cannot be exported. Do you want to create "
                               "the file anyway?\n\nDependencies are: "),
                          count);
            // Only the fixed text goes through the bounded buffer; the list of names can be of any
            // length and is appended to a string.
            std::string message = head;
            for (const std::string& name : names)
                message += "\n" + name;
            // Answer 1 is the first button, OK; any other result ends the export.
            if (UAlert::ask(message.c_str(), text("OK"), text("Cancel")) != 1)
                return false;
        }
    }
    auto* file = new FNPath(path.c_str(), FPath::kFile);
    // The description is built on the file object, and every exit below releases both.
    auto* description = new ArchiveInfo(file);
    description->initNew(fileSystem->getManufacturer());
    FTypes::String comment;
    // A comment already set by initNew is kept; otherwise it becomes "Created with Brisel 3.5",
    // before translation.
    if (description->getValue(comment, "Comment").isEmpty()) {
        char created[64];
        std::snprintf(created, sizeof created, text("Created with Brisel %d.%d"), 3, 5);
        description->setValue("Comment", created);
    }
    if (!askContentDescription(description, title)) {
        description->release();
        file->release();
        return false;
    }
    ::unlink(path.c_str());
    FTypes::String token(programFileName(stem.c_str()).c_str());
    if (!fileSystem->mount(file, token, true)) {
        description->release();
        file->release();
        ::unlink(path.c_str());
        return fail();
    }
    // The name is read back from the token after mounting, not taken from the stem; the
    // destination URL, the unmount and the remount all use it.
    const std::string name = token.text();
    // From here failures are collected in ok instead of returning early, because the index must be
    // released and the archive unmounted on every path.
    bool ok = description->writeToArchive(fileSystem->getMountedArchive(name.c_str()));
    description->release();

    VsPatchCategoryIndex* index = new VsPatchCategoryIndex;
    CategoryIndexFiller filler(index);
    const std::string destination = std::string(FVstFileSystem::kProtocol) + "://" + name;
    // A failed description write skips the program export altogether. The callback enters each
    // exported program in the category index.
    ok = ok
        && exportBank(loadedOnly, true, true, &destination, [&](const std::string& programFile, VstSamplerPatch* program) {
               filler.programExported(VstPath(programFile.c_str()), program);
           });
    if (ok && !index->isEmpty()) {
        const std::string indexUrl = destination + "/patchcategories.bin";
        VstUrl url(indexUrl.c_str());
        VstFileStream stream(&url);
        FMemoryStream bytes;
        // The index is serialised to memory first, so the archive entry is opened only when that
        // has succeeded.
        if (index->write(&bytes) && stream.open(kVstOpenWrite)) {
            stream.writeBytes(bytes.getData(), bytes.getSize());
            stream.close();
        }
    }
    index->release();
    // The archive is built as it is unmounted.
    if (!fileSystem->unmount(name.c_str(), false, false))
        ok = false;
    // This check has to follow the unmount, which builds the archive and can itself still turn ok
    // to false.
    if (!ok) {
        // Nothing half-made stays behind.
        ::unlink(path.c_str());
        file->release();
        return false;
    }
    // The finished archive is mounted again under the same name, now with false as the last
    // argument; the file object was kept until here for this.
    FTypes::String again(name.c_str());
    fileSystem->mount(file, again, false);
    file->release();
    return true;
}
