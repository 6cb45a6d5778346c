// The AIFF/AIFC and WAVE header readers over any bytes (the first byte picks
// the name, and so the reader tried first), then every frame read as floats,
// one channel and raw.
#include "sampler/files/audiofile.h"
#include "sampler/files/fuzz/fuzzfiles.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20)) return 0;
    std::string path = fuzzWrite((data[0] & 1) ? "input.wav" : "input.aif", data + 1, size - 1);
    VstPath p(path.c_str());
    auto* file = new AudioFile(&p, 1);
    if (file->getHandler()) {
        int64_t frames = file->getFrames();
        int32_t channels = file->getChannels();
        if (frames < 0 || channels <= 0 || file->getDataStart() + frames * file->getFrameSize() > int64_t(size - 1))
            abort();
        int64_t n = frames < 4096 ? frames : 4096;
        if (n > 0) {
            std::vector<float> out(size_t(n * channels));
            file->seekFrame(0);
            file->readFloat(n, out.data());
            file->seekFrame(0);
            file->readFloatChannel(n, out.data(), channels - 1);
            file->seekFrame(0);
            file->readFrames(n, out.data());
        }
        AudioFileInstrument* in = file->getInstrument();
        if (in->hasInstrument && frames > 0
            && (in->sustainLoopStart >= frames || in->sustainLoopEnd >= frames || in->releaseLoopEnd >= frames))
            abort();
    }
    file->release();
    return 0;
}
