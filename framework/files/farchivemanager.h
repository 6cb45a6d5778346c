#pragma once
#include "framework/base/cmtcontainer.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnpath.h"

#include <cstdint>

// The role of an object that lends a file system to the archive manager.
class FileSystemProvider : public FUnknown
{
public:
    // Fills the file system (not owned by the manager), the protocol and the
    // name under which its paths appear; false when there is nothing to lend.
    virtual bool describe(FFileSystem*& fileSystem, FTypes::String& protocol, FTypes::String& name) = 0;
    // The entry is gone: the manager no longer reaches the file system.
    virtual void detach() = 0;

protected:
    ~FileSystemProvider() = default;
};

// One mounted file system. Destroying it detaches its provider; it releases
// neither the file system nor the provider.
class FileSystemEntry : public CmObject
{
    CM_DECLARE_IDENTITY(FileSystemEntry, CmObject)
public:
    explicit FileSystemEntry(FileSystemProvider* provider) : provider(provider) {}
    // A copy names the same file system but never detaches the provider.
    FileSystemEntry* clone() const override;
    ~FileSystemEntry() override;

    FTypes::String protocol;
    FTypes::String name;
    FFileSystem* fileSystem = nullptr;
    FileSystemProvider* provider;
};

// File systems other than the local disks inside the native path space: a
// registered provider's paths read protocol://NAME/inner/path, and the native
// file system forwards every such path to the provider's file system. Names
// are kept upper-cased, so they match in any case. The table is guarded by a
// lock, so providers may come and go while other threads resolve paths; a
// provider must keep its file system alive until it is detached.
class FArchiveManager : public CmObject
{
    CM_DECLARE_IDENTITY(FArchiveManager, CmObject)
public:
    FArchiveManager();
    // Shares the entries (each with a reference of its own).
    FArchiveManager(const FArchiveManager& other);
    FArchiveManager* clone() const override { return new FArchiveManager(*this); }
    ~FArchiveManager() override;

    // The one manager, made on first use.
    static FArchiveManager* instance();
    // The one manager when it exists, else null.
    static FArchiveManager* peekInstance();
    // Releases and forgets it; the native file system's end calls this.
    static void releaseInstance();
    // The mounted file system that serves the path, or null (quick when
    // nothing is mounted).
    static FFileSystem* mountedSystemFor(const FPath* path);

    // False without a provider, when its description fails or has an empty
    // name, or when the name is taken (in any case).
    bool addEntry(FileSystemProvider* provider);
    bool removeProvider(FileSystemProvider* provider);
    // The name as given, then upper-cased, then lower-cased. The entry
    // answered holds a reference for the caller.
    FileSystemEntry* findEntry(const char* name);
    bool hasEntry(const char* name);
    // The name of the URL-form text as written.
    bool isMountedUrl(const char* text);
    bool isMountedPath(const FPath* path);
    FFileSystem* getFileSystem(const FPath* path);
    // A root path (kind folder) of a known entry, caller owns it.
    FNPath* createRootPath(const char* name);
    // An iterator over a folder of a mounted file system handing out native
    // paths with the full URL-form text; caller deletes it.
    FFileIterator* createIterator(const FPath* path);
    // One new root path per entry (owned by the container's user).
    void collectRoots(CmTContainer<FPath*>& roots);
    int32_t countEntries();

private:
    struct Table;
    Table* table;
};

// The URL-form text helpers: protocol, "://", a name, then optionally '/'
// and an inner path.
bool isUrlRootText(const char* text);
bool isUrlRoot(const FPath* path);
// The name between "://" and the next '/', upper-cased.
bool getUrlHostFromText(const char* text, FTypes::String& host);
bool getUrlProtocol(const FPath* path, FTypes::String& protocol);
bool getUrlHost(const FPath* path, FTypes::String& host);
// protocol://NAME
bool getUrlRootText(const FPath* path, FTypes::String& root);
// The path inside the mounted file system ("/" for the root), caller owns it.
FPath* getInnerPath(const FPath* path);

// Lists one folder of a mounted file system, handing out native paths whose
// text is the entry's protocol://name followed by the inner entry's path.
class FFileIteratorUrlWrapper : public FFileIterator
{
public:
    FFileIteratorUrlWrapper();
    // Takes a reference to the inner folder.
    FFileIteratorUrlWrapper(FPath* innerFolder, FileSystemEntry* entry);
    // Shares the folder and the inner iterator (each with a reference of its own).
    FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper& other);
    ~FFileIteratorUrlWrapper() override;

    FPath* current() override;
    FPath* next() override;
    // As the base: the inner iterator is not reset.
    void reset() override {}

    CM_DECLARE_CLASS(FFileIteratorUrlWrapper, FFileIterator)

private:
    FPath* take(FPath* entry);

    FNPath currentPath;
    FTypes::String prefix;
    FFileIterator* inner = nullptr;
};
