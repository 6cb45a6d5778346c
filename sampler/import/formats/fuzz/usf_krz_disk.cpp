// A FAT disk image over the input, read by the Kurzweil importer in disk
// mode: mount it, walk its folders, open the files and load their programs
// and samples through the files' cluster chains.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Works in two passes with one importer: a breadth-first walk gathers file paths, then each file
// is opened and its first programs and samples are loaded. The second pass uses saved full paths,
// so it does not depend on which folder the walk opened last. Fixed caps bound both passes,
// whatever tree the input describes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* source = new UsfDataMemory(data, size);
    source->markOwned();
    UsfImportKrz importer(source);
    std::deque<std::string> folders = {"/Kurzweil/"};
    std::vector<std::string> files;
    // Folders that fail to open count towards the 32 too, so a directory that contains itself
    // cannot keep the walk going.
    for (int32_t visited = 0; !folders.empty() && visited < 32; ++visited) {
        // Must be a copy: pop_front destroys the element that a reference would name.
        const std::string folder = folders.front();
        folders.pop_front();
        if (importer.UsfOpenFolder(folder.c_str()) != kUsfOk)
            continue;
        for (int32_t i = 0; i < importer.UsfGetFolderCount() && i < 8; ++i)
            folders.push_back(folder + importer.UsfGetFolderName(i) + "/");
        // This cap of 8 holds for the whole walk, while the folder cap above starts anew in each
        // folder.
        for (int32_t i = 0; i < importer.UsfGetFileCount() && files.size() < 8; ++i)
            files.push_back(folder + importer.UsfGetFileName(i));
    }
    int16_t frames[64];
    for (const std::string& path : files) {
        if (importer.UsfOpenFile(path.c_str()) != kUsfOk)
            continue;
        for (int32_t i = 0; i < importer.UsfGetProgramCount() && i < 8; ++i) {
            UsfBank bank;
            importer.UsfLoadProgram(i, &bank);
        }
        for (int32_t i = 0; i < importer.UsfGetSampleCount() && i < 8; ++i) {
            std::unique_ptr<UsfSamp> sample(importer.UsfNewSample(i));
            if (!sample)
                continue;
            std::unique_ptr<UsfStream> stream(importer.UsfOpenStream(sample.get()));
            if (stream)
                stream->readFrames16(frames, 64);
        }
    }
    return 0;
}
