// Reads stored texts from the input until the stream is used up, in both
// byte orders.
#include "framework/base/fstring.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
        stream.setByteSwap(swap);
        FString text;
        for (int i = 0; i < 64 && stream.tell() < stream.getSize(); ++i)
            text.readFromStream(stream);
    }
    return 0;
}
