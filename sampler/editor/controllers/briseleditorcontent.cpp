// The programs as a new content file: a ".qzb" archive with its
// description, the program files, their samples and a category index.
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstfilestream.h"
#include <cstdio>
#include <unistd.h>

bool BriselEditor::exportContentFile(bool loadedOnly)
{
    const char* title = text(loadedOnly ? "Save Brisel Content File (only 16 CH Programs)..."
                                        : "Save Brisel Content File...");
    const platform::dialogs::FileFilter filter { "Brisel Content File", FVstFileSystem::kArchiveExtension,
                                                 0x515A4220 };
    const std::string path = askSaveFile(title, filter, "Content.qzb");
    if (path.empty())
        return false;
    return exportContentFileTo(path, loadedOnly);
}

bool BriselEditor::exportContentFileTo(const std::string& path, bool loadedOnly)
{
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    auto fail = [&]() {
        char message[VstPath::kMaxText + 128];
        std::snprintf(message, sizeof message, text("Cannot create content file %s!"), stem.c_str());
        UAlert::show(message, text("OK"));
        return false;
    };
    if (!fileSystem)
        return fail();
    ::unlink(path.c_str());
    auto* file = new FNPath(path.c_str(), FPath::kFile);
    FTypes::String token(programFileName(stem.c_str()).c_str());
    if (!fileSystem->mount(file, token, true)) {
        file->release();
        ::unlink(path.c_str());
        return fail();
    }
    const std::string name = token.text();
    auto* description = new ArchiveInfo(file);
    description->initNew(nullptr);
    bool ok = description->writeToArchive(fileSystem->getMountedArchive(name.c_str()));
    description->release();

    VsPatchCategoryIndex* index = new VsPatchCategoryIndex;
    CategoryIndexFiller filler(index);
    const std::string destination = std::string(FVstFileSystem::kProtocol) + "://" + name;
    ok = ok
        && exportBank(loadedOnly, true, true, &destination, [&](const std::string& programFile, VstSamplerPatch* program) {
               filler.programExported(VstPath(programFile.c_str()), program);
           });
    if (ok && !index->isEmpty()) {
        const std::string indexUrl = destination + "/patchcategories.bin";
        VstUrl url(indexUrl.c_str());
        VstFileStream stream(&url);
        FMemoryStream bytes;
        if (index->write(&bytes) && stream.open(kVstOpenWrite)) {
            stream.writeBytes(bytes.getData(), bytes.getSize());
            stream.close();
        }
    }
    index->release();
    // The archive is built as it is unmounted.
    if (!fileSystem->unmount(name.c_str(), false, false))
        ok = false;
    if (!ok) {
        // Nothing half-made stays behind.
        ::unlink(path.c_str());
        file->release();
        return false;
    }
    FTypes::String again(name.c_str());
    fileSystem->mount(file, again, false);
    file->release();
    return true;
}
