#pragma once
#include "sampler/voicedata/presetobject.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class VstPath;
class VstSampler;

// Turns controller targets into names and back and applies a value to a
// target through the instrument. Targets 0..236 are program parameters,
// 10000..10007 the quick controls 1..8, -1 none.
class IMidiControllerReceiver
{
public:
    virtual ~IMidiControllerReceiver() = default;
    virtual bool setValue(int32_t channel, int32_t target, float value) = 0;
    virtual int32_t findTarget(const char* name) = 0;
    virtual const char* getTargetName(int32_t target) = 0;
    virtual int32_t getTargetCount() { return 0; }
    virtual int32_t getTarget(int32_t index)
    {
        (void)index;
        return -1;
    }
};

// The receiver over one instrument; cheap, made on the stack around a use.
class VsMidiControllerReceiver : public IMidiControllerReceiver
{
public:
    static constexpr int32_t kTargetCount = 29;
    static constexpr int32_t kFirstQuickControl = 10000;
    static constexpr int32_t kQuickControls = 8;

    explicit VsMidiControllerReceiver(VstSampler* sampler)
        : sampler(sampler)
    {
    }

    bool setValue(int32_t channel, int32_t target, float value) override;
    int32_t findTarget(const char* name) override;
    const char* getTargetName(int32_t target) override;
    int32_t getTargetCount() override { return kTargetCount; }
    int32_t getTarget(int32_t index) override;

private:
    VstSampler* sampler;
    char nameBuffer[100] = {};
    // The zone parameters' names, asked once at the first findTarget: a file
    // of assignments looks each of its lines up among all of them.
    std::vector<std::string> zoneNames;
};

// A controller assignment kept as an editor preset.
class VsMidiControllerPreset : public CPresetObject
{
public:
    VsMidiControllerPreset();
    const char* getTypeName() const override { return "VsMidiControllerPreset"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    int32_t targets[128];
};

// The process-wide map from controller number to target.
// Threads: read on the MIDI or render thread when a controller arrives,
// written on the main thread; entries are whole 32-bit values, so a change
// takes effect with the next controller.
class VsMidiControllerMap
{
public:
    static constexpr int32_t kControllers = 128;
    static constexpr int32_t kMaxLine = 500;

    static VsMidiControllerMap& shared();

    void clear();
    void setDefaults();
    int32_t getTarget(int32_t controller) const
    {
        return controller >= 0 && controller < kControllers ? targets[controller].load(std::memory_order_relaxed) : -1;
    }
    int32_t findController(int32_t target) const;
    void assign(int32_t target, int32_t controller);
    void copyFromPreset(const VsMidiControllerPreset& preset);
    void copyToPreset(VsMidiControllerPreset& preset) const;
    bool isChanged() const { return changed; }
    void setChanged(bool on) { changed = on; }

    // "controllers.ini": one "%03d:name" line per assignment, each ended by
    // a carriage return.
    bool loadFile(const VstPath& path, IMidiControllerReceiver& receiver);
    bool saveFile(const VstPath& path, IMidiControllerReceiver& receiver);
    // The file's text; true when at least one line was applied.
    bool readText(const char* text, int64_t size, IMidiControllerReceiver& receiver);

    // An incoming controller (value 0..127) on a channel; true when a target
    // was applied.
    bool apply(VstSampler& sampler, int32_t channel, int32_t controller, int32_t value);

private:
    std::atomic<int32_t> targets[kControllers];
    bool changed = false;
    bool busy = false;

public:
    VsMidiControllerMap();
};
