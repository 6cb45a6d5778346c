#pragma once
#include "platform/audio/audiodevice.h"

#include <atomic>
#include <memory>
#include <string>

namespace platform::audio {

// The JACK server as one device: a client of ours whose output ports are the
// device's outputs and whose input ports are its inputs, at the server's
// rate and buffer size (a change of either is told as 'fsiz' or 'stm#' and
// takes effect at the next start). The ports are made at the first start and
// kept, so connections made in a patchbay survive stops and starts; the
// first start connects out_1 and out_2 to the first two playback ports of
// the machine. A server that goes away makes the device lost. The process
// callback runs on JACK's thread, allocates nothing and takes no lock; the
// rest belongs to the control thread. Answers false from available() when
// built without JACK.
class JackDevice : public Device
{
public:
    static constexpr uint32_t kOutputs = 18;
    static constexpr uint32_t kInputs = 2;
    static constexpr const char* kName = "JACK";

    static bool available();
    // Null when no server answers; a server is never started for us.
    static std::shared_ptr<JackDevice> connect(const std::string& clientName);
    // Whether a server answers now.
    static bool serverAnswers();

    ~JackDevice() override;

    std::string key() const override { return "jack"; }
    // The name the server gave our client ("Quendrix", "Quendrix-01").
    const std::string& getClientName() const { return clientName; }
    // "client:out_3", "client:in_1"; index from 0.
    std::string portName(bool input, uint32_t index) const;
    uint64_t cyclesRun() const { return cycles.load(std::memory_order_acquire); }

    struct Hooks;

protected:
    int32_t startIO() override;
    void stopIO() override;
    void pollChanges() override;

private:
    JackDevice(void* client, double rate, uint32_t frames);
    void process(uint32_t frames);
    bool makePorts();
    void connectPlayback();

    void* client = nullptr; // jack_client_t, kept out of this header
    std::string clientName;
    void* outputs[kOutputs] = {};
    void* inputs[kInputs] = {};
    bool portsMade = false;
    bool connectedOnce = false;
    std::atomic<bool> portsReady { false };
    // The process callback runs cycles while active; stopIO waits while busy.
    std::atomic<bool> active { false };
    std::atomic<bool> busy { false };
    std::atomic<bool> gone { false };
    std::atomic<uint32_t> serverFrames { 0 };
    std::atomic<uint32_t> serverRate { 0 };
    // Written before active is set; the process thread's own afterwards.
    uint32_t preparedFrames = 0;
    uint64_t framesRun = 0;
    std::atomic<uint64_t> cycles { 0 };
};

} // namespace platform::audio
