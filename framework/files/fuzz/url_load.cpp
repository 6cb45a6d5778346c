// Stored URLs as object archives hold them, in both class versions.
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/furl.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Past 1 MiB the input is skipped, which keeps the int32_t size exact.
    if (size > (1u << 20))
        return 0;
    FMemoryStream stream(const_cast<uint8_t*>(data), int32_t(size));
    {
        FNewArchive archive(&stream, false);
        FUrl url("");
        url.load(archive);
        FTypes::String text;
        url.toString(text);
    }
    // The second pass starts at byte 0 again and lets the archive create the object by class name;
    // the result may be null and is released here.
    stream.rewind();
    FNewArchive archive(&stream, false);
    if (CmObject* read = archive.readObject("FUrl"))
        read->release();
    return 0;
}
