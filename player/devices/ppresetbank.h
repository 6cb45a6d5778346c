#pragma once
#include "framework/xml/fattributes.h"
#include "player/devices/fnode.h"

#include <cstdint>

class FPresetList;
class FStream;
class PDeviceNode;

// One preset in memory: the attribute form of a device node's snapshot.
class FAttribPreset : public FAttributes
{
    CM_DECLARE_CLASS(FAttribPreset, FAttributes)
public:
    FAttribPreset() = default;
    FAttribPreset(const FAttribPreset& other) = default;
};

// A bank of presets in a tree of banks: its children that are banks are its
// sub-banks. Each bank numbers its presets from 0; across the tree a global
// index numbers them depth first (a bank's own, then each sub-bank's).
// Changes are announced from the top bank with two values: a global position
// and a count (positive inserted, negative removed). Main thread.
class PPresetBank : public FNode
{
    CM_DECLARE_CLASS_ABSTRACT(PPresetBank, FNode)
public:
    explicit PPresetBank(const char* name = nullptr);
    PPresetBank(const PPresetBank& other);
    ~PPresetBank() override;

    virtual int32_t getStorageKind() const = 0;
    virtual const char* getBankId() const { return nullptr; }
    virtual bool canRename() const { return false; }
    virtual bool rename(const char* text);
    virtual void setBankName(const char* text) { setName(text); }
    virtual const char* getBankName() const { return getName().text(); }
    virtual int32_t countPresets() = 0;
    virtual const char* getPresetName(int32_t index) = 0;
    virtual bool canRenamePresets() const { return false; }
    virtual bool renamePreset(const char*, int32_t) { return false; }
    // Updates the target's preset choice to the loaded preset.
    virtual bool loadPreset(int32_t index, PDeviceNode* target);
    virtual bool beginPresetLoad(int32_t index, PDeviceNode* target, FAttributes* preset);
    virtual bool endPresetLoad(int32_t index, PDeviceNode* target, FAttributes* preset);
    virtual int32_t getInitialPreset(PDeviceNode* node) = 0;
    virtual bool storePreset(CmObject*, const char*) { return false; }
    virtual bool replacePreset(int32_t, CmObject*, const char*) { return false; }
    virtual bool removePreset(int32_t) { return false; }
    // Every attribute preset of the collection that the bank holds.
    virtual bool removePresets(CmContainer& presets);
    // Whether the preset at the index may be removed.
    virtual bool canRemovePreset(int32_t) { return true; }
    // A new reference the caller releases, or null.
    virtual FAttributes* getPreset(int32_t) { return nullptr; }
    virtual int32_t findPreset(FAttributes*) { return -1; }
    virtual bool applyPreset(FAttributes*, PDeviceNode*) { return false; }
    virtual const char* getPresetNameOf(FAttributes*) { return nullptr; }
    virtual int32_t countSubBanks() const { return countChildren(); }
    virtual PPresetBank* getSubBank(int32_t index) const;
    virtual PPresetBank* createSubBank(const char*) { return nullptr; }
    virtual bool canCreateSubBank() const { return false; }
    // The editor of one preset (a PPresetEditController), or null.
    virtual CmObject* createPresetEditor(int32_t) { return nullptr; }

    int32_t getChangeFirst() const { return changeFirst; }
    int32_t getChangeSecond() const { return changeSecond; }

protected:
    friend void announceChange(FNode* node, int32_t first, int32_t second);
    int32_t changeFirst = 0;
    int32_t changeSecond = 0;
};

int32_t countAllPresets(PPresetBank* bank);
// The bank holding the global index and the local index in it; null (local 0) beyond the tree.
PPresetBank* findBankOfGlobalIndex(PPresetBank* bank, int32_t global, int32_t& local);
int32_t globalOffset(PPresetBank* bank);
// -1 when local is not a preset of the bank.
int32_t globalIndexOfLocal(PPresetBank* bank, int32_t local);
int32_t globalIndexOf(PPresetBank* bank, FAttributes* preset);
// Sends change 1 from the top bank with the two values set for its dependents.
void announceChange(FNode* node, int32_t first, int32_t second);
void getChange(PPresetBank* bank, int32_t& first, int32_t& second);
