#pragma once
#include "player/app/asiotypes.h"

#include <atomic>
#include <cstdint>

// What the ASIO host runs once per buffer. prepare, driverChanged, start and
// stop run on the main thread; process on the thread of the buffer switch.
class IAsioSetupProcessor
{
public:
    virtual void prepare(int32_t bufferSize, double sampleRate) = 0;
    virtual void driverChanged(bool failed) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void process() = 0;

protected:
    ~IAsioSetupProcessor() = default;
};

// The drivers by name, as the driver's list gives them. The current driver
// is held by its name, so that it keeps its place when devices come or go.
class AsioDriverList
{
public:
    static constexpr int32_t kMaxLooked = 255;
    AsioDriverList();
    int32_t count() const { return number; }
    int32_t getDriverNames(char (*names)[32], int32_t maximum);
    // False without a current driver or when it is no longer listed.
    bool getCurrentDriverName(char* name);
    bool loadDriver(const char* name);
    // Where the current driver is listed now; -1 for none.
    int32_t getCurrentIndex() const;

private:
    int32_t number = 0;
    char current[32] = {};
};

// The player's ASIO host: owns the connection with the driver, answers its
// callbacks and runs one processor per buffer. One per process. Everything
// runs on the main thread but the callbacks and process (the buffer switch's
// thread); the reset request crosses as an atomic flag.
class AsioSetup final
{
public:
    static constexpr int32_t kMaxChannels = 128;
    static constexpr int32_t kMaxDriversLooked = 64;

    struct Channel
    {
        void* driverBuffers[2] = {};
        float* work[2] = {};
        // What the processor writes: the driver's own buffer where it takes
        // our floats as they are, else the work buffer, converted after the
        // processor ran.
        float* written[2] = {};
        int32_t containerBits = 0;
        int32_t significantBits = 0;
        int32_t shift = 0;
        int32_t number = 0;
        int32_t code = 0;
        bool byteSwap = false;
        bool noConversion = false;
        bool active = false;
    };

    AsioSetup(IAsioSetupProcessor* processor, bool openDefault);
    ~AsioSetup();
    AsioSetup(const AsioSetup&) = delete;
    AsioSetup& operator=(const AsioSetup&) = delete;

    static AsioSetup* getInstance();
    // A processor that goes first takes itself off.
    void setProcessor(IAsioSetupProcessor* p) { processor = p; }
    IAsioSetupProcessor* getProcessor() const { return processor; }

    int32_t getDriverCount();
    bool getDriverName(char* name, int32_t index);
    int32_t getCurrentDriverIndex();
    int32_t findDriver(const char* name);
    bool selectDriver(int32_t index);

    bool openDriver();
    void closeDriver();
    virtual bool start();
    virtual void stop();

    bool setOutputPairActive(int32_t channel, bool active);
    bool isOutputActive(int32_t channel) const;
    bool getOutputName(char* name, int32_t channel);
    // The current half's buffer of an active output (the work buffer, or the
    // driver's where no conversion is due), else null. Render path.
    float* getOutputBuffer(int32_t channel) const
    {
        if (channel < 0 || channel >= kMaxChannels || !outputs[channel].active)
            return nullptr;
        return outputs[channel].written[currentHalf];
    }

    double getSamplePosition() const { return samplePosition; }
    double getSystemTime() const { return systemTime; }
    bool showControlPanel();
    // Reopens the driver after a reset request, by its name. A driver that
    // is no longer listed is waited for: the processor hears of the failure
    // now and of the driver at the device list's notice that brings it back.
    void checkReset();
    // The driver that went and is waited for ("" for none).
    const char* getLostDriverName() const { return lostName; }

    int32_t getBufferSize() const { return bufferSize; }
    // An offline render has no latency to keep: its buffers hold this many
    // of the preferred size (as the driver's largest allows), and the
    // processor places events as buffers of the preferred size would. Set
    // before the driver opens; 1 otherwise.
    static void setBufferQuanta(int32_t quanta);
    // The preferred buffer size the buffer is made of.
    int32_t getQuantum() const { return quantum; }
    double getSampleRate() const { return sampleRate; }
    int32_t getInputCount() const { return inputCount; }
    int32_t getOutputCount() const { return outputCount; }
    bool isOpen() const { return driverOpen; }
    bool isStarted() const { return started; }
    bool isResetRequested() const { return resetRequested.load(); }
    const Channel& getOutputChannel(int32_t channel) const { return outputs[channel]; }

    static void setChannelFormat(Channel& channel, int32_t type);

    // The callbacks handed to the driver.
    static void onBufferSwitch(int32_t half, int32_t direct);
    static AsioTime* onBufferSwitchTimeInfo(AsioTime* time, int32_t half, int32_t direct);
    static void onSampleRateDidChange(double rate);
    static intptr_t onAsioMessage(int32_t selector, int32_t value, void* message, double* opt);

    void process(int32_t half);

private:
    bool createBuffers();
    void disposeBuffers();
    void convertOutputs();
    static void onDeviceListChange(uint32_t property, void* client);

    double sampleRate = 44100;
    uint8_t inputConverted[kMaxChannels] = {};
    IAsioSetupProcessor* processor;
    int32_t bufferSize = 0;
    int32_t quantum = 0;
    int32_t clockSourceCount = 0;
    int32_t clockSourceIndex = 0;
    int32_t currentHalf = 0;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    bool driverOpen = false;
    bool started = false;
    bool buffersCreated = false;
    bool outputReadySupported = false;
    std::atomic<bool> resetRequested { false };
    char lostName[32] = {};
    bool lostWasStarted = false;
    double samplePosition = 0;
    double systemTime = 0;
    AsioTime timeCopy;
    std::atomic<int32_t> nesting { 0 };
    Channel inputs[kMaxChannels];
    Channel outputs[kMaxChannels];
    // One past the last output record given buffers: the records a buffer
    // converts, not all 128.
    int32_t bufferedOutputs = 0;
};
