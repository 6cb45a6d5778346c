#pragma once
#include "player/devices/ppresetbank.h"

#include <cstdint>

// A bank whose presets are files of a folder list of the preset pool, one list
// per bank id ("Presets/<id>" in the user's preferences); its sub-banks follow
// the list's sub-folders.
class PHostPresets : public PPresetBank
{
    CM_DECLARE_CLASS(PHostPresets, PPresetBank)
public:
    static constexpr int32_t kMaxRecordVersion = 100;

    PHostPresets();
    PHostPresets(const char* name, const char* bankId, int32_t storageType);
    // A sub-bank over a sub-list of its parent's list.
    PHostPresets(PHostPresets* parentBank, FPresetList* subList);
    // Shares the list.
    PHostPresets(const PHostPresets& other);
    ~PHostPresets() override;

    int32_t getStorageKind() const override { return 2; }
    const char* getBankId() const override { return bankId.text(); }
    int32_t countPresets() override;
    const char* getPresetName(int32_t index) override;
    bool loadPreset(int32_t index, PDeviceNode* target) override;
    int32_t getInitialPreset(PDeviceNode*) override { return 0; }
    // Without a name the user is asked for one.
    bool storePreset(CmObject* owner, const char* text) override;
    bool replacePreset(int32_t index, CmObject* owner, const char* text) override;
    bool removePreset(int32_t index) override;
    FAttributes* getPreset(int32_t index) override;
    // Compares the written bytes: entries in another order do not match.
    int32_t findPreset(FAttributes* preset) override;
    // All of begin, load and end run; true when all three did.
    bool applyPreset(FAttributes* preset, PDeviceNode* target) override;
    const char* getPresetNameOf(FAttributes* preset) override;
    PPresetBank* createSubBank(const char* text) override;
    bool canCreateSubBank() const override { return true; }

    // A new preset of a device node (its snapshot) or the attribute list itself.
    virtual CmObject* createPresetOf(CmObject* object);

    int32_t getStorageType() const { return storageType; }
    FPresetList* getPresetList();

    // Binary form: version 0, name, storage type, id. A version above 100 or
    // a record cut short is refused.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    // The record alone: false for a version above 100 or a record cut short.
    static bool readRecord(FStream& stream, FString& name, int32_t& storageType, FString& id);
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    void addSubBanks();
    bool isTopBank() const { return ownsList; }

    int32_t storageType = 0;
    FString bankId;
    FPresetList* presetList = nullptr;
    bool ownsList = true;
};
