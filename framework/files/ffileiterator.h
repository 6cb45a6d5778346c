#pragma once
#include "framework/base/cmtlinkedlist.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnpath.h"
#include "platform/fs/metadata.h"

#include <cstdint>
#include <vector>

// The folder iterator offered to component code (result codes 0, 1, 2).
class IFileIterator : public FUnknown
{
public:
    virtual int32_t init(FUnknown* path, bool resolveAliases) = 0;
    virtual IPath2* next() = 0;
    virtual int32_t reset() = 0;

    static constexpr FUID iid { 0x0E02C7B9, 0xED1D4612, 0xAEFCDB68, 0x382D04ED };

protected:
    ~IFileIterator() = default;
};

// The entries of one native folder in the order the file system keeps them:
// files, folders and symbolic links (the system's aliases); "." and "..",
// pipes, devices and sockets never appear. Items are examined with lstat, so
// a link is reported as a link, or, with resolving on, as the item it leads
// to. The folder is listed when the iterator is made. One thread at a time.
class FNFileIterator : public FFileIterator
{
public:
    FNFileIterator();
    FNFileIterator(FPath* folder, bool resolveAliases);
    FNFileIterator(const FNFileIterator& other);
    ~FNFileIterator() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;

    FPath* current() override;
    FPath* next() override;
    void reset() override { position = 0; }

    // 2 when the object behind the interface is not a native path.
    virtual int32_t init(FUnknown* path, bool resolveAliases);
    virtual IPath2* nextPath();
    virtual int32_t resetPath();

    // Entries as the scan answered them; -1 when the folder could not be read.
    int32_t getCount() const { return count; }

    CM_DECLARE_CLASS(FNFileIterator, FFileIterator)

private:
    void scan();

    FNPath entry;
    FNPath aliasTarget;
    bool resolveAliases = false;
    int32_t position = 0;
    int32_t count = -1;
    std::vector<platform::fs::FolderEntry> entries;

    class Interface final : public IFileIterator
    {
    public:
        explicit Interface(FNFileIterator* owner) : owner(owner) {}
        int32_t queryInterface(const FUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
        int32_t addRef() override { return owner->incRef(); }
        int32_t release() override { return owner->decRef(); }
        int32_t init(FUnknown* path, bool resolve) override { return owner->init(path, resolve); }
        IPath2* next() override { return owner->nextPath(); }
        int32_t reset() override { return owner->resetPath(); }

    private:
        FNFileIterator* owner;
    };
    Interface face { this };
};

// A depth-first walk over folder trees: all entries of a folder, then its
// sub-folders (the last listed first), then the folders that were pending
// before. Links, packages and invisible folders are answered but not entered,
// so a walk ends also when links form a cycle. One thread at a time.
class FFolderWalker
{
public:
    // Volume kinds for the roots of a walk over volumes (mounted archives
    // are volumes of kind 64).
    enum : int32_t {
        kLocalDisks = 2,
        kRemovable = 4,
        kNetwork = 32,
        kArchives = 64,
        kAllVolumes = 126,
    };

    // Takes over the caller's reference to the root; null walks all volumes.
    explicit FFolderWalker(FPath* root);
    // The volumes of those kinds as roots.
    explicit FFolderWalker(int32_t volumeKinds);
    // Each element becomes a root with a reference of the walker's own; an
    // empty or missing container walks all volumes.
    explicit FFolderWalker(const CmTContainer<FPath*>* roots);
    FFolderWalker(const FFolderWalker&) = delete;
    FFolderWalker& operator=(const FFolderWalker&) = delete;
    ~FFolderWalker();

    // Takes over the caller's reference.
    void addRoot(FPath* folder);
    void addVolumes(int32_t kinds);
    void restart();
    // The next entry (the walker's own, valid until the next call), or null
    // when the walk is over.
    FPath* next();
    FPath* peek();

private:
    void dropCurrent();

    FFileIterator* iterator = nullptr; // native, or a mounted archive's
    CmTStack<FPath*> pending; // sub-folders go to the front
    CmTLinkedList<FPath*> roots;
    FPath* currentFolder = nullptr;
};
