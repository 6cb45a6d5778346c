#pragma once
#include <cstdint>
#include <thread>

struct VstEvents;

// Stands in for the voice engine until it exists: the instrument calls it as
// it will call the engine, and it records each call (with the calling
// thread) so tests can see what reached it. It renders nothing.
// Threads: the calls come from the render thread (and, for set-up, the main
// thread); the record is read once the caller has finished.
class VstSamplerVoices
{
public:
    enum class Call : int32_t
    {
        processLevel,
        sustainPedal,
        sostenutoPedal,
        softPedal,
        noteOn,
        noteOff,
        controlChange,
        releaseVelocity,
        midiEvent, // one event of a list handed to processEvents
        process,
        killAllVoices,
        resetAll,
        sampleRate,
        blockSize,
        velocityCurve,
        ignoreProgramChange,
    };

    struct Record
    {
        Call call = Call::process;
        int32_t channel = 0;
        int32_t data1 = 0;
        int32_t data2 = 0;
        int32_t offset = 0;
        double value = 0;
        std::thread::id thread;
    };

    static constexpr int32_t kRecordCapacity = 16384;

    // Tests make the next creations fail as an allocation would.
    static void failNextCreations(int32_t count);

    explicit VstSamplerVoices(int32_t voiceCount);
    VstSamplerVoices(const VstSamplerVoices&) = delete;
    VstSamplerVoices& operator=(const VstSamplerVoices&) = delete;
    ~VstSamplerVoices();

    int32_t getVoiceCount() const { return voiceCount; }
    double getRenderRatio() const { return 1.0; }

    void setProcessLevel(int32_t level);
    void sustainPedal(int32_t channel, int32_t value, int32_t offset);
    void sostenutoPedal(int32_t channel, int32_t value, int32_t offset);
    void softPedal(int32_t channel, int32_t value, int32_t offset);
    void noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t offset, int32_t zoneHint);
    void noteOff(int32_t channel, int32_t key, int32_t offset);
    void controlChange(int32_t channel, int32_t controller, int32_t value, int32_t offset);
    void setReleaseVelocity(double velocity);
    int32_t processEvents(const VstEvents* events);
    // Adds nothing to the outputs.
    void process(float** outputs, int32_t frames);
    void killAllVoices();
    void resetAll();
    void setSampleRate(float rate);
    void setBlockSize(int32_t frames);
    void setVelocityCurve(int32_t curve);
    void setIgnoreProgramChange(bool ignore);

    int32_t recordCount() const { return count; }
    const Record& record(int32_t index) const { return records[index]; }
    // Calls that did not fit the record.
    int32_t droppedCount() const { return dropped; }
    void clearRecords()
    {
        count = 0;
        dropped = 0;
    }

private:
    void add(Call call, int32_t channel, int32_t data1, int32_t data2, int32_t offset, double value);

    int32_t voiceCount;
    Record* records;
    int32_t count = 0;
    int32_t dropped = 0;
};
