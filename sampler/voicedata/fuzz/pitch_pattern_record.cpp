// Pitch-pattern records read and then used to map and release keys.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/pitchpattern.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    PitchPattern pattern;
    int64_t before = stream.tell();
    // A refused record must leave the stream position where it was.
    if (!pattern.read(stream) && stream.tell() != before) abort();
    // mapKey gets keys masked to 0..127, while selectByKey also sees 128 to 139 and has to cope
    // with them.
    for (int32_t k = 0; k < 140; ++k) {
        int32_t out = pattern.mapKey(k & 127);
        if (out < 0 || out > 127) abort();
        pattern.selectByKey(k);
    }
    for (int32_t k = 0; k < 128; ++k) pattern.releaseKey(k);
    return 0;
}
