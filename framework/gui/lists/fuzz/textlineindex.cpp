// The line index of the text stream viewer over any bytes: the starts grow
// strictly and each lies inside the stream.
#include "framework/files/fmemorystream.h"
#include "framework/gui/lists/utextstreamviewer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    auto* stream = new FMemoryStream(copy.data(), int32_t(copy.size()));
    std::vector<int64_t> starts;
    UTextStreamViewer::indexLines(*stream, starts);
    stream->release();
    if (starts.empty() || starts[0] != 0)
        abort();
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i] <= starts[i - 1] || starts[i] >= int64_t(size))
            abort();
    return 0;
}
