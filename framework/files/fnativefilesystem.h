#pragma once
#include "framework/base/cmtcontainer.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnpath.h"

#include <cstdint>

class FFileType;
class FUrl;
class IBStream;

// The native file system offered to component code (result codes 0 success,
// 1 failure or "no", 2 invalid argument). Paths are path interfaces whose
// object must be a native path; paths handed back carry a reference for the
// caller.
class IFileSystem : public FUnknown
{
public:
    virtual int32_t openWrite(FUnknown* path, int32_t mode, IBStream** stream) = 0;
    virtual int32_t openRead(FUnknown* path, int32_t mode, IBStream** stream) = 0;
    virtual int32_t closeStream(FUnknown* stream) = 0;
    // A folder goes with its contents.
    virtual int32_t remove(FUnknown* path) = 0;
    virtual int32_t fileExists(FUnknown* path, bool* exists) = 0;
    virtual int32_t rename(FUnknown* path, const char* newName) = 0;
    virtual int32_t move(FUnknown* source, FUnknown* destination, bool updateSource) = 0;
    // 0 when the name was repaired in place (never longer), 1 when it was valid.
    virtual int32_t makeValidName(char* name) = 0;
    virtual int32_t createPath(const char* text, IPath2** path) = 0;
    virtual int32_t chooseFileOfType(bool save, const char* title, const FFileTypeRecord* type, IPath2** path) = 0;
    virtual int32_t folderExists(FUnknown* path) = 0;
    virtual int32_t createFolder(FUnknown* path) = 0;
    virtual int32_t getPathFlags(FUnknown* path, int32_t* flags) = 0;
    virtual int32_t chooseFolder(bool create, const char* title, FUnknown* startFolder, IPath2** path) = 0;
    // which: 0 modified, 1 created.
    virtual int32_t getTime(FUnknown* path, int32_t which, FUnknown* time) = 0;

    static constexpr FUID iid { 0xE75C4FCC, 0x3E32494D, 0x85F22763, 0x851CEED4 };

protected:
    ~IFileSystem() = default;
};

class IFileSystem2 : public IFileSystem
{
public:
    // flags 4: save one file, 2: open one file, else open several. The list
    // is a host list of path interfaces.
    virtual int32_t chooseFiles(const char* title, const FFileTypeRecord* types, int32_t count, int16_t typeIndex,
                                FUnknown* startFolder, int32_t flags, FUnknown** list) = 0;

