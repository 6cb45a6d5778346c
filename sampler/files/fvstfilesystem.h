#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/fstring.h"
#include "framework/core/fuid.h"
#include "framework/files/fpath.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstfilesystem.h"

#include <atomic>
#include <cstdint>
#include <thread>

class ArchiveInfo;
class FFileArchive;
class FResourceArchive;
class FStream;
class FVstFileSystem;
class ManufacturerInfo;

// One mounted content archive. Holds the archive and its description; the
// count of live streams on it changes on any thread.
class ArchiveEntry : public CmObject
{
public:
    // Takes over the caller's reference on the archive, adds one on the
    // description.
    ArchiveEntry(FResourceArchive* archive, const char* token, bool created, ArchiveInfo* description);
    ArchiveEntry(const ArchiveEntry&) = delete;
    ArchiveEntry& operator=(const ArchiveEntry&) = delete;
    // Closes the archive, then lets go of it and of the description.
    ~ArchiveEntry() override;

    ArchiveEntry* clone() const override { return nullptr; }

    FResourceArchive* archive;
    FString token;
    bool created;
    std::atomic<int32_t> openStreams { 0 };
    ArchiveInfo* description;
    // The file system that mounted it; cleared when that goes first.
    FVstFileSystem* owner = nullptr;

    CM_DECLARE_IDENTITY(ArchiveEntry, CmObject)
};

// The native stream of a VstFileStream on an "archive://" URL: a window on
// the archive entry (or its local file). Keeps the entry mounted while it
// lives. One thread at a time, any thread.
class VstArchiveStream : public CmObject, public IVstFileStream
{
public:
    // Adds a reference and an open stream to the entry; the sub-stream is the
    // archive's and goes back to it when the stream goes.
    VstArchiveStream(VstFileStream& owner, FStream* subStream, ArchiveEntry* entry);
    VstArchiveStream(const VstArchiveStream&) = delete;
    VstArchiveStream& operator=(const VstArchiveStream&) = delete;
    ~VstArchiveStream() override;

    bool isValid() const override { return false; }
    bool setSize(int64_t /*size*/) override { return false; }
    int64_t getSize() override;
    int64_t tell() override;
    void rewind() override;
    int64_t seek(int64_t offset, int32_t whence) override;
    bool flush() override { return true; }
    int64_t write(const void* data, int64_t count) override;
    int64_t read(void* data, int64_t count) override;
    // The whole source, 16384 bytes at a time, into this entry.
    bool receiveFrom(VstFileStream& source, IProgressHook* progress) override;
    bool sendTo(VstFileStream& /*destination*/, IProgressHook* /*progress*/) override { return false; }
    bool close(bool /*keep*/) override { return true; }

    VstArchiveStream* clone() const override { return nullptr; }
    CM_DECLARE_IDENTITY(VstArchiveStream, CmObject)

private:
    [[maybe_unused]] VstFileStream& owner;
    FStream* subStream;
    ArchiveEntry* entry;
};

// Walks the mounted archives (not the entries). Holds no lock: main thread.
class ArchiveEntryIterator : public CmLinkedListIterator
{
public:
    explicit ArchiveEntryIterator(const CmLinkedList& list)
        : CmLinkedListIterator(list)
    {
    }
    // The archive of the entry it stands on, then a step forward.
    CmObject* next() override;
    CmObject* current() const override;
};

// A parsed archive URL.
struct ArchiveLocation
{
    ArchiveEntry* entry = nullptr; // null when the token is not mounted; no reference
    FPath entryPath;
    FString token;
    FString entryText; // the URL's path after the token
};

// The plug-in's file system: the plain one plus mounted content archives
// (".qzb" resource archives), reached by "archive://token/path" URLs. Tells
// its listeners of every mount and unmount ("Vst File System Changed") and of
// its end ("Vst File System Killed"). Mounting, unmounting and notices belong
// to the main thread (the thread that made it); streams open, read and close
// on any thread. The mounted list is guarded by one lock for all of this.
class FVstFileSystem : public IVstFileSystem, public CmObject
{
public:
    enum : uint32_t {
        kBuildOnLastClose = 1 << 0, // the last stream's close unmounts (and builds) the archive
        kReadDescriptions = 1 << 1, // archives need a description to mount
    };
    static constexpr const char* kChangedMessage = "Vst File System Changed";
    static constexpr const char* kKilledMessage = "Vst File System Killed";
    // Posted to itself when a stream on another thread asks for an unmount.
    static constexpr const char* kUnmountMessage = "Vst File System Unmount";
    static constexpr const char* kProtocol = "archive";
    static constexpr const char* kArchiveExtension = "qzb";

