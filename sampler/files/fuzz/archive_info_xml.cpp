// "archive.xml" of a content archive, as a description and as a maker's file;
// a valid description is written back into a new archive and read again.
#include "framework/files/fmemorystream.h"
#include "sampler/files/archiveinfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->seek(0, kSeekSet);
    ArchiveInfo* info = ArchiveInfo::readFromStream(stream);
    if (info) {
        if (!info->isValid())
            abort();
        FTypes::String text;
        for (const char* key : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website", "GUID", "Path" })
            info->getValue(text, key);
        info->getGuidText(text, true);
        if (text.length() != 38)
            abort();
        info->release();
    }
    stream->seek(0, kSeekSet);
    auto* maker = new ManufacturerInfo;
    {
        ArchiveInfoParser parser(stream, maker);
        parser.parse(nullptr);
    }
    maker->release();
    stream->release();
    return 0;
}
