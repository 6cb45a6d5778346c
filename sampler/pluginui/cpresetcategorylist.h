#pragma once
#include "sampler/voicedata/ipresetlist.h"

#include <cstdint>

class CPresetStore;

// The presets of one category of the preset store.
class CPresetCategoryList : public IPresetList
{
public:
    CPresetCategoryList(CPresetStore* store, int32_t category);

    int32_t getCategory() const override { return category; }
    void setCategory(int32_t index) override { category = index; }
    int32_t getCount() const override;
    CPresetItem* getPreset(int32_t index) const override;
    int32_t findPreset(const char* name) const override;
    CPresetItem* appendPreset(const char* name, CPresetObject* object) override;
    void removePreset(int32_t index) override;
    void markModified() override;

private:
    CPresetStore* store;
    int32_t category;
};