    FVstFileSystem();
    FVstFileSystem(const FVstFileSystem&) = delete;
    FVstFileSystem& operator=(const FVstFileSystem&) = delete;
    ~FVstFileSystem() override;

    // IVstFileSystem, archive URLs first, other paths as the plain one.
    bool exists(const VstPath& path) override;
    bool createFolder(const VstPath& path) override;
    void getDisplayName(char* out, const VstPath& path) override;
    // options bit 0: an outside file copied into a mounted archive is
    // referenced, not copied.
    bool copyFile(const VstPath& source, const VstPath& destination, int32_t options, IProgressHook* progress) override;
    IVstFileStream* openStream(VstFileStream& stream, int32_t mode) override;

    // token in: the name wished for a created archive; out: the name mounted.
    bool mount(FPath* path, FTypes::String& token, bool create);
    bool unmount(const char* token, bool report, bool progress);
    // Every archive the archive list knows, once per file system.
    void mountCachedArchives();
    // Thin names the content browser uses.
    bool mountArchive(FPath* path, FTypes::String& token, bool create) { return mount(path, token, create); }
    bool unmountArchive(const char* token, bool report, bool progress) { return unmount(token, report, progress); }
    void mountAllKnown() { mountCachedArchives(); }
    bool isArchiveInUse(const char* token) { return !isIdle(token); }

    // Lookups; no references added. The answers stay valid on the main
    // thread until the archive is unmounted.
    ArchiveEntry* findEntry(const char* token) const;
    ArchiveEntry* findEntryByPath(FPath* path) const;
    FFileArchive* getMountedArchive(const char* token) const;
    ArchiveInfo* getArchiveInfo(const char* token) const;
    int32_t getOpenStreamCount(const char* token) const;
    bool isIdle(const char* token) const { return getOpenStreamCount(token) == 0; }
    // Null when the archive is not mounted.
    const char* getToken(FFileArchive* archive) const;
    int32_t collectArchiveInfos(CmContainer& container) const;
    int32_t collectEntries(CmContainer& container) const;
    // The caller deletes it.
    ArchiveEntryIterator* newArchiveIterator() const;
    bool toArchiveUrl(VstPath& path, const char* token) const;
    // Seconds since 1 January 1904 of the entry (or of a plain file); 0 when
    // unknown.
    int64_t getArchiveModificationDate(const VstPath& path);

    static bool parseArchiveUrl(ArchiveLocation& location, const VstPath& path);
    // Whether the entry name is a program file ("fxp").
    static bool isProgramFileName(const char* name);

    // Archive operations outside this class (the category cache, the
    // descriptions) take the lock that streams opening on other threads take.
    static void lockArchives();
    static void unlockArchives();

    int32_t receiveMessage(FMessage* message) override;

    // Listeners are not referenced; they add and remove themselves.
    CmLinkedList& getListeners() { return listeners; }
    void addListener(CmObject* listener) { listeners.append(listener); }
    void removeListener(CmObject* listener) { listeners.remove(listener); }

    uint32_t getFlags() const { return flags.load(); }
    void setFlags(uint32_t value) { flags.store(value); }
    void setEngineId(const FUID& id) { engineId = id; }
    const FUID& getEngineId() const { return engineId; }
    // Adds a reference.
    void setManufacturer(ManufacturerInfo* info);
    ManufacturerInfo* getManufacturer() const { return manufacturer; }
    bool hasManufacturer() const { return manufacturerPresent; }
    void setManufacturerPresent(bool flag) { manufacturerPresent = flag; }

    CM_DECLARE_IDENTITY(FVstFileSystem, CmObject)
    FVstFileSystem* clone() const override { return nullptr; }

private:
    friend class VstArchiveStream;

    bool locate(ArchiveLocation& location, const VstPath& path) const;
    void streamClosed(ArchiveEntry* entry, FStream* subStream);
    void notify(const char* token, ArchiveInfo* description, bool mounted, bool created);
    void notifyFailure(FPath* path);
    void sendToListeners(FMessage* message);
    bool isRefused(FPath* path) const;
    void makeUniqueToken(FTypes::String& token) const;
    bool isMainThread() const { return std::this_thread::get_id() == mainThread; }

    FUID engineId;
    ManufacturerInfo* manufacturer = nullptr;
    CmLinkedList mounted;   // of ArchiveEntry, takes over references
    CmLinkedList listeners; // not referenced
    CmLinkedList refused;   // path copies, takes over references
    std::atomic<uint32_t> flags { 0 };
    bool cacheMounted = false;
    bool manufacturerPresent = false;
    std::thread::id mainThread;
};
