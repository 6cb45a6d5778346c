#pragma once
#include "platform/audio/audiodevice.h"
#include "player/app/asiotypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct AsioDriverState;

// Property helpers over the audio hardware layer: the size is checked before
// the read or write ('!siz', 'nope'); a side asked for a device-wide property
// answers the device's value.
int32_t halGetDeviceProperty(platform::audio::Device* device, bool isInput, uint32_t property, uint32_t& size,
                             void* data);
int32_t halSetDeviceProperty(platform::audio::Device* device, bool isInput, uint32_t property, uint32_t size,
                             const void* data);

// The devices of the audio hardware layer as the driver lists them: unique
// list names of at most 31 characters. Main thread; the stale flag is also set
// by the system's device-list notification.
class HALDeviceList
{
public:
    struct Entry
    {
        uint32_t deviceId = 0;
        char listName[32] = {};
        char fullName[128] = {};
        char manufacturer[128] = {};
    };

    HALDeviceList();
    ~HALDeviceList();

    bool refresh();
    bool isStale() const { return stale; }
    int32_t count() const { return int32_t(entries.size()); }
    const Entry* getEntry(int32_t index) const;
    const Entry* findByName(const char* listName) const;

    // Shortens a full name to a list name (both NUL-terminated).
    static void makeListName(const char* fullName, char listName[32]);

private:
    static void onSystemChange(uint32_t property, void* client);
    std::vector<Entry> entries;
    bool stale = true;
};

HALDeviceList& halDeviceList();

// One side's streams: the configuration the device hands to each cycle and
// the formats and latencies of its streams. Main thread.
class HALAudioStreamInfo
{
public:
    HALAudioStreamInfo(class HALAudioDevice* device, bool isInput);
    virtual ~HALAudioStreamInfo() = default;

    bool loadStreams();
    bool loadConfiguration(bool resetOnly);
    void refresh();
    bool findPhysicalFormat(uint32_t stream, double rate, uint32_t minChannels, uint32_t bits,
                            platform::audio::StreamFormat& out);
    bool applyFormats(double rate, int32_t count, float* const* channels, uint32_t bits, bool refreshAfter);
    uint64_t getBandwidth(double rate, int32_t count, float* const* channels, uint32_t bits);
    void setStreamUsage(float* const* channels, int32_t inUse);
    bool setBufferSize(uint32_t frames);

    HALAudioDevice* device;
    bool isInput;
    int32_t configurationChannels = 0;
    int32_t physicalChannels = 0;
    std::vector<uint32_t> streams;
    bool hasConfiguration = false;
    platform::audio::BufferList configuration;
    platform::audio::StreamFormat deviceFormat;
    platform::audio::StreamFormat physicalFormat;
    uint32_t latency = 0;
    uint32_t safetyOffset = 0;
};

// One half of the driver's double buffer as one device sees it.
struct HALHalf
{
    static constexpr int32_t kMaxChannels = 128;
    float* inputs[kMaxChannels];
    float* outputs[kMaxChannels];
    uint64_t samplePosition;
    platform::audio::TimeStamp inputTime;
    platform::audio::TimeStamp outputTime;
    platform::audio::TimeStamp currentTime;
};

// One opened device of the driver. Main thread, except the I/O callback (the
// device's thread) and onDeviceProperty (whichever thread tells of a change).
class HALAudioDevice
{
public:
    static constexpr int32_t kMaxClockSources = 32;
    static constexpr uint32_t kUnknownMinFrames = 512;
    static constexpr uint32_t kUnknownMaxFrames = 2048;

    HALAudioDevice(AsioDriverState* owner, uint32_t deviceId);
    virtual ~HALAudioDevice();

