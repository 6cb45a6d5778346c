/*
 * Answers the stream source interface straight from public fields, so a test can change a play
 * range, key range or preload time and the next getter call returns it. Coarse tune and octave
 * stay fixed at 0 and 5.
 */
#pragma once
#include "sampler/streaming/isampleaudiostreamsource.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

// A zone as the streaming sees it.
class StreamTestZone : public ISampleAudioStreamSource
{
public:
    SampleAudioFileNewDs* getStream() override { return file; }
    int32_t getChannelCount() override { return channels; }
    double getPlayStart() const override { return start; }
    double getPlayEnd() const override { return end; }
    int32_t getPreloadMinimum() const override { return minimum; }
    int32_t getKeyLow() const override { return keyLow; }
    int32_t getKeyHigh() const override { return keyHigh; }
    int32_t getRootKey() const override { return rootKey; }
    int32_t getCoarseTune() const override { return 0; }
    int32_t getOctave() const override { return 5; }
    uint32_t getZoneFlags() const override { return zoneFlags; }
    double getPreloadSeconds() const override { return seconds; }

    // Borrowed: the zone never deletes it, so the test keeps the file alive while the zone is in
    // use.
    SampleAudioFileNewDs* file = nullptr;
    int32_t channels = 1;
    double start = 0;
    double end = 0;
    int32_t minimum = 0;
    int32_t keyLow = 36;
    int32_t keyHigh = 72;
    int32_t rootKey = 60;
    uint32_t zoneFlags = 2; // untransposed: speed 1
    double seconds = 0.7;
};
