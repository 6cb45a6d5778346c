// Help maps come with the bundle and may be edited by hand: any bytes must parse.
#include "framework/gui/app/uonlinehelp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UOnlineHelp::HelpMap map;
    size_t offset = 0;
    UOnlineHelp::parseHelpMap(reinterpret_cast<const char*>(data), size, 0, map, &offset);
    return 0;
}