    bool open();
    void close();
    bool start();
    bool stop();
    void getBufferSizeRange(int32_t& minimum, int32_t& maximum) const;
    bool setBufferSize(int32_t frames);
    bool canSampleRate(double rate);
    bool setSampleRate(double rate);
    bool crossesUsbRateLimit(double rate);
    bool getNominalSampleRate(double& rate) const;
    int32_t getClockSources(AsioClockSource* list, int32_t* count);
    int32_t setClockSource(int32_t index);
    bool allocateChannel(AsioBufferInfo& info);
    void releaseBuffers();
    int32_t getChannelInfo(AsioChannelInfo& info);
    bool applyStreamFormats(double rate, uint32_t inputBits, uint32_t outputBits, bool singleChannel, bool refreshAfter);
    // Bits per second of both sides with those formats; 2^48 - 1 when a side has none.
    uint64_t getBandwidth(double rate, uint32_t inputBits, uint32_t outputBits, bool singleChannel);
    void prepareStreams();

    // The render path (I/O thread): true when the list does not match the
    // stored configuration.
    bool copyInput(const platform::audio::BufferList* list, HALHalf& half, int32_t inUse);
    bool copyOutput(platform::audio::BufferList* list, float* const* outputs, int32_t inUse);
    void clearOutput(platform::audio::BufferList* list);

    static int32_t onDeviceProperty(platform::audio::Device& device, platform::audio::Scope scope, uint32_t property,
                                    void* client);

    platform::audio::Device* hardware() const { return device; }
    uint32_t getId() const { return deviceId; }
    const char* getName() const { return name; }
    const char* getManufacturer() const { return manufacturer; }
    uint32_t getTransport() const { return transport; }
    HALAudioStreamInfo* getInputInfo() const { return inputInfo; }
    HALAudioStreamInfo* getOutputInfo() const { return outputInfo; }
    int32_t getBufferSize() const { return bufferSize; }
    int32_t getInputsInUse() const { return inputsInUse; }
    int32_t getOutputsInUse() const { return outputsInUse; }
    bool isStarted() const { return started.load(std::memory_order_acquire); }
    uint32_t getRunningBits() const { return runningBits; }
    HALHalf& getHalf(int32_t index) { return halves[index & 1]; }
    AsioDriverState* getOwner() const { return owner; }
    uint64_t getSampleCounter() const { return sampleCounter; }

private:
    friend int32_t asioIOProc(platform::audio::Device&, const platform::audio::TimeStamp&,
                              const platform::audio::BufferList*, const platform::audio::TimeStamp*,
                              platform::audio::BufferList*, const platform::audio::TimeStamp*, void*);
    HALAudioStreamInfo* sideInfo(bool isInput) const { return isInput ? inputInfo : outputInfo; }

    uint32_t deviceId;
    AsioDriverState* owner;
    platform::audio::Device* device = nullptr;
    char name[128] = {};
    char manufacturer[128] = {};
    bool listenersInstalled = false;
    bool ioProcInstalled = false;
    uint32_t alive = 0;
    uint32_t currentClockSource = 0;
    bool clockSourcesLoaded = false;
    uint32_t clockSources[kMaxClockSources] = {};
    int32_t clockSourceCount = 0;
    uint32_t runningBits = 0;
    std::atomic<bool> started { false };
    uint32_t transport = platform::audio::kTransportOther;
    HALAudioStreamInfo* inputInfo = nullptr;
    HALAudioStreamInfo* outputInfo = nullptr;
    int32_t bufferSize = 0;
    int32_t inputsInUse = 0;
    int32_t outputsInUse = 0;
    int32_t minFrames = 0;
    int32_t maxFrames = 0;
    uint64_t sampleCounter = 0;
    float* blocks[2][HALHalf::kMaxChannels] = {};
    HALHalf halves[2];
};

// The I/O callback of every started device; answers 0.
int32_t asioIOProc(platform::audio::Device& device, const platform::audio::TimeStamp& now,
                   const platform::audio::BufferList* input, const platform::audio::TimeStamp* inputTime,
                   platform::audio::BufferList* output, const platform::audio::TimeStamp* outputTime, void* client);
