// The peak-file reader over any bytes: a small stereo sample, the input as
// its cached peak file (newer than the sample), then a request for every
// channel and one for each channel.
#include "sampler/files/audiofile.h"
#include "sampler/files/fuzz/fuzzfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    // 1000 stereo 16-bit frames of a ramp.
    static std::vector<uint8_t> wave = [] {
        // The tag as the first bytes: g++ 12 takes an insert into the empty
        // vector for an overflow.
        std::vector<uint8_t> w {'R', 'I', 'F', 'F'};
        auto le32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                w.push_back(uint8_t(v >> (8 * i)));
        };
        auto le16 = [&](uint16_t v) {
            w.push_back(uint8_t(v));
            w.push_back(uint8_t(v >> 8));
        };
        le32(36 + 4000);
        w.insert(w.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
        le32(16);
        le16(1);
        le16(2);
        le32(44100);
        le32(176400);
        le16(4);
        le16(16);
        w.insert(w.end(), { 'd', 'a', 't', 'a' });
        le32(4000);
        for (int i = 0; i < 2000; ++i)
            le16(uint16_t(i * 31));
        return w;
    }();
    std::string samplePath = fuzzWrite("sample.wav", wave.data(), wave.size());
    struct timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    utimensat(AT_FDCWD, samplePath.c_str(), old, 0);
    VstPath p(samplePath.c_str());
    auto* file = new AudioFile(&p, 0);
    VstPath peak = file->peakFilePath();
    if (!peak.isEmpty()) {
        if (FILE* f = fopen(peak.getCString(), "wb")) {
            if (size)
                fwrite(data, 1, size, f);
            fclose(f);
        }
        std::vector<uint8_t> lo(200), hi(200);
        file->getPeaks(lo.data(), hi.data(), 100, -1);
        for (int32_t c = 0; c < 2; ++c)
            file->getPeaks(lo.data(), hi.data(), 100, c);
    }
    file->release();
    return 0;
}
