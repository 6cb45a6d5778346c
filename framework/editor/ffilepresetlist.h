#pragma once
#include "framework/editor/fpreset.h"

#include <cstdint>
#include <vector>

class FNPath;

// A list over a folder: one XML file per preset, sub-folders as sub-lists.
// The folder is read once, at the first use; changes go to the disk at once.
// The pool does not hold these lists: holders retain and release them.
class FFilePresetList : public FPresetList
{
    CM_DECLARE_CLASS(FFilePresetList, FPresetList)
public:
    FFilePresetList();
    // Takes over the caller's reference to the folder. Without a prefix the
    // list's name with blanks turned into '_'.
    FFilePresetList(FNPath* folder, const char* prefix);
    FFilePresetList(const FFilePresetList& other);
    ~FFilePresetList() override;

    FNPath* getFolder() const { return folder; }
    const FString& getPrefix() const { return prefix; }
    // The root tag of the preset files: the prefix and "Preset".
    FString getRootTag() const;
    // The file of a preset name in this folder; the caller owns it.
    FNPath* newPresetPath(const char* name) const;

    int32_t getPresetCount() override;
    const char* getPresetName(int32_t index) override;
    // A newly read object the caller releases, or null.
    CmObject* getPresetObject(int32_t index) override;
    bool renamePreset(int32_t index, const char* text) override;
    bool isPresetModifiable(int32_t index) override;
    bool isPresetRenamed(int32_t index) override;
    void clearPresetRenamed(int32_t index) override;
    // Writes the file; the caller keeps its reference to the object.
    int32_t addPreset(CmObject* object, const char* name, bool modifiable, int32_t index) override;
    bool removePreset(int32_t index) override;
    bool collectPresetObjects(CmContainer& container) override;
    void retainList() override;
    void releaseList() override;
    int32_t getSubListCount() override;
    FPresetList* getSubList(int32_t index) override;
    FPresetList* findSubList(const char* text) override;
    FPresetList* newSubList(const char* text) override;
    int32_t getListKind() const override { return kFolderList; }

private:
    void scan();
    void sortPresets();

    FNPath* folder = nullptr;
    bool scanned = true;
    FString prefix;
};
