// A Kurzweil object file over the input, read as a plain file: open it, load
// every program, make every voice and sample and read their first frames.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Bytes that look like a file not opened yet (size 0) until opened.
class UsfKrzFuzzSource : public UsfDataMemory
{
public:
    using UsfDataMemory::UsfDataMemory;
    bool Open(const char*) override
    {
        opened = true;
        return true;
    }
    int64_t GetSize() override { return opened ? UsfDataMemory::GetSize() : 0; }

private:
    bool opened = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* source = new UsfKrzFuzzSource(data, size);
    source->markOwned();
    UsfImportKrz importer(source);
    if (importer.UsfOpenFile("/fuzz/input.krz") != kUsfOk)
        return 0;
    for (int32_t i = 0; i < importer.UsfGetProgramCount() && i < 16; ++i) {
        UsfBank bank;
        importer.UsfLoadProgram(i, &bank);
    }
    int16_t frames[64 * 2];
    for (int32_t i = 0; i < importer.UsfGetVoiceCount() && i < 16; ++i) {
        importer.UsfGetVoiceName(i);
        std::unique_ptr<UsfVoice> voice(importer.UsfNewVoice(i));
    }
    for (int32_t i = 0; i < importer.UsfGetSampleCount() && i < 16; ++i) {
        importer.UsfGetSampleName(i);
        std::unique_ptr<UsfSamp> sample(importer.UsfNewSample(i));
        if (!sample)
            continue;
        std::unique_ptr<UsfStream> stream(importer.UsfOpenStream(sample.get()));
        if (stream)
            stream->readFrames16(frames, 64);
    }
    return 0;
}
