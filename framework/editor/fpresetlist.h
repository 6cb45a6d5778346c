#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/fstring.h"

#include <cstdint>

class CmContainer;
class FStream;

// A named list of presets with sub-lists, so lists form a tree. In-memory
// lists keep their content; FFilePresetList overrides the operations to work
// on a folder. Index arguments out of range answer the "nothing" result.
class FPreset;

class FPresetList : public CmObject
{
    CM_DECLARE_CLASS(FPresetList, CmObject)
public:
    enum : int32_t {
        kMemoryList = 0,
        kOwnFileList = 1,
        kFolderList = 2,
    };

    explicit FPresetList(const char* name = nullptr);
    FPresetList(const FPresetList& other);

    const FString& getName() const { return name; }
    void setName(const char* text) { name.assign(text ? text : ""); }

    virtual int32_t getPresetCount();
    // Empty for a preset without a name; null out of range.
    virtual const char* getPresetName(int32_t index);
    // No extra reference, except for folder lists (see there).
    virtual CmObject* getPresetObject(int32_t index);
    virtual bool renamePreset(int32_t index, const char* text);
    virtual bool isPresetModifiable(int32_t index);
    virtual bool isPresetRenamed(int32_t index);
    virtual void clearPresetRenamed(int32_t index);
    // Takes over the caller's reference to the object; index -1 appends.
    virtual int32_t addPreset(CmObject* object, const char* name, bool modifiable, int32_t index);
    virtual bool removePreset(int32_t index);
    virtual bool removeFixedPresets();
    virtual bool collectPresetObjects(CmContainer& container);
    virtual void retainList() {}
    virtual void releaseList() {}
    virtual int32_t getSubListCount();
    virtual FPresetList* getSubList(int32_t index);
    virtual FPresetList* findSubList(const char* text);
    virtual FPresetList* newSubList(const char* text);
    virtual int32_t getListKind() const { return kMemoryList; }

    FPreset* getPreset(int32_t index) const;
    CmArray& presetArray() { return presets; }
    CmArray& subListArray() { return subLists; }
    // Replaces the presets and sub-lists by copies of the other list's.
    void copyContentFrom(const FPresetList& other);

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

protected:
    FString name;
    CmArray presets;
    CmArray subLists;
};
