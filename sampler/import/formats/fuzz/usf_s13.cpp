// An Akai disk importer over a disk image built from the input: every
// partition listed, every volume opened, its programs loaded, its voices
// made and sample frames read. Nothing may be read outside the image and no
// chain may loop for ever.
//
// Input: the image size (32-bit little-endian, at most 8 MiB), then pieces
// of {offset (32-bit), length (16-bit), bytes} laid over a zeroed image, so
// that a small input describes a disk of megabytes.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflist.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimports13.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> usfFuzzS13Image(const uint8_t* data, size_t size)
{
    if (size < 4)
        return {};
    uint32_t length = uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
    std::vector<uint8_t> image(std::min<uint32_t>(length, 8u << 20), 0);
    for (size_t at = 4; at + 6 <= size;) {
        uint32_t offset = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
                          (uint32_t(data[at + 3]) << 24);
        size_t bytes = std::min<size_t>(size_t(data[at + 4] | (data[at + 5] << 8)), size - at - 6);
        at += 6;
        if (offset < image.size())
            std::memcpy(image.data() + offset, data + at, std::min<size_t>(bytes, image.size() - offset));
        at += bytes;
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image = usfFuzzS13Image(data, size);
    auto* source = new UsfDataMemory(image.data(), image.size());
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
