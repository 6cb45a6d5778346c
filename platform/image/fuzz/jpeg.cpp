// JPEG bytes from outside.
#include "platform/image/jpeg.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB are dropped undecoded; one of exactly 1048576 bytes still reaches
    // readJpeg, whose result is ignored.
    if (size > (1u << 20))
        return 0;
    platform::image::Pixels pixels;
    std::string error;
    platform::image::readJpeg(data, size, pixels, error);
    return 0;
}
