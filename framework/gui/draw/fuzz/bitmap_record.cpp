// Bitmap records from outside (archives' pictures, skin descriptions). A
// record that reads writes back and reads again as the same pixels.
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/ubitmaprecord.h"
#include "framework/gui/draw/udibitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB are skipped, which also keeps the casts of the size to int32_t in range.
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    // The same bytes are read with swapping off and on; an input may be a record in one order and
    // be refused in the other.
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
        stream.setByteSwap(swap);
        UDIBitmap* bitmap = readBitmapRecord(&stream);
        if (!bitmap)
            continue;
        FMemoryStream out;
        if (!writeBitmapRecord(&out, bitmap, 0))
            std::abort();
        // Writing leaves the position behind the record, so the second read has to start from the
        // beginning again.
        out.rewind();
        UDIBitmap* again = readBitmapRecord(&out);
        // The null test has to come first, and the width is compared before the pixel memory.
        if (!again || again->getWidth() != bitmap->getWidth()
            || std::memcmp(again->getPixels(), bitmap->getPixels(),
                           size_t(UDIBitmap::getRowBytes(bitmap)) * size_t(bitmap->getHeight())) != 0)
            std::abort();
        again->release();
        bitmap->release();
    }
    return 0;
}
