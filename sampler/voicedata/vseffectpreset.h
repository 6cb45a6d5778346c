#pragma once
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/presetobject.h"

#include <cstdint>

class VstFileStream;

// The saved parameter state of one effect: its registry name and values.
class VsEffectPreset : public CPresetObject
{
public:
    static constexpr int32_t kMaxValues = 32;
    static constexpr int32_t kNameChars = 128;

    explicit VsEffectPreset(const char* name = nullptr, int32_t count = 0);
    ~VsEffectPreset() override = default;

    const char* getTypeName() const override { return "VsEffectPreset"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    bool equals(const VsEffectPreset& other) const;
    bool writeRecord(VstFileStream& stream) const;
    bool readRecord(VstFileStream& stream);

    const char* getName() const { return name; }
    void setName(const char* text) { vsCopyText(name, kNameChars + 1, text); }
    int32_t getCount() const { return count; }
    void setCount(int32_t n) { count = n < 0 ? 0 : (n > kMaxValues ? kMaxValues : n); }
    float getValue(int32_t i) const { return (i >= 0 && i < kMaxValues) ? values[i] : 0.0f; }
    void setValue(int32_t i, float v)
    {
        if (i >= 0 && i < kMaxValues) values[i] = v;
    }

private:
    char name[kNameChars + 1] = {};
    int32_t count = 0;
    float values[kMaxValues] = {};
};

// The preset store's rows as the effect presets see them; bound by the
// preset store.
class IVsPresetStore
{
public:
    virtual ~IVsPresetStore() = default;
    virtual int32_t getEntryCount(int32_t row) = 0;
    // The entry's preset object, or null for an entry without one.
    virtual CPresetObject* getPreset(int32_t row, int32_t position) = 0;
    // The entries themselves, for preset lists; a store without entries has none.
    virtual CPresetItem* presetItemAt(int32_t row, int32_t position)
    {
        (void)row;
        (void)position;
        return nullptr;
    }
    virtual CPresetItem* appendPresetItem(int32_t row, const char* name, CPresetObject* object);
    virtual void removePresetItem(int32_t row, int32_t position)
    {
        (void)row;
        (void)position;
    }
    virtual void markPresetsModified() {}
    virtual const char* presetItemName(int32_t row, int32_t position)
    {
        (void)row;
        (void)position;
        return nullptr;
    }
};

// Walks the stored presets of one effect name in a store row; as a preset
// list it shows just those presets.
class VsEffectPresetList : public IPresetList
{
public:
    // Without a store, the one the effect registry names.
    explicit VsEffectPresetList(const char* effectName, IVsPresetStore* store = nullptr, int32_t row = -1);

    void reset() { position = -1; }
    // The store position of the next matching entry (an entry without a
    // preset object ends the walk and is answered too); -1 at the end.
    int32_t nextEntry();
    VsEffectPreset* nextPreset();
    int32_t count();
    int32_t entryAt(int32_t n);
    VsEffectPreset* presetAt(int32_t n);
    int32_t storePositionOf(int32_t n) { return entryAt(n); }

    // IPresetList
    int32_t getCount() const override { return const_cast<VsEffectPresetList*>(this)->count(); }
    CPresetItem* getPreset(int32_t index) const override;
    int32_t findPreset(const char* name) const override;
    CPresetItem* appendPreset(const char* name, CPresetObject* object) override;
    void removePreset(int32_t index) override;
    void markModified() override;

private:
    VsEffectPreset* presetOf(int32_t entry);

    const char* effectName;
    IVsPresetStore* store;
    int32_t row;
    int32_t position = -1;
};
