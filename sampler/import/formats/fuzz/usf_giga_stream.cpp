// The GigaStudio wave decoder over the input. First byte: bits 0-1 channels
// (1 to 3), bit 2 24-bit plain data, bits 3-7 the block size in 64 frames (0
// plain). Every frame is read, forward, then once more from the middle.
#include "sampler/import/formats/usfstreamgiga.h"
#include "sampler/import/model/usfsamp.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    char path[] = "/tmp/usfgigafuzz-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    bool ok = ::write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1);
    ::close(fd);
    if (ok) {
        UsfSamp sample;
        sample.channels = static_cast<uint16_t>(1 + (data[0] & 3) % 3);
        sample.bitsPerSample = (data[0] & 4) != 0 ? 24 : 16;
        int32_t blockSize = (data[0] >> 3) * 64;
        sample.setRange(4096, 0, 0);
        UsfStreamGiga stream;
        stream.bind(nullptr, &sample);
        if (stream.openFile(path, 0, blockSize)) {
            std::vector<int16_t> shorts(size_t(4096) * 3);
            std::vector<float> floats(size_t(4096) * 3);
            while (stream.readFrames16(shorts.data(), 700) > 0) {
            }
            stream.setPosition(1000);
            stream.readFramesFloat(floats.data(), 3000);
        }
    }
    ::unlink(path);
    return 0;
}
