// A module with a copy of the drawing layer of its own, for the unload tests:
// its entry decodes the image file it is given, as a skin's bitmap is loaded,
// and lets the bitmap go.
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/udibitmap.h"

#include <cstdint>

// The width of the decoded bitmap; 1 when nothing was read.
extern "C" __attribute__((visibility("default"))) int32_t drawModuleDecode(const uint8_t* bytes, int32_t count)
{
    auto* stream = new FMemoryStream(const_cast<uint8_t*>(bytes), count);
    auto* bitmap = new UDIBitmap(stream, 32);
    const int32_t width = bitmap->getWidth();
    bitmap->release();
    stream->release();
    return width;
}
