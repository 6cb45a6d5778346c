#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"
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

// The preset panel's controller: its name field, add and remove buttons
// and list, offered to the skin's views by name.
class CPresetController : public CPresetControllerBase, public UValueContainer
{
    CM_DECLARE_IDENTITY(CPresetController, CPresetControllerBase)
public:
    enum : int32_t { kTagList = 0, kTagName = 1, kTagAdd = 2, kTagRemove = 3 };

    CPresetController(CPresetStore* store, int32_t category, IPresetTarget* target, int32_t userValue);
    CPresetController(IPresetList* list, IPresetTarget* target, int32_t userValue);

    void setPresetName(const char* text) override;
    void getPresetName(char* buffer) override;
    void refreshList() override;

    // The values' edits.
    void update(CmObject* sender, int32_t message) override;

    // IController: views that hold it hold a reference.
    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    CmObject* findValue(const char* name) override { return UValueContainer::findValue(name); }

private:
    void makeValues();
};
