// Stored native paths and file types, as object archives hold them.
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit of 1,048,576 bytes also keeps the narrowing to int32_t below exact.
    if (size > (1u << 20))
        return 0;
    FMemoryStream stream(const_cast<uint8_t*>(data), int32_t(size));
    {
        FNewArchive archive(&stream, false);
        FNPath path(0);
        path.load(archive);
        path.getNativePath();
        FTypes::String text;
        path.getFullPath(text);
        path.ascend();
    }
    // The inner scope has ended the first archive, so the file type is read from byte 0 again,
    // over the same bytes the path was read from.
    stream.rewind();
    FNewArchive archive(&stream, false);
    FFileType type;
    type.load(archive);
    type.isValid();
    return 0;
}
