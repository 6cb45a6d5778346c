#pragma once
#include "framework/core/funknown.h"
#include "framework/editor/fpresetpointer.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <vector>

class FPresetList;
class UMenu;

// The owner of a storage-form preset value makes and applies the stored
// states itself.
class IPresetStorage
{
public:
    virtual ~IPresetStorage() = default;
    // The state to store (a new object), or null to refuse.
    virtual CmObject* makePreset(void* context) = 0;
    virtual int32_t applyPreset(void* context, CmObject* preset) = 0;
};

// Actions listed after the presets of a preset value: one separator row,
// then one row per action.
class IPresetValueHook : public FUnknown
{
public:
    virtual int32_t getActionCount() = 0;
    virtual const char* getActionTitle(int32_t index) = 0;
    virtual bool performAction(int32_t index, void* context, IPresetStorage* storage) = 0;

    static constexpr FUID iid { 0x5D7CEF77, 0x3A1048BE, 0xB6E0C914, 0x9579F055 };
};

// The value behind every preset menu: the flat index of the selected preset
// in a list and its sub-lists (-1 none; the top list's presets first, then
// the sub-lists' breadth first), then the hooks' rows. Choosing an index
// applies that preset to the target (object form: the target is replaced by
// a copy; attribute form: the target loads the snapshot) or hands it to the
// storage interface. Main thread only.
class UPresetListValue : public UValue
{
    CM_DECLARE_CLASS(UPresetListValue, UValue)
public:
    enum : int16_t {
        kObjectForm = 0,
        kAttributeForm = 1,
        kStorageForm = 2,
    };

    // Asks for a preset name; false on Cancel.
    using NameAsker = bool (*)(const char* title, const char* prompt, const char* initial, std::string& text);
    // Null puts back the common dialog's text question.
    static void setNameAsker(NameAsker asker);
    static bool askPresetName(const char* title, const char* prompt, const char* initial, std::string& text);

    UPresetListValue();
    UPresetListValue(void* context, FPresetList* list, IPresetStorage* storage);
    UPresetListValue(CmObject* target, FPresetList* list, int16_t mode);
    UPresetListValue(const UPresetListValue& other);
    ~UPresetListValue() override;

    FPresetList* getList() const { return list; }
    CmObject* getPresetTarget() const { return pointer.getTarget(); }
    int16_t getPresetMode() const { return mode; }
    void addPresetHook(IPresetValueHook* hook);
    int32_t getHookCount() const { return int32_t(hooks.size()); }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    void setValue(int32_t x) override;
    int32_t getValue() const override { return value; }
    int32_t getMin() const override;
    int32_t getMax() const override;
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;

    virtual bool storePreset(const char* title);
    virtual bool removeCurrentPreset();
    virtual bool renameCurrentPreset();
    virtual bool isCurrentModifiable();

private:
    void applySelected();
    void selectMatching(bool notify);
    bool askName(const char* title, const char* initial, std::string& name);

    int32_t value = -1;
    int16_t mode = kObjectForm;
    FPresetPointer pointer;
    void* context = nullptr;
    FPresetList* list = nullptr;
    IPresetStorage* storage = nullptr;
    std::vector<IPresetValueHook*> hooks;
};

// Turns a flat index into a list of the tree and an index in it.
bool resolvePresetIndex(int32_t& index, FPresetList*& list);
int32_t getTotalPresetCount(FPresetList* list);
// -1 when the list is not in the tree.
int32_t getListOffset(FPresetList* top, FPresetList* list);
// -3 ask again, -2 cancelled, -1 no clash, else the index to overwrite.
int32_t checkPresetName(FPresetList* list, const char* name, bool offerOverwrite);
// The presets as a (hierarchical) menu whose item tags are the flat indexes.
UMenu* buildPresetMenu(FPresetList* list, int32_t checked, CmObject* receiver, UMenu* menu, bool separatorFirst);
