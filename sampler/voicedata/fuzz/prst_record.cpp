// Effect-preset records read one after another.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/vseffectpreset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    VsEffectPreset preset;
    // The same preset takes each record on top of the last; reading ends at the first failure or
    // after 16 records.
    for (int32_t i = 0; i < 16 && preset.readRecord(stream); ++i)
        if (preset.getCount() > VsEffectPreset::kMaxValues) abort();
    return 0;
}
