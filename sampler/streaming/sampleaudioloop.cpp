/*
 * Turns a loop description into integer frame positions, flags and, where a fade is wanted, a
 * ready-mixed crossfade buffer. Building starts by clearing the previous result, so one object can
 * be built again. The file is opened only while the crossfade is mixed and is closed before
 * building ends. The active flag is set last, so every earlier return leaves the loop inactive.
 */
#include "sampler/streaming/sampleaudioloop.h"

#include "sampler/files/audiofile.h"
#include "sampler/files/vstsamplememory.h"

SampleAudioLoop::~SampleAudioLoop()
{
    freeBuffer();
}

void SampleAudioLoop::freeBuffer()
{
    // Clearing the pointer keeps a later build or the destructor from freeing the same floats
    // twice.
    gSampleMemory->freeFloats(fadeBuffer);
    fadeBuffer = nullptr;
}

bool SampleAudioLoop::equals(const SampleLoopDescription& d) const
{
    return loopStart == int32_t(d.start) && loopEnd == int32_t(d.end) && mode == d.mode && tune == d.tune
        && fadeLength == d.fade;
}

bool SampleAudioLoop::build(int32_t index, const SampleLoopDescription* d, const VstPath* path)
{
    flags = loopLength = fadeLength = 0;
    tune = 0;
    fadeSourceStart = fadeRegionStart = fadeRegionEnd = 0;
    loopIndex = index;
    channels = 0;
    freeBuffer();
    if (!d) {
        loopStart = loopEnd = mode = 0;
        return true;
    }
    // Frames beyond 32 bits are no loop of a playable file.
    auto frame = [](double v) { return v >= 0 && v < 2147483647.0 ? int32_t(v) : 0; };
    loopStart = frame(d->start);
    loopEnd = frame(d->end);
    mode = d->mode;
    // Backward play is only a flag here: the loop stays inactive with both ends at 0, yet the
    // build counts as successful.
    if (index == 0 && mode == 4) {
        loopStart = loopEnd = 0;
        flags |= kBackward;
        return true;
    }
    if (mode != 1 && mode != 2) return true;
    loopLength = loopEnd - loopStart;
    if (loopLength <= 0) {
        loopLength = 0;
        return true;
    }
    int32_t x = d->fade;
    if (x > 0) {
        // Half the fade lies before loopStart, so it must fit there: with loopStart 300, a fade of
        // 1000 becomes 600 and its source starts at frame 0.
        if (x / 2 > loopStart) x = 2 * loopStart;
        if (x > kMaxFade) x = kMaxFade;
        if (x > loopLength) x = loopLength;
    }
    fadeSourceStart = loopStart;
    fadeRegionStart = fadeRegionEnd = loopEnd;
    bool prepared = true;
    if (x > 0) {
        fadeLength = x;
        auto* file = new AudioFile(path, 1);
        if (!file->getHandler() || !(file->getState() & AudioFile::kStateOpen) || file->getChannels() <= 0) {
            fadeLength = 0;
            file->close();
            file->release();
            prepared = false;
        } else {
            channels = file->getChannels();
            const int32_t h = fadeLength / 2;
            // With a loop from 1000 to 5000 and a fade of 200, the source starts at 900 and the
            // region is 4900 to 5100. The jump back by 4000 then lands on 1100, just where the
            // faded-in source has arrived.
            fadeSourceStart = loopStart - h;
            fadeRegionStart = loopEnd - h;
            fadeRegionEnd = loopEnd + h;
            const int64_t count = int64_t(fadeLength + 1) * channels;
            fadeBuffer = gSampleMemory->allocateFloats(count);
            float* other = gSampleMemory->allocateFloats(count);
            if (!fadeBuffer || !other) {
                prepared = false;
            } else {
                // Frames the file does not hold read as silence.
                for (int64_t i = 0; i < count; ++i)
                    fadeBuffer[i] = other[i] = 0;
                file->seekFrame(fadeSourceStart);
                file->readFloat(fadeLength + 1, fadeBuffer);
                file->seekFrame(fadeRegionStart);
                file->readFloat(fadeLength + 1, other);
                const double step = 1.0 / fadeLength;
                double w = 0;
                for (int32_t i = 0; i < fadeLength; ++i, w += step)
                    for (int32_t c = 0; c < channels; ++c) {
                        const int64_t k = int64_t(i) * channels + c;
                        // The weight rises from 0, so the mix starts as the frames around the loop
                        // end and moves towards those around its start.
                        fadeBuffer[k] = float(fadeBuffer[k] * w + other[k] * (1.0 - w));
                    }
            }
            gSampleMemory->freeFloats(other);
            file->close();
            file->release();
            if (!prepared) {
                freeBuffer();
                fadeLength = 0;
                fadeSourceStart = loopStart;
                fadeRegionStart = fadeRegionEnd = loopEnd;
            }
        }
    }
    tune = d->tune;
    if (mode == 2) flags |= kOnce;
    if (prepared) flags |= kActive;
    return prepared;
}
