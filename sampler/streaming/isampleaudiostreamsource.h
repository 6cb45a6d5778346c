#pragma once
#include <cstdint>

class SampleAudioFileNewDs;

// What a zone offers the disk streaming: its streamed file, its channel count,
// and the zone settings that decide which pages are preloaded and how fast the
// zone may play. Read on the thread that edits the zone or loads programs; the
// render thread asks only for the file and the channel count.
class ISampleAudioStreamSource
{
public:
    virtual SampleAudioFileNewDs* getStream() = 0;
    virtual int32_t getChannelCount() = 0;

    // First and last (inclusive) frame played.
    virtual double getPlayStart() const = 0;
    virtual double getPlayEnd() const = 0;
    // Frames that must stay in memory after the start.
    virtual int32_t getPreloadMinimum() const = 0;
    virtual int32_t getKeyLow() const = 0;
    virtual int32_t getKeyHigh() const = 0;
    virtual int32_t getRootKey() const = 0;
    virtual int32_t getCoarseTune() const = 0;
    // 0..10, 5 is no shift.
    virtual int32_t getOctave() const = 0;
    virtual uint32_t getZoneFlags() const = 0;
    // Seconds of each sample kept in memory.
    virtual double getPreloadSeconds() const = 0;

    virtual ~ISampleAudioStreamSource() = default;
};
