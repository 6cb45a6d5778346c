#pragma once
#include "platform/audio/audiodevice.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

// An ALSA playback device: two float outputs written with blocking writes
// from a thread of its own, which the device's period paces. Answers false
// from available() when built without ALSA.
class AlsaDevice : public ThreadedDevice
{
public:
    AlsaDevice(std::string pcmName, const char* displayName);
    ~AlsaDevice() override;

    static bool available();
    // True when the PCM opens for playback (no parameters set).
    static bool canOpen(const char* pcmName);
    // One device per sound card with a playback PCM, in card order.
    static std::vector<std::shared_ptr<Device>> listPlayback();

    uint64_t periodsWritten() const { return periods.load(std::memory_order_acquire); }

protected:
    int32_t startIO() override;
    void stopIO() override;

private:
    void loop() override;
    std::string pcmName;
    void* pcm = nullptr; // snd_pcm_t, kept out of this header
    std::atomic<uint64_t> periods { 0 };
};

} // namespace platform::audio
