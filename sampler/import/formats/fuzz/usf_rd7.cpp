// A Roland disk importer over a disk image built from the input: every
// volume and performance listed and opened, the patches loaded, the voices
// made and sample frames read. Nothing may be read outside the image and no
// chain may loop for ever.
//
// Input: a disk image as pieces over zeros (usf_disk_sparse.h), so that a
// small input describes a disk of megabytes.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflist.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/fuzz/usf_disk_sparse.h"
#include "sampler/import/formats/usfimportrd7.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {


void usfFuzzRd7Performance(UsfImportRd7& importer, const std::string& path, std::vector<int16_t>& frames)
{
    if (importer.UsfOpenFile(path.c_str()) != 0)
        return;
    UsfBank bank;
    for (int32_t i = 0; i < std::min(importer.UsfGetProgramCount(), 8); ++i)
        importer.UsfLoadProgram(i, &bank);
    for (int32_t i = 0; i < std::min(importer.UsfGetVoiceCount(), 8); ++i)
        std::unique_ptr<UsfVoice>(importer.UsfNewVoice(i));
    for (int32_t i = 0; i < std::min(importer.UsfGetSampleCount(), 8); ++i) {
        std::unique_ptr<UsfSamp> sample(importer.UsfNewSample(i));
        if (!sample)
            continue;
        std::unique_ptr<UsfStream> stream(importer.UsfOpenStream(sample.get()));
        stream->setPosition(std::max(sample->frameCount - 8192, 0) / 2);
        stream->readFrames16(frames.data(), 8192);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input lives as long as the importer.
    auto* source = new UsfFuzzSparseDisk(data, size);
    source->markOwned();
    UsfImportRd7 importer(source);
    std::vector<int16_t> frames(8192);
    if (importer.UsfOpenFolder("/Roland/") != 0)
        return 0;
    std::vector<std::string> files;
    std::vector<std::string> volumes;
    for (int32_t i = 0; i < std::min(importer.UsfGetFolderCount(), 8); ++i) {
        if (const char* name = importer.UsfGetFolderName(i))
            volumes.push_back(std::string("/Roland/") + name + "/");
    }
    for (int32_t i = 0; i < std::min(importer.UsfGetFileCount(), 8); ++i) {
        if (const char* name = importer.UsfGetFileName(i))
            files.push_back(std::string("/Roland/") + name);
    }
    for (const std::string& volume : volumes) {
        if (importer.UsfOpenFolder(volume.c_str()) != 0)
            continue;
        for (int32_t i = 0; i < std::min(importer.UsfGetFileCount(), 8); ++i) {
            if (const char* name = importer.UsfGetFileName(i))
                files.push_back(volume + name);
        }
    }
    for (const std::string& file : files)
        usfFuzzRd7Performance(importer, file, frames);
    std::unique_ptr<UsfSamp>(importer.UsfNewSampleFromPath("/Roland/S"));
    return 0;
}
