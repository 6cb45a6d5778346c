// Cursor files from outside, read as the skins' cursor nodes read them; a
// cursor that reads turns into pixels and its record reads back the same.
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/ucursorfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    UCursorImage image;
    if (readCursorFile(&stream, image) == UCursorFileResult::read) {
        std::vector<uint32_t> pixels;
        image.toPixels(pixels);
        std::vector<uint8_t> record;
        image.toRecord(record);
        UCursorImage back;
        if (!back.fromRecord(record.data(), record.size()) || std::memcmp(&back, &image, sizeof image) != 0)
            std::abort();
    }
    UCursorImage fromRecord;
    fromRecord.fromRecord(copy.data(), copy.size());
    return 0;
}
