// BMP files from outside: read whole and as a format record only. A file
// that reads gives a bitmap whose size matches its pixel memory.
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/xml/fattributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    for (int32_t flags : { 0, 1 }) {
        FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
        auto* handler = new UBitmapFileHandler;
        auto* bitmap = new UDIBitmap;
        FAttributes attributes;
        if (handler->read(bitmap, &stream, 32, flags, &attributes) && flags == 0) {
            if (!bitmap->getPixels() || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
                std::abort();
            bitmap->getPixel(bitmap->getWidth() - 1, bitmap->getHeight() - 1);
        }
        bitmap->release();
        handler->release();
    }
    return 0;
}
