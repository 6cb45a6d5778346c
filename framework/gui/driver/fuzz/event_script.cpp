// Event scripts as the driver reads them: any text. Parsing must refuse what
// it does not know without reading past a line.
#include "framework/gui/driver/udriverevents.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<UDriverScriptLine> lines;
    std::string error;
    UDriverEvents::parse(text, lines, error);
    return 0;
}
