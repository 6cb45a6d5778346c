#pragma once
#include <cstdint>

class VstFileStream;

// One loop of a zone as stored in the zone chunk: 48 bytes, four doubles then
// four int32 in the stream's byte order. Modes: 0 none, 1 continuous,
// 2 single, 3 one-shot, 4 reverse (on a sustain loop: play the zone backwards).
class VstSampleLoop
{
public:
    static constexpr int32_t kStoreSize = 48;

    VstSampleLoop() = default;
    VstSampleLoop(const VstSampleLoop&) = default;
    VstSampleLoop& operator=(const VstSampleLoop&) = default;
    virtual ~VstSampleLoop() = default;

    virtual void reset();
    virtual int32_t getStoreSize() { return kStoreSize; }
    // False on a short read, which leaves every field as it was.
    // Negative start, end, reserved1 and reserved3 are stored as 0.
    virtual bool read(VstFileStream* stream);
    virtual bool write(VstFileStream* stream);

    // Mode 1 or 2 and longer than 0 frames.
    bool isActive() const { return (mode == 1 || mode == 2) && end - start > 0; }

    double start = 0;
    double end = 0; // the frame after the last looped frame
    double tune = 0;
    double reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
    int32_t fade = 0;
    int32_t mode = 0;
};
