// An Akai disk importer over a disk image built from the input: every
// partition listed, every volume opened, its programs loaded, its voices
// made and sample frames read. Nothing may be read outside the image and no
// chain may loop for ever.
//
// Input: a disk image as pieces over zeros (usf_disk_sparse.h), so that a
// small input describes a disk of megabytes.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflist.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/fuzz/usf_disk_sparse.h"
#include "sampler/import/formats/usfimports13.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input lives as long as the importer.
    auto* source = new UsfFuzzSparseDisk(data, size);
    source->markOwned();
    UsfImportS13 importer(source);
    UsfList partitions, none;
    importer.ListFolder("/Akai/", none, partitions);
    std::vector<int16_t> frames(8192);
    for (int32_t p = 0; p < partitions.getCount(); ++p) {
        std::string folder = std::string("/Akai/") + partitions.get(p) + "/";
        UsfList volumes, folders;
        if (importer.ListFolder(folder.c_str(), volumes, folders) != 0)
            continue;
        for (int32_t v = 0; v < std::min(volumes.getCount(), 8); ++v) {
            std::string path = folder + volumes.get(v);
            if (importer.UsfOpenFile(path.c_str()) != 0)
                continue;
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
    }
    return 0;
}
