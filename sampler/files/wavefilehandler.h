#pragma once
#include "sampler/files/audiofile.h"

// RIFF WAVE: little-endian chunks "RIFF", "fmt ", "data" and the instrument
// data of "smpl" and "inst". Integer data is written with format tag 1, float
// data with tag 3; extensible files are read by their sub-format. Every count
// read is checked against the file's length.
class WaveFileHandler : public AudioFileHandler
{
public:
    static constexpr int32_t kFileType = 0x2E574156; // '.WAV'

    explicit WaveFileHandler(AudioFile& owner);

    bool readHeader() override;
    bool writeHeader() override;
    bool updateHeader() override;
};
