// The file and disk sniffers over the input's first bytes: whatever the input
// holds, they read within its length and answer a known code.
#include "sampler/import/core/usflib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t length = size > 4096 ? 4096 : int32_t(size);
    const int32_t file = UsfLib::getFileType(data, length);
    const int32_t disk = UsfLib::IsoFormat(data, length);
    const bool fileKnown = file == 0 || file == 4 || file == 12 || file == 13 || file == 15 || file == 17;
    if (!fileKnown || disk < 0 || disk > 4)
        std::abort();
    return 0;
}
