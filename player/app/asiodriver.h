#pragma once
#include "player/app/asiotypes.h"
#include "player/app/halaudiodevice.h"

#include <atomic>
#include <cstdint>

class ASIOXThread;

// The player's own ASIO-style driver: every device of the audio hardware
// layer is one driver, named by its entry in the device list. One state for
// the process. The entry points run on the host's (main) thread; the I/O
// callbacks and the real-time thread read the state while it runs, and the
// entry points that change buffers, formats or the rate stop the devices first.
struct AsioDriverState
{
    static constexpr int32_t kMaxDevices = 32;

    double sampleRate = 44100;
    AsioCallbacks* callbacks = nullptr;
    AsioTime timeInfo;
    uint64_t bufferDuration = 0; // nanoseconds
    int32_t bufferSize = 0;
    std::atomic<int32_t> currentHalf { 0 };
    int32_t inputLatencyBase = 0;
    int32_t outputLatencyBase = 0;
    int32_t measuredInputLatency = 0;
    int32_t outputLatencyOverride = 0;
    std::atomic<bool> started { false };
    bool timeInfoMode = false;
    std::atomic<bool> resetRequestSent { false };
    HALAudioDevice* devices[kMaxDevices] = {};
    int32_t deviceCount = 0;
    bool cineWave = false;
    bool modelRepair = false;
    struct UsbFormats
    {
        double rate = 0;
        bool singleChannel = false;
        uint32_t inputBits = 0;
        uint32_t outputBits = 0;
        int32_t inputsInUse = 0;
        int32_t outputsInUse = 0;
        bool operator==(const UsbFormats&) const = default;
    } usbCache;
    std::atomic<bool> directProcessing { true };
    // The handover to the real-time thread.
    std::atomic<int32_t> muteCounter { 0 };
    std::atomic<int32_t> busyCounter { 0 };
    ASIOXThread* thread = nullptr;
    std::atomic<int32_t> consumed { 0 };
    std::atomic<int32_t> produced { 0 };
    HALHalf* slots[2] = {};
};

AsioDriverState& asioDriverState();
// The selected driver's name ("**Undefined**" until one is selected).
const char* asioSelectedDriverName();

// What USB devices together may carry, in bits per second.
constexpr uint64_t kAsioUsbBandwidth = 6912000;

// Where the preferred buffer size lives: the player's settings.
constexpr const char* kAsioBufferSizeGroup = "Quendrix";
constexpr const char* kAsioBufferSizeKey = "ASIOBufferSize";
constexpr int32_t kAsioDefaultBufferSize = 256;
constexpr int32_t kAsioMinBufferSize = 32;
constexpr int32_t kAsioMaxBufferSize = 2048;

int32_t asioGetDriverCount();
int32_t asioGetDriverName(int32_t index, char* text, int32_t length);
int32_t asioSelectDriver(int32_t index);

int32_t asioInit(AsioDriverInfo* info);
int32_t asioCloseAllDevices();
int32_t asioGetChannels(int32_t* inputs, int32_t* outputs);
int32_t asioGetLatencies(int32_t* input, int32_t* output);
int32_t asioGetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity);
int32_t asioCanSampleRate(double rate);
int32_t asioGetSampleRate(double* rate);
int32_t asioSetSampleRate(double rate);
int32_t asioGetClockSources(AsioClockSource* list, int32_t* count);
int32_t asioSetClockSource(int32_t index);
int32_t asioGetSamplePosition(AsioSamples* position, AsioTimeStamp* time);
int32_t asioGetChannelInfo(AsioChannelInfo* info);
int32_t asioCreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t bufferSize, AsioCallbacks* callbacks);
int32_t asioDisposeBuffers();
int32_t asioStart();
int32_t asioStop();
int32_t asioControlPanel();
int32_t asioFuture(int32_t selector, void* parameter);
int32_t asioOutputReady();
void asioSendResetRequest();
void asioFillTimeInfo(AsioTime& time, const HALHalf& half);

// The control panel is a dialog of the toolkit above this layer: start-up
// installs it. It answers the size chosen, or 0 when cancelled.
using AsioControlPanelRunner = int32_t (*)(const int32_t* sizes, const bool* enabled, int32_t count,
                                           int32_t preferred);
void setAsioControlPanelRunner(AsioControlPanelRunner runner);

// The buffer switch of every device cycle, and the latency measurement of
// two joined devices.
namespace AsioDriver {
void switchBuffers(AsioDriverState& driver, HALAudioDevice* device, HALHalf& half);
void measureInputLatency(AsioDriverState& driver, HALAudioDevice* device);
} // namespace AsioDriver
