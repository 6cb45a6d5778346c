#pragma once
#include "framework/core/fthread.h"
#include "platform/rewire/rewirepanellib.h"
#include "platform/rewire/rewiresharedmemory.h"

#include <atomic>
#include <cstdint>

namespace ReWireFramework {

// The fifteen functions of the panel library as the panel binds them.
struct ReWireLibrary
{
    int32_t (*RWPOpenImp)(int32_t version) = nullptr;
    int32_t (*RWPCloseImp)() = nullptr;
    int32_t (*RWPIsCloseOKImp)(bool* closeOK) = nullptr;
    int32_t (*RWIsReWireMixerAppRunningImp)(bool* running) = nullptr;
    int32_t (*RWPLoadDeviceImp)(const char* device) = nullptr;
    void (*RWPUnloadDeviceImp)(const char* device) = nullptr;
    int32_t (*RWPRegisterDeviceImp)(const char* deviceFile) = nullptr;
    int32_t (*RWPUnregisterDeviceImp)(const char* deviceFile) = nullptr;
    int32_t (*RWPComConnectImp)(const char* signature, platform::rewire::RWPComHandle* handle) = nullptr;
    int32_t (*RWPComCheckConnectionImp)(platform::rewire::RWPComHandle handle) = nullptr;
    void (*RWPComDisconnectImp)(platform::rewire::RWPComHandle handle) = nullptr;
    int32_t (*RWPComDoesMessageFitImp)(platform::rewire::RWPComHandle, uint16_t, uint16_t, bool*) = nullptr;
    int32_t (*RWPComSendImp)(platform::rewire::RWPComHandle, uint16_t channel, uint16_t size,
                             const void* message) = nullptr;
    int32_t (*RWPComReadImp)(platform::rewire::RWPComHandle, uint16_t channel, uint16_t* size, void* buffer,
                             uint16_t capacity) = nullptr;
    int32_t (*RWPComBytesAvailableImp)(platform::rewire::RWPComHandle, uint16_t channel, uint16_t* size) = nullptr;
};

// Our own library, linked into the player.
const ReWireLibrary& linkedReWireLibrary();
// Tests put another in its place (null: no library installed); the
// default is the linked one. Takes effect at the next binding.
void setReWireLibrarySource(const ReWireLibrary* library);
void resetReWireLibrarySource();
// Binds the library: 1 bound and opened, 6 already bound, 8 no library,
// 101 a function missing, or what RWPOpenImp answered.
int32_t openReWireLibrary();
// RWPCloseImp; on 1 the bindings are cleared.
int32_t closeReWireLibrary();
// The bound functions, or null.
const ReWireLibrary* boundReWireLibrary();

// The panel of a ReWire device: opens the library, asks for a running
// mixer, registers the device file, connects by the device's signature and
// exchanges messages on channel 0. The last one made is the current one and
// receives every message. Main thread.
class ReWirePanelApp
{
public:
    static constexpr int32_t kMessageBufferBytes = 8192;
    static constexpr const char* kOpenFailedText = "Failed to open ReWire Subsystem! Please reinstall the application.";
    static constexpr const char* kNoMixerText = "No ReWire Mixer application is present! Please start one.";
    static constexpr const char* kLoadFailedText =
        "Unable to load ReWire device. Please make sure it is installed correctly.";
    static constexpr const char* kConnectFailedText = "Unable to connect to device!";

    ReWirePanelApp();
    virtual ~ReWirePanelApp();
    ReWirePanelApp(const ReWirePanelApp&) = delete;
    ReWirePanelApp& operator=(const ReWirePanelApp&) = delete;

    // The library open and a mixer running.
    virtual bool open();
    virtual void close();
    virtual bool isCloseOK();
    virtual void onNoMixer() {}
    // Reads the connection's waiting messages into the current panel.
    virtual void idle();
    // 'RMsg' 'quit' goes to onQuit; anything else is ignored.
    virtual void onMessage(const uint8_t* message, int32_t size);
    virtual void onQuit(const uint8_t* message, int32_t size) = 0;
    virtual void reportError(const char* text) = 0;

    // The device file in the application's folder (the bundle's Contents),
    // registered; 1 and 105 count as done.
    bool registerDevice(const char* fileName);
    bool loadDevice(const char* device);
    void unloadDevice(const char* device);
    bool connect(const char* signature);
    // The message's size comes from its header; false without a live connection.
    bool send(const void* message);
    void disconnect();

    bool isOpened() const { return opened; }
    bool isDeviceLoaded() const { return deviceLoaded; }
    bool isConnected() const { return connection && connection->handle; }

    static ReWirePanelApp* getCurrent();

protected:
    struct Connection
    {
        platform::rewire::RWPComHandle handle = nullptr;
    };

    bool opened = false;
    bool deviceLoaded = false;
    Connection* connection = nullptr;
};

// The panel's half of the shared-memory bridge: the shared objects, the
// audio format from 'AInf' (answered 'pRdy') and the request loop that its
// serving thread runs. What a request does is the subclass's business.
class ReWireBridgePanelApp : public ReWirePanelApp
{
public:
    ReWireBridgePanelApp() = default;
    ~ReWireBridgePanelApp() override;

    // 'AInf' of exactly 20 bytes: onAudioInfo, then 'pRdy'. Others as the base.
    void onMessage(const uint8_t* message, int32_t size) override;
    // Main thread: the payload's block size and sample rate.
    virtual void onAudioInfo(const uint8_t* payload);
    // The serving thread: one request in the shared objects.
    virtual void processRequest(platform::rewire::ReWireSharedMemory& memory) = 0;
    virtual void startServing() = 0;
    virtual void stopServing() = 0;

    // The serving thread's loop: waits for StartSignal, serves, posts
    // StopSignal, until stop is asked. Takes no lock and allocates nothing.
    void serveRequests();
    // Wakes and ends the loop, stops serving and closes the shared objects.
    void stop();
    bool openAndAnnounce(const char* ipcName, int32_t channels);
    bool sendDriverMode(bool flag);
    // A message of the header only.
    bool sendCode(uint32_t code);

    platform::rewire::ReWireSharedMemory& getMemory() { return memory; }
    int32_t getBlockSize() const { return blockSize.load(std::memory_order_acquire); }
    float getSampleRate() const { return sampleRate.load(std::memory_order_acquire); }

protected:
    platform::rewire::ReWireSharedMemory memory;
    std::atomic<int32_t> stopRequested { 0 };
    std::atomic<int32_t> blockSize { 1024 };
    std::atomic<float> sampleRate { 44100.0f };
};

} // namespace ReWireFramework

// Runs the bridge's request loop.
class ReWireThread : public FThread
{
public:
    explicit ReWireThread(ReWireFramework::ReWireBridgePanelApp* bridge)
        : bridge(bridge)
    {
    }
    int32_t run() override;

private:
    ReWireFramework::ReWireBridgePanelApp* bridge;
};
