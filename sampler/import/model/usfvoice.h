#pragma once
#include <cstdint>

class UsfSamp;

// The sound of one zone: one sample, or two that sound as left and right,
// plus the zone's own values that replace the samples' when given. The voice
// holds counted references: a sample with a folder belongs to the folder, one
// without is deleted when the last voice releases it. One thread at a time.
class UsfVoice
{
public:
    static constexpr int32_t kMaxSamples = 2;
    // A fine tune of this value or more is "not given".
    static constexpr int32_t kNoFineTune = 9999;

    UsfVoice() = default;
    UsfVoice(const UsfVoice&) = delete;
    UsfVoice& operator=(const UsfVoice&) = delete;
    virtual ~UsfVoice();

    // A new folderless sample held by this voice; null when two are held.
    UsfSamp* newSample();
    // Ignored when two are held.
    void addSample(UsfSamp* sample);
    void removeSample(int32_t index);
    int32_t getSampleCount() const { return sampleCount; }
    bool isEmpty() const { return sampleCount == 0; }
    UsfSamp* getSample(int32_t index) const;
    int32_t getChannelCount() const;
    bool isStereo() const { return getChannelCount() == 2; }
    bool isSingleStereo() const;
    // Whether the voice can play as one stereo zone.
    bool isStereoPair() const;

    void setRootKey(int32_t key) { rootKey = key; }
    void setFineTune(int32_t cents) { fineTune = cents; }
    void setStart(int32_t frame) { start = frame; }
    void setEnd(int32_t frame) { end = frame; }
    void setLoopTune(int32_t cents) { loopTune = cents; }
    void setLoopType(int32_t code) { loopType = code; }
    void setLoopFade(int32_t frames) { loopFade = frames; }
    void setLoop(int32_t first, int32_t last);

    int32_t getRootKey() const;
    int32_t getFineTune() const;
    // By channel: -1 the voice as a whole (its first sample), 0 and 1 the
    // channels; a channel past the voice's channels answers 0.
    int32_t getStart(int32_t channel) const;
    int32_t getEnd(int32_t channel) const;
    int32_t getLoopStart(int32_t channel) const;
    int32_t getLoopEnd(int32_t channel) const;
    int32_t getLoopTune(int32_t channel) const;
    int32_t getLoopType(int32_t channel) const;
    bool hasLoop() const { return getLoopType(-1) > 0; }
    int32_t getLoopFade() const { return loopFade; }
    // Channel -1: the largest of the held samples.
    int32_t getFrameCount(int32_t channel) const;
    int32_t getSampleRate() const;
    int32_t getBitsPerSample() const;
    int64_t getDataSize() const;
    bool isExternal() const;
    bool isConverted() const;
    void setConverted(bool on);

    // The file name under which the zone's audio is stored: at most size
    // characters and a terminating zero, so the buffer holds size + 1 bytes.
    // Names cut to fit end in two characters from the first sample's index so
    // that they stay distinct; "-L" or "-R" marks a channel of an interleaved
    // stereo sample. Answers the length written, 0 for a channel the voice
    // does not have.
    int32_t makeSampleName(int32_t channel, char* buffer, int32_t size) const;

    // Meant for an empty voice: the own samples are not released.
    void copyFrom(const UsfVoice& other);
    // Releases every sample and forgets every override.
    void clear();

private:
    const UsfSamp* selectSample(int32_t channel) const;
    static void releaseSample(UsfSamp* sample);

    UsfSamp* samples[kMaxSamples] = {};
    int32_t sampleCount = 0;
    int32_t rootKey = -1;
    int32_t start = -1;
    int32_t end = 0;
    int32_t loopStart = -1;
    int32_t loopEnd = -1;
    int32_t loopTune = 0;
    int32_t loopType = 0;
    int32_t fineTune = kNoFineTune;
    int32_t loopFade = 0;
};
