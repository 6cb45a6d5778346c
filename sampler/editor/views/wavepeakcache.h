#pragma once
#include "sampler/editor/controllers/vseditorviews.h"

#include <cstdint>
#include <vector>

class AudioFile;
class CDrawContext;
class VstPath;

// Peak bytes of one channel of a sample, one upward and one downward byte
// (0..255) per run of frames, from the audio file's peak cache. The sound
// page's waveform editor draws it behind its envelopes.
class WavePeakCache : public IWavePeakCache
{
public:
    static constexpr int32_t kMaxColumns = 16383;

    // False, and not valid, when the file has no peaks to give. Above
    // kMaxColumns columns the frames per column are stretched to fit.
    bool load(AudioFile* audio, int32_t channel, int32_t framesPerColumn);
    // Opens the file for reading only while it loads.
    bool loadFile(const VstPath* path, int32_t channel, int32_t framesPerColumn) override;
    void clear() override;

    // The peaks over rect, one column of pixels per framesPerPixel frames,
    // starting firstPixel pixels into the sample.
    void draw(CDrawContext* context, const URect& rect, int32_t firstPixel, double framesPerPixel) const;
    // The mean of the bytes over a pixel's columns, 0..1.
    float averagePeak(const uint8_t* peaks, int32_t column, double columnsPerPixel) const;

    bool isValid() const override { return valid; }
    int32_t getPeakCount() const override { return int32_t(up.size()); }
    const uint8_t* getMinPeaks() const override { return down.data(); }
    const uint8_t* getMaxPeaks() const override { return up.data(); }
    double getFramesPerPeak() const override { return framesPerColumn; }
    float getSampleRate() const override { return sampleRate; }
    int32_t getFramesPerColumn() const { return framesPerColumn; }

private:
    std::vector<uint8_t> up;
    std::vector<uint8_t> down;
    int32_t framesPerColumn = 16;
    float sampleRate = 44100.0f;
    bool valid = false;
};
