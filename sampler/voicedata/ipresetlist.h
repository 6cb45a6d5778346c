#pragma once
#include <cstdint>

class CPresetItem;
class CPresetObject;

// The presets of one category as a page's preset panel shows them.
class IPresetList
{
public:
    virtual ~IPresetList() = default;
    // Deletes the list.
    virtual void release() { delete this; }
    // The category shown; -1 when the list shows none of the store's.
    virtual int32_t getCategory() const { return -1; }
    virtual void setCategory(int32_t index) { (void)index; }
    virtual int32_t getCount() const = 0;
    // Null outside the list.
    virtual CPresetItem* getPreset(int32_t index) const = 0;
    // The first preset of exactly that name, or -1.
    virtual int32_t findPreset(const char* name) const = 0;
    // A new preset at the end, taking the object (may be null); null when
    // none could be added.
    virtual CPresetItem* appendPreset(const char* name, CPresetObject* object) = 0;
    virtual void removePreset(int32_t index) = 0;
    // The store behind the list is to be saved.
    virtual void markModified() = 0;
};

// The page that owns a preset panel: applies, fills and lets go of presets.
class IPresetTarget
{
public:
    enum : int32_t {
        kApplyPreset = 0, // the item's object onto the page's settings
        kStorePreset = 1, // a new object of the page's settings into the item
        kRemovePreset = 2, // the item is about to go
    };

    virtual ~IPresetTarget() = default;
    virtual bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) = 0;
};
