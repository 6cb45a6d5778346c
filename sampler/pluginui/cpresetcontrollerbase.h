#pragma once
#include "framework/base/cmobject.h"
#include "sampler/voicedata/ipresetlist.h"

#include <cstdint>

class CPresetStore;

// The logic of a page's preset panel: a list of presets, the current one,
// and the page it stores presets from and applies them to. Main thread.
class CPresetControllerBase : public CmObject
{
    CM_DECLARE_IDENTITY(CPresetControllerBase, CmObject)
public:
    // No current preset.
    static constexpr int32_t kNone = -1;
    // Between a category change and the reset that follows it.
    static constexpr int32_t kChanging = -2;

    CPresetControllerBase(CPresetStore* store, int32_t category, IPresetTarget* target, int32_t userValue);
    // Takes the list.
    CPresetControllerBase(IPresetList* list, IPresetTarget* target, int32_t userValue);
    ~CPresetControllerBase() override;
    CPresetControllerBase(const CPresetControllerBase&) = delete;
    CPresetControllerBase& operator=(const CPresetControllerBase&) = delete;
    CPresetControllerBase* clone() const override { return nullptr; }

    virtual void setCategory(int32_t index);
    virtual int32_t getPresetCount();
    virtual CPresetItem* getPreset(int32_t index);
    // Stores the page's settings under the typed name (double quotes, '<'
    // and '>' become '_'); factory and protected presets stay as they are.
    virtual void storePreset();
    virtual bool loadPreset(int32_t index);
    virtual bool removeCurrentPreset();
    virtual void setPresetName(const char* text) { (void)text; }
    // The typed name into a buffer of 256 bytes.
    virtual void getPresetName(char* buffer) { buffer[0] = 0; }
    virtual void refreshList() {}

    // Shows a preset as current (-1: none) without applying it.
    void selectPreset(int32_t index);
    int32_t getCurrent() const { return current; }
    IPresetList* getList() const { return list; }
    IPresetTarget* getTarget() const { return target; }

protected:
    IPresetList* list;
    IPresetTarget* target;
    int32_t userValue;
    int32_t current = kNone;
};
