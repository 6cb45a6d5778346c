// Reads the input through the text filter as a "Text File" stream, as a drop
// of another program's text is read.
#include "framework/base/cmstring.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/app/uconverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FMemoryStream stream(bytes.data(), int32_t(bytes.size()));
    stream.setFileType(UConverter::getTextFileType());
    UTextFilter filter(&stream);
    CmString text;
    filter.read(&text);
    return 0;
}
