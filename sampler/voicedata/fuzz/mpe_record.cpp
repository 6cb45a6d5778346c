// Multi-point envelope records (both versions) read into an envelope that a
// player then runs through a note.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    MultiPointEnvelope env;
    env.read(stream);
    if (env.getCount() > 32 || env.getSustainPoint() < 0 || env.getSustainPoint() >= env.getCount()) abort();
    MPEProcessor player(44100.0);
    player.loadFrom(env);
    player.setTempo(200.0);
    player.start(100);
    float out[512];
    for (int32_t i = 0; i < 8; ++i) player.process(out, 512);
    player.release(false);
    for (int32_t i = 0; i < 8; ++i) player.process(out, 512);
    player.release(true);
    player.process(out, 512);
    return 0;
}
