// The block reader and the read-mode buffered stream against the plain bytes
// they read. The first byte chooses the block size; then each three bytes are
// one step: a read, a seek from the start or a seek back, with a 16-bit
// amount. Every read must give exactly the bytes at the position.
#include "framework/files/fbufferedstream.h"
#include "framework/files/fmemorystream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// No stretch repeats another, so a byte from the wrong place shows.
uint8_t blockFuzzByte(int64_t i)
{
    return uint8_t((uint32_t(i) * 2654435761u) >> 13);
}

void blockFuzzWalk(FStream& s, const uint8_t* steps, size_t count, int64_t total)
{
    int64_t at = 0;
    std::vector<uint8_t> got;
    for (size_t i = 0; i + 3 <= count; i += 3) {
        const uint32_t amount = uint32_t(steps[i + 1]) | uint32_t(steps[i + 2]) << 8;
        switch (steps[i] % 3) {
        case 0: {
            got.assign(amount + 1, 0);
            const int64_t expected = std::min<int64_t>(amount, total - at);
            const int64_t r = s.readRaw(got.data(), amount);
            if (r != (amount == 0 ? 0 : expected))
                abort();
            for (int64_t k = 0; k < expected; ++k)
                if (got[size_t(k)] != blockFuzzByte(at + k))
                    abort();
            at += expected;
            break;
        }
        case 1:
            at = amount % (total + 1);
            if (s.seek(at, kSeekSet) != at)
                abort();
            break;
        default: {
            const int64_t back = std::min<int64_t>(at, amount);
            at -= back;
            if (s.seek(-back, kSeekCurrent) != at)
                abort();
            break;
        }
        }
        if (s.tell() != at)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int32_t sizes[] = { 0, 1, 7, 16, 64, 100, 512, 4096 };
    const int32_t blockSize = sizes[data[0] % 8];
    const int64_t total = 20000;
    std::vector<uint8_t> bytes(static_cast<size_t>(total));
    for (int64_t i = 0; i < total; ++i)
        bytes[size_t(i)] = blockFuzzByte(i);
    for (int kind = 0; kind < 2; ++kind) {
        auto* inner = new FMemoryStream;
        inner->writeRaw(bytes.data(), total);
        inner->rewind();
        if (kind == 0) {
            FBlockStreamReader reader(inner, blockSize);
            blockFuzzWalk(reader, data + 1, size - 1, total);
        } else if (blockSize > 0) {
            FBufferedStream buffered(inner, blockSize, false);
            blockFuzzWalk(buffered, data + 1, size - 1, total);
        }
        inner->release();
    }
    return 0;
}
