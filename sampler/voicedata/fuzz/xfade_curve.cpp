// Crossfade-curve records (four points, then two) and their tables.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    XFadeEnvelope curve(4);
    curve.read(stream);
    VsParamCurve param;
    // Continues in the same stream where the first curve's read stopped, so one input feeds both.
    param.read(stream);
    uint16_t table[128];
    curve.fillTable(table);
    param.fillTable(table);
    for (int32_t i = 0; i < 4; ++i)
        if (curve.getX(i) > 127) abort();
    // The inverse is asked for a value the curve itself produced; only its return matters, not the
    // result.
    param.inverse(param.value(0.3f));
    return 0;
}
