// File names as the system hands them over: any bytes but NUL. Every name
// must come back unchanged from the framework's 8-bit form.
#include "framework/files/fnpath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name(reinterpret_cast<const char*>(data), size);
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    FTypes::String eightBit = nativeToSystemText(name.c_str());
    FTypes::String back = systemToNativeText(eightBit.text());
    if (name != back.text())
        abort();
    FNPath path(name.c_str(), FPath::kFile);
    path.getNativePath();
    return 0;
}
