// A Kontakt importer over the input: open it, load every program at once and
// the first few one by one. Nothing may be read outside the input; sample
// files are only looked up, inside an import root that does not exist.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/formats/usfimportnki.h"
#include "sampler/import/model/usfbank.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsfImportNki importer;
    auto* source = new UsfDataMemory(data, size);
    source->markOwned();
    importer.setData(source);
    importer.getImportRoot().setSystem("/fuzz", {});
    // A small cap lets inputs of a few kilobytes reach the cut.
    importer.setInflateLimit(1 << 20);
    if (importer.UsfOpenFile("/fuzz/input.nki") < 0)
        return 0;
    UsfBank all;
    importer.LoadProgram(-1, &all);
    int32_t count = std::min(importer.UsfGetProgramCount(), 4);
    for (int32_t i = 0; i < count; ++i) {
        UsfBank bank;
        importer.UsfLoadProgram(i, &bank);
    }
    return 0;
}
