// Quick-control chunks read into a set and written again.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    VsUserParamSet set;
    set.readChunk(stream);
    // These length limits must hold even when the chunk was refused, since the read result is
    // ignored.
    for (int32_t i = 0; i < VsUserParamSet::kControls; ++i) {
        if (strlen(set.getControl(i).name) > 128 || strlen(set.getControl(i).path) > 1024) abort();
    }
    // The set is written in whatever state the read left it.
    VstMemoryStream out;
    out.setBigEndian(true);
    set.writeChunk(out);
    return 0;
}
