#pragma once
#include "platform/sys/byteorder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The audio hardware layer: devices with an input and an output side, each
// side one stream of interleaved float samples. Callers are written against
// properties named by four-character codes, listeners told of changes and one
// I/O callback per cycle. Properties and listeners belong to the control
// thread (and the device's notifications); the I/O callback runs on the
// device's own thread, or on the caller of ScriptedDevice::cycle.
namespace platform::audio {

using sys::fourCharCode;

// Answers of the property calls.
enum : int32_t {
    kNoError = 0,
    kUnknownProperty = int32_t(fourCharCode("who?")),
    kBadSize = int32_t(fourCharCode("!siz")),
    kNotWritable = int32_t(fourCharCode("nope")),
    kIllegalOperation = int32_t(fourCharCode("nope")) + 1,
    kDeviceFailed = int32_t(fourCharCode("!dev")),
};

// Properties. Sizes: texts are NUL-terminated bytes; 'fsz#' two doubles;
// 'stm#' and 'csc#' arrays of uint32_t; 'slay' a BufferList; 'sfmt' and
// 'pft ' one StreamFormat, 'pft#' an array of them; the rest uint32_t.
namespace prop {
constexpr uint32_t kDeviceList = fourCharCode("dev#"); // of the system: device ids
constexpr uint32_t kName = fourCharCode("name");
constexpr uint32_t kManufacturer = fourCharCode("makr");
constexpr uint32_t kTransport = fourCharCode("tran");
constexpr uint32_t kAlive = fourCharCode("livn");
constexpr uint32_t kRunning = fourCharCode("goin");
constexpr uint32_t kOverload = fourCharCode("over"); // notification only
constexpr uint32_t kBufferFrames = fourCharCode("fsiz");
constexpr uint32_t kBufferFrameRange = fourCharCode("fsz#");
constexpr uint32_t kStreams = fourCharCode("stm#");
constexpr uint32_t kStreamConfiguration = fourCharCode("slay");
constexpr uint32_t kStreamFormat = fourCharCode("sfmt");
constexpr uint32_t kPhysicalFormat = fourCharCode("pft ");
constexpr uint32_t kPhysicalFormats = fourCharCode("pft#");
constexpr uint32_t kLatency = fourCharCode("ltnc");
constexpr uint32_t kSafetyOffset = fourCharCode("saft");
constexpr uint32_t kClockSource = fourCharCode("csrc");
constexpr uint32_t kClockSources = fourCharCode("csc#");
constexpr uint32_t kStreamUsage = fourCharCode("suse");
constexpr uint32_t kVolumeDecibels = fourCharCode("vold");
constexpr uint32_t kAllProperties = fourCharCode("****"); // listeners: every property
} // namespace prop

constexpr uint32_t kTransportBuiltIn = fourCharCode("bltn");
constexpr uint32_t kTransportUsb = fourCharCode("usb ");
constexpr uint32_t kTransportVirtual = fourCharCode("virt");
constexpr uint32_t kTransportOther = fourCharCode("othr");
constexpr uint32_t kFormatLinearPcm = fourCharCode("lpcm");
constexpr uint32_t kFormatFlagFloat = 1;

enum class Scope : uint8_t { Global, Input, Output };

// 40 bytes, the shape of a stream description.
struct StreamFormat
{
    double sampleRate = 0;
    uint32_t formatId = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(StreamFormat) == 40);
StreamFormat floatFormat(double rate, uint32_t channels);

struct Buffer
{
    uint32_t channels = 0;
    uint32_t bytes = 0;
    void* data = nullptr;
};

// Fixed capacity, so that a cycle never allocates.
struct BufferList
{
    static constexpr uint32_t kMaxBuffers = 8;
    uint32_t count = 0;
    Buffer buffers[kMaxBuffers];
};

struct TimeStamp
{
    int64_t hostNanos = 0;
    double sampleTime = 0;
};

class Device;

// Answers 0. Must not block, allocate or lock.
using IOProc = int32_t (*)(Device& device, const TimeStamp& now, const BufferList* input, const TimeStamp* inputTime,
                           BufferList* output, const TimeStamp* outputTime, void* client);
using DeviceListener = int32_t (*)(Device& device, Scope scope, uint32_t property, void* client);

class Device
{
public:
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    uint32_t id() const { return deviceId; }

    int32_t getPropertyInfo(Scope scope, uint32_t property, uint32_t& size, bool& writable);
    // size in: room at data; out: bytes written. kBadSize when the room is short.
    int32_t getProperty(Scope scope, uint32_t property, uint32_t& size, void* data);
    int32_t setProperty(Scope scope, uint32_t property, uint32_t size, const void* data);

    // Listeners hear of every property change of either side, and of
    // notifications ('over'); they run on the thread that caused the change.
    void addListener(DeviceListener listener, void* client);
    void removeListener(DeviceListener listener, void* client);

    // One I/O callback per device.
    int32_t addIOProc(IOProc proc, void* client);
    int32_t removeIOProc(IOProc proc, void* client);
    int32_t start();
    int32_t stop();
    bool isRunning() const { return running.load(std::memory_order_acquire); }

    // Tells listeners of an event without a value (tests, backends).
    void notify(Scope scope, uint32_t property);

    // What identifies the device among the ones its backend lists (the PCM,
    // the server); by default its name.
    virtual std::string key() const;
    // Any thread, the device's own among them: the device is gone for good
    // (its PCM failed, its server went away). The list tells it at the next
    // System::poll.
    void markLost() { lostPending.store(true, std::memory_order_release); }
    bool isLost() const { return lost; }

protected:
    Device(const char* name, const char* manufacturer, uint32_t transport, uint32_t inputs, uint32_t outputs,
           double rate, uint32_t minFrames, uint32_t maxFrames, uint32_t frames);

