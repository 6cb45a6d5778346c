#pragma once
#include "sampler/files/audiofile.h"

#include <cstdint>
#include <vector>

// One slice of a sliced loop.
struct AudioFileSlice
{
    int32_t start = 0;
    int32_t length = 0;
    int32_t position = 0; // the musical position the sliced-loop source gave
};

struct AudioFileSliceInfo
{
    double tempo = 120; // BPM
    std::vector<AudioFileSlice> slices;
};

// AIFF and AIFC: big-endian chunks "FORM", "COMM", "SSND", markers and
// instrument data for loops, an application chunk marking float data and one
// carrying the slices of a sliced loop. Writes AIFF, or AIFC "fl32" for float
// data. Every count and offset read is checked against the file's length.
class AIFFFileHandler : public AudioFileHandler
{
public:
    static constexpr int32_t kFileType = 0x41494646; // 'AIFF'

    explicit AIFFFileHandler(AudioFile& owner);

    bool readHeader() override;
    bool writeHeader() override;
    bool updateHeader() override;

    AudioFileSliceInfo& getSliceInfo() { return sliceInfo; }
    bool hasSliceData() const { return hasSlices; }
    // Set by the importer of sliced loops before it creates a file.
    void setHasSlices(bool on) { hasSlices = on; }

    // The 80-bit extended sample rate field.
    static double extendedToDouble(const uint8_t bytes[10]);
    static void doubleToExtended(double value, uint8_t bytes[10]);

private:
    bool writeInstrument();
    bool writeSlices();

    AudioFileSliceInfo sliceInfo;
    bool hasSlices = false;
};
