// Reads one network messenger frame (receiver name, a zero word, a message)
// from big-endian bytes, as the TCP receive thread does.
#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/nmessenger.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    stream.setByteSwap(1);
    FString name;
    if (FMessage* message = NMessenger::readFrame(stream, name))
        message->release();
    return 0;
}
