// The instrument's file import of other samplers' libraries: a file the
// import library recognises has its first program converted into the patch,
// its samples written as WAVE files into a folder beside the file.
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/model/vstsamplerpatch.h"

#include <filesystem>
#include <memory>

namespace {

// Answers -1 when an argument is missing, the file cannot be read or no importer can be made for
// it, 0 when the importer took the file but no zone was made, and 1 when at least one zone was.
int32_t usfLibraryImport(VstSampler* sampler, VstSamplerPatch* patch, const VstPath& path, bool merge)
{
    const char* text = path.getCString();
    if (!sampler || !patch || !text || !*text) return -1;
    int32_t type = 0;
    {
        // The probe lives in its own block, so it is gone before the importer opens the same file.
        UsfDataFile probe;
        uint8_t header[UsfLib::kFileHeaderLength] = {};
        if (!probe.openSource(text) || !probe.readItemsAt(0, header, 1, sizeof header)) return -1;
        type = UsfLib::getFileType(header, sizeof header);
    }
    if (type <= 0) return -1;
    std::unique_ptr<UsfImport> importer;
    try {
        UsfLib lib;
        importer.reset(lib.newFileImport(type));
    } catch (...) {
        return -1;
    }
    if (!importer) return -1;
    try {
        if (importer->UsfOpenFile(text) < 0 || importer->UsfGetProgramCount() < 1) return 0;
    } catch (...) {
        return 0;
    }
    // The holder keeps the loaded program that the conversion reads, so it is let go after the job
    // has ended and while the importer still exists.
    auto* holder = new UsfBankHolder;
    bool encrypted = false;
    UsfProg* program = holder->loadProgram(importer.get(), 0, encrypted);
    int32_t made = 0;
    if (program) {
        prepareUsfProgram(program);
        std::filesystem::path source(text);
        // A source named "Grand v1.2.sf2" gets the folder "Grand v1_2 Samples" beside it, since
        // cleanFolderName turns dots into underscores.
        std::filesystem::path folder = source.parent_path()
            / (UsfImportJob::cleanFolderName(source.stem().string().c_str()) + " Samples");
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        UsfImportJob job(importer.get(), sampler, type);
        job.sampleFolder.setFullPath(folder.string().c_str(), FPath::kFolder);
        job.targetFolder.assign(job.sampleFolder);
        std::unique_ptr<VstSamplerPatch> temporary;
        VstSamplerPatch* into = patch;
        // A merge into a patch with content converts into a temporary patch. The new name and the
        // sorting by pitch then touch the imported zones, not those already there. An empty patch
        // is filled directly even when merging.
        if (merge && (patch->getSampleCount() > 0 || patch->getChildCount() > 0)) {
            temporary = std::make_unique<VstSamplerPatch>(sampler, sampler->getSamplePool(), nullptr, "");
            into = temporary.get();
        } else if (!merge) {
            patch->clearPatch(false);
        }
        if (into->getSampleCount() == 0 && into->getChildCount() == 0)
            sampler->setPatchName(into, program->getName());
        made = job.convertTree(into, program, nullptr);
        into->sortByPitch();
        if (temporary) patch->mergeFrom(*temporary, -1, false);
        if (made > 0) sampler->patchChanged(patch, true);
    }
    holder->decRef();
    return made > 0 ? 1 : 0;
}

struct UsfLibraryImportInstall
{
    UsfLibraryImportInstall() { VstSampler::setLibraryImporter(usfLibraryImport); }
};

// Its constructor runs during static initialisation, so the importer is installed without a call
// from other code.
const UsfLibraryImportInstall usfLibraryImportInstalled;

} // namespace
