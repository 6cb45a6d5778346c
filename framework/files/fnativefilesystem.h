#pragma once
#include "framework/base/cmtcontainer.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnpath.h"

#include <cstdint>

// The file system of the local disks. One static instance serves the whole
// process through gFileSystem; every change it makes on disk is announced to
// the file-system monitor. Accepts only native paths. Takes no lock: its
// members (current folder, listeners, creator) belong to the main thread.
class FNFileSystem : public FFileSystem
{
public:
    // Change kinds of notifyChange.
    enum : int32_t {
        kChangeCreated = 1, // created or written
        kChangeDeleted = 2,
        kChangeRenamed = 4,
    };

    FNFileSystem();
    FNFileSystem(const FNFileSystem& other);
    ~FNFileSystem() override;

    FStream* openWrite(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    FStream* openRead(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    bool closeStream(FStream* stream) override;
    bool deleteFile(FPath* path) override;
    bool fileExists(FPath* path) override;
    bool rename(FPath* path, const char* newName) override;
    bool move(FPath* source, FPath* destination, bool updateSource) override;
    FPath* copyFile(FPath* source, FPath* destination, UProgressHook* progress = nullptr,
                    int32_t* error = nullptr) override;
    bool createFolder(FPath* path) override;
    bool setCurrentFolder(FPath* folder) override;
    bool deleteFolder(FPath* folder, bool recursive) override;
    bool getTimes(FPath* path, CmTime* modified, CmTime* created) override;
    int64_t getSize(FPath* path) override;
    int64_t getStreamSize(FStream* stream) override;
    bool makeValidName(FTypes::String& name, char replacement = 0) override;
    FFileIterator* newIterator(FPath* folder, bool resolveAliases) override;

    // Moves the item to the user's trash (the freedesktop trash of its disk).
    virtual bool moveToTrash(FPath* path);
    // Sets the type, adjusts the extension to it and renames the item.
    virtual bool changeFileType(FPath* path, const FFileType& type);
    // True for an existing folder, whose path then becomes of kind folder.
    virtual bool folderExists(FPath* path);
    virtual bool addListener(CmObject* listener);
    virtual bool removeListener(CmObject* listener);
    virtual bool isAbsolutePath(const FPath* path) const;
    virtual bool isRootText(const char* text) const;
    virtual void setDefaultCreator(uint32_t code) { defaultCreator = code; }
    virtual uint32_t getDefaultCreator() const { return defaultCreator; }
    // Constant answers kept for the interface's shape; nothing asks them.
    virtual bool reservedFlag() const { return false; }
    virtual bool reservedPathFlag(const FPath*) const { return false; }
    virtual bool reservedTrue() const { return true; }

    // Recreates the folder structure (folders only) of the source below the
    // destination.
    virtual bool mirrorFolders(FPath* source, FPath* destination);
    // Depth -1 copies everything, 0 only the plain items directly inside,
    // n that many levels of sub-folders.
    virtual void copyFolder(FPath* source, FPath* destination, int32_t depth);
    // Removes every sub-folder that holds no file at any depth; true when
    // nothing but folders was found. The folder itself stays.
    virtual bool removeEmptyFolders(FPath* folder);
    virtual bool isEmptyFolder(FPath* folder);
    // Adds a copy of every item of that name below the folder (owned by the
    // container's user).
    virtual int32_t findFiles(const char* name, FPath* folder, CmTContainer<FNPath*>& results);

    // Posts "VolMount" or "VolUnmount" to every listener, with the volume's
    // root (taken over, may be null) as "kRootPath"; other names answer false.
    static bool broadcastVolumeEvent(const char* name, FNPath* root);

    // Announces a change made on disk to the file-system monitor.
    bool notifyChange(int32_t kind, const FPath* path, const FPath* oldPath = nullptr);

    // Replaces '*' and '?' of a folder text ('/' stays); 0 gives 'x' and 'S'.
    // The absolute test of a folder text: not "..", not empty, from the root.
    static bool isAbsoluteText(const char* folderText);
    static bool makeValidFolder(FTypes::String& folderText, char replacement = 0);
    static void errorText(int32_t errnoValue, FTypes::String& text);
    static int32_t errorCode(int32_t errnoValue);

    CM_DECLARE_CLASS(FNFileSystem, FFileSystem)

private:
    FNPath* currentFolder;
    CmTLinkedList<CmObject*> listeners;
    uint32_t defaultCreator;
};

// The native file system of the process: the last one built.
extern FNFileSystem* gFileSystem;
