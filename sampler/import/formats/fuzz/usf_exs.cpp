// An EXS24 importer over the input: open it and load its program. Nothing
// may be read outside the input; sample files are only looked up.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/formats/usfimportexs.h"
#include "sampler/import/model/usfbank.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsfImportExs importer;
    auto* source = new UsfDataMemory(data, size);
    source->markOwned();
    importer.setData(source);
    if (importer.UsfOpenFile("/fuzz/input.exs") < 0)
        return 0;
    UsfBank bank;
    importer.UsfLoadProgram(0, &bank);
    return 0;
}
