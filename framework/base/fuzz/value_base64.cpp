// Decodes the input as Base64 text and encodes it as plain text.
#include "framework/base/cmbase64.h"
#include "framework/core/ftypesstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FTypes::String coded(text.c_str());
    base64Decode(coded);
    FTypes::String plain(text.c_str());
    if (base64Encode(plain)) {
        FTypes::String back(plain);
        base64Decode(back);
    }
    return 0;
}
