// A SoundFont importer over the input: open it, load every program, make
// every voice. Nothing may be read outside the input.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/formats/usfimportsf2.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsfImportSf2 importer;
    auto* source = new UsfDataMemory(data, size);
    source->markOwned();
    importer.setData(source);
    if (importer.UsfOpenFile("/fuzz/input.sf2") < 0)
        return 0;
    UsfBank bank;
    int32_t programs = std::min(importer.UsfGetProgramCount(), 64);
    for (int32_t i = 0; i < programs; ++i)
        importer.UsfLoadProgram(i, &bank);
    int32_t voices = std::min(importer.UsfGetVoiceCount(), 64);
    for (int32_t i = 0; i < voices; ++i)
        std::unique_ptr<UsfVoice>(importer.UsfNewVoice(i));
    return 0;
}
