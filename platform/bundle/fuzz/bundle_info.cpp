// Info files come with bundles from outside: any text must parse.
#include "platform/bundle/bundle.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    platform::bundle::parseInfoValue(text, "Executable");
    platform::bundle::parseInfoValue(text, "");
    return 0;
}
