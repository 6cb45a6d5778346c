#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/base/fstring.h"

#include <cstdint>
#include <functional>

class CmDictionary;
class FFileArchive;
class FStream;
class VstPath;
class VstSamplerPatch;

// A program's category and subcategory; subcategory -1 stands for all
// subcategories of the category. Names come from the built-in tables.
struct VsPatchCategory
{
    int16_t category = 0;
    int16_t subcategory = 0;

    bool operator==(const VsPatchCategory& other) const
    {
        return category == other.category && subcategory == other.subcategory;
    }

    // The category's full name or abbreviation; null for a value not in the table.
    static const char* getCategoryName(VsPatchCategory pair, bool abbreviated);
    // The subcategory's name ("All" for -1); the favourite rows 2 to 6 of
    // category 1 show the user's names where set. Null when no such row.
    static const char* getName(VsPatchCategory pair, bool abbreviated);
    // Slots 0 to 4; at most 127 characters are kept.
    static void setUserName(int32_t slot, const char* text);
};

// One program of an index: its path inside the archive and its pair.
class CategoryEntry : public CmILink
{
public:
    CategoryEntry(const char* path = nullptr, VsPatchCategory pair = {})
        : path(path)
        , pair(pair)
    {
    }
    CategoryEntry(const CategoryEntry& other) = default;

    CM_DECLARE_CLASS(CategoryEntry, CmILink)

public:
    FString path;
    VsPatchCategory pair;
};

// The category pair of every program in one content archive, by the
// program's path inside it. Stored as "patchcategories.bin": "PCat", version
// 1, the count, then each path with its zero and the two 16-bit values, all
// little-endian. Clones share the entry list. Main thread.
class VsPatchCategoryIndex : public CmObject
{
public:
    static constexpr const char* kFileName = "patchcategories.bin";
    static constexpr int32_t kVersion = 1;
    // Longest path text of an entry.
    static constexpr int32_t kMaxPathLength = 4095;

    VsPatchCategoryIndex() = default;
    VsPatchCategoryIndex(const VsPatchCategoryIndex& other);
    VsPatchCategoryIndex& operator=(const VsPatchCategoryIndex&) = delete;
    ~VsPatchCategoryIndex() override;

    // Appends without looking for the path.
    void add(const char* path, VsPatchCategory pair);
    bool find(VsPatchCategory& pair, const char* path) const;
    bool isEmpty() const;
    int32_t getCount() const;
    void clear();

    bool write(FStream* stream) const;
    // A bad header, a count the stream cannot hold or a cut entry fail the
    // read and leave the entries as they were.
    bool read(FStream* stream);
    bool writeToArchive(FFileArchive* archive) const;
    // Through the local copy "<token>.bin" in the preferences folder's
    // "Patch Categories", refreshed when the archive's own index is newer.
    bool loadForArchive(FFileArchive* archive, const char* token);
    // From the archive's programs (only while the cache's scan flag is set).
    bool buildFromArchive(FFileArchive* archive, bool addToArchive);
    // Drops entries of programs lying beside the archive that are newer than
    // an index lying beside it too.
    void dropStale(FFileArchive* archive);

    CM_DECLARE_CLASS(VsPatchCategoryIndex, CmObject)

private:
    CmILinkedList* entries = nullptr; // of CategoryEntry, made on first use
};

// The patch category indexes of the mounted content archives, by token:
// loaded when an archive is mounted, dropped when it goes. One instance for
// the module, a listener of the plug-in file system. Main thread.
class VsPatchCategoryCache : public CmObject
{
public:
    VsPatchCategoryCache();
    VsPatchCategoryCache(const VsPatchCategoryCache&) = delete;
    VsPatchCategoryCache& operator=(const VsPatchCategoryCache&) = delete;
    ~VsPatchCategoryCache() override;

    static VsPatchCategoryCache& instance();

    // For an "archive://token/path" URL whose token has an index with the path.
    bool lookup(VsPatchCategory& pair, const VstPath& path) const;
    int32_t receiveMessage(FMessage* message) override;

    VsPatchCategoryIndex* getIndex(const char* token) const;
    // Forgets every index.
    void clear();
    bool getScan() const { return scan; }
    void setScan(bool flag) { scan = flag; }

    CM_DECLARE_IDENTITY(VsPatchCategoryCache, CmObject)

private:
    CmDictionary* indexes = nullptr; // CmString token -> VsPatchCategoryIndex
    bool scan = false;
};

// Told of each program an export writes.
class IVsExportHook
{
public:
    virtual ~IVsExportHook() = default;
    virtual void programExported(const VstPath& destination, const VstSamplerPatch* program) = 0;
};

// Fills an index while an archive is exported. Main thread.
class CategoryIndexFiller : public IVsExportHook
{
public:
    explicit CategoryIndexFiller(VsPatchCategoryIndex* index)
        : index(index)
    {
    }

    // The program's pair comes from the model, which installs its reader.
    using ProgramCategoryOf = VsPatchCategory (*)(const VstSamplerPatch* program);
    static void setProgramCategoryOf(ProgramCategoryOf reader);

    void programExported(const VstPath& destination, const VstSamplerPatch* program) override;
    // The key is the URL's path for a URL, else the whole text.
    void add(const VstPath& destination, VsPatchCategory pair);

private:
    VsPatchCategoryIndex* index;
};

// A program file's category pair: the patch category cache first, then the
// program file itself through the reader the patch model installs. False
// when neither knows it.
using ProgramFileCategoryReader = bool (*)(const VstPath& path, VsPatchCategory& pair);
void setProgramFileCategoryReader(ProgramFileCategoryReader reader);
bool accessProgramFileCategory(const VstPath& path, VsPatchCategory& pair);

// Every program file of a mounted archive, in its folders too: `visit` gets
// the entry's path inside the archive (no leading '/').
void forEachArchiveProgram(FFileArchive* archive, const std::function<void(const char* inside)>& visit);
