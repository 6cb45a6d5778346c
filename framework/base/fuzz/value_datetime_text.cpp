// Reads the input as a date and as a clock time in the user's locale.
#include "framework/base/cmtime.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmDate date;
    date.fromString(text.c_str());
    CmTime time;
    time.fromString(text.c_str());
    return 0;
}
