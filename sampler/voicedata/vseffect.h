#pragma once
#include <atomic>
#include <cstdint>

class VstFileStream;
class VsEffect;
class VsEffectPreset;
class IVsPresetStore;

// Told when a preset has been applied to an effect (code 100).
class IVsEffectEditor
{
public:
    virtual ~IVsEffectEditor() = default;
    virtual void effectChanged(VsEffect* effect, int32_t code) = 0;
};

// An effect in a slot: reference counted, processes a channel pair in place.
class VsEffect
{
public:
    // Parameter names and displays are cut to fit this many bytes.
    static constexpr int32_t kTextSize = 32;

    VsEffect() = default;
    VsEffect(const VsEffect&) = delete;
    VsEffect& operator=(const VsEffect&) = delete;

    virtual int32_t getNumParameters() { return 0; }
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    virtual void setParameter(int32_t /*index*/, float /*value*/) { }
    virtual void getParameterName(int32_t index, char* text);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual bool setParameterFromText(int32_t /*index*/, const char* /*text*/) { return false; }
    virtual void setSampleRate(float rate, int32_t blockSize);
    virtual void process(float* pair[2], int32_t frames, double tempo, double songPosition) = 0;
    virtual void setActive(bool on);
    virtual bool setSpeakerArrangement(int32_t /*inputKind*/, int32_t /*outputKind*/) { return false; }

    void addRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release();

    bool isActive() const { return active.load(std::memory_order_acquire); }
    const char* getName() const { return name; }
    void setName(const char* shared) { name = shared; }
    IVsEffectEditor* getListener() const { return listener; }
    void setListener(IVsEffectEditor* l) { listener = l; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getRefCount() const { return refs.load(std::memory_order_relaxed); }

protected:
    virtual ~VsEffect() = default;

    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;

private:
    const char* name = nullptr;
    IVsEffectEditor* listener = nullptr;
    std::atomic<bool> active { false };
    std::atomic<int32_t> refs { 1 };
};

struct VsEffectRegistryEntry;
using VsEffectCreator = VsEffect* (*)(const VsEffectRegistryEntry& entry);

struct VsEffectRegistryEntry
{
    char name[129] = {}; // 128 characters and the end
    VsEffectCreator creator = nullptr;
    int32_t category = 0;
    int32_t factoryId = 0;
};

// The named effects that slots and chunks create. Filled on the main thread
// before any instance opens.
class VsEffectRegistry
{
public:
    static constexpr int32_t kMaxEffects = 100;

    static VsEffectRegistry& global();

    bool registerEffect(const char* name, VsEffectCreator creator, int32_t factoryId, int32_t category);
    int32_t getCount() const { return count; }
    const char* getEffectName(int32_t index) const;
    int32_t getEffectCategory(int32_t index) const;
    VsEffect* createEffectAt(int32_t index) const;
    VsEffect* createEffectByName(const char* name) const;
    void setPresetStore(IVsPresetStore* store, int32_t row);
    IVsPresetStore* getPresetStore() const { return presetStore; }
    int32_t getPresetRow() const { return presetRow; }

    static bool applyPreset(VsEffect* effect, const VsEffectPreset& preset);
    static void storePreset(VsEffect* effect, VsEffectPreset& preset);
    int32_t findMatchingPreset(VsEffect* effect) const;

private:
    int32_t count = 0;
    VsEffectRegistryEntry entries[kMaxEffects];
    IVsPresetStore* presetStore = nullptr;
    int32_t presetRow = -1;
};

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
