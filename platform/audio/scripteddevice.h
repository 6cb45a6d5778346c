#pragma once
#include "platform/audio/audiodevice.h"

#include <cstdint>
#include <string>

namespace platform::audio {

// A device for tests: its shape comes from a script, and a cycle runs when
// the test calls cycle(), on the test's thread, stamped with the current
// clock. Every property of the model can be changed or dropped.
class ScriptedDevice : public Device
{
public:
    struct Script
    {
        std::string name = "Scripted Device";
        std::string manufacturer = "Brisel";
        uint32_t transport = kTransportVirtual;
        uint32_t inputs = 0;
        uint32_t outputs = 2;
        double rate = 44100;
        uint32_t minFrames = 32;
        uint32_t maxFrames = 4096;
        uint32_t frames = 512;
        bool alive = true;
        bool refuseStart = false;
        bool unreadableFrameRange = false;
        // Buffers the cycle hands over beyond the reported layout.
        uint32_t extraOutputBuffers = 0;
    };

    explicit ScriptedDevice(const Script& script);

    // One I/O cycle; false when the device is not running.
    bool cycle();
    // The frames of the last cycle's first output buffer, interleaved.
    const float* lastOutput() { return outputList().count ? static_cast<const float*>(outputList().buffers[0].data) : nullptr; }
    uint32_t lastOutputChannels() { return outputList().count ? outputList().buffers[0].channels : 0; }
    float* nextInput() { return inputList().count ? static_cast<float*>(inputList().buffers[0].data) : nullptr; }
    uint64_t cycles() const { return cycleCount; }
    uint32_t starts() const { return startCount; }

    // Changes a value as the hardware would, and tells the listeners.
    void change(Scope scope, uint32_t property, const void* data, uint32_t size);
    void drop(Scope scope, uint32_t property) { undefine(scope, property); }
    void setAlive(bool on);

protected:
    int32_t startIO() override;
    void stopIO() override {}

private:
    Script script;
    uint64_t frameCount = 0;
    uint64_t cycleCount = 0;
    uint32_t startCount = 0;
};

} // namespace platform::audio
