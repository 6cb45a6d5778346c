// Chained reads over a device made of the input: the first 8 bytes choose the
// chain's length, cluster size, first cluster and data area; the chain table
// follows. Every read must stay inside the bytes and stop on broken links.
#include "sampler/import/core/usfdata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    int32_t entries = data[0] | (data[1] << 8);
    int32_t cluster = 1 + (data[2] | ((data[3] & 0x0F) << 8));
    int64_t first = data[4] | (data[5] << 8);
    int64_t area = 8 + data[6] * 2;
    bool swap = (data[7] & 1) != 0;
    UsfDataMemory source(data, size);
    source.setSwap(swap);
    if (!source.loadChain(8, entries, cluster))
        return 0;
    source.setChain(area + first * cluster, area);
    std::vector<uint8_t> buffer(4096);
    for (int64_t at = 0; at < 64; ++at) {
        int64_t length = 1 + (at * 37) % 4096;
        source.seekTo(area + first * cluster + at * 13);
        source.readItems(buffer.data(), at % 3 == 0 ? 2 : 1, at % 3 == 0 ? length / 2 : length);
    }
    char text[32];
    source.seekTo(area);
    source.readString(text, 0, sizeof text);
    return 0;
}
