#pragma once
#include "framework/base/cmobject.h"
#include "player/app/rewirepanelapp.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QuendrixMidiBlock;
class UTimer;
class VstPlug;

// The player as the panel of a ReWire device: decides at start-up whether a
// mixer drives the audio, answers its audio format and renders the
// instrument straight into the shared channel buffers for every request,
// with the mixer's tempo, position and MIDI (and, in hybrid mode, the
// player's own MIDI input). Polls the connection every 20 ms on the main
// thread; the requests run on the ReWire thread. One instance.
class QuendrixRewireEngine : public CmObject, public ReWireFramework::ReWireBridgePanelApp
{
    CM_DECLARE_IDENTITY(QuendrixRewireEngine, CmObject)
public:
    static constexpr int32_t kMaxEvents = 1024;
    static constexpr uint32_t kPollMs = 20;
    static constexpr int32_t kCloseWaitMs = 1000;
    static constexpr const char* kDefaultDeviceFile = "BriselReWire";

    static QuendrixRewireEngine* instance();
    static QuendrixRewireEngine* getInstance();
    static void destroyInstance();

    // "Timer": idle.
    int32_t receiveMessage(FMessage* message) override;

    // True: ReWire mode. Whatever a false answer leaves open is closed by closeBridge.
    bool openBridge();
    void closeBridge();
    // Main thread; with an instrument 'rInf' is sent and the thread started.
    void setPlugin(VstPlug* plug);
    VstPlug* getPlugin() const { return plugin; }

    void onNoMixer() override;
    void startServing() override;
    void stopServing() override;
    void onQuit(const uint8_t* message, int32_t size) override;
    void reportError(const char*) override {}
    // Main thread; waits for a running request to end before it changes buffers.
    void onAudioInfo(const uint8_t* payload) override;
    void processRequest(platform::rewire::ReWireSharedMemory& memory) override { processBlock(memory); }
    // The ReWire thread: one request. Takes no lock and allocates nothing.
    void processBlock(platform::rewire::ReWireSharedMemory& memory);

    bool isReady() const { return ready.load(std::memory_order_acquire) != 0; }
    double getSamplePosition() const { return samplePosition; }
    // Requests refused for their bounds, and served.
    int32_t getRefusedCount() const { return refused.load(); }
    int32_t getServedCount() const { return served.load(); }
    // The sleep of closeBridge; tests put their own in place.
    using Sleeper = void (*)(int32_t ms);
    static void setSleeper(Sleeper sleeper);
    // Where the instrument's outputs go, for tests; main thread, while ready.
    float* getOutputAddress(int32_t output) const;
    const float* getScratchBuffer() const { return scratchBuffer.data(); }

protected:
    QuendrixRewireEngine();
    ~QuendrixRewireEngine() override;

private:
    // Main thread: keeps the ReWire thread out of the buffers.
    void holdRequests();
    void freeArrays();

    std::unique_ptr<ReWireThread> thread;
    VstPlug* plugin = nullptr;
    std::vector<float> silenceBuffer;
    std::vector<float> scratchBuffer;
    float** inputs = nullptr;
    float** outputs = nullptr;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    // The block size the buffers hold; read by the ReWire thread while ready.
    int32_t appliedBlockSize = 0;
    double samplePosition = 0;
    std::atomic<int32_t> ready { 0 };
    std::atomic<int32_t> busy { 0 };
    std::atomic<int32_t> refused { 0 };
    std::atomic<int32_t> served { 0 };
    std::unique_ptr<QuendrixMidiBlock> events;
    UTimer* timer = nullptr;
};
