// Reads the input as an id in hexadecimal and base-32 form, as a text and as
// a stored id.
#include "framework/base/cmuid.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmUID id;
    id.fromHexString(text.c_str());
    id.fromBase32(text.c_str());
    std::vector<uint8_t> copy(data, data + size);
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    FNewArchive archive(&stream, false);
    id.load(archive);
    return 0;
}
