#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/fstring.h"
#include "framework/editor/fpresetlist.h"

#include <cstdint>

class CmContainer;
class FStream;

// A named, stored state: a copy of an object, an attribute snapshot or, in a
// folder list, the path of the file that holds it. Owns one reference to its
// object. Main thread only.
class FPreset : public CmObject
{
    CM_DECLARE_CLASS(FPreset, CmObject)
public:
    enum : uint32_t {
        kModifiable = 0x1,
        kRenamed = 0x2,
    };

    FPreset() = default;
    // Takes over the caller's reference to the object; modifiable, not renamed.
    FPreset(CmObject* object, const char* name);
    FPreset(const FPreset& other);
    ~FPreset() override;

    const FString& getName() const { return name; }
    void setName(const char* text) { name.assign(text ? text : ""); }
    CmObject* getObject() const { return object; }
    // Takes over the caller's reference.
    void setObject(CmObject* o);
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t f) { flags = f; }

    int32_t compare(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    FString name;
    CmObject* object = nullptr;
    uint32_t flags = 0;
};

// An in-memory list saved in a file of its own.
class FPresetListOwnFile : public FPresetList
{
    CM_DECLARE_CLASS(FPresetListOwnFile, FPresetList)
public:
    explicit FPresetListOwnFile(const char* name = nullptr)
        : FPresetList(name)
    {
    }
    FPresetListOwnFile(const FPresetListOwnFile& other) = default;
    int32_t getListKind() const override { return kOwnFileList; }
};

// Moves the source's presets and sub-lists into the destination; sub-lists
// of the same name are merged. Presets are not compared.
void mergePresetLists(FPresetList* destination, FPresetList* source);

// Whether a preset name may become a file name: not empty, no '/', not "."
// or "..".
bool isUsablePresetName(const char* name);

// The bytes between the stream's position and its end; readers check counts
// against it before they allocate.
int64_t presetBytesLeft(FStream& stream);
