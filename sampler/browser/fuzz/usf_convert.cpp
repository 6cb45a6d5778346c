// Other samplers' material converted into sampler zones as the browser's
// import does it: the first byte picks the reader (0 SoundFont, 1 E-mu disk,
// 2 Akai disk as sparse pieces), the rest is its input. Every program loaded
// is prepared as the browser lists it and converted zone by zone, its samples
// written as WAVE files into a private folder (at most 4 MB a sample).
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"

#include "platform/dialogs/dialogs.h"
#include "platform/sys/fuzz/fuzzfolder.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflist.h"
#include "sampler/import/formats/fuzz/usf_disk_sparse.h"
#include "sampler/import/formats/usfimportemu.h"
#include "sampler/import/formats/usfimports13.h"
#include "sampler/import/formats/usfimportsf2.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers 4 << 20, that is 4194304 bytes, for any folder, so that a run does not depend on how
// full the machine's disk is.
bool usfConvertSpace(const std::string&, uint64_t& freeBytes)
{
    freeBytes = uint64_t(4) << 20;
    return true;
}

const std::string& usfConvertFolder()
{
    // Made on the first call and kept for the whole process, so all inputs share one folder. The
    // entry point checks for an empty name and then does nothing.
    static const std::string folder = platform::sys::makeFuzzFolder("usf_convert");
    return folder;
}

// Converts every program of the bank's new programs, then forgets the
// exported files so the next input starts clean.
void usfConvertBank(UsfImport& importer, UsfBank& bank)
{
    // Declared outside the loop so that it outlives every patch pointing to it; patch and job are
    // rebuilt for each program.
    VstSamplesPoolMock pool;
    // The cap of 8 limits conversion time only. The clean-up further down walks every program of
    // the bank.
    for (int32_t p = 0; p < std::min(bank.getProgramCount(), 8); ++p) {
        UsfProg* program = bank.getProgram(p);
        if (!program) continue;
        prepareUsfProgram(program);
        VstSamplerPatch patch(nullptr, &pool, nullptr, "fuzz");
        UsfImportJob job(&importer, nullptr, 0);
        job.sampleFolder.setFullPath(usfConvertFolder().c_str(), FPath::kFolder);
        job.convertTree(&patch, program, nullptr);
    }
    // A converted path marks a sample as exported. The pointer is cleared before the release, so
    // the sample never refers to a path that may be gone.
    for (UsfSamp* s = bank.nextSample(nullptr); s; s = bank.nextSample(s))
        if (VstPath* exported = s->getConvertedPath()) {
            s->setConvertedPath(nullptr);
            exported->release();
        }
    // Samples a voice holds without a folder.
    auto forget = [](UsfProg* zone) {
        // Reaches samples through the voices. Those cleared by the loop above, or shared with a
        // zone already visited, have a null path by now and are not released twice.
        if (UsfVoice* voice = zone->getVoice())
            for (int32_t i = 0; i < voice->getSampleCount(); ++i)
                if (UsfSamp* s = voice->getSample(i); s && s->getConvertedPath()) {
                    VstPath* exported = s->getConvertedPath();
                    s->setConvertedPath(nullptr);
                    exported->release();
                }
    };
    for (int32_t p = 0; p < bank.getProgramCount(); ++p) {
        UsfProg* program = bank.getProgram(p);
        if (!program) continue;
        forget(program);
        // The program was handled on its own just before; this adds its leaves. The cast relies on
        // each leaf being a UsfProg.
        for (UsfNode* leaf = program->nextLeaf(nullptr); leaf; leaf = program->nextLeaf(leaf))
            forget(static_cast<UsfProg*>(leaf));
    }
    // With an error_code, a folder that cannot be opened or a file that cannot be removed is
    // reported through ec instead of throwing.
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(usfConvertFolder(), ec))
        std::filesystem::remove(entry.path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || usfConvertFolder().empty()) return 0;
    UsfImportJob::setSpaceQuery(usfConvertSpace);
    // Dialog state is shared by the process and would otherwise carry over from the previous
    // input.
    platform::dialogs::script::reset();
    const uint8_t kind = data[0];
    // The reader must not see the selector byte. An input of one byte gives it an empty source,
    // and a selector above 2 runs no reader.
    ++data, --size;
    if (kind == 0) {
        UsfImportSf2 importer;
        auto* source = new UsfDataMemory(data, size);
        // Nothing here deletes the source; marking it as owned leaves its lifetime to the
        // importer.
        source->markOwned();
        importer.setData(source);
        if (importer.UsfOpenFile("/fuzz/input.sf2") >= 0) {
            // Declared after the importer and therefore destroyed before it, so the bank never
            // outlives the reader that filled it.
            UsfBank bank;
            for (int32_t i = 0; i < std::min(importer.UsfGetProgramCount(), 8); ++i)
                importer.UsfLoadProgram(i, &bank);
            usfConvertBank(importer, bank);
        }
    } else if (kind == 1) {
        auto* source = new UsfDataMemory(data, size);
        source->markOwned();
        UsfImportEmu importer(source);
        // Two folders with two files of four programs each bound the work at 16 loaded programs
        // for one input.
        for (int32_t f = 0; f < importer.getFolderTotal() && f < 2; ++f) {
            const std::string folder = std::string("/Emu/") + importer.getFolder(f).folderName;
            if (importer.UsfOpenFolder(folder.c_str()) != kUsfOk) continue;
            for (int32_t b = 0; b < importer.UsfGetFileCount() && b < 2; ++b) {
                const std::string path = folder + "/" + importer.UsfGetFileName(b);
                if (importer.UsfOpenFile(path.c_str()) != kUsfOk) continue;
                UsfBank bank;
                for (int32_t i = 0; i < importer.UsfGetProgramCount() && i < 4; ++i)
                    importer.UsfLoadProgram(i, &bank);
                usfConvertBank(importer, bank);
            }
        }
    } else if (kind == 2) {
        auto* source = new UsfFuzzSparseDisk(data, size);
        source->markOwned();
        UsfImportS13 importer(source);
        UsfList partitions, none;
        // ListFolder fills its second argument with files and its third with folders. At the top
        // level the partitions are the folders; inside a partition the volumes are read from the
        // file list.
        importer.ListFolder("/Akai/", none, partitions);
        for (int32_t p = 0; p < std::min(partitions.getCount(), 2); ++p) {
            const std::string folder = std::string("/Akai/") + partitions.get(p) + "/";
            UsfList volumes, folders;
            if (importer.ListFolder(folder.c_str(), volumes, folders) != 0) continue;
            for (int32_t v = 0; v < std::min(volumes.getCount(), 2); ++v) {
                if (importer.UsfOpenFile((folder + volumes.get(v)).c_str()) != 0) continue;
                UsfBank bank;
                for (int32_t i = 0; i < std::min(importer.UsfGetProgramCount(), 4); ++i)
                    importer.UsfLoadProgram(i, &bank);
                usfConvertBank(importer, bank);
            }
        }
    }
    // The query is a process-wide setting, so it is taken back before returning.
    UsfImportJob::setSpaceQuery(nullptr);
    return 0;
}
