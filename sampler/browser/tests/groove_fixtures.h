#pragma once
// Zero-X groove files and the mono WAVE files they cut, written by the tests
// (see tests/README.md).
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/wavefilehandler.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace groovetest {

inline void le32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// A groove file: markers at the positions, named as given (empty names are
// named by the reader), the wave file's path and a base key (-1 none).
inline std::string grooveBytes(const std::vector<uint32_t>& positions, const std::vector<std::string>& names,
    const std::string& wavePath, int32_t baseKey = -1)
{
    const uint32_t key = 7;
    std::string s;
    le32(s, 51);
    std::string header(51, '\0');
    header.replace(0, 11, "Zero-X Grid");
    for (int i = 0; i < 4; ++i) header[size_t(43 + i)] = char(key >> (8 * i));
    s += header;
    s += "Positions";
    le32(s, uint32_t(positions.size()));
    for (uint32_t p : positions) le32(s, p ^ (key * key));
    s += "Names";
    le32(s, uint32_t(names.size()));
    for (const std::string& n : names) {
        le32(s, uint32_t(n.size()));
        s += n;
    }
    s += "Peaks";
    le32(s, 2);
    le32(s, 0);
    le32(s, 0);
    s += "Wav Path";
    le32(s, uint32_t(wavePath.size()));
    s += wavePath;
    if (baseKey >= 0) {
        s += "Extras 1";
        le32(s, 44);
        le32(s, uint32_t(baseKey));
        s += std::string(40, '\0');
    }
    return s;
}

// Markers every step frames, named "s0", "s1"...
inline std::string grooveOfSlices(int32_t markers, uint32_t step, const std::string& wavePath, int32_t baseKey = -1)
{
    std::vector<uint32_t> positions;
    std::vector<std::string> names;
    for (int32_t i = 0; i < markers; ++i) {
        positions.push_back(uint32_t(i) * step);
        names.push_back(std::string("s") + std::to_string(i));
    }
    return grooveBytes(positions, names, wavePath, baseKey);
}

// A new mono 16-bit 44.1 kHz WAVE file at the path, not yet created.
inline AudioFile* newMonoWave(const std::string& path)
{
    VstPath p(path.c_str());
    auto* f = new AudioFile(&p, 1);
    f->setHandler(new WaveFileHandler(*f));
    f->setChannels(1);
    f->setBitsPerSample(16);
    f->setFrameSize(2);
    f->setSampleRate(44100);
    f->setSampleFormat(AudioFile::kSignedInteger);
    return f;
}

inline bool writeWave(const std::string& path, int32_t frames)
{
    std::vector<int16_t> data(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) data[size_t(i)] = int16_t(std::lrint(12000.0 * std::sin(double(i) * 0.05)));
    AudioFile* f = newMonoWave(path);
    bool ok = f->create() && f->writeFrames(frames, data.data()) == frames && f->close();
    f->release();
    return ok;
}

} // namespace groovetest
