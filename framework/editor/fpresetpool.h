#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/editor/ffilepresetlist.h"
#include "framework/editor/fpreset.h"

#include <cstdint>
#include <vector>

class FFileType;
class FNPath;
class FPath;
class FStream;

// "Korvelund Preset File", extension "xml": single presets and the pool file.
const FFileType& getPresetFileType();
// The same name with the extension "pxml": lists saved in a file of their own.
const FFileType& getPresetListFileType();

// Reads a single preset file expecting the root tag; the object under
// "Preset" with a reference for the caller, or null.
CmObject* readPresetFile(FStream* stream, const char* rootTag);
bool writePresetFile(FStream* stream, const char* rootTag, CmObject* object, bool modifiable);

// The one pool through which editors find their lists by name; it saves and
// restores the in-memory lists. Main thread only.
class FPresetPool : public CmObject
{
    CM_DECLARE_CLASS(FPresetPool, CmObject)
public:
    using LoadedFunction = void (*)();
    static constexpr const char* kPoolFileName = "RAMPresets";
    static constexpr const char* kOldPoolFileName = "Presets2.bin";

    FPresetPool();
    FPresetPool(const FPresetPool& other);
    ~FPresetPool() override;

    // Never null. Kind 0 or 1: the pool's list; kind 2: a folder list the
    // caller gives back with releaseList.
    FPresetList* findList(const char* name, int32_t kind, FNPath* parentFolder = nullptr);
    FPresetList* getMemoryList(const char* name, bool ownFile);
    CmLinkedList& getMemoryLists() { return memoryLists; }
    int32_t getFolderListCount() const { return folderLists.getCount(); }
    void forgetFolderList(FFilePresetList* list);
    void addPresetsLoadedFunction(LoadedFunction f) { loadedFunctions.push_back(f); }

    // Writes "RAMPresets.xml" and the own-file lists into the pool folder.
    bool save();
    // Copies the factory folder on a first start, reads the pool folder, else
    // the factory folder, else the old binary pool; runs the after-load functions.
    void startupLoad();
    bool loadFromFolder(FNPath& folder);
    // The old binary pool; the file is deleted after it was read.
    bool loadOldPoolFile();
    // Reads the "Presets" named-roots form of a pool or list file.
    bool readPoolStream(FStream* stream);
    bool readListStream(FStream* stream);

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool load(FArchive& archive) override;

    // The pool folder ("Presets" in the application's preferences folder)
    // and the factory folder ("Presets" in the bundle's Contents); owned by
    // the caller, null when there is no such place.
    static FNPath* newPoolFolder(bool create);
    static FNPath* newFactoryFolder();

private:
    CmLinkedList memoryLists;
    CmLinkedList folderLists;
    std::vector<LoadedFunction> loadedFunctions;
};

// The pool; made on first use.
FPresetPool* getPresetPool();
// Drops the pool and its lists (tests start over with it).
void resetPresetPool();
