// Reads a message, or a bare attribute set, from bytes as the network and the
// settings files hand them over, and writes back what was read. The first byte
// chooses the byte order (bit 0: big-endian) and the archive (bit 1: the
// binary object archive and a bare attribute set); the rest is the data.
#include "framework/core/fattributeset.h"
#include "framework/core/fmessage.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool bigEndian = data[0] & 1;
    const bool bareSet = data[0] & 2;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FMemoryStream in(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    in.setByteSwap(bigEndian ? 1 : 0);
    FMemoryStream out;
    out.setByteSwap(bigEndian ? 1 : 0);
    if (bareSet) {
        FAttributeSet set;
        FNewArchive reader(&in, false);
        if (set.load(reader)) {
            FNewArchive writer(&out, true);
            set.store(writer);
        }
        return 0;
    }
    auto* message = new FMessage();
    {
        FSimpleArchive reader(&in, false);
        if (message->load(reader)) {
            FSimpleArchive writer(&out, true);
            // Everything read back can be written again.
            if (!message->store(writer))
                abort();
        }
    }
    message->release();
    return 0;
}
