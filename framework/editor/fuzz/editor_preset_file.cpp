// Reads a single preset file of a folder list whose root tag is
// "Sound_EditPreset": the whole input is the file. An object read is
// written as a preset file again and must read back.
#include "framework/editor/fpresetpool.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    CmObject* object = readPresetFile(stream, "Sound_EditPreset");
    if (object) {
        auto* out = new FMemoryStream;
        if (writePresetFile(out, "Sound_EditPreset", object, true)) {
            out->rewind();
            CmObject* again = readPresetFile(out, "Sound_EditPreset");
            if (!again)
                abort();
            again->release();
        }
        out->decRef();
        object->release();
    }
    stream->decRef();
    return 0;
}
