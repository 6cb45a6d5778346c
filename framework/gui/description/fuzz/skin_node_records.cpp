// Binary node records from outside (a description kept in a cache file), read
// in both byte orders. A record that reads writes back and reads again.
#include "framework/files/fmemorystream.h"
#include "framework/gui/description/uidescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
        stream.setByteSwap(swap);
        FTagNode* node = UIDescription::readNodeRecord(stream);
        if (!node)
            continue;
        FMemoryStream out;
        if (!UIDescription::writeNodeRecord(out, node))
            std::abort();
        out.rewind();
        FTagNode* again = UIDescription::readNodeRecord(out);
        if (!again || again->getType() != node->getType() || again->getChildCount() != node->getChildCount())
            std::abort();
        delete again;
        delete node;
    }
    return 0;
}
