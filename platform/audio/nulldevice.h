#pragma once
#include "platform/audio/audiodevice.h"

#include <atomic>
#include <memory>
#include <string>

namespace platform::audio {

// "Null Audio Device": two outputs that go nowhere, one cycle per buffer
// period of the current clock, on a thread of its own.
class NullDevice : public ThreadedDevice
{
public:
    NullDevice();
    ~NullDevice() override;

protected:
    int32_t startIO() override;
    void stopIO() override;

private:
    void loop() override;
};

// "WAV File Writer": two outputs written to a 32-bit float WAV file, as fast
// as the callback runs; its frame count is its clock. The file is written
// under a temporary name in the target's folder and renamed over the target
// once the frame limit is reached, so a render that is stopped early, or
// killed, leaves no partial file and an older file of that name unchanged.
class WavFileWriter : public ThreadedDevice
{
public:
    // frameLimit 0: no limit (the file is finished only by a stop).
    WavFileWriter(std::string path, uint64_t frameLimit, double rate = 44100);
    ~WavFileWriter() override;

    // True once the frame limit was reached and the file renamed.
    bool finished() const { return done.load(std::memory_order_acquire); }
    // Waits (bounded, real time) for the file; true when finished.
    bool waitFinished(int64_t ms);
    uint64_t framesWritten() const { return written.load(std::memory_order_acquire); }
    const std::string& getPath() const { return path; }

protected:
    int32_t startIO() override;
    void stopIO() override;

private:
    void loop() override;
    bool finish();
    void discard();
    std::string path;
    std::string temporary;
    uint64_t limit;
    int fd = -1;
    std::atomic<bool> done { false };
    std::atomic<uint64_t> written { 0 };
};

// Shared by the clocked backends: the host time of a frame count.
int64_t framesToNanos(uint64_t frames, double rate);

} // namespace platform::audio
