#pragma once
#include "framework/base/fstring.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"

#include <cstdint>

class PDeviceNode;
class PPresetBank;

// One preset as a tree entry: its bank (not retained), name and local index.
class PBrowsePreset : public CmObject
{
    CM_DECLARE_CLASS(PBrowsePreset, CmObject)
public:
    PBrowsePreset() = default;
    PBrowsePreset(PPresetBank* bank, const char* name, int32_t index);
    PBrowsePreset(const PBrowsePreset& other) = default;

    PPresetBank* bank = nullptr;
    FString name;
    int32_t index = 0;
};

// The tree of a device's preset banks: banks, their sub-banks and presets.
class PPresetInformerBase : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(PPresetInformerBase, GTreeInformer)
public:
    PPresetInformerBase(CmObject* root, uint32_t flags);
    PPresetInformerBase(const PPresetInformerBase& other);
    ~PPresetInformerBase() override;

    bool getObjectName(CmObject* object, FString& name) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;

    // The node presets of the entry are loaded into.
    virtual PDeviceNode* findDeviceNode(GTreeEntry* entry);
    PPresetBank* findBank(GTreeEntry* entry);
    bool loadBrowsePreset(GTreeEntry* entry);
    bool isCurrentPreset(GTreeEntry* entry);

protected:
    // Sub-banks, then one PBrowsePreset per preset, each with a reference.
    void addBankChildren(PPresetBank* bank, CmContainer& list);
    CmObject* root = nullptr;
};

// Accepts the entry of the current preset.
class ActivePresetFilter : public GTreeFilter
{
public:
    explicit ActivePresetFilter(PPresetInformerBase* informer)
        : informer(informer)
    {
    }
    bool matches(GTreeEntry* entry) override { return informer && informer->isCurrentPreset(entry); }

private:
    PPresetInformerBase* informer;
};

// Case-insensitive containment.
bool presetNameMatches(const char* name, const char* filter);

// The two trees over the base, for the callers of the base.
#include "player/devicesui/pdevicebankinformer.h"
#include "player/devicesui/ppresetchoiceinformer.h"
