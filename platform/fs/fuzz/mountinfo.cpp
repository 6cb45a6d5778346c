// Lines of /proc/self/mountinfo.
#include "platform/fs/volumes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 65536 bytes are skipped; the rest reach the parser as one text, NUL bytes
    // included.
    if (size > (1u << 16))
        return 0;
    platform::fs::parseMountInfo(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
