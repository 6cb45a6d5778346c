#pragma once
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"

#include <cstdint>
#include <string>
#include <vector>

// A mono 16-bit WAVE whose frame i holds the value (i mod 20000) - 10000, so
// every frame of a test range is told apart.
inline int16_t streamTestValue(int64_t frame) { return int16_t(frame % 20000 - 10000); }

inline std::string streamTestWave(const FilesTempFolder& folder, const char* name, int32_t frames,
    uint16_t channels = 1)
{
    std::vector<unsigned char> data;
    for (int32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c) {
            int16_t v = int16_t(streamTestValue(i) + c);
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(uint16_t(v) >> 8));
        }
    std::string path = folder.file(name);
    filesWriteBytes(path, audioWave(1, channels, 48000, 16, data));
    return path;
}
