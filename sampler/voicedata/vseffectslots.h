#pragma once
#include <atomic>
#include <cstdint>

class VstFileStream;
class VsEffect;

// A bank of up to four effect slots with send levels and output assignments.
// process and processSlot run on the render thread and never wait: while the
// main thread changes the bank they pass their input through. Changes wait
// for a processing call in progress to end.
class VsEffectSlots
{
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kUnassigned = -9999;

    VsEffectSlots(int32_t slotCount, int32_t levelCount);
    VsEffectSlots(const VsEffectSlots&) = delete;
    VsEffectSlots& operator=(const VsEffectSlots&) = delete;
    virtual ~VsEffectSlots();
    virtual bool readChunk(VstFileStream& stream);
    virtual bool writeChunk(VstFileStream& stream);

    bool setEffect(int32_t index, VsEffect* effect);
    void clear();
    void setAllActive(bool on);
    // One slot's effect on or off; the any-active flag follows.
    void setSlotActive(int32_t index, bool on);
    void setSampleRate(float rate, int32_t blockSize);
    void process(float* input[2], float* output[2], int32_t frames, double tempo, double songPosition);
    void processSlot(int32_t index, float* input[2], float* output[2], int32_t frames, double tempo,
                     double songPosition);

    VsEffect* getEffect(int32_t index) const { return (index >= 0 && index < kSlots) ? effects[index] : nullptr; }
    int32_t getSlotCount() const { return slotCount; }
    int32_t getEffectCount() const { return effectCount; }
    int32_t getLevelCount() const { return levelCount; }
    float getSendLevel(int32_t i) const { return (i >= 0 && i < kSlots) ? levels[i] : 0.0f; }
    void setSendLevel(int32_t i, float level);
    int32_t getOutput(int32_t i) const { return (i >= 0 && i < kSlots) ? outputs[i] : kUnassigned; }
    void setOutput(int32_t i, int32_t output)
    {
        if (i >= 0 && i < kSlots) outputs[i] = output;
    }
    int32_t getExtraValue() const { return extraValue; }
    void setExtraValue(int32_t v) { extraValue = v; }
    bool isSendActive() const { return sendActive; }
    bool isEffectActive() const { return effectActive.load(std::memory_order_acquire); }

private:
    enum : int32_t { kIdle = 0, kProcessing = 1, kChanging = 2 };
    // Waits until no processing call runs and keeps the next ones out.
    void beginChange();
    void endChange();
    void emptySlots();
    bool place(int32_t index, VsEffect* effect);
    bool recomputeActive();
    static void mixInto(float* input[2], float* output[2], int32_t frames);

    float levels[kSlots] = {};
    int32_t slotCount;
    int32_t effectCount = 0;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    VsEffect* effects[kSlots] = {};
    int32_t outputs[kSlots] = { kUnassigned, kUnassigned, kUnassigned, kUnassigned };
    int32_t levelCount;
    int32_t extraValue = 0;
    bool sendActive = false;
    std::atomic<bool> effectActive { false };
    std::atomic<int32_t> busy { kIdle };
};