    static constexpr FUID iid { 0xA1EBF758, 0x29F542BB, 0x8C3F6165, 0xA2284D4B };

protected:
    ~IFileSystem2() = default;
};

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

    // The IFileSystem and IFileSystem2 ids give the component face; its
    // addRef and release count nothing.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    IFileSystem2* asIFileSystem2() { return &face; }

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

    // Volume kinds (a set is their sum).
    enum : int32_t {
        kVolumeLocalDisk = 2,
        kVolumeRemovable = 4,
        kVolumeCompactDisc = 8,
        kVolumeNetwork = 32,
        kVolumeArchive = 64, // a file system mounted with the archive manager
        kVolumeAll = 126,
    };

    // Adds a new root path (kind folder) per volume of those kinds; mounted
    // archives are volumes of kind 64. Answers 0.
    virtual int32_t collectVolumes(CmTContainer<FPath*>& list, int32_t kinds);
    // 0 when the volume cannot be told (file systems that are not drives).
    virtual int32_t getVolumeKind(FPath* path);
    virtual const char* getVolumeKindName(int32_t kind);
    // The root folder of the volume holding the path, caller owns it.
    virtual FNPath* getVolumeRoot(FPath* path);
    // Free bytes for this user and the total. A failure answers false with
    // the free space 0 (never a made-up amount).
    virtual bool getVolumeSpace(FPath* path, int64_t& freeBytes, int64_t* totalBytes);
    virtual bool isWritable(FPath* path);
    virtual bool isHidden(FPath* path);
    // Units: 1 bytes, 2 kilobytes, 3 megabytes, 4 gigabytes.
    virtual bool formatSize(FPath* path, FTypes::String& text, int32_t largestUnit);

    // The block device holding the path's volume (for example "sda2").
    static bool getDiskId(FPath* path, FTypes::String& id);
    // The whole disk of a device name: the system's own answer for a known
    // partition, else the name up to the end of its first run of digits.
    static bool wholeDiskName(const char* id, FTypes::String& name);
    static bool getDiskName(FPath* path, FTypes::String& name);
    // Shows the item in the file manager.
    static bool revealInFinder(FPath* path);
    // Opens the document with the program given (an absolute path), or with
    // its default program.
    static bool openWith(const char* application, FPath* document);
    // Sets the path to the item a link leads to; true when it was a link.
    static bool resolveAlias(FPath* path);
    // A symbolic link at the path to the target, which must exist; the link
    // names the target relative to its own folder.
    static bool makeAlias(FPath* path, FPath* target);

    // Reads a URL through its protocol handler; the stream carries a
    // reference for the caller, who hands it to closeStream.
    virtual FStream* openUrlStream(FPath* url);

    // File dialogs. A given start folder is updated to the folder of the
    // choice; without one the folder is remembered per file type. Paths
    // answered carry a reference for the caller. The accessory view and the
    // parent window are the toolkit's; its file selector shows the view and
    // opens over the window.
    virtual FPath* chooseFileOfType(const char* title, const FFileType* type, FPath* startFolder,
                                    CmObject* accessory = nullptr, int32_t accessoryValue = 0);
    virtual FPath* chooseFile(const char* title, const CmTContainer<FFileType*>* types, int16_t typeIndex,
                              FPath* startFolder, CmObject* accessory = nullptr, int32_t accessoryValue = 0,
                              CmObject* parentWindow = nullptr);
    // Adds every chosen path (owned by the container's user); answers the count.
    virtual int32_t chooseFiles(const char* title, CmTContainer<FNPath*>& results,
                                const CmTContainer<FFileType*>* types, int16_t typeIndex, FPath* startFolder,
                                CmObject* accessory = nullptr, int32_t accessoryValue = 0,
                                CmObject* parentWindow = nullptr);
    virtual FPath* chooseSaveFileOfType(const char* title, const FFileType* type, FPath* startFolder,
                                        CmObject* accessory = nullptr, int32_t accessoryValue = 0,
                                        CmObject* parentWindow = nullptr);
    virtual FPath* chooseSaveFile(const char* title, const CmTContainer<FFileType*>* types, int16_t typeIndex,
                                  FPath* startFolder, CmObject* accessory = nullptr, int32_t accessoryValue = 0,
                                  CmObject* parentWindow = nullptr);
    // The start folder of the folder dialogs, kept as "Global Default".
    FNPath* getCurrentFolder() const { return currentFolder; }
    // The defaults hooks of the current folder; the start-up function
    // "FNFileSystem" installs them.
    static void loadCurrentFolder();
    static void storeCurrentFolder();
    // The start-up function "FNFileSystem": installs those hooks once when a
    // defaults pool exists; true.
    static bool startup();
    // The per-type key of the remembered folder of a file type.
    static FTypes::String rememberedFolderKey(const FFileType& type);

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
    int32_t fileDialog(int32_t kind, const char* title, const CmTContainer<FFileType*>* types, int16_t typeIndex,
                       FPath* startFolder, CmTContainer<FNPath*>* results, FPath** first, CmObject* accessory,
                       int32_t accessoryValue, CmObject* parentWindow);
    FPath* folderDialog(int32_t kind, const char* title, FPath* startFolder);

    class Interface final : public IFileSystem2
    {
    public:
        explicit Interface(FNFileSystem* owner) : owner(owner) {}
        int32_t queryInterface(const FUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
        int32_t addRef() override { return 1; }
        int32_t release() override { return 1; }
        int32_t openWrite(FUnknown* path, int32_t mode, IBStream** stream) override;
        int32_t openRead(FUnknown* path, int32_t mode, IBStream** stream) override;
        int32_t closeStream(FUnknown* stream) override;
        int32_t remove(FUnknown* path) override;
        int32_t fileExists(FUnknown* path, bool* exists) override;
        int32_t rename(FUnknown* path, const char* newName) override;
        int32_t move(FUnknown* source, FUnknown* destination, bool updateSource) override;
        int32_t makeValidName(char* name) override;
        int32_t createPath(const char* text, IPath2** path) override;
        int32_t chooseFileOfType(bool save, const char* title, const FFileTypeRecord* type, IPath2** path) override;
        int32_t folderExists(FUnknown* path) override;
        int32_t createFolder(FUnknown* path) override;
        int32_t getPathFlags(FUnknown* path, int32_t* flags) override;
        int32_t chooseFolder(bool create, const char* title, FUnknown* startFolder, IPath2** path) override;
        int32_t getTime(FUnknown* path, int32_t which, FUnknown* time) override;
        int32_t chooseFiles(const char* title, const FFileTypeRecord* types, int32_t count, int16_t typeIndex,
                            FUnknown* startFolder, int32_t flags, FUnknown** list) override;

    private:
        FNFileSystem* owner;
    };

    FNPath* currentFolder;
    CmTLinkedList<CmObject*> listeners;
    uint32_t defaultCreator;
    Interface face { this };
};

// The native file system of the process: the last one built.
extern FNFileSystem* gFileSystem;
