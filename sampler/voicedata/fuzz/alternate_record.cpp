// Alternation records read and then played through a few notes.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/alternate.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    Alternate alt;
    // The result is ignored: whatever a failed read leaves must still play.
    alt.read(stream);
    for (int32_t i = 0; i < 32; ++i) {
        // 37 is odd, so the 32 keys are all different: 0, 37, 74, 111, 20 and so on.
        int32_t key = (i * 37) & 127;
        int32_t v = alt.handleKey(key, i * 7) ? alt.currentValue(key) : alt.advance(key);
        if (alt.getCount() == 0 && v != -1) abort();
    }
    return 0;
}
