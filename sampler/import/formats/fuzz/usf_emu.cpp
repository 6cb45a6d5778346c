// An E-mu disk image over the input: scan it, open every bank of every
// folder, load every preset and make every voice and sample.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportemu.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Nested loops follow the order the importer needs: a folder is opened before its files are
// listed, and a bank file before its programs, voices and samples are asked for. The caps of 8
// banks and 16 items of each kind bound the time one input can take.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Allocated with new and marked as owned, as nothing in this function deletes it.
    auto* source = new UsfDataMemory(data, size);
    source->markOwned();
    UsfImportEmu importer(source);
    int32_t banks = 0;
    for (int32_t f = 0; f < importer.getFolderTotal() && banks < 8; ++f) {
        const std::string folder = std::string("/Emu/") + importer.getFolder(f).folderName;
        if (importer.UsfOpenFolder(folder.c_str()) != kUsfOk)
            continue;
        // The bank count runs across folders and also rises for files that fail to open, since
        // continue still performs the increments.
        for (int32_t b = 0; b < importer.UsfGetFileCount() && banks < 8; ++b, ++banks) {
            const std::string path = folder + "/" + importer.UsfGetFileName(b);
            if (importer.UsfOpenFile(path.c_str()) != kUsfOk)
                continue;
            for (int32_t i = 0; i < importer.UsfGetProgramCount() && i < 16; ++i) {
                UsfBank bank;
                importer.UsfLoadProgram(i, &bank);
            }
            for (int32_t i = 0; i < importer.UsfGetVoiceCount() && i < 16; ++i) {
                std::unique_ptr<UsfVoice> voice(importer.UsfNewVoice(i));
            }
            int16_t frames[64];
            for (int32_t i = 0; i < importer.UsfGetSampleCount() && i < 16; ++i) {
                importer.UsfGetSampleName(i);
                std::unique_ptr<UsfSamp> sample(importer.UsfNewSample(i));
                if (!sample)
                    continue;
                // Declared after the sample, so it is destroyed first; the stream keeps a plain
                // pointer to the sample.
                std::unique_ptr<UsfStream> stream(importer.UsfOpenStream(sample.get()));
                if (stream)
                    stream->readFrames16(frames, 64);
            }
        }
    }
    return 0;
}