    void define(Scope scope, uint32_t property, const void* data, uint32_t size, bool writable);
    template <class T>
    void defineValue(Scope scope, uint32_t property, const T& value, bool writable = false)
    {
        define(scope, property, &value, uint32_t(sizeof value), writable);
    }
    void undefine(Scope scope, uint32_t property);
    bool readValue(Scope scope, uint32_t property, void* data, uint32_t size);

    // A backend may refuse a write (answer not 0) or act on it; the value is
    // stored and listeners told when it answers 0.
    virtual int32_t willSet(Scope scope, uint32_t property, uint32_t size, const void* data);
    virtual int32_t startIO() = 0;
    virtual void stopIO() = 0;
    // Control thread, from System::poll: a backend applies what its own
    // threads noticed (new sizes, rates) to the properties and tells them.
    virtual void pollChanges() {}

    // The device thread's half of a cycle: time stamps, input silence, output
    // zeroed, the I/O callback. No allocation, no lock.
    void runCycle(const TimeStamp& now);
    uint32_t cycleFrames() const { return frames; }
    uint32_t outputChannels() const { return outChannels; }
    uint32_t inputChannels() const { return inChannels; }
    double cycleRate() const { return rate; }
    BufferList& outputList() { return output; }
    BufferList& inputList() { return input; }

private:
    friend class System;
    void refreshShape();
    void prepareBuffers();
    void tell(Scope scope, uint32_t property);
    // Control thread: 'livn' becomes 0 and is told; true the first time.
    bool applyLost();

    struct Value
    {
        std::vector<uint8_t> bytes;
        bool writable = false;
    };
    using Key = std::pair<uint8_t, uint32_t>;
    std::mutex lock; // the store, not the cycle
    std::map<Key, Value> values;
    std::vector<std::pair<DeviceListener, void*>> listeners;

    uint32_t deviceId = 0;
    IOProc proc = nullptr;
    void* procClient = nullptr;
    std::atomic<bool> running { false };
    std::atomic<bool> lostPending { false };
    bool lost = false;
    // The shape of a cycle, fixed while running.
    uint32_t inChannels = 0;
    uint32_t outChannels = 0;
    uint32_t frames = 0;
    double rate = 0;
    std::vector<float> inputSamples;
    std::vector<float> outputSamples;
    BufferList input;
    BufferList output;
};

// A device that drives its cycles from a thread of its own: startThread
// runs loop() until stopThread; loop() polls stopping().
class ThreadedDevice : public Device
{
public:
    using Device::Device;

protected:
    void startThread();
    void stopThread();
    bool stopping() const { return quit.load(std::memory_order_acquire); }
    virtual void loop() = 0;

private:
    std::thread worker;
    std::atomic<bool> quit { false };
};

// The process's devices. The default list holds the JACK server's device
// (while one answers), the ALSA devices ("default", then every PCM of every
// card), then "Null Audio Device"; a render or a test puts its own list in
// place. A default list is watched: a watcher thread notices cards and a
// JACK server coming and going, and poll, on the control thread, lists the
// devices anew and tells 'dev#'. Everything but markChanged belongs to the
// control thread.
class System
{
public:
    static constexpr const char* kNullDeviceName = "Null Audio Device";
    static constexpr const char* kWavWriterName = "WAV File Writer";
    // How often the watcher looks, in real time.
    static constexpr int64_t kWatchMillis = 1000;

    static System& instance();
    ~System();

    std::vector<uint32_t> deviceIds();
    Device* find(uint32_t id);
    // Replaces the list (each device gets a fresh id) and tells the listeners
    // of 'dev#'. The old devices are stopped and released; nothing watches.
    void setDevices(std::vector<std::shared_ptr<Device>> devices);
    // The JACK device (when a server answers), the ALSA devices (when built
    // with ALSA) and the null device, watched from now on.
    void useDefaultDevices();
    // True when the list holds a device that reaches real hardware.
    bool hasHardware();

    // Applies what was noticed since the last call: a lost device is told
    // 'livn' 0 and leaves the list; a changed default list is listed anew
    // and 'dev#' told. Devices that stay keep their objects and ids; those
    // that leave live on, stopped, for whoever still holds them.
    void poll();
    // Any thread: the set of devices may have changed.
    void markChanged() { changed.store(true, std::memory_order_release); }
    // The name our JACK client takes; set before the list is made.
    void setClientName(const std::string& name) { clientName = name; }
    const std::string& getClientName() const { return clientName; }

    using Listener = void (*)(uint32_t property, void* client);
    void addListener(Listener listener, void* client);
    void removeListener(Listener listener, void* client);

private:
    System();
    void rebuild();
    void tellListeners();
    void startWatcher();
    void stopWatcher();
    void watch();

    bool populated = false;
    uint32_t nextId = 1;
    std::vector<std::shared_ptr<Device>> devices;
    std::vector<std::shared_ptr<Device>> retired;
    std::vector<std::pair<Listener, void*>> listeners;
    std::string clientName;
    std::atomic<bool> changed { false };
    // The watcher looks for a server only while the list has no JACK device.
    std::atomic<bool> wantJack { false };
    std::thread watcher;
    std::mutex watchLock;
    std::condition_variable watchWake;
    bool watchQuit = false;
};

} // namespace platform::audio
