#pragma once
#include "framework/files/ffilesystem.h"

#include <cstdint>

class FFileType;
class FNPath;

// Opens a container file of one type as a file system of its own.
class FVfsHandler : public CmObject
{
public:
    // The caller owns the file system made, or gets none.
    using Factory = FFileSystem* (*)(FPath* path);

    FVfsHandler() = default;
    FVfsHandler(const FFileType* fileType, Factory factory) : fileType(fileType), factory(factory) {}
    FVfsHandler(const FVfsHandler& other) = default;

    const FFileType* fileType = nullptr; // a registered static type, not owned
    Factory factory = nullptr;

    CM_DECLARE_CLASS(FVfsHandler, CmObject)
};

// A folder, or a container file, seen as a file system whose root "/" is that
// folder or container. Every operation is forwarded to the target file system
// after the path is mapped into the target's names; paths that come back are
// mapped the other way. Mapped paths never leave the mount: a path with a ".."
// segment is refused. A read-only mount refuses every operation that writes,
// copies onto it included. The file system must outlive its iterators. One
// thread at a time.
class FVFileSystem : public FFileSystem
{
public:
    enum : uint8_t {
        kAccessRead = 1,
        kAccessWrite = 2,
    };

    // Nothing mounted.
    FVFileSystem();
    // The target's reference passes to the new object; paths pass unchanged.
    FVFileSystem(FFileSystem* target, bool readOnly);
    // A native folder is served by the native file system; a container file
    // by the first registered handler whose type matches the file's.
    FVFileSystem(FPath* path, bool readOnly);
    // Shares root, target and base (each with a reference of its own).
    FVFileSystem(const FVFileSystem& other);
    ~FVFileSystem() override;

    // Appends a handler to the process-wide list (in registration order).
    static bool registerHandler(const FFileType* fileType, FVfsHandler::Factory factory);

    virtual bool isMounted() const { return target != nullptr; }
    virtual void setWritable(bool writable);
    // A new path in the target's names (caller releases), or null when the
    // path would leave the mount or nothing is mounted.
    virtual FPath* mapPath(FPath* path);
    // A new path in virtual names (caller releases).
    virtual FPath* unmapPath(FPath* path);

    FStream* openWrite(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    FStream* openRead(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    bool closeStream(FStream* stream) override;
    bool deleteFile(FPath* path) override;
    bool fileExists(FPath* path) override;
    bool rename(FPath* path, const char* newName) override;
    bool move(FPath* source, FPath* destination, bool updateSource) override;
    FPath* copyFile(FPath* source, FPath* destination, IProgressHook* progress = nullptr,
                    int32_t* error = nullptr) override;
    FPath* chooseOrCreateFolder(const char* title, FPath* startFolder) override;
    FPath* chooseFolder(const char* title, FPath* startFolder) override;
    bool createFolder(FPath* path) override;
    bool setCurrentFolder(FPath* folder) override;
    bool getVolumeName(FPath* path, FTypes::String& name) override;
    bool deleteFolder(FPath* folder, bool recursive) override;
    bool getTimes(FPath* path, CmTime* modified, CmTime* created) override;
    int64_t getSize(FPath* path) override;
    int64_t getStreamSize(FStream* stream) override;
    bool makeValidName(FTypes::String& name, char replacement = 0) override;
    FFileIterator* newIterator(FPath* folder, bool resolveAliases) override;

    FFileSystem* getTarget() const { return target; }
    uint8_t getAccess() const { return access; }

    CM_DECLARE_CLASS(FVFileSystem, FFileSystem)

private:
    bool writable() const { return (access & kAccessWrite) != 0; }

    FPath* root = nullptr;
    FFileSystem* target = nullptr;
    FNPath* base = nullptr;
    uint8_t access = 0;
};

// The entries of one folder of a virtual file system, in virtual names.
class FVFileIterator : public FFileIterator
{
public:
    FVFileIterator() = default;
    FVFileIterator(FVFileSystem* fileSystem, FPath* folder, bool resolveAliases);
    // Shares the inner iterator and the paths (each with a reference of its own).
    FVFileIterator(const FVFileIterator& other);
    ~FVFileIterator() override;

    FPath* current() override;
    FPath* next() override;
    void reset() override;

    CM_DECLARE_CLASS(FVFileIterator, FFileIterator)

private:
    FPath* take(FPath* entry);

    FVFileSystem* fileSystem = nullptr; // not owned
    FFileIterator* inner = nullptr;
    FPath* currentPath = nullptr;
    FPath* mappedFolder = nullptr;
};
