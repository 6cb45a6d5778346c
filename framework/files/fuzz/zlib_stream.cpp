// Reads the bytes as zlib data through a decompressing FCompressionStream:
// in blocks of sizes taken from the first byte, with a seek back and forth.
#include "framework/files/fcompressionstream.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/pzlibengine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int64_t block = 1 + int64_t(data[0]) * 257;
    std::vector<uint8_t> bytes(data + 1, data + size);
    auto* inner = new FMemoryStream(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    auto* engine = new PZlibEngine;
    auto* stream = new FCompressionStream(inner, engine);
    inner->release();
    engine->release();
    if (stream->beginDecompress(-1)) {
        std::vector<char> buffer(static_cast<size_t>(block));
        int64_t total = 0;
        for (;;) {
            int64_t n = stream->readRaw(buffer.data(), block);
            if (n <= 0)
                break;
            total += n;
            // Output beyond this says nothing more about the reader.
            if (total > (int64_t(1) << 24))
                break;
        }
        stream->seek(3, kSeekSet);
        stream->seek(100, kSeekCurrent);
        FDecompressedCopy copy(stream);
        copy.getStream();
    }
    stream->release();
    return 0;
}
