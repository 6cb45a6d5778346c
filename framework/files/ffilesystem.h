#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>

class CmTime;
class FPath;
class FStream;
class IProgressHook;

// Open-mode bits of openWrite and openRead.
enum : int32_t {
    kFileOpenRead = 0x01,
    kFileOpenWrite = 0x02, // with openRead: reading and writing
    kFileOpenCopy = 0x04,  // passed by the copy; no effect on native files
    kFileOpenWriteToo = 0x08, // the same as kFileOpenWrite
    kFileOpenRaw = 0x20, // a plain descriptor that bypasses the system's file cache
};

// The iterator over the entries of one folder. Callers reset, then call next
// until it answers null, and delete the iterator. The folder is not owned and
// must outlive the iterator.
class FFileIterator : public CmObject
{
public:
    explicit FFileIterator(FPath* folder = nullptr) : folder(folder) {}

    // The entry at the position without advancing (owned by the iterator,
    // valid until the next call); null at the end.
    virtual FPath* current() { return nullptr; }
    virtual FPath* next() { return nullptr; }
    virtual void reset() {}

    FPath* getFolder() const { return folder; }

    CM_DECLARE_CLASS(FFileIterator, CmObject)

protected:
    FPath* folder;
};

// The abstract file system through which every file access goes. Failures are
// answered by the result only; openWrite and openRead also hand back the
// system's error number. A stream from openWrite or openRead belongs to the
// caller, who hands it back to closeStream of the same file system.
class FFileSystem : public CmObject
{
public:
    // Creates or truncates the file.
    virtual FStream* openWrite(FPath* path, int32_t mode, int32_t* error = nullptr);
    virtual FStream* openRead(FPath* path, int32_t mode, int32_t* error = nullptr);
    virtual bool closeStream(FStream* stream);
    virtual bool deleteFile(FPath* path);
    virtual bool fileExists(FPath* path);
    virtual bool rename(FPath* path, const char* newName);
    virtual bool move(FPath* source, FPath* destination, bool updateSource);
    virtual FPath* copyFile(FPath* source, FPath* destination, IProgressHook* progress = nullptr,
                            int32_t* error = nullptr);
    virtual FPath* chooseOrCreateFolder(const char* title, FPath* startFolder);
    virtual FPath* chooseFolder(const char* title, FPath* startFolder);
    virtual bool createFolder(FPath* path);
    virtual bool setCurrentFolder(FPath* folder);
    virtual bool getVolumeName(FPath* path, FTypes::String& name);
    virtual bool deleteFolder(FPath* folder, bool recursive);
    virtual bool getTimes(FPath* path, CmTime* modified, CmTime* created);
    virtual int64_t getSize(FPath* path);
    virtual int64_t getStreamSize(FStream* stream);
    virtual bool reservedQuery() { return false; }
    // True when the name was changed (0: the default replacement).
    virtual bool makeValidName(FTypes::String& name, char replacement = 0);
    virtual FFileIterator* newIterator(FPath* folder, bool resolveAliases);
    virtual int32_t countEntries(FPath* folder, bool countFolders, bool recursive, uint64_t* totalSize = nullptr);

    // Copies one file between two file systems, with progress; a failed,
    // cancelled or unreadable copy leaves no destination. Answers the
    // destination path, or null.
    static FPath* copyBetween(FFileSystem* sourceSystem, FPath* source, FFileSystem* destinationSystem,
                              FPath* destination, IProgressHook* progress, bool overwrite, int32_t* error = nullptr);

    CM_DECLARE_CLASS_ABSTRACT(FFileSystem, CmObject)
};
